// Recording and replay of parse-event streams, and the plain-file factory.
#include "ddb/asmmdb/asmmdb_record.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <limits>
#include <memory>
#include <system_error>
#include <unordered_map>

#include "ddb/asmmdb/asmmdb_check.h"
#include "ddb/asmmdb/asmmdb_msgs.h"
#include "platform/fio/fio_open.h"
#include "ddb/asmmdb/asmmdb_parse_debug.h"
#include "ddb/asmmdb/asmmdb_serialize.h"
#include "ddb/asmmdb/asmmdb_transport.h"
#include "platform/zoltra/zoltra_fmt.h"
#include "platform/mem/mem_initializer.h"

#define ASMMDB_SOURCE_UNIT "ddb/asmmdb/asmmdb_serialize"

namespace {
MEM_INITIALIZER s_mem_initializer("ASMMDB");

using SYM_LISTENER = ASMMDB_LISTENERS::ASMMDB_IPARSE_LISTENER<ASMMDB_SYMBOL>;
using DEBUG_PRINTER = ASMMDB_LISTENERS::ASMMDB_PARSE_DEBUG<ASMMDB_SYMBOL>;

// The symbol table's text dump to the debug stream and a printer over it.
std::unique_ptr<DEBUG_PRINTER> start_debug(std::ostream* debug, ASMMDB_ISYMBOLS& symbols) {
    if (debug == nullptr) return nullptr;
    ASMMDB_STRING_TRANSPORT dump;
    symbols.transport_write(dump);
    *debug << dump.str();
    return std::make_unique<DEBUG_PRINTER>(*debug, &symbols);
}

std::size_t symbol_count(const ASMMDB_ISYMBOLS& symbols) {
    if (const auto* table = dynamic_cast<const ASMMDB_SYMBOLS*>(&symbols)) return table->get_segments().size();
    return std::numeric_limits<std::size_t>::max();
}
}  // namespace

// ---------------------------------------------------------------- serializers

void ASMMDB_WRITE_SERIALIZE::write(ASMMDB_ITRANSPORT& transport) {
    // First pass: intern every name of the run; no event goes anywhere.
    ASMMDB_LISTENERS::ASMMDB_PARSE_CSTR_TO_SYM intern(m_symbols);
    // The second pass names the same symbols in the same order: keeping them
    // lets it check each name against its symbol instead of looking it up.
    std::vector<std::uint32_t> interned;
    intern.keep_symbols(&interned);
    intern.intern_in_batches();
    m_control.set_parse_listener(&intern);
    m_control.execute();
    intern.flush();
    m_symbols.transport_write(transport);
    std::unique_ptr<DEBUG_PRINTER> printer = start_debug(m_debug, m_symbols);
    m_control.rewind();
    // Second pass: the names resolve to the symbols of the block just written.
    ASMMDB_PARSE_WRITER writer(transport);
    ASMMDB_LISTENERS::ASMMDB_PARSE_LISTENER3<ASMMDB_SYMBOL> all(printer.get(), &writer, m_listener);
    // Without a printer and a listener the events go to the writer straight.
    SYM_LISTENER* target = &all;
    if (printer == nullptr && m_listener == nullptr) target = &writer;
    ASMMDB_LISTENERS::ASMMDB_PARSE_CSTR_TO_SYM adapter(m_symbols, target);
    adapter.expect_symbols(&interned);
    m_control.set_parse_listener(&adapter);
    m_control.execute();
    m_control.set_parse_listener(nullptr);
}

void ASMMDB_WRITE_SERIALIZE::read(ASMMDB_ITRANSPORT&) { ASMMDB_FAIL("Should not reach here"); }

void ASMMDB_READ_SERIALIZE::write(ASMMDB_ITRANSPORT&) { ASMMDB_FAIL("Should not reach here"); }

void ASMMDB_READ_SERIALIZE::read(ASMMDB_ITRANSPORT& transport) {
    m_symbols.transport_read(transport);
    std::unique_ptr<DEBUG_PRINTER> printer = start_debug(m_debug, m_symbols);
    ASMMDB_LISTENERS::ASMMDB_PARSE_LISTENER2<ASMMDB_SYMBOL> both(printer.get(), &m_listener);
    // Without a printer the events go to the listener straight.
    SYM_LISTENER& target = printer != nullptr ? static_cast<SYM_LISTENER&>(both) : m_listener;
    ASMMDB_PARSE_READER reader(transport, target, symbol_count(m_symbols));
    reader.do_read();
}

// ---------------------------------------------------------------- writer

template <typename... ARGS>
void ASMMDB_PARSE_WRITER::record(std::uint8_t code, const ARGS&... args) {
    put_byte(code);
    (put(args), ...);
}

void ASMMDB_PARSE_WRITER::begin_parse() { record(1); }

void ASMMDB_PARSE_WRITER::end_parse() {
    record(2);
    put_byte(0);
}

void ASMMDB_PARSE_WRITER::add_device_mapping(NAME device, NAME family, NAME icd_device, NAME icd_version, int count) {
    record(3, device, family, icd_device, icd_version, count);
}
void ASMMDB_PARSE_WRITER::add_sof_description_device(SECTOR_TYPE type, int nx0, int nx1) { record(4, type, nx0, nx1); }
void ASMMDB_PARSE_WRITER::add_sof_description_sector(NAME sector_type_name, SECTOR_TYPE type, int x0, int x1,
                                                     NAME id_name) {
    record(5, sector_type_name, type, x0, x1, id_name);
}
void ASMMDB_PARSE_WRITER::add_sof_description_section(NAME icd_device, NAME section_name, section_t section, int first,
                                                      int second, const LIST<int>& subsections) {
    record(6, icd_device, section_name, section, first, second, subsections);
}
void ASMMDB_PARSE_WRITER::add_device_bound(NAME icd_device, SECTOR_TYPE type, int x0, int x1, section_t section,
                                           int first, int second) {
    record(7, icd_device, type, x0, x1, section, first, second);
}
void ASMMDB_PARSE_WRITER::begin_context_bcm_attribute(NAME block) { record(8, block); }
void ASMMDB_PARSE_WRITER::begin_context_bcm_bit(NAME block) { record(9, block); }
void ASMMDB_PARSE_WRITER::begin_context_rba_bit(section_t section, NAME block, int data_width, int add_width) {
    record(10, section, block, data_width, add_width);
}
void ASMMDB_PARSE_WRITER::begin_context_rba_bit(section_t section, NAME block,
                                                const LIST<std::pair<int, int>>& segments) {
    record(11, section, block, segments);
}
void ASMMDB_PARSE_WRITER::begin_context_rba_block(NAME icd_device) { record(12, icd_device); }
void ASMMDB_PARSE_WRITER::begin_context_rba_borrowed(NAME icd_device) { record(13, icd_device); }
void ASMMDB_PARSE_WRITER::begin_context_rba_borrowed_bit(NAME block) { record(14, block); }
void ASMMDB_PARSE_WRITER::begin_context_rba_interblock(NAME block, int data_width, int add_width) {
    record(15, block, data_width, add_width);
}
void ASMMDB_PARSE_WRITER::begin_context_sof_description(const LIST<NAME>& sector_type_names) {
    record(16, sector_type_names);
}
void ASMMDB_PARSE_WRITER::begin_context_sector_xml(NAME sector_type_name) { record(17, sector_type_name); }
void ASMMDB_PARSE_WRITER::begin_context_device_xml(NAME icd_device, int count) { record(18, icd_device, count); }
void ASMMDB_PARSE_WRITER::begin_context_uidmap_xml(NAME name, int count) { record(19, name, count); }
void ASMMDB_PARSE_WRITER::end_context() { record(20); }
void ASMMDB_PARSE_WRITER::add_bcm_attribute(NAME attribute, const LIST<NAME>& values, int bcm2bits_index) {
    record(21, attribute, values, bcm2bits_index);
}
void ASMMDB_PARSE_WRITER::add_bcm_attribute(NAME attribute, int width, int bcm2bits_index) {
    record(22, attribute, width, bcm2bits_index);
}
void ASMMDB_PARSE_WRITER::add_bcm_bit(NAME bit, int bcm2bits_index) { record(23, bit, bcm2bits_index); }
void ASMMDB_PARSE_WRITER::add_rba_ram_bit(section_t section, NAME block, NAME logical_bit, NAME physical_bit, int first,
                                          int second, bool inverted) {
    record(24, section, block, logical_bit, physical_bit, first, second, inverted);
}
void ASMMDB_PARSE_WRITER::add_rba_cff_bit(section_t section, NAME block, NAME logical_bit, NAME physical_bit,
                                          int position, int segment, bool inverted) {
    record(25, section, block, logical_bit, physical_bit, position, segment, inverted);
}
void ASMMDB_PARSE_WRITER::add_rba_borrowed_bit(NAME block, NAME logical_bit, NAME physical_bit) {
    record(26, block, logical_bit, physical_bit);
}
void ASMMDB_PARSE_WRITER::add_rba_block_cram(NAME type, NAME instance, int first, int second, int spare_row) {
    record(27, type, instance, first, second, spare_row != 0);
}
void ASMMDB_PARSE_WRITER::add_rba_block_eram(NAME type, NAME instance, int first, int second, int third, int fourth,
                                             int spare_row) {
    record(28, type, instance, first, second, third, fourth, spare_row != 0);
}
void ASMMDB_PARSE_WRITER::add_rba_block_cff(NAME type, NAME instance, const LIST<int>& indexes) {
    record(29, type, instance, indexes);
}
void ASMMDB_PARSE_WRITER::add_rba_block_mcu(NAME type, NAME instance, const LIST<int>& indexes,
                                            const LIST<int>& ram_indexes) {
    record(30, type, instance, indexes, ram_indexes);
}
void ASMMDB_PARSE_WRITER::add_rba_block_option(NAME type, NAME instance) { record(31, type, instance); }
void ASMMDB_PARSE_WRITER::add_rba_cff_borrowed(NAME name1, NAME name2, NAME name3, NAME name4, int number1, int number2,
                                               NAME name5, NAME name6) {
    record(32, name1, name2, name3, name4, number1, number2, name5, name6);
}
void ASMMDB_PARSE_WRITER::add_rba_cram_rpi(NAME block, NAME physical_bit, int first, int second) {
    record(33, block, physical_bit, first, second);
}
void ASMMDB_PARSE_WRITER::add_sector_instance_name(NAME instance, SECTOR_TYPE type, int x0, int x1, NAME second_name) {
    record(34, instance, type, x0, x1, second_name);
}
void ASMMDB_PARSE_WRITER::add_uidmap(NAME uid, section_t section, int block_index, NAME block_type, SECTOR_TYPE type,
                                     int x0, int x1, NAME sector_id_name) {
    record(35, uid, section, block_index, block_type, type, x0, x1, sector_id_name);
}
void ASMMDB_PARSE_WRITER::add_rba_block_chains(section_t section, section_t second_section, NAME type, NAME instance,
                                               const LIST<int>& first, const LIST<int>& second) {
    record(36, section, second_section, type, instance, first, second);
}
void ASMMDB_PARSE_WRITER::add_rba_block_grids(section_t section, NAME type, NAME instance, int first, int second,
                                              int spare_row) {
    record(37, section, type, instance, first, second, spare_row != 0);
}
void ASMMDB_PARSE_WRITER::add_rba_block_chains_beadbus(section_t section, section_t second_section, NAME type,
                                                       NAME instance, const LIST<int>& list0, const LIST<int>& list1,
                                                       const LIST<int>& list2, const LIST<int>& list3,
                                                       const LIST<int>& list4, const LIST<int>& list5) {
    record(38, section, second_section, type, instance, list0, list1, list2, list3, list4, list5);
}
void ASMMDB_PARSE_WRITER::a2b_begin(NAME block) { record(39, block); }
void ASMMDB_PARSE_WRITER::a2b_add_attribute(NAME attribute, const LIST<NAME>& bits) { record(40, attribute, bits); }
void ASMMDB_PARSE_WRITER::a2b_add_value_custom(NAME attribute, NAME value, const LIST<IASMMDB::BIT_VALUE>& bits) {
    record(41, attribute, value, bits);
}
void ASMMDB_PARSE_WRITER::a2b_add_value_direct(NAME attribute, int width, const LIST<std::uint32_t>& bit_indexes) {
    record(42, attribute, width, bit_indexes);
}
void ASMMDB_PARSE_WRITER::a2b_end() { record(43); }

// ---------------------------------------------------------------- reader

// The value readers are inline: a replay reads millions of values, each a
// few instructions from the plain file's buffer.
inline ASMMDB_SYMBOL ASMMDB_PARSE_READER::s() {
    ASMMDB_SYMBOL const symbol = m_binary != nullptr ? m_binary->read_sym() : m_transport.read_sym();
    // A record names only symbols of the stored table.
    if (symbol.get_index() >= m_symbol_count) asmmdb_transport_fail(m_transport);
    return symbol;
}
inline int ASMMDB_PARSE_READER::i() { return m_binary != nullptr ? m_binary->read_int32() : m_transport.read_int32(); }
inline std::uint8_t ASMMDB_PARSE_READER::b() {
    return m_binary != nullptr ? m_binary->read_byte() : m_transport.read_byte();
}
inline int ASMMDB_PARSE_READER::f() { return b() != 0 ? 1 : 0; }

template <typename E, typename READ>
std::vector<E> ASMMDB_PARSE_READER::list(std::uint32_t least_bytes, const READ& read) {
    std::uint32_t const count = m_transport.read_uint32();
    m_transport.check_count(count, least_bytes);
    std::vector<E> values;
    values.reserve(count);
    for (std::uint32_t index = 0; index < count; ++index) values.push_back(read());
    return values;
}

std::vector<int> ASMMDB_PARSE_READER::ints() {
    return list<int>(4, [this] { return i(); });
}
std::vector<ASMMDB_SYMBOL> ASMMDB_PARSE_READER::syms() {
    return list<ASMMDB_SYMBOL>(4, [this] { return s(); });
}

// Arguments are read into locals first: the order of a call's arguments is unspecified.
void ASMMDB_PARSE_READER::r_begin_parse() { m_listener.begin_parse(); }
void ASMMDB_PARSE_READER::r_end_parse() { m_listener.end_parse(); }
void ASMMDB_PARSE_READER::r_add_device_mapping() {
    auto a = s(), b_ = s(), c = s(), d = s();
    int e = i();
    m_listener.add_device_mapping(a, b_, c, d, e);
}
void ASMMDB_PARSE_READER::r_add_sof_description_device() {
    auto a = st();
    int b_ = i(), c = i();
    m_listener.add_sof_description_device(a, b_, c);
}
void ASMMDB_PARSE_READER::r_add_sof_description_sector() {
    auto a = s();
    auto t = st();
    int x0 = i(), x1 = i();
    auto e = s();
    m_listener.add_sof_description_sector(a, t, x0, x1, e);
}
void ASMMDB_PARSE_READER::r_add_sof_description_section() {
    auto a = s(), b_ = s();
    auto c = sec();
    int d = i(), e = i();
    auto l = ints();
    m_listener.add_sof_description_section(a, b_, c, d, e, l);
}
void ASMMDB_PARSE_READER::r_add_device_bound() {
    auto a = s();
    auto t = st();
    int x0 = i(), x1 = i();
    auto c = sec();
    int d = i(), e = i();
    m_listener.add_device_bound(a, t, x0, x1, c, d, e);
}
void ASMMDB_PARSE_READER::r_begin_context_bcm_attribute() { m_listener.begin_context_bcm_attribute(s()); }
void ASMMDB_PARSE_READER::r_begin_context_bcm_bit() { m_listener.begin_context_bcm_bit(s()); }
void ASMMDB_PARSE_READER::r_begin_context_rba_bit_1() {
    auto c = sec();
    auto a = s();
    int d = i(), e = i();
    m_listener.begin_context_rba_bit(c, a, d, e);
}
void ASMMDB_PARSE_READER::r_begin_context_rba_bit_2() {
    auto c = sec();
    auto a = s();
    auto l = list<std::pair<int, int>>(8, [this] {
        int first = i();
        int second = i();
        return std::pair<int, int>(first, second);
    });
    m_listener.begin_context_rba_bit(c, a, l);
}
void ASMMDB_PARSE_READER::r_begin_context_rba_block() { m_listener.begin_context_rba_block(s()); }
void ASMMDB_PARSE_READER::r_begin_context_rba_borrowed() { m_listener.begin_context_rba_borrowed(s()); }
void ASMMDB_PARSE_READER::r_begin_context_rba_borrowed_bit() { m_listener.begin_context_rba_borrowed_bit(s()); }
void ASMMDB_PARSE_READER::r_begin_context_rba_interblock() {
    auto a = s();
    int d = i(), e = i();
    m_listener.begin_context_rba_interblock(a, d, e);
}
void ASMMDB_PARSE_READER::r_begin_context_sof_description() { m_listener.begin_context_sof_description(syms()); }
void ASMMDB_PARSE_READER::r_begin_context_sector_xml() { m_listener.begin_context_sector_xml(s()); }
void ASMMDB_PARSE_READER::r_begin_context_device_xml() {
    auto a = s();
    int d = i();
    m_listener.begin_context_device_xml(a, d);
}
void ASMMDB_PARSE_READER::r_begin_context_uidmap_xml() {
    auto a = s();
    int d = i();
    m_listener.begin_context_uidmap_xml(a, d);
}
void ASMMDB_PARSE_READER::r_end_context() { m_listener.end_context(); }
void ASMMDB_PARSE_READER::r_add_bcm_attribute_enum() {
    auto a = s();
    auto l = syms();
    int d = i();
    m_listener.add_bcm_attribute(a, l, d);
}
void ASMMDB_PARSE_READER::r_add_bcm_attribute_bits() {
    auto a = s();
    int d = i(), e = i();
    m_listener.add_bcm_attribute(a, d, e);
}
void ASMMDB_PARSE_READER::r_add_bcm_bit() {
    auto a = s();
    int d = i();
    m_listener.add_bcm_bit(a, d);
}
void ASMMDB_PARSE_READER::r_add_rba_ram_bit() {
    auto c = sec();
    auto a = s(), b_ = s(), d = s();
    int x = i(), y = i();
    bool inverted = b() != 0;
    m_listener.add_rba_ram_bit(c, a, b_, d, x, y, inverted);
}
void ASMMDB_PARSE_READER::r_add_rba_cff_bit() {
    auto c = sec();
    auto a = s(), b_ = s(), d = s();
    int x = i(), y = i();
    bool inverted = b() != 0;
    m_listener.add_rba_cff_bit(c, a, b_, d, x, y, inverted);
}
void ASMMDB_PARSE_READER::r_add_rba_borrowed_bit() {
    auto a = s(), b_ = s(), c = s();
    m_listener.add_rba_borrowed_bit(a, b_, c);
}
void ASMMDB_PARSE_READER::r_add_rba_block_cram() {
    auto a = s(), b_ = s();
    int x = i(), y = i(), spare = f();
    m_listener.add_rba_block_cram(a, b_, x, y, spare);
}
void ASMMDB_PARSE_READER::r_add_rba_block_eram() {
    auto a = s(), b_ = s();
    int x = i(), y = i(), z = i(), w = i(), spare = f();
    m_listener.add_rba_block_eram(a, b_, x, y, z, w, spare);
}
void ASMMDB_PARSE_READER::r_add_rba_block_cff() {
    auto a = s(), b_ = s();
    auto l = ints();
    m_listener.add_rba_block_cff(a, b_, l);
}
void ASMMDB_PARSE_READER::r_add_rba_block_mcu() {
    auto a = s(), b_ = s();
    auto l = ints();
    auto m = ints();
    m_listener.add_rba_block_mcu(a, b_, l, m);
}
void ASMMDB_PARSE_READER::r_add_rba_block_option() {
    auto a = s(), b_ = s();
    m_listener.add_rba_block_option(a, b_);
}
void ASMMDB_PARSE_READER::r_add_rba_cff_borrowed() {
    auto a = s(), b_ = s(), c = s(), d = s();
    int x = i(), y = i();
    auto e = s(), g = s();
    m_listener.add_rba_cff_borrowed(a, b_, c, d, x, y, e, g);
}
void ASMMDB_PARSE_READER::r_add_rba_cram_rpi() {
    auto a = s(), b_ = s();
    int x = i(), y = i();
    m_listener.add_rba_cram_rpi(a, b_, x, y);
}
void ASMMDB_PARSE_READER::r_add_sector_instance_name() {
    auto a = s();
    auto t = st();
    int x0 = i(), x1 = i();
    auto e = s();
    m_listener.add_sector_instance_name(a, t, x0, x1, e);
}
void ASMMDB_PARSE_READER::r_add_uidmap() {
    auto a = s();
    auto c = sec();
    int index = i();
    auto d = s();
    auto t = st();
    int x0 = i(), x1 = i();
    auto e = s();
    m_listener.add_uidmap(a, c, index, d, t, x0, x1, e);
}
void ASMMDB_PARSE_READER::r_add_rba_block_chains() {
    auto c = sec(), c2 = sec();
    auto a = s(), b_ = s();
    auto l = ints();
    auto m = ints();
    m_listener.add_rba_block_chains(c, c2, a, b_, l, m);
}
void ASMMDB_PARSE_READER::r_add_rba_block_grids() {
    auto c = sec();
    auto a = s(), b_ = s();
    int x = i(), y = i(), spare = f();
    m_listener.add_rba_block_grids(c, a, b_, x, y, spare);
}
void ASMMDB_PARSE_READER::r_add_rba_block_chains_beadbus() {
    auto c = sec(), c2 = sec();
    auto a = s(), b_ = s();
    auto l0 = ints();
    auto l1 = ints();
    auto l2 = ints();
    auto l3 = ints();
    auto l4 = ints();
    auto l5 = ints();
    m_listener.add_rba_block_chains_beadbus(c, c2, a, b_, l0, l1, l2, l3, l4, l5);
}
void ASMMDB_PARSE_READER::r_a2b_begin() { m_listener.a2b_begin(s()); }
void ASMMDB_PARSE_READER::r_a2b_add_attribute() {
    auto a = s();
    auto l = syms();
    m_listener.a2b_add_attribute(a, l);
}
void ASMMDB_PARSE_READER::r_a2b_add_value_custom() {
    auto a = s(), b_ = s();
    auto l = list<IASMMDB::BIT_VALUE>(1, [this] { return static_cast<IASMMDB::BIT_VALUE>(b()); });
    m_listener.a2b_add_value_custom(a, b_, l);
}
void ASMMDB_PARSE_READER::r_a2b_add_value_direct() {
    auto a = s();
    int width = i();
    auto l = list<std::uint32_t>(4, [this] { return m_transport.read_uint32(); });
    m_listener.a2b_add_value_direct(a, width, l);
}
void ASMMDB_PARSE_READER::r_a2b_end() { m_listener.a2b_end(); }

const ASMMDB_PARSE_READER::RECORD ASMMDB_PARSE_READER::s_records[43] = {
    {1, &ASMMDB_PARSE_READER::r_begin_parse},
    {2, &ASMMDB_PARSE_READER::r_end_parse},
    {3, &ASMMDB_PARSE_READER::r_add_device_mapping},
    {4, &ASMMDB_PARSE_READER::r_add_sof_description_device},
    {5, &ASMMDB_PARSE_READER::r_add_sof_description_sector},
    {6, &ASMMDB_PARSE_READER::r_add_sof_description_section},
    {7, &ASMMDB_PARSE_READER::r_add_device_bound},
    {8, &ASMMDB_PARSE_READER::r_begin_context_bcm_attribute},
    {9, &ASMMDB_PARSE_READER::r_begin_context_bcm_bit},
    {10, &ASMMDB_PARSE_READER::r_begin_context_rba_bit_1},
    {11, &ASMMDB_PARSE_READER::r_begin_context_rba_bit_2},
    {12, &ASMMDB_PARSE_READER::r_begin_context_rba_block},
    {13, &ASMMDB_PARSE_READER::r_begin_context_rba_borrowed},
    {14, &ASMMDB_PARSE_READER::r_begin_context_rba_borrowed_bit},
    {15, &ASMMDB_PARSE_READER::r_begin_context_rba_interblock},
    {16, &ASMMDB_PARSE_READER::r_begin_context_sof_description},
    {17, &ASMMDB_PARSE_READER::r_begin_context_sector_xml},
    {18, &ASMMDB_PARSE_READER::r_begin_context_device_xml},
    {19, &ASMMDB_PARSE_READER::r_begin_context_uidmap_xml},
    {20, &ASMMDB_PARSE_READER::r_end_context},
    {21, &ASMMDB_PARSE_READER::r_add_bcm_attribute_enum},
    {22, &ASMMDB_PARSE_READER::r_add_bcm_attribute_bits},
    {23, &ASMMDB_PARSE_READER::r_add_bcm_bit},
    {24, &ASMMDB_PARSE_READER::r_add_rba_ram_bit},
    {25, &ASMMDB_PARSE_READER::r_add_rba_cff_bit},
    {26, &ASMMDB_PARSE_READER::r_add_rba_borrowed_bit},
    {27, &ASMMDB_PARSE_READER::r_add_rba_block_cram},
    {28, &ASMMDB_PARSE_READER::r_add_rba_block_eram},
    {29, &ASMMDB_PARSE_READER::r_add_rba_block_cff},
    {30, &ASMMDB_PARSE_READER::r_add_rba_block_mcu},
    {31, &ASMMDB_PARSE_READER::r_add_rba_block_option},
    {32, &ASMMDB_PARSE_READER::r_add_rba_cff_borrowed},
    {33, &ASMMDB_PARSE_READER::r_add_rba_cram_rpi},
    {34, &ASMMDB_PARSE_READER::r_add_sector_instance_name},
    {35, &ASMMDB_PARSE_READER::r_add_uidmap},
    {36, &ASMMDB_PARSE_READER::r_add_rba_block_chains},
    {37, &ASMMDB_PARSE_READER::r_add_rba_block_grids},
    {38, &ASMMDB_PARSE_READER::r_add_rba_block_chains_beadbus},
    {39, &ASMMDB_PARSE_READER::r_a2b_begin},
    {40, &ASMMDB_PARSE_READER::r_a2b_add_attribute},
    {41, &ASMMDB_PARSE_READER::r_a2b_add_value_custom},
    {42, &ASMMDB_PARSE_READER::r_a2b_add_value_direct},
    {43, &ASMMDB_PARSE_READER::r_a2b_end},
};

void ASMMDB_PARSE_READER::do_read() {
    // Codes index the table directly; a code without a row is unknown.
    HANDLER handlers[256] = {};
    for (const RECORD& row : s_records) handlers[row.m_code] = row.m_handler;
    for (std::uint8_t code = b(); code != 0; code = b()) {
        HANDLER const handler = handlers[code];
        if (handler == nullptr) asmmdb_refuse(ZOLTRA::fmt_sprintf("Unknown Tag %d", int(code)));
        (this->*handler)();
    }
}

// ---------------------------------------------------------------- plain-file factory

void ASMMDB_SERIALIZE_FACTORY::write_pdb(ASMMDB_ISERIALIZE*, const char*) {
    ASMMDB_FAIL("PDB is not supported in standalone tool");
}

void ASMMDB_SERIALIZE_FACTORY::read_pdb(ASMMDB_ISERIALIZE*, const char*) {
    ASMMDB_FAIL("PDB is not supported in standalone tool");
}

namespace {

// The recording is written beside its file and takes the file's name only
// when it is whole: a run that fails (an unwritable folder, a full disk, a
// description that cannot be read) leaves the file as it was.
class RECORDING_FILE {
  public:
    explicit RECORDING_FILE(std::string path) : m_path(std::move(path)), m_temporary(temporary_of(m_path)) {
        std::error_code error;
        if (std::filesystem::is_directory(m_path, error)) fail("it is a directory, not a regular file");
        if (std::filesystem::exists(m_path, error) && !std::filesystem::is_regular_file(m_path, error))
            fail("it is not a regular file");
        m_out.open(m_temporary, std::ios::binary | std::ios::trunc);
        if (!m_out.is_open()) {
            const std::string why = std::strerror(errno);
            std::cerr << "Can not open file " << m_path << "\n";
            fail(why);
        }
    }
    ~RECORDING_FILE() {
        if (m_kept) return;
        m_out.close();
        std::error_code error;
        std::filesystem::remove(m_temporary, error);
    }
    RECORDING_FILE(const RECORDING_FILE&) = delete;
    RECORDING_FILE& operator=(const RECORDING_FILE&) = delete;

    std::ofstream& stream() { return m_out; }
    void keep() {
        m_out.flush();
        if (!m_out) fail("Unable to write " + m_path);
        m_out.close();
        if (m_out.fail()) fail("Unable to write " + m_path);
        std::error_code error;
        std::filesystem::rename(m_temporary, m_path, error);
        if (error) fail(error.message());
        m_kept = true;
    }

  private:
    static std::string temporary_of(const std::string& path) { return path + ".tmp" + std::to_string(::getpid()); }
    [[noreturn]] void fail(const std::string& why) { asmmdb_write_failed(m_path, why); }

    std::string m_path;
    std::string m_temporary;
    std::ofstream m_out;
    bool m_kept = false;
};

}  // namespace

void ASMMDB_SERIALIZE_FACTORY::write_file(ASMMDB_ISERIALIZE* serializer, const char* path) {
    RECORDING_FILE file(path);
    {
        ASMMDB_BINARY_TRANSPORT transport(nullptr, &file.stream(), path);
        serializer->write(transport);
        // A failed write (a full disk) must not pass for a recording.
        transport.flush();
    }
    file.keep();
}

void ASMMDB_SERIALIZE_FACTORY::read_file(ASMMDB_ISERIALIZE* serializer, const char* path) {
    // Only a regular file: a folder reads nothing, a pipe would wait for a writer.
    std::string reason;
    const int fd = fio_open_regular(path, &reason);
    if (fd >= 0) ::close(fd);
    std::ifstream in;
    if (fd >= 0) in.open(path, std::ios::binary);
    if (!in.is_open()) {
        std::cerr << "Can not open file " << path << "\n";
        asmmdb_read_failed(path, 0,
                           "Illegal Usage: can't open file: " + (reason.empty() ? std::strerror(errno) : reason));
    }
    ASMMDB_BINARY_TRANSPORT transport(&in, nullptr, path);
    try {
        serializer->read(transport);
    } catch (const ASMMDB_READ_REFUSAL& refusal) {
        asmmdb_read_failed(path, 0, refusal.reason());
    }
    // The stream ends with its end code: anything after it is another file's.
    if (transport.has_unread_bytes()) asmmdb_read_failed(path, 0, "bytes after the end of the recorded stream");
}

ASMMDB_ISERIALIZE* ASMMDB_SERIALIZE_FACTORY::create_reader(SYM_LISTENER& listener, ASMMDB_ISYMBOLS& symbols) {
    return new ASMMDB_READ_SERIALIZE(m_debug, listener, symbols);
}

ASMMDB_ISERIALIZE* ASMMDB_SERIALIZE_FACTORY::create_writer(ASMMDB_IPARSE_CONTROL& control, ASMMDB_ISYMBOLS& symbols,
                                                           SYM_LISTENER* listener) {
    return new ASMMDB_WRITE_SERIALIZE(m_debug, control, listener, symbols);
}

ASMMDB_ISERIALIZE_FACTORY* asmmdb_create_serialize_factory() { return new ASMMDB_SERIALIZE_FACTORY; }
