// The timing-builder data: the first byte picks the reader (its value
// modulo 7), the rest is the file:
//   0  the delay-scaling table (CSV)      4  a delay-scaling archive
//   1  the timing-constants table (CSV)   5  a timing-constants archive
//   2  the corner-mapping table (CSV),    6  a corner-mapping archive
//      with a fixed block-group file
//   3  the block-group file (JSON), with a fixed corner-mapping table
// for the device SYN_W930 (family Wyvernel II). A read fills the object
// (dumped and dropped) or refuses the bytes: the library's failures are its
// internal errors (module "TBLD"), a bad table cell is its table error and a
// damaged archive the persistence service's error. Archives go through the
// repairing mutator of fuzz_pdb_file_mutator.h; tables are mutated as they are.
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

#include "ddb/tbld/tbld_constants_interface.h"
#include "ddb/tbld/tbld_corner_mapping.h"
#include "ddb/tbld/tbld_scaling_interface.h"
#include "ddb/tbld/tbld_utils.h"
#include "fuzz/fuzz_harness.h"
#include "fuzz/fuzz_pdb_file_mutator.h"

namespace {

enum READER : std::uint8_t {
    SCALING_CSV,
    CONSTANTS_CSV,
    CORNERS_CSV,
    BLOCK_GROUPS_JSON,
    SCALING_ARCHIVE,
    CONSTANTS_ARCHIVE,
    CORNERS_ARCHIVE,
    READER_COUNT
};

constexpr DEV_DEVICE_ENUM DEVICE = DEV_DEVICE_SYN_W930;
constexpr DEV_FAMILY_ENUM FAMILY = DEV_FAMILY_WYVERNEL_II;

constexpr std::initializer_list<FUZZ::ACCEPTED_CHECK> TBLD_ACCEPTED = {
    {"TBLD", "ddb/tbld/tbld_utils", ""},
    {"TBLD", "ddb/tbld/tbld_scaling_interface", ""},
    {"TBLD", "ddb/tbld/tbld_constants_interface", ""},
    {"TBLD", "ddb/tbld/tbld_corner_mapping", ""},
    {"TBLD", "h/json_parser_sys", ""},
    {"TBLD", "h/tbld_corner_sys", ""},
    {"TBLD", "h/tbld_corner_mapping_sys", ""},
    // A stored id set that repeats a value (the set reports it under the module reading it).
    {"", "h/ktl_hash_set_lite_sys", "size == (UINT)_hash_set.size()"},
};

bool is_archive(READER reader) { return reader >= SCALING_ARCHIVE; }

// The fixed partner files of the corner-mapping readers.
struct PARTNERS {
    std::string block_groups = (FUZZ::scratch_dir() / "fixed_block_groups.json").string();
    std::string corners = (FUZZ::scratch_dir() / "fixed_corners.csv").string();
    PARTNERS() {
        FUZZ::write_file(block_groups, R"({ "block_groups" : { "CORE" : ["Lab", "MLAB"], "io" : ["io_pad"] } })");
        FUZZ::write_file(corners,
                         "DEVICE,SPEEDGRADE,VOLTAGE,TEMPERATURE,GRADE REVISION,BLOCK,LIB PVT,LIB METAL,SPEF METAL,"
                         "SPEF TEMPERATURE,OVERWRITE\nSYN_W930,V52,VID2,100,.*, Core | IO ,ss_100,cmax,cworst,100,\n"
                         "^,^,^,^,^,!core,ss_hot,cmax2,cworst2,-40,\n");
    }
};

// A table cell that does not convert, a bad selector or a short line: the
// table error, naming the file and the line.
bool is_table_error(const VELMORA_EXCEPTION& e) { return e.get_error().code() == &TBLD_UTILS::table_errc(); }

}  // namespace

extern "C" std::size_t LLVMFuzzerCustomMutator(std::uint8_t* data, std::size_t size, std::size_t max_size,
                                               unsigned int seed) {
    if (size > 0 && is_archive(static_cast<READER>(data[0] % READER_COUNT)))
        return FUZZ::mutate_pdb_file(data, size, max_size, seed, 1);
    return LLVMFuzzerMutate(data, size, max_size);
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FUZZ::quiet();
    static const PARTNERS s_partners;
    if (size == 0) return 0;
    const READER reader = static_cast<READER>(data[0] % READER_COUNT);
    const std::string base = (FUZZ::scratch_dir() / "input").string();
    const std::string path =
        is_archive(reader) ? base + ".ddb" : base + (reader == BLOCK_GROUPS_JSON ? ".json" : ".csv");
    FUZZ::write_file(path, data + 1, size - 1);
    std::ostringstream dump;
    FUZZ::refusable(
        [&] {
            try {
                switch (reader) {
                    case SCALING_CSV:
                        TBLD_SCALING_INTERFACE(DEVICE, path, "").dump_scalings(dump);
                        break;
                    case CONSTANTS_CSV:
                        TBLD_CONSTANTS_INTERFACE(DEVICE, path, "").dump_constants(dump);
                        break;
                    case CORNERS_CSV:
                        TBLD_CORNER_MAPPING(FAMILY, path, s_partners.block_groups, "").dump_corners(dump);
                        break;
                    case BLOCK_GROUPS_JSON:
                        TBLD_CORNER_MAPPING(FAMILY, s_partners.corners, path, "").dump_corners(dump);
                        break;
                    case SCALING_ARCHIVE: {
                        TBLD_SCALING_INTERFACE scalings(DEVICE, "", "");
                        scalings.load_scaling_map(DEVICE, base);
                        scalings.dump_scalings(dump);
                        break;
                    }
                    case CONSTANTS_ARCHIVE: {
                        TBLD_CONSTANTS_INTERFACE constants(DEVICE, "", "");
                        constants.load_constants_map(DEVICE, base);
                        constants.dump_constants(dump);
                        break;
                    }
                    case CORNERS_ARCHIVE: {
                        TBLD_CORNER_MAPPING corners(FAMILY, "", "", "");
                        corners.load_corner_map(FAMILY, base);
                        corners.dump_corners(dump);
                        break;
                    }
                    default:
                        break;
                }
            } catch (const VELMORA_EXCEPTION& e) {
                if (!is_table_error(e)) throw;
            }
        },
        TBLD_ACCEPTED);
    return 0;
}
