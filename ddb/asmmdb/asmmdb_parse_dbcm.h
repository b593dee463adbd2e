// The DBCM reader: a configuration device, through its flat view, into
// parse events.
//
// Per intent whose name holds "~flattened": an attribute context named
// after the intent with the name's last 10 characters cut, with one
// add_bcm_attribute per flat attribute (the settings of an enumerated one,
// each cut after its last "__"; the width of a bit vector; bcm2bits index
// -1 always). Then the block context "icd_device_name" with one CRAM block
// (type, path name, 0, 0, 0) per top-level instance of the device's tree.
//
//     std::unique_ptr<ASMMDB_DBCM_IFLAT_DEVICE> flat(db_asmm_dbcm_create_flat_device(path));
//     std::unique_ptr<ASMMDB_IPARSE> reader(ASMMDB_PARSE_DBCM_FACTORY().create_parser_dbcm(flat.get()));
//     reader->parse(listener, nullptr, nullptr);   // the stream is not read
//
// A stored device that cannot be read is refused where it is read
// (db_asmm_dbcm_create_flat_device: the read error naming the file), and a
// device that is read holds the configuration model's invariants: the
// reader's checks of them (an attribute neither enumerated nor a bit vector,
// an invalid instance id, a block type outside the namespace BCM) are
// internal errors. parse returns true otherwise.
#pragma once

#include <memory>
#include <string>

#include "ddb/asmmdb/asmmdb_dbcm_flat.h"
#include "ddb/asmmdb/asmmdb_listeners.h"

class ASMMDB_PARSE_DBCM final : public ASMMDB_IPARSE {
  public:
    // Reads `flat_device`, which must outlive the reader.
    explicit ASMMDB_PARSE_DBCM(const ASMMDB_DBCM_IFLAT_DEVICE* flat_device) : m_flat_device(flat_device) {}
    // Reads a flat device of its own, destroyed with the reader.
    explicit ASMMDB_PARSE_DBCM(std::unique_ptr<ASMMDB_DBCM_IFLAT_DEVICE> owned)
        : m_flat_device(owned.get()), m_owned(std::move(owned)) {}
    ~ASMMDB_PARSE_DBCM() override = default;

    bool parse(ASMMDB_LISTENERS::ASMMDB_IPARSE_LISTENER<const char*>* listener, std::istream* stream,
               std::string* error) override;

  private:
    const ASMMDB_DBCM_IFLAT_DEVICE* m_flat_device;
    std::unique_ptr<ASMMDB_DBCM_IFLAT_DEVICE> m_owned;
};

class ASMMDB_PARSE_DBCM_FACTORY {
  public:
    ASMMDB_IPARSE* create_parser_dbcm(const ASMMDB_DBCM_IFLAT_DEVICE* flat_device) {
        return new ASMMDB_PARSE_DBCM(flat_device);
    }
};
