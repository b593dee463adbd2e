// mem_out_of_memory: the memory service's out-of-memory handler (stand-in).
//
// A caller whose allocation failed hands over the size it asked for; the
// handler writes "Out of memory: could not allocate N bytes" to stderr and
// ends the process (std::abort). It never returns, so the caller needs no
// path for a failed allocation:
//
//     char* buffer = static_cast<char*>(std::malloc(size));
//     if (buffer == nullptr) mem_out_of_memory(size);
#pragma once

#include <cstddef>

[[noreturn]] void mem_out_of_memory(std::size_t bytes);
