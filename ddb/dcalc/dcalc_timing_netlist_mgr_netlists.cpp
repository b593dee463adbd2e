// The netlist manager's corner selection and netlist building: the corners
// the operating points need, their models, and the netlists over them.
#include <memory>
#include <string>

#include "ddb/dcalc/dcalc_timing_netlist.h"
#include "ddb/dcalc/dcalc_timing_netlist_impl.h"
#include "ddb/dcalc/dcalc_timing_netlist_mgr.h"
#include "platform/msg/msg_internal_error.h"

namespace {

constexpr const char* UNIT = "ddb/dcalc/dcalc_timing_netlist_mgr_netlists";

[[noreturn]] void not_built(const char* operation, int line) {
    MSG_INTERNAL_ERROR::report(std::string(operation) + " is not built yet", "DCALC", UNIT, line);
}

}  // namespace

void DCALC_TIMING_NETLIST_MANAGER_IMPL::load_timing_corner(DCALC_TIMING_DB_VERSION_ENUM) {
    not_built("load_timing_corner", __LINE__);
}

void DCALC_TIMING_NETLIST_MANAGER_IMPL::load_timing_corner(bool) { not_built("load_timing_corner", __LINE__); }

const DCALC_TIMING_CORNER* DCALC_TIMING_NETLIST_MANAGER_IMPL::load_any_corner(KSYM) {
    not_built("load_any_corner", __LINE__);
}

DCALC_TIMING_MODULES_INTERFACE DCALC_TIMING_NETLIST_MANAGER_IMPL::get_timing_modules_interface(
    KSYM, DCALC_TIMING_DB_VERSION_ENUM) const {
    not_built("get_timing_modules_interface", __LINE__);
}

std::unique_ptr<DCALC_TIMING_NETLIST_IMPL> DCALC_TIMING_NETLIST_MANAGER_IMPL::generate_netlist(
    KSYM, DCALC_TIMING_DB_VERSION_ENUM, bool) {
    not_built("generate_netlist", __LINE__);
}

std::unique_ptr<DCALC_TIMING_NETLIST_IMPL> DCALC_TIMING_NETLIST_MANAGER_IMPL::generate_netlist(
    const DCALC_TIMING_MODULES_INTERFACE&, const std::vector<const DCALC_TIMING_CORNER*>&, bool) {
    not_built("generate_netlist", __LINE__);
}

std::unique_ptr<DCALC_TIMING_NETLIST_IMPL> DCALC_TIMING_NETLIST_MANAGER_IMPL::load_netlist(const char*, bool) {
    not_built("load_netlist", __LINE__);
}

bool DCALC_TIMING_NETLIST_MANAGER::load_timing_corner() { not_built("load_timing_corner", __LINE__); }

bool DCALC_TIMING_NETLIST_MANAGER::load_timing_corner(KSYM, DCALC_TIMING_DB_VERSION_ENUM) {
    not_built("load_timing_corner", __LINE__);
}

DCALC_TIMING_MODULES_INTERFACE DCALC_TIMING_NETLIST_MANAGER::get_timing_modules_interface(
    KSYM, DCALC_TIMING_DB_VERSION_ENUM) const {
    not_built("get_timing_modules_interface", __LINE__);
}

std::unique_ptr<DCALC_TIMING_NETLIST> DCALC_TIMING_NETLIST_MANAGER::generate_netlist(KSYM,
                                                                                     DCALC_TIMING_DB_VERSION_ENUM) {
    not_built("generate_netlist", __LINE__);
}
