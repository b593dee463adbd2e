// The routing store's stored form, and the containers the routing model
// stores beside it (the set of routing ids, the power tiles' settings and
// their usage bits), read from a bare persistence stream. The first byte
// picks the root: its low bit says whether the stream records transfer
// kinds, bits 1 and 2 the root's class (store, id set, tile settings, usage).
// A store read is walked in both views and dumped.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "db/cdb_re/cdb_re_routing_sys.h"
#include "fuzz/fuzz_harness.h"
#include "fuzz/fuzz_routing.h"
#include "ktl/ktl_bool_vector.h"
#include "ktl/ktl_hash_set_lite.h"
#include "platform/pdb/pdb_archive.h"
#include "platform/pdb/pdb_segment.h"
#include "platform/pdb/pdb_stl.h"
#include "platform/pdb/pdb_thunk.h"

namespace {

using SEG = PDB_SEGMENT_TEMPLATE<PDB_CDB_SEG_BASE>;
using GID_SET = KTL_HASH_SET_LITE<unsigned int>;
using TILE_SETTINGS = std::vector<CDB_PWR_TILE_SETTING_ENUM>;

constexpr PDB_XFR_PTR_FUNC ROOTS[4] = {
    &pdb_xfr_ptr_func<SEG, CDB_RE_ROUTING_THUNK>,
    &pdb_xfr_ptr_func<SEG, CDB_RE_GID_SET_THUNK>,
    &pdb_xfr_ptr_func<SEG, CDB_RE_TILE_SETTINGS_THUNK>,
    &pdb_xfr_ptr_func<SEG, CDB_RE_BOOL_VECTOR_THUNK>,
};

void check(unsigned kind, void* root) {
    switch (kind) {
        case 0: {
            std::unique_ptr<CDB_RE_ROUTING> routing(static_cast<CDB_RE_ROUTING*>(root));
            FUZZ::check_routing(*routing);
            break;
        }
        case 1: {
            std::unique_ptr<GID_SET> set(static_cast<GID_SET*>(root));
            std::size_t n = 0;
            for (unsigned id : *set) n += set->exists(id) ? 1 : 0;
            if (n != set->size()) FUZZ::fault("an id set read does not find its own ids");
            break;
        }
        case 2:
            delete static_cast<TILE_SETTINGS*>(root);
            break;
        default: {
            std::unique_ptr<KTL_BOOL_VECTOR> bits(static_cast<KTL_BOOL_VECTOR*>(root));
            std::size_t set = 0;
            for (std::uint32_t i = 0; i < bits->size(); ++i) set += bits->test(i) ? 1 : 0;
            (void)set;
            break;
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    FUZZ::quiet();
    const unsigned kind = (data[0] >> 1) & 3u;
    void* root = nullptr;
    if (!FUZZ::refusable(
            [&] {
                PDB_SEGMENT segment(data + 1, size - 1, (data[0] & 1) != 0, nullptr, "fuzz.cdb");
                segment.run(ROOTS[kind], root);
            },
            FUZZ::ROUTING_STREAM_ACCEPTED)) {
        return 0;
    }
    if (root != nullptr) check(kind, root);
    return 0;
}
