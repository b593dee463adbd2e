// The corner-mapping file of a device family: its compilation into the delay
// corner manager's per-corner tables and the family's archive, and the debug
// dump of the mapping.
#include <array>
#include <string_view>
#include <iostream>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "ddb/dspf/dspf_check.h"
#include "ddb/dspf/dspf_delay_corner_manager.h"
#include "ddb/dspf/dspf_read_error.h"
#include "ddb/dspf/dspf_route_info_manager.h"
#include "ktl/ktl_tokenizer.h"
#include "platform/cfg/cfg.h"
#include "platform/dev/dev_family_manager.h"
#include "platform/dev/dmgr_utility.h"
#include "platform/dev/dstr.h"
#include "platform/dev/dsym.h"
#include "platform/fio/fio_text_file.h"
#include "platform/msg/msg_read_error.h"
#include "platform/msg/msg_vdebug_impl.h"
#include "platform/pdb/pdb_archive.h"
#include "platform/pdb/pdb_segment.h"
#include "platform/pdb/pdb_thunk.h"
#include "platform/zoltra/zoltra_fmt.h"

// Turns a family's corner-mapping text into per-corner tables, writes the whole manager as an
// archive and can dump the result. The parser first works out which base devices and corners the
// family builds, then expands each line into corner keys and records mode, extraction corner,
// scale factors and sigma factors under each key. Scale and sigma factors must already be recorded
// in the manager, because lines refer to them by id and one line form is recognised by them. A
// refused line restores the tables as they were before the file, and the archive is opened only
// after the last line is accepted.
#define DSPF_SOURCE_UNIT "ddb/dspf/dspf_delay_corner_mapping"

namespace {

using CORNER_TUPLE = std::array<std::string, 5>;

// The parts are copies, so they do not depend on the text they were cut from.
std::vector<std::string> split(const std::string& text, const char* separators) {
    const KTL_TOKENIZER tokenizer(separators, false, "", "", "", false);
    std::vector<std::string> parts;
    tokenizer.tokenize(text, parts);
    return parts;
}

}  // namespace

// Works in four stages: collect the buildable corners, snapshot the tables, read and record line
// by line, then write the archive. Null arguments are read as empty strings at first; a missing
// output path is reported only after the file has been parsed.
void DSPF_DELAY_CORNER_MANAGER::parse_velmora_corner_to_ice_corner_mappings_to_ddb(const char* mapping_path,
                                                                                   const char* output_path,
                                                                                   const char* family_name) {
    msg_vdebug_impl(MSG_D_LEVEL_2, "Parsing corner mapping file %s to output file %s",
                    mapping_path != nullptr ? mapping_path : "", output_path != nullptr ? output_path : "");
    const std::string path = mapping_path != nullptr ? mapping_path : "";
    // A folder, a FIFO or a device is refused before a byte is read, and a
    // line past 1 MiB stops the read.
    FIO_TEXT_FILE file{FIO_PATH(path)};
    if (!file.is_open()) dspf_open_failed(path, file.reason());
    const std::string family = family_name != nullptr ? family_name : "";

    // The family's base devices that read routing-delay tables, in part order.
    DEV_PART_MANAGER parts;
    // An empty result means that the family name matched no part, which is an internal error and
    // not a fault of the mapping file.
    const std::vector<DEV_PART_ENUM> part_list = parts.filter_part_list(family, "ANY", "ANY", "ANY", false, false);
    DSPF_CHECK(!part_list.empty(), "Filered part list is empty");
    // The vector keeps part order for lines that apply to the whole family; the set beside it
    // removes duplicates and answers whether a device column names a base device. Parts of three
    // devices sharing one base add a single entry.
    std::vector<DEV_DEVICE_ENUM> base_devices;
    KTL_HASH_SET_LITE<DEV_DEVICE_ENUM> base_device_set;
    for (const DEV_PART_ENUM part : part_list) {
        const DEV_DEVICE_ENUM device = parts.get_device_of(part);
        DEV_DEVICE_ENUM base = parts.get_base_device_of(device);
        if (base == DEV_DEVICE_ENUM{}) base = device;
        // The trait is tested before the insert, so a base device without it never enters the set,
        // and a line naming that device is refused later.
        if (parts.test_device_trait_of(base, DEV_DEVICE_TRAIT_USES_TIMING_ROUTING_DELAYS) &&
            base_device_set.insert(base).second)
            base_devices.push_back(base);
    }

    // The corners the family builds, as the texts a line must spell.
    const DEV_FAMILY_MANAGER families;
    // Holds the cross product of each corner set's values. A set with 2 speeds, 1 voltage, 2
    // temperatures and 1 grade revision gives 4 tuples per device, and overlapping sets add
    // nothing twice.
    std::set<CORNER_TUPLE> buildable;
    for (const DEV_DEVICE_ENUM device : base_devices) {
        for (const int set : parts.get_device_corners_to_build(device)) {
            for (const DEV_SPEED_ENUM speed : families.get_speeds_of_corners_to_build(set))
                for (const DEV_VOLTAGE_ENUM voltage : families.get_voltages_of_corners_to_build(set))
                    for (const int temperature : families.get_temperatures_of_corners_to_build(set))
                        for (const DEV_GRADE_REVISION_ENUM grade :
                             families.get_grade_revisions_of_corners_to_build(set))
                            buildable.insert({dstr_get_debug_string(device), dstr_get_debug_string(speed),
                                              dstr_get_debug_string(voltage), ZOLTRA::fmt_sprintf("%d", temperature),
                                              dstr_get_debug_string(grade)});
        }
    }

    // What a line's factor lists give depends on the list text alone (merged
    // factors only add entries): each distinct list is checked and merged
    // once per file.
    struct SCALE_LIST {
        // The merged factor id of each device element that the list has element factors for.
        BY_KIND<std::string> m_elements;
        std::string m_merged;
        // A copy, so factors merged for later lists cannot disturb it.
        DSPF_DELAY_SCALE_FACTOR m_merged_factor;
    };
    // Keyed by the list exactly as written: "b,a" and "a,b" are two entries here, although both
    // lead to the same merged id "a,b".
    std::unordered_map<std::string, SCALE_LIST> merged_lists;
    // Kept apart from merged_lists because validity is checked while the corners are expanded,
    // before the mode is checked and the list is merged. This fixes which error a line with
    // several faults reports.
    std::unordered_set<std::string> valid_scale_lists;
    std::unordered_map<std::string, std::string> sorted_sigma_lists;

    std::string line;
    std::string_view text;
    // A refused line is the read error naming the file and the line (the
    // line's own text kept); one more line on standard error names them too
    // before it leaves, as it did.
    std::size_t line_number = 0;
    // Raises the read error and does not come back; the code after each call relies on that, for
    // example before using an iterator that was tested against end. The line number is captured by
    // reference, so the message names the line being read at that moment.
    const auto refuse = [&](const std::string& text) { dspf_line_failed(path, line_number, text); };
    // Turns the text of a problem function into a refusal; an empty text means the check passed.
    const auto check = [&](const std::string& problem) {
        if (!problem.empty()) refuse(problem);
    };
    // What a refused file had recorded (its corners, merged factors and
    // sorted sigma lists) is dropped again.
    const auto ice_corners = m_velmora_corner_to_ice_corners;
    // Full copies taken before the first line. The manager may already hold factors and corners
    // from earlier, so undoing a refused file means putting these back, not clearing the tables.
    const auto scale_factor_ids = m_velmora_corner_to_scale_factor_ids;
    const auto scale_factor_ids_by_dev_elem = m_velmora_corner_to_scale_factor_ids_by_dev_elem;
    const auto sigma_factor_ids = m_velmora_corner_to_sigma_factor_ids;
    const auto scale_factors = m_scale_factors;
    const auto corner_scale_factors = m_velmora_corner_to_scale_factors;
    const auto corner_scale_factors_by_dev_elem = m_velmora_corner_to_scale_factors_by_dev_elem;
    const auto sigma_factors = m_sigma_factors;
    const auto corner_sigma_factors = m_velmora_corner_to_sigma_factors;
    const auto id_to_dev_elem = m_scale_factor_id_to_dev_elem;
    try {
        while (file.read_line(text)) {
            // Updated before any check, so every refusal below names this line.
            line_number = file.line_number();
            // Makes an owned, null-terminated copy, which the %s messages need and a string_view
            // does not guarantee.
            line.assign(text);
            // Only a '#' in the very first column makes a comment; one after a blank is read as a
            // field.
            if (!line.empty() && line[0] == '#') continue;
            const std::vector<std::string> fields = split(line, " \t\n");
            // A line holding only separators gives no fields and is skipped.
            if (fields.empty()) continue;

            // The form of the line decides where its columns are.
            bool family_wide = false;
            bool has_sigmas = false;
            // Four columns are devices, mode, extraction corner and scale list. Seven are mode,
            // speed, voltage, temperature, grade revisions, extraction corner and scale list, for
            // all base devices. Nine are a device column, those seven and a sigma list.
            switch (fields.size()) {
                case 4:
                    break;
                case 7:
                    family_wide = true;
                    break;
                case 8: {
                    // Eight columns fit two forms: a device column without sigmas, or a
                    // family-wide line with them. The first id of the last column decides: if it
                    // is a recorded sigma factor, the column is a sigma list and the line is
                    // family-wide. The sigma factors must therefore be recorded before this file
                    // is parsed.
                    const std::vector<std::string> last = split(fields[7], ",");
                    family_wide = has_sigmas = !last.empty() && m_sigma_factors.contains(last.front());
                    break;
                }
                case 9:
                    has_sigmas = true;
                    break;
                default:
                    refuse(ZOLTRA::fmt_sprintf("Bad line in corner mapping: %s", line.c_str()));
            }
            // All later columns count from here. With nine columns the mode is field 1, the
            // extraction corner field 6, the scale list field 7 and the sigma list field 8; in a
            // seven-column line the first three are fields 0, 5 and 6.
            const std::size_t first = family_wide ? 0 : 1;  // the MODE column
            const std::string& mode = fields[first];
            const bool short_form = fields.size() == 4;
            const std::string& vuz = fields[short_form ? 2 : first + 5];
            const std::string& scales = fields[short_form ? 3 : first + 6];
            // A line without a sigma column gets an empty list, which goes through the same steps
            // as any other.
            const std::string sigmas = has_sigmas ? fields[first + 7] : std::string();

            std::vector<std::string> devices;
            if (family_wide) {
                // Uses the debug names, the same spelling that the buildable tuples and the
                // manager's lookups use.
                for (const DEV_DEVICE_ENUM device : base_devices) devices.emplace_back(dstr_get_debug_string(device));
            } else {
                for (const std::string& name : split(fields[0], ",")) {
                    // Checked against the base devices gathered above, so a real device of another
                    // family, or one that is not its own base, is refused as well.
                    if (!base_device_set.contains(dstr_get_dev_device_enum_by_string(name)))
                        refuse(ZOLTRA::fmt_sprintf(
                            "Device '%s' in corner mapping does not correspond to a valid base device for family '%s'!",
                            name.c_str(), family.c_str()));
                    devices.push_back(name);
                }
            }

            std::vector<std::string> corners;
            // The short form describes a device's default corner: its key is the device name
            // alone, and the buildable set plays no part.
            if (short_form) {
                for (const std::string& device : devices) {
                    if (!dstr_exists_dev_device_enum_by_string(device))
                        refuse(ZOLTRA::fmt_sprintf("Invalid device in corner mapping file %s", device.c_str()));
                    if (valid_scale_lists.count(scales) == 0) {
                        check(scale_factor_list_problem(scales));
                        // Reached only when the list has passed, since check raises otherwise;
                        // later devices and lines with the same text skip the check.
                        valid_scale_lists.insert(scales);
                    }
                    corners.push_back(device);
                }
            } else {
                const std::string& speed = fields[first + 1];
                const std::string& voltage = fields[first + 2];
                const std::string& temperature = fields[first + 3];
                // One line can cover several grade revisions: 2 devices and 3 grades give up to 6
                // corners.
                const std::vector<std::string> grades = split(fields[first + 4], ",");
                for (const std::string& device : devices) {
                    for (const std::string& grade : grades) {
                        // Runs before the buildable test, so a misspelt field is refused and not
                        // mistaken for a corner the family does not build.
                        check(velmora_corner_problem(device, speed, voltage, temperature, grade));
                        if (valid_scale_lists.count(scales) == 0) {
                            check(scale_factor_list_problem(scales));
                            valid_scale_lists.insert(scales);
                        }
                        // The map is filled only after the corners are expanded, so within the
                        // first line that uses a list this check repeats for each device and
                        // grade.
                        if (sorted_sigma_lists.count(sigmas) == 0) check(sigma_factor_list_problem(sigmas));
                        // Compares texts, not values. A temperature written "085" is a valid
                        // integer, yet it differs from the "85" in the tuple, so the corner is
                        // left out. Corners that are not built are dropped without an error, and a
                        // line may end up with none.
                        if (buildable.count({device, speed, voltage, temperature, grade}) != 0)
                            corners.push_back(device + " " + speed + " " + voltage + " " + temperature + " " + grade);
                    }
                }
            }

            // The common steps, once per line.
            if (!is_data_mode_string(mode)) refuse(ZOLTRA::fmt_sprintf("Invalid data mode string %s", mode.c_str()));
            // These steps run even when no corner is left, so a bad mode or factor list is still
            // refused and the merged factors are still recorded.
            auto list_it = merged_lists.find(scales);
            if (list_it == merged_lists.end()) {
                // Asked first so that a list without an overall factor becomes a read error naming
                // this line; create_merged_scale_factor would raise an internal error for it.
                check(merged_scale_factor_problem(scales));
                SCALE_LIST list;
                list.m_elements = get_dev_elem_scale_factor_list_from_overall(scales);
                list.m_merged = create_merged_scale_factor(scales);
                const auto merged_it = m_scale_factors.find(list.m_merged);
                if (merged_it == m_scale_factors.end())
                    refuse(ZOLTRA::fmt_sprintf("Could not find merged scale factor %s in scale factor database",
                                               list.m_merged.c_str()));
                list.m_merged_factor = merged_it->second;
                // Stored only when complete. References to elements of an unordered_map survive
                // later inserts, so the ones taken below stay valid.
                list_it = merged_lists.emplace(scales, std::move(list)).first;
            }
            const BY_KIND<std::string>& elements = list_it->second.m_elements;
            const std::string& merged = list_it->second.m_merged;
            const DSPF_DELAY_SCALE_FACTOR& merged_factor = list_it->second.m_merged_factor;
            auto sigma_it = sorted_sigma_lists.find(sigmas);
            if (sigma_it == sorted_sigma_lists.end())
                sigma_it = sorted_sigma_lists.emplace(sigmas, create_sorted_sigma_factor(sigmas)).first;
            const std::string& sorted_sigmas = sigma_it->second;

            for (const std::string& corner : corners) {
                // Generic, because the tables asked hold different value types; it is true only if
                // the corner is present and already has this line's mode.
                const auto holds_mode = [&](const auto& table) {
                    const auto it = table.find(corner);
                    return it != table.end() && it->second.contains(mode);
                };
                // A corner may appear on several lines, once per data mode: a second mode is added
                // beside the first, while the same mode again is refused. Corners of the current
                // line count too, so "D1,D1" in the device column is refused on its second turn.
                if (m_velmora_corner_to_ice_corners.contains(corner)) {
                    if (holds_mode(m_velmora_corner_to_ice_corners) ||
                        holds_mode(m_velmora_corner_to_scale_factor_ids) ||
                        holds_mode(m_velmora_corner_to_scale_factors) ||
                        holds_mode(m_velmora_corner_to_sigma_factor_ids) ||
                        holds_mode(m_velmora_corner_to_sigma_factors))
                        refuse(ZOLTRA::fmt_sprintf(
                            "We have already recorded the data mode %s for velmora corner %s at line %s", mode.c_str(),
                            corner.c_str(), line.c_str()));
                } else if (m_velmora_corner_to_scale_factor_ids.contains(corner) ||
                           m_velmora_corner_to_scale_factors.contains(corner) ||
                           m_velmora_corner_to_sigma_factor_ids.contains(corner) ||
                           m_velmora_corner_to_sigma_factors.contains(corner)) {
                    // The tables are filled together for each corner, so a corner found in another
                    // table but missing from the extraction-corner map is refused, not completed.
                    refuse(
                        ZOLTRA::fmt_sprintf("We have already recorded the Velmora corner at line: %s", line.c_str()));
                }
                msg_vdebug_impl(MSG_D_LEVEL_2, "Found corner mapping: %s %s %s", corner.c_str(), mode.c_str(),
                                vuz.c_str());
                msg_vdebug_impl(MSG_D_LEVEL_2, "Found scale  mapping: %s %s %s", corner.c_str(), mode.c_str(),
                                scales.c_str());
                msg_vdebug_impl(MSG_D_LEVEL_2, "Found scale (sorted): %s %s %s", corner.c_str(), mode.c_str(),
                                merged.c_str());
                msg_vdebug_impl(MSG_D_LEVEL_2, "Found sigma  mapping: %s %s %s", corner.c_str(), mode.c_str(),
                                sigmas.c_str());
                msg_vdebug_impl(MSG_D_LEVEL_2, "Found sigma (sorted): %s %s %s", corner.c_str(), mode.c_str(),
                                sorted_sigmas.c_str());

                // The first mode of a corner creates its inner map. These five tables must always
                // get the same corner and mode keys, because the duplicate test above asks all of
                // them.
                m_velmora_corner_to_ice_corners[corner][mode] = vuz;
                m_velmora_corner_to_scale_factor_ids[corner][mode] = merged;
                m_velmora_corner_to_scale_factors[corner][mode] = merged_factor;
                m_velmora_corner_to_sigma_factor_ids[corner][mode] = sorted_sigmas;
                // A list such as "s1,s2", or an empty one, need not have a factor recorded under
                // its sorted text. A default factor is added then, so the find on the next
                // statement always succeeds.
                if (!m_sigma_factors.contains(sorted_sigmas))
                    m_sigma_factors.insert_impl(sorted_sigmas, DSPF_SIGMA_FACTOR());
                m_velmora_corner_to_sigma_factors[corner][mode] = m_sigma_factors.find(sorted_sigmas)->second;

                // A list without element factors leaves no entry for this corner and mode in the
                // two per-element tables, so readers of those tables must allow for a missing key.
                for (const auto& [dev_elem, scale_id] : elements) {
                    const auto scale_it = m_scale_factors.find(scale_id);
                    if (scale_it == m_scale_factors.end())
                        refuse(ZOLTRA::fmt_sprintf(
                            "Could not find merged dev elem scale factor %s in scale factor database",
                            scale_id.c_str()));
                    // The per-element tables are filled only when both databases know the merged
                    // id and agree on its element.
                    const auto elem_it = m_scale_factor_id_to_dev_elem.find(scale_id);
                    if (elem_it == m_scale_factor_id_to_dev_elem.end())
                        refuse(ZOLTRA::fmt_sprintf(
                            "Could not find merged dev elem scale factor %s in dev elem scale factor database",
                            scale_id.c_str()));
                    // A factor id of the file that spells a merged id ("a,b") may
                    // name a factor of another element.
                    if (dev_elem != elem_it->second) refuse("dev_elem == m_scale_factor_id_to_dev_elem[scale_id]");
                    m_velmora_corner_to_scale_factor_ids_by_dev_elem[corner][mode][dev_elem] = scale_id;
                    m_velmora_corner_to_scale_factors_by_dev_elem[corner][mode][dev_elem] = scale_it->second;
                }
            }
        }
        // A line past the limit, or a read that failed.
        if (!file.ok()) {
            // The loop ends in the same way at the end of the file and on a failure. A failing
            // line never reaches the loop body, so its number is fetched here before refusing.
            line_number = file.line_number();
            refuse(file.state() == FIO_TEXT_FILE::STATE::READ_FAILED ? "read failed: " + file.reason() : file.reason());
        }
    } catch (const MSG_READ_ERROR_EXCEPTION&) {
        // Written here as well as in the exception, so the place is reported even if a caller
        // drops the error text.
        std::cerr << "Error in " << path << " at line " << line_number << std::endl;
        // Every table listed in the snapshots is put back, so a caller that handles the read error
        // can go on with the manager as it was before this file.
        m_velmora_corner_to_ice_corners = ice_corners;
        m_velmora_corner_to_scale_factor_ids = scale_factor_ids;
        m_velmora_corner_to_scale_factor_ids_by_dev_elem = scale_factor_ids_by_dev_elem;
        m_velmora_corner_to_sigma_factor_ids = sigma_factor_ids;
        m_scale_factors = scale_factors;
        m_velmora_corner_to_scale_factors = corner_scale_factors;
        m_velmora_corner_to_scale_factors_by_dev_elem = corner_scale_factors_by_dev_elem;
        m_sigma_factors = sigma_factors;
        m_velmora_corner_to_sigma_factors = corner_sigma_factors;
        m_scale_factor_id_to_dev_elem = id_to_dev_elem;
        // Passes on the same exception object, with its message unchanged.
        throw;
    } catch (...) {
        // Other exceptions, such as internal errors, also get the file and line named and then
        // pass on; the snapshots are restored only for read errors.
        std::cerr << "Error in " << path << " at line " << line_number << std::endl;
        throw;
    }
    DSPF_CHECK(output_path != nullptr && *output_path != '\0', "PDB filename not specified");
    PDB_ARCHIVE archive;
    // Opened only now, so a refused file does not touch an archive already at that path.
    archive.open(output_path);
    // On by default, so the archive is written uncompressed unless the setting is turned off, in
    // which case it is compressed with LZMA.
    const bool plain = cfg_is_on("disable_lzma_compression", true);
    // The writer takes the address of a pointer to the object, and the address of "this" cannot be
    // taken, so a named copy is needed.
    const DSPF_DELAY_CORNER_MANAGER* self = this;
    pdb_write_ptr(archive, "", ".ddb",
                  &pdb_xfr_ptr_func<PDB_SEGMENT_TEMPLATE<PDB_DDB_SEG_BASE>, DSPF_DELAY_CORNER_MANAGER>, &self, 0,
                  plain ? 9 : 7, plain ? CLW_COMPRESSION_NONE : CLW_COMPRESSION_LZMA);
    dump_corner_mapping_debug();
    archive.close();
}

// Reads only the four id maps, not the factor values beside them. It works equally on a freshly
// parsed manager and on a loaded one.
void DSPF_DELAY_CORNER_MANAGER::dump_corner_mapping_debug() const {
    msg_vdebug_impl(MSG_D_LEVEL_2, "Dumping Velmora corner to VUZ corner mapping:");
    for (const auto& [corner, modes] : m_velmora_corner_to_ice_corners)
        for (const auto& [mode, vuz] : modes)
            msg_vdebug_impl(MSG_D_LEVEL_2, "\tCorner: %s,%s -> %s", corner.c_str(), mode.c_str(), vuz.c_str());
    msg_vdebug_impl(MSG_D_LEVEL_2, "Dumping Velmora corner to scale factors mapping:");
    for (const auto& [corner, modes] : m_velmora_corner_to_scale_factor_ids)
        for (const auto& [mode, id] : modes)
            msg_vdebug_impl(MSG_D_LEVEL_2, "\tScale : %s,%s -> %s", corner.c_str(), mode.c_str(), id.c_str());
    msg_vdebug_impl(MSG_D_LEVEL_2, "Dumping Velmora corner to dev elem scale factors mapping:");
    for (const auto& [corner, modes] : m_velmora_corner_to_scale_factor_ids_by_dev_elem)
        for (const auto& [mode, elements] : modes)
            for (const auto& [dev_elem, id] : elements) {
                // An element must lie above zero and below the generic element: if the generic
                // value were 50, 1 to 49 would pass, while 0 and 50 would be internal errors. The
                // test comes before the name lookup and does not depend on the debug level, so a
                // bad element is reported even when nothing is printed.
                if (dev_elem == 0 || dev_elem >= dsym_get_generic_dev_element_enum())
                    DSPF_FAIL(ZOLTRA::fmt_sprintf("Invalid element %d", static_cast<int>(dev_elem)));
                msg_vdebug_impl(MSG_D_LEVEL_2, "\tScale : %s,%s,%s -> %s", corner.c_str(), mode.c_str(),
                                dsym_enum_to_symbol(dev_elem).cname(), id.c_str());
            }
    msg_vdebug_impl(MSG_D_LEVEL_2, "Dumping Velmora corner to sigma factors mapping:");
    for (const auto& [corner, modes] : m_velmora_corner_to_sigma_factor_ids)
        for (const auto& [mode, id] : modes)
            msg_vdebug_impl(MSG_D_LEVEL_2, "\tSigma : %s,%s -> %s", corner.c_str(), mode.c_str(), id.c_str());
}
