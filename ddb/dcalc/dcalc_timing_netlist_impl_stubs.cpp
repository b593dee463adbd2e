// Placeholders of the timing netlist's operations whose units are not in
// the tree yet: each stops with the internal error "<operation> is not
// built yet". A unit that defines an operation removes its placeholder.
#include <string>
#include <vector>

#include "ddb/dcalc/dcalc_timing_netlist_impl.h"
#include "platform/msg/msg_internal_error.h"
#include "tsm/tdb/tdb_re_hop_delays.h"

namespace {

constexpr const char* UNIT = "ddb/dcalc/dcalc_timing_netlist_impl_stubs";

[[noreturn]] void not_built(const char* operation, int line) {
    MSG_INTERNAL_ERROR::report(std::string("DCALC_TIMING_NETLIST_IMPL::") + operation + " is not built yet", "DCALC",
                               UNIT, line);
}

}  // namespace

// ---------------------------------------------------------------- annotation, record text and dumps
bool DCALC_TIMING_NETLIST_IMPL::annotate_timing(std::vector<DCALC_TIMING_ARC>&, bool) {
    not_built("annotate_timing", __LINE__);
}

void DCALC_TIMING_NETLIST_IMPL::annotate_timing_bfs_propagation(std::vector<DCALC_TIMING_ARC>&, bool) {
    not_built("annotate_timing_bfs_propagation", __LINE__);
}
