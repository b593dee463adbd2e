// The route-info manager's diagnostics: the missing-wire list, the wire and
// edge count tables per wire type, the text dump of the manager and the
// files of expected edges with their emulator port names.
#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iomanip>
#include <iostream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "ddb/dspf/dspf_check.h"
#include "ddb/dspf/dspf_delay_info.h"
#include "ddb/dspf/dspf_kdl_translator.h"
#include "ddb/dspf/dspf_route_info_manager.h"
#include "ktl/ktl_dense_hash.h"
#include "platform/dev/dstr.h"
#include "platform/dev/dsym.h"
#include "platform/dygr/dygr_route_info.h"
#include "platform/ksym/ksym.h"
#include "platform/zoltra/zoltra_fmt.h"

// Reports how the wires and edges a manager expects compare with those present in DSPF data. The
// two count tables load the found wires, group the expected gids by wire type name, print a row
// per type and a total, and may then end the process if something is missing. The edge table also
// hands the missing edges back to its caller. The text dump and the edge files are const
// operations on the stored content; the dump insists that no found wires are loaded and that the
// expected gids are sorted.
#define DSPF_SOURCE_UNIT "ddb/dspf/dspf_route_info_stats"

// Kind 0 and kinds from the generic bound upward are refused before the symbol lookup. Grouping,
// dump and edge files all name kinds through here, so one such kind stops any of them.
std::string dspf_element_debug_string(DEV_ELEMENT_ENUM kind) {
    if (kind == 0 || kind >= dsym_get_generic_dev_element_enum())
        DSPF_FAIL(ZOLTRA::fmt_sprintf("Invalid element %d", static_cast<int>(kind)));
    return dsym_enum_to_symbol(kind).cname();
}

namespace {

using WIRE_TYPES = DSPF_ROUTE_INFO_MANAGER::WIRE_TYPE_GROUPS;

// Only the wire count table skips this kind; the edge count table includes it, so the two can list
// different types.
constexpr unsigned KIND_LEFT_OUT_OF_WIRE_TABLE = 280;

// Line layout of the tables: the wire-type column is as wide as the longest
// name plus 3, at least 11.
std::size_t type_width(const WIRE_TYPES& types) {
    std::size_t longest = 0;
    for (const auto& entry : types) longest = std::max(longest, entry.first.size());
    // A longest name of 12 gives 15, one of 5 gives 11. An empty map also gives 11, which still
    // holds the heading "Wire Type".
    return std::max<std::size_t>(longest + 3, 11);
}

void print_line(const std::string& line) { std::cout << line << std::endl; }

// The result is 4 characters longer than the dash count. A row is width + 4 plus 16 per cell, so a
// table of n cells needs width + 16n dashes to line up.
std::string border(std::size_t dashes) { return ";-" + std::string(dashes, '-') + "-;"; }

std::string title(const char* text, std::size_t width) {
    std::string line = text;
    // Taking the larger size pads a short title but never cuts a long one.
    line.resize(std::max(line.size(), width), ' ');
    return line + " ;";
}

// "; <type> ;" and then each cell right-justified in 14 and followed by " ;".
template <class CELLS>
std::string row(const std::string& type, std::size_t width, const CELLS& cells) {
    std::ostringstream out;
    out << "; " << std::left << std::setw(static_cast<int>(width)) << type << " ;" << std::right;
    // setw holds for one output only, so it is repeated for each cell. A cell longer than 14 is
    // not cut and shifts the rest of its row.
    for (const auto& cell : cells) out << std::setw(14) << cell << " ;";
    return out.str();
}

std::string percent_text(float value) {
    std::ostringstream out;
    // Default stream formatting gives up to six significant digits without trailing zeros: 2 of 3
    // prints 66.6667 and a full share prints 100.
    out << value;
    return out.str();
}

// found / total x 100 in single precision; `if_none` when total is 0.
float percent(long long found, long long total, float if_none) {
    // Callers pass 100 for the share found, so a type with nothing expected reads as complete, and
    // 0 for the autofilled and xtalk shares.
    if (total == 0) return if_none;
    return static_cast<float>(found) / static_cast<float>(total) * 100.0f;
}

// At most `per_line` values after each line break and blank, each after a blank.
template <class VALUES>
void write_wrapped(std::ostream& out, const char* label, const VALUES& values, std::size_t per_line) {
    out << label << ":";
    std::size_t p = 0;
    for (const auto& value : values) {
        // With 12 per line, values 0 to 11 share the first line and value 12 starts the second. No
        // values at all leaves just the label line.
        if (p % per_line == 0) out << "\n ";
        out << ' ' << value;
        ++p;
    }
    out << '\n';
}

// The count tables call this after their closing border, so the whole table is already printed
// when the process ends with status 1.
[[noreturn]] void end_on_missing() {
    // Ends without exit handlers: the line must be out first.
    std::cout << "The number of wires in DSPF does not match the number of wires expected." << std::endl;
    std::cout.flush();
    std::_Exit(1);
}

}  // namespace

void DSPF_ROUTE_INFO_MANAGER::print_missing_wires(const std::vector<unsigned>& found) {
    configure_found_dspf_wires_hash(found);
    std::vector<unsigned> missing;
    // Only expected wires are tested; a found wire that was not expected is not reported.
    for (const unsigned gid : m_expected_dspf_gids) {
        if (!m_found_dspf_wires.contains(gid)) missing.push_back(gid);
    }
    // Lists the wires by ascending gid, whatever order the expected gids are in.
    std::sort(missing.begin(), missing.end());
    std::string name;
    for (const unsigned gid : missing) {
        get_string_representation(gid, name);
        std::cout << name << std::endl;
    }
}

// Fills type name -> gid -> found flag. The found set must be loaded first, since the flag is read
// from it here. Kinds that share a name share a group.
void DSPF_ROUTE_INFO_MANAGER::group_expected_by_wire_type(WIRE_TYPE_GROUPS& groups, bool skip_left_out_kind) const {
    const DYGR_ROUTE_INFO& ri = route_info();
    for (const unsigned gid : m_expected_dspf_gids) {
        const DEV_ELEMENT_ENUM kind = ri.get_dev_element_from_gid(gid);
        if (skip_left_out_kind && static_cast<unsigned>(kind) == KIND_LEFT_OUT_OF_WIRE_TABLE) continue;
        groups[dspf_element_debug_string(kind)][gid] = m_found_dspf_wires.contains(gid);
    }
}

void DSPF_ROUTE_INFO_MANAGER::print_dspf_wire_count_stats(const std::vector<unsigned>& found, bool fail_on_missing) {
    configure_found_dspf_wires_hash(found);
    // This empties the member itself, so later calls on this manager see no expected wires either.
    // It comes before the grouping, so the table has no type rows and its total reads 0 of 0, 100
    // percent.
    if (dspf_empty_expected_gids_for_testing()) m_expected_dspf_gids.clear();
    WIRE_TYPES types;
    group_expected_by_wire_type(types, true);

    const std::size_t w = type_width(types);
    // Four cells of 16 characters make the 64; the title adds 2 more because its own ending is 2
    // characters, not 4.
    const std::string line = border(w + 64);
    print_line(line);
    print_line(title("; DSPF wire count statistics", w + 66));
    print_line(line);
    print_line(row("Wire Type", w, std::vector<std::string>{"# in DSPF", "# expected", "# missing", "% in DSPF"}));
    long long total_found = 0;
    long long total_expected = 0;
    for (const auto& [type, gids] : types) {
        long long in = 0;
        for (const auto& entry : gids) in += entry.second ? 1 : 0;
        const long long expected = gids.size();
        total_found += in;
        total_expected += expected;
        // With 3 of 4 wires found the cells read 3, 4, 1 and 75.
        print_line(
            row(type, w,
                std::vector<std::string>{std::to_string(in), std::to_string(expected), std::to_string(expected - in),
                                         percent_text(percent(in, expected, 100.0f))}));
    }
    print_line(line);
    // The total share comes from the summed counts, not from the rows' percentages: 1 of 1 and 1
    // of 3 give 2 of 4, so 50.
    print_line(row("Total", w,
                   std::vector<std::string>{std::to_string(total_found), std::to_string(total_expected),
                                            std::to_string(total_expected - total_found),
                                            percent_text(percent(total_found, total_expected, 100.0f))}));
    print_line(line);
    if (fail_on_missing && !dspf_disable_fail_on_missing_wires() && total_found != total_expected) end_on_missing();
}

// Missing edges are appended to missing_edges, which is not cleared here, so a map passed in again
// keeps its earlier entries. The delays pointer is used without a null test and must be valid.
void DSPF_ROUTE_INFO_MANAGER::print_dspf_edge_count_stats(const std::vector<unsigned>& found,
                                                          INVALID_ARCS& missing_edges, DSPF_DELAY_INFO* delays,
                                                          bool fail_on_missing) {
    configure_found_dspf_wires_hash(found);
    WIRE_TYPES types;
    group_expected_by_wire_type(types, false);
    const bool xtalk = delays->has_xtalk_data();

    const std::size_t w = type_width(types);
    // Six cells take 96 characters; the three xtalk cells add 48, making 144.
    const std::string line = border(w + (xtalk ? 144 : 96));
    print_line(line);
    print_line(title("; DSPF edge count statistics", w + (xtalk ? 146 : 98)));
    print_line(line);
    std::string header = row(
        "Wire Type", w,
        std::vector<std::string>{"# in DSPF", "# expected", "# missing", "% in DSPF", "# autofilled", "% autofilled"});
    if (xtalk) {
        // "# missing xtalk" is one wider than its field; the separator after
        // it drops its blank, so the header keeps the width of the rows.
        std::ostringstream more;
        more << std::setw(14) << "# with xtalk"
             << " ;" << std::setw(14) << "# missing xtalk"
             << ";" << std::setw(14) << "% with xtalk"
             << " ;";
        header += more.str();
    }
    print_line(header);

    // Autofilled and xtalk edges are counted only among the edges found, so neither count can
    // exceed `in`.
    struct COUNTS {
        long long in = 0;
        long long expected = 0;
        long long autofilled = 0;
        long long with_xtalk = 0;
    };
    // The order must match the header. The autofilled share is taken of the edges found, the xtalk
    // share of those expected: 10 expected, 8 found, 2 autofilled and 4 with xtalk give 80, 25 and
    // 40 percent.
    const auto cells = [xtalk](const COUNTS& c) {
        std::vector<std::string> out{std::to_string(c.in),
                                     std::to_string(c.expected),
                                     std::to_string(c.expected - c.in),
                                     percent_text(percent(c.in, c.expected, 100.0f)),
                                     std::to_string(c.autofilled),
                                     percent_text(percent(c.autofilled, c.in, 0.0f))};
        if (xtalk) {
            out.push_back(std::to_string(c.with_xtalk));
            out.push_back(std::to_string(c.expected - c.with_xtalk));
            out.push_back(percent_text(percent(c.with_xtalk, c.expected, 0.0f)));
        }
        return out;
    };

    COUNTS total;
    std::vector<unsigned> fanouts;
    for (const auto& [type, gids] : types) {
        COUNTS counts;
        for (const auto& entry : gids) {
            const unsigned gid = entry.first;
            get_fanouts_incl_purely_redundant_edges(gid, fanouts);
            // The position in the fanout list, not the fanout's gid, selects the delay below.
            // Invalid fanouts are therefore skipped in place; removing them from the list first
            // would shift the index onto other edges' delays.
            for (std::size_t i = 0; i < fanouts.size(); ++i) {
                if (!is_fanout_of_expected_dspf_gid_valid(gid, fanouts[i])) continue;
                // Counted before the delay is looked at, so expected minus found equals the number
                // of edges recorded as missing.
                ++counts.expected;
                const DSPF_DELAY& delay = delays->get_routing_delay_by_dygr_index(gid, static_cast<int>(i), false);
                // A maximum rise of exactly this value means the edge has no delay. The comparison
                // is exact, so any other value counts as found.
                if (delay.get_max_rise() == -3.0e38f) {
                    missing_edges[gid].push_back(fanouts[i]);
                    continue;
                }
                ++counts.in;
                if (delay.is_autofilled()) ++counts.autofilled;
                if (delay.has_xtalk_data()) ++counts.with_xtalk;
            }
        }
        total.in += counts.in;
        total.expected += counts.expected;
        total.autofilled += counts.autofilled;
        total.with_xtalk += counts.with_xtalk;
        print_line(row(type, w, cells(counts)));
    }
    print_line(line);
    print_line(row("Total", w, cells(total)));
    print_line(line);
    // Missing xtalk data does not end the process; only edges without a delay do.
    if (fail_on_missing && !dspf_disable_fail_on_missing_wires() && total.in != total.expected) end_on_missing();
}

void DSPF_ROUTE_INFO_MANAGER::dump_route_info_db(std::ostream& out) const {
    out << "ROUTE_INFO_MANAGER\n";
    out << "family: " << dstr_get_debug_string(m_dev_family_enum) << '\n';
    out << "device: " << dstr_get_debug_string(m_dev_device_enum) << '\n';
    out << "mode: " << get_data_mode_string(m_mode) << '\n';
    // The dump has no section for found wires, so it requires that there are none.
    DSPF_CHECK(m_found_dspf_wires.empty(), "m_found_dspf_wires.empty()");
    DSPF_CHECK(std::is_sorted(m_expected_dspf_gids.begin(), m_expected_dspf_gids.end()),
               "boost::is_sorted(m_expected_dspf_gids)");
    write_wrapped(out, "expected_gids", m_expected_dspf_gids, 12);

    DSPF_CHECK(!m_dev_elems_included.empty(), "!m_dev_elems_included.empty()");
    // An ordered set lists the kinds by name rather than by number.
    std::set<std::string> names;
    for (std::uint32_t kind = 0; kind < m_dev_elems_included.size(); ++kind) {
        if (!m_dev_elems_included.test(kind)) continue;
        // The insertion happens inside the check's condition and is what fills the set, so the
        // condition must be evaluated in every build. Two kinds with the same name fail here.
        DSPF_CHECK(names.insert(dspf_element_debug_string(static_cast<DEV_ELEMENT_ENUM>(kind))).second,
                   "dev_enum_names.insert(name).second");
    }
    // An empty set drops the whole section, label included, unlike expected_gids, whose label is
    // always written.
    if (!names.empty()) write_wrapped(out, "dev_elems_included", names, 4);

    out << "invalid_arcs:\n";
    for (const auto& [from, to] : m_invalid_arcs) {
        out << "  " << from << " : ";
        // Source 7 with targets 8 and 9 is written as "  7 : 8 9". Arcs follow the container's own
        // order and are not sorted here.
        for (std::size_t i = 0; i < to.size(); ++i) out << (i == 0 ? "" : " ") << to[i];
        out << '\n';
    }

    const auto ufi = [&out](const char* label, const std::unordered_set<int>& set) {
        // Copying into an ordered set makes the text depend on the content alone, not on hash
        // order.
        const std::set<int> sorted(set.begin(), set.end());
        show_collection(out, label, sorted);
    };
    ufi("p2c_top_ufi_x_re_indicies", m_p2c_top_ufi_x_re_indicies);
    ufi("p2c_bot_ufi_x_re_indicies", m_p2c_bot_ufi_x_re_indicies);
    ufi("p2c_ufi_plane_usage", m_p2c_ufi_plane_usage);
    ufi("c2p_top_ufi_x_re_indicies", m_c2p_top_ufi_x_re_indicies);
    ufi("c2p_bot_ufi_x_re_indicies", m_c2p_bot_ufi_x_re_indicies);

    const std::set<std::string> tied_off(m_tied_off_br_sdm_outputs.begin(), m_tied_off_br_sdm_outputs.end());
    if (!tied_off.empty()) write_wrapped(out, "tied_off_br_sdm_outputs", tied_off, 4);
}

void DSPF_ROUTE_INFO_MANAGER::print_expected_dspf_edges_to_file(std::string prefix) const {
    const auto translator = std::make_unique<DSPF_KDL_TRANSLATOR>();
    // Files that cannot be opened lose their lines; the operation completes.
    std::ofstream edges(prefix + ".txt", std::ios::trunc);
    std::ofstream kinds(prefix + "_dev_elems.txt", std::ios::trunc);
    using KIND_SET = KTL_HASH_LITE<DEV_ELEMENT_ENUM, bool>;
    // Both tables map a source kind to the kinds seen next to it. The inner value is always true;
    // only the key carries information.
    KTL_HASH_LITE<DEV_ELEMENT_ENUM, KIND_SET> fanin_kinds(60);
    KTL_HASH_LITE<DEV_ELEMENT_ENUM, KIND_SET> fanout_kinds(60);
    const DYGR_ROUTE_INFO& ri = route_info();
    const bool redundancy = m_mode == DSPF_DATA_MODE_REDUNDANCY || m_mode == DSPF_DATA_MODE_REDUNDANCY_PRINT;

    std::vector<unsigned> fanouts;
    std::string source_name;
    std::string fanout_name;
    for (const unsigned source : m_expected_dspf_gids) {
        // Starts empty for each source and is filled at its first valid fanout, so a source
        // without one is never translated and writes no edge line.
        std::string source_port;
        const DEV_ELEMENT_ENUM ks = ri.get_dev_element_from_gid(source);
        get_string_representation(source, source_name);
        // Every fanin with a route element adds its kind, with no validity test, whereas fanouts
        // must pass one. Hence the headings "POSSIBLE" and "EXPECTED" below.
        for (auto it = ri.begin_fanin_gids(source); it != ri.end_fanin_gids(source); ++it) {
            // The top bit is set on the gid for this lookup, so 7 is passed as 0x80000007. A null
            // result is skipped.
            const DYGR_ROUTE_ELEMENT* fanin = get_dygr_route_element(*it | 0x80000000u);
            if (fanin != nullptr) fanin_kinds[ks][fanin->get_element_enum()] = true;
        }
        get_fanouts_incl_purely_redundant_edges(source, fanouts);
        for (const unsigned fanout : fanouts) {
            if (!is_fanout_of_expected_dspf_gid_valid(source, fanout)) continue;
            if (source_port.empty()) {
                if (!translator->set_gid(source, true))
                    DSPF_FAIL(ZOLTRA::fmt_sprintf("Could not set src_gid %u in kdl", source));
                // Copied now because the same translator is moved on to each fanout below, after
                // which get_port gives the fanout's port.
                source_port = translator->get_port();
            }
            const DEV_ELEMENT_ENUM kd = ri.get_dev_element_from_gid(fanout);
            fanout_kinds[ks][kd] = true;
            // In the two redundancy modes this pair of kinds is translated as an edge, from both
            // gids; all other fanouts are translated from their own gid alone.
            if (redundancy && static_cast<unsigned>(ks) == 2509 && static_cast<unsigned>(kd) == 270) {
                if (!translator->set_fanout_edge(source, fanout, true))
                    DSPF_FAIL(ZOLTRA::fmt_sprintf("Could not translate %u->%u. Src name is %s", fanout, source,
                                                  source_port.c_str()));
            } else if (!translator->set_gid(fanout, true)) {
                DSPF_FAIL(ZOLTRA::fmt_sprintf("Could not translate %u, fanout of %u %s", fanout, source,
                                              source_port.c_str()));
            }
            get_string_representation(fanout, fanout_name);
            // Field order: source port, fanout port, source kind, fanout kind, source name, fanout
            // name. The translator must still be set to this fanout here.
            edges << source_port << ' ' << translator->get_port() << ' ' << dspf_element_debug_string(ks) << ' '
                  << dspf_element_debug_string(kd) << ' ' << source_name << ' ' << fanout_name << " \n";
        }
    }

    // Writes each source kind on its own line and the kinds recorded for it below, indented by a
    // tab, in the hash tables' own order.
    const auto write_kinds = [&kinds](const char* heading, const KTL_HASH_LITE<DEV_ELEMENT_ENUM, KIND_SET>& table) {
        kinds << heading << '\n';
        for (const auto& [kind, recorded] : table) {
            kinds << dspf_element_debug_string(kind) << '\n';
            for (const auto& entry : recorded) kinds << '\t' << dspf_element_debug_string(entry.first) << '\n';
        }
    };
    // Written after the loop, once the tables are complete. With no expected gids the file still
    // holds both headings.
    write_kinds("POSSIBLE FANIN", fanin_kinds);
    kinds << '\n';
    write_kinds("EXPECTED FANOUT", fanout_kinds);
}
