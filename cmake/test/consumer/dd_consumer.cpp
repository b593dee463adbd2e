// A program outside the tree that uses the installed atom netlist: it makes
// an empty owning netlist and prints how many atoms it holds.
#include <cstdio>

#include "db/cdb_atom/cdb_atom_netlist.h"

int main() {
    CDB_ATOM_NETLIST netlist;
    std::printf("atoms: %llu\n", static_cast<unsigned long long>(netlist.size(CDB_TRAVERSE::LOCAL)));
    return 0;
}
