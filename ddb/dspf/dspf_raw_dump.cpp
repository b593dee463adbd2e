// The raw dump of a circuit database: every stored field as indented text,
// pointers as positions and hash tables sorted by key, so that the text
// depends only on what is stored.
#include <algorithm>
#include <cstdint>
#include <ostream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "ddb/dspf/dspf_check.h"
#include "ddb/dspf/dspf_circuit.h"
#include "ddb/dspf/dspf_net_sys.h"
#include "ddb/dspf/dspf_wire_info.h"

// Writes a wire-info object, and what it refers to, to a stream as nested text, two spaces per
// level. Control runs from DSPF_WIRE_INFO::raw_dump down through the raw_dump of circuits,
// templates and RC data, which hand their fields to the value, list and map dumpers above. Those
// choose the text form by overload, through dump_item for list items and write_value for scalars.
// The table from template address to position is built first and passed down by reference, because
// a circuit can only print its template by looking it up there.
#define DSPF_SOURCE_UNIT "ddb/dspf/dspf_raw_dump"

namespace {

void indent(std::ostream& out, int depth) {
    for (int i = 0; i < depth; ++i) out << "  ";
}

// The header line of an object (none for an unnamed object at depth 0);
// raises the depth for its fields.
void dspf_raw_dump_object_header(std::ostream& out, int& depth, char const* name) {
    // Depth stays at 0 here, so the fields of an unnamed top-level object start in the first
    // column. Otherwise the raise reaches only the caller's own by-value depth and ends when that
    // raw_dump returns. An unnamed item at depth 1 prints "  -" and its fields with four spaces.
    if (depth == 0 && name == nullptr) return;
    indent(out, depth);
    out << (name != nullptr ? std::string(name) + " :" : std::string("-")) << "\n";
    ++depth;
}

void write_value(std::ostream& out, std::int16_t v) { out << v; }
void write_value(std::ostream& out, std::uint16_t v) { out << v; }
void write_value(std::ostream& out, std::uint32_t v) { out << v; }
// Without the cast the stream would write the byte as a character: 65 would come out as "A"
// instead of "65".
void write_value(std::ostream& out, std::uint8_t v) { out << static_cast<unsigned>(v); }
void write_value(std::ostream& out, float v) { out << static_cast<double>(v); }
void write_value(std::ostream& out, DSPF_CIRCUIT_ID v) {
    if (v.valid())
        out << v.value();
    else
        out << -1;
}
void write_value(std::ostream& out, std::string_view v) { out << v; }
void write_value(std::ostream& out, DSPF_NODE_AND_MODEL v) { out << "[" << v.first << ", " << v.second << "]"; }

// A named value, or a list item without a name.
template <class T>
void dspf_raw_value_dumper(std::ostream& out, int depth, char const* name, T const& value) {
    indent(out, depth);
    if (name != nullptr)
        out << name << " : ";
    else
        out << "- ";
    write_value(out, value);
    out << "\n";
}

// The one item kind that needs the extra argument: t is dereferenced unchecked, so a list of
// circuits must be dumped with the address of a template table, never with the default null.
void dump_item(std::ostream& out, int depth, DSPF_CIRCUIT const& c, DSPF_CIRCUIT::TEMPLATE_POSITIONS const* t) {
    c.raw_dump(out, depth, nullptr, *t);
}
// Lists dumped without an extra argument pass a void const*, which matches these overloads
// exactly, so they win over the generic template below. A new record type needs its own overload
// here, or it falls through to write_value.
void dump_item(std::ostream& out, int depth, DSPF_RC_DATA const& r, void const*) { r.raw_dump(out, depth, nullptr); }
void dump_item(std::ostream& out, int depth, DSPF_RESISTOR const& r, void const*) { r.raw_dump(out, depth, nullptr); }
void dump_item(std::ostream& out, int depth, DSPF_RESISTOR_TEMPERATURE_COEFFICIENTS const& tc, void const*) {
    tc.raw_dump(out, depth, nullptr);
}
void dump_item(std::ostream& out, int depth, DSPF_SRAM_INDICES const& s, void const*) {
    dspf_raw_dump_object_header(out, depth, nullptr);
    // The cast picks the signed 16-bit overload of write_value.
    dspf_raw_value_dumper(out, depth, "m_sram_index1", static_cast<std::int16_t>(s.get_sram_index1()));
    dspf_raw_value_dumper(out, depth, "m_sram_index2", static_cast<std::int16_t>(s.get_sram_index2()));
}
template <class T, class EXTRA>
void dump_item(std::ostream& out, int depth, T const& value, EXTRA const*) {
    dspf_raw_value_dumper(out, depth, nullptr, value);
}
// Declared ahead of its body because the two need each other: the range dumper calls it for a list
// of lists, and the body calls the vector dumper, which is defined on top of the range dumper.
template <class EXTRA>
void dump_item(std::ostream& out, int depth, SHM_MMAP_VECTOR<DSPF_SRAM_INDICES> const& list, EXTRA const*);

// A list: its name line (or "-" as a list item), " []" when empty, else
// one item per line one level deeper.
template <class ITERATOR, class EXTRA = void>
void dspf_raw_range_dumper(std::ostream& out, int depth, char const* name, ITERATOR first, ITERATOR last,
                           EXTRA const* extra = nullptr) {
    indent(out, depth);
    out << (name != nullptr ? std::string(name) + " :" : std::string("-"));
    // Also covers an array that is absent: a null first and last compare equal and print " []"
    // without being read.
    if (first == last) {
        out << " []\n";
        return;
    }
    out << "\n";
    for (; first != last; ++first) dump_item(out, depth + 1, *first, extra);
}
template <class LIST, class EXTRA = void>
void dspf_raw_vector_dumper(std::ostream& out, int depth, char const* name, LIST const& list,
                            EXTRA const* extra = nullptr) {
    dspf_raw_range_dumper(out, depth, name, list.begin(), list.end(), extra);
}

template <class EXTRA>
void dump_item(std::ostream& out, int depth, SHM_MMAP_VECTOR<DSPF_SRAM_INDICES> const& list, EXTRA const*) {
    dspf_raw_vector_dumper(out, depth, nullptr, list);
}

std::string key_text(unsigned key) { return std::to_string(key); }
std::string key_text(shm_string_t const& key) { return std::string(key.data(), key.size()); }
// Widened but still a number, so key 9 sorts before key 10; sorting by key_text would put "10"
// first.
std::uint64_t sort_key(unsigned key) { return key; }
// A view into the map's own storage, so comparing keys copies no text; it holds as long as the map
// is not changed during the dump.
std::string_view sort_key(shm_string_t const& key) { return std::string_view(key.data(), key.size()); }
std::string_view value_of(shm_string_t const& v) { return std::string_view(v.data(), v.size()); }
template <class T>
T const& value_of(T const& v) {
    return v;
}

// A map: its name line, " {}" when empty, else one named value per entry in
// ascending key order (numbers numerically, texts byte by byte).
template <class MAP>
void dspf_raw_hash_dumper(std::ostream& out, int depth, char const* name, MAP const& map) {
    indent(out, depth);
    out << name << " :";
    if (map.empty()) {
        out << " {}\n";
        return;
    }
    out << "\n";
    // Pointers to the entries are sorted, not the entries, so the map stays untouched and nothing
    // stored is copied. The sort is needed because a hash table's iteration order is not fixed by
    // its contents alone.
    std::vector<typename MAP::value_type const*> entries;
    entries.reserve(map.size());
    for (auto const& entry : map) entries.push_back(&entry);
    std::sort(entries.begin(), entries.end(),
              [](auto const* a, auto const* b) { return sort_key(a->first) < sort_key(b->first); });
    // The temporary string from key_text lives until the end of the whole call expression, so the
    // pointer from c_str() stays valid while the line is written.
    for (auto const* entry : entries)
        dspf_raw_value_dumper(out, depth + 1, key_text(entry->first).c_str(), value_of(entry->second));
}

}  // namespace

void DSPF_RESISTOR::raw_dump(std::ostream& out, int depth, char const* name) const {
    dspf_raw_dump_object_header(out, depth, name);
    dspf_raw_value_dumper(out, depth, "m_res_value", m_res_value);
    dspf_raw_value_dumper(out, depth, "m_node_1", m_node_1);
    dspf_raw_value_dumper(out, depth, "m_node_2", m_node_2);
    dspf_raw_value_dumper(out, depth, "m_temp_coef_index", m_temp_coef_index);
}

void DSPF_RESISTOR_TEMPERATURE_COEFFICIENTS::raw_dump(std::ostream& out, int depth, char const* name) const {
    dspf_raw_dump_object_header(out, depth, name);
    dspf_raw_value_dumper(out, depth, "m_tc1", m_tc1);
    dspf_raw_value_dumper(out, depth, "m_tc2", m_tc2);
}

void DSPF_RC_DATA::raw_dump(std::ostream& out, int depth, char const* name) const {
    dspf_raw_dump_object_header(out, depth, name);
    dspf_raw_value_dumper(out, depth, "m_is_autofilled", m_is_autofilled);
    dspf_raw_value_dumper(out, depth, "m_number_of_nodes", m_number_of_nodes);
    // Keep this ahead of the array accesses below: the counts that set how far the two arrays are
    // walked are taken straight from the record.
    dspf_check_rc_arrays(*this);
    float const* caps = capacitors();
    // One value per node. With a null array the length becomes 0, so a record with 3 nodes and no
    // capacitors prints "m_number_of_nodes : 3" and then "m_capacitors : []".
    dspf_raw_range_dumper(out, depth, "m_capacitors", caps, caps + (caps != nullptr ? m_number_of_nodes : 0));
    dspf_raw_value_dumper(out, depth, "m_number_of_resistors", m_number_of_resistors);
    DSPF_RESISTOR const* rs = resistors();
    dspf_raw_range_dumper(out, depth, "m_resistors", rs, rs + (rs != nullptr ? m_number_of_resistors : 0));
}

void DSPF_CIRCUIT_TEMPLATE::raw_dump(std::ostream& out, int depth, char const* name) const {
    dspf_raw_dump_object_header(out, depth, name);
    dspf_raw_vector_dumper(out, depth, "m_circuit_node_and_kspc_switch_model_ids",
                           m_circuit_node_and_kspc_switch_model_ids);
    dspf_raw_value_dumper(out, depth, "m_num_dygr_matched_loads", m_num_dygr_matched_loads);
    dspf_raw_value_dumper(out, depth, "m_num_internal_loads", m_num_internal_loads);
    dspf_raw_value_dumper(out, depth, "m_total_num_physical_loads", m_total_num_physical_loads);
}

void DSPF_CIRCUIT::raw_dump(std::ostream& out, int depth, char const* name, TEMPLATE_POSITIONS const& templates) const {
    dspf_raw_dump_object_header(out, depth, name);
    // The lookup is by address, so the circuit must point at one of the very templates the table
    // was built from; an equal template stored elsewhere is not found. The code below dereferences
    // the result and so relies on the refusal not returning.
    auto const found = templates.find(m_template.get());
    if (found == templates.end())
        dspf_refuse_index(this, "a circuit's template is none of its templates",
                          "Unable to find key in unordered_map.");
    // Printed as a position, since an address would differ from run to run: a circuit using the
    // third listed template prints "m_template : 2".
    dspf_raw_value_dumper(out, depth, "m_template", static_cast<std::uint32_t>(found->second));
    // Tests the start, length, element size and alignment of the gid array against the mapped file
    // before the first gid is read. It has to stay ahead of the dumper, which walks the array
    // unchecked.
    if (!dspf_mapped_holds(this, m_non_dygr_matched_load_gids.data(), m_non_dygr_matched_load_gids.size(),
                           sizeof(std::uint32_t), alignof(std::uint32_t))) [[unlikely]]
        dspf_refuse_record(this, "a circuit's load gids lie outside the file", DSPF_SOURCE_UNIT);
    dspf_raw_vector_dumper(out, depth, "m_non_dygr_matched_load_gids", m_non_dygr_matched_load_gids);
    dspf_raw_value_dumper(out, depth, "m_rc_data_index", m_rc_data_index);
    // With 0xFFFFFFFF the whole line is left out, so circuits differ in their number of lines; 0
    // is an ordinary index and is printed.
    if (m_sram_indices_index != 0xFFFFFFFFu)
        dspf_raw_value_dumper(out, depth, "m_sram_indices_index", m_sram_indices_index);
}

void DSPF_COMPRESSED_CIRCUITS::raw_dump(std::ostream& out, int depth, char const* name,
                                        DSPF_CIRCUIT::TEMPLATE_POSITIONS const& templates) const {
    dspf_raw_dump_object_header(out, depth, name);
    // These circuits are resolved against the same table as the unique circuits, so their
    // templates must also belong to the wire info being dumped.
    dspf_raw_vector_dumper(out, depth, "m_compressed_dspf_circuits", m_compressed_dspf_circuits, &templates);
    dspf_raw_vector_dumper(out, depth, "m_circuit_mapping", m_circuit_mapping);
    dspf_raw_vector_dumper(out, depth, "m_is_from_mcf", m_is_from_mcf);
    dspf_raw_hash_dumper(out, depth, "m_rpi_circuit_index", m_rpi_circuit_index);
}

// The RC data and temperature coefficients are read from rc_db, everything else from this object,
// so the two may be different databases. A null compressed leaves out the last section.
void DSPF_WIRE_INFO::raw_dump(std::ostream& out, DSPF_WIRE_INFO const& rc_db,
                              DSPF_COMPRESSED_CIRCUITS const* compressed, int depth, char const* name) const {
    // Filled before any output, because circuits are printed ahead of the template list they refer
    // to. Were an address listed twice, the later position would be kept.
    DSPF_CIRCUIT::TEMPLATE_POSITIONS templates;
    for (std::size_t p = 0; p < m_dspf_circuit_templates.size(); ++p)
        templates[m_dspf_circuit_templates[p].get()] = static_cast<unsigned>(p);
    // One circuit id per gid of the map's range; a map never initialised
    // has no range.
    std::vector<DSPF_CIRCUIT_ID> circuit_ids;
    unsigned const first = m_gidmap.min_gid();
    unsigned const last = m_gidmap.max_gid();
    if (!(first == DEV_ILLEGAL_GLOBAL_ID && last == DEV_ILLEGAL_GLOBAL_ID)) {
        // An empty range with first one above last is accepted: 5 and 4 pass and give no ids,
        // while 6 and 4 are refused. The 64-bit sum keeps last + 1 from wrapping to 0 at the top
        // of the 32-bit range. A refusal here comes before this object has written any text.
        if (std::uint64_t{first} > std::uint64_t{last} + 1)
            dspf_refuse_record(&m_gidmap, "first <= last", DSPF_SOURCE_UNIT);
        circuit_ids.reserve(std::uint64_t{last} + 1 - first);
        // The counter is 64 bits wide so that the loop ends even if last is the highest 32-bit
        // value. A range of 10 to 12 collects three ids.
        for (std::uint64_t gid = first; gid <= last; ++gid)
            circuit_ids.push_back(m_gidmap.get_circuit_id(static_cast<unsigned>(gid)));
    }

    dspf_raw_dump_object_header(out, depth, name);
    // The key to the id list further down: its item i belongs to gid m_gid_base + i.
    dspf_raw_value_dumper(out, depth, "m_gid_base", static_cast<std::uint32_t>(first));
    dspf_raw_vector_dumper(out, depth, "m_unique_dspf_circuits", m_unique_dspf_circuits, &templates);
    dspf_raw_vector_dumper(out, depth, "m_gid_offset_to_dspf_circuit_index_vector", circuit_ids);
    dspf_raw_vector_dumper(out, depth, "m_internal_gid_to_dspf_circuit_index_vector",
                           m_internal_gid_to_dspf_circuit_index_vector);
    indent(out, depth);
    out << "m_dspf_circuit_templates :";
    if (m_dspf_circuit_templates.empty()) {
        out << " []\n";
    } else {
        out << "\n";
        // Written out by hand because the list holds references to templates: each one passes
        // through dspf_listed_template before it is read. List order must be kept, since it gives
        // the positions that circuits print as m_template.
        for (auto const& stored : m_dspf_circuit_templates)
            dspf_listed_template(&m_dspf_circuit_templates, stored.get()).raw_dump(out, depth + 1, nullptr);
    }
    dspf_raw_vector_dumper(out, depth, "m_rc_data_vector", rc_db.m_rc_data_vector);
    dspf_raw_vector_dumper(out, depth, "m_resistor_temperature_coefficients",
                           rc_db.m_resistor_temperature_coefficients);
    dspf_raw_hash_dumper(out, depth, "m_internal_buffer_gid_hash", m_internal_buffer_gid_hash);
    // Unlike the other lists, this one is dropped entirely when empty instead of printing " []".
    if (!m_unique_sram_indices.empty())
        dspf_raw_vector_dumper(out, depth, "m_unique_sram_indices", m_unique_sram_indices);
    dspf_raw_hash_dumper(out, depth, "m_reverse_internal_buffer_gid_hash", m_reverse_internal_buffer_gid_hash);
    if (compressed != nullptr) compressed->raw_dump(out, depth, "compressed_circuits", templates);
}
