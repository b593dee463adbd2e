// The user messages of design_db_tool, module MSG_KATM.
//
// Every message is one function, named by its kind and its name, that builds
// a new message object and returns it; the caller owns it, may clear its flag,
// posts it and deletes it:
//
//   MSG_E* msg = MSG_KATM::E::INVALID_PROJECT_NAME(project);
//   msg->post();
//   delete msg;
//
//   msg_post(MSG_KATM::I::GENERATED_RCF_FILE(file_name), nullptr);   // the same in one call
//
// - MSG_KATM::E (errors) always builds the message.
// - MSG_KATM::I and MSG_KATM::W first ask the default index
//   (MSG_INDEX::get_default_index()) whether the id is suppressed; a
//   suppressed message comes back as MSG_I_NULL / MSG_W_NULL, which posts
//   nothing and whose text is never built.
// - The arguments are the texts of the placeholders "%1!s!", "%2!s!" in order.
//
// The rows (kind, name, id, argument count, text) are one data table,
// atm/katm/katm_msgs.def; the module's ids are registered with the message
// service at load (katm_msgs.cpp). Another library's message module follows
// the same pattern: a <module>_msgs.def table, this header's expansion and the
// registrar of the .cpp.
//
// MSG_KATM::DEBUG_MSG builds a debug message (printf-style format) of the
// module "KATM", at the given level or at level 2.
#pragma once

#include "platform/msg/msg.h"

#include <cstddef>
#include <string>

namespace MSG_KATM {

// The argument lists of the message functions by placeholder count.
#define KATM_MSG_PARAMS_0
#define KATM_MSG_PARAMS_1 std::string const& arg1
#define KATM_MSG_PARAMS_2 std::string const& arg1, std::string const& arg2

namespace E {
#define KATM_MSG(kind, name, id, args, text) KATM_MSG_DECLARE_##kind(name, args)
#define KATM_MSG_DECLARE_E(name, args) MSG_E* name(KATM_MSG_PARAMS_##args);
#define KATM_MSG_DECLARE_I(name, args)
#define KATM_MSG_DECLARE_W(name, args)
#include "atm/katm/katm_msgs.def"
#undef KATM_MSG_DECLARE_E
#undef KATM_MSG_DECLARE_I
#undef KATM_MSG_DECLARE_W
#undef KATM_MSG
}  // namespace E

namespace I {
#define KATM_MSG(kind, name, id, args, text) KATM_MSG_DECLARE_##kind(name, args)
#define KATM_MSG_DECLARE_E(name, args)
#define KATM_MSG_DECLARE_I(name, args) MSG_I* name(KATM_MSG_PARAMS_##args);
#define KATM_MSG_DECLARE_W(name, args)
#include "atm/katm/katm_msgs.def"
#undef KATM_MSG_DECLARE_E
#undef KATM_MSG_DECLARE_I
#undef KATM_MSG_DECLARE_W
#undef KATM_MSG
}  // namespace I

namespace W {
#define KATM_MSG(kind, name, id, args, text) KATM_MSG_DECLARE_##kind(name, args)
#define KATM_MSG_DECLARE_E(name, args)
#define KATM_MSG_DECLARE_I(name, args)
#define KATM_MSG_DECLARE_W(name, args) MSG_W* name(KATM_MSG_PARAMS_##args);
#include "atm/katm/katm_msgs.def"
#undef KATM_MSG_DECLARE_E
#undef KATM_MSG_DECLARE_I
#undef KATM_MSG_DECLARE_W
#undef KATM_MSG
}  // namespace W

#undef KATM_MSG_PARAMS_0
#undef KATM_MSG_PARAMS_1
#undef KATM_MSG_PARAMS_2

// A debug message of module "KATM": at `level`, or at level 2.
__attribute__((format(printf, 2, 3))) MSG_D* DEBUG_MSG(MSG_D_LEVEL level, const char* format, ...);
__attribute__((format(printf, 1, 2))) MSG_D* DEBUG_MSG(const char* format, ...);

// The module's registration table (ascending ids, kind codes 0 error,
// 1 information, 2 warning), as registered at load.
struct REGISTRATION {
  const unsigned* ids;
  const unsigned* kinds;
  size_t count;
};
REGISTRATION get_registration();

}  // namespace MSG_KATM
