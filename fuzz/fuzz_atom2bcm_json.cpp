// The JSON atom-to-configuration map reader: the bytes are a map file, read
// into a fresh archive-form mapping database, which is then compared with
// itself and destroyed. The reader lets the JSON library's parse errors pass
// and refuses every value that does not read (a missing member, a bad index,
// bit text, attribute type or port direction) with its read error naming
// the file and the value's JSON path; an internal error, or any other
// exception, is a fault.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

#include <boost/property_tree/json_parser.hpp>

#include "db/u2b2_generic/u2b2_generic_database_impl.h"
#include "fuzz/fuzz_harness.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FUZZ::quiet();
    static const std::string s_path = (FUZZ::scratch_dir() / "map_atom2bcm_map.json").string();
    FUZZ::write_file(s_path, data, size);
    U2B2_GENERIC::DATABASE_IMPL_IOSS db;
    FUZZ::refusable([&] {
        try {
            db.read_from_json(s_path);
        } catch (const boost::property_tree::json_parser::json_parser_error&) {
            // the library's parse error, passed on as the reader's contract says
        }
    });
    const U2B2_GENERIC::DATABASE& self = db;
    if (!(self == db)) FUZZ::fault("a map read back unequal to itself");
    return 0;
}
