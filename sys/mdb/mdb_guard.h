// The exception boundary of the plug-in's entries and slots.
//
// No C++ exception crosses an entry the shell calls or a Qt event loop:
// every entry body and every slot body runs inside mdb_guard. An internal
// error (MSG_INTERNAL_ERROR::report, already posted) ends the process with
// the internal-error exit, as the Tcl layer's command wrapper does. A read
// error was posted by the reader that gave up: the command fails and the
// shell lives on. Any other exception is reported as an internal error of
// its own text and ends the process the same way.
#pragma once

#include "platform/msg/msg_internal_error.h"
#include "platform/msg/msg_read_error.h"
#include "platform/tcl/atcl.h"

#include <exception>

// Reports `text` as an internal error of the guard and ends the process.
[[noreturn]] inline void mdb_guard_exit(const char* text) noexcept {
    try {
        MSG_INTERNAL_ERROR::report(text, "MDB", "sys/mdb/mdb_guard", __LINE__);
    } catch (MSG_INTERNAL_ERROR_EXCEPTION const& error) {
        atcl_internal_error_exit(error);
    }
}

template <typename FN>
void mdb_guard(FN&& fn) noexcept {
    try {
        fn();
    } catch (MSG_INTERNAL_ERROR_EXCEPTION const& e) {
        atcl_internal_error_exit(e);
    } catch (MSG_READ_ERROR_EXCEPTION const&) {
    } catch (std::exception const& e) {
        mdb_guard_exit(e.what());
    } catch (...) {
        mdb_guard_exit("unknown C++ exception");
    }
}
