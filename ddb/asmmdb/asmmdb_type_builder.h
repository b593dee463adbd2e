// The type builder: the symbol listener (asmmdb_listeners.h) that fills a
// type factory of the device model from a stream of parse events.
//
// Block-level contexts fill block types (attributes, bits, address bits with
// their bounds, attribute-to-bit tables); device events make devices with
// their information and bounds, sector plans and the physical blocks of the
// plans' sector types. The builder is a strict consumer: an event out of
// order, a value it does not map, a name it has not seen or one the model
// already holds fails the model's check, which inside an event refuses the
// input with the check's text (ASMMDB_EVENT_SCOPE, asmmdb_check.h), so the
// read that gave the event fails naming its file. Whatever an event makes
// before its checks is owned until the model takes it, so a refused stream
// leaks nothing.
//
//     ASMMDB_TYPE_BUILDER builder(factory);
//     ASMMDB_LISTENERS::ASMMDB_PARSE_CSTR_TO_SYM adapter(*factory.get_symbols(), &builder);
//     control.set_parse_listener(&adapter);
//     control.execute();
//     factory.is_initialized();   // when the stream held every required kind
//
// At end_parse the factory becomes initialized when the stream held content
// of the BCM attribute, BCM bit and RBA bit contexts and physical blocks (of
// an RBA-block or a sector-description context); its symbol table becomes
// the process-wide one in any case.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "ddb/asmmdb/asmmdb_listeners.h"
#include "ddb/asmmdb/asmmdb_type_device.h"
#include "ddb/asmmdb/asmmdb_type_factory.h"

class ASMMDB_TYPE_BUILDER final : public ASMMDB_LISTENERS::ASMMDB_IPARSE_LISTENER<ASMMDB_SYMBOL> {
  public:
    using NAME = ASMMDB_SYMBOL;
    using SECTOR_TYPE = ASMMDB_LISTENERS::SECTOR_TYPE;
    using section_t = ASMMDB_LISTENERS::section_t;
    using MODEL_SECTOR_TYPE = ASMMDB_ITYPE_SECTOR_ID::SECTOR_TYPE;
    template <typename E>
    using LIST = std::vector<E>;

    // The event families, each with its own set of accepted sections.
    enum SECTION_FAMILY : int {
        LAYOUT_EVENTS = 0,   // add_sof_description_section, add_uidmap
        DEVICE_BOUND = 1,    // add_device_bound
        BITS_2D = 2,         // begin_context_rba_bit with widths, add_rba_ram_bit
        BITS_SEGMENTED = 3,  // begin_context_rba_bit with segments, add_rba_cff_bit
        GRIDS = 4,           // add_rba_block_grids
    };
    // The name spaces a section stands for in a family: none when the family
    // rejects it, two (Shadow Option, then Option) for OPTION in the layout
    // and device-bound families.
    struct NSPACES {
        int m_count = 0;
        IASMMDB::NSPACE_TYPE m_nspaces[2] = {IASMMDB::OPTION, IASMMDB::OPTION};
    };
    // The required context kinds of an initialized factory; physical blocks
    // count from either context that holds them.
    static constexpr std::uint32_t k_REQUIRED_BLOCK_TYPES = ASMMDB_LISTENERS::ASMMDB_BCM_ATTRIBUTE_CONTEXT |
                                                            ASMMDB_LISTENERS::ASMMDB_BCM_BIT_CONTEXT |
                                                            ASMMDB_LISTENERS::ASMMDB_RBA_BIT_CONTEXT;
    static constexpr std::uint32_t k_PHYSICAL_BLOCKS =
        ASMMDB_LISTENERS::ASMMDB_RBA_BLOCK_CONTEXT | ASMMDB_LISTENERS::ASMMDB_SECTOR_XML_CONTEXT;

    // The model's sector type of a protocol value; false for a rejected one.
    static bool map_sector_type(SECTOR_TYPE type, MODEL_SECTOR_TYPE& model);
    static NSPACES map_section(SECTION_FAMILY family, section_t section);

    explicit ASMMDB_TYPE_BUILDER(ASMMDB_TYPE_FACTORY& type_factory) : m_type_factory(type_factory) {}
    ~ASMMDB_TYPE_BUILDER() override;
    ASMMDB_TYPE_BUILDER(const ASMMDB_TYPE_BUILDER&) = delete;
    ASMMDB_TYPE_BUILDER& operator=(const ASMMDB_TYPE_BUILDER&) = delete;

    void a2b_begin(NAME block) override;
    void a2b_add_attribute(NAME attribute, const LIST<NAME>& bits) override;
    void a2b_add_value_custom(NAME attribute, NAME value, const LIST<IASMMDB::BIT_VALUE>& bits) override;
    void a2b_add_value_direct(NAME attribute, int width, const LIST<std::uint32_t>& bit_indexes) override;
    void a2b_end() override;
    void begin_parse() override {}
    void end_parse() override;
    void add_device_mapping(NAME device, NAME family, NAME icd_device, NAME icd_version, int count) override;
    void add_sof_description_device(SECTOR_TYPE type, int nx0, int nx1) override;
    void add_sof_description_sector(NAME sector_type_name, SECTOR_TYPE type, int x0, int x1, NAME id_name) override;
    void add_sof_description_section(NAME icd_device, NAME section_name, section_t section, int first, int second,
                                     const LIST<int>& subsections) override;
    void add_device_bound(NAME icd_device, SECTOR_TYPE type, int x0, int x1, section_t section, int first,
                          int second) override;
    void begin_context_bcm_attribute(NAME block) override;
    void begin_context_bcm_bit(NAME block) override;
    void begin_context_rba_bit(section_t section, NAME block, int data_width, int add_width) override;
    void begin_context_rba_bit(section_t section, NAME block, const LIST<std::pair<int, int>>& segments) override;
    void begin_context_rba_borrowed_bit(NAME block) override;
    void begin_context_rba_block(NAME icd_device) override;
    void begin_context_rba_borrowed(NAME icd_device) override;
    void begin_context_rba_interblock(NAME block, int data_width, int add_width) override;
    void begin_context_sof_description(const LIST<NAME>& sector_type_names) override;
    void begin_context_sector_xml(NAME sector_type_name) override;
    void begin_context_device_xml(NAME icd_device, int count) override;
    void begin_context_uidmap_xml(NAME name, int count) override;
    void end_context() override;
    void add_bcm_attribute(NAME attribute, const LIST<NAME>& values, int bcm2bits_index) override;
    void add_bcm_attribute(NAME attribute, int width, int bcm2bits_index) override;
    void add_bcm_bit(NAME bit, int bcm2bits_index) override;
    void add_rba_ram_bit(section_t section, NAME block, NAME logical_bit, NAME physical_bit, int first, int second,
                         bool inverted) override;
    void add_rba_cff_bit(section_t section, NAME block, NAME logical_bit, NAME physical_bit, int position, int segment,
                         bool inverted) override;
    void add_rba_borrowed_bit(NAME block, NAME logical_bit, NAME physical_bit) override;
    void add_rba_block_cram(NAME type, NAME instance, int first, int second, int spare_row) override;
    void add_rba_block_eram(NAME type, NAME instance, int first, int second, int third, int fourth,
                            int spare_row) override;
    void add_rba_block_cff(NAME type, NAME instance, const LIST<int>& indexes) override;
    void add_rba_block_mcu(NAME type, NAME instance, const LIST<int>& indexes, const LIST<int>& ram_indexes) override;
    void add_rba_block_option(NAME type, NAME instance) override;
    void add_rba_block_chains(section_t section, section_t second_section, NAME type, NAME instance,
                              const LIST<int>& first, const LIST<int>& second) override;
    void add_rba_block_chains_beadbus(section_t section, section_t second_section, NAME type, NAME instance,
                                      const LIST<int>& list0, const LIST<int>& list1, const LIST<int>& list2,
                                      const LIST<int>& list3, const LIST<int>& list4, const LIST<int>& list5) override;
    void add_rba_block_grids(section_t section, NAME type, NAME instance, int first, int second,
                             int spare_row) override;
    void add_rba_cff_borrowed(NAME name1, NAME name2, NAME name3, NAME name4, int number1, int number2, NAME name5,
                              NAME name6) override;
    void add_rba_cram_rpi(NAME block, NAME physical_bit, int first, int second) override;
    void add_sector_instance_name(NAME instance, SECTOR_TYPE type, int x0, int x1, NAME second_name) override;
    void add_uidmap(NAME uid, section_t section, int block_index, NAME block_type, SECTOR_TYPE type, int x0, int x1,
                    NAME sector_id_name) override;

    std::uint32_t get_context_seen() const { return m_context_seen; }
    std::uint32_t get_context_type() const { return m_context_type; }

  private:
    MODEL_SECTOR_TYPE sector_type(SECTOR_TYPE type) const;
    // The section's name spaces in `family`; a rejected one stops with `message` (a format of the value).
    NSPACES nspaces(SECTION_FAMILY family, section_t section, const char* message) const;
    void open_block_context(std::uint32_t context, NAME block);
    void open_device_context(std::uint32_t context, NAME icd_device);
    ASMMDB_ITYPE_DEVICE_SETTABLE* find_or_create_device(NAME icd_device);
    // Gives the current device `plan`; the sector type of the plan it replaces goes with it.
    void replace_plan(std::unique_ptr<ASMMDB_TYPE_SECTOR_PLAN> plan);
    // Adds to the block type's bits the bit of one attribute named `name`.
    void add_abit(ASMMDB_TYPE_BPOS bpos, bool inverted, NAME attribute, IASMMDB::NSPACE_TYPE nspace, NAME name,
                  bool borrowed);
    // The block type, then the context, of a content event.
    ASMMDB_TYPE_BLOCK& block_in(std::uint32_t context, const char* message);
    // The sector type's blocks, when a physical-block event may come in the open context.
    ASMMDB_TYPE_PBLOCKS& pblocks_in(std::uint32_t context, const char* message);
    ASMMDB_TYPE_SECTOR_PLAN& plan();
    void mark() { m_context_seen |= m_context_type; }

    std::uint32_t m_context_seen = 0;
    std::uint32_t m_context_type = 0;
    ASMMDB_TYPE_BLOCK* m_block_type = nullptr;
    ASMMDB_ITYPE_DEVICE_SETTABLE* m_device = nullptr;
    ASMMDB_TYPE_SECTOR* m_sector_type = nullptr;
    ASMMDB_TYPE_FACTORY& m_type_factory;
    ASMMDB_TYPE_SECTOR_PLAN* m_plan = nullptr;
};
