// Start-up of the atom netlist library: the unit's memory-accounting scope.
#include "platform/mem/mem_initializer.h"

namespace {
MEM_INITIALIZER s_mem_initializer("CDB_ATOM");
}
