// The shared internal-error bodies of the timing-model interface: the
// operations that a derived model does not define report one of three forms
// under the unit name "h/fdi_sys".
//
//     fdi_not_defined_a("get_fanout_delay");     // "[get_fanout_delay] is not defined on ..."
//     fdi_not_defined_text("get_max_wire_class_id not defined");
#pragma once

#include "ddb/fdi/fdi_check.h"
#include "platform/zoltra/zoltra_fmt.h"

#define FDI_SYS_SOURCE_UNIT "h/fdi_sys"

// IE-A: the operation's own name in a fixed format.
[[noreturn]] inline void fdi_not_defined_a(const char* operation) {
    FDI_FAIL_IN(FDI_SYS_SOURCE_UNIT,
                ZOLTRA::fmt_sprintf("[%s] is not defined on FDI_TIMING_MODEL derived class", operation));
}

// IE-B and IE-C: a fixed text per operation.
[[noreturn]] inline void fdi_not_defined_text(const char* text) { FDI_FAIL_IN(FDI_SYS_SOURCE_UNIT, text); }
