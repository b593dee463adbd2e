// The debug printer's lines, one per event, written piece by piece.
#include "ddb/asmmdb/asmmdb_parse_debug.h"

#include "ddb/asmmdb/asmmdb_util.h"
#include "platform/mem/mem_initializer.h"

namespace {
MEM_INITIALIZER s_mem_initializer("ASMMDB");

int num(ASMMDB_LISTENERS::SECTOR_TYPE type) { return static_cast<int>(type); }
int num(ASMMDB_LISTENERS::section_t section) { return static_cast<int>(section); }
}  // namespace

namespace ASMMDB_LISTENERS {

const char* asmmdb_debug_section_name(section_t section) {
    switch (section) {
        case CRAM:
            return "CRAM";
        case ERAM:
            return "ERAM";
        case CFF:
            return "CFF";
        case ERAMCFF:
            return "ERAMCFF";
        case OPTION:
            return "OPTION";
        default:
            return "ILLEGAL SECTION TYPE";
    }
}

using DEBUG = ASMMDB_PARSE_DEBUG<ASMMDB_SYMBOL>;

std::string DEBUG::n(NAME symbol) const {
    if (m_symbols != nullptr) return m_symbols->get_name(symbol);
    return "ASMMDB_SYMBOL(" + std::to_string(static_cast<std::int32_t>(symbol.get_index())) + ")";
}

void DEBUG::list(const LIST<int>& values) {
    m_os << "{";
    for (int value : values) m_os << value << " ";
    m_os << "}\n";
}

void DEBUG::a2b_begin(NAME block) { m_os << "a2b_begin(" << n(block) << ")\n"; }

void DEBUG::a2b_add_attribute(NAME attribute, const LIST<NAME>& bits) {
    m_os << "add_attribute(" << n(attribute) << ", {";
    for (NAME bit : bits) m_os << n(bit) << " ";
    m_os << "})\n";
}

void DEBUG::a2b_add_value_custom(NAME attribute, NAME value, const LIST<IASMMDB::BIT_VALUE>& bits) {
    m_os << "add_value_custom(" << n(attribute) << ", " << n(value) << ", {";
    for (IASMMDB::BIT_VALUE bit : bits) m_os << bit << " ";
    m_os << "})\n";
}

void DEBUG::a2b_add_value_direct(NAME attribute, int width, const LIST<std::uint32_t>& bit_indexes) {
    m_os << "add_value_direct(" << n(attribute) << ", " << width << ", {";
    // Indexes print relative to the smallest; an empty list has none and prints "{}".
    if (!bit_indexes.empty()) {
        std::uint32_t smallest = bit_indexes.front();
        for (std::uint32_t index : bit_indexes) smallest = index < smallest ? index : smallest;
        for (std::uint32_t index : bit_indexes) m_os << (index - smallest) << " ";
    }
    m_os << "}\n";
}

void DEBUG::a2b_end() { m_os << "a2b_end()\n"; }
void DEBUG::begin_parse() { m_os << "begin_parse()\n"; }
void DEBUG::end_parse() { m_os << "end_parse()\n"; }

void DEBUG::add_device_mapping(NAME device, NAME family, NAME icd_device, NAME icd_version, int count) {
    m_os << "add_device_mapping(" << n(device) << "," << n(family) << "," << n(icd_device) << "," << n(icd_version)
         << "," << count << ")\n";
}

void DEBUG::add_sof_description_device(SECTOR_TYPE type, int nx0, int nx1) {
    m_os << "add_sof_description_device(" << num(type) << "," << nx0 << "," << nx1 << ")\n";
}

void DEBUG::add_sof_description_sector(NAME sector_type_name, SECTOR_TYPE type, int x0, int x1, NAME id_name) {
    m_os << "add_sof_description_sector(" << n(sector_type_name) << "," << num(type) << "," << x0 << "," << x1 << ","
         << n(id_name) << ")\n";
}

void DEBUG::add_sof_description_section(NAME icd_device, NAME section_name, section_t section, int first, int second,
                                        const LIST<int>& subsections) {
    m_os << "add_sof_description_section(" << n(icd_device) << "," << n(section_name) << "," << num(section) << ","
         << first << "," << second << ") {";
    for (int size : subsections) m_os << " subsection: " << size << " ,";
    m_os << "})\n";
}

void DEBUG::add_device_bound(NAME icd_device, SECTOR_TYPE type, int x0, int x1, section_t section, int first,
                             int second) {
    m_os << "add_device_bound(" << n(icd_device) << "," << num(type) << "," << x0 << "," << x1 << "," << num(section)
         << "," << first << "," << second << ")\n";
}

void DEBUG::begin_context_bcm_attribute(NAME block) { m_os << "begin_context_bcm_attribute(" << n(block) << ")\n"; }
void DEBUG::begin_context_bcm_bit(NAME block) { m_os << "begin_context_bcm_bit(" << n(block) << ")\n"; }

void DEBUG::begin_context_rba_bit(section_t section, NAME block, int data_width, int add_width) {
    m_os << "begin_context_rba_bit(" << asmmdb_debug_section_name(section) << "," << n(block) << "," << data_width
         << "," << add_width << ")\n";
}

void DEBUG::begin_context_rba_bit(section_t section, NAME block, const LIST<std::pair<int, int>>& segments) {
    m_os << "begin_context_rba_bit(" << asmmdb_debug_section_name(section) << "," << n(block) << ", {";
    for (const auto& [segment, width] : segments) m_os << segment << ":" << width << " ";
    m_os << "})\n";
}

void DEBUG::begin_context_rba_borrowed_bit(NAME block) { m_os << "begin_context_rba_bit(" << n(block) << ")\n"; }
void DEBUG::begin_context_rba_block(NAME icd_device) { m_os << "begin_context_rba_block(" << n(icd_device) << ")\n"; }

void DEBUG::begin_context_rba_borrowed(NAME icd_device) {
    m_os << "begin_context_rba_borrowed(" << n(icd_device) << ")\n";
}

void DEBUG::begin_context_rba_interblock(NAME block, int data_width, int add_width) {
    m_os << "begin_context_rba_interblock(" << n(block) << "," << data_width << "," << add_width << ")\n";
}

void DEBUG::begin_context_sof_description(const LIST<NAME>& sector_type_names) {
    m_os << "begin_context_sof_description("
         << ", {";
    for (NAME name : sector_type_names) m_os << n(name) << " ";
    m_os << "},"
         << ")\n";
}

void DEBUG::begin_context_sector_xml(NAME sector_type_name) {
    m_os << "begin_context_sector_xml(" << n(sector_type_name) << ")\n";
}

void DEBUG::begin_context_device_xml(NAME icd_device, int count) {
    m_os << "begin_context_device_xml(" << n(icd_device) << count << ")\n";
}

void DEBUG::begin_context_uidmap_xml(NAME name, int count) {
    m_os << "begin_context_uidmap_xml(" << n(name) << count << ")\n";
}

void DEBUG::end_context() { m_os << "end_context()\n"; }

void DEBUG::add_bcm_attribute(NAME attribute, const LIST<NAME>& values, int bcm2bits_index) {
    m_os << "add_bcm_attribute(" << n(attribute) << ", {";
    for (NAME value : values) m_os << n(value) << " ";
    m_os << "}," << bcm2bits_index << ")\n";
}

void DEBUG::add_bcm_attribute(NAME attribute, int width, int bcm2bits_index) {
    m_os << "add_bcm_attribute(" << n(attribute) << ", " << width << "," << bcm2bits_index << ")\n";
}

void DEBUG::add_bcm_bit(NAME bit, int bcm2bits_index) {
    m_os << "add_bcm_bit(" << n(bit) << "," << bcm2bits_index << ")\n";
}

void DEBUG::add_rba_ram_bit(section_t section, NAME block, NAME logical_bit, NAME physical_bit, int first, int second,
                            bool inverted) {
    m_os << "add_rba_ram_bit(" << asmmdb_debug_section_name(section) << "," << n(block) << "," << n(logical_bit) << ","
         << n(physical_bit) << "," << first << "," << second << "," << (inverted ? 1 : 0) << ")\n";
}

void DEBUG::add_rba_cff_bit(section_t section, NAME block, NAME logical_bit, NAME physical_bit, int position,
                            int segment, bool inverted) {
    m_os << "add_rba_cff_bit(" << asmmdb_debug_section_name(section) << "," << n(block) << "," << n(logical_bit) << ","
         << n(physical_bit) << "," << position << "," << segment << "," << (inverted ? 1 : 0) << ")\n";
}

void DEBUG::add_rba_borrowed_bit(NAME block, NAME logical_bit, NAME physical_bit) {
    m_os << "add_rba_borrowed_bit(" << n(block) << "," << n(logical_bit) << "," << n(physical_bit) << ")\n";
}

void DEBUG::add_rba_block_cram(NAME type, NAME instance, int first, int second, int spare_row) {
    m_os << "add_rba_block_cram(" << n(type) << "," << n(instance) << "," << first << "," << second << "," << spare_row
         << ")\n";
}

void DEBUG::add_rba_block_eram(NAME type, NAME instance, int first, int second, int third, int fourth, int spare_row) {
    m_os << "add_rba_block_eram(" << n(type) << "," << n(instance) << "," << first << "," << second << "," << third
         << "," << fourth << "," << spare_row << ")\n";
}

void DEBUG::add_rba_block_cff(NAME type, NAME instance, const LIST<int>& indexes) {
    m_os << "add_rba_block_cff(" << n(type) << "," << n(instance) << ", ";
    list(indexes);
}

void DEBUG::add_rba_block_mcu(NAME type, NAME instance, const LIST<int>& indexes, const LIST<int>& ram_indexes) {
    m_os << "add_rba_block_mcu(" << n(type) << "," << n(instance) << ", ";
    list(indexes);
    list(ram_indexes);
}

void DEBUG::add_rba_block_option(NAME type, NAME instance) {
    m_os << "add_rba_block_option(" << n(type) << "," << n(instance) << ")\n";
}

void DEBUG::add_rba_block_chains(section_t section, section_t second_section, NAME type, NAME instance,
                                 const LIST<int>& first, const LIST<int>& second) {
    m_os << "add_rba_block_chains(" << asmmdb_debug_section_name(section) << ","
         << asmmdb_debug_section_name(second_section) << "," << n(type) << "," << n(instance) << ",";
    list(first);
    list(second);
}

void DEBUG::add_rba_block_chains_beadbus(section_t section, section_t second_section, NAME type, NAME instance,
                                         const LIST<int>& list0, const LIST<int>& list1, const LIST<int>& list2,
                                         const LIST<int>& list3, const LIST<int>& list4, const LIST<int>& list5) {
    m_os << "add_rba_block_chains_beadbus(" << asmmdb_debug_section_name(section) << ","
         << asmmdb_debug_section_name(second_section) << "," << n(type) << "," << n(instance) << ",";
    list(list0);
    list(list1);
    m_os << " beadbus0 {";
    for (int value : list2) m_os << value << " ";
    m_os << "}\n";
    list(list3);
    list(list4);
    list(list5);
}

void DEBUG::add_rba_block_grids(section_t section, NAME type, NAME instance, int first, int second, int spare_row) {
    m_os << "add_rba_block_grids(" << asmmdb_debug_section_name(section) << "," << n(type) << "," << n(instance) << ","
         << first << "," << second << "," << spare_row << ")\n";
}

void DEBUG::add_rba_cff_borrowed(NAME name1, NAME name2, NAME name3, NAME name4, int number1, int number2, NAME name5,
                                 NAME name6) {
    m_os << "add_rba_cff_borrowed(" << n(name1) << "," << n(name2) << "," << n(name3) << "," << n(name4) << ","
         << number1 << "," << number2 << "," << n(name5) << "," << n(name6) << ")\n";
}

void DEBUG::add_rba_cram_rpi(NAME block, NAME physical_bit, int first, int second) {
    m_os << "add_rba_cram_rpi(" << n(block) << "," << n(physical_bit) << "," << first << "," << second << ")\n";
}

void DEBUG::add_sector_instance_name(NAME instance, SECTOR_TYPE type, int x0, int x1, NAME second_name) {
    m_os << "add_sector_instance_name(" << n(instance) << "," << num(type) << "," << x0 << "," << x1 << ","
         << second_name << ")\n";
}

void DEBUG::add_uidmap(NAME uid, section_t section, int block_index, NAME block_type, SECTOR_TYPE type, int x0, int x1,
                       NAME sector_id_name) {
    m_os << "add_uidmap(" << n(uid) << "," << asmmdb_debug_section_name(section) << "," << block_index << ","
         << n(block_type) << num(type) << "," << x0 << "," << x1 << "," << n(sector_id_name) << ")\n";
}

}  // namespace ASMMDB_LISTENERS
