// The circuit statistics of a database: per wire type, the maxima, averages
// and minima of the resistor, capacitor, node, load and routing-graph load
// counts of its circuits.
#include <algorithm>
#include <fstream>
#include <iomanip>
#include <memory>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "ddb/dspf/dspf_check.h"
#include "ddb/dspf/dspf_kdl_translator.h"
#include "ddb/dspf/dspf_route_info_manager.h"
#include "ddb/dspf/dspf_wire_info.h"
#include "ktl/ktl_zstream.h"
#include "platform/cfg/cfg.h"
#include "platform/dev/dev_tokenizer.h"
#include "platform/zoltra/zoltra_fmt.h"

// Walks the gids of a parasitics database, follows the internal buffers behind each one and
// tallies the sizes of the circuits found, grouped by wire type. compute_rc_statistics drives
// this: one WIRE_STATS per quantity takes counts through record, fill_stats then reduces them to a
// maximum, average and minimum per type, and print writes those as a table cell. The reduced
// values are addressed by position alone, so fill_stats must run once per type, in the order in
// which the table is printed. The raw counts stay in place for the optional histogram files.
#define DSPF_SOURCE_UNIT "ddb/dspf/dspf_wire_info_stats"

// The maximum kept here spans all wire types, so that the histograms of one quantity can share a
// length.
void WIRE_STATS::record(std::string const& wire_type, std::uint32_t count) {
    m_counts_by_wire_type[wire_type].push_back(count);
    m_max_count = std::max(m_max_count, count);
}

// Appends one entry to each result vector, so a type's position is the number of earlier calls.
// The type needs at least one recorded count: the average divides by how many there are, and the
// minimum starts at the largest 32-bit value.
void WIRE_STATS::fill_stats(std::string const& wire_type) {
    std::vector<std::uint32_t> const& counts = m_counts_by_wire_type[wire_type];
    std::uint32_t max = 0;
    std::uint32_t min = 0xFFFFFFFFu;
    float sum = 0.0f;
    for (std::uint32_t const count : counts) {
        max = std::max(max, count);
        min = std::min(min, count);
        sum += static_cast<float>(count);
    }
    m_max_values.push_back(max);
    m_avg_values.push_back(sum / static_cast<float>(counts.size()));
    m_min_values.push_back(min);
}

// The cast drops the average's fraction: counts 2 and 3 average 2.5 and show as 2.
void WIRE_STATS::print(std::ostream& out, std::size_t i) const {
    out << " ;" << std::right << std::setw(10) << m_max_values[i] << " /" << std::setw(4)
        << static_cast<long long>(m_avg_values[i]) << " /" << std::setw(4) << m_min_values[i];
}

void WIRE_STATS::dump_wire_type_stats(std::ostream& out, std::vector<std::string> const& wire_types,
                                      std::string const& stem, std::string const& label) const {
    std::string const file_name = stem + "_count_stats.txt";
    out << "Dumping " << stem << " count statistics to: " << file_name << std::endl;
    std::ofstream file(file_name, std::ios::trunc);
    if (!file) return;
    // m_max_count comes from 16-bit record fields: at most 65536 counters.
    std::vector<std::vector<std::uint32_t>> histograms;
    for (std::string const& name : wire_types) {
        // One slot per value from 0 to the maximum; widening before the addition keeps the length
        // from wrapping to zero. With counts 2, 2 and 5 and a maximum of 5, the six slots hold 0,
        // 0, 2, 0, 0, 1.
        std::vector<std::uint32_t> histogram(std::size_t{m_max_count} + 1, 0);
        auto const found = m_counts_by_wire_type.find(name);
        if (found != m_counts_by_wire_type.end())
            for (std::uint32_t const v : found->second) ++histogram[v];
        histograms.push_back(std::move(histogram));
    }
    file << "Num " << label << '\t';
    for (std::string const& name : wire_types) file << name << '\t';
    file << '\n';
    for (std::uint64_t v = 0; v <= m_max_count; ++v) {
        file << v << '\t';
        for (std::vector<std::uint32_t> const& histogram : histograms) file << histogram[v] << '\t';
        file << '\n';
    }
}

// Circuits come from this database but RC data from rc_db, so each circuit's m_rc_data_index must
// be valid in rc_db.
void DSPF_WIRE_INFO::compute_rc_statistics(DSPF_ROUTE_INFO_MANAGER* manager, DSPF_WIRE_INFO const& rc_db,
                                           std::ostream& out) const {
    out << "Compute RC statistics..." << std::endl;
    std::vector<std::uint32_t> gids;
    get_vector_of_all_re_gids_in_dspf(gids);

    std::unique_ptr<KTL_ZOFSTREAM> name_log;
    std::unique_ptr<DSPF_KDL_TRANSLATOR> translator;
    if (cfg_is_on("dspf_dump_rc_names", false)) {
        name_log = std::make_unique<KTL_ZOFSTREAM>();
        bool const opened = name_log->open("dspf_name_log.txt.gz", true, 1);
        DSPF_CHECK(opened, "name_log");
        out << "Open KDL translator..." << std::endl;
        translator = std::make_unique<DSPF_KDL_TRANSLATOR>();
        out << "Dumping names in file: dspf_name_log.txt.gz" << std::endl;
    }

    // The headers array and the loop that prints the cells depend on this order.
    enum { RESISTORS, CAPACITORS, NODES, FANOUTS, DYGRS, COUNTS };
    WIRE_STATS stats[COUNTS];
    std::vector<std::string> wire_types;
    out << "Processing " << gids.size() << " gids..." << std::endl;

    std::uint64_t const circuit_count = m_unique_dspf_circuits.size();
    std::uint64_t processed = 0;
    std::string name;
    std::string wire_type;
    std::vector<std::uint32_t> chain;
    for (unsigned const gid : gids) {
        manager->get_string_representation(gid, name);
        DEV_TOKENIZER tokenizer;
        tokenizer.init(name, ":", false, false);
        bool const has_type = tokenizer.get_token(wire_type);
        DSPF_CHECK(has_type, "tokenizer.get_token(wire_type)");
        if (name_log) {
            bool const found = translator->set_gid(gid, true);
            *name_log << std::to_string(gid) << " " << name << " " << (found ? translator->get_port() : "???") << "\n";
        }
        DSPF_CIRCUIT_ID const id = get_dspf_circuit_index(gid);
        DSPF_CHECK(id.valid(), "dspf_circuit");
        DSPF_CIRCUIT const* circuit = &m_unique_dspf_circuits[id.value()];

        // The chain: the gid, then the internal buffers of each circuit
        // visited in list order, until a circuit without internal buffers.
        // A valid database holds no cycle, so a walk that visits more
        // circuits than the database holds comes from a damaged file.
        chain.assign(1, gid);
        // The list grows while position moves through it. If A has buffers B and C, and B has
        // buffer D, the chain becomes A, B, C, then A, B, C, D; the walk goes on to C, and if C
        // has no buffers it stops there, with D in the chain but not expanded. Entries without a
        // circuit are stepped over.
        if (circuit->get_num_internal_loads() != 0) {
            std::size_t position = 0;
            std::uint64_t visited = 0;
            for (;;) {
                if (++visited > circuit_count)
                    DSPF_FAIL(ZOLTRA::fmt_sprintf("The internal buffers behind gid %u form a cycle.", gid));
                unsigned const internal_loads = circuit->get_num_internal_loads();
                // The internal loads are taken to be the first entries of the non-dygr-matched
                // load list.
                for (unsigned i = 0; i < internal_loads; ++i)
                    chain.push_back(circuit->get_non_dygr_matched_load_gid(static_cast<int>(i)));
                circuit = nullptr;
                while (++position < chain.size()) {
                    DSPF_CIRCUIT_ID const next = get_dspf_circuit_index(chain[position]);
                    if (next.valid()) {
                        circuit = &m_unique_dspf_circuits[next.value()];
                        break;
                    }
                }
                if (circuit == nullptr || circuit->get_num_internal_loads() == 0) break;
            }
        }
        // The whole chain is recorded under the type of its first gid, so a buffer's circuit does
        // not count under its own name here. A circuit reached from several gids is recorded once
        // for each.
        if (chain.size() >= 2) wire_type += " (buffered)";

        for (unsigned const entry : chain) {
            DSPF_CIRCUIT_ID const entry_id = get_dspf_circuit_index(entry);
            if (!entry_id.valid()) continue;
            DSPF_CIRCUIT const& c = m_unique_dspf_circuits[entry_id.value()];
            if (c.m_rc_data_index >= rc_db.m_rc_data_vector.size()) throw std::out_of_range("vector::at out of range");
            DSPF_RC_DATA const& rc = rc_db.m_rc_data_vector[c.m_rc_data_index];
            std::uint32_t capacitors = 0;
            // Each comparison adds 0 or 1, so nodes with capacitances 0, 1e-15 and 2e-15 give
            // three nodes but two capacitors.
            for (unsigned n = 0; n < rc.m_number_of_nodes; ++n) capacitors += rc.capacitors()[n] > 0.0f;
            DSPF_CIRCUIT_TEMPLATE const& t = c.get_template();
            // This test must come before record, which creates the key; it keeps wire_types free
            // of duplicates. One quantity is enough to ask, since all five are recorded together.
            if (!stats[RESISTORS].m_counts_by_wire_type.contains(wire_type)) wire_types.push_back(wire_type);
            stats[RESISTORS].record(wire_type, rc.m_number_of_resistors);
            stats[CAPACITORS].record(wire_type, capacitors);
            stats[NODES].record(wire_type, rc.m_number_of_nodes);
            stats[FANOUTS].record(wire_type, t.m_total_num_physical_loads);
            stats[DYGRS].record(wire_type, t.m_num_dygr_matched_loads);
        }
        if (++processed % 100000 == 0) out << "\rprocessed  " << processed << " gids..." << std::flush;
    }
    out << "\rprocessed  " << processed << " gids   " << std::endl;
    if (name_log && !name_log->close()) DSPF_FAIL("name_log");  // a log that lost lines is no log

    // Sorting has to precede fill_stats, because row i of the table pairs wire_types[i] with the
    // i-th reduced values.
    std::sort(wire_types.begin(), wire_types.end());
    std::size_t width = 11;
    for (std::string const& type : wire_types) {
        for (WIRE_STATS& s : stats) s.fill_stats(type);
        width = std::max(width, type.size() + 3);
    }
    int const w = static_cast<int>(width);
    // A row is width + 145 characters: 2 + width for the type, 5 * 24 for the cells and 23 for the
    // last column. The rule's two ends take 4 of them, which leaves 141; the title's closing mark
    // takes 2, which leaves 143. Changing a column means changing both numbers.
    std::string const rule = ";-" + std::string(width + 141, '-') + "-;";
    char const* const headers[COUNTS] = {"      Max/Avg/Min # Rs", "      Max/Avg/Min # Cs", "   Max/Avg/Min # Nodes",
                                         " Max/Avg/Min # Fanouts", "   Max/Avg/Min # DYGRs"};
    out << rule << '\n';
    out << std::left << std::setw(w + 143) << "; DSPF R, C and node count statistics"
        << " ;\n";
    out << rule << '\n';
    out << "; " << std::left << std::setw(w) << "Wire Type"
        << " ;";
    for (char const* header : headers) out << std::right << std::setw(22) << header << " ;";
    out << std::right << std::setw(19) << "   # Wires Analyzed"
        << " ;\n";
    out << rule << '\n';
    for (std::size_t i = 0; i < wire_types.size(); ++i) {
        out << "; " << std::left << std::setw(w) << wire_types[i];
        for (WIRE_STATS const& s : stats) s.print(out, i);
        // This is the number of circuits recorded for the type, buffers included, not the number
        // of gids.
        out << " ;" << std::right << std::setw(19) << stats[RESISTORS].m_counts_by_wire_type[wire_types[i]].size()
            << " ;\n";
    }
    out << rule << std::endl;

    if (cfg_is_on("dspf_dump_rc_stats", false)) {
        stats[RESISTORS].dump_wire_type_stats(out, wire_types, "resistor", "R");
        stats[CAPACITORS].dump_wire_type_stats(out, wire_types, "capacitor", "C");
        stats[NODES].dump_wire_type_stats(out, wire_types, "node", "Nodes");
        stats[FANOUTS].dump_wire_type_stats(out, wire_types, "fanout", "Fanouts");
    }
}
