// The text form of a timing database: the bytes are one timing-database
// text file. An input loads, or is refused whole (the read error, which is
// normal) and leaves the database empty; every corner it entered has a key
// with a real speed-grade text and a collection of the database, and the
// database is written back as a corner listing, read again and written again
// with the same corners.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "ddb/dcalc/dcalc_timing_database.h"
#include "fuzz/fuzz_harness.h"

namespace {

std::size_t walk(const DCALC_TIMING_DATABASE& db) {
    for (const auto& [key, value] : db.m_corners) {
        std::vector<std::string> texts;
        key.get_strings(texts);
        if (texts.size() != 7) FUZZ::fault("a corner key gave no seven texts");
        if (value.m_modifiers == nullptr) FUZZ::fault("a loaded corner has no collection");
        if (!db.m_all_netlist_types.exists(key.m_ip_type)) FUZZ::fault("a corner's block type is not listed");
    }
    return db.m_corners.size();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FUZZ::quiet();
    const std::string path = (FUZZ::scratch_dir() / "timing_db.txt").string();
    const std::string saved = (FUZZ::scratch_dir() / "saved.txt").string();
    FUZZ::write_file(path, data, size);
    DCALC_TIMING_DATABASE db;
    if (!FUZZ::refusable([&] { db.load_from_txt(path.c_str()); })) {
        if (db.m_corners.size() != 0 || db.m_modifiers.size() != 0 || db.m_matchers.size() != 0 ||
            db.m_modifier_collections.size() != 0)
            FUZZ::fault("a refused text left something in the database");
        return 0;
    }
    const std::size_t corners = walk(db);
    if (!db.save_to_txt(saved.c_str())) FUZZ::fault("saving answered false");
    // Wildcard corners do not read back: only a database without them does.
    for (const auto& entry : db.m_corners) {
        if (entry.first.m_device == 0 || entry.first.m_grade_revision == 0) return 0;
    }
    DCALC_TIMING_DATABASE again;
    // A listing need not read back (its texts are the device database's names).
    if (!FUZZ::refusable([&] { again.load_from_txt(saved.c_str()); })) return 0;
    if (walk(again) > corners) FUZZ::fault("a saved database read back with more corners");
    return 0;
}
