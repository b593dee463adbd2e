// Internal checks of the assembler device model's source units.
//
// A failed check is a fatal internal error: MSG_INTERNAL_ERROR::report with
// the check's text, the module tag "ASMMDB", the reporting unit's system name
// and the line (see platform/msg/msg_check.h). Each source unit names itself
// before using them:
//
//     #define ASMMDB_SOURCE_UNIT "ddb/asmmdb/asmmdb_symbols"
//     ASMMDB_CHECK(sym.is_null(), "sym.is_null()");
//
// The _IN forms report under another unit's name ("h/asmmdb_sys"), for checks
// that report as the unit owning the checked object does; headers use only
// these.
//
// While the model handles a reader's event (an ASMMDB_EVENT_SCOPE is open:
// the type builder opens one in each event it is given), a failed check is
// the event's fault, hence the input's: a block type or a bit named twice, a
// bit outside its block, bounds that do not fit, an event out of order. It
// refuses the input (ASMMDB_READ_REFUSAL, asmmdb_msgs.h) with the check's
// text, which the reader or its parse control turns into the read error
// naming the file (and the line where the reader knows it). Outside events a
// failed check stays an internal error.
#pragma once

#include <string>

#include "platform/msg/msg_check.h"

#define ASMMDB_MODULE_TAG "ASMMDB"

// Reports the failed check: a refusal of the input inside an event scope,
// else MSG_INTERNAL_ERROR::report.
[[noreturn]] void asmmdb_check_failed(const char* text, const char* source_unit, int line);
[[noreturn]] void asmmdb_check_failed(const std::string& text, const char* source_unit, int line);

// Marks the handling of one reader's event by the model, for as long as it
// lives (scopes nest; each thread has its own).
class ASMMDB_EVENT_SCOPE {
  public:
    ASMMDB_EVENT_SCOPE();
    ~ASMMDB_EVENT_SCOPE();
    ASMMDB_EVENT_SCOPE(const ASMMDB_EVENT_SCOPE&) = delete;
    ASMMDB_EVENT_SCOPE& operator=(const ASMMDB_EVENT_SCOPE&) = delete;
};

#define ASMMDB_FAIL_IN(source_unit, text) ::asmmdb_check_failed((text), (source_unit), __LINE__)
#define ASMMDB_CHECK_IN(source_unit, condition, text) \
    do {                                              \
        if (!(condition)) [[unlikely]] {              \
            ASMMDB_FAIL_IN(source_unit, text);        \
        }                                             \
    } while (false)

#define ASMMDB_FAIL(text) ASMMDB_FAIL_IN(ASMMDB_SOURCE_UNIT, text)
#define ASMMDB_CHECK(condition, text) ASMMDB_CHECK_IN(ASMMDB_SOURCE_UNIT, condition, text)

// A check of the caller's use of the model (events given to a factory that is
// already initialized, which the builder makes so only at the end of a run):
// no input can fail it, so it is an internal error even inside an event.
#define ASMMDB_CALLER_CHECK(condition, text) MSG_CHECK(condition, text, ASMMDB_MODULE_TAG, ASMMDB_SOURCE_UNIT)
