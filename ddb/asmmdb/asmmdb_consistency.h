// The consistency check: the DBCM, bcm2bits and (for the wyvernel family)
// full-chip block RBA inputs of a device against its finished type model.
//
//     db_asmm_check_consistency(*factory, *locator);   // the report on standard output
//
// Each input is parsed through a parse control of its own into a listener
// that collects the names the input declares and compares them, as sorted
// multisets, with the names the model holds:
//   "DBCM UIDS" to "ITYPE_DEVICE": per resolved attribute context the
//     attribute strings ("mode {OFF ON }", "delay (4) "); per interblock
//     group the bit names; then the UIDs of the CRAM and ERAM blocks against
//     the non-spare physical blocks of sector 0 of the device;
//   "bcm2bits bit names" to "ITYPE_ABITS": per bit context the bit names;
//   "Fullchip block types" to "ITYPE_ABITS": the UID count and the block
//     types the model lacks.
// A difference prints as
//     In <source> and not in <model> = {<ctx>:<name> <ctx>:<name> }
// then " (<source count>,<model count>) <ctx>"; equal lists print only
// "=(<count>) <ctx>". A block context whose name names no block type, a
// device without a plan and an interblock group whose type is unknown are
// compared against an empty model list; a device name that names no device
// type prints "Unknown device: <name>" first.
//
// The listeners serve one check; the parse factory, controls and readers
// the check makes are released before it returns. An input that cannot be
// parsed, a bcm2bits bit outside any block type or not among the model's
// names, and a device name that is no symbol of the model stop the check
// with an internal error.
#pragma once

#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "ddb/asmmdb/asmmdb_listeners.h"
#include "ddb/asmmdb/asmmdb_parse_locator.h"
#include "ddb/asmmdb/asmmdb_type_factory.h"

class ASMMDB_ITYPE_NAME_CONVERT;
class ASMMDB_ITYPE_PBLOCKS;

class ASMMDB_CONSISTENT : public ASMMDB_LISTENERS::ASMMDB_IPARSE_LISTENER<const char*> {
  public:
    using section_t = ASMMDB_LISTENERS::section_t;
    using SECTOR_TYPE = ASMMDB_LISTENERS::SECTOR_TYPE;
    // How attribute_to_string renders a name: 1 as it is, any other value
    // converted to its flat form.
    enum NAME_TYPE : int { NAME_AS_IS = 1, NAME_FLAT = 2 };
    using PREDICATE = bool (*)(std::string_view, std::string_view);

    // Names kept back to back in one buffer, each with its hash, taken while
    // its bytes are at hand. A name ends where the next begins.
    class NAMES {
      public:
        void add(std::string_view name);
        // The buffer to append a name to, then its end: the bytes appended
        // since the last name make the next one.
        std::string& text() { return m_text; }
        void close();
        // Room for `names` names of `bytes` bytes in all.
        void reserve(std::size_t names, std::size_t bytes) {
            m_items.reserve(names);
            m_text.reserve(bytes);
        }
        void clear();
        std::size_t size() const { return m_items.size(); }
        bool empty() const { return m_items.empty(); }
        std::string_view operator[](std::size_t i) const {
            const std::size_t begin = m_items[i].m_begin;
            const std::size_t end = i + 1 < m_items.size() ? m_items[i + 1].m_begin : m_end;
            return std::string_view(m_text.data() + begin, end - begin);
        }
        std::uint64_t hash(std::size_t i) const { return m_items[i].m_hash; }

      private:
        struct ITEM {
            std::size_t m_begin;
            std::uint64_t m_hash;
        };
        std::string m_text;
        std::vector<ITEM> m_items;
        std::size_t m_end = 0;  // of the last name
    };

    // A factory without a symbol table is the internal error "m_symbols != NULL".
    ASMMDB_CONSISTENT(std::string source_name, std::string model_name, ASMMDB_ITYPE_FACTORY& factory);
    ~ASMMDB_CONSISTENT() override = default;
    ASMMDB_CONSISTENT(const ASMMDB_CONSISTENT&) = delete;
    ASMMDB_CONSISTENT& operator=(const ASMMDB_CONSISTENT&) = delete;

    void begin_parse() override;
    void begin_context_bcm_attribute(const char* block) override { begin_block(block); }
    void begin_context_bcm_bit(const char* block) override { begin_block(block); }
    void begin_context_rba_bit(section_t, const char* block, int, int) override { begin_block(block); }
    void begin_context_rba_bit(section_t, const char* block, const std::vector<std::pair<int, int>>&) override {
        begin_block(block);
    }
    void begin_context_rba_interblock(const char*, int, int) override { begin_interblock(); }
    void end_context() override { end_block(); }
    void a2b_begin(const char*) override {}
    void a2b_add_attribute(const char*, const std::vector<const char*>&) override {}
    void a2b_add_value_custom(const char*, const char*, const std::vector<IASMMDB::BIT_VALUE>&) override {}
    void a2b_add_value_direct(const char*, int, const std::vector<std::uint32_t>&) override {}
    void a2b_end() override {}
    void end_parse() override {}
    void add_device_mapping(const char*, const char*, const char*, const char*, int) override {}
    void add_sof_description_device(SECTOR_TYPE, int, int) override {}
    void add_sof_description_sector(const char*, SECTOR_TYPE, int, int, const char*) override {}
    void add_sof_description_section(const char*, const char*, section_t, int, int, const std::vector<int>&) override {}
    void add_device_bound(const char*, SECTOR_TYPE, int, int, section_t, int, int) override {}
    void begin_context_rba_borrowed_bit(const char*) override {}
    void begin_context_rba_block(const char*) override {}
    void begin_context_rba_borrowed(const char*) override {}
    void begin_context_sof_description(const std::vector<const char*>&) override {}
    void begin_context_sector_xml(const char*) override {}
    void begin_context_device_xml(const char*, int) override {}
    void begin_context_uidmap_xml(const char*, int) override {}
    void add_bcm_attribute(const char*, const std::vector<const char*>&, int) override {}
    void add_bcm_attribute(const char*, int, int) override {}
    void add_bcm_bit(const char*, int) override {}
    void add_rba_ram_bit(section_t, const char*, const char*, const char*, int, int, bool) override {}
    void add_rba_cff_bit(section_t, const char*, const char*, const char*, int, int, bool) override {}
    void add_rba_borrowed_bit(const char*, const char*, const char*) override {}
    void add_rba_block_cram(const char*, const char*, int, int, int) override {}
    void add_rba_block_eram(const char*, const char*, int, int, int, int, int) override {}
    void add_rba_block_cff(const char*, const char*, const std::vector<int>&) override {}
    void add_rba_block_mcu(const char*, const char*, const std::vector<int>&, const std::vector<int>&) override {}
    void add_rba_block_option(const char*, const char*) override {}
    void add_rba_block_chains(section_t, section_t, const char*, const char*, const std::vector<int>&,
                              const std::vector<int>&) override {}
    void add_rba_block_chains_beadbus(section_t, section_t, const char*, const char*, const std::vector<int>&,
                                      const std::vector<int>&, const std::vector<int>&, const std::vector<int>&,
                                      const std::vector<int>&, const std::vector<int>&) override {}
    void add_rba_block_grids(section_t, const char*, const char*, int, int, int) override {}
    void add_rba_cff_borrowed(const char*, const char*, const char*, const char*, int, int, const char*,
                              const char*) override {}
    void add_rba_cram_rpi(const char*, const char*, int, int) override {}
    void add_sector_instance_name(const char*, SECTOR_TYPE, int, int, const char*) override {}
    void add_uidmap(const char*, section_t, int, const char*, SECTOR_TYPE, int, int, const char*) override {}

    virtual void begin_block(const char*) {}
    virtual void begin_interblock() {}
    virtual void end_block() {}

    // Prints the names of `source` that `model` lacks and those of `model`
    // that `source` lacks (as multisets), each with `context`, then the
    // summary; a run of names that `similar_names` finds alike prints its
    // first name and " ... ".
    void compare_sets(std::vector<std::string> source, std::vector<std::string> model, const std::string& context,
                      PREDICATE similar_names);
    // Whether both names agree up to the second underscore of the first,
    // which both have at the same place.
    static bool similar(std::string_view a, std::string_view b);
    std::string attribute_to_string(const char* name, std::uint32_t width, NAME_TYPE type) const;
    std::string attribute_to_string(const char* name, const std::vector<const char*>& values, NAME_TYPE type) const;
    void check_block(const ASMMDB_ITYPE_BLOCK* block);
    void check_abit(const char* name);
    // Prints `message`, then the internal error "Illegal Usage".
    [[noreturn]] void fail(const std::string& message);
    // The UIDs of the non-spare physical blocks of sector 0 of the device,
    // and the block types of all its physical blocks that the model has:
    // ascending, without duplicates.
    std::vector<std::string> get_uids(const char* device) const;
    std::vector<std::string> get_blocks(const char* device) const;

  protected:
    // Appends the UIDs of get_uids to `names` in the order the blocks come,
    // duplicates kept.
    void uids_of(const char* device, NAMES& names) const;
    // compare_sets of `source` and `model`; with `model_once` each name of
    // `model` counts once (its duplicates are left out, also from its size).
    void compare_lists(const NAMES& source, const NAMES& model, bool model_once, const std::string& context,
                       PREDICATE similar_names);
    // Makes the block type named `name` current; false, leaving the state
    // as it is, when the name names none.
    bool resolve_block(const std::string& name);
    void clear_block();
    // The texts of the model's names of the current block: its attribute
    // bits and its attribute strings (empty without a current block).
    std::vector<std::string> expected_abits() const;
    std::vector<std::string> expected_attributes() const;

    std::string m_source_name;
    std::string m_model_name;
    ASMMDB_ITYPE_FACTORY& m_factory;
    const ASMMDB_ITYPE_NAME_CONVERT* m_name_convert;
    ASMMDB_ISYMBOLS* m_symbols;
    std::string m_block_name;
    ASMMDB_SYMBOL m_block_type;
    const ASMMDB_ITYPE_BLOCK* m_block = nullptr;
    ASMMDB_SYMBOL m_abit;

  private:
    // The physical blocks of sector 0 of the device; null, after "Unknown
    // device: <name>" when no device type has the name, when there are none.
    const ASMMDB_ITYPE_PBLOCKS* sector0_pblocks(const char* device) const;
};

class ASMMDB_CONSISTENT_BCM2BITS final : public ASMMDB_CONSISTENT {
  public:
    explicit ASMMDB_CONSISTENT_BCM2BITS(ASMMDB_ITYPE_FACTORY& factory);
    void begin_context_bcm_attribute(const char*) override { m_in_attribute = true; }
    void end_context() override;
    void add_bcm_bit(const char* bit, int) override;
    void begin_block(const char* name) override;
    void end_block() override;

  private:
    bool m_in_attribute = false;
    std::vector<std::string> m_bits;
};

class ASMMDB_CONSISTENT_DBCM final : public ASMMDB_CONSISTENT {
  public:
    ASMMDB_CONSISTENT_DBCM(ASMMDB_ITYPE_FACTORY& factory, std::string device);
    void end_parse() override;
    void add_bcm_attribute(const char* attribute, const std::vector<const char*>& values, int) override;
    void add_bcm_attribute(const char* attribute, int width, int) override;
    void add_rba_block_cram(const char* type, const char* instance, int, int, int) override;
    void add_rba_block_eram(const char* type, const char* instance, int, int, int, int, int) override;
    void add_rba_cram_rpi(const char* block, const char* physical_bit, int, int) override;
    void begin_block(const char* name) override;
    void begin_interblock() override { m_interblock_names.clear(); }
    void end_block() override;
    // Compares each group of the interblock names (by the key before their
    // first ":") with the attribute bits of the block type the key names.
    void end_interblock();

  private:
    std::string m_device;
    std::vector<std::string> m_attributes;
    std::string m_unknown_blocks;
    NAMES m_uids;
    std::vector<std::string> m_interblock_names;
};

class ASMMDB_CONSISTENT_BLOCK_RBA final : public ASMMDB_CONSISTENT {
  public:
    ASMMDB_CONSISTENT_BLOCK_RBA(ASMMDB_ITYPE_FACTORY& factory, std::string device);
    void end_parse() override;
    void add_rba_block_cram(const char* type, const char*, int, int, int) override;
    void add_rba_block_cff(const char* type, const char*, const std::vector<int>&) override;

  private:
    std::string m_device;
    std::set<std::string> m_block_names;
    std::int32_t m_nuids = 0;
    std::int32_t m_nmismatches = 0;
};

// Runs the DBCM, bcm2bits and block-RBA passes over the locator's inputs
// against `factory` and prints the report to standard output.
void db_asmm_check_consistency(ASMMDB_ITYPE_FACTORY& factory, const ASMMDB_IPARSE_LOCATOR& locator);
