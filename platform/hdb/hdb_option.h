// Assignments: the project's settings of assignment variables, on the project
// as a whole or on instance names, and the location assignments of names.
//
// An option interface (HDB_OPTION_INTERFACE) holds the assignments; the
// current name manager's interface is the project's (hdb_name_mgr.h). Values
// are texts; an assignment whose text is a decimal integer is also
// integer-valued. They are read through the option classes:
//
//     const HDB_DERIVED_OPTION<std::string>* family =
//         HDB_DERIVED_OPTION<std::string>::get_single_option(options, ACF_VARIABLE_FAMILY, true);
//     if (family != nullptr) use(family->get_value());
//     const HDB_DERIVED_OPTION<int>* seed =
//         HDB_DERIVED_OPTION<int>::get_single_option(options, ACF_VARIABLE_SYNTHESIS_SEED, true);
//     const HDB_DERIVED_OPTION<std::string>* from =
//         HDB_DERIVED_OPTION<std::string>::get_single_option(name, ACF_VARIABLE_CREATED_FROM, true);
//     const HDB_LOCATION_OPTION* loc = HDB_LOCATION_OPTION::get_option(name, true);
//
// - A lookup on a name reads the current name manager's interface (none when
//   there is no current manager or it has no interface). With `exact_target`
//   only an assignment on that very name counts; without it the nearest
//   ancestor's assignment counts, and for derived options at last the
//   project-wide one. The flag has no effect on a project-wide lookup.
// - There is at most one assignment per variable and target: setting again
//   replaces the value. A returned option stays valid (and shows the new
//   value) until its assignment is removed or the interface is destroyed;
//   the integer form of an assignment lasts as long as its text is an integer.
// - Assignments on names are kept by name id, so they never apply to another
//   name, also after the name was deleted.
//
// Tests and the project opener fill an interface with the setters below. An
// interface is changed by one thread at a time; reads may run in parallel.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/hdb/hdb_fwd.h"

template <typename T>
class HDB_DERIVED_OPTION {
    static_assert(std::is_same_v<T, std::string> || std::is_same_v<T, int>, "assignments are text- or integer-valued");

  public:
    explicit HDB_DERIVED_OPTION(T value) : m_value(std::move(value)) {}

    const T& get_value() const { return m_value; }

    // The project-wide assignment of `variable` in `options`; null when there is
    // none, `options` is null, or (for int) its text is no integer.
    static const HDB_DERIVED_OPTION* get_single_option(const HDB_OPTION_INTERFACE* options,
                                                       ACF_VARIABLE_TYPE_ENUM variable, bool exact_target);
    // The assignment of `variable` on `name` in the current project (see the overview).
    static const HDB_DERIVED_OPTION* get_single_option(const HDB_INSTANCE_NAME* name, ACF_VARIABLE_TYPE_ENUM variable,
                                                       bool exact_target);

  private:
    friend class HDB_OPTION_INTERFACE;
    T m_value;
};

extern template class HDB_DERIVED_OPTION<std::string>;
extern template class HDB_DERIVED_OPTION<int>;

// The location assignment of a name: a location text and the chip it is for.
class HDB_LOCATION_OPTION {
  public:
    HDB_LOCATION_OPTION(std::string value, const HDB_CHIP* chip) : m_value(std::move(value)), m_chip(chip) {}

    const std::string& get_value() const { return m_value; }
    // The chip of the assignment; null when none was given. Not owned.
    const HDB_CHIP* get_chip() const { return m_chip; }

    // The location assignment of `name` in the current project; null when none.
    static const HDB_LOCATION_OPTION* get_option(const HDB_INSTANCE_NAME* name, bool exact_target);

  private:
    std::string m_value;
    const HDB_CHIP* m_chip;
};

// A generated option: one assignment of a variable on an instance name, as
// HDB_NAMESPACE::get_all_generated_options lists them. Its value is the
// assignment's text, read as an enumeration value (its integer, -1 when the
// text is none) or as a switch ("on", "true" or a non-zero integer, in any
// case).
class HDB_OPTION {
  public:
    HDB_OPTION(HDB_INSTANCE_NAME* target, std::string value) : m_target(target), m_value(std::move(value)) {}

    // The target as an instance name (every generated option targets one).
    HDB_INSTANCE_NAME* cast_target_to_iname() const { return m_target; }
    int get_enum_value() const;
    bool get_bool_value() const { return is_true_text(m_value); }

    static bool is_true_text(const std::string& text);

  private:
    HDB_INSTANCE_NAME* m_target;
    std::string m_value;
};

class HDB_OPTION_INTERFACE {
  public:
    // One assignment: its text and, when the text is a decimal integer, its integer.
    struct VALUE {
        HDB_DERIVED_OPTION<std::string> m_text{std::string()};
        std::optional<HDB_DERIVED_OPTION<int>> m_integer;
    };

    // Project-wide assignments.
    void set_option(ACF_VARIABLE_TYPE_ENUM variable, std::string value);
    void set_option(ACF_VARIABLE_TYPE_ENUM variable, int value);
    bool remove_option(ACF_VARIABLE_TYPE_ENUM variable);

    // Assignments on a name; a null name is ignored (false for remove).
    void set_name_option(const HDB_INSTANCE_NAME* name, ACF_VARIABLE_TYPE_ENUM variable, std::string value);
    void set_name_option(const HDB_INSTANCE_NAME* name, ACF_VARIABLE_TYPE_ENUM variable, int value);
    bool remove_name_option(const HDB_INSTANCE_NAME* name, ACF_VARIABLE_TYPE_ENUM variable);

    // Location assignments; a null name is ignored (false for remove).
    void set_location_option(const HDB_INSTANCE_NAME* name, std::string location, const HDB_CHIP* chip);
    bool remove_location_option(const HDB_INSTANCE_NAME* name);

    // The lookups under the option classes; null when there is no assignment.
    const VALUE* find_option(ACF_VARIABLE_TYPE_ENUM variable) const;
    const VALUE* find_name_option(const HDB_INSTANCE_NAME* name, ACF_VARIABLE_TYPE_ENUM variable,
                                  bool exact_target) const;
    const HDB_LOCATION_OPTION* find_location_option(const HDB_INSTANCE_NAME* name, bool exact_target) const;
    // Every assignment of `variable` on a name, as (name id, value), in name-id order.
    std::vector<std::pair<unsigned, const VALUE*>> find_name_options(ACF_VARIABLE_TYPE_ENUM variable) const;

  private:
    static void assign(VALUE& slot, std::string value);

    std::map<int, VALUE> m_options;
    std::map<std::pair<unsigned, int>, VALUE> m_name_options;
    std::map<unsigned, HDB_LOCATION_OPTION> m_locations;
};
