// The argument tables and the registration of ::velmora::cdb_re_routing
// (see cdb_re_tcl_args_auto.h).
#include "db/cdb_re/cdb_re_tcl_args_auto.h"

#include "db/cdb_re/cdb_re_check.h"
#include "db/cdb_re/cdb_re_routing_tcl.h"
#include "platform/genv/gen_env.h"
#include "platform/mem/mem_initializer.h"
#include "platform/tcl/atcl.h"

// Holds the data of the ::velmora::cdb_re_routing package and joins it to Tcl. The option names,
// argument tables and command definitions are gathered into one package object, from which the
// macros build the typed-word and parsing side, while a separate callback table binds command
// names to their handlers. At load a static object records the package. Tcl then calls the init
// entry, which adopts the interpreter before registering, because registration works on the Tcl
// layer's current interpreter. The enum values in the header serve as array positions here, so
// header and tables must change together.
#define CDB_RE_SOURCE_UNIT "db/cdb_re/cdb_re_tcl_args_auto"

namespace {
// This unit's memory-accounting scope, opened when the library is loaded.
MEM_INITIALIZER s_mem_initializer("CDB_RE");

// By value: the empty name, the help words, then the names in byte order.
constexpr char const* s_cdb_re_auto_names[] = {"",
                                               "h",
                                               "help",
                                               "long_help",
                                               CDB_RE_AUTO_ARG_ALLOW_DANGLING_SINK,
                                               CDB_RE_AUTO_ARG_FROM,
                                               CDB_RE_AUTO_ARG_GID,
                                               CDB_RE_AUTO_ARG_NODE,
                                               CDB_RE_AUTO_ARG_NODE_LIST,
                                               CDB_RE_AUTO_ARG_TO};
// One empty name, three help words and six package names make 10, the value of
// CDB_RE_AUTO_ARGUMENT_END. The check covers the count only: two swapped names would still
// compile, yet each would then stand at the other option's value.
static_assert(sizeof(s_cdb_re_auto_names) / sizeof(s_cdb_re_auto_names[0]) == CDB_RE_AUTO_ARGUMENT_END);
}  // namespace

// The empty row closes a table, so this command has no options of its own and takes just the help
// words.
ATCL_ARG_DEFINITION const cdb_re_auto_initialize_routing_modifications_args_def[] = {{}};
ATCL_ARG_DEFINITION const cdb_re_auto_finalize_routing_modifications_args_def[] = {{}};
// Both options carry the same flags. The rule that at least one of them be given concerns the
// pair, which no single row states; the header has a separate error text for it.
ATCL_ARG_DEFINITION const cdb_re_auto_remove_routing_args_def[] = {
    {CDB_RE_AUTO_ARGUMENT_FROM, ATCL_ARG_ONE_VALUE, false, true},
    {CDB_RE_AUTO_ARGUMENT_TO, ATCL_ARG_ONE_VALUE, false, true},
    {}};
// With these rows "n" or "node" is enough for node_list and "a" for allow_dangling_sink, since no
// other option of this command, help words included, begins that way. A new row can make an
// abbreviation that scripts already use ambiguous.
ATCL_ARG_DEFINITION const cdb_re_auto_insert_routing_args_def[] = {
    {CDB_RE_AUTO_ARGUMENT_ALLOW_DANGLING_SINK, ATCL_ARG_NO_VALUE, false, true},
    {CDB_RE_AUTO_ARGUMENT_NODE_LIST, ATCL_ARG_ONE_VALUE, false, false},
    {}};
ATCL_ARG_DEFINITION const cdb_re_auto_get_routing_sources_args_def[] = {
    {CDB_RE_AUTO_ARGUMENT_GID, ATCL_ARG_NO_VALUE, false, true}, {}};
ATCL_ARG_DEFINITION const cdb_re_auto_get_routing_sinks_args_def[] = {
    {CDB_RE_AUTO_ARGUMENT_GID, ATCL_ARG_NO_VALUE, false, true}, {}};
// Here "node" is a full name of the command's own, whereas in insert_routing the same word counts
// as an abbreviation of node_list.
ATCL_ARG_DEFINITION const cdb_re_auto_get_routing_fanin_args_def[] = {
    {CDB_RE_AUTO_ARGUMENT_GID, ATCL_ARG_NO_VALUE, false, true},
    {CDB_RE_AUTO_ARGUMENT_NODE, ATCL_ARG_ONE_VALUE, false, false},
    {}};
ATCL_ARG_DEFINITION const cdb_re_auto_get_routing_fanout_args_def[] = {
    {CDB_RE_AUTO_ARGUMENT_GID, ATCL_ARG_NO_VALUE, false, true},
    {CDB_RE_AUTO_ARGUMENT_NODE, ATCL_ARG_ONE_VALUE, false, false},
    {}};

namespace {
// Position is the command index: CDB_RE_AUTO_CMD_INSERT_ROUTING is 3, so its definition must be
// the fourth entry.
ATCL_CMD_DEFINITION const* const s_cdb_re_auto_commands[] = {&cdb_re_auto_initialize_routing_modifications_cmd_def,
                                                             &cdb_re_auto_finalize_routing_modifications_cmd_def,
                                                             &cdb_re_auto_remove_routing_cmd_def,
                                                             &cdb_re_auto_insert_routing_cmd_def,
                                                             &cdb_re_auto_get_routing_sources_cmd_def,
                                                             &cdb_re_auto_get_routing_sinks_cmd_def,
                                                             &cdb_re_auto_get_routing_fanin_cmd_def,
                                                             &cdb_re_auto_get_routing_fanout_cmd_def};
// Catches a command added to the enum or to the table alone, but not a wrong order.
static_assert(sizeof(s_cdb_re_auto_commands) / sizeof(s_cdb_re_auto_commands[0]) == CDB_RE_AUTO_CMD_COUNT);
}  // namespace

// The header's extern declaration gives this constant external linkage, which a constexpr variable
// would otherwise lack; the header's translator and manager templates take it as their argument
// and so name the same object in every unit.
constexpr ATCL_AUTO_PACKAGE cdb_re_auto_package{"CDB_RE",
                                                CDB_RE_SOURCE_UNIT,
                                                "CDB_RE_AUTO_ARGUMENT_ENUM",
                                                s_cdb_re_auto_names,
                                                CDB_RE_AUTO_ARGUMENT_END,
                                                s_cdb_re_auto_commands,
                                                CDB_RE_AUTO_CMD_COUNT};

// In each line below, the index, the bare command name and the quoted name must all mean the same
// command.
ATCL_AUTO_PACKAGE_FUNCTIONS(cdb_re_auto_package, cdb_re)
ATCL_AUTO_OBJ_COMMAND(cdb_re_auto_package, CDB_RE_AUTO_CMD_INITIALIZE_ROUTING_MODIFICATIONS, cdb_re,
                      initialize_routing_modifications, CDB_RE_AUTO_SHORT_PKG_CDB_RE_ROUTING,
                      "initialize_routing_modifications")
ATCL_AUTO_OBJ_COMMAND(cdb_re_auto_package, CDB_RE_AUTO_CMD_FINALIZE_ROUTING_MODIFICATIONS, cdb_re,
                      finalize_routing_modifications, CDB_RE_AUTO_SHORT_PKG_CDB_RE_ROUTING,
                      "finalize_routing_modifications")
ATCL_AUTO_OBJ_COMMAND(cdb_re_auto_package, CDB_RE_AUTO_CMD_REMOVE_ROUTING, cdb_re, remove_routing,
                      CDB_RE_AUTO_SHORT_PKG_CDB_RE_ROUTING, "remove_routing")
ATCL_AUTO_OBJ_COMMAND(cdb_re_auto_package, CDB_RE_AUTO_CMD_INSERT_ROUTING, cdb_re, insert_routing,
                      CDB_RE_AUTO_SHORT_PKG_CDB_RE_ROUTING, "insert_routing")
ATCL_AUTO_OBJ_COMMAND(cdb_re_auto_package, CDB_RE_AUTO_CMD_GET_ROUTING_SOURCES, cdb_re, get_routing_sources,
                      CDB_RE_AUTO_SHORT_PKG_CDB_RE_ROUTING, "get_routing_sources")
ATCL_AUTO_OBJ_COMMAND(cdb_re_auto_package, CDB_RE_AUTO_CMD_GET_ROUTING_SINKS, cdb_re, get_routing_sinks,
                      CDB_RE_AUTO_SHORT_PKG_CDB_RE_ROUTING, "get_routing_sinks")
ATCL_AUTO_OBJ_COMMAND(cdb_re_auto_package, CDB_RE_AUTO_CMD_GET_ROUTING_FANIN, cdb_re, get_routing_fanin,
                      CDB_RE_AUTO_SHORT_PKG_CDB_RE_ROUTING, "get_routing_fanin")
ATCL_AUTO_OBJ_COMMAND(cdb_re_auto_package, CDB_RE_AUTO_CMD_GET_ROUTING_FANOUT, cdb_re, get_routing_fanout,
                      CDB_RE_AUTO_SHORT_PKG_CDB_RE_ROUTING, "get_routing_fanout")

// ---------------------------------------------------------------- registration
ATCL_CALLBACK const cdb_re_cdb_re_routing_tcl_callbacks[] = {
    {nullptr, "initialize_routing_modifications", cdb_re_initialize_routing_modifications},
    {nullptr, "finalize_routing_modifications", cdb_re_finalize_routing_modifications},
    {nullptr, "remove_routing", cdb_re_remove_routing},
    {nullptr, "insert_routing", cdb_re_insert_routing},
    {nullptr, "get_routing_sources", cdb_re_get_routing_sources},
    {nullptr, "get_routing_sinks", cdb_re_get_routing_sinks},
    {nullptr, "get_routing_fanin", cdb_re_get_routing_fanin},
    {nullptr, "get_routing_fanout", cdb_re_get_routing_fanout},
    {nullptr, nullptr, nullptr}};

int cdb_re_cdb_re_routing_register_tcl() {
    // The version given here must stay equal to the one provided to Tcl below and the one used
    // when unregistering.
    atcl_begin_package_setup(CDB_RE_AUTO_LONG_PKG_CDB_RE_ROUTING, "1.0", nullptr, nullptr, false);
    // Only a pointer is passed, so the table's closing null row is what marks its end.
    atcl_register_callbacks(cdb_re_cdb_re_routing_tcl_callbacks);
    atcl_end_package_setup();
    Tcl_Interp* const interp = atcl_get_interpreter();
    CDB_RE_CHECK(interp != nullptr, "A Tcl interpreter must exist before registering ::velmora::cdb_re_routing!");
    return Tcl_PkgProvideEx(interp, CDB_RE_AUTO_LONG_PKG_CDB_RE_ROUTING, "1.0", nullptr);
}

int cdb_re_cdb_re_routing_unregister_tcl() {
    Tcl_Interp* const interp = atcl_get_interpreter();
    // Checked before the setup is opened, as the removal needs an interpreter to work on.
    CDB_RE_CHECK(interp != nullptr, "A Tcl interpreter must exist before unregistering ::velmora::cdb_re_routing!");
    atcl_begin_package_setup(CDB_RE_AUTO_LONG_PKG_CDB_RE_ROUTING, "1.0", "routing_netlist", "cdb_re_cdb_re_routing",
                             true);
    // The removal has to stand between begin and end, since the begin call names the package it
    // applies to.
    atcl_unregister_package(interp);
    return atcl_end_package_setup();
}

// Tcl forms this symbol from the package name plus "_Init", so the name and the C linkage must
// both stay.
extern "C" int Cdb_re_routing_Init(Tcl_Interp* interp) {
    // Must come first: the registration takes no interpreter and asks the layer for its current
    // one. If adoption fails, nothing is registered and the load ends with TCL_ERROR.
    if (atcl_adopt_interpreter(interp) != TCL_OK) return TCL_ERROR;
    return atcl_guard(interp, [] {
        cdb_re_cdb_re_routing_register_tcl();
        return TCL_OK;
    });
}

// The flags are ignored, and the body reads the layer's current interpreter instead of the
// parameter, which lets the exit path below pass null.
extern "C" int Cdb_re_routing_Unload(Tcl_Interp* interp, int) {
    return atcl_guard(interp, [] {
        cdb_re_cdb_re_routing_unregister_tcl();
        return TCL_OK;
    });
}

// Records the package "Cdb_re_routing" with the Tcl layer at load, unless the
// layer is loading packages dynamically (then Tcl finds Cdb_re_routing_Init by
// name); the layer declares it to Tcl as a static package (no Tcl call here: a
// static initialiser may run inside Tcl's `load`, which holds the lock
// Tcl_StaticPackage takes). At exit in the graphical host the package is
// unloaded from the interpreter that is still current.
namespace {
struct CDB_RE_AUTO_CDB_RE_ROUTING_TCL_INIT {
    CDB_RE_AUTO_CDB_RE_ROUTING_TCL_INIT() {
        atcl_record_static_package("Cdb_re_routing", Cdb_re_routing_Init, nullptr);
    }
    // Only while an interpreter is left: unloading without one is an internal
    // error, which would turn a normal exit into the internal-error end.
    ~CDB_RE_AUTO_CDB_RE_ROUTING_TCL_INIT() {
        // Statics of one unit are destroyed in reverse order, so the memory-accounting scope at
        // the top of this unit still exists while the package is unloaded here.
        if (gen_get_is_qt() && atcl_get_interpreter() != nullptr) Cdb_re_routing_Unload(nullptr, 0);
    }
} const s_cdb_re_auto_cdb_re_routing_tcl_init;
}  // namespace
