// The read-only reports of a circuit database: gid listings, name lists, the
// description of one circuit, the data-structure statistics, the
// member-by-member equality, the wire-by-wire comparison and the coverage
// signature.
#include <algorithm>
#include <cmath>
#include <iostream>
#include <iterator>
#include <memory>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "ddb/dspf/dspf_check.h"
#include "ddb/dspf/dspf_kdl_translator.h"
#include "ddb/dspf/dspf_route_info_manager.h"
#include "ddb/dspf/dspf_wire_info.h"
#include "ktl/ktl_md5.h"
#include "platform/dev/dmgr_utility.h"
#include "platform/dygr/dygr_route_info.h"

#define DSPF_SOURCE_UNIT "ddb/dspf/dspf_wire_info_report"

namespace {

// Record sizes of the stored layouts, as the statistics print them.
constexpr std::uint64_t CIRCUIT_BYTES = 48;
constexpr std::uint64_t TEMPLATE_BYTES = 40;
constexpr std::uint64_t RC_DATA_BYTES = 32;
constexpr std::uint64_t COEFFICIENT_BYTES = 8;
constexpr std::uint64_t SRAM_INDICES_BYTES = 4;

bool is_internal_buffer_gid(DSPF_WIRE_INFO const& db, unsigned gid) {
    return db.m_reverse_internal_buffer_gid_hash.find(gid) != db.m_reverse_internal_buffer_gid_hash.end();
}

DSPF_RC_DATA const& rc_data_of(DSPF_WIRE_INFO const& rc_db, DSPF_CIRCUIT const& circuit) {
    if (circuit.m_rc_data_index >= rc_db.m_rc_data_vector.size())
        dspf_refuse_index(&circuit, "a circuit's RC-data index is past the RC data", "vector::at out of range");
    return rc_db.m_rc_data_vector[circuit.m_rc_data_index];
}

// The circuit of a stored circuit id (a stored id past the list is a
// damaged file).
DSPF_CIRCUIT const& circuit_at(DSPF_WIRE_INFO const& db, DSPF_CIRCUIT_ID id) {
    SHM_MMAP_VECTOR<DSPF_CIRCUIT> const& circuits = db.m_unique_dspf_circuits;
    if (id.value() >= circuits.size()) [[unlikely]]
        dspf_refuse_record(&circuits, "a circuit id is past the circuit list", DSPF_SOURCE_UNIT);
    return circuits.data()[id.value()];
}

// The gid range of a gid map, checked: a range whose end lies more than one
// before its start is a damaged map.
void check_gid_range(DSPF_GIDMAP const& map) {
    if (std::uint64_t{map.min_gid()} > std::uint64_t{map.max_gid()} + 1) [[unlikely]]
        dspf_refuse_record(&map, "first <= last", DSPF_SOURCE_UNIT);
}

// The name of a gid: the stored name of an internal buffer, else the
// manager's.
std::string name_of(DSPF_WIRE_INFO const& db, DSPF_ROUTE_INFO_MANAGER const* manager, unsigned gid) {
    std::string name;
    if (is_internal_buffer_gid(db, gid))
        db.get_internal_buffer_string_representation(gid, name);
    else
        manager->get_string_representation(gid, name);
    return name;
}

std::string model_name(DSPF_ROUTE_INFO_MANAGER const* manager, std::int16_t index) {
    std::string name;
    manager->get_kspc_model_name(index, name);
    return name;
}

void say(std::string const& line) { std::cout << line << std::endl; }

void md5_word(KTL_MD5& md5, unsigned word) {
    unsigned char const bytes[4] = {static_cast<unsigned char>(word), static_cast<unsigned char>(word >> 8),
                                    static_cast<unsigned char>(word >> 16), static_cast<unsigned char>(word >> 24)};
    md5.update(bytes, sizeof bytes);
}

}  // namespace

void DSPF_WIRE_INFO::get_internal_buffer_string_representation(unsigned gid, std::string& name) const {
    auto const found = m_reverse_internal_buffer_gid_hash.find(gid);
    // In a mapped file, a gid listed as an internal buffer without a stored
    // name is a damaged file.
    if (found == m_reverse_internal_buffer_gid_hash.end()) [[unlikely]]
        dspf_refuse_record(&m_reverse_internal_buffer_gid_hash, "Internal buffer GID not found.", DSPF_SOURCE_UNIT);
    name.assign(found->second.data(), found->second.size());
}

void DSPF_WIRE_INFO::get_vector_of_all_re_gids_in_dspf(std::vector<std::uint32_t>& gids) const {
    gids.clear();
    // A map never initialised has the illegal gid at both ends: no range.
    if (m_gidmap.min_gid() == DEV_ILLEGAL_GLOBAL_ID && m_gidmap.max_gid() == DEV_ILLEGAL_GLOBAL_ID) return;
    check_gid_range(m_gidmap);
    std::uint64_t const first = m_gidmap.min_gid();
    std::uint64_t const last = m_gidmap.max_gid();
    for (std::uint64_t gid = first; gid <= last; ++gid)
        if (get_dspf_circuit_index(static_cast<unsigned>(gid)).valid()) gids.push_back(static_cast<unsigned>(gid));
}

void DSPF_WIRE_INFO::get_vector_of_all_re_gids_in_dspf_without_autofill(std::vector<std::uint32_t>& gids,
                                                                        DSPF_WIRE_INFO const& rc_db) const {
    std::vector<std::uint32_t> all;
    get_vector_of_all_re_gids_in_dspf(all);
    gids.clear();
    for (unsigned const gid : all)
        if (!rc_data_of(rc_db, circuit_at(*this, get_dspf_circuit_index(gid))).m_is_autofilled) gids.push_back(gid);
}

void DSPF_WIRE_INFO::get_vector_of_all_re_gids_in_dspf_with_autofill_only(std::vector<std::uint32_t>& gids,
                                                                          DSPF_WIRE_INFO const& rc_db) const {
    std::vector<std::uint32_t> all;
    get_vector_of_all_re_gids_in_dspf(all);
    gids.clear();
    for (unsigned const gid : all)
        if (rc_data_of(rc_db, circuit_at(*this, get_dspf_circuit_index(gid))).m_is_autofilled) gids.push_back(gid);
}

void DSPF_WIRE_INFO::get_vector_of_all_internal_gids_in_dspf(std::vector<std::uint32_t>& gids) const {
    gids.clear();
    for (std::size_t i = 0; i < m_internal_gid_to_dspf_circuit_index_vector.size(); ++i)
        if (m_internal_gid_to_dspf_circuit_index_vector[i].valid()) gids.push_back(static_cast<unsigned>(i));
}

void DSPF_WIRE_INFO::get_vector_of_all_gids_in_dspf(std::vector<std::uint32_t>& gids) const {
    get_vector_of_all_re_gids_in_dspf(gids);
    std::vector<std::uint32_t> internal;
    get_vector_of_all_internal_gids_in_dspf(internal);
    gids.insert(gids.end(), internal.begin(), internal.end());
    std::sort(gids.begin(), gids.end());
}

namespace {

void write_name_lines(DSPF_WIRE_INFO const& db, DSPF_ROUTE_INFO_MANAGER const* manager,
                      std::vector<std::uint32_t> const& gids, bool with_ports, std::ostream& out) {
    std::unique_ptr<DSPF_KDL_TRANSLATOR> translator;
    if (with_ports) translator = std::make_unique<DSPF_KDL_TRANSLATOR>();
    std::string name;
    for (unsigned const gid : gids) {
        manager->get_string_representation(gid, name);
        out << gid << ": " << name;
        if (translator) out << ' ' << (translator->set_gid(gid, true) ? translator->get_port() : std::string("???"));
        out << '\n';
    }
}

}  // namespace

void DSPF_WIRE_INFO::dump_list_of_names_for_all_wires_in_dspf(DSPF_ROUTE_INFO_MANAGER* manager, bool with_ports,
                                                              std::ostream& out) const {
    std::vector<std::uint32_t> gids;
    get_vector_of_all_re_gids_in_dspf(gids);
    write_name_lines(*this, manager, gids, with_ports, out);
    get_vector_of_all_internal_gids_in_dspf(gids);
    std::string name;
    for (unsigned const gid : gids) {
        get_internal_buffer_string_representation(gid, name);
        out << gid << ": " << name << '\n';
    }
}

void DSPF_WIRE_INFO::dump_list_of_names_for_all_autofilled_wires_in_dspf(DSPF_ROUTE_INFO_MANAGER* manager,
                                                                         DSPF_WIRE_INFO const& rc_db, bool with_ports,
                                                                         std::ostream& out) const {
    std::vector<std::uint32_t> gids;
    get_vector_of_all_re_gids_in_dspf_with_autofill_only(gids, rc_db);
    write_name_lines(*this, manager, gids, with_ports, out);
}

bool DSPF_WIRE_INFO::dump_circuit_description(unsigned gid, DSPF_ROUTE_INFO_MANAGER* manager,
                                              DSPF_WIRE_INFO const& rc_db, std::ostream& /*out*/) const {
    DSPF_CIRCUIT const* circuit = get_dspf_circuit_by_gid(gid);
    if (circuit == nullptr) {
        say(std::to_string(gid) + ": wire not found");
        return false;
    }
    bool const internal = is_internal_buffer_gid(*this, gid);
    say("Circuit name: " + name_of(*this, manager, gid));

    DEV_DEVICE const* device = DMGR_UTILITY::get_current_device();
    DSPF_CHECK(device != nullptr, "dev_device");
    DEV_FAMILY_ENUM const family = device->get_basic_info()->get_family_enum();
    if (family != static_cast<DEV_FAMILY_ENUM>(15) && family != static_cast<DEV_FAMILY_ENUM>(50)) {
        DSPF_KDL_TRANSLATOR translator;
        bool const found = translator.set_gid(gid, true);
        DSPF_CHECK(found, "found");
        say("DSPF driver pin: " + translator.get_port());
    }

    auto terminal = [&](DSPF_NODE_AND_MODEL word) { return ")->node[" + std::to_string(word.first) + "]"; };
    for (unsigned i = 0; i < circuit->get_num_drivers(); ++i) {
        DSPF_NODE_AND_MODEL const word = circuit->get_driver_circuit_node_and_switch_model(static_cast<int>(i));
        say("driver[" + std::to_string(i) + "]\t(" + model_name(manager, word.second) + "/" +
            std::to_string(word.second) + terminal(word));
    }
    // An internal buffer's circuit lists no routing-graph loads here: its
    // gid names no routing element whose fanouts they would match.
    if (!internal) {
        DYGR_ROUTE_ELEMENT const* element = manager->get_dygr_route_element(gid);
        unsigned const regular = element->get_fanout_size();
        unsigned const all = element->get_fanout_size_incl_purely_redundant_edges();
        for (unsigned i = 0; i < all; ++i) {
            unsigned const fanout = element->get_fanout_incl_purely_redundant_edges(i);
            DSPF_NODE_AND_MODEL const word = circuit->get_load_circuit_node_and_switch_model(static_cast<int>(i));
            std::string name;
            manager->get_string_representation(fanout, name);
            say("dygr_matched_load[" + std::to_string(static_cast<int>(i)) + (i < regular ? "]\t" : "]_is_red\t") +
                "(" + name + "/" + std::to_string(fanout) + "," +
                (word.second == -1 ? std::string("none") : model_name(manager, word.second)) + "/" +
                std::to_string(word.second) + terminal(word));
        }
    }
    DSPF_CIRCUIT_TEMPLATE const& t = circuit->get_template();
    for (unsigned i = 0; i < t.m_num_internal_loads; ++i) {
        unsigned const load = circuit->get_non_dygr_matched_load_gid(static_cast<int>(i));
        if (!is_internal_buffer_gid(*this, load)) [[unlikely]]
            dspf_refuse_record(circuit, "is_internal_buffer_gid(load_gid)", DSPF_SOURCE_UNIT);
        DSPF_NODE_AND_MODEL const word =
            circuit->get_load_circuit_node_and_switch_model(static_cast<int>(t.m_num_dygr_matched_loads + i));
        say("non_dygr_matched_load[" + std::to_string(i) + "]_internal\t(" + name_of(*this, manager, load) + "/" +
            std::to_string(load) + "," + model_name(manager, word.second) + "/" + std::to_string(word.second) +
            terminal(word));
    }
    for (unsigned i = t.m_num_internal_loads; i < circuit->get_num_non_dygr_matched_loads(); ++i) {
        unsigned const load = circuit->get_non_dygr_matched_load_gid(static_cast<int>(i));
        DSPF_NODE_AND_MODEL const word =
            circuit->get_load_circuit_node_and_switch_model(static_cast<int>(t.m_num_dygr_matched_loads + i));
        say("non_dygr_matched_load[" + std::to_string(i) + "]\t(" + name_of(*this, manager, load) + "/" +
            std::to_string(load) + "," + model_name(manager, word.second) + "/" + std::to_string(word.second) +
            terminal(word));
    }
    DSPF_RC_DATA const& rc = rc_data_of(rc_db, *circuit);
    dspf_check_rc_arrays(rc);
    for (unsigned r = 0; r < rc.m_number_of_resistors; ++r) {
        DSPF_RESISTOR const& resistor = rc.resistors()[r];
        if (resistor.m_temp_coef_index >= rc_db.m_resistor_temperature_coefficients.size()) [[unlikely]]
            dspf_refuse_record(&rc, "a resistor's coefficient index is past the coefficients", DSPF_SOURCE_UNIT);
        DSPF_RESISTOR_TEMPERATURE_COEFFICIENTS const& tc =
            rc_db.m_resistor_temperature_coefficients.data()[resistor.m_temp_coef_index];
        std::cout << "R[" << r << "]\tnode[" << resistor.m_node_1 << "]\tnode[" << resistor.m_node_2 << "]\t"
                  << "R=" << resistor.m_res_value << "\tTC1=" << tc.m_tc1 << "\tTC2=" << tc.m_tc2 << std::endl;
    }
    for (unsigned c = 0; c < rc.m_number_of_nodes; ++c)
        std::cout << "C[" << c << "]\tnode[" << c << "]\tnode[0]\tC=" << rc.capacitors()[c] << std::endl;
    return true;
}

bool DSPF_WIRE_INFO::dump_circuit_description(std::string const& name, DSPF_ROUTE_INFO_MANAGER* manager,
                                              DSPF_WIRE_INFO const& rc_db, std::ostream& out) const {
    auto const found = m_internal_buffer_gid_hash.find(name);
    unsigned const gid = found != m_internal_buffer_gid_hash.end() ? found->second : manager->get_global_id(name);
    if (gid == DEV_ILLEGAL_GLOBAL_ID) {
        say(name + ": wire not found");
        return false;
    }
    return dump_circuit_description(gid, manager, rc_db, out);
}

void DSPF_WIRE_INFO::data_structure_statistics(DSPF_ROUTE_INFO_MANAGER const* manager, DSPF_WIRE_INFO const& rc_db,
                                               std::ostream& out) const {
    out << "########## DSPF DATA STRUCTURE STATISTICS ##########\n\n";
    out << "GID-to-DSPF_CIRCUIT mapping data structures\n";
    out << "  The base GID is: " << m_gidmap.min_gid() << '\n';
    out << "  Size of GID-offset-to-circuit-ID vector: "
        << static_cast<std::uint32_t>(m_gidmap.max_gid() + 1u - m_gidmap.min_gid()) << '\n';
    std::uint64_t const gidmap_mb = m_gidmap.report_usage(out, manager);

    std::uint64_t const n = m_internal_gid_to_dspf_circuit_index_vector.size();
    std::uint64_t v = 0;
    for (DSPF_CIRCUIT_ID const& id : m_internal_gid_to_dspf_circuit_index_vector) v += id.valid();
    // An empty vector has no waste (the ratio has no divisor).
    float const waste = n == 0 ? 0.0f : static_cast<float>(n - v) * 100.0f / static_cast<float>(n);
    std::uint64_t const mapping_mb = ((n * 4) >> 20) + gidmap_mb;
    out << "  Size of the internal-GID-to-circuit_ID vector: " << n << '\n';
    out << "  Number of internal GIDs pointing to valid circuit IDs: " << v << '\n';
    out << "  Number of internal GIDs not pointing to valid circuit IDs: " << n - v << '\n';
    out << "  Internal GID vector waste: " << waste << "%\n";
    out << "  Memory estimate: " << mapping_mb << "MB\n\n";

    std::uint64_t const c = m_unique_dspf_circuits.size();
    std::uint64_t g = 0;
    for (DSPF_CIRCUIT const& circuit : m_unique_dspf_circuits) g += circuit.m_non_dygr_matched_load_gids.size();
    std::uint64_t const circuits_mb = (static_cast<std::uint32_t>(c * CIRCUIT_BYTES) + g * 4) >> 20;
    out << "DSPF_CIRCUIT:\n";
    out << "  Number of DSPF_CIRCUIT: " << c << '\n';
    out << "  Size of a DSPF_CIRCUIT: " << CIRCUIT_BYTES << " bytes\n";
    out << "  Total number of non-DYGR matched load vector elements in DSPF_CIRCUITs: " << g << '\n';
    out << "  Memory estimate (DSPF_CIRCUIT): " << circuits_mb << "MB\n\n";

    std::uint64_t const t = m_dspf_circuit_templates.size();
    std::uint64_t w = 0;
    for (auto const& stored : m_dspf_circuit_templates)
        w += static_cast<std::uint16_t>(dspf_listed_template(&m_dspf_circuit_templates, stored.get())
                                            .m_circuit_node_and_kspc_switch_model_ids.size());
    std::uint64_t const templates_mb = (w + 4 + t * TEMPLATE_BYTES) >> 20;
    out << "DSPF_CIRCUIT_TEMPLATE:\n";
    out << "  Number of DSPF_CIRCUIT_TEMPLATE: " << t << '\n';
    out << "  Size of a DSPF_CIRCUIT_TEMPLATE: " << TEMPLATE_BYTES << '\n';
    out << "  Total number of connectivity vector elements in DSPF_CIRCUIT_TEMPLATEs: " << w << '\n';
    out << "  Memory estimate (DSPF_CIRCUIT_TEMPLATE): " << templates_mb << "MB\n\n";

    std::uint64_t const d = rc_db.m_rc_data_vector.size();
    std::uint64_t r = 0;
    std::uint64_t k = 0;
    for (DSPF_RC_DATA const& rc : rc_db.m_rc_data_vector) {
        r += rc.m_number_of_resistors;
        k += rc.m_number_of_nodes;
    }
    std::uint64_t const rc_mb = (d * RC_DATA_BYTES + (r * 3 + k) * 4) >> 20;
    out << "DSPF_RC_DATA:\n";
    out << "  Number of DSPF_RC_DATA: " << d << '\n';
    out << "  Size of a DSPF_RC_DATA: " << RC_DATA_BYTES << " bytes\n";
    out << "  Total number of resistors: " << r << '\n';
    out << "  Total number of capacitors: " << k << '\n';
    out << "  Memory estimate (DSPF_RC_DATA): " << rc_mb << "MB\n\n";

    std::uint64_t const p = rc_db.m_resistor_temperature_coefficients.size();
    std::uint64_t const coefficients_mb = static_cast<std::uint32_t>(p * COEFFICIENT_BYTES) >> 20;
    out << "DSPF_RESISTOR_TEMPERATURE_COEFFICIENTS:\n";
    out << "  Total number of unique TC1/TC2 value pairs: " << p << '\n';
    // Without pairs there is no average (the division has no divisor).
    out << "  Average number of resistors with same TC1/TC2: " << (p == 0 ? 0 : r / p) << '\n';
    out << "  Size of a DSPF_RESISTOR_TEMPERATURE_COEFFICIENT: " << COEFFICIENT_BYTES << '\n';
    out << "  Memory estimate (DSPF_RESISTOR_TEMPERATURE_COEFFICIENT): " << coefficients_mb << "MB\n\n";

    std::uint64_t const u = m_unique_sram_indices.size();
    std::uint64_t const b = m_base_sram_index.size();
    std::uint64_t s = 0;
    for (auto const& list : m_unique_sram_indices) s += list.size();
    std::uint64_t const sram_mb = ((s + b) * SRAM_INDICES_BYTES) >> 20;
    out << "DSPF_SRAM_INDICES:\n";
    out << "  Number of unique DSPF_SRAM_INDICES vectors: " << u << '\n';
    out << "  Number of base sram index entries: " << b << '\n';
    out << "  Total number of DSPF_SRAM_INDICES: " << s << '\n';
    out << "  Size of a DSPF_SRAM_INDICES: " << SRAM_INDICES_BYTES << '\n';
    out << "  Memory estimate (DSPF_SRAM_INDICES): " << sram_mb << "MB\n\n";

    std::uint64_t const h1 = m_internal_buffer_gid_hash.size();
    std::uint64_t l1 = 0;
    for (auto const& entry : m_internal_buffer_gid_hash) l1 += entry.first.size();
    std::uint64_t const h2 = m_reverse_internal_buffer_gid_hash.size();
    std::uint64_t l2 = 0;
    for (auto const& entry : m_reverse_internal_buffer_gid_hash) l2 += entry.second.size();
    std::uint64_t const hash_mb = (l1 + h1 * 24) >> 20;
    std::uint64_t const reverse_mb = (l2 + h2 * 24) >> 20;
    out << "Other:\n";
    out << "  Total number of items in internal GID hash: " << h1 << '\n';
    out << "  Total string length in internal GID hash: " << l1 << '\n';
    out << "  Memory estimate (internal gid hash): " << hash_mb << "MB\n";
    out << "  Total number of items in reverse internal GID hash: " << h2 << '\n';
    out << "  Total string length in reverse internal GID hash: " << l2 << '\n';
    out << "  Memory estimate (reverse internal gid hash): " << reverse_mb << "MB\n\n";

    out << "Total memory estimate: ~"
        << mapping_mb + circuits_mb + templates_mb + rc_mb + coefficients_mb + sram_mb + hash_mb + reverse_mb << "MB\n";
}

bool DSPF_WIRE_INFO::equal(DSPF_WIRE_INFO const& other) const {
    if (&other == this) return true;
    if (m_unique_dspf_circuits.size() != other.m_unique_dspf_circuits.size()) return false;
    for (std::size_t i = 0; i < m_unique_dspf_circuits.size(); ++i)
        if (!DSPF_CIRCUIT::equal(&m_unique_dspf_circuits[i], &other.m_unique_dspf_circuits[i])) return false;
    if (!(m_gidmap == other.m_gidmap)) return false;
    if (!std::equal(m_internal_gid_to_dspf_circuit_index_vector.begin(),
                    m_internal_gid_to_dspf_circuit_index_vector.end(),
                    other.m_internal_gid_to_dspf_circuit_index_vector.begin(),
                    other.m_internal_gid_to_dspf_circuit_index_vector.end()))
        return false;
    if (m_dspf_circuit_templates.size() != other.m_dspf_circuit_templates.size()) return false;
    for (std::size_t i = 0; i < m_dspf_circuit_templates.size(); ++i)
        if (!DSPF_CIRCUIT_TEMPLATE::equal(
                &dspf_listed_template(&m_dspf_circuit_templates, m_dspf_circuit_templates[i].get()),
                &dspf_listed_template(&other.m_dspf_circuit_templates, other.m_dspf_circuit_templates[i].get())))
            return false;
    if (m_rc_data_vector.size() != other.m_rc_data_vector.size()) return false;
    for (std::size_t i = 0; i < m_rc_data_vector.size(); ++i)
        if (!m_rc_data_vector[i].equal(other.m_rc_data_vector[i])) return false;
    if (m_resistor_temperature_coefficients.size() != other.m_resistor_temperature_coefficients.size()) return false;
    for (std::size_t i = 0; i < m_resistor_temperature_coefficients.size(); ++i) {
        DSPF_RESISTOR_TEMPERATURE_COEFFICIENTS const& a = m_resistor_temperature_coefficients[i];
        DSPF_RESISTOR_TEMPERATURE_COEFFICIENTS const& b = other.m_resistor_temperature_coefficients[i];
        if (!(a.m_tc1 == b.m_tc1) || !(a.m_tc2 == b.m_tc2)) return false;
    }
    if (m_internal_buffer_gid_hash.size() != other.m_internal_buffer_gid_hash.size()) return false;
    for (auto const& [name, gid] : m_internal_buffer_gid_hash) {
        auto const found = other.m_internal_buffer_gid_hash.find(std::string_view(name.data(), name.size()));
        if (found == other.m_internal_buffer_gid_hash.end() || found->second != gid) return false;
    }
    if (m_reverse_internal_buffer_gid_hash.size() != other.m_reverse_internal_buffer_gid_hash.size()) return false;
    for (auto const& [gid, name] : m_reverse_internal_buffer_gid_hash) {
        auto const found = other.m_reverse_internal_buffer_gid_hash.find(gid);
        if (found == other.m_reverse_internal_buffer_gid_hash.end() ||
            std::string_view(found->second.data(), found->second.size()) != std::string_view(name.data(), name.size()))
            return false;
    }
    if (m_unique_sram_indices.size() != other.m_unique_sram_indices.size()) return false;
    for (std::size_t i = 0; i < m_unique_sram_indices.size(); ++i)
        if (!std::equal(m_unique_sram_indices[i].begin(), m_unique_sram_indices[i].end(),
                        other.m_unique_sram_indices[i].begin(), other.m_unique_sram_indices[i].end()))
            return false;
    // An empty base table and a table of zeros mean the same.
    auto all_zero = [](SHM_MMAP_VECTOR<std::int32_t> const& table) {
        return std::all_of(table.begin(), table.end(), [](std::int32_t value) { return value == 0; });
    };
    if (m_base_sram_index.empty() || other.m_base_sram_index.empty())
        return all_zero(m_base_sram_index) && all_zero(other.m_base_sram_index);
    return std::equal(m_base_sram_index.begin(), m_base_sram_index.end(), other.m_base_sram_index.begin(),
                      other.m_base_sram_index.end());
}

namespace {

DSPF_CIRCUIT_ID circuit_id_for_comparison(DSPF_WIRE_INFO const& db, unsigned gid) {
    if (is_internal_buffer_gid(db, gid))
        return gid < db.m_internal_gid_to_dspf_circuit_index_vector.size()
                   ? db.m_internal_gid_to_dspf_circuit_index_vector[gid]
                   : DSPF_CIRCUIT_ID();
    return db.m_gidmap.get_circuit_id(gid);
}

void write_only_in(std::vector<std::uint32_t> const& only, char const* which, std::ostream& out) {
    if (only.empty()) return;
    std::cout << "Found " << only.size() << " gids in " << which << " only" << std::endl;
    out << "gids only in " << which << ":";
    for (unsigned const gid : only) out << ' ' << gid;
    out << "\n";
}

}  // namespace

bool DSPF_WIRE_INFO::compare_databases(DSPF_WIRE_INFO const& db1, DSPF_WIRE_INFO const& rc1, DSPF_WIRE_INFO const& db2,
                                       DSPF_WIRE_INFO const& rc2, std::ostream& out) {
    std::vector<std::uint32_t> gids1;
    std::vector<std::uint32_t> gids2;
    std::cout << "Get gids from db1..." << std::endl;
    db1.get_vector_of_all_gids_in_dspf(gids1);
    std::cout << "Get gids from db2..." << std::endl;
    db2.get_vector_of_all_gids_in_dspf(gids2);
    std::cout << "Compare gid lists..." << std::endl;
    bool identical = true;
    std::vector<std::uint32_t> only1;
    std::vector<std::uint32_t> only2;
    std::vector<std::uint32_t> common;
    std::set_difference(gids1.begin(), gids1.end(), gids2.begin(), gids2.end(), std::back_inserter(only1));
    std::set_difference(gids2.begin(), gids2.end(), gids1.begin(), gids1.end(), std::back_inserter(only2));
    std::set_intersection(gids1.begin(), gids1.end(), gids2.begin(), gids2.end(), std::back_inserter(common));
    // A number listed twice (a routing-element gid and an internal gid) is
    // compared once.
    common.erase(std::unique(common.begin(), common.end()), common.end());
    write_only_in(only1, "db1", out);
    write_only_in(only2, "db2", out);
    if (!only1.empty() || !only2.empty()) identical = false;
    std::cout << "Compare " << common.size() << " common gids..." << std::endl;

    std::uint64_t counts[3] = {0, 0, 0};
    for (unsigned const gid : common) {
        DSPF_CIRCUIT_ID const id1 = circuit_id_for_comparison(db1, gid);
        DSPF_CIRCUIT_ID const id2 = circuit_id_for_comparison(db2, gid);
        // Both lists name the gid, so both databases hold a circuit for it;
        // a gid listed without one is a damaged file.
        if (!id1.valid()) [[unlikely]]
            dspf_refuse_record(&db1.m_unique_dspf_circuits, "circuit1 && circuit2", DSPF_SOURCE_UNIT);
        if (!id2.valid()) [[unlikely]]
            dspf_refuse_record(&db2.m_unique_dspf_circuits, "circuit1 && circuit2", DSPF_SOURCE_UNIT);
        int const result =
            DSPF_CIRCUIT::compare_circuits(gid, db1, rc1, circuit_at(db1, id1), db2, rc2, circuit_at(db2, id2), out);
        ++counts[std::clamp(result, 0, 2)];
        if (result >= 2) identical = false;
    }
    auto both = [&](std::string const& line) {
        std::cout << line << std::endl;
        out << line << std::endl;
    };
    if (counts[1] != 0) {
        both("Found " + std::to_string(counts[1]) + " fuzzy-matching wires");
        std::cout << "NOTE: fuzzy-matching means they are functionally the same but have different node numbering "
                     "or non-dygr-load ordering"
                  << std::endl;
    }
    if (counts[2] != 0) both("Found " + std::to_string(counts[2]) + " completely different wires");
    if (counts[1] != 0 || counts[2] != 0) both("Found " + std::to_string(counts[0]) + " identical wires");
    both(identical ? "databases are identical" : "databases are different");
    return identical;
}

std::string DSPF_WIRE_INFO::signature() const {
    check_gid_range(m_gidmap);
    unsigned const first = m_gidmap.min_gid();
    unsigned const last = m_gidmap.max_gid();
    unsigned const threshold = m_gidmap.get_autofill_threshold().value();
    KTL_MD5 md5;
    md5_word(md5, first);
    for (std::uint64_t gid = first; gid <= last; ++gid) {
        unsigned const raw = m_gidmap.get_raw_physical_id(static_cast<unsigned>(gid));
        unsigned value;
        if (raw != DSPF_PHYSICAL_ID::INVALID_VALUE && raw != DSPF_EMPTY_BUT_EXPECTED &&
            (raw < threshold || threshold == DSPF_PHYSICAL_ID::INVALID_VALUE))
            value = raw;
        else
            value = raw == DSPF_PHYSICAL_ID::INVALID_VALUE ? raw : DSPF_EMPTY_BUT_EXPECTED;
        md5_word(md5, value);
    }
    md5.finalize();
    std::string text;
    md5.hex_digest(text);
    return text;
}
