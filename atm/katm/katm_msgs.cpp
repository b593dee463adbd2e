// The message functions of MSG_KATM and the registration of the module's ids,
// expanded from the table atm/katm/katm_msgs.def.
#include "atm/katm/katm_msgs.h"

#include "platform/mem/mem_initializer.h"

#include <algorithm>
#include <array>
#include <cstdarg>

namespace {

MEM_INITIALIZER s_mem_initializer("KATM");

// ---------------------------------------------------------------- registration table
struct KATM_MSG_ROW {
  unsigned id;
  unsigned kind;
};

constexpr unsigned KATM_KIND_CODE_E = MSG_KIND_ERROR;
constexpr unsigned KATM_KIND_CODE_I = MSG_KIND_INFO;
constexpr unsigned KATM_KIND_CODE_W = MSG_KIND_WARNING;

constexpr KATM_MSG_ROW s_rows[] = {
#define KATM_MSG(kind, name, id, args, text) {id, KATM_KIND_CODE_##kind},
#include "atm/katm/katm_msgs.def"
#undef KATM_MSG
};
constexpr size_t s_count = std::size(s_rows);

// The rows in ascending order of id, as the registrar expects them.
constexpr std::array<KATM_MSG_ROW, s_count> katm_sorted_rows() {
  std::array<KATM_MSG_ROW, s_count> rows{};
  std::copy(std::begin(s_rows), std::end(s_rows), rows.begin());
  std::sort(rows.begin(), rows.end(), [](KATM_MSG_ROW a, KATM_MSG_ROW b) { return a.id < b.id; });
  return rows;
}
constexpr std::array<KATM_MSG_ROW, s_count> s_sorted = katm_sorted_rows();

constexpr bool katm_ids_unique() {
  for (size_t i = 1; i < s_count; ++i)
    if (s_sorted[i - 1].id == s_sorted[i].id) return false;
  return true;
}
static_assert(katm_ids_unique(), "every message of the table has its own id");

template <size_t... I>
constexpr std::array<unsigned, s_count> katm_ids(std::index_sequence<I...>) {
  return {s_sorted[I].id...};
}
template <size_t... I>
constexpr std::array<unsigned, s_count> katm_kinds(std::index_sequence<I...>) {
  return {s_sorted[I].kind...};
}
constexpr std::array<unsigned, s_count> s_ids = katm_ids(std::make_index_sequence<s_count>());
constexpr std::array<unsigned, s_count> s_kinds = katm_kinds(std::make_index_sequence<s_count>());

MSG_ID_REGISTRAR s_registrar(s_ids.data(), s_kinds.data(), s_count);

// ---------------------------------------------------------------- building
// Fills `msg` from the table's text and the arguments, gives it its id.
template <class MSG, class... ARGS>
MSG* katm_build(MSG* msg, unsigned id, const char* text, ARGS const&... args) {
  msg->fill_args(text, args.c_str()...);
  msg->set_id(id);
  return msg;
}

template <class MSG, class NULL_MSG, class... ARGS>
MSG* katm_build_suppressible(unsigned id, const char* text, ARGS const&... args) {
  if (MSG_INDEX::get_default_index().is_suppressed(id)) return new NULL_MSG;
  return katm_build(new MSG, id, text, args...);
}

}  // namespace

namespace MSG_KATM {

#define KATM_MSG_PARAMS_0
#define KATM_MSG_PARAMS_1 std::string const& arg1
#define KATM_MSG_PARAMS_2 std::string const& arg1, std::string const& arg2
#define KATM_MSG_ARGS_0
#define KATM_MSG_ARGS_1 , arg1
#define KATM_MSG_ARGS_2 , arg1, arg2

#define KATM_MSG(kind, name, id, args, text) KATM_MSG_DEFINE_##kind(name, id, args, text)
#define KATM_MSG_DEFINE_E(name, id, args, text) \
  MSG_E* E::name(KATM_MSG_PARAMS_##args) { return katm_build(new MSG_E, id, text KATM_MSG_ARGS_##args); }
#define KATM_MSG_DEFINE_I(name, id, args, text)                                           \
  MSG_I* I::name(KATM_MSG_PARAMS_##args) {                                                \
    return katm_build_suppressible<MSG_I, MSG_I_NULL>(id, text KATM_MSG_ARGS_##args);     \
  }
#define KATM_MSG_DEFINE_W(name, id, args, text)                                           \
  MSG_W* W::name(KATM_MSG_PARAMS_##args) {                                                \
    return katm_build_suppressible<MSG_W, MSG_W_NULL>(id, text KATM_MSG_ARGS_##args);     \
  }
#include "atm/katm/katm_msgs.def"
#undef KATM_MSG_DEFINE_E
#undef KATM_MSG_DEFINE_I
#undef KATM_MSG_DEFINE_W
#undef KATM_MSG

MSG_D* DEBUG_MSG(MSG_D_LEVEL level, const char* format, ...) {
  auto* msg = new MSG_D;
  va_list args;
  va_start(args, format);
  msg->fill_args(format, args);
  va_end(args);
  msg->set_module_and_level("KATM", level);
  return msg;
}

MSG_D* DEBUG_MSG(const char* format, ...) {
  auto* msg = new MSG_D;
  va_list args;
  va_start(args, format);
  msg->fill_args(format, args);
  va_end(args);
  msg->set_module_and_level("KATM", MSG_D_LEVEL_2);
  return msg;
}

REGISTRATION get_registration() { return {s_ids.data(), s_kinds.data(), s_count}; }

}  // namespace MSG_KATM
