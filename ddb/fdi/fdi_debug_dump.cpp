// The text dumps of a body and of the delay estimator: the echo files
// written on request into the working folder, the report of one wire and the
// gid lists of a class.
#include <algorithm>
#include <ctime>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "ddb/fdi/fdi_delay_estimator_interface.h"
#include "ddb/fdi/fdi_timing_model_body.h"
#include "platform/cfg/cfg.h"
#include "platform/dev/dmgr_utility.h"
#include "platform/dev/dstr.h"
#include "platform/dev/dsym.h"
#include "platform/mem/mem_initializer.h"
#include "platform/msg/msg_vdebug_impl.h"
#include "platform/zoltra/zoltra_fmt.h"

// Turns the timing tables of a loaded body, or of the delay estimator, into readable text without
// changing them. A wire is resolved by clearing the mask bits of its gid, looking the result up in
// the gid map, and using the class id found there as the index into the per-class tables. The
// echo-file methods walk whole tables and write to the working folder, while the class and wire
// reports append to the caller's stream. Those reports need die and route information attached
// first and raise an internal error without it; the echo files, apart from the optional gid map,
// do without it. The unit name defined here is what the plain check macros report; the estimator's
// methods pass their own.
#define FDI_SOURCE_UNIT "ddb/fdi/fdi_timing_model_body"

namespace {
MEM_INITIALIZER s_mem_initializer("FDI_DATA");
CFG_INI_BOOL s_allow_hidden_speedgrades("sta_allow_hidden_speedgrades", false);

const std::string DASHES(41, '-');
const std::string EQUALS(80, '=');

// Clears the mask's bits from a gid; what remains is the position in the gid maps. Callers compare
// it with the map's size before indexing, so a gid outside an empty or short map counts as having
// no class.
unsigned index_of(unsigned gid) { return gid & ~DYGR_DIE_INFO_BODY::DYGR_ROUTE_INFO_ELEMENT_MASK; }

// Naming an invalid or generic kind is a fatal internal error, so loops that may meet such kinds
// have to filter them out before calling this.
const char* kind_name(DEV_ELEMENT_ENUM kind) {
    FDI_CHECK(kind != DEV_ELEMENT_INVALID && kind < dsym_get_generic_dev_element_enum(),
              ZOLTRA::fmt_sprintf("Invalid element %d", static_cast<int>(kind)));
    return dstr_get_debug_string(kind);
}

// A line ends with a line feed and is flushed, so what was written before an
// internal error stays in the file.
std::ostream& endl(std::ostream& out) { return out << '\n' << std::flush; }

// A bad id is logged rather than treated as an internal error, and the callers then return without
// writing to their stream. Only the size of the vector matters, so the same test serves wire
// classes, wire fragging classes and the estimator's keys.
template <class CLASS>
bool class_id_in_range(int id, const std::vector<CLASS>& classes) {
    if (id >= 0 && static_cast<std::size_t>(id) < classes.size()) return true;
    msg_vdebug_impl(MSG_D_LEVEL_2, "wcid: %d is out of range (0 - %u)", id, static_cast<unsigned>(classes.size()) - 1u);
    return false;
}

// Writes nothing for an empty vector; the heading is the caller's job and stays in the file even
// when no position follows it.
void positions(std::ostream& out, const std::vector<POSITION_FRAGGING_RATIOS>& ratios, const char* sep) {
    for (std::size_t p = 0; p < ratios.size(); ++p)
        out << "\t\tPosition " << p << sep << "Rise = " << ratios[p].rise << " ; Fall = " << ratios[p].fall << endl;
}
}  // namespace

// ---------------------------------------------------------------- the body: classes and gid lists
std::string FDI_TIMING_MODEL_BODY::get_wc_string(int wcid) const {
    // An id outside the table gives an empty string and a debug message, so callers can print the
    // result without testing the id first.
    if (wcid >= 0 && static_cast<std::size_t>(wcid) < m_wire_class_info.size())
        return m_wire_class_info[static_cast<std::size_t>(wcid)].to_string();
    msg_vdebug_impl(MSG_D_LEVEL_2, "Invalid wireclass provided to get_wc_string %d", wcid);
    return std::string();
}

// Finds members by scanning the gids of the class's own wire type and keeping those whose map
// entry equals wcid. The cost therefore follows the number of elements of that type, not the size
// of the class.
std::vector<unsigned> FDI_TIMING_MODEL_BODY::dump_wireclass_list_of_gid_into_vector(int wcid) const {
    FDI_CHECK(m_die_info != nullptr, "m_die_info");
    FDI_CHECK(m_route_info != nullptr, "m_route_info");
    std::vector<unsigned> members;
    if (!class_id_in_range(wcid, m_wire_class_info)) return members;
    const FDI_WIRE_CLASSIFICATION& c = m_wire_class_info[static_cast<std::size_t>(wcid)];
    // num_nodes is the count stored with the class; it is only logged and not compared with the
    // number of gids found below.
    msg_vdebug_impl(MSG_D_LEVEL_2, "%d: (%s); Num REs = %d", wcid, c.to_string().c_str(), c.num_nodes);
    for (const unsigned gid : m_route_info->gids(c.wire_type)) {
        const unsigned i = index_of(gid);
        // The size test comes first because the map may be empty or short; a gid without an entry
        // is left out of the list.
        if (i < m_gid_index_to_wc_map.size() && m_gid_index_to_wc_map[i] == wcid) members.push_back(gid);
    }
    return members;
}

void FDI_TIMING_MODEL_BODY::dump_wireclass_list_of_gid(std::stringstream& out, int wcid) const {
    FDI_CHECK(m_die_info != nullptr, "m_die_info");
    FDI_CHECK(m_route_info != nullptr, "m_route_info");
    // Repeats the range test of the vector form so that a bad id leaves the stream untouched.
    // Without it, the empty vector would still produce a line feed, which is the output of a valid
    // class without members.
    if (!class_id_in_range(wcid, m_wire_class_info)) return;
    for (const unsigned gid : dump_wireclass_list_of_gid_into_vector(wcid)) out << gid << " ";
    out << '\n';
}

void FDI_TIMING_MODEL_BODY::dump_wire_fragging_wireclass_list_of_gid(std::stringstream& out, int wf) const {
    FDI_CHECK(m_die_info != nullptr, "m_die_info");
    FDI_CHECK(m_route_info != nullptr, "m_route_info");
    if (!class_id_in_range(wf, m_wire_fragging_class_info)) return;
    const FDI_WIRE_FRAGGING_CLASSIFICATION& c = m_wire_fragging_class_info[static_cast<std::size_t>(wf)];
    msg_vdebug_impl(MSG_D_LEVEL_2, "%d: (%s); Num REs = %d", wf, c.to_string().c_str(), c.num_nodes);
    // Membership is asked through get_wire_fragging_wireclass_id, not read from the wire class
    // map, because a wire's fragging class is numbered separately from its wire class.
    for (const unsigned gid : m_route_info->gids(c.wire_type))
        if (get_wire_fragging_wireclass_id(gid) == wf) out << gid << " ";
    out << '\n';
}

// ---------------------------------------------------------------- the body: one wire
void FDI_TIMING_MODEL_BODY::dump_wire_debug_details(std::stringstream& out, unsigned gid, bool show) const {
    FDI_CHECK(m_die_info != nullptr, "m_die_info");
    FDI_CHECK(m_route_info != nullptr, "m_route_info");
    const unsigned gi = index_of(gid);
    // A gid beyond the map and a gid mapped to the invalid id end the same way: one message in the
    // stream and no further details.
    const int wcid = gi < m_gid_index_to_wc_map.size() ? m_gid_index_to_wc_map[gi] : FDI_INVALID_WIRE_CLASS_ID;
    if (wcid == FDI_INVALID_WIRE_CLASS_ID) {
        out << "Fatal - couldn't determine a wc_id for GID: " << gid;
        return;
    }
    // From here on wcid is used as an index without another test. A map entry other than the
    // invalid id must therefore be a position in both the class table and the linear delay table.
    const FDI_WIRE_CLASSIFICATION& c = m_wire_class_info[static_cast<std::size_t>(wcid)];
    out << "Wire is: " << m_route_info->get_re_name(gid) << '\n' << '\n';
    out << "Member of wire class (" << wcid << ")" << c.to_string() << '\n';
    out << "\t Linear delay: " << m_linear_delay_for_wire_class[static_cast<std::size_t>(wcid)] << '\n';
    // The note appears only if adjustment is switched on and the factor changes something; a
    // factor of exactly 1 is left unmentioned.
    if (m_apply_delay_adjustment_factor && c.delay_adjustment_factor != 1.0f)
        out << "\t NOTE: The Linear delay was adjusted by this factor: " << c.delay_adjustment_factor << '\n';
    const DYGR_ROUTE_ELEMENT* re = m_route_info->get_route_element(gid);
    // A gid without a route element gets the invalid kind. The element average is then read only
    // if that value lies inside the table, and the fan-out loop further down does not run.
    const DEV_ELEMENT_ENUM kind = re != nullptr ? re->get_element_enum() : DEV_ELEMENT_INVALID;
    const auto k = static_cast<std::size_t>(kind);
    out << "\t Element average is: "
        << (k < m_linear_delay_for_element.size() ? m_linear_delay_for_element[k] : s_invalid_delay) << '\n';
    out << "\tPositional delays percentage are (percent of full delay):" << '\n';
    // Picks the source of the positional data, from finest to coarsest. With both flags set, a
    // wire that has a fragging class uses that class's table; one without falls back to its wire
    // class. If fragging is not kept per wire class, the table of the wire type is used.
    const int wf = m_wire_fragging_per_wireclass && m_separate_wire_fragging_binning
                       ? get_wire_fragging_wireclass_id(gid)
                       : FDI_INVALID_WIRE_CLASS_ID;
    if (wf != FDI_INVALID_WIRE_CLASS_ID) {
        out << "\tWire Fragging wire class: " << wf << " "
            << m_wire_fragging_class_info[static_cast<std::size_t>(wf)].to_string() << '\n';
        // The table is indexed by fragging class, then direction, then position. The direction
        // index refers to the same order as the directions list of the wire class.
        const auto& by_dir = m_positional_fragging_delays_by_wf_wc[static_cast<std::size_t>(wf)];
        for (std::size_t d = 0; d < by_dir.size(); ++d) {
            FDI_CHECK(d < 10, "idir < DEV_DIRECTION_MAX");
            // A direction index past the end of the class's list gets no heading, but its
            // positions are still printed.
            if (d < c.directions.size()) out << "\tDirection: " << dstr_get_debug_string(c.directions[d]) << '\n';
            for (std::size_t p = 0; p < by_dir[d].size(); ++p)
                out << "\t\tPosition " << p << ": rise = " << by_dir[d][p].rise << "; fall = " << by_dir[d][p].fall
                    << '\n';
        }
    } else if (m_wire_fragging_per_wireclass) {
        // Read directly by wcid, so with per-class fragging switched on the table needs a slot for
        // the wire's class; an empty slot means that there is no data for it.
        const auto& ratios = m_positional_fragging_delays_by_wc[static_cast<std::size_t>(wcid)];
        if (!ratios.empty()) {
            out << "\tBase Wire class based fragging data (not wire fragging wire class): " << wcid << '\n';
            for (std::size_t p = 0; p < ratios.size(); ++p)
                out << "\t\tPosition " << p << ": rise = " << ratios[p].rise << "; fall = " << ratios[p].fall << '\n';
        } else {
            out << "\tNo data provided for base wire class:" << wcid << '\n';
        }
    } else {
        // The wire type must lie inside the table. A type without data is expected to have an
        // empty slot, which is reported as such below, whereas a missing slot is an internal
        // error.
        FDI_CHECK(k < m_positional_fragging_delays.size(), "wire_type < m_positional_fragging_delays.size()");
        const auto& ratios = m_positional_fragging_delays[k];
        if (!ratios.empty()) {
            out << "\tWire Type based fragging data (not class based): " << '\n';
            for (std::size_t p = 0; p < ratios.size(); ++p)
                out << "\t\tPosition " << p << " : Rise = " << ratios[p].rise << " ; Fall = " << ratios[p].fall << '\n';
        } else {
            out << "\tNo data provided for this wire type" << '\n';
        }
    }
    out << '\n' << "\tFan-out details:" << '\n';
    // The size is tested before the bit because the set may hold fewer than five settings. When
    // bit 4 is set, the driver and load queries in the loop are skipped, and the report shows the
    // starting values, a load of -1 among them.
    const bool bcm = c.special_settings.size() > 4 && c.special_settings.test(4);
    DYGR_ROUTE_INFO_SINGLETON_MANAGER::get_instance().check_active();
    // Walks the fan-outs including the purely redundant edges. The family queries below receive
    // this same index, so it must keep counting in that list and not in the shorter one without
    // redundant edges.
    for (unsigned f_index = 0; re != nullptr && f_index < re->get_fanout_size_incl_purely_redundant_edges();
         ++f_index) {
        const unsigned f = re->get_fanout_incl_purely_redundant_edges(f_index);
        const int fi = static_cast<int>(f_index);
        FDI_DRIVER_TYPE_WRAPPER driver(-1, false);
        int load = -1;
        if (!bcm) {
            driver = m_fdi_family_info->get_load_driver_type(gid, fi, nullptr, false);
            load = m_fdi_family_info->get_load(gid, fi, nullptr);
        }
        const unsigned fgi = index_of(f);
        // A fan-out without a class keeps the invalid id and is still listed; only the optional
        // switch delay depends on the class.
        const int fwc = fgi < m_gid_index_to_wc_map.size() ? m_gid_index_to_wc_map[fgi] : FDI_INVALID_WIRE_CLASS_ID;
        const int tap = m_fdi_family_info->get_load_position_phys_based(gid, f, fi, true, -1, nullptr, false);
        // The unit of the load depends on the source wire: a non-zero length means um, a zero
        // length means ps. A load of 12 on a wire of length 0 is printed as "@12 ps".
        const char* unit = m_fdi_family_info->get_length(gid, nullptr) != 0 ? " um" : " ps";
        out << "\t\t" << f_index << ": " << f << " (Tap = " << tap << " @" << load << unit << ")"
            << " - " << driver.to_string() << " -->" << m_route_info->get_re_name(f);
        if (show) {
            // A switch delay is keyed by source class, fan-out class and driver together, so the
            // driver found above has to match as well; a key without an entry is reported in the
            // text and is not an error.
            const auto it = m_switch_delay.find_impl(FDI_SWITCH_ID(wcid, fwc, driver));
            if (it != m_switch_delay.end())
                out << " ( " << it->second << " )";
            else
                out << " ( No switch delay found ) ";
        }
        out << '\n';
    }
}

// ---------------------------------------------------------------- the body: echo files
void FDI_TIMING_MODEL_BODY::dump_data_to_debug_file(const std::string& suffix) const {
    // The linear delay table sets the range of kinds for both loops below. The other per-element
    // tables may be shorter and are tested before they are read.
    const auto kinds = static_cast<std::size_t>(m_linear_delay_for_element.size());
    {
        // Each echo file lives in its own block, so it is closed before the next one is opened. An
        // existing file with the same suffix is overwritten.
        std::ofstream out("fdi_debug_dump_per_element" + suffix + ".echo", std::ios::trunc);
        for (std::size_t e = 1; e < kinds; ++e) {
            const auto kind = static_cast<DEV_ELEMENT_ENUM>(e);
            // A kind without a linear delay is skipped entirely, including any positional or
            // fan-out delays it has. The generic limit is tested here because kind_name would stop
            // the dump on such a kind.
            if (kind >= dsym_get_generic_dev_element_enum() || m_linear_delay_for_element[e].is_missing()) continue;
            out << DASHES << endl << "DEV ELEMENT : " << kind_name(kind) << endl << DASHES << endl;
            out << "\t Linear delay is: " << m_linear_delay_for_element[e] << endl;
            out << "\tAverage fanout delay is: "
                << (e < m_average_fanout_delay.size() ? m_average_fanout_delay[e] : s_invalid_delay) << endl;
            out << "\tPositional delays: " << endl;
            if (e < m_positional_fragging_delays.size()) positions(out, m_positional_fragging_delays[e], "\t");
            out << endl;
            out << "\t Fanout delays: " << endl;
            // Tries each kind as the target and prints only the delays that are present. The
            // target is not filtered beforehand, so a delay stored under a kind that kind_name
            // rejects ends in its internal error.
            for (std::size_t t = 0; t < kinds; ++t) {
                const auto it = m_fanout_delay.find_impl(FDI_ELEMENT_PAIR{kind, static_cast<DEV_ELEMENT_ENUM>(t)});
                if (it != m_fanout_delay.end() && !it->second.is_missing())
                    out << kind_name(static_cast<DEV_ELEMENT_ENUM>(t)) << " = " << it->second << endl;
            }
            out << endl << endl;
        }
        out << EQUALS << endl;
        // In the order of the kinds (a, then b).
        std::vector<std::pair<FDI_ELEMENT_PAIR, FDI_DELAY>> switches;
        for (const auto& entry : m_re_based_switch_delay) switches.emplace_back(entry.first, entry.second);
        // Sorting a copy makes the output independent of the table's iteration order: (3, 7) comes
        // before (3, 9), and both come before (4, 1).
        std::sort(switches.begin(), switches.end(), [](const auto& x, const auto& y) {
            return std::make_pair(x.first.first, x.first.second) < std::make_pair(y.first.first, y.first.second);
        });
        for (const auto& [pair, delay] : switches) {
            const DEV_ELEMENT_ENUM a = pair.first;
            const DEV_ELEMENT_ENUM b = pair.second;
            // Both kinds are tested before kind_name is called, so unusable pairs are passed over
            // quietly instead of ending the dump.
            if (delay.is_missing() || a == DEV_ELEMENT_INVALID || b == DEV_ELEMENT_INVALID ||
                a >= dsym_get_generic_dev_element_enum() || b >= dsym_get_generic_dev_element_enum())
                continue;
            out << "Switch " << kind_name(a) << "-> " << kind_name(b) << " = " << delay << endl;
        }
        out << EQUALS << endl;
        // The family decides what an index into the driver table means. For these two values it is
        // a routing switch, otherwise a driver model; index 2 is then named by entry 2 of the
        // model names, or printed as "2" if that list is shorter.
        const bool is_20nm = m_device_user_family == 15 || m_device_user_family == 50;
        for (std::size_t d = 0; d < m_non_default_driver_delay.size(); ++d) {
            if (m_non_default_driver_delay[d].is_missing()) continue;
            std::string name;
            if (is_20nm)
                name = dstr_get_debug_string(static_cast<DEV_ROUTING_SWITCH_ENUM>(d));
            else if (d < FDI_DRIVER_TYPE_WRAPPER::s_model_to_string_map.size())
                name = FDI_DRIVER_TYPE_WRAPPER::s_model_to_string_map[d];
            else
                name = std::to_string(d);
            out << "Driver: " << name << m_non_default_driver_delay[d] << endl;
        }
        // The first of the two tables decides whether the section is written at all; when it is
        // empty, the second is not looked at.
        if (!m_scaling_factor_delays[0].empty()) {
            out << "Scalaing factor delays:" << endl;
            for (int t = 0; t < 2; ++t) {
                out << "Type: " << t << endl;
                for (std::size_t i = 0; i < m_scaling_factor_delays[static_cast<std::size_t>(t)].size(); ++i)
                    out << "Index " << i << ": " << m_scaling_factor_delays[static_cast<std::size_t>(t)][i].to_string()
                        << endl;
            }
        }
    }
    {
        std::ofstream out("fdi_debug_dump_per_wireclass" + suffix + ".echo", std::ios::trunc);
        for (std::size_t c = 0; c < m_wire_class_info.size(); ++c) {
            const FDI_WIRE_CLASSIFICATION& wc = m_wire_class_info[c];
            out << DASHES << endl << "Wire class " << c << endl << DASHES << endl;
            out << "\tDescribed as:" << wc.to_string() << endl;
            // The linear delays run parallel to the wire classes and are read with the same index,
            // so both tables must be kept at the same length.
            out << "\tLinear delay is: " << m_linear_delay_for_wire_class[c] << endl;
            if (m_apply_delay_adjustment_factor && wc.delay_adjustment_factor != 1.0f)
                out << "\t NOTE: The Linear delay was adjusted by this factor: " << wc.delay_adjustment_factor << endl;
            if (m_wire_fragging_per_wireclass) {
                out << "\tPositional delays: " << endl;
                if (c < m_positional_fragging_delays_by_wc.size())
                    positions(out, m_positional_fragging_delays_by_wc[c], "\t");
            }
            out << endl;
        }
        out << EQUALS << endl;
        // Looks at all ordered pairs of classes, a class with itself included, so the work grows
        // with the square of the class count: 300 classes mean 90,000 pairs, each tried with the
        // drivers of the target class.
        for (std::size_t i = 0; i < m_wire_class_info.size(); ++i)
            for (std::size_t j = 0; j < m_wire_class_info.size(); ++j) {
                // Only the first driver with an entry gets the full "Switch" line. If a class has
                // three drivers and the table knows the second and third, the second is written in
                // full and the third as an alternate.
                bool first = true;
                for (const FDI_DRIVER_TYPE_WRAPPER& d : m_wire_class_info[j].drivers) {
                    const auto it =
                        m_switch_delay.find_impl(FDI_SWITCH_ID(static_cast<int>(i), static_cast<int>(j), d));
                    if (it == m_switch_delay.end()) continue;
                    // A switch entry must carry a real delay. Absence is expressed by leaving the
                    // key out, so a missing value stored under a key is an internal error here,
                    // unlike in the element tables, where it is skipped.
                    FDI_CHECK(!it->second.is_missing(), "m_switch_delay.find(switch_id)->second.is_legal()");
                    if (first)
                        out << "Switch " << i << "->" << j << "(" << kind_name(m_wire_class_info[i].wire_type) << ", "
                            << kind_name(m_wire_class_info[j].wire_type) << ") " << d.to_string() << " =" << it->second
                            << endl;
                    else
                        out << "\tAlternate driver" << i << ":" << d.to_string() << it->second << endl;
                    first = false;
                }
            }
    }
    // The file is written only if fragging classes are in use, under the same two flags that let
    // the wire report consult them.
    if (m_wire_fragging_per_wireclass && m_separate_wire_fragging_binning) {
        std::ofstream out("fdi_debug_dump_per_wire_fragging_wireclass" + suffix + ".echo", std::ios::trunc);
        for (std::size_t f = 0; f < m_wire_fragging_class_info.size(); ++f) {
            const FDI_WIRE_FRAGGING_CLASSIFICATION& wf = m_wire_fragging_class_info[f];
            out << DASHES << endl << "Wire Fragging wire class " << f << endl << DASHES << endl;
            out << "\tDescribed as:" << wf.to_string() << endl;
            out << "\tPositional delays: " << endl;
            // A fragging class has no directions of its own in this dump; they come from the wire
            // class it is based on. If base_wcid is outside the class table, the positions are
            // printed without direction names.
            const std::vector<DEV_DIRECTION_ENUM>* dirs =
                wf.base_wcid >= 0 && static_cast<std::size_t>(wf.base_wcid) < m_wire_class_info.size()
                    ? &m_wire_class_info[static_cast<std::size_t>(wf.base_wcid)].directions
                    : nullptr;
            if (f < m_positional_fragging_delays_by_wf_wc.size()) {
                const auto& by_dir = m_positional_fragging_delays_by_wf_wc[f];
                for (std::size_t d = 0; d < by_dir.size(); ++d)
                    for (std::size_t p = 0; p < by_dir[d].size(); ++p) {
                        out << "\t\tPosition " << p << "\t";
                        if (dirs != nullptr && d < dirs->size())
                            out << " Direction: " << dstr_get_debug_string((*dirs)[d]) << " ";
                        out << "Rise = " << by_dir[d][p].rise << " ; Fall = " << by_dir[d][p].fall << endl;
                    }
            }
            out << endl;
        }
    }
    {
        // The sizes are entry count times entry size: a gid map of 1,000,000 four-byte ints shows
        // 4,000,000. Memory owned by the entries is not included, so for the nested vectors only
        // the outer level is counted.
        std::ofstream out("fdi_pdb_file_size" + suffix + ".echo", std::ios::trunc);
        const auto line = [&out](const std::string& label, std::size_t bytes) {
            std::string l = label;
            // Pads labels to 31 characters to line up the numbers; "m_wire_class_info" has 17 and
            // gets 14 spaces. Longer labels would pass through unchanged, and the two that exceed
            // the width are written directly.
            if (l.size() < 31) l.append(31 - l.size(), ' ');
            out << l << "\t\t" << bytes << endl;
        };
        line("m_wire_class_info", m_wire_class_info.size() * sizeof(FDI_WIRE_CLASSIFICATION));
        line("m_linear_delay_for_wire_class", m_linear_delay_for_wire_class.size() * sizeof(FDI_DELAY));
        line("m_linear_delay_for_element", m_linear_delay_for_element.size() * sizeof(FDI_DELAY));
        line("m_positional_fragging_delays",
             m_positional_fragging_delays.size() * sizeof(std::vector<POSITION_FRAGGING_RATIOS>));
        out << "m_positional_fragging_delays_by_wc "
            << "\t\t" << m_positional_fragging_delays_by_wc.size() * sizeof(std::vector<POSITION_FRAGGING_RATIOS>)
            << endl;
        line("m_average_fanout_delay", m_average_fanout_delay.size() * sizeof(FDI_DELAY));
        line("m_gid_index_to_wc_map", m_gid_index_to_wc_map.size() * sizeof(int));
        out << "m_cell_delay (all,lab,mlab for each)"
            << "\t\t" << m_cell_delay.size() * sizeof(FDI_CELL_DELAY) << endl;
        line("m_wire_fragging_class_info",
             m_wire_fragging_class_info.size() * sizeof(FDI_WIRE_FRAGGING_CLASSIFICATION));
        line("m_gid_index_to_wf_wc_id_map", m_gid_index_to_wf_wc_id_map.size() * sizeof(int));
    }
    {
        std::ofstream out("fdi_debug_dump_cells" + suffix + ".echo", std::ios::trunc);
        // Cell delays are stored in threes per type: the general delay, then the LAB one, then the
        // MLAB one. Type 5 uses entries 15, 16 and 17. The division rounds down, so an incomplete
        // last group is not read.
        for (std::size_t t = 0; t < m_cell_delay.size() / 3; ++t) {
            out << DASHES << endl << "CELL DELAY TYPE : " << t << endl << DASHES << endl;
            out << "\tDelay: " << m_cell_delay[3 * t] << endl;
            out << "\tLAB Only Delay: " << m_cell_delay[3 * t + 1] << endl;
            out << "\tMLAB Only Delay: " << m_cell_delay[3 * t + 2] << endl;
            out << endl << endl;
        }
        out << std::string(79, '=') << endl;
    }
    // Off by default, since it writes and flushes a line for each routing element. It needs the
    // route information to list the gids and is skipped without it, while the other echo files are
    // still produced.
    if (cfg_is_on("fdi_print_gid_map", false) && m_route_info != nullptr) {
        const std::clock_t start = std::clock();
        std::ofstream out("fdi_timing_model_body_gid_to_wireclass_map" + suffix + ".echo", std::ios::trunc);
        for (const DEV_ELEMENT_ENUM kind : dsym_get_dev_element_enums())
            for (const unsigned g : m_route_info->gids(kind)) {
                const int wc = get_wire_class_for_gid(g);
                const int wf = get_wire_fragging_wireclass_id(g);
                // If either id is known, both columns are written, with -1 for the one that is
                // not. Gid 500 with fragging class 3 but no wire class gives 500, -1, 3 and the
                // NONBLC mark.
                if (wc != -1 || wf != -1) out << g << "\t" << wc << "\t" << wf;
                if (wc == -1) out << "\tNONBLC";
                out << endl;
            }
        // std::clock counts processor time; the divisor turns it into seconds where CLOCKS_PER_SEC
        // is 1,000,000, as POSIX prescribes.
        msg_vdebug_impl(MSG_D_LEVEL_2, "Time elapsed for gid map echo: %f",
                        static_cast<double>(std::clock() - start) / 1000000.0);
    }
}

// ---------------------------------------------------------------- the estimator
void FDI_DELAY_ESTIMATOR_INTERFACE::dump_data_to_debug_file(const std::string& name) const {
    {
        std::ofstream out("wire_classes_rde_" + name + ".echo", std::ios::trunc);
        // The value returned is an exclusive bound: 40 means ids 0 to 39. The check makes sure
        // that a key slot exists before its pointer is followed.
        for (int i = 0; i < get_max_wire_class_id(); ++i) {
            FDI_CHECK_IN("ddb/fdi/fdi_delay_estimator_interface",
                         static_cast<std::size_t>(i) < m_fdi_wireclass_keys.size(), "wc < m_fdi_wireclass_keys.size()");
            out << i << ":  " << wire_class_key_to_string(*m_fdi_wireclass_keys[static_cast<std::size_t>(i)]) << endl;
        }
    }
    std::ofstream out("fdi_debug_dump_per_element_rde" + name + "_fdi.echo", std::ios::trunc);
    msg_vdebug_impl(MSG_D_LEVEL_2, "%s", std::string(47, '=').c_str());
    msg_vdebug_impl(MSG_D_LEVEL_2, "Dumping the ELEMENT delays...");
    // The entries come in the table's own iteration order and are not sorted, unlike the switches
    // in the body's element dump.
    for (const auto& entry : m_element_delay_hash) {
        const DEV_ELEMENT_ENUM e = entry.first;
        const FDI_DELAY& d = entry.second;
        if (d.is_missing()) continue;
        out << DASHES << endl << "DEV ELEMENT : " << kind_name(e) << endl << DASHES << endl;
        out << "\t Linear delay is: " << d << endl;
        out << "\tAverage fanout delay is: " << get_average_fanout_delay(e) << endl;
        const auto pos = m_element_positional_delay_hash.find_impl(e);
        if (pos != m_element_positional_delay_hash.end()) {
            out << "\tPositional delays:" << endl;
            // Prints each positional factor and, in parentheses, its product with the element's
            // linear delay.
            for (std::size_t k = 0; k < pos->second.size(); ++k)
                out << "\t\t" << k << ": " << pos->second[k] << " (" << (d * pos->second[k]).to_string() << ")" << endl;
            out << endl;
        }
        out << "\t Fanout delays: " << endl;
        // The keys of the same delay table serve as the possible targets. A target's own linear
        // delay may be missing; only the source has to have one.
        for (const auto& f : m_element_delay_hash) {
            const FDI_DELAY g = get_fanout_delay(e, f.first);
            if (!g.is_missing()) out << kind_name(f.first) << " = " << g << endl;
        }
        out << endl;
    }
    msg_vdebug_impl(MSG_D_LEVEL_2, "%s", std::string(47, '=').c_str());
    msg_vdebug_impl(MSG_D_LEVEL_2, "Dumping the ELEMENT to ELEMENT switch delays...");
    out << EQUALS << endl;
    for (const auto& entry : m_element_delay_hash) {
        if (entry.second.is_missing()) continue;
        // Here too only the source kind is filtered. The pairs are queried through
        // get_re_to_re_switch_delay, and those without a delay are left out.
        for (const auto& f : m_element_delay_hash) {
            const FDI_DELAY s = get_re_to_re_switch_delay(entry.first, f.first);
            if (!s.is_missing()) out << "Switch " << kind_name(entry.first) << "-> " << kind_name(f.first) << s << endl;
        }
        out << endl;
    }
}

void FDI_DELAY_ESTIMATOR_INTERFACE::dump_wireclass_list_of_gid(std::stringstream& out, int wcid) const {
    FDI_CHECK_IN("ddb/fdi/fdi_delay_estimator_interface", m_die_info != nullptr, "m_die_info");
    FDI_CHECK_IN("ddb/fdi/fdi_delay_estimator_interface", m_route_info != nullptr, "m_route_info");
    // Key positions are the wire class ids, so the range test runs on the key table. A bad id
    // leaves the stream untouched.
    if (!class_id_in_range(wcid, m_fdi_wireclass_keys)) return;
    const WIRECLASS_KEY& key = *m_fdi_wireclass_keys[static_cast<std::size_t>(wcid)];
    msg_vdebug_impl(MSG_D_LEVEL_2, "%d: (%s); Num REs = %d", wcid, wire_class_key_to_string(key).c_str(), key.weight);
    // Scans the gids of the key's type as the body's version does, but writes element names
    // instead of gids.
    for (const unsigned g : m_route_info->gids(key.type))
        if (get_wire_class_for_gid(g) == wcid) out << m_route_info->get_re_name(g) << " ";
    out << endl;
}

void FDI_DELAY_ESTIMATOR_INTERFACE::dump_wire_debug_details(std::stringstream& out, unsigned gid, bool show) const {
    FDI_CHECK_IN("ddb/fdi/fdi_delay_estimator_interface", m_die_info != nullptr, "m_die_info");
    FDI_CHECK_IN("ddb/fdi/fdi_delay_estimator_interface", m_route_info != nullptr, "m_route_info");
    const DYGR_ROUTE_ELEMENT* re = m_route_info->get_route_element(gid);
    const int wc = get_wire_class_for_gid(gid);
    // Without a wire class the report ends here. The PTI class is looked up only to tell two cases
    // apart: a wire known there but not to the estimator, and a wire with no class in either.
    if (wc == -1) {
        out << "Fatal - couldn't determine a wc_id for GID: " << gid;
        const int p = get_pti_wire_class(gid, 0xFFFFFFFFu);
        if (p != -1)
            out << " (Wire has PTI wireclass " << p << " this is very unusual. RDE wireclass error?)";
        else
            out << " (Wire has no PTI wireclass - it most likely has no DSPF model. Please check with timing as to why";
        out << endl;
        return;
    }
    FDI_CHECK_IN("ddb/fdi/fdi_delay_estimator_interface", static_cast<std::size_t>(wc) < m_fdi_wireclass_keys.size(),
                 "wc < m_fdi_wireclass_keys.size()");
    const WIRECLASS_KEY& key = *m_fdi_wireclass_keys[static_cast<std::size_t>(wc)];
    out << "Wire is: " << m_route_info->get_re_name(gid) << endl << endl;
    out << "Member of wire class (" << wc << ") " << wire_class_key_to_string(key) << endl;
    out << "\tFan-out details:" << endl;
    DYGR_ROUTE_INFO_SINGLETON_MANAGER::get_instance().check_active();
    // A null route element ends the loop at once, leaving just the heading above.
    for (unsigned k = 0; re != nullptr && k < re->get_fanout_size_incl_purely_redundant_edges(); ++k) {
        const unsigned f = re->get_fanout_incl_purely_redundant_edges(k);
        out << "\t\t" << k << ": " << f << " --> " << m_route_info->get_re_name(f);
        // The delay shown is the estimator's gid-to-gid result for this one edge, whereas the
        // body's report looks up a class-to-class switch delay.
        if (show) out << " ( " << get_gid_to_gid_delta(gid, f, 0xFFFFFFFFu, 0xFFFFFFFFu, true).to_string() << " )";
        // The ordinary fan-outs come first in the index range, so an index from get_fanout_size()
        // upward is a purely redundant edge. With 5 ordinary edges out of 7, indices 5 and 6 are
        // marked [R].
        if (k >= re->get_fanout_size()) out << " [R]";
        out << endl;
    }
}
