// Internal checks: the one form behind every library's check header.
//
// A failed check is a fatal internal error: MSG_INTERNAL_ERROR::report with
// the check's text, the library's module tag, the reporting unit's system
// name and the line of the check. A library's check header binds its tag and
// the unit that names itself (see db/cdb_atom/cdb_atom_check.h):
//
//     #define TDB_CHECK(condition, text) MSG_CHECK(condition, text, TDB_MODULE_TAG, TDB_SOURCE_UNIT)
//
// The text is given, not taken from the condition's spelling: it is what
// users and tests read, and it stays the same when the code is reworded.
#pragma once

#include "platform/msg/msg_internal_error.h"

#define MSG_FAIL(text, module_tag, source_unit) \
    ::MSG_INTERNAL_ERROR::report((text), (module_tag), (source_unit), __LINE__)

#define MSG_CHECK(condition, text, module_tag, source_unit) \
    do {                                                    \
        if (!(condition)) [[unlikely]] {                    \
            MSG_FAIL(text, module_tag, source_unit);        \
        }                                                   \
    } while (false)
