// The atom-netlist stream: a stored netlist's objects as the persistence
// segment reads them, without the file around them. The first byte's low bit
// says whether the stream records transfer kinds (the archive's flag).
#include <cstddef>
#include <cstdint>

#include "fuzz/fuzz_atom_netlist.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    FUZZ::quiet();
    CDB_ATOM_NETLIST* read = nullptr;
    if (!FUZZ::refusable(
            [&] {
                PDB_SEGMENT segment(data + 1, size - 1, (data[0] & 1) != 0, nullptr, "fuzz.cdb");
                void* root = nullptr;
                segment.run(FUZZ::ATOM_NETLIST_XFR, root);
                read = static_cast<CDB_ATOM_NETLIST*>(root);
            },
            FUZZ::ATOM_STREAM_ACCEPTED)) {
        return 0;
    }
    FUZZ::check_atom_netlist(read);
    return 0;
}
