// The archive file: header, CRCs and plain or xz storage, with the stored
// atom netlist behind them (what a design snapshot's partition file holds).
//
// Most mutations of a file only ever meet the header and CRC checks: the
// repairing mutator of fuzz_pdb_file.h keeps sizes and CRCs agreeing.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "fuzz/fuzz_atom_netlist.h"
#include "fuzz/fuzz_pdb_file.h"

extern "C" std::size_t LLVMFuzzerCustomMutator(std::uint8_t* data, std::size_t size, std::size_t max_size,
                                               unsigned int seed) {
    return FUZZ::mutate_pdb_file(data, size, max_size, seed);
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FUZZ::quiet();
    std::vector<std::uint8_t> file(data, data + size);
    CDB_ATOM_NETLIST* read = nullptr;
    if (!FUZZ::refusable(
            [&] {
                const std::unique_ptr<PDB_FILE_STREAM> stream = pdb_file_open(std::move(file), "fuzz.cdb");
                PDB_SEGMENT segment(*stream, stream->transfer_kinds(), nullptr, "fuzz.cdb");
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
