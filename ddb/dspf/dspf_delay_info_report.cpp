// The checks and reports of a finished routing-delay table: the comparison
// of two tables, build statistics, sparseness, the valid gids, the output
// slew of an edge, and the text dumps of a table and of its common part.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "ddb/dspf/dspf_check.h"
#include "ddb/dspf/dspf_delay_info.h"
#include "ddb/dspf/dspf_route_info_manager.h"
#include "platform/dygr/dygr_route_info.h"

// Walks a table's gids and turns the lookup results into text, counts or a yes/no answer about one
// edge. Two walks recur: the common part's expected gids crossed with their fanouts in the route
// graph, and the whole half-open gid range tested through get_circuit_index. The first needs
// m_dygr_route_info to be set and a finalized table, because get_routing_delay_by_dygr_index
// refuses any other; get_circuit_index needs neither. The delay lookups here pass false for the
// assert flag, so an absent delay appears as the table's missing delay and does not stop a report.
#define DSPF_SOURCE_UNIT "ddb/dspf/dspf_delay_info_report"

namespace {

// A named output file, or the process ends with status 1 after the line
// "Unable to open file: <name>" on standard error. A path that exists but is
// no regular file (a folder, a FIFO) cannot be opened: writing to a FIFO
// would wait for a reader.
std::ofstream open_output_or_exit(const std::string& name) {
    std::error_code error;
    // The error_code overload keeps a failed status query from throwing. A status that cannot be
    // determined counts as not existing below, so the open itself then decides. Symbolic links are
    // followed, so a link to a regular file is accepted.
    const std::filesystem::file_status status = std::filesystem::status(name, error);
    std::ofstream out;
    // When the path is refused, the stream is simply left closed and the test below handles it
    // like a failed open. Truncation drops the content of an existing file.
    if (!std::filesystem::exists(status) || std::filesystem::is_regular_file(status)) out.open(name, std::ios::trunc);
    if (!out.is_open()) {
        std::cerr << "Unable to open file: " << name << std::endl;
        std::exit(1);
    }
    return out;
}

// The element of `gid` in `ri`; a gid without one is an internal error.
const DYGR_ROUTE_ELEMENT& element_of(const DYGR_ROUTE_INFO& ri, unsigned gid) {
    const DYGR_ROUTE_ELEMENT* element = ri.get_dygr_route_element(gid);
    // The reference returned below points into the route graph, so it must not outlive `ri`.
    DSPF_CHECK(element != nullptr, "route_element != nullptr");
    return *element;
}

}  // namespace

// ---------------------------------------------------------------- comparison and statistics

void DSPF_DELAY_INFO::compare_against_other_delay_info(const DSPF_DELAY_INFO& rhs, std::string file) const {
    std::ofstream out = open_output_or_exit(file);
    // Returns true after reporting a difference, so the || chain below stops at the first
    // differing field and at most one header line is written. If device and release both differ,
    // just the device is reported and no delays are compared.
    const auto header = [&out](const char* field, const auto& lhs_value, const auto& rhs_value) {
        if (lhs_value == rhs_value) return false;
        out << field << " different between revisions. lhs: " << lhs_value << " rhs: " << rhs_value << std::endl;
        return true;
    };
    if (header("final", m_final, rhs.m_final) || header("device", m_device, rhs.m_device) ||
        header("corner", m_corner, rhs.m_corner) || header("release", m_release, rhs.m_release) ||
        header("has_xtalk_data", m_has_xtalk_data, rhs.m_has_xtalk_data))
        return;

    const std::vector<unsigned> expected_gids = m_common->get_vector_of_expected_dspf_gids();
    // Differing gid lists are an internal error, not a reported difference: the loop below uses
    // one list and the lhs graph to index both tables, which has a meaning only when both cover
    // the same gids.
    DSPF_CHECK(expected_gids == rhs.m_common->get_vector_of_expected_dspf_gids(),
               "expected_gids == rhs.m_common->get_vector_of_expected_dspf_gids()");
    DSPF_CHECK(m_dygr_route_info != nullptr, "m_dygr_route_info");
    const DYGR_ROUTE_INFO& ri = *m_dygr_route_info;
    for (const unsigned gid : expected_gids) {
        const DYGR_ROUTE_ELEMENT& element = element_of(ri, gid);
        const int fanouts = static_cast<int>(element.get_fanout_size());
        for (int index = 0; index < fanouts; ++index) {
            // An edge absent from one table compares as that table's missing delay, so it is
            // reported unless the other side holds an equal record. Two unfinalized tables pass
            // the header comparison, and the first lookup here then fails.
            const DSPF_DELAY& lhs_delay = get_routing_delay_by_dygr_index(gid, index, false);
            const DSPF_DELAY& rhs_delay = rhs.get_routing_delay_by_dygr_index(gid, index, false);
            if (lhs_delay == rhs_delay) continue;
            const unsigned fanout = element.get_fanout_incl_purely_redundant_edges(static_cast<unsigned>(index));
            out << gid << "(" << ri.get_element_name(gid) << ")," << index << "(" << fanout << ")("
                << ri.get_element_name(fanout) << ")" << std::endl;
            out << "\t " << lhs_delay.str() << std::endl;
            out << "\t " << rhs_delay.str() << std::endl;
        }
    }
}

void DSPF_DELAY_INFO::dump_build_stats() {
    // m_mode starts as DSPF_DATA_MODE_MAX, so it must be known to be set before it selects the
    // route info to load.
    DSPF_CHECK(m_common->m_mode_valid, "m_mode_valid");
    const DSPF_DATA_MODE mode = m_common->m_mode;
    const std::unique_ptr<DSPF_ROUTE_INFO_MANAGER> route_info =
        DSPF_ROUTE_INFO_MANAGER::load_dspf_route_info_manager(mode, false, nullptr);
    std::cout << "Corner: " << m_corner << std::endl;
    std::cout << "Mode: " << get_data_mode_string(mode) << std::endl;
    std::cout << "Device: " << m_device << std::endl;
    std::cout << "Release: " << m_release << std::endl;
    DSPF_CHECK(m_dygr_route_info != nullptr, "m_dygr_route_info");

    const auto [first, end] = gid_range();
    std::vector<unsigned> found;
    for (unsigned gid = first; gid != end; ++gid) {
        const unsigned circuit = get_circuit_index(gid);
        if (circuit != 0xFFFFFFFFu) {
            // get_circuit_index already turns index 0, the empty list, into all ones, so this
            // check holds that contract in place.
            DSPF_CHECK(circuit != 0, "circuit_index != 0");
            found.push_back(gid);
        } else if (route_info->is_expected_dspf_wire(gid)) {
            // An expected wire without fanouts has nothing to carry.
            const DYGR_ROUTE_ELEMENT* re = m_dygr_route_info->get_dygr_route_element(gid);
            DSPF_CHECK(re != nullptr, "re");
            if (re->get_fanout_size_incl_purely_redundant_edges() == 0) found.push_back(gid);
        }
    }
    route_info->print_dspf_wire_count_stats(found, false);

    // The edge statistics get a list of their own: `found` also holds expected wires without
    // fanouts, which have no delay vector.
    const std::vector<unsigned> with_delays = get_all_valid_gids();
    DSPF_ROUTE_INFO_MANAGER::INVALID_ARCS missing_edges;
    route_info->print_dspf_edge_count_stats(with_delays, missing_edges, this, false);
}

void DSPF_DELAY_INFO::print_delay_vector_sparseness() {
    const auto [first, end] = gid_range();
    unsigned valid = 0;
    unsigned invalid = 0;
    for (unsigned gid = first; gid != end; ++gid) {
        if (get_circuit_index(gid) != 0xFFFFFFFFu) {
            ++valid;
        } else {
            ++invalid;
        }
    }
    const unsigned size = end - first;
    // An empty range counts as fully wasted, which also avoids dividing by zero. For example, 200
    // gids of which 150 have delays give 50 * 100 / 200 = 25%.
    const float waste = size == 0 ? 100.0f : static_cast<float>(invalid) * 100.0f / static_cast<float>(size);
    std::cout << "  Number of GIDs pointing to valid delays: " << valid << std::endl;
    std::cout << "  Number of GIDs not pointing to valid delays: " << invalid << std::endl;
    std::cout << "  GID offset vector waste: " << waste << "%" << std::endl;
}

std::vector<unsigned> DSPF_DELAY_INFO::get_all_valid_gids() const {
    std::vector<unsigned> gids;
    const auto [first, end] = gid_range();
    for (unsigned gid = first; gid != end; ++gid) {
        // This tests for a delay vector, not for its content: a gid counts as valid even if some
        // of its fanouts have the missing delay. The upward walk makes the result ascending, which
        // the by-circuit dump relies on to name the lowest gid as the first holder.
        if (get_circuit_index(gid) != 0xFFFFFFFFu) gids.push_back(gid);
    }
    return gids;
}

bool DSPF_DELAY_INFO_NOCORNER::has_dspf_delay_output_slew(unsigned gid, unsigned fanout_gid) const {
    // A null set means the mode has no partial-slew arcs. The arc is keyed by direction, (gid,
    // fanout_gid), so the reverse pair does not match.
    const DSPF_GID_PAIR_SET* partial = m_common->m_partial_slew_arcs.get();
    if (partial != nullptr && partial->contains(std::make_pair(gid, fanout_gid))) return false;
    // The fanout gid must first become a position, as delay vectors are indexed by position. A
    // negative position would become a huge unsigned value in the lookup and so give the missing
    // delay.
    const DSPF_DELAY& delay =
        m_delay_info->get_routing_delay_by_dygr_index(gid, get_fanout_index(gid, fanout_gid), false);
    if (delay.is_autofilled() || delay.has_xtalk_data()) return false;
    // Both edges must have a slew: a rise time of 12 with a fall time of 0 gives false.
    return delay.get_max_transition_time_rise() > 0 && delay.get_max_transition_time_fall() > 0;
}

// ---------------------------------------------------------------- text dumps

namespace {

void write_delay_header(std::ostream& out, const DSPF_DELAY_INFO& table, bool flush) {
    // With `flush`, each line leaves the stream's buffer at once, so lines already written survive
    // if a later check ends the dump.
    const auto line = [&out, flush](const auto&... parts) {
        (out << ... << parts);
        out << '\n';
        if (flush) out.flush();
    };
    line("final: ", table.m_final);
    line("device: ", table.m_device);
    line("corner: ", table.m_corner);
    line("release: ", table.m_release);
    line("xtalk: ", table.m_has_xtalk_data);
    line("gid,fanout_index: delay_str");
}

}  // namespace

void DSPF_DELAY_INFO::write_per_edge_delays(std::ostream& out, bool flush) const {
    DSPF_CHECK(m_dygr_route_info != nullptr, "m_dygr_route_info");
    const DYGR_ROUTE_INFO& ri = *m_dygr_route_info;
    for (const unsigned gid : m_common->get_vector_of_expected_dspf_gids()) {
        const DYGR_ROUTE_ELEMENT& element = element_of(ri, gid);
        // The count and the fanout accessor below both include purely redundant edges, so `index`
        // means the same position in the graph and in the delay vector.
        const int fanouts = static_cast<int>(element.get_fanout_size_incl_purely_redundant_edges());
        for (int index = 0; index < fanouts; ++index) {
            const DSPF_DELAY& delay = get_routing_delay_by_dygr_index(gid, index, false);
            const unsigned fanout = element.get_fanout_incl_purely_redundant_edges(static_cast<unsigned>(index));
            const bool valid = m_common->is_fanout_of_expected_dspf_gid_valid(gid, fanout);
            // Edges the common part rejects are still printed, but marked: fanout 345 at index 2
            // of gid 120 starts "120,2(345): " when valid and "120,2(invalid) (345): " otherwise.
            out << gid << "," << index << (valid ? "(" : "(invalid) (") << fanout << "): " << delay.str() << '\n';
            if (flush) out.flush();
        }
    }
}

void DSPF_DELAY_INFO::dump_all_delay_data_to_file(std::ostream& out, bool by_circuit) const {
    write_delay_header(out, *this, false);
    if (!by_circuit) {
        write_per_edge_delays(out, false);
        return;
    }
    // Maps a delay-vector index to the first gid seen with it, so that a shared vector is written
    // out once. If gids 10 and 11 use vector 3 and gid 12 uses vector 5, the dump lists the
    // records of 10, then "11 duplicate of 10", then the records of 12.
    KTL_HASH_LITE<int, unsigned> first_gid_of_circuit;
    for (const unsigned gid : get_all_valid_gids()) {
        const int circuit = static_cast<int>(get_circuit_index(gid));
        const auto it = first_gid_of_circuit.find(circuit);
        if (it != first_gid_of_circuit.end()) {
            out << gid << " duplicate of " << it->second << '\n';
            continue;
        }
        first_gid_of_circuit[circuit] = gid;
        // Unlike the inline lookup, this path uses at(), so an index outside its vector throws
        // std::out_of_range.
        const std::vector<unsigned>& vector = m_unique_dspf_delay_vectors.at(static_cast<unsigned>(circuit));
        for (std::size_t k = 0; k < vector.size(); ++k) {
            out << gid << " [" << k << "] " << m_unique_dspf_delays.at(vector[k]).str() << '\n';
        }
    }
}

void DSPF_DELAY_INFO::dump_all_delay_data_to_file_verbose(std::string file) const {
    std::ofstream out = open_output_or_exit(file);
    write_delay_header(out, *this, true);
    out << "m_common"
        << "mode: " << static_cast<int>(m_common->m_mode) << std::endl;
    write_per_edge_delays(out, true);
    out << "m_delay_vector_unique_index_base_offset" << std::endl;
    // The base for the list that follows: its k-th number belongs to gid m_min_gid + k. With base
    // 100, "0 7 7" means that gid 100 has no delays and that 101 and 102 share vector 7.
    out << m_common->m_min_gid << std::endl;
    out << "m_delay_vector_unique_index" << std::endl;
    const auto [first, end] = gid_range();
    for (unsigned gid = first; gid != end; ++gid) {
        const unsigned circuit = get_circuit_index(gid);
        // All ones is written back as 0, the value m_physid_to_circuit_index itself uses for no
        // delays.
        out << (circuit == 0xFFFFFFFFu ? 0 : static_cast<int>(circuit)) << ' ';
    }
    out << "m_unique_dspf_delay_vectors" << std::endl;
    for (const std::vector<unsigned>& vector : m_unique_dspf_delay_vectors) {
        // These numbers are positions in the record list printed next, one record per line counted
        // from 0.
        for (const unsigned entry : vector) out << entry << ' ';
    }
    out << "m_unique_dspf_delays" << std::endl;
    for (const DSPF_DELAY& delay : m_unique_dspf_delays) out << delay.str() << std::endl;
}

void DSPF_DELAY_INFO_COMMON::dump_delay_common_data_to_file(std::ostream& out) const {
    out << "m_mode: " << static_cast<int>(m_mode) << '\n';
    out << "m_mode_valid: " << m_mode_valid << '\n';
    out << "m_min_gid: " << m_min_gid << '\n';
    out << "m_max_gid: " << m_max_gid << '\n';
    out << "m_linker_signature: " << m_linker_signature << '\n';
    out << "gid_map:\n";
    for (const unsigned gid : get_vector_of_expected_dspf_gids()) {
        out << '\t' << gid << ": " << get_physical_id(gid) << '\n';
    }

    out << "m_invalid_arcs:\n";
    // The hash table's iteration order is not a sorted one, so the keys pass through an ordered
    // set to make dumps of equal parts comparable as text.
    const std::set<unsigned> sources = [this] {
        std::set<unsigned> keys;
        for (const auto& entry : m_invalid_arcs) keys.insert(entry.first);
        return keys;
    }();
    for (const unsigned gid : sources) {
        // The key was just taken from this same table, so find cannot miss and its result needs no
        // test.
        const std::vector<unsigned>& list = m_invalid_arcs.find(gid)->second;
        out << '\t' << gid << ":";
        // The temporary set sorts the fanouts and drops repeats: a stored list 9, 4, 9 is printed
        // as "4 9".
        for (const unsigned fanout : std::set<unsigned>(list.begin(), list.end())) out << ' ' << fanout;
        out << '\n';
    }

    // Every name first: a duplicate stops the section before its heading.
    std::set<std::string> names;
    for (std::uint32_t kind = 0; kind < m_dev_elems_included.size(); ++kind) {
        if (!m_dev_elems_included.test(kind)) continue;
        // The insertion is part of the checked condition, so the check must be evaluated for
        // `names` to be filled. Two included kinds with the same debug string fail here, since
        // their lines could not be told apart. The names come out in alphabetical order, not by
        // kind.
        DSPF_CHECK(names.insert(dspf_element_debug_string(static_cast<DEV_ELEMENT_ENUM>(kind))).second,
                   "dev_enum_names.insert(name).second");
    }
    out << "m_dev_elems_included:\n";
    for (const std::string& name : names) out << '\t' << name << '\n';

    // A null set leaves the section out altogether, while an empty set still prints its heading.
    if (m_partial_slew_arcs != nullptr) {
        out << "m_partial_slew_arcs:\n";
        for (const auto& arc : *m_partial_slew_arcs) out << '\t' << arc.first << " => " << arc.second << '\n';
    }
    out << '\n';
}
