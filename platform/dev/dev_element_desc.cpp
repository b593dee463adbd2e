// The element descriptions of the synthetic device catalogue.
#include "platform/dev/dev_element_desc.h"

#include <memory>
#include <vector>

#include "platform/dev/dev_name_rows.h"
#include "platform/dev/dmgr_utility.h"
#include "platform/dev/dsym.h"

namespace {

// Categories of the kinds that the synthetic die routes on (see
// platform/dygr/dygr_route_info.h); the other kinds are placement blocks only.
int category_of(int kind) {
    switch (kind) {
        case DEV_ELEMENT_LCELL:
            return DEV_ELEMENT_CATEGORY_LOGIC;
        case DEV_ELEMENT_H_WIRE:
            return DEV_ELEMENT_CATEGORY_H_WIRE;
        case DEV_ELEMENT_V_WIRE:
            return DEV_ELEMENT_CATEGORY_V_WIRE;
        case DEV_ELEMENT_FF:
            return DEV_ELEMENT_CATEGORY_GLOBAL;
        default:
            return -1;
    }
}

// Indexed by kind value; only the real kinds have a description.
const std::vector<std::unique_ptr<const DEV_ELEMENT_DESC>>& descriptions() {
    static const std::vector<std::unique_ptr<const DEV_ELEMENT_DESC>> s_table = [] {
        std::vector<std::unique_ptr<const DEV_ELEMENT_DESC>> table(DEV_ELEMENT_GENERIC);
        for (const DEV_NAME_ROW& row : dev_element_rows) {
            if (row.value <= DEV_ELEMENT_INVALID || row.value >= DEV_ELEMENT_GENERIC) continue;
            table[row.value] = std::make_unique<const DEV_ELEMENT_DESC>(static_cast<DEV_ELEMENT_ENUM>(row.value),
                                                                        row.text, category_of(row.value));
        }
        return table;
    }();
    return s_table;
}

}  // namespace

// Kinds with a category have both data; the wires' preferred length is 4
// tiles (the long wires of the default die), the other kinds have none (999).
bool DEV_ELEMENT_DESC::has_int_data(DEV_ELEMENT_DESC_INT_DATA_ENUM key) const {
    return (key == DEV_ELEMENT_DESC_INT_CATEGORY || key == DEV_ELEMENT_DESC_INT_PREFERRED_LENGTH) && m_category >= 0;
}

int DEV_ELEMENT_DESC::get_int_data(DEV_ELEMENT_DESC_INT_DATA_ENUM key) const {
    if (!has_int_data(key)) return 0;
    if (key == DEV_ELEMENT_DESC_INT_PREFERRED_LENGTH)
        return m_category == DEV_ELEMENT_CATEGORY_H_WIRE || m_category == DEV_ELEMENT_CATEGORY_V_WIRE ? 4 : 999;
    return m_category;
}

const std::string& DEV_ELEMENT_DESC::get_string_data(DEV_ELEMENT_DESC_STRING_DATA_ENUM key) const {
    static const std::string s_none;
    return is_valid_string_enum(key) ? m_name : s_none;
}

const DEV_ELEMENT_DESC* dev_get_element_desc(DEV_ELEMENT_ENUM kind) {
    const auto& table = descriptions();
    return kind < table.size() ? table[kind].get() : nullptr;
}

const DEV_ELEMENT_DESC* DEV_BASIC_INFO::get_element_by_enum(DEV_ELEMENT_ENUM kind) const {
    return dev_get_element_desc(kind);
}

const DEV_ELEMENT_DESC* DEV_BASIC_INFO::get_element_by_string(const std::string& name) const {
    for (const auto& d : descriptions()) {
        if (d != nullptr && d->get_string_data(DEV_ELEMENT_DESC_STRING_NAME) == name) return d.get();
    }
    return nullptr;
}

const std::vector<DEV_ELEMENT_ENUM>& dsym_get_dev_element_enums() {
    static const std::vector<DEV_ELEMENT_ENUM> s_kinds = [] {
        std::vector<DEV_ELEMENT_ENUM> kinds;
        for (const auto& d : descriptions()) {
            if (d != nullptr) kinds.push_back(d->get_element_enum());
        }
        return kinds;
    }();
    return s_kinds;
}
