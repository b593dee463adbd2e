// mem_out_of_memory: report and abort; nothing is allocated on the way.
#include "platform/mem/mem_out_of_memory.h"

#include <cstdio>
#include <cstdlib>

void mem_out_of_memory(std::size_t bytes) {
    std::fprintf(stderr, "Out of memory: could not allocate %zu bytes\n", bytes);
    std::fflush(stderr);
    std::abort();
}
