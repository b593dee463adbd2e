// The delay corner manager's factor files and merged factors: the readers of
// the scale-factor and sigma-factor files, the checks of the id lists the
// corner-mapping file names, and the merged factors recorded for those lists.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <map>
#include <memory>
#include <stdexcept>
#include <string_view>
#include <vector>

#include "ddb/dspf/dspf_check.h"
#include "ddb/dspf/dspf_delay_corner_manager.h"
#include "ddb/dspf/dspf_read_error.h"
#include "ktl/ktl_tokenizer.h"
#include "platform/gen/gen_number.h"
#include "platform/dev/dsym.h"
#include "platform/fio/fio_text_file.h"
#include "platform/gen/gen_string.h"
#include "platform/msg/msg_read_error.h"
#include "platform/msg/msg_vdebug_impl.h"
#include "platform/zoltra/zoltra_fmt.h"

// Reads the scale and sigma factor files into the manager's maps, then checks and merges the id
// lists that refer to them. A scale factor's value goes into m_scale_factors, and its id also goes
// into either the class map (a blanket factor) or the element map. The merging methods rely on
// that split to pull the blanket ids and the per-element ids out of one mixed list. The files
// therefore have to be parsed before lists are checked or merged. Merged factors are recorded
// under their sorted, comma-joined ids, so a later list with the same ids reuses them.
#define DSPF_SOURCE_UNIT "ddb/dspf/dspf_delay_corner_factors"

namespace {

// Fields of a line, split at blanks with empty fields dropped.
std::vector<std::string> split_fields(const std::string& line) {
    // Built on the first call and reused afterwards, since this runs for each line that is not a
    // comment.
    static const KTL_TOKENIZER tokenizer(" \t\n", false, "", "", "", false);
    std::vector<std::string> fields;
    tokenizer.tokenize(line, fields);
    return fields;
}

// Ids of a comma-separated list; empty items are dropped.
std::vector<std::string> split_list(const std::string& list) {
    static const KTL_TOKENIZER tokenizer(",", false, "", "", "", false);
    std::vector<std::string> ids;
    tokenizer.tokenize(list, ids);
    return ids;
}

// Gives a set of ids one spelling whatever order it was written in: "b,a" and "a,b" both become
// "a,b". Duplicates are kept, so "a,a" stays a different id from "a". The vector is taken by
// value, which leaves the caller's order alone.
std::string join_sorted(std::vector<std::string> ids) {
    std::sort(ids.begin(), ids.end());
    std::string joined;
    for (std::size_t i = 0; i < ids.size(); ++i) {
        if (i != 0) joined += ',';
        joined += ids[i];
    }
    return joined;
}

// The line being read, for its refusal: the read error naming the file
// and the line.
class LINE_PLACE {
  public:
    // Keeps a reference, so the place must not outlive the file. The line number is fetched at
    // refusal time, which lets one object serve the whole file.
    LINE_PLACE(const FIO_TEXT_FILE& file) : m_file(file) {}
    [[noreturn]] void refuse(const std::string& text) const {
        dspf_line_failed(m_file.path(), m_file.line_number(), text);
    }
    // std::stof of a value field: its leading number, as stof reads it; a
    // field that starts with no number, or one out of the float range, is
    // refused.
    float number(const std::string& field) const {
        // Text after the number is accepted, so "1.5x" gives 1.5. Sign and NaN are left to the
        // callers to check.
        const GEN_NUMBER<float> n = gen_parse_number<float>(field, gen_number_rules_sto());
        if (n.m_status == GEN_NUMBER_STATUS::NO_NUMBER) {
            refuse("stof: \"" + fio_text_excerpt(field) + "\" is not a number");
        }
        if (n.m_status == GEN_NUMBER_STATUS::OUT_OF_RANGE) {
            refuse("stof: \"" + fio_text_excerpt(field) + "\" is out of the float range");
        }
        return n.m_value;
    }

  private:
    const FIO_TEXT_FILE& m_file;
};

// Reads `path` line by line (a last line without a newline included) and
// hands each line to `on_line` with its place. A file that does not open or
// does not read to its end (a line past 1 MiB, a failed read) is refused
// with the read error naming it.
template <class ON_LINE>
void for_each_line(const char* path, ON_LINE on_line) {
    // A null path becomes an empty one, as a string must not be built from a null pointer.
    FIO_TEXT_FILE file{FIO_PATH(path != nullptr ? path : "")};
    if (!file.is_open()) dspf_open_failed(file.path(), file.reason());
    const LINE_PLACE place(file);
    std::string_view text;
    std::string line;
    while (file.read_line(text)) {
        line.assign(text);
        on_line(line, place);
    }
    // The loop ends in the same way at the end of the file and at a failure. This test tells them
    // apart, so a file that broke off midway is not taken for a shorter complete one.
    if (!file.ok()) {
        place.refuse(file.state() == FIO_TEXT_FILE::STATE::READ_FAILED ? "read failed: " + file.reason()
                                                                       : file.reason());
    }
}

// NaN needs its own test: it compares false with everything, so the test below zero would let it
// through.
bool is_negative_or_nan(float value) { return std::isnan(value) || value < 0.0f; }

// The keywords get_scale_class_from_string knows.
bool is_scale_class(const std::string& keyword) {
    // Checked ahead of get_scale_class_from_string so that an unknown keyword is refused with file
    // and line. The match is case-sensitive, and a class added there has to be added here too.
    for (const char* name : {"PSIJ", "EOL", "ODV", "DEV_ELEM", "OTHER"}) {
        if (keyword == name) return true;
    }
    return false;
}

// Shared by the parser's refusal and by the internal error in add_scale_factor, so both report the
// same text.
std::string duplicate_scale_factor(const std::string& id) {
    return ZOLTRA::fmt_sprintf(
        "Scaling factor %s has already been recorded. Cannot have two scaling factors with the same name", id.c_str());
}

}  // namespace

// Reads lines of the form class, id and 16 values, or DEV_ELEM, element name, id and 16 values.
// The factors are added to those already recorded, so an id must also be new across files read
// earlier. A refused file leaves the maps as they were before the call.
void DSPF_DELAY_CORNER_MANAGER::parse_scale_factors(const char* path) {
    msg_vdebug_impl(MSG_D_LEVEL_2, "Parsing scale factor file %s", path);
    const auto read_line = [this](const std::string& line, const LINE_PLACE& place) {
        // Only a '#' in the first column marks a comment; after leading blanks it is parsed as a
        // field.
        if (!line.empty() && line[0] == '#') return;
        const std::vector<std::string> fields = split_fields(line);
        if (fields.empty()) return;
        // 18 fields are class, id and 16 values; 19 have the element name in addition. Which count
        // fits the class is checked further down.
        if (fields.size() != 18 && fields.size() != 19)
            place.refuse(ZOLTRA::fmt_sprintf("Bad line in scale factor file: %s", line.c_str()));
        if (!is_scale_class(fields[0]))
            place.refuse(ZOLTRA::fmt_sprintf("Invalid scaling class %s", fields[0].c_str()));
        const TRD_SCALE_CLASS scale_class = get_scale_class_from_string(fields[0]);
        // Stays zero for the blanket classes, where add_scale_factor does not use it.
        DEV_ELEMENT_ENUM dev_elem = static_cast<DEV_ELEMENT_ENUM>(0);
        std::size_t id_field = 1;
        if (scale_class == TRD_SCALE_CLASS_DEV_ELEM) {
            if (fields.size() != 19) place.refuse("string_parts.size() == 19");
            std::string name = fields[1];
            // Element names are matched in upper case, so the file may write them in either case.
            // The refusal below quotes the spelling of the file.
            gen_toupper(name);
            const KSYM symbol =
                KSYM::get(KSYM_SCOPED_SYMBOL<DEV_LOCATION_ELEMENT_NAMESPACE>::get_namespace_symbol(), name);
            boost::optional<DEV_ELEMENT_ENUM> element;
            if (!symbol.is_null())
                element = dsym_symbol_to_enum(KSYM_SCOPED_SYMBOL<DEV_LOCATION_ELEMENT_NAMESPACE>(symbol));
            // An unknown name, a symbol without an enum value and the enum value 0 are refused
            // alike.
            if (!element || *element == 0) place.refuse(ZOLTRA::fmt_sprintf("no dev elem for %s", fields[1].c_str()));
            dev_elem = *element;
            id_field = 2;
        } else if (fields.size() != 18) {
            place.refuse("scale_class == TRD_SCALE_CLASS::TRD_SCALE_CLASS_DEV_ELEM");
        }

        // The file's columns: cell and wire as rise max, rise min, fall max,
        // fall min; capacitance and transition time as max rise, max fall,
        // min rise, min fall.
        float v[16];
        for (int i = 0; i < 16; ++i) {
            // The values start right after the id: fields 2 to 17 for a blanket class, 3 to 18 for
            // DEV_ELEM.
            v[i] = place.number(fields[id_field + 1 + static_cast<std::size_t>(i)]);
            if (is_negative_or_nan(v[i]))
                place.refuse(ZOLTRA::fmt_sprintf("Scaling factors cannot be negative: %s", line.c_str()));
        }
        // The constructor takes both maxima before the minima, so the middle two cell and wire
        // columns change places: cell columns 1.2 0.9 1.1 0.8 are passed as 1.2, 1.1, 0.9, 0.8.
        // The last two groups are already in that order, but transition time, last in the file,
        // goes ahead of capacitance.
        const DSPF_DELAY_SCALE_FACTOR factor(v[0], v[2], v[1], v[3],      // cell
                                             v[4], v[6], v[5], v[7],      // wire
                                             v[12], v[13], v[14], v[15],  // transition time
                                             v[8], v[9], v[10], v[11]);   // capacitance
        // Tested here although add_scale_factor tests it too: this way a duplicate is a read error
        // with its line, which the catch below can undo, and not an internal error.
        if (m_scale_factors.contains(fields[id_field])) place.refuse(duplicate_scale_factor(fields[id_field]));
        add_scale_factor(fields[id_field], factor, scale_class, dev_elem);
    };
    // What a refused file had recorded is dropped again.
    const auto scale_factors = m_scale_factors;
    // The three maps are saved and restored together; otherwise an id could keep a class or an
    // element without having a factor.
    const auto id_to_class = m_scale_factor_id_to_class;
    const auto id_to_dev_elem = m_scale_factor_id_to_dev_elem;
    try {
        for_each_line(path, read_line);
    } catch (const MSG_READ_ERROR_EXCEPTION&) {
        m_scale_factors = scale_factors;
        m_scale_factor_id_to_class = id_to_class;
        m_scale_factor_id_to_dev_elem = id_to_dev_elem;
        throw;
    }
    dump_scale_factors();
}

void DSPF_DELAY_CORNER_MANAGER::add_scale_factor(const std::string& id, const DSPF_DELAY_SCALE_FACTOR& factor,
                                                 TRD_SCALE_CLASS scale_class, DEV_ELEMENT_ENUM dev_elem) {
    if (m_scale_factors.contains(id)) DSPF_FAIL(duplicate_scale_factor(id));
    m_scale_factors.insert_impl(id, factor);
    // An id goes into exactly one of these two maps. Being in the class map is what makes it a
    // blanket factor for create_merged_scale_factor, and being in the element map is what makes it
    // count for a single element kind.
    if (scale_class == TRD_SCALE_CLASS_DEV_ELEM) {
        m_scale_factor_id_to_dev_elem[id] = dev_elem;
    } else {
        m_scale_factor_id_to_class[id] = scale_class;
    }
}

// Works like the scale factor reader, with four fields to a line: class, id, number of sigmas,
// sigma. A refused file is undone in the same way.
void DSPF_DELAY_CORNER_MANAGER::parse_sigma_factors(const char* path) {
    msg_vdebug_impl(MSG_D_LEVEL_2, "Parsing sigma factor file %s", path);
    const auto read_line = [this](const std::string& line, const LINE_PLACE& place) {
        if (!line.empty() && line[0] == '#') return;
        const std::vector<std::string> fields = split_fields(line);
        if (fields.empty()) return;
        if (fields.size() != 4) place.refuse(ZOLTRA::fmt_sprintf("Bad line in sigma factor file: %s", line.c_str()));
        if (fields[0] != "RANDOM" && fields[0] != "SPATIAL")
            place.refuse(ZOLTRA::fmt_sprintf("Invalid sigma class %s", fields[0].c_str()));
        const TRD_SIGMA_CLASS sigma_class = get_sigma_class_from_string(fields[0]);
        const std::string& id = fields[1];
        const float num_sigma = place.number(fields[2]);
        const float sigma = place.number(fields[3]);
        if (is_negative_or_nan(num_sigma) || is_negative_or_nan(sigma))
            place.refuse(ZOLTRA::fmt_sprintf("Sigma factors cannot be negative: %s", line.c_str()));
        if (m_sigma_factors.contains(id))
            place.refuse(ZOLTRA::fmt_sprintf(
                "Sigma factor %s has already been recorded. Cannot have two sigma factors with the same name",
                id.c_str()));
        // The constructor takes sigma first, the reverse of the file: "RANDOM r1 3 0.05" is stored
        // as DSPF_SIGMA_FACTOR(0.05, 3).
        m_sigma_factors.insert_impl(id, DSPF_SIGMA_FACTOR(sigma, num_sigma));
        m_sigma_factor_id_to_class[id] = sigma_class;
    };
    // Both maps are saved, since a line that passes its checks is recorded at once and a later
    // line may still be refused.
    const auto sigma_factors = m_sigma_factors;
    const auto id_to_class = m_sigma_factor_id_to_class;
    try {
        for_each_line(path, read_line);
    } catch (const MSG_READ_ERROR_EXCEPTION&) {
        m_sigma_factors = sigma_factors;
        m_sigma_factor_id_to_class = id_to_class;
        throw;
    }
    dump_sigma_factors();
}

// Returns the problem as text, empty when there is none, so the caller decides how to report it.
// Only the first unknown id is named: with just "a" recorded, the list "a,b,c" reports "b".
// Whether a blanket factor is among the ids is left to merged_scale_factor_problem.
std::string DSPF_DELAY_CORNER_MANAGER::scale_factor_list_problem(const std::string& list) const {
    const std::vector<std::string> ids = split_list(list);
    if (ids.empty())
        return ZOLTRA::fmt_sprintf("Every Velmora corner must use at least 1 scaling factor. Can be 1.0 %s",
                                   list.c_str());
    for (const std::string& id : ids) {
        if (!m_scale_factors.contains(id))
            return ZOLTRA::fmt_sprintf("No scale factor found for %s in list: %s", id.c_str(), list.c_str());
    }
    return std::string();
}

// An empty list is valid here, unlike a list of scale factors.
std::string DSPF_DELAY_CORNER_MANAGER::sigma_factor_list_problem(const std::string& list) const {
    for (const std::string& id : split_list(list)) {
        if (!m_sigma_factors.contains(id))
            return ZOLTRA::fmt_sprintf("No sigma factor found for %s in list: %s", id.c_str(), list.c_str());
    }
    return std::string();
}

// For callers to whom a bad list is an internal error; the text is the one
// scale_factor_list_problem gives.
void DSPF_DELAY_CORNER_MANAGER::assert_valid_scale_factor_list(const std::string& list) const {
    const std::string problem = scale_factor_list_problem(list);
    if (!problem.empty()) DSPF_FAIL(problem);
}

void DSPF_DELAY_CORNER_MANAGER::assert_valid_sigma_factor_list(const std::string& list) const {
    const std::string problem = sigma_factor_list_problem(list);
    if (!problem.empty()) DSPF_FAIL(problem);
}

// One blanket id is enough, and ids that are not recorded at all go unnoticed here. The existence
// check belongs to scale_factor_list_problem.
std::string DSPF_DELAY_CORNER_MANAGER::merged_scale_factor_problem(const std::string& list) const {
    for (const std::string& id : split_list(list)) {
        if (m_scale_factor_id_to_class.contains(id)) return std::string();
    }
    return ZOLTRA::fmt_sprintf("No blanket scale factor. This is required, it can be 1.0. Bad scale factor list: %s",
                               list.c_str());
}

// The columns are not in the file's order: wire comes before cell, and each group runs max rise,
// min rise, max fall, min fall. Allow for that when comparing the dump with a factor file.
void DSPF_DELAY_CORNER_MANAGER::dump_scale_factors() const {
    msg_vdebug_impl(MSG_D_LEVEL_2, "Dumping Original Scale Factors:");
    int index = 0;
    for (const auto& [id, f] : m_scale_factors) {
        msg_vdebug_impl(
            MSG_D_LEVEL_2, "\t%d: %s -> %f %f %f %f %f %f %f %f %f %f %f %f %f %f %f %f", index++, id.c_str(),
            double(f.m_max_rise_wire_scale), double(f.m_min_rise_wire_scale), double(f.m_max_fall_wire_scale),
            double(f.m_min_fall_wire_scale), double(f.m_max_rise_cell_scale), double(f.m_min_rise_cell_scale),
            double(f.m_max_fall_cell_scale), double(f.m_min_fall_cell_scale), double(f.m_max_rise_cap_scale),
            double(f.m_min_rise_cap_scale), double(f.m_max_fall_cap_scale), double(f.m_min_fall_cap_scale),
            double(f.m_max_transition_time_rise_scale), double(f.m_min_transition_time_rise_scale),
            double(f.m_max_transition_time_fall_scale), double(f.m_min_transition_time_fall_scale));
    }
}

// Prints the number of sigmas before sigma, as the file has them.
void DSPF_DELAY_CORNER_MANAGER::dump_sigma_factors() const {
    msg_vdebug_impl(MSG_D_LEVEL_2, "Dumping Original Sigma Factors:");
    int index = 0;
    for (const auto& [id, f] : m_sigma_factors) {
        msg_vdebug_impl(MSG_D_LEVEL_2, "\t%d: %s -> %f %f", index++, id.c_str(), double(f.get_num_sigma()),
                        double(f.get_sigma()));
    }
}

// Merges the blanket factors of a list and returns the id of the result. With "b,e1,a", where e1
// belongs to an element, the blanket ids are b and a, and the result is recorded as "a,b". The
// element ids are dropped here and handled by get_dev_elem_scale_factor_list_from_overall.
std::string DSPF_DELAY_CORNER_MANAGER::create_merged_scale_factor(const std::string& list) {
    std::vector<std::string> overall;
    for (const std::string& id : split_list(list)) {
        if (m_scale_factor_id_to_class.contains(id)) overall.push_back(id);
    }
    // Without a blanket id there is nothing to start the merge from, and front() below needs at
    // least one.
    if (overall.empty()) DSPF_FAIL(merged_scale_factor_problem(list));
    // Sorting the ids themselves, besides the joined name, makes the factors merge in the same
    // order however the list was written.
    std::sort(overall.begin(), overall.end());
    const std::string merged_id = join_sorted(overall);
    msg_vdebug_impl(MSG_D_LEVEL_2, "Sorted the scale factor list:%s -> %s", list.c_str(), merged_id.c_str());
    // A list with one blanket id also ends here, because that id is its own merged id and is
    // already recorded.
    if (m_scale_factors.contains(merged_id)) {
        msg_vdebug_impl(MSG_D_LEVEL_2, "No need for new merged scale factor. Have already recorded %s",
                        merged_id.c_str());
        return merged_id;
    }
    msg_vdebug_impl(MSG_D_LEVEL_2, "Creating new merged scale factor with ID: %s", merged_id.c_str());
    // Every member is an overall factor, so it is in m_scale_factors.
    DSPF_DELAY_SCALE_FACTOR merged = m_scale_factors.find(overall.front())->second;
    for (std::size_t i = 1; i < overall.size(); ++i)
        merged.merge_two_scale_factors(m_scale_factors.find(overall[i])->second);
    // Recorded as a factor only, not in the class map. The joined id contains commas, so
    // split_list could not return it as a single id anyway.
    m_scale_factors.insert_impl(merged_id, merged);
    return merged_id;
}

// Does for each element kind what create_merged_scale_factor does for the blanket factors. With
// "x2,g,x1,y1", where g is blanket, x1 and x2 share one element and y1 has another, the result
// maps the first element to "x1,x2" and the second to "y1". A list without element factors gives
// an empty result.
DSPF_DELAY_CORNER_MANAGER::BY_KIND<std::string> DSPF_DELAY_CORNER_MANAGER::get_dev_elem_scale_factor_list_from_overall(
    const std::string& list) {
    // Groups by element, in the element's value order (the groups are
    // independent, so the order only fixes the debug output).
    std::map<DEV_ELEMENT_ENUM, std::vector<std::string>> groups;
    for (const std::string& id : split_list(list)) {
        const auto it = m_scale_factor_id_to_dev_elem.find(id);
        // Blanket ids, and ids that are not recorded, are not in this map and are skipped.
        if (it != m_scale_factor_id_to_dev_elem.end()) groups[it->second].push_back(id);
    }
    BY_KIND<std::string> result;
    for (auto& [dev_elem, ids] : groups) {
        std::sort(ids.begin(), ids.end());
        const std::string merged_id = join_sorted(ids);
        msg_vdebug_impl(MSG_D_LEVEL_2, "Sorted the dev elem scale factor list for %s: %s -> %s",
                        dsym_enum_to_symbol(dev_elem).cname(), list.c_str(), merged_id.c_str());
        // True for a group of one id as well, so only groups of two or more create a factor.
        if (m_scale_factors.contains(merged_id)) {
            msg_vdebug_impl(MSG_D_LEVEL_2, "No need for new merged dev elem scale factor. Have already recorded %s",
                            merged_id.c_str());
        } else {
            // The ids were taken from the element map, so this check holds only as long as both
            // maps are kept in step.
            const auto scale_it = m_scale_factors.find(ids.front());
            DSPF_CHECK(scale_it != m_scale_factors.end(), "scale_it != m_scale_factors.end()");
            DSPF_DELAY_SCALE_FACTOR merged = scale_it->second;
            for (std::size_t i = 1; i < ids.size(); ++i) {
                const auto scale_it_2 = m_scale_factors.find(ids[i]);
                DSPF_CHECK(scale_it_2 != m_scale_factors.end(), "scale_it_2 != m_scale_factors.end()");
                merged.merge_two_scale_factors(scale_it_2->second);
            }
            msg_vdebug_impl(MSG_D_LEVEL_2, "Creating new dev elem merged scale factor with ID: %s %s",
                            merged_id.c_str(), merged.str().c_str());
            m_scale_factors.insert_impl(merged_id, merged);
            // Unlike a blanket merge, the new id is also entered under its element, which keeps
            // the two maps in step for it.
            m_scale_factor_id_to_dev_elem[merged_id] = dev_elem;
        }
        // Set for reused and newly made factors alike, so each element named by the list gets an
        // id.
        result[dev_elem] = merged_id;
    }
    return result;
}

// Only puts the ids in order; no sigma values are combined and nothing is recorded. For a list of
// two or more ids the result is the sorted spelling, so "s2,s1" gives "s1,s2".
std::string DSPF_DELAY_CORNER_MANAGER::create_sorted_sigma_factor(const std::string& list) const {
    const std::vector<std::string> ids = split_list(list);
    // Nothing to sort, so the text comes back as it was written.
    if (ids.size() <= 1) {
        msg_vdebug_impl(MSG_D_LEVEL_2, "No need for merged sigma factor. Zero or one in list: %s", list.c_str());
        return list;
    }
    const std::string sorted = join_sorted(ids);
    msg_vdebug_impl(MSG_D_LEVEL_2, "Sorted the sigma factor list:%s -> %s", list.c_str(), sorted.c_str());
    // Affects the debug output only; the sorted id is returned either way.
    if (m_sigma_factors.contains(sorted))
        msg_vdebug_impl(MSG_D_LEVEL_2, "No need for new merged sigma factor. Have already recorded %s", sorted.c_str());
    return sorted;
}

// True when the whole text is one decimal number with an optional sign: "12" and "-5" pass, "12a"
// and the empty text do not.
bool DSPF_DELAY_CORNER_MANAGER::is_integer(const std::string& text) {
    if (text.empty()) return false;
    const char first = text[0];
    // strtol skips leading blanks, so without this test " 12" would pass as well.
    if (first != '+' && first != '-' && (first < '0' || first > '9')) return false;
    const GEN_NUMBER<long> value = gen_parse_number<long>(text, gen_number_rules_strtol());
    // A negative value only writes the debug line; the result still depends on the length alone.
    if (value.m_value < 0) msg_vdebug_impl(MSG_D_LEVEL_2, "is_integer failed");
    // The parse stops at the first character that does not belong to the number. For "12a" it uses
    // 2 of 3 characters, so the answer is false.
    return value.m_used == text.size();
}
