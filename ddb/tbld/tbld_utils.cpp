/*
 * Turns a timing-builder CSV table into a map from corner key to the data rows that select it, and
 * holds helpers the archive loaders share. Key cells are regular expressions: compile_selector has
 * read_selector rewrite the text, gives the result to the engine and puts a refusal into words,
 * while SELECTOR_CACHE keeps what one table read has compiled or matched. parse_input_file applies
 * those selectors to the device's corner sets. PART_FILTER decides whether a key fits the current
 * part, fill_instance runs the load steps in their order, and TBLD_CORNER converts keys to text
 * and back.
 */
#include "ddb/tbld/tbld_utils.h"

#include <boost/algorithm/string/classification.hpp>
#include <boost/algorithm/string/split.hpp>
#include <boost/algorithm/string/trim.hpp>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <optional>
#include <ostream>
#include <utility>

#include "ktl/ktl_regexp.h"
#include "platform/gen/gen_number.h"
#include "platform/dev/dev_family_manager.h"
#include "platform/dev/dmgr_utility.h"
#include "platform/dev/dstr.h"
#include "platform/dev/dsym.h"
#include "platform/msg/msg_vdebug_impl.h"
#include "platform/msg/velmora_error.h"
#include "platform/zoltra/zoltra_fmt.h"
#include "tsm/tdb/tdb_timing_model.h"
#include "ddb/tbld/tbld_check.h"

#define TBLD_SOURCE_UNIT "ddb/tbld/tbld_utils"

// Off by default, so PART_FILTER::apply drops keys whose timing model is not valid for a specific
// current part.
CFG_INI_BOOL TBLD_CORNER::s_allow_hidden_speedgrades("sta_allow_hidden_speedgrades", false);

namespace TBLD_UTILS {

// Compared with a whole cell in update_regexes, so "^" repeats the cell above while "^.*" is still
// an expression.
const std::string REUSE_CHAR = "^";
const std::string DELIM_CHAR = ",";
// The column names must stay upper case: parse_input_file upper-cases the header line before it
// compares them.
const std::string DEV_ID = "DEVICE";
const std::string SPEED_ID = "SPEEDGRADE";
const std::string VOLT_ID = "VOLTAGE";
const std::string TEMP_ID = "TEMPERATURE";
const std::string GRADE_ID = "GRADE REVISION";

// The function-local static is built on the first call, so the code is ready even for a caller
// that runs during static initialisation. The three inserts are filled in the order file, line,
// reason.
const VELMORA_ERRC& table_errc() {
    static const VELMORA_ERRC s_code(0, "Timing-builder table \"%1!s!\", line %2!s!: %3!s!");
    return s_code;
}

// Must not return: compile_selector relies on the throw, or it would go on to build a SELECTOR
// around a refused or null expression.
void throw_table_error(const std::string& file, int line, const std::string& what) {
    throw VELMORA_EXCEPTION(velmora_make_error(table_errc(), file, line, what));
}

std::string to_upper(std::string text) {
    // The cast to unsigned char is needed because std::toupper is undefined for negative values,
    // which a plain char above 127 can have. to_lower does the same.
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

std::string to_lower(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

std::string trim(const std::string& text) { return boost::algorithm::trim_copy(text); }

// Keeps empty pieces, so a piece's index is its column number: "a,,b" gives "a", "" and "b". An
// empty text gives one empty piece, not none.
std::vector<std::string> split(const std::string& text, char separator) {
    std::vector<std::string> pieces;
    boost::algorithm::split(pieces, text, [separator](char c) { return c == separator; });
    return pieces;
}

// Compares spelling, not meaning: "(.*)" also matches everything but is not recognised, so as a
// GRADE REVISION cell it is matched against the revision names instead of giving the ALL revision.
bool is_match_all(const std::string& cell) { return cell == ".*" || cell == "^.*$" || cell == "^.*" || cell == ".*$"; }

namespace {

// What reading a selector found out about it before the engine saw it.
struct SELECTOR_TEXT {
    std::string m_pattern;          // the pattern the engine compiles
    const char* m_error = nullptr;  // the reason the selector is refused, or null
    // Set for "\1" to "\9" outside brackets. It only chooses the wording in refusal_text; the
    // refusal itself comes from the engine option that compile_selector sets.
    bool m_back_reference = false;
    bool m_trailing_escape = false;
};

// Stands for a missing upper count, as in "*" or "{2,}". Written counts are capped well below it,
// so the two cannot be confused.
constexpr std::size_t s_unbounded = std::numeric_limits<std::size_t>::max();
const char* const s_paren_text = "Mismatched '(' and ')' in regular expression";
const char* const s_brace_range_text = "Invalid range in '{}' in regular expression";

// Prepares a selector for the engine, keeping the reading tables have always
// had (ECMAScript as the C++ standard library reads it):
// - Stacked quantifiers ("W**", "a+?*") are accepted, each applying to the
//   quantified term before it. Counts of 0/1 to 1/unbounded compose into one
//   quantifier ("W**" is "W*"), so the match takes no nested backtracking;
//   other stacks nest the term in a group.
// - "[]" is the class of no character and "[^]" that of every one.
// - A '{' outside a bracket must open a well-formed count ("{n}", "{n,}",
//   "{n,m}" with n <= m); "(?" only opens "(?:", "(?=" or "(?!".
SELECTOR_TEXT read_selector(const std::string& expression) {
    // One pass from left to right: i walks the expression while `out` grows, and the two drift
    // apart once something is rewritten. `atom` and `quantifier` are therefore offsets into `out`,
    // never into the expression.
    SELECTOR_TEXT text;
    std::string& out = text.m_pattern;
    out.reserve(expression.size());
    std::vector<std::size_t> open_groups;
    std::size_t atom = std::string::npos;        // where the last quantifiable term starts in `out`
    std::size_t quantifier = std::string::npos;  // where the quantifier after it starts
    std::size_t low = 0, high = 0;               // the counts of that quantifier
    const std::size_t n = expression.size();
    std::size_t i = 0;
    // Marks a new repeatable term and forgets the quantifier of the previous one, so the next
    // quantifier is written as it stands instead of being composed.
    auto term = [&](std::size_t begin) {
        atom = begin;
        quantifier = std::string::npos;
    };
    while (i < n) {
        const char c = expression[i];
        std::size_t q_low = 0, q_high = 0;
        // One past the quantifier's last character; the brace branch moves it behind the '}'.
        std::size_t q_end = i + 1;
        bool is_quantifier = true;
        if (c == '*') {
            q_high = s_unbounded;
        } else if (c == '+') {
            q_low = 1;
            q_high = s_unbounded;
        } else if (c == '?') {
            q_high = 1;
        } else if (c == '{') {
            std::size_t j = i + 1;
            // Reads digits at j and reports whether there were any. The cap keeps value * 10 + 9
            // from overflowing on a long run of digits, whose remaining digits are still consumed.
            auto number = [&](std::size_t& value) {
                const std::size_t first = j;
                value = 0;
                while (j < n && std::isdigit(static_cast<unsigned char>(expression[j]))) {
                    value = std::min<std::size_t>(value * 10 + static_cast<std::size_t>(expression[j] - '0'),
                                                  s_unbounded / 20);
                    ++j;
                }
                return j > first;
            };
            // A lower count is required, so "{,3}" and a bare "{" are refused here.
            if (!number(q_low)) {
                text.m_error = s_brace_range_text;
                return text;
            }
            q_high = q_low;
            if (j < n && expression[j] == ',') {
                ++j;
                // With no digits after the comma the count is open: "{2,}" gives 2 to unbounded,
                // while "{2}" keeps the 2 to 2 set above.
                if (!number(q_high)) q_high = s_unbounded;
            }
            // Has to come before the read of expression[j] below; "a{2" ends here with j at the
            // end of the text.
            if (j >= n) {
                text.m_error = "Mismatched '{' and '}' in regular expression";
                return text;
            }
            if (expression[j] != '}' || q_high < q_low) {
                text.m_error = s_brace_range_text;
                return text;
            }
            q_end = j + 1;
        } else {
            is_quantifier = false;
        }
        if (is_quantifier) {
            // A '?' right after a quantifier makes it lazy, which a whole-text
            // match does not see.
            const bool lazy = q_end < n && expression[q_end] == '?';
            const std::string spelled = expression.substr(i, q_end - i) + (lazy ? "?" : "");
            i = q_end + (lazy ? 1 : 0);
            if (atom == std::string::npos) {
                out += spelled;  // nothing to repeat: the engine refuses it
                continue;
            }
            // The first quantifier after a term is copied unchanged; its counts are kept in case
            // another one follows.
            if (quantifier == std::string::npos) {
                quantifier = out.size();
                out += spelled;
                low = q_low;
                high = q_high;
                continue;
            }
            // Multiplying counts is exact only for these cases. "a{2}*" allows 0, 2, 4 and so on
            // repeats, which no single quantifier expresses, so a count such as 2 takes the
            // grouping branch.
            const bool simple =
                low <= 1 && q_low <= 1 && (high == 1 || high == s_unbounded) && (q_high == 1 || q_high == s_unbounded);
            if (simple) {
                // For "a+?*" the counts 1 to unbounded and 0 to unbounded give 0 to unbounded. The
                // resize cuts "+?" off again and "*" is written, leaving "a*".
                low *= q_low;
                high = (high == 1 && q_high == 1) ? 1 : s_unbounded;
                out.resize(quantifier);
                // Counts of 1 to 1 write nothing, since the bare term already says it: "a{1}{1}"
                // becomes "a". `quantifier` still marks the place, so a third quantifier composes
                // as well.
                if (low == 0) out += high == 1 ? "?" : "*";
                if (low == 1 && high != 1) out += "+";
            } else {
                // "a{2}{3}" becomes "(?:a{2}){3}". The group does not capture, so capture numbers
                // stay the same. Offsets in open_groups remain right because a group that is still
                // open starts before `atom`, ahead of the insertion.
                out.insert(atom, "(?:");
                out += ")";
                quantifier = out.size();
                out += spelled;
                low = q_low;
                high = q_high;
            }
            continue;
        }
        const std::size_t begin = out.size();
        // Handled before brackets and parentheses, so "\[" or "\(" is a plain term and opens
        // nothing. For a lone backslash at the end, append copies just that one character and i
        // passes n, which ends the loop.
        if (c == '\\') {
            if (i + 1 >= n) {
                text.m_trailing_escape = true;
            } else if (expression[i + 1] >= '1' && expression[i + 1] <= '9') {
                text.m_back_reference = true;
            }
            out.append(expression, i, 2);
            i += 2;
            // An escape pair counts as one term, so a quantifier after "\d" repeats the whole
            // pair.
            term(begin);
        } else if (c == '[' && expression.compare(i, 2, "[]") == 0) {
            out += "[^\\s\\S]";  // ECMAScript's empty class, where the engine reads a ']' member
            i += 2;
            term(begin);
        } else if (c == '[' && expression.compare(i, 3, "[^]") == 0) {
            out += "[\\s\\S]";  // and its class of every character
            i += 3;
            term(begin);
        } else if (c == '[') {
            // Copied as the engine delimits it.
            const std::size_t j = KTL_REGEXP::bracket_end(expression, i);
            out.append(expression, i, j - i);
            i = j;
            term(begin);
        } else if (c == '(') {
            if (i + 1 < n && expression[i + 1] == '?') {
                if (i + 2 >= n || (expression[i + 2] != ':' && expression[i + 2] != '=' && expression[i + 2] != '!')) {
                    text.m_error = "Invalid '(?...)' zero-width assertion in regular expression";
                    return text;
                }
                out.append(expression, i, 3);
                i += 3;
            } else {
                out += c;
                ++i;
            }
            // Remembers where the group starts in `out`, so that its ')' can make the whole group
            // one term. Right after the '(' there is nothing to repeat yet.
            open_groups.push_back(begin);
            atom = quantifier = std::string::npos;
        } else if (c == ')') {
            out += c;
            ++i;
            // An unmatched ')' is passed on for the engine to judge. A matched one makes its group
            // the term: in "(ab)**" the term starts at '(' and the result is "(ab)*".
            if (open_groups.empty()) {
                atom = quantifier = std::string::npos;
            } else {
                term(open_groups.back());
                open_groups.pop_back();
            }
        } else if (c == '|' || c == '^' || c == '$') {
            out += c;
            ++i;
            // An alternative or an anchor is not a term, so a quantifier right after it counts as
            // having nothing to repeat.
            atom = quantifier = std::string::npos;
        } else {
            out += c;
            ++i;
            term(begin);
        }
    }
    return text;
}

// The reason given for a selector the engine refuses, in the words tables'
// errors have always used for it.
const char* refusal_text(const SELECTOR_TEXT& text, int code) {
    namespace rc = boost::regex_constants;
    // Checked before the general wording, because a refused back-reference can arrive as an escape
    // error too.
    if (text.m_back_reference && (code == rc::error_escape || code == rc::error_backref)) {
        return "Unexpected back-reference in polynomial mode.";
    }
    switch (code) {
        case rc::error_escape:
            return text.m_trailing_escape ? "Invalid escape at end of regular expression"
                                          : "Invalid escape in regular expression";
        case rc::error_backref:
            return "Invalid back reference in regular expression";
        case rc::error_brack:
            return "Unexpected character within '[...]' in regular expression";
        // A quantifier with nothing to repeat and an empty expression share the wording of
        // unbalanced parentheses.
        case rc::error_paren:
        case rc::error_right_paren:
        case rc::error_badrepeat:
        case rc::error_empty:
            return s_paren_text;
        case rc::error_brace:
            return "Mismatched '{' and '}' in regular expression";
        case rc::error_badbrace:
            return s_brace_range_text;
        case rc::error_ctype:
            // The engine uses one code for both cases; a "[:" in the pattern tells a named class
            // from another bracket error.
            return text.m_pattern.find("[:") != std::string::npos ? "Invalid character class."
                                                                  : "Invalid range in bracket expression.";
        case rc::error_range:
            return "Invalid range in bracket expression.";
        case rc::error_collate:
            return "Invalid collating element in regular expression";
        case rc::error_space:
        case rc::error_size:
            return "Insufficient memory to compile regular expression";
        case rc::error_complexity:
        case rc::error_stack:
            return "Complexity of regex match exceeded implementation limits";
        default:
            return "Invalid '(?...)' zero-width assertion in regular expression";
    }
}

}  // namespace

SELECTOR::SELECTOR(std::shared_ptr<const KTL_REGEXP> regexp, std::string expression, std::string file, int line)
    : m_regexp(std::move(regexp)), m_expression(std::move(expression)), m_file(std::move(file)), m_line(line) {}

// A match the engine gives up on is raised as an error rather than taken for a mismatch, which
// would silently leave a table row out.
bool SELECTOR::matches(std::string_view name) const {
    const KTL_REGEXP_OUTCOME outcome = m_regexp->full_match_outcome(name);
    if (outcome == KTL_REGEXP_OUTCOME::GAVE_UP) {
        throw_table_error(
            m_file, m_line,
            "regular expression '" + m_expression + "' is too complex to match '" + std::string(name) + "'");
    }
    return outcome == KTL_REGEXP_OUTCOME::MATCH;
}

SELECTOR compile_selector(const std::string& expression, const std::string& file, int line) {
    // Selectors come from tables. Back-references, which no selector needs,
    // are refused; stacked quantifiers compose before the engine sees them
    // (read_selector), so "W**...*" costs no more than "W*".
    const SELECTOR_TEXT text = read_selector(expression);
    // An error found while reading wins, and the engine then never sees the pattern, which
    // read_selector left incomplete when it returned early.
    const char* error = text.m_error;
    std::shared_ptr<const KTL_REGEXP> regexp;
    if (error == nullptr) {
        KTL_REGEXP_OPTIONS how;
        how.m_ignore_case = true;
        how.m_ecmascript = true;
        how.m_no_back_references = true;
        regexp = std::make_shared<const KTL_REGEXP>(text.m_pattern, how);
        if (!regexp->is_valid()) error = refusal_text(text, regexp->error_code());
    }
    if (error != nullptr) {
        // Quotes the expression as the table spells it, not the rewritten pattern, so the user can
        // find it in the file.
        throw_table_error(file, line, "invalid regular expression '" + expression + "' (" + error + ")");
    }
    return SELECTOR(std::move(regexp), expression, file, line);
}

// A compile error is thrown before the insertion, so no broken entry is kept. The selector stored
// carries the file and line of its first use, and a later match error for the same expression
// names that line.
const SELECTOR& SELECTOR_CACHE::get(const std::string& expression, const std::string& file, int line) {
    auto it = m_compiled.find(expression);
    if (it == m_compiled.end()) it = m_compiled.insert_impl(expression, compile_selector(expression, file, line)).first;
    return it->second;
}

const std::vector<DEV_ELEMENT_ENUM>* SELECTOR_CACHE::find_kinds(const std::string& expression,
                                                                const std::vector<DEV_ELEMENT_ENUM>& candidates) const {
    // Candidate lists are told apart by address, not by content. The caller must keep the same
    // list alive and unchanged for as long as it uses the cache.
    if (m_kind_candidates != &candidates) return nullptr;
    const auto it = m_kinds.find(expression);
    return it != m_kinds.end() ? &it->second : nullptr;
}

void SELECTOR_CACHE::keep_kinds(const std::string& expression, const std::vector<DEV_ELEMENT_ENUM>& candidates,
                                std::vector<DEV_ELEMENT_ENUM> kinds) {
    // The kept kinds are those of one candidate list.
    if (m_kind_candidates != &candidates) m_kinds.clear();
    m_kind_candidates = &candidates;
    m_kinds[expression] = std::move(kinds);
}

void process_entry(std::vector<int>& out, const std::string& expression, const std::vector<int>& candidates,
                   const std::string& file, int line) {
    if (expression.empty()) TBLD_FAIL("Passed in empty regex!");
    const SELECTOR re = compile_selector(expression, file, line);
    // Matches are appended behind what `out` already holds, in candidate order. The whole text
    // must match, so "1.*" takes 1, 10 and 12 but not 21.
    for (int candidate : candidates) {
        if (re.matches(std::to_string(candidate))) out.push_back(candidate);
    }
}

void process_entry(std::vector<DEV_ELEMENT_ENUM>& out, const std::string& expression,
                   const std::vector<DEV_ELEMENT_ENUM>& candidates, const std::string& file, int line,
                   SELECTOR_CACHE* cache) {
    if (expression.empty()) TBLD_FAIL("Passed in empty regex!");
    if (cache != nullptr) {
        // A hit skips the element check below, because the kinds were stored after that list had
        // passed it.
        if (const std::vector<DEV_ELEMENT_ENUM>* kept = cache->find_kinds(expression, candidates)) {
            out.insert(out.end(), kept->begin(), kept->end());
            return;
        }
    }
    // Holds the selector when there is no cache to own it, so that `re` refers to a living object
    // in both cases.
    std::optional<SELECTOR> own;
    if (cache == nullptr) own.emplace(compile_selector(expression, file, line));
    const SELECTOR& re = cache != nullptr ? cache->get(expression, file, line) : *own;
    // Gathered apart from `out`, which may hold kinds of earlier expressions: the cache must keep
    // this expression's kinds alone, and an error halfway leaves `out` untouched.
    std::vector<DEV_ELEMENT_ENUM> matched;
    for (DEV_ELEMENT_ENUM candidate : candidates) {
        if (candidate == 0 || candidate >= dsym_get_generic_dev_element_enum()) {
            TBLD_FAIL(ZOLTRA::fmt_sprintf("Invalid element %d", static_cast<int>(candidate)));
        }
        if (re.matches(dsym_enum_to_symbol(candidate).get_symbol().cname())) matched.push_back(candidate);
    }
    // The copy must come before the move into the cache, which empties `matched`.
    out.insert(out.end(), matched.begin(), matched.end());
    if (cache != nullptr) cache->keep_kinds(expression, candidates, std::move(matched));
}

namespace {

// Matches `expression` (whole, case-insensitive) against the names of `values`.
template <class E>
std::vector<E> match_names(const SELECTOR& re, const std::vector<E>& values) {
    std::vector<E> out;
    for (E value : values) {
        if (re.matches(dstr_get_debug_string(value))) out.push_back(value);
    }
    return out;
}

}  // namespace

// Works in three stages: the header fixes the columns, the device's corner sets are fetched once,
// and then each data line is resolved, tested against the device and filed under the corners it
// selects.
INPUT_MAP parse_input_file(DEV_DEVICE_ENUM device, const std::string& path, const std::string& /*dump_file*/,
                           std::vector<std::string>& header, bool grade_revision_flag) {
    const char* const device_name = dstr_get_debug_string(device);
    msg_vdebug_impl(MSG_D_LEVEL_2, "Parsing input file %s for %s...", path.c_str(), device_name);
    std::ifstream in(path);
    if (!in.is_open()) TBLD_FAIL("Couldn't open input file " + path + "!");

    std::string line;
    std::getline(in, line);
    std::vector<std::string> names = split(to_upper(line), ',');
    for (std::string& name : names) name = trim(name);
    int dev_col = -1, speed_col = -1, volt_col = -1, temp_col = -1, grade_col = -1;
    for (int i = 0; i < static_cast<int>(names.size()); ++i) {
        // No early exit: when a name occurs twice, the right-most column wins, as in find_column.
        if (names[i] == DEV_ID) dev_col = i;
        if (names[i] == SPEED_ID) speed_col = i;
        if (names[i] == VOLT_ID) volt_col = i;
        if (names[i] == TEMP_ID) temp_col = i;
        if (names[i] == GRADE_ID) grade_col = i;
    }
    if (dev_col < 0 || speed_col < 0 || volt_col < 0 || temp_col < 0 || grade_col < 0) {
        TBLD_FAIL("Couldn't find one of the expected columns!");
    }
    // Data starts right of the last key column. With key columns at 0, 1, 3, 4 and 5, key_end is
    // 6, and column 2 is neither a key nor part of `header` or the rows.
    const std::size_t key_end =
        static_cast<std::size_t>(std::max({dev_col, speed_col, volt_col, temp_col, grade_col})) + 1;
    header.assign(names.begin() + static_cast<std::ptrdiff_t>(key_end), names.end());
    INPUT_MAP result;

    DEV_PART_MANAGER parts;
    const std::vector<int> corner_sets = parts.get_device_corners_to_build(device);
    if (corner_sets.empty()) {
        TBLD_FAIL(
            ZOLTRA::fmt_sprintf("TBLD scaling system only works on devices that use corners_to_build, and device "
                                "'%s' currently has none!",
                                device_name));
    }
    // Values are combined within one set only; a speed from one set is never paired with a voltage
    // that just another set lists.
    struct CORNER_SET {
        std::vector<DEV_SPEED_ENUM> speeds;
        std::vector<DEV_VOLTAGE_ENUM> voltages;
        std::vector<DEV_GRADE_REVISION_ENUM> revisions;
        std::vector<int> temperatures;
    };
    std::vector<CORNER_SET> sets;
    const DEV_FAMILY_MANAGER family_manager;
    for (int set : corner_sets) {
        sets.push_back({family_manager.get_speeds_of_corners_to_build(set),
                        family_manager.get_voltages_of_corners_to_build(set),
                        family_manager.get_grade_revisions_of_corners_to_build(set),
                        family_manager.get_temperatures_of_corners_to_build(set)});
    }

    // Both start out empty, so a "^" with no row above it yields an empty cell. They span the full
    // header width, which makes a row's data cells line up with `header` one to one.
    std::vector<std::string> remembered(names.size()), current(names.size());
    const std::size_t key_columns[] = {static_cast<std::size_t>(dev_col), static_cast<std::size_t>(volt_col),
                                       static_cast<std::size_t>(temp_col), static_cast<std::size_t>(speed_col),
                                       static_cast<std::size_t>(grade_col)};
    SELECTOR_CACHE selectors;
    int line_number = 1;
    while (std::getline(in, line)) {
        ++line_number;
        line = trim(line);
        if (line.empty() || line[0] == '#') continue;
        std::vector<std::string> cells = split(line, ',');
        // Guards the key column reads below. Missing data cells are allowed: their entries in
        // `current` are not updated and keep the text of the row above.
        if (cells.size() < key_end) {
            throw_table_error(
                path, line_number,
                ZOLTRA::fmt_sprintf("the line has %zu cells, but its key columns need %zu", cells.size(), key_end));
        }
        // Cells beyond the header's width belong to no column.
        if (cells.size() > names.size()) cells.resize(names.size());
        for (std::string& cell : cells) cell = trim(cell);
        // Runs before the device test, so "^" repeats the line above in the file even when that
        // line belongs to another device.
        for (std::size_t column : key_columns) update_regexes(remembered, current, cells, column);
        for (std::size_t column = key_end; column < cells.size(); ++column) {
            update_regexes(remembered, current, cells, column);
        }

        const std::string& device_cell = current[static_cast<std::size_t>(dev_col)];
        // A row without a device applies to none and is skipped. The other key cells are checked
        // for emptiness only once the device matches, and there an empty one is an error.
        if (device_cell.empty()) continue;
        if (!selectors.get(device_cell, path, line_number).matches(device_name)) continue;

        TBLD_INPUT_ROW row;
        row.assign(current.begin() + static_cast<std::ptrdiff_t>(key_end), current.end());
        row.m_line = line_number;

        const std::string& speed_cell = current[static_cast<std::size_t>(speed_col)];
        const std::string& volt_cell = current[static_cast<std::size_t>(volt_col)];
        const std::string& temp_cell = current[static_cast<std::size_t>(temp_col)];
        const std::string& grade_cell = current[static_cast<std::size_t>(grade_col)];
        if (speed_cell.empty() || volt_cell.empty() || temp_cell.empty() || grade_cell.empty()) {
            TBLD_FAIL("Passed in empty regex!");
        }
        // These references are used together after further get calls, so the cache's map must
        // leave its entries in place when it grows.
        const SELECTOR& speed_re = selectors.get(speed_cell, path, line_number);
        const SELECTOR& volt_re = selectors.get(volt_cell, path, line_number);
        const SELECTOR& grade_re = selectors.get(grade_cell, path, line_number);
        const SELECTOR& temp_re = selectors.get(temp_cell, path, line_number);
        for (const CORNER_SET& set : sets) {
            const std::vector<DEV_SPEED_ENUM> speeds = match_names(speed_re, set.speeds);
            std::vector<DEV_GRADE_REVISION_ENUM> revisions;
            // One key with the ALL revision stands in for a key per revision; with the flag on,
            // the same cell is expanded into the set's revision names.
            if (!grade_revision_flag && is_match_all(grade_cell)) {
                revisions.push_back(TBLD_GRADE_REVISION_ALL);
            } else {
                revisions = match_names(grade_re, set.revisions);
            }
            const std::vector<DEV_VOLTAGE_ENUM> voltages = match_names(volt_re, set.voltages);
            std::vector<int> temperatures;
            for (int t : set.temperatures) {
                // Temperatures are matched as decimal text and as a whole, so "0" does not select
                // 100, while "-40|100" selects both of its values.
                if (temp_re.matches(std::to_string(t))) temperatures.push_back(t);
            }
            for (DEV_SPEED_ENUM speed : speeds) {
                for (DEV_VOLTAGE_ENUM voltage : voltages) {
                    for (int temperature : temperatures) {
                        for (DEV_GRADE_REVISION_ENUM revision : revisions) {
                            // Each combination gets its own copy of the row: 2 speeds, 1 voltage,
                            // 2 temperatures and 1 revision file it under 4 keys. Appending keeps
                            // the file order.
                            result[TBLD_CORNER_KEY{speed, voltage, temperature, revision}].push_back(row);
                        }
                    }
                }
            }
        }
    }
    return result;
}

// With no current device m_part stays invalid, and the filter then accepts any revision and leaves
// it as it is.
PART_FILTER::PART_FILTER(DEV_FAMILY_ENUM family) : m_family(family), m_part(DEV_PART_INVALID) {
    if (const DEV_DEVICE* device = DMGR_UTILITY::get_current_device()) {
        const DEV_BASIC_INFO* info = device->get_basic_info();
        if (info == nullptr) TBLD_FAIL("Basic info not initialized even though DEV_DEVICE exists!");
        m_part = info->get_part_enum();
    }
    if (m_part == DEV_PART_INVALID || m_part == DEV_PART_GENERIC) {
        m_grade_revision = TBLD_GRADE_REVISION_ALL;
    } else {
        m_grade_revision = DEV_PART_MANAGER().get_grade_revision_of(m_part);
    }
}

bool PART_FILTER::apply(TBLD_CORNER_KEY& key) const {
    DEV_GRADE_REVISION_ENUM& revision = std::get<3>(key);
    // ALL on either side counts as a fit. For a part of revision A, a key of B is dropped, while
    // keys of A and ALL go on to the model test.
    if (revision != m_grade_revision && revision != TBLD_GRADE_REVISION_ALL &&
        m_grade_revision != TBLD_GRADE_REVISION_ALL) {
        return false;
    }
    const DEV_SPEED_ENUM speed = std::get<0>(key);
    const TDB_TIMING_MODEL model(m_family, speed, speed == DEV_SPEED_47 ? DAT_FAST_MODEL : DAT_SLOW_MODEL,
                                 std::get<1>(key), std::get<2>(key));
    if (!TBLD_CORNER::s_allow_hidden_speedgrades.get() && m_part != DEV_PART_INVALID && m_part != DEV_PART_GENERIC &&
        !model.is_valid_for_part(m_part)) {
        return false;
    }
    // Written last, so a rejected key is left unchanged. Keys that differed only in ALL against
    // the part's revision become equal here, which a loader storing them has to expect.
    if (m_grade_revision != TBLD_GRADE_REVISION_ALL) revision = m_grade_revision;
    return true;
}

// Falls back to the device itself when the manager knows no base device for it. Missing basic info
// gives the invalid device here, whereas the PART_FILTER constructor treats it as an error.
DEV_DEVICE_ENUM current_base_device() {
    const DEV_DEVICE* device = DMGR_UTILITY::get_current_device();
    if (device == nullptr || device->get_basic_info() == nullptr) return DEV_DEVICE_INVALID;
    const DEV_DEVICE_ENUM d = device->get_basic_info()->get_device_enum();
    const DEV_DEVICE_ENUM base = DEV_PART_MANAGER().get_base_device_of(d);
    return base != DEV_DEVICE_INVALID ? base : d;
}

// The name is lowered but folder and suffix are not: "/d", "ABC" and "_x" give "/d/ddb_abc_x". The
// ".ddb" ending is left to the caller.
std::string installed_archive_base(const std::string& folder, const std::string& name, const char* suffix) {
    return folder + "/ddb_" + to_lower(name) + suffix;
}

namespace {
void fill_from(const std::string& name, const std::string& folder, const FILL_STEPS& steps) {
    const std::string base = installed_archive_base(folder, name, steps.m_suffix);
    // A missing installed archive is no error; the step is skipped and the named sources still
    // load. m_load_named must always be set, and m_size whenever m_debug is on, because calling an
    // empty std::function throws.
    if (std::filesystem::exists(base + ".ddb")) steps.m_load_installed(base);
    steps.m_load_named();
    if (steps.m_debug) {
        msg_vdebug_impl(MSG_D_LEVEL_2, "Approximate size for %s on %s: %llu bytes", steps.m_what,
                        to_lower(name).c_str(), static_cast<unsigned long long>(steps.m_size()));
    }
}
}  // namespace

void fill_instance(DEV_DEVICE_ENUM device, const FILL_STEPS& steps) {
    std::string folder;
    DEV_FAMILY_MANAGER::get_ddb_fullpath_of(device, folder);
    fill_from(dstr_get_debug_string(device), folder, steps);
}

void fill_instance(DEV_FAMILY_ENUM family, const FILL_STEPS& steps) {
    std::string folder;
    DEV_FAMILY_MANAGER::get_ddb_fullpath_of(family, folder);
    fill_from(dstr_get_debug_string(family), folder, steps);
}

int find_column(const std::vector<std::string>& header, const char* name) {
    int found = -1;
    for (int i = 0; i < static_cast<int>(header.size()); ++i) {
        // The comparison is exact, so `name` has to be upper case for a header that came from
        // parse_input_file.
        if (header[i] == name) found = i;
    }
    return found;
}

bool names_archive(const std::string& path, bool debug) {
    if (!path.empty()) return true;
    if (debug) msg_vdebug_impl(MSG_D_LEVEL_2, "No scaling DDB name provided. Skipping loading.");
    return false;
}

void write_sorted_lines(std::ostream& out, std::vector<std::string>& lines) {
    // Sorts the caller's vector in place, which makes the output independent of the order in which
    // the lines were gathered.
    std::sort(lines.begin(), lines.end());
    for (const std::string& line : lines) out << line << std::endl;
}

}  // namespace TBLD_UTILS

// The parts are joined by single blanks, so a name that contained a blank could not be read back
// by split_key_string.
std::string TBLD_CORNER::get_key_string(const TBLD_CORNER_KEY& key) {
    const DEV_GRADE_REVISION_ENUM revision = std::get<3>(key);
    const char* grade = revision == TBLD_GRADE_REVISION_ALL ? "ALL" : dstr_get_debug_string(revision);
    return ZOLTRA::fmt_sprintf("%s %s %d %s", dstr_get_debug_string(std::get<0>(key)),
                               dstr_get_debug_string(std::get<1>(key)), std::get<2>(key), grade);
}

TBLD_CORNER_KEY TBLD_CORNER::split_key_string(const std::string& text) {
    const std::vector<std::string> tokens = TBLD_UTILS::split(text, ' ');
    // Splitting happens at every blank, so a doubled blank adds an empty token: "a b  100 ALL" has
    // five and is refused.
    if (tokens.size() != 4) {
        TBLD_FAIL_IN("h/tbld_corner_sys",
                     ZOLTRA::fmt_sprintf("Found unexpected number of key entries! Expected 4, found %lu",
                                         static_cast<unsigned long>(tokens.size())));
    }
    if (tokens[2].find_first_not_of("+-0123456789") != std::string::npos) {
        TBLD_FAIL_IN("h/tbld_corner_sys", "Found unexpected temperature value: " + tokens[2]);
    }
    // "ALL" is handled here because get_key_string writes it itself instead of taking a name from
    // the device database.
    const DEV_GRADE_REVISION_ENUM revision =
        tokens[3] == "ALL" ? TBLD_GRADE_REVISION_ALL : dstr_get_dev_grade_revision_enum_by_string(tokens[3]);
    return TBLD_CORNER_KEY{dstr_get_dev_speed_enum_by_string(tokens[0]), dstr_get_dev_voltage_enum_by_string(tokens[1]),
                           static_cast<int>(gen_parse_number<long>(tokens[2], gen_number_rules_strtol()).m_value),
                           revision};
}
