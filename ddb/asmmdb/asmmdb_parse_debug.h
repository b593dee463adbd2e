// The debug printer: a symbol listener (asmmdb_listeners.h) that writes one
// readable line per parse event to an output stream.
//
// Recording and replay (asmmdb_record.h) put one beside their real target
// when their serializer factory has a debug stream, so the dump shows every
// event of the run in arrival order. The printer checks nothing and changes
// nothing; it owns neither its stream nor its symbol table.
//
//     ASMMDB_LISTENERS::ASMMDB_PARSE_DEBUG<ASMMDB_SYMBOL> printer(std::cout, symbols);
//     printer.add_rba_block_cram(type, inst, 12, 34, 0);   // add_rba_block_cram(cram_blk,inst_a,12,34,0)
//
// Symbols print as their full names through the printer's table, or as
// "ASMMDB_SYMBOL(<index>)" without one; the last name of
// add_sector_instance_name prints through the process-wide table instead.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "ddb/asmmdb/asmmdb_listeners.h"
#include "ddb/asmmdb/asmmdb_symbols.h"

namespace ASMMDB_LISTENERS {

template <typename T>
class ASMMDB_PARSE_DEBUG;

template <>
class ASMMDB_PARSE_DEBUG<ASMMDB_SYMBOL> final : public ASMMDB_IPARSE_LISTENER<ASMMDB_SYMBOL> {
  public:
    using NAME = ASMMDB_SYMBOL;
    template <typename E>
    using LIST = std::vector<E>;

    // `symbols` may be null.
    ASMMDB_PARSE_DEBUG(std::ostream& os, const ASMMDB_ISYMBOLS* symbols) : m_os(os), m_symbols(symbols) {}
    ~ASMMDB_PARSE_DEBUG() override = default;
    ASMMDB_PARSE_DEBUG(const ASMMDB_PARSE_DEBUG&) = delete;
    ASMMDB_PARSE_DEBUG& operator=(const ASMMDB_PARSE_DEBUG&) = delete;

    // The symbol's full name, or "ASMMDB_SYMBOL(<index>)" without a table.
    std::string n(NAME symbol) const;

    void a2b_begin(NAME block) override;
    void a2b_add_attribute(NAME attribute, const LIST<NAME>& bits) override;
    void a2b_add_value_custom(NAME attribute, NAME value, const LIST<IASMMDB::BIT_VALUE>& bits) override;
    void a2b_add_value_direct(NAME attribute, int width, const LIST<std::uint32_t>& bit_indexes) override;
    void a2b_end() override;
    void begin_parse() override;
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

  private:
    // "{", each element and " ", "}" and a line end.
    void list(const LIST<int>& values);

    std::ostream& m_os;
    const ASMMDB_ISYMBOLS* m_symbols;
};

// "CRAM", "ERAM", "CFF", "ERAMCFF", "OPTION", or "ILLEGAL SECTION TYPE".
const char* asmmdb_debug_section_name(section_t section);

}  // namespace ASMMDB_LISTENERS
