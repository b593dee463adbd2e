// The parasitics reader: the bytes are one SPEF file, read plain, or written
// gzip- or bzip2-compressed under a ".gz" or ".bz2" name (a quarter of the
// inputs each, by their size) so that the compressed reads see every line.
// A refusal is the reader's read error, which follows one posted read error
// and leaves the store as it was; an accepted file is walked, and every group
// it made must carry only named attributes. An internal error is a fault.
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include <boost/iostreams/filter/bzip2.hpp>
#include <boost/iostreams/filtering_stream.hpp>

#include "ddb/dcalc/dcalc_spef_parser.h"
#include "ddb/dcalc/dcalc_timing_liberty_db.h"
#include "fuzz/fuzz_harness.h"
#include "ktl/ktl_hash_lite_sys.h"
#include "ktl/ktl_zstream.h"

namespace {

// The file the reader reads: the bytes as they are, or compressed.
std::string write_input(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    switch ((size >> 1) & 3) {
        case 2: {
            const std::string path = (FUZZ::scratch_dir() / "parasitics.spef.gz").string();
            KTL_ZOFSTREAM out;
            if (!out.open(path, true)) FUZZ::fault("cannot write " + path);
            out << bytes;
            if (!out.close()) FUZZ::fault("cannot write " + path);
            return path;
        }
        case 3: {
            const std::string path = (FUZZ::scratch_dir() / "parasitics.spef.bz2").string();
            std::ofstream file(path, std::ios::binary | std::ios::trunc);
            {
                boost::iostreams::filtering_ostream out;
                out.push(boost::iostreams::bzip2_compressor());
                out.push(file);
                out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
            }
            if (!file) FUZZ::fault("cannot write " + path);
            return path;
        }
        default: {
            const std::string path = (FUZZ::scratch_dir() / "parasitics.spef").string();
            FUZZ::write_file(path, data, size);
            return path;
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FUZZ::quiet();
    const std::string path = write_input(data, size);

    std::string op_cond = "OC";
    std::string delay_type = "max";
    KTL_HASH_LITE<std::string, float> factors;
    factors["OC:"] = 0.5f;
    // Inputs of odd size are read under a hierarchy mapping with a drop list.
    std::vector<std::string> hierarchy = {"blk", "top", "top/u1/", "keep"};
    std::vector<std::string> droplist = {"top/u1/drop"};
    const bool mapped = (size & 1) != 0;

    DCALC_LIBERTY_DB_MGR mgr;
    bool read = false;
    const bool normal = FUZZ::refusable([&] {
        DCALC_SPEF_PARSER parser(path.c_str(), 1.0f, op_cond, delay_type);
        parser.m_decoupling_factors = &factors;
        parser.m_spef_hierarchy = mapped ? &hierarchy : nullptr;
        parser.m_spef_droplist = mapped ? &droplist : nullptr;
        read = parser.parse_file(mgr);
    });
    if (!normal) {
        if (!mgr.m_roots.empty() || !mgr.m_strings.empty()) FUZZ::fault("a refused file left groups behind");
        return 0;
    }
    if (!read) FUZZ::fault("a written file could not be opened");
    if (mgr.m_roots.size() != 1) FUZZ::fault("an accepted file made no single root");
    std::size_t groups = 0;
    for (DCALC_LIBERTY_DFS_ITERATOR it(mgr); !it.at_end(); it.advance()) {
        ++groups;
        for (const DCALC_LIBERTY_KEY_VALUE& kv : it.current_group()->m_key_values)
            if (kv.m_key == nullptr || kv.m_value == nullptr || kv.m_value->get_string().empty())
                FUZZ::fault("an attribute without key or value");
    }
    if (groups != mgr.m_strings.size()) FUZZ::fault("the walk missed groups of the store");
    return 0;
}
