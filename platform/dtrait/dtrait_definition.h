// Trait definitions of the dynamic-trait service: what a trait is called and
// how a definition is named in calls.
//
// - DCL_TRAIT_NAME: the name of a trait, a category (unsigned 32-bit), a group
//   text and a base-name text ({1, "A2C_METADATA", "BCM::LUT_MODE"}).
//   Definitions whose name has category 7 may be changed on objects that are
//   not modifiable.
// - DTRAIT::DEFINITION_ATTRIBUTES: one flag, `m_transient`; a transient
//   definition is never written to a stored archive.
// - DTRAIT::DETAIL::DEFINITION: a definition as callers hold it, two 64-bit
//   words: the definition id (never 0 for a real definition) and the id of the
//   table it belongs to; the process-wide table's id is global_table_id().
//   The name, kind and owning class stay in the table; name() asks it.
// - DTRAIT::GLOBAL_DEFINITION<T>: the definition id alone, of a definition of
//   class T in the process-wide table (trivially copyable, one word: what
//   caches store).
//
//     auto [def, created] = DTRAIT::GLOBAL_TRAIT_TABLE_ACCESSOR::get()
//         .find_or_create_definition_impl<DTRAIT::TYPE_ENUM::LONG>(
//             KTL::CTTI::type_id<CDB_ATOM_NODE>(), DCL_TRAIT_NAME(1, "A2C_LUTMASK", "BCM::X"),
//             DTRAIT::DEFINITION_ATTRIBUTES{});
//     assert(def.table_id() == DTRAIT::DETAIL::DEFINITION::global_table_id());
//     assert(def.name().get_group_str() == "A2C_LUTMASK");
//     DTRAIT::GLOBAL_DEFINITION<CDB_ATOM_NODE> cached(def);
#pragma once

#include <cstdint>
#include <string>
#include <utility>

#include "platform/dtrait/dtrait_fwd.h"

class DCL_TRAIT_NAME {
  public:
    DCL_TRAIT_NAME() = default;
    DCL_TRAIT_NAME(std::uint32_t category, std::string group, std::string basename)
        : m_category(category), m_group(std::move(group)), m_basename(std::move(basename)) {}

    std::uint32_t get_category() const { return m_category; }
    const std::string& get_group_str() const { return m_group; }
    const std::string& get_basename_str() const { return m_basename; }

    bool operator==(const DCL_TRAIT_NAME&) const = default;

  private:
    std::uint32_t m_category = 0;
    std::string m_group;
    std::string m_basename;
};

namespace DTRAIT {

struct DEFINITION_ATTRIBUTES {
    bool m_transient = false;
};

namespace DETAIL {

class DEFINITION {
  public:
    constexpr DEFINITION() = default;
    constexpr DEFINITION(std::uint64_t id, std::uint64_t table_id) : m_id(id), m_table_id(table_id) {}

    constexpr std::uint64_t id() const { return m_id; }
    constexpr std::uint64_t table_id() const { return m_table_id; }

    // The definition's trait name, kept by the table (stable for the
    // process). A definition the table does not know is an internal error.
    const DCL_TRAIT_NAME& name() const;
    // The definition's attributes and value kind, likewise from the table.
    const DEFINITION_ATTRIBUTES& attributes() const;
    TYPE_ENUM type() const;

    // The table id of the process-wide trait table.
    static constexpr std::uint64_t global_table_id() { return 1; }

    constexpr bool operator==(const DEFINITION&) const = default;

  private:
    std::uint64_t m_id = 0;
    std::uint64_t m_table_id = 0;
};

}  // namespace DETAIL

template <typename T>
class GLOBAL_DEFINITION {
  public:
    constexpr GLOBAL_DEFINITION() = default;
    constexpr explicit GLOBAL_DEFINITION(std::uint64_t id) : m_id(id) {}
    // Takes the id of a definition of the process-wide table (the caller checks the table id).
    constexpr explicit GLOBAL_DEFINITION(const DETAIL::DEFINITION& definition) : m_id(definition.id()) {}

    constexpr std::uint64_t id() const { return m_id; }
    constexpr DETAIL::DEFINITION definition() const { return {m_id, DETAIL::DEFINITION::global_table_id()}; }

    constexpr bool operator==(const GLOBAL_DEFINITION&) const = default;

  private:
    std::uint64_t m_id = 0;
};

}  // namespace DTRAIT
