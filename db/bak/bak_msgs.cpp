// The message functions of MSG_BAK and the registration of the module's ids,
// expanded from the table db/bak/bak_msgs.def.
#include "db/bak/bak_msgs.h"

#include "platform/mem/mem_initializer.h"

#include <array>
#include <utility>

namespace {

MEM_INITIALIZER s_mem_initializer("BAK");

constexpr MSG_TABLE_ROW s_rows[] = {
#define BAK_MSG MSG_TABLE_ROW_OF
#include "db/bak/bak_msgs.def"
#undef BAK_MSG
};
constexpr size_t s_count = std::size(s_rows);
static_assert(::msg_table_ids_unique(::msg_table_sort(s_rows)), "every message of the table has its own id");

// The ids are registered in the table's order (s_msg_ids), not sorted.
template <size_t... I>
constexpr std::array<unsigned, s_count> bak_ids(std::index_sequence<I...>) {
    return {s_rows[I].id...};
}
template <size_t... I>
constexpr std::array<unsigned, s_count> bak_kinds(std::index_sequence<I...>) {
    return {s_rows[I].kind...};
}
constexpr std::array<unsigned, s_count> s_msg_ids = bak_ids(std::make_index_sequence<s_count>());
constexpr std::array<unsigned, s_count> s_msg_kinds = bak_kinds(std::make_index_sequence<s_count>());

MSG_ID_REGISTRAR s_registrar(s_msg_ids.data(), s_msg_kinds.data(), s_count);

}  // namespace

namespace MSG_BAK {

#define BAK_MSG MSG_TABLE_DEFINE
#include "db/bak/bak_msgs.def"
#undef BAK_MSG

MSG_TABLE_DEFINE_DEBUG_MSG("BAK")

MSG_TABLE_REGISTRATION get_registration() { return {s_msg_ids.data(), s_msg_kinds.data(), s_count}; }

}  // namespace MSG_BAK
