// Assignments of a revision's settings file, and the record that names one.
//
// An assignment gives a variable (FAMILY, DEVICE, ...) a value, either for
// the whole design (global) or for one target node (instance, optionally
// from a source node). Either kind may be limited to an entity and to a
// section. The settings file "<revision>.ksf" holds one a line:
//
//     FAMILY=Jadeon                                        global, no entity or section
//     @global SYNTHESIS_SEED -entity "top" = 3             global with entity/section/comment
//     @instance CREATED_FROM -to "top|u1" -from "a" -comment "kept" = u0
//
// - The plain form "NAME=VALUE" reads as it always has (names are trimmed,
//   a numbered name that has a settings name is kept under it).
// - The "@" form is ours and read strictly: "@global" or "@instance", the
//   variable's name (a word), then attributes "-entity", "-section",
//   "-from", "-to", "-comment", each at most once and each a double-quoted
//   text with \" and \\ escapes; then "=" and the value (trimmed). An
//   instance assignment has a target (-to); a global one has no -from or
//   -to. A broken "@" line fails the read, naming the file and the line.
// - The file category, default value, traits, family and legal values of a
//   variable come from the manager's variable table (acf_manager.cpp).
//
// The project manager owns the assignments of its open revision: pointers
// from its collections stay valid while the revision stays open; a removed
// assignment is no longer present (is_present() false) and leaves every
// collection and the stored file.
#pragma once

#include "platform/dev/dev_fwd.h"
#include "platform/hdb/hdb_fwd.h"

#include <string>
#include <string_view>
#include <vector>

class ACF_REVISION_MANAGER;

// The settings-file categories (0 to 22); 24 marks a category that a
// caller's selection leaves out.
enum ACF_FILE_CATEGORY_ENUM : int {
    ACF_FILE_CATEGORY_DEVICE = 0,
    ACF_FILE_CATEGORY_PIN_LOCATION_ROUTING = 1,
    ACF_FILE_CATEGORY_PROJECT = 3,
    ACF_FILE_CATEGORY_SYNTHESIS = 4,
    ACF_FILE_CATEGORY_FITTER = 5,
    ACF_FILE_CATEGORY_INTERNAL = 10,
    ACF_FILE_CATEGORY_NETLIST = 13,
    ACF_FILE_CATEGORY_INCREMENTAL = 14,
    ACF_FILE_CATEGORY_TRANSCEIVER = 20,
    ACF_FILE_CATEGORY_OTHER = 22,
    ACF_FILE_CATEGORY_COUNT = 23,
    ACF_FILE_CATEGORY_NOT_SELECTED = 24,
};

// The arguments an assignment may carry besides its value.
enum ACF_ARGUMENT_TYPE_ENUM : int {
    ACF_ARGUMENT_ENTITY = 1,
    ACF_ARGUMENT_FROM = 2,
    ACF_ARGUMENT_SECTION = 3,
    ACF_ARGUMENT_TO = 4,
};

// Traits of a variable (bits of the variable table).
enum ACF_VARIABLE_TRAIT_TYPE_ENUM : int {
    ACF_VARIABLE_TRAIT_INSTANCE_ONLY = 1,
    ACF_VARIABLE_TRAIT_IP_FILE = 3,   // names a file of an IP component
    ACF_VARIABLE_TRAIT_INTERNAL = 6,  // written by the tools, not by users
};

// Assignment-editor categories (a grouping of variables of their own).
enum ASE_CATEGORY_ENUM : int {
    ASE_CATEGORY_NONE = 0,
    ASE_CATEGORY_DEVICE = 1,
    ASE_CATEGORY_LOGIC_OPTION = 2,
    ASE_CATEGORY_TRANSCEIVER = 3,
};

// The record that names one assignment (or, with fields left empty, a set
// of them) and the value to give it.
class ACF_MGR_INPUT_PARAMETERS {
  public:
    void reset() { *this = ACF_MGR_INPUT_PARAMETERS(); }
    void set_variable_type(ACF_VARIABLE_TYPE_ENUM variable) { m_variable = variable; }
    ACF_VARIABLE_TYPE_ENUM get_variable_type() const { return m_variable; }
    // `exact` is the framework's matching option; this manager matches exactly.
    void set_entity_name(std::string entity, bool exact = true) {
        m_entity = std::move(entity);
        m_entity_exact = exact;
    }
    std::string const& get_entity_name() const { return m_entity; }
    void set_section_identifier(std::string section) { m_section = std::move(section); }
    std::string const& get_section_identifier() const { return m_section; }
    void set_from(std::string from) { m_from = std::move(from); }
    std::string const& get_from() const { return m_from; }
    void set_to(std::string to) { m_to = std::move(to); }
    std::string const& get_to() const { return m_to; }
    void set_value_string(std::string value) {
        m_value = std::move(value);
        m_has_value_string = true;
    }
    void set_value_enum(int value) {
        m_value_enum = value;
        m_has_value_enum = true;
    }
    // The value text: the string when one was set, else the enumerated value
    // as a number, else "".
    std::string get_value() const;
    bool has_value() const { return m_has_value_string || m_has_value_enum; }
    // The enumerated value as set (0 when none was).
    int get_value_enum() const { return m_value_enum; }

  private:
    ACF_VARIABLE_TYPE_ENUM m_variable = ACF_VARIABLE_TYPE_ENUM(0);
    std::string m_entity, m_section, m_from, m_to, m_value;
    int m_value_enum = 0;
    bool m_entity_exact = true;
    bool m_has_value_string = false;
    bool m_has_value_enum = false;
};

class ACF_ASSIGNMENT {
  public:
    // `name` is the settings name (see acf_settings_name).
    ACF_ASSIGNMENT(std::string name, std::string value, bool global);

    ACF_VARIABLE_TYPE_ENUM get_type() const { return m_variable; }
    // The name the settings file uses ("FAMILY", or the number as text).
    std::string const& get_variable_string() const { return m_name; }
    // What a dialog shows for the variable.
    std::string get_variable_ui_name() const;
    // `resolve` is the framework's option to expand the value; values are kept as given.
    std::string const& get_value(bool resolve = false) const;
    std::string const& get_entity_name() const { return m_entity; }
    std::string const& get_section_identifier() const { return m_section; }
    std::string const& get_source() const { return m_from; }
    std::string const& get_target() const { return m_to; }
    std::string const& get_comments() const { return m_comments; }
    // Replaces the comment; the settings file keeps it on one line (control
    // bytes written as blanks).
    void set_comments(std::string comments) { m_comments = std::move(comments); }
    bool is_global() const { return m_global; }

    ACF_FILE_CATEGORY_ENUM get_file_category() const { return m_category; }
    ASE_CATEGORY_ENUM get_ase_category() const;
    // Whether the value is the variable's default (case-insensitive).
    bool is_default_value() const;
    // Whether the variable applies to `family` (every family unless the table limits it).
    bool is_valid_for_family(DEV_FAMILY_ENUM family) const;
    // 0 when the value is legal for the variable, 1 when it is not one of its values.
    int is_legal() const;
    bool test_trait_of(ACF_VARIABLE_TRAIT_TYPE_ENUM trait) const;
    bool does_argument_exist(ACF_ARGUMENT_TYPE_ENUM argument) const;
    // The Tcl command that makes this assignment, after `prefix` (may be
    // null), into `command`; "" for an internal variable, which has none.
    //   set_assignment -name SYNTHESIS_SEED -entity top 3
    void get_variable_tcl_set_command(std::string& command, const char* prefix) const;
    // The variables (settings names) whose Tcl command is "" from now on, as
    // for a variable without a Tcl form, for tests of the callers; {} ends it.
    static void set_variables_without_tcl_command_for_test(std::vector<std::string> names);

    // Present until removed.
    bool is_present() const { return m_present; }
    // Removes this assignment from its revision; false when it belongs to
    // none (read from another file) or is removed already.
    bool remove();

    // The settings-file line of this assignment (without '\n').
    std::string to_settings_line() const;

  private:
    friend class ACF_REVISION_MANAGER;
    friend bool acf_parse_settings_line(std::string_view, ACF_ASSIGNMENT*&, std::string&);

    // What a walk over a revision's assignments reads comes first, on one
    // cache line: the variable, its file category (fixed with the variable,
    // so looked up once), the kind, presence and owner; the texts follow.
    ACF_VARIABLE_TYPE_ENUM m_variable = ACF_VARIABLE_TYPE_ENUM(0);
    ACF_FILE_CATEGORY_ENUM m_category = ACF_FILE_CATEGORY_OTHER;
    bool m_global = true;
    bool m_present = true;
    ACF_REVISION_MANAGER* m_owner = nullptr;
    std::string m_name;
    std::string m_value, m_entity, m_section, m_from, m_to, m_comments;
};

// The settings name of a variable name as written: a number that has a
// settings name becomes that name; anything else stays as given.
std::string acf_settings_name(std::string_view name);
// The variable of a settings name (0 when the name is no known variable).
ACF_VARIABLE_TYPE_ENUM acf_settings_name_to_variable(std::string_view name);
// The display text of a category for information kind 0, its short name for
// kind 1; "" for any other kind or number.
std::string acf_file_category_text(int category, int info_kind);

// Parses one settings line (trimmed, not blank, not a comment). True with a
// new assignment in `assignment` (the caller owns it), or true with null for
// a plain line that is not an assignment (reported by the caller, as ever);
// false with `error` for a broken "@" line.
bool acf_parse_settings_line(std::string_view line, ACF_ASSIGNMENT*& assignment, std::string& error);
