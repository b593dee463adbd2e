// The flat view of a configuration device: per intent, every attribute of
// the intent and of its child intents at any depth, each under its flattened
// path name (path levels joined with "__", as the bit-mapping tables name
// them).
//
//     std::unique_ptr<ASMMDB_DBCM_IFLAT_DEVICE> flat(db_asmm_dbcm_create_flat_device("chip.dbcm"));
//     for (const auto& [name, intent] : flat->get_device()->get_intent_table()) {
//         const ASMMDB_DBCM_IFLAT_INTENT* view = flat->get_flat_intent(intent);
//         for (int i = 0; i < view->get_n_flat_attributes(); ++i)
//             use(view->get_flat_attribute_at(i)->get_name());   // "mode", "pin__ioc__mode", ...
//     }
//
// An intent lists its own attributes first (table order), then those of each
// child intent in table order, depth first: attribute mode of child ioc of
// child pin is pin__ioc__mode. The intent named la_lab lists its own
// attributes once more at the end, under their own names.
//
// Ownership: the flat device owns its flat intents, each its flat
// attributes; the configuration device is never destroyed by the view (the
// configuration model keeps the devices it reads until exit).
#pragma once

#include <map>
#include <string>
#include <vector>

#include "platform/dbcm/dbcm_device.h"

class ASMMDB_DBCM_IFLAT_ATTRIBUTE {
  public:
    virtual ~ASMMDB_DBCM_IFLAT_ATTRIBUTE() = default;
    virtual const std::string& get_name() const = 0;
    // The intent that holds the attribute itself (a child intent for a
    // path name).
    virtual const DBCM_INTENT* get_intent() const = 0;
    virtual const DBCM_ATTRIBUTE* get_attribute() const = 0;
};

class ASMMDB_DBCM_IFLAT_INTENT {
  public:
    virtual ~ASMMDB_DBCM_IFLAT_INTENT() = default;
    virtual int get_n_flat_attributes() const = 0;
    // std::out_of_range for an index outside the list.
    virtual const ASMMDB_DBCM_IFLAT_ATTRIBUTE* get_flat_attribute_at(int index) const = 0;
};

class ASMMDB_DBCM_IFLAT_DEVICE {
  public:
    virtual ~ASMMDB_DBCM_IFLAT_DEVICE() = default;
    virtual const DBCM_DEVICE* get_device() const = 0;
    // The view of an intent of the device's intent table; null for another.
    virtual const ASMMDB_DBCM_IFLAT_INTENT* get_flat_intent(const DBCM_INTENT* intent) const = 0;
};

class ASMMDB_DBCM_FLAT_ATTRIBUTE final : public ASMMDB_DBCM_IFLAT_ATTRIBUTE {
  public:
    ASMMDB_DBCM_FLAT_ATTRIBUTE(std::string name, const DBCM_INTENT* intent, const DBCM_ATTRIBUTE* attribute)
        : m_name(std::move(name)), m_intent(intent), m_attribute(attribute) {}
    const std::string& get_name() const override { return m_name; }
    const DBCM_INTENT* get_intent() const override { return m_intent; }
    const DBCM_ATTRIBUTE* get_attribute() const override { return m_attribute; }

  private:
    std::string m_name;
    const DBCM_INTENT* m_intent;
    const DBCM_ATTRIBUTE* m_attribute;
};

class ASMMDB_DBCM_FLAT_INTENT : public ASMMDB_DBCM_IFLAT_INTENT {
  public:
    explicit ASMMDB_DBCM_FLAT_INTENT(const DBCM_INTENT* intent);
    int get_n_flat_attributes() const override { return static_cast<int>(m_flat_attributes.size()); }
    const ASMMDB_DBCM_IFLAT_ATTRIBUTE* get_flat_attribute_at(int index) const override;

  protected:
    // Appends the attributes of `intent` and, depth first, of its child
    // intents, their names after `prefix`.
    void add_hierarchical_attributes(const std::string& prefix, const DBCM_INTENT* intent);

    const DBCM_INTENT* m_intent;
    std::vector<ASMMDB_DBCM_FLAT_ATTRIBUTE> m_flat_attributes;
    const std::string m_separator = "__";
};

// The la_lab intent: its own attributes stand twice, once more under their
// own names after the hierarchical list.
class ASMMDB_DBCM_TAMBRIN_LA_LAB_FLAT_INTENT final : public ASMMDB_DBCM_FLAT_INTENT {
  public:
    explicit ASMMDB_DBCM_TAMBRIN_LA_LAB_FLAT_INTENT(const DBCM_INTENT* intent);
};

class ASMMDB_DBCM_FLAT_DEVICE final : public ASMMDB_DBCM_IFLAT_DEVICE {
  public:
    // A null device is the internal error "device != NULL".
    explicit ASMMDB_DBCM_FLAT_DEVICE(const DBCM_DEVICE* device);
    ~ASMMDB_DBCM_FLAT_DEVICE() override;
    ASMMDB_DBCM_FLAT_DEVICE(const ASMMDB_DBCM_FLAT_DEVICE&) = delete;
    ASMMDB_DBCM_FLAT_DEVICE& operator=(const ASMMDB_DBCM_FLAT_DEVICE&) = delete;

    const DBCM_DEVICE* get_device() const override { return m_dbcm_device; }
    const ASMMDB_DBCM_IFLAT_INTENT* get_flat_intent(const DBCM_INTENT* intent) const override;

  private:
    const DBCM_DEVICE* m_dbcm_device;
    std::map<const DBCM_INTENT*, ASMMDB_DBCM_FLAT_INTENT*> m_flat_intents;
};

// Reads the device stored at `path` (DBCM_DEVICE::read_from_pdb) and returns
// its flat view (the caller owns it). A device that cannot be read is the
// internal error "device != NULL", after the persistence error.
ASMMDB_DBCM_IFLAT_DEVICE* db_asmm_dbcm_create_flat_device(std::string path);
