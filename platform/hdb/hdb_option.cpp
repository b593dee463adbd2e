// Assignments of the project: storage and lookups.
#include "platform/hdb/hdb_option.h"

#include <cctype>
#include <cstdlib>

#include "platform/gen/gen_number.h"
#include "platform/hdb/hdb_instance_name.h"
#include "platform/hdb/hdb_name_mgr.h"

namespace {

// The integer of a decimal text (optional sign, digits, nothing else).
std::optional<int> parse_integer(const std::string& text) {
    const char* first = text.data();
    const char* last = text.data() + text.size();
    if (first != last && *first == '+') ++first;
    if (first == last) return std::nullopt;
    const GEN_NUMBER<int> value =
        gen_parse_number<int>(std::string_view(first, static_cast<std::size_t>(last - first)));
    if (!value.ok()) return std::nullopt;
    return value.m_value;
}

const HDB_OPTION_INTERFACE* current_options() {
    const HDB_NAME_MGR* mgr = hdb_get_current_name_mgr();
    return mgr != nullptr ? mgr->get_option_interface() : nullptr;
}

template <typename T>
const HDB_DERIVED_OPTION<T>* pick(const HDB_OPTION_INTERFACE::VALUE* value);

template <>
const HDB_DERIVED_OPTION<std::string>* pick<std::string>(const HDB_OPTION_INTERFACE::VALUE* value) {
    return value != nullptr ? &value->m_text : nullptr;
}

template <>
const HDB_DERIVED_OPTION<int>* pick<int>(const HDB_OPTION_INTERFACE::VALUE* value) {
    return value != nullptr && value->m_integer ? &*value->m_integer : nullptr;
}

}  // namespace

template <typename T>
const HDB_DERIVED_OPTION<T>* HDB_DERIVED_OPTION<T>::get_single_option(const HDB_OPTION_INTERFACE* options,
                                                                      ACF_VARIABLE_TYPE_ENUM variable,
                                                                      bool /*exact_target*/) {
    return options != nullptr ? pick<T>(options->find_option(variable)) : nullptr;
}

template <typename T>
const HDB_DERIVED_OPTION<T>* HDB_DERIVED_OPTION<T>::get_single_option(const HDB_INSTANCE_NAME* name,
                                                                      ACF_VARIABLE_TYPE_ENUM variable,
                                                                      bool exact_target) {
    const HDB_OPTION_INTERFACE* options = current_options();
    return options != nullptr ? pick<T>(options->find_name_option(name, variable, exact_target)) : nullptr;
}

template class HDB_DERIVED_OPTION<std::string>;
template class HDB_DERIVED_OPTION<int>;

const HDB_LOCATION_OPTION* HDB_LOCATION_OPTION::get_option(const HDB_INSTANCE_NAME* name, bool exact_target) {
    const HDB_OPTION_INTERFACE* options = current_options();
    return options != nullptr ? options->find_location_option(name, exact_target) : nullptr;
}

void HDB_OPTION_INTERFACE::assign(VALUE& slot, std::string value) {
    slot.m_integer.reset();
    if (const std::optional<int> number = parse_integer(value)) slot.m_integer.emplace(*number);
    slot.m_text.m_value = std::move(value);
}

void HDB_OPTION_INTERFACE::set_option(ACF_VARIABLE_TYPE_ENUM variable, std::string value) {
    assign(m_options[variable], std::move(value));
}

void HDB_OPTION_INTERFACE::set_option(ACF_VARIABLE_TYPE_ENUM variable, int value) {
    set_option(variable, std::to_string(value));
}

bool HDB_OPTION_INTERFACE::remove_option(ACF_VARIABLE_TYPE_ENUM variable) { return m_options.erase(variable) != 0; }

void HDB_OPTION_INTERFACE::set_name_option(const HDB_INSTANCE_NAME* name, ACF_VARIABLE_TYPE_ENUM variable,
                                           std::string value) {
    if (name == nullptr) return;
    assign(m_name_options[{name->get_name_id(), variable}], std::move(value));
}

void HDB_OPTION_INTERFACE::set_name_option(const HDB_INSTANCE_NAME* name, ACF_VARIABLE_TYPE_ENUM variable, int value) {
    set_name_option(name, variable, std::to_string(value));
}

bool HDB_OPTION_INTERFACE::remove_name_option(const HDB_INSTANCE_NAME* name, ACF_VARIABLE_TYPE_ENUM variable) {
    return name != nullptr && m_name_options.erase({name->get_name_id(), variable}) != 0;
}

void HDB_OPTION_INTERFACE::set_location_option(const HDB_INSTANCE_NAME* name, std::string location,
                                               const HDB_CHIP* chip) {
    if (name == nullptr) return;
    m_locations.insert_or_assign(name->get_name_id(), HDB_LOCATION_OPTION(std::move(location), chip));
}

bool HDB_OPTION_INTERFACE::remove_location_option(const HDB_INSTANCE_NAME* name) {
    return name != nullptr && m_locations.erase(name->get_name_id()) != 0;
}

const HDB_OPTION_INTERFACE::VALUE* HDB_OPTION_INTERFACE::find_option(ACF_VARIABLE_TYPE_ENUM variable) const {
    const auto it = m_options.find(variable);
    return it != m_options.end() ? &it->second : nullptr;
}

const HDB_OPTION_INTERFACE::VALUE* HDB_OPTION_INTERFACE::find_name_option(const HDB_INSTANCE_NAME* name,
                                                                          ACF_VARIABLE_TYPE_ENUM variable,
                                                                          bool exact_target) const {
    for (const HDB_INSTANCE_NAME* n = name; n != nullptr; n = n->get_parent_iname(true)) {
        const auto it = m_name_options.find({n->get_name_id(), variable});
        if (it != m_name_options.end()) return &it->second;
        if (exact_target) return nullptr;
    }
    // Inherited lookups end at the project-wide assignment.
    return name != nullptr && !exact_target ? find_option(variable) : nullptr;
}

const HDB_LOCATION_OPTION* HDB_OPTION_INTERFACE::find_location_option(const HDB_INSTANCE_NAME* name,
                                                                      bool exact_target) const {
    for (const HDB_INSTANCE_NAME* n = name; n != nullptr; n = n->get_parent_iname(true)) {
        const auto it = m_locations.find(n->get_name_id());
        if (it != m_locations.end()) return &it->second;
        if (exact_target) return nullptr;
    }
    return nullptr;
}

std::vector<std::pair<unsigned, const HDB_OPTION_INTERFACE::VALUE*>> HDB_OPTION_INTERFACE::find_name_options(
    ACF_VARIABLE_TYPE_ENUM variable) const {
    std::vector<std::pair<unsigned, const VALUE*>> found;
    for (const auto& [key, value] : m_name_options) {
        if (key.second == variable) found.emplace_back(key.first, &value);
    }
    return found;
}

int HDB_OPTION::get_enum_value() const {
    const GEN_NUMBER<long> value = gen_parse_number<long>(m_value, gen_number_rules_strtol());
    return !m_value.empty() && value.m_used == m_value.size() ? static_cast<int>(value.m_value) : -1;
}

bool HDB_OPTION::is_true_text(const std::string& text) {
    std::string lower;
    for (char c : text) lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (lower == "on" || lower == "true") return true;
    const GEN_NUMBER<long> value = gen_parse_number<long>(lower, gen_number_rules_strtol());
    return !lower.empty() && value.m_used == lower.size() && value.m_value != 0;
}
