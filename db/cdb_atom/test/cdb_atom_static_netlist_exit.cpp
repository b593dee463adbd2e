// A netlist held by a static object: it is destroyed at exit after the main
// thread's thread_local objects, and its destructor opens and closes a
// profiling bin. The program must end cleanly (the sanitizer builds check
// that no freed memory is touched), and a bin opened once the thread's
// profiling stack is gone counts nothing.
#include <cstdio>
#include <cstdlib>

#include "db/cdb_atom/cdb_atom_boundary_port.h"
#include "db/cdb_atom/cdb_atom_netlist.h"
#include "platform/gen/gen_profile_bins.h"
#include "platform/ksym/ksym.h"

namespace {

constexpr const char* DESTROY_BIN = "CDB_ATOM_NETLIST::bulk_destroy_trait_values";

// Constructed before the netlist, so destroyed after it: checks what the
// netlist's destruction left in the profiling table.
struct EXIT_CHECK {
    ~EXIT_CHECK() {
        const GEN_PROFILE_BIN_RECORD record = GEN_PROFILE_BINS::find("CDB_ATOM", DESTROY_BIN);
        if (record.m_calls != 0 || GEN_PROFILE_BINS::open_depth() != 0) {
            std::fprintf(stderr, "a profiling bin was counted after the thread's stack was destroyed\n");
            std::_Exit(1);
        }
        std::fprintf(stderr, "static netlist destroyed cleanly\n");
    }
} s_exit_check;

CDB_ATOM_NETLIST s_netlist;

}  // namespace

int main() {
    // The main thread's profiling stack exists from here on.
    GEN_PROFILE_BIN_SCOPE scope("CDB_ATOM_TEST", "main");
    auto* port = new CDB_ATOM_BOUNDARY_PORT();
    s_netlist.add_node(port);
    port->set_a2c_metadata(KSYM::use(KSYM::from_id(KSYM_NAMESPACE_BCM), "LUT_MODE"),
                           KSYM::use(KSYM::from_id(KSYM_NAMESPACE_BCM), "LUT6"));
    return GEN_PROFILE_BINS::open_depth() == 1 ? 0 : 1;
}
