// The test package that lets a plain tclsh list the clock modules of a
// device: loading it enrols the clock translator registrars (the library
// links libclock_translate), and its one command makes a part's device the
// current device, as a tool does once it has read the design:
//
//     load libclock_translate_tclsh_device.so U2b2_clk_test
//     u2b2_clk_test_create_device SYN_J300_C1    ;# answers the device's name
#include <tcl.h>

#include <string>

#include "db/u2b2_clk/u2b2_clk_ksym_auto.h"
#include "platform/dev/dmgr_utility.h"
#include "platform/dev/dstr.h"

namespace {

int create_device(ClientData, Tcl_Interp* interp, int objc, Tcl_Obj* const objv[]) {
    if (objc != 2) {
        Tcl_WrongNumArgs(interp, 1, objv, "part");
        return TCL_ERROR;
    }
    const std::string name = Tcl_GetString(objv[1]);
    const DEV_PART_ENUM part = dstr_get_dev_part_enum_by_string(name);
    const DEV_DEVICE* device = part != DEV_PART_INVALID ? DMGR_UTILITY::create_device(part) : nullptr;
    if (device == nullptr) {
        Tcl_SetObjResult(interp, Tcl_ObjPrintf("unknown part: %s", name.c_str()));
        return TCL_ERROR;
    }
    Tcl_SetObjResult(interp, Tcl_NewStringObj(dstr_get_debug_string(device->get_basic_info()->get_device_enum()), -1));
    return TCL_OK;
}

}  // namespace

extern "C" int U2b2_clk_test_Init(Tcl_Interp* interp) {
    // Named here so that the clock library, whose registrars are static
    // objects, is a needed library of this one.
    if (U2B2_CLK_SYMBOLS::BCM::SPINE_TAP.is_null()) return TCL_ERROR;
    Tcl_CreateObjCommand(interp, "u2b2_clk_test_create_device", create_device, nullptr, nullptr);
    return Tcl_PkgProvide(interp, "u2b2_clk_test", "1.0");
}
