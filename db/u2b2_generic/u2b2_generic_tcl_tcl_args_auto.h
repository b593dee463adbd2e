// The Tcl package ::velmora::u2b2_generic 1.0 (libconfig_translate_tcl): the
// generic translator's two script commands.
//
//     read_ip_info_file -ip_info_file <json> ?-device <device>? ?-output_ddb_file <file>?
//         reads a JSON atom-to-configuration map into a mapping database and,
//         when an output name results, stores it as a ".ddb" archive: with
//         -device in the device-level file <device>_<BASICTYPE>_u2b2 (and
//         -output_ddb_file is then ignored), else under the -output_ddb_file
//         name. The atom database reads an archive <folder>/<map>_atom2bcm_map,
//         which -output_ddb_file can name; the -device name is another file.
//         No result; status 0. An archive that could not be written is an
//         error (status 1, the persistence error posted as well) that leaves
//         no file. A JSON file that is not a readable regular file, a map
//         that does not read, and an unknown device, are errors (status 1)
//         that write nothing.
//     test_u2b2 -family <family> -netlist <stored netlist> -part <part>
//         runs the translation driver once over the stored netlist inside a
//         fake fitter environment for the part (U2B2_GENERIC::test).
//
// Every command also takes -h, -help and -long_help. The library links
// libconfig_translate (the mapping database it builds on its stack), so it is
// loaded after it:
//     load .../libplatform_tcl.so Atcl
//     load .../libconfig_translate_tcl.so U2b2_generic
//     package require ::velmora::u2b2_generic    ;# 1.0
//
// This unit holds the argument tables (data over the Tcl layer's engine,
// platform/tcl/atcl_args_table.h) and the registration; the handlers are in
// u2b2_generic_tcl_impl.cpp. Arguments: 0 is no argument, 1 to 3 the help
// words, the option names follow in byte order, and 10 answers a lookup of a
// missing or empty word.
#pragma once

#include <tcl.h>

#include <string>

#include "platform/tcl/atcl_args_table.h"

enum U2B2_GENERIC_TCL_AUTO_ARGUMENT_ENUM : int {
    U2B2_GENERIC_TCL_AUTO_ARG_NONE = 0,
    U2B2_GENERIC_TCL_AUTO_ARG_H = 1,
    U2B2_GENERIC_TCL_AUTO_ARG_HELP = 2,
    U2B2_GENERIC_TCL_AUTO_ARG_LONG_HELP = 3,
    U2B2_GENERIC_TCL_AUTO_ARG_DEVICE = 4,
    U2B2_GENERIC_TCL_AUTO_ARG_FAMILY = 5,
    U2B2_GENERIC_TCL_AUTO_ARG_IP_INFO_FILE = 6,
    U2B2_GENERIC_TCL_AUTO_ARG_NETLIST = 7,
    U2B2_GENERIC_TCL_AUTO_ARG_OUTPUT_DDB_FILE = 8,
    U2B2_GENERIC_TCL_AUTO_ARG_PART = 9,
    U2B2_GENERIC_TCL_AUTO_ARG_END = 10
};

// Command slots of the manager, in the order of the callback table.
enum U2B2_GENERIC_TCL_AUTO_COMMAND_ENUM : int {
    U2B2_GENERIC_TCL_AUTO_CMD_READ_IP_INFO_FILE = 0,
    U2B2_GENERIC_TCL_AUTO_CMD_TEST_U2B2 = 1,
    U2B2_GENERIC_TCL_AUTO_CMD_COUNT = 2
};

inline constexpr char const* U2B2_GENERIC_TCL_AUTO_SHORT_PKG = "u2b2_generic";
inline constexpr char const* U2B2_GENERIC_TCL_AUTO_LONG_PKG = "::velmora::u2b2_generic";

// Error texts of read_ip_info_file (one %s each: the file, the device).
inline constexpr char const* U2B2_GENERIC_TCL_ERROR_JSON_UNREADABLE =
    "ERROR: Can't read the IP information file %s: it does not exist, is not a regular file, or is not readable.";
inline constexpr char const* U2B2_GENERIC_TCL_ERROR_UNKNOWN_DEVICE = "ERROR: Unknown device: %s.";
// The output archive that could not be written (the archive's base name, the
// persistence service's reason).
inline constexpr char const* U2B2_GENERIC_TCL_ERROR_DDB_UNWRITABLE =
    "ERROR: Can't write the mapping database %s.ddb: %s";

extern ATCL_AUTO_PACKAGE const u2b2_generic_tcl_auto_package;

// The package's singletons, by the names of its generated code.
using U2B2_GENERIC_TCL_AUTO_TRANSLATOR = ATCL_AUTO_TRANSLATOR<u2b2_generic_tcl_auto_package>;
using U2B2_GENERIC_TCL_AUTO_READ_IP_INFO_FILE_TRANSLATOR =
    ATCL_AUTO_COMMAND_TRANSLATOR<u2b2_generic_tcl_auto_package, U2B2_GENERIC_TCL_AUTO_CMD_READ_IP_INFO_FILE>;
using U2B2_GENERIC_TCL_AUTO_TEST_U2B2_TRANSLATOR =
    ATCL_AUTO_COMMAND_TRANSLATOR<u2b2_generic_tcl_auto_package, U2B2_GENERIC_TCL_AUTO_CMD_TEST_U2B2>;
using U2B2_GENERIC_TCL_AUTO_MANAGER = ATCL_AUTO_MANAGER<u2b2_generic_tcl_auto_package>;

// Argument and command tables.
extern ATCL_ARG_DEFINITION const u2b2_generic_tcl_auto_read_ip_info_file_args_def[];
extern ATCL_ARG_DEFINITION const u2b2_generic_tcl_auto_test_u2b2_args_def[];
extern ATCL_CMD_DEFINITION const u2b2_generic_tcl_auto_read_ip_info_file_cmd_def;
extern ATCL_CMD_DEFINITION const u2b2_generic_tcl_auto_test_u2b2_cmd_def;
extern ATCL_CALLBACK const u2b2_generic_tcl_u2b2_generic_tcl_callbacks[];

// The name of values 1 to 9; any other value is an internal error.
char const* u2b2_generic_tcl_auto_get_string_by_argument_enum(int argument);
// The value whose name equals `name`; 10 for a null or empty name, 0 for none.
int u2b2_generic_tcl_auto_get_argument_enum_by_string(char const* name);
bool u2b2_generic_tcl_auto_exists_argument_enum_by_string(char const* name);

// A command's translation of a typed word (without its dash): full names it
// accepts, then unique prefixes; another command's option name is 0.
int u2b2_generic_tcl_auto_get_read_ip_info_file_argument_enum_by_string(char const* name);
int u2b2_generic_tcl_auto_get_test_u2b2_argument_enum_by_string(char const* name);

// Parsing entries: a null `args` is the internal error "args != 0".
int u2b2_generic_tcl_init_read_ip_info_file(ATCL_ARGS* args, bool* handled, int argc, char const** argv);
int u2b2_generic_tcl_init_test_u2b2(ATCL_ARGS* args, bool* handled, int argc, char const** argv);

// The command handlers (u2b2_generic_tcl_impl.cpp).
int u2b2_generic_tcl_read_ip_info_file(ClientData client_data, Tcl_Interp* interp, int argc, char const** argv);
int u2b2_generic_tcl_test_u2b2(ClientData client_data, Tcl_Interp* interp, int argc, char const** argv);

// Registration with the layer's current interpreter (none is an internal
// error): the commands, then `package provide` (its status is the answer).
int u2b2_generic_tcl_u2b2_generic_register_tcl();
void u2b2_generic_tcl_u2b2_generic_unregister_tcl();

// Tcl's initialiser and unload function of the package "U2b2_generic".
extern "C" int U2b2_generic_Init(Tcl_Interp* interp);
extern "C" int U2b2_generic_Unload(Tcl_Interp* interp, int flags);

namespace U2B2_GENERIC {
// Runs the translation driver once, with its own default arguments, over the
// stored netlist `netlist_file` (as khd_write_netlist wrote it) read for
// `family`, inside a fake fitter environment for `part`. An unknown family or
// part, or a netlist file that cannot be read, is an exception naming it.
void test(std::string const& netlist_file, std::string const& family, std::string const& part);
}  // namespace U2B2_GENERIC
