// The JSON atom-to-configuration map reader: the bytes are a map file, read
// into a fresh archive-form mapping database, which is then compared with
// itself and destroyed. The reader lets the JSON library's errors pass (the
// parse, missing-member and conversion errors, all ptree_error) and refuses
// unknown attribute types, port directions and bit texts with its own
// internal errors; anything else that leaves it is a fault.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

#include <boost/property_tree/ptree.hpp>

#include "db/u2b2_generic/u2b2_generic_database_impl.h"
#include "fuzz/fuzz_harness.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FUZZ::quiet();
    static const std::string s_path = (FUZZ::scratch_dir() / "map_atom2bcm_map.json").string();
    FUZZ::write_file(s_path, data, size);
    U2B2_GENERIC::DATABASE_IMPL_IOSS db;
    FUZZ::refusable(
        [&] {
            try {
                db.read_from_json(s_path);
            } catch (const boost::property_tree::ptree_error&) {
                // the library's refusal, passed on as the reader's contract says
            }
        },
        {{"U2B2_GENERIC", "db/u2b2_generic/u2b2_generic_database_impl", ""},
         {"", "ktl/ktl_bool_vector", "Invalid character seen in KTL_BOOL_VECTOR::operator ="}});
    const U2B2_GENERIC::DATABASE& self = db;
    if (!(self == db)) FUZZ::fault("a map read back unequal to itself");
    return 0;
}
