// The cell-delay cache of the router (FDI_CELL_DELAY_CACHE) and the shared
// internal-error bodies of the timing-model interface: the
// operations that a derived model does not define report one of three forms
// under the unit name "h/fdi_sys".
//
//     fdi_not_defined_a("get_fanout_delay");     // "[get_fanout_delay] is not defined on ..."
//     fdi_not_defined_text("get_max_wire_class_id not defined");
#pragma once

#include <vector>

#include "ddb/fdi/fdi_check.h"
#include "ddb/fdi/fdi_types.h"
#include "platform/zoltra/zoltra_fmt.h"

#define FDI_SYS_SOURCE_UNIT "h/fdi_sys"

// IE-A: the operation's own name in a fixed format.
[[noreturn]] inline void fdi_not_defined_a(const char* operation) {
    FDI_FAIL_IN(FDI_SYS_SOURCE_UNIT,
                ZOLTRA::fmt_sprintf("[%s] is not defined on FDI_TIMING_MODEL derived class", operation));
}

// IE-B and IE-C: a fixed text per operation.
[[noreturn]] inline void fdi_not_defined_text(const char* text) { FDI_FAIL_IN(FDI_SYS_SOURCE_UNIT, text); }

class FDI_TIMING_MODEL;

// A client-side copy of every cell delay of a timing model: entry t * 3 + s
// is the delay of type t (0 .. 233) and subtype s (0 .. 2). It keeps no
// pointer to the model.
class FDI_CELL_DELAY_CACHE {
  public:
    static constexpr int NUM_TYPES = 234;
    void cache_cell_delays(const FDI_TIMING_MODEL* model);
    const std::vector<FDI_CELL_DELAY>& get_cell_delays() const { return m_cell_delays; }

  private:
    std::vector<FDI_CELL_DELAY> m_cell_delays;
};
