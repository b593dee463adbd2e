// The route-info archive: the file (header, CRCs, plain or xz storage) with
// a stored route-info manager behind it, loaded for a device with a small
// die as the parasitics library's users load it.
//
// The custom mutator (fuzz/fuzz_pdb_file_mutator.h) mutates the stream
// inside the file most of the time and packs it again with sizes and CRCs
// that agree. A refused archive is the loader's read error "Failed to load
// PDB: <path>: <why>"; an internal error, or anything else that ends the
// process, is a fault.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "ddb/dspf/dspf_route_info_manager.h"
#include "fuzz/fuzz_harness.h"
#include "fuzz/fuzz_pdb_file_mutator.h"
#include "platform/dygr/dygr_route_info.h"

extern "C" std::size_t LLVMFuzzerCustomMutator(std::uint8_t* data, std::size_t size, std::size_t max_size,
                                               unsigned int seed) {
    return FUZZ::mutate_pdb_file(data, size, max_size, seed);
}

namespace {

// Asks an accepted manager what its users ask, for every stored gid.
void walk(DSPF_ROUTE_INFO_MANAGER& route_info) {
    std::string name;
    for (const unsigned gid : route_info.get_vector_of_expected_dspf_gids()) {
        // A stored vector need not be sorted: the search may then miss, which is no fault.
        (void)route_info.is_expected_dspf_wire(gid);
        route_info.get_string_representation(gid, name);
        (void)route_info.is_fanout_of_expected_dspf_gid_valid(gid, gid + 1);
        (void)route_info.use_input_mux_name(gid);
        (void)route_info.use_top_level_name(gid);
    }
    for (const auto& arc : route_info.get_invalid_arcs()) {
        for (const unsigned to : arc.second) (void)route_info.is_fanout_of_expected_dspf_gid_valid(arc.first, to);
    }
    for (unsigned kind = 0; kind < 0x10000u; kind += 97) {
        (void)route_info.is_clock_re(static_cast<DEV_ELEMENT_ENUM>(kind));
        (void)route_info.is_clock_blc_re(static_cast<DEV_ELEMENT_ENUM>(kind));
    }
    (void)route_info.get_memory_usage();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FUZZ::quiet();
    static DYGR_SCOPED_DEVICE s_device;
    static const std::string s_path = (FUZZ::scratch_dir() / "route_info").string();
    FUZZ::write_file(s_path + ".ddb", data, size);
    std::unique_ptr<DSPF_ROUTE_INFO_MANAGER> route_info;
    if (!FUZZ::refusable([&] {
            route_info =
                DSPF_ROUTE_INFO_MANAGER::load_dspf_route_info_manager(DSPF_DATA_MODE_XTALK, true, s_path.c_str());
        })) {
        return 0;
    }
    walk(*route_info);
    return 0;
}
