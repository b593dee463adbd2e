// The configuration model's intent tables: what a reader walks to list the
// attributes of every intent of a device.
//
// Model
// -----
// A built DBCM_DEVICE has an intent table: every intent of the device, by the
// name of its type. Each intent has an attribute table (one DBCM_ATTRIBUTE
// per attribute definition, by the attribute's name) and a child-intent table
// (the intents of its sub-blocks, by the sub-block's name). An attribute is
// enumerated (it takes one of a list of settings, walked with a settings
// iterator) or a bit vector of a width. The tables are KTL_HASH_LITE maps
// whose keys hash by their text, so a table yields its entries in the same
// order in every process, whatever ids the symbols were given.
//
//     for (const auto& [name, intent] : device->get_intent_table())
//         for (const auto& [attribute_name, attribute] : intent->get_attribute_table())
//             if (attribute->is_enumerated()) {
//                 std::unique_ptr<DBCM_ATTRIBUTE_SETTINGS_ITERATOR> it(attribute->create_settings_iterator());
//                 for (it->first(); !it->is_done(); it->next()) use(it->get_setting());
//             }
//
// Invariants: the tables and the attributes belong to the device and live as
// long as it does; the child intents of an intent never lead back to it.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "ktl/ktl_hash_lite_sys.h"
#include "ktl/ktl_ops.h"
#include "platform/dbcm/dbcm_device.h"

// Hashes a symbol by its text (the hash of KTL_OPS<std::string>).
struct DBCM_SYMBOL_TEXT_OPS {
    static std::uint32_t hash(KSYM key) { return KTL_OPS<std::string, void>::hash(std::string_view(key.cname())); }
    static bool equal(KSYM a, KSYM b) noexcept { return a == b; }
};

// Walks the settings of an enumerated attribute in their order.
class DBCM_ATTRIBUTE_SETTINGS_ITERATOR {
  public:
    explicit DBCM_ATTRIBUTE_SETTINGS_ITERATOR(const std::vector<KSYM_SCOPED_SYMBOL<BCM_NAMESPACE>>& settings)
        : m_settings(settings) {}
    void first() { m_at = 0; }
    bool is_done() const { return m_at >= m_settings.size(); }
    // The current setting; null once done.
    KSYM get_setting() const { return is_done() ? KSYM() : KSYM(m_settings[m_at]); }
    void next() {
        if (!is_done()) ++m_at;
    }

  private:
    const std::vector<KSYM_SCOPED_SYMBOL<BCM_NAMESPACE>>& m_settings;
    std::size_t m_at = 0;
};

// An attribute of an intent, over its definition: a custom definition is
// enumerated (its legal values are the settings), a direct one a bit vector.
class DBCM_ATTRIBUTE {
  public:
    DBCM_ATTRIBUTE(KSYM name, const DBCM_ATTRIBUTE_DEFINITION& definition) : m_name(name), m_definition(definition) {}
    KSYM get_name() const { return m_name; }
    bool is_enumerated() const { return m_definition.is_custom(); }
    bool is_bit_vector() const { return m_definition.is_direct(); }
    std::int32_t get_width() const { return static_cast<std::int32_t>(m_definition.get_width()); }
    // A new iterator over the settings (the caller owns it); null for a bit
    // vector.
    DBCM_ATTRIBUTE_SETTINGS_ITERATOR* create_settings_iterator() const {
        return is_enumerated() ? new DBCM_ATTRIBUTE_SETTINGS_ITERATOR(m_definition.m_legal_values) : nullptr;
    }

  private:
    KSYM m_name;
    const DBCM_ATTRIBUTE_DEFINITION& m_definition;
};

struct DBCM_INTENT_TABLES {
    std::vector<std::unique_ptr<DBCM_ATTRIBUTE>> m_attribute_storage;
    DBCM_ATTRIBUTE_TABLE m_attributes;
    DBCM_CHILD_INTENT_TABLE m_children;
};
