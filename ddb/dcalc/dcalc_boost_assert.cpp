// The library's handler of Boost assertions. The library compiles with
// BOOST_ENABLE_ASSERT_HANDLER, so a failed BOOST_ASSERT in Boost code inlined
// here (regular expressions, containers) calls these instead of aborting:
// the internal error of module "DCALC" with the expression, the file and the
// line. The function name and the message are not reported. Hidden, so that
// no other library's handler is bound to this one or this one to another's.
#include <boost/assert.hpp>

#include "platform/msg/msg_internal_error.h"

namespace boost {

__attribute__((visibility("hidden"))) void assertion_failed(char const* expr, char const* function, char const* file,
                                                            long line) {
    MSG_INTERNAL_ERROR::report(expr, "DCALC", file, static_cast<int>(line));
}

__attribute__((visibility("hidden"))) void assertion_failed_msg(char const* expr, char const* msg, char const* function,
                                                                char const* file, long line) {
    MSG_INTERNAL_ERROR::report(expr, "DCALC", file, static_cast<int>(line));
}

}  // namespace boost
