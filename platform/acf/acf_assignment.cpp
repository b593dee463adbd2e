// Assignments and their settings-file lines (see acf_assignment.h).
#include "platform/acf/acf_assignment.h"

#include "platform/acf/acf_manager.h"
#include "platform/acf/acf_variable_names.h"
#include "platform/gen/gen_number.h"
#include "platform/gen/gen_string.h"

#include <algorithm>
#include <memory>
#include <vector>
#include <strings.h>

namespace {

// What the manager knows of a variable. `family` limits it to one family
// (DEV_FAMILY_INVALID: every family); `legal` lists its values, '|'
// separated ("" any value).
struct ACF_VARIABLE_ROW {
    int variable;
    // Null for a variable known only by its number; such a row is never found by name.
    const char* name;
    ACF_FILE_CATEGORY_ENUM category;
    ASE_CATEGORY_ENUM ase;
    // An empty text means that no default is known. It must not be null, because is_default_value
    // reads its first character.
    const char* default_value;
    unsigned traits;  // bit n: trait n
    DEV_FAMILY_ENUM family;
    const char* legal;
};
constexpr unsigned trait(ACF_VARIABLE_TRAIT_TYPE_ENUM t) { return 1u << t; }
constexpr ACF_VARIABLE_ROW s_variables[] = {
    {90, "KSYS_FILE", ACF_FILE_CATEGORY_PROJECT, ASE_CATEGORY_NONE, "", trait(ACF_VARIABLE_TRAIT_IP_FILE),
     DEV_FAMILY_INVALID, ""},
    {95, "KIP_FILE", ACF_FILE_CATEGORY_PROJECT, ASE_CATEGORY_NONE, "", trait(ACF_VARIABLE_TRAIT_IP_FILE),
     DEV_FAMILY_INVALID, ""},
    {96, "IP_FILE", ACF_FILE_CATEGORY_PROJECT, ASE_CATEGORY_NONE, "", trait(ACF_VARIABLE_TRAIT_IP_FILE),
     DEV_FAMILY_INVALID, ""},
    {148, "PROJECT_OUTPUT_DIRECTORY", ACF_FILE_CATEGORY_PROJECT, ASE_CATEGORY_NONE, "", 0, DEV_FAMILY_INVALID, ""},
    {180, "REVISION_TYPE", ACF_FILE_CATEGORY_PROJECT, ASE_CATEGORY_NONE, "", 0, DEV_FAMILY_INVALID, ""},
    {ACF_VARIABLE_CREATED_FROM, "CREATED_FROM", ACF_FILE_CATEGORY_NETLIST, ASE_CATEGORY_NONE, "",
     trait(ACF_VARIABLE_TRAIT_INSTANCE_ONLY) | trait(ACF_VARIABLE_TRAIT_INTERNAL), DEV_FAMILY_INVALID, ""},
    {ACF_VARIABLE_FAMILY, "FAMILY", ACF_FILE_CATEGORY_DEVICE, ASE_CATEGORY_DEVICE, "", 0, DEV_FAMILY_INVALID, ""},
    {ACF_VARIABLE_SYNTHESIS_SEED, "SYNTHESIS_SEED", ACF_FILE_CATEGORY_SYNTHESIS, ASE_CATEGORY_LOGIC_OPTION, "1", 0,
     DEV_FAMILY_INVALID, ""},
    {ACF_VARIABLE_DEVICE, "DEVICE", ACF_FILE_CATEGORY_DEVICE, ASE_CATEGORY_DEVICE, "", 0, DEV_FAMILY_INVALID, ""},
    {ACF_VARIABLE_ROUTING_BACK_ANNOTATION_MODE, "ROUTING_BACKANNOTATION_MODE", ACF_FILE_CATEGORY_FITTER,
     ASE_CATEGORY_LOGIC_OPTION, "OFF", 0, DEV_FAMILY_INVALID, "OFF|NORMAL|AGGRESSIVE"},
    {359, "USER_LIBRARIES", ACF_FILE_CATEGORY_FITTER, ASE_CATEGORY_NONE, "", 0, DEV_FAMILY_INVALID, ""},
    {389, "LIBRARY_SEARCH_PATH", ACF_FILE_CATEGORY_SYNTHESIS, ASE_CATEGORY_NONE, "", 0, DEV_FAMILY_INVALID, ""},
    {964, "ROUTING_BACKANNOTATION_FILE", ACF_FILE_CATEGORY_FITTER, ASE_CATEGORY_NONE, "", 0, DEV_FAMILY_INVALID, ""},
    {1440, "LOCATION", ACF_FILE_CATEGORY_PIN_LOCATION_ROUTING, ASE_CATEGORY_NONE, "",
     trait(ACF_VARIABLE_TRAIT_INSTANCE_ONLY), DEV_FAMILY_INVALID, ""},
    {1830, "PARTITION_ROOT_FILE", ACF_FILE_CATEGORY_INCREMENTAL, ASE_CATEGORY_NONE, "", 0, DEV_FAMILY_INVALID, ""},
    {ACF_VARIABLE_XCVR_W93_RX_ADP_CTLE_ACGAIN_4S, nullptr, ACF_FILE_CATEGORY_TRANSCEIVER, ASE_CATEGORY_TRANSCEIVER, "",
     trait(ACF_VARIABLE_TRAIT_INSTANCE_ONLY), DEV_FAMILY_INVALID, ""},
    {ACF_VARIABLE_XCVR_W93_RX_ONE_STAGE_ENABLE, nullptr, ACF_FILE_CATEGORY_TRANSCEIVER, ASE_CATEGORY_TRANSCEIVER, "OFF",
     trait(ACF_VARIABLE_TRAIT_INSTANCE_ONLY), DEV_FAMILY_INVALID, "ON|OFF"},
};

// Display texts and short names of the 23 categories.
constexpr const char* s_category_texts[ACF_FILE_CATEGORY_COUNT][2] = {
    {"Device Assignments", "DEVICE"},
    {"Pin, Location and Routing Assignments", "PIN_LOCATION_ROUTING"},
    {"Timing Assignments", "TIMING"},
    {"Project and File Assignments", "PROJECT"},
    {"Synthesis Assignments", "SYNTHESIS"},
    {"Fitter Assignments", "FITTER"},
    {"Compiler Assignments", "COMPILER"},
    {"Simulation Assignments", "SIMULATION"},
    {"Power Analysis Assignments", "POWER"},
    {"Logic Options", "LOGIC_OPTION"},
    {"Internal Assignments", "INTERNAL"},
    {"Tool Assignments", "TOOL"},
    {"Debug Assignments", "DEBUG"},
    {"Netlist Assignments", "NETLIST"},
    {"Incremental Compilation Assignments", "INCREMENTAL"},
    {"Region Assignments", "REGION"},
    {"Programming Assignments", "PROGRAMMING"},
    {"Reserved Assignments", "RESERVED"},
    {"I/O Standard Assignments", "IO_STANDARD"},
    {"Obsolete Assignments", "OBSOLETE"},
    {"Transceiver Assignments", "TRANSCEIVER"},
    {"Analysis Assignments", "ANALYSIS"},
    {"Other Assignments", "OTHER"},
};

// Returns null for a variable without a row, and each caller picks its own fallback. If two rows
// shared a number, the first would win.
const ACF_VARIABLE_ROW* acf_row_of(ACF_VARIABLE_TYPE_ENUM variable) {
    for (auto const& row : s_variables)
        if (row.variable == variable) return &row;
    return nullptr;
}

// At most nine digits are accepted, so the largest value, 999999999, fits an int and the parse
// cannot overflow. Signs and longer digit strings are treated as names.
bool acf_is_number(std::string_view text) {
    return !text.empty() && text.size() < 10 && text.find_first_not_of("0123456789") == std::string_view::npos;
}

// The result points into the caller's text and lives no longer than that. Blanks inside are kept:
// for "  a b " the first kept index is 2 and the last 4, giving the three characters "a b".
std::string_view acf_trim_view(std::string_view s) {
    size_t const b = s.find_first_not_of(" \t\r\n");
    if (b == std::string_view::npos) return {};
    return s.substr(b, s.find_last_not_of(" \t\r\n") - b + 1);
}

// A double-quoted attribute text with \" and \\ escapes.
std::string acf_quote(std::string const& text) {
    std::string out = "\"";
    for (char const c : text) {
        if (c == '"' || c == '\\') out.push_back('\\');
        out.push_back(c);
    }
    out.push_back('"');
    return out;
}

}  // namespace

// Falls back to the decimal number when there is no row or the row has no name.
// acf_settings_name_to_variable reads that number back, so the variable is not lost in a settings
// file.
std::string acf_get_variable_name(ACF_VARIABLE_TYPE_ENUM variable) {
    if (ACF_VARIABLE_ROW const* row = acf_row_of(variable); row != nullptr && row->name != nullptr) return row->name;
    return std::to_string(int(variable));
}

// Brings both spellings of a variable to one form: "95" and "0095" become "KIP_FILE", and a name
// is returned unchanged.
std::string acf_settings_name(std::string_view name) {
    if (acf_is_number(name)) return acf_get_variable_name(ACF_VARIABLE_TYPE_ENUM(gen_parse_number<int>(name).m_value));
    return std::string(name);
}

// A number is accepted even if no row has it. Names are compared with case, unlike the values in
// is_default_value and is_legal.
ACF_VARIABLE_TYPE_ENUM acf_settings_name_to_variable(std::string_view name) {
    if (acf_is_number(name)) return ACF_VARIABLE_TYPE_ENUM(gen_parse_number<int>(name).m_value);
    for (auto const& row : s_variables)
        if (row.name != nullptr && name == row.name) return ACF_VARIABLE_TYPE_ENUM(row.variable);
    return ACF_VARIABLE_NONE;
}

// info_kind 0 selects the display text and 1 the short name; anything out of range gives an empty
// string. The category is used directly as an index, so the text table must keep the order of the
// category enum.
std::string acf_file_category_text(int category, int info_kind) {
    if (category < 0 || category >= ACF_FILE_CATEGORY_COUNT || info_kind < 0 || info_kind > 1) return std::string();
    return s_category_texts[category][info_kind];
}

// The string wins when both forms are set.
std::string ACF_MGR_INPUT_PARAMETERS::get_value() const {
    if (m_has_value_string) return m_value;
    if (m_has_value_enum) return std::to_string(m_value_enum);
    return std::string();
}

ACF_ASSIGNMENT::ACF_ASSIGNMENT(std::string name, std::string value, bool global)
    : m_global(global), m_name(acf_settings_name(name)), m_value(std::move(value)) {
    // Looks up the normalized m_name, not the argument. For "95" the name is KIP_FILE and the
    // category comes from row 95; a number whose row has no name keeps its digits as the name but
    // still gets that row's category.
    m_variable = acf_settings_name_to_variable(m_name);
    ACF_VARIABLE_ROW const* row = acf_row_of(m_variable);
    m_category = row != nullptr ? row->category : ACF_FILE_CATEGORY_OTHER;
}

std::string ACF_ASSIGNMENT::get_variable_ui_name() const {
    return m_variable != ACF_VARIABLE_NONE ? acf_get_variable_ui_name_string(m_variable) : m_name;
}

std::string const& ACF_ASSIGNMENT::get_value(bool) const { return m_value; }

ASE_CATEGORY_ENUM ACF_ASSIGNMENT::get_ase_category() const {
    ACF_VARIABLE_ROW const* row = acf_row_of(m_variable);
    return row != nullptr ? row->ase : ASE_CATEGORY_NONE;
}

// The comparison ignores case, so "off" is the default of ROUTING_BACKANNOTATION_MODE. A variable
// without a known default never matches, not even with an empty value.
bool ACF_ASSIGNMENT::is_default_value() const {
    ACF_VARIABLE_ROW const* row = acf_row_of(m_variable);
    return row != nullptr && row->default_value[0] != '\0' && ::strcasecmp(row->default_value, m_value.c_str()) == 0;
}

// A variable without a row is accepted for every family, since nothing is known that would limit
// it.
bool ACF_ASSIGNMENT::is_valid_for_family(DEV_FAMILY_ENUM family) const {
    ACF_VARIABLE_ROW const* row = acf_row_of(m_variable);
    return row == nullptr || row->family == DEV_FAMILY_INVALID || row->family == family;
}

// Returns 0 for a legal value and 1 for an illegal one, so the result must not be read as a
// boolean yes. Without a row or a list of values, any value is legal.
int ACF_ASSIGNMENT::is_legal() const {
    ACF_VARIABLE_ROW const* row = acf_row_of(m_variable);
    if (row == nullptr || row->legal[0] == '\0') return 0;
    std::string_view legal = row->legal;
    while (!legal.empty()) {
        size_t const bar = legal.find('|');
        // strcasecmp needs terminated text, and a piece of the list ends at a bar, hence the copy.
        // With "OFF|NORMAL|AGGRESSIVE" and the value "normal", the first pass compares OFF and the
        // second matches NORMAL.
        std::string const one(legal.substr(0, bar));
        if (::strcasecmp(one.c_str(), m_value.c_str()) == 0) return 0;
        legal = bar == std::string_view::npos ? std::string_view() : legal.substr(bar + 1);
    }
    return 1;
}

bool ACF_ASSIGNMENT::test_trait_of(ACF_VARIABLE_TRAIT_TYPE_ENUM t) const {
    ACF_VARIABLE_ROW const* row = acf_row_of(m_variable);
    // The range is tested before the shift, because shifting a 32-bit value by 32 or more is
    // undefined.
    return row != nullptr && t >= 0 && t < 32 && (row->traits & (1u << t)) != 0;
}

bool ACF_ASSIGNMENT::does_argument_exist(ACF_ARGUMENT_TYPE_ENUM argument) const {
    switch (argument) {
        case ACF_ARGUMENT_ENTITY:
            return !m_entity.empty();
        case ACF_ARGUMENT_FROM:
            return !m_from.empty();
        case ACF_ARGUMENT_SECTION:
            return !m_section.empty();
        case ACF_ARGUMENT_TO:
            return !m_to.empty();
    }
    return false;
}

namespace {

// Created on first use, so it does not depend on the order in which static objects are
// initialized. The list is shared by the whole process.
std::vector<std::string>& acf_variables_without_tcl_command() {
    static std::vector<std::string> s_names;
    return s_names;
}

}  // namespace

// Replaces the whole list, which stays in force until the next call; a test that sets it should
// pass an empty list afterwards. Entries must be normalized names, as they are compared with
// m_name.
void ACF_ASSIGNMENT::set_variables_without_tcl_command_for_test(std::vector<std::string> names) {
    acf_variables_without_tcl_command() = std::move(names);
}

// An empty command means that the assignment has none, either for the internal trait or because
// its name is listed; the prefix is left out then too. The comment is not part of the command, and
// the section option is spelled -section_id here but -section in the settings file.
void ACF_ASSIGNMENT::get_variable_tcl_set_command(std::string& command, const char* prefix) const {
    command.clear();
    if (test_trait_of(ACF_VARIABLE_TRAIT_INTERNAL)) return;
    std::vector<std::string> const& without = acf_variables_without_tcl_command();
    if (std::find(without.begin(), without.end(), m_name) != without.end()) return;
    if (prefix != nullptr) command = prefix;
    command += "set_assignment -name " + gen_tcl_word(m_name);
    for (auto const& [option, text] : {std::pair{"-entity", &m_entity}, std::pair{"-section_id", &m_section},
                                       std::pair{"-from", &m_from}, std::pair{"-to", &m_to}})
        if (!text->empty()) command += std::string(" ") + option + " " + gen_tcl_word(*text);
    command += " " + gen_tcl_word(m_value);
}

// Only marks the assignment as absent; the object is not destroyed, so pointers to it stay valid.
// A second call returns false, as does a call without an owner.
bool ACF_ASSIGNMENT::remove() {
    if (m_owner == nullptr || !m_present) return false;
    m_present = false;
    return true;
}

std::string ACF_ASSIGNMENT::to_settings_line() const {
    // The short NAME=value form has no place for attributes, so an entity, a section or a comment
    // forces the @global form.
    if (m_global && m_entity.empty() && m_section.empty() && m_comments.empty()) return m_name + "=" + m_value;
    std::string line = (m_global ? "@global " : "@instance ") + m_name;
    // These option names must match the table in acf_parse_settings_line, or written lines cannot
    // be read back. A full line looks like: @instance LOCATION -to "clk" = PIN_1
    for (auto const& [option, text] :
         {std::pair{"-entity", &m_entity}, std::pair{"-section", &m_section}, std::pair{"-from", &m_from},
          std::pair{"-to", &m_to}, std::pair{"-comment", &m_comments}})
        if (!text->empty()) {
            // A comment set by a caller may hold line breaks: the file keeps it on one line.
            std::string one_line = *text;
            for (char& c : one_line)
                if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = ' ';
            line += std::string(" ") + option + " " + acf_quote(one_line);
        }
    // The value is written without quotes and runs to the end of the line, so it may itself
    // contain '=' or quotes; the reader splits at the first '=' outside an attribute text.
    return line + " = " + m_value;
}

// True with a null assignment means that the line holds none, for example a plain line without
// '='. False is returned only for a malformed line starting with '@', with the reason in error. On
// success error is left untouched, and the caller owns the new assignment.
bool acf_parse_settings_line(std::string_view line, ACF_ASSIGNMENT*& assignment, std::string& error) {
    assignment = nullptr;
    if (line.empty() || line[0] != '@') {
        // Only the first '=' separates, so "A=b=c" gives the name A and the value "b=c".
        size_t const eq = line.find('=');
        if (eq == std::string_view::npos) return true;
        std::string_view const name = acf_trim_view(line.substr(0, eq));
        if (name.empty()) return true;
        assignment = new ACF_ASSIGNMENT(std::string(name), std::string(acf_trim_view(line.substr(eq + 1))), true);
        return true;
    }
    size_t at = 0;
    auto skip_blanks = [&] {
        while (at < line.size() && (line[at] == ' ' || line[at] == '\t')) ++at;
    };
    // Stops in front of a blank, '=' or quote without consuming it, and may return an empty view.
    // Thus -to"x" still splits into the option and its text.
    auto word = [&] {
        size_t const start = at;
        while (at < line.size() && line[at] != ' ' && line[at] != '\t' && line[at] != '=' && line[at] != '"') ++at;
        return line.substr(start, at - start);
    };
    std::string_view const kind = word();
    if (kind != "@global" && kind != "@instance") {
        error = "expected @global or @instance, found '" + std::string(kind.substr(0, 40)) + "'";
        return false;
    }
    skip_blanks();
    std::string_view const name = word();
    if (name.empty() || name[0] == '@' || name[0] == '#') {
        error = "no variable name after " + std::string(kind);
        return false;
    }
    // Held by a unique_ptr so that each error return below frees it while the caller's pointer
    // stays null. The value is filled in last, after the attributes.
    auto made = std::make_unique<ACF_ASSIGNMENT>(std::string(name), std::string(), kind == "@global");
    // fields, options and given share one index. A new attribute needs an entry in all three and a
    // higher bound in the search below.
    std::string* fields[] = {&made->m_entity, &made->m_section, &made->m_from, &made->m_to, &made->m_comments};
    constexpr std::string_view options[] = {"-entity", "-section", "-from", "-to", "-comment"};
    bool given[5] = {};
    // Each pass reads one option with its text. An '=' inside quotes is consumed by the inner
    // loop, so only one outside them ends this loop.
    for (;;) {
        skip_blanks();
        if (at == line.size()) {
            error = "no '=' before the value";
            return false;
        }
        if (line[at] == '=') break;
        std::string_view const option = word();
        size_t index = 0;
        while (index < 5 && options[index] != option) ++index;
        // An empty word, as from a stray quote, also ends here, so the loop cannot stand still.
        if (index == 5) {
            error = "unknown attribute '" + std::string(option.substr(0, 40)) + "'";
            return false;
        }
        // Tracked by a flag and not by the text, because an attribute may be given as "" and would
        // then look absent.
        if (given[index]) {
            error = "attribute " + std::string(option) + " given twice";
            return false;
        }
        given[index] = true;
        skip_blanks();
        if (at == line.size() || line[at] != '"') {
            error = "attribute " + std::string(option) + " needs a double-quoted text";
            return false;
        }
        ++at;
        std::string& text = *fields[index];
        for (;;) {
            if (at == line.size()) {
                error = "unterminated text of " + std::string(option);
                return false;
            }
            char c = line[at++];
            if (c == '"') break;
            if (c == '\\') {
                // Accepts exactly the two escapes that acf_quote writes: a\"b reads as a"b, while
                // a backslash before another character or at the end of the line is an error.
                if (at == line.size() || (line[at] != '"' && line[at] != '\\')) {
                    error = "bad escape in text of " + std::string(option) + " (only \\\" and \\\\)";
                    return false;
                }
                c = line[at++];
            }
            text.push_back(c);
        }
    }
    // at stands on the '=', so at + 1 is at most the line length and substr cannot throw; an empty
    // value is allowed.
    made->m_value = std::string(acf_trim_view(line.substr(at + 1)));
    // Checked only now because attributes may come in any order. The texts are tested, so an empty
    // -from "" passes here, and an empty -to "" counts as missing for an instance below.
    if (made->m_global && (!made->m_from.empty() || !made->m_to.empty())) {
        error = "a global assignment has no -from or -to";
        return false;
    }
    if (!made->m_global && made->m_to.empty()) {
        error = "an instance assignment needs -to";
        return false;
    }
    // Ownership passes to the caller only after all checks have succeeded.
    assignment = made.release();
    return true;
}
