// The stored forms of the manager's per-terminal records.
#include "db/amm/amm_atom_mod_db.h"

#include "platform/mem/mem_initializer.h"
#include "platform/pdb/pdb_errc.h"
#include "platform/pdb/pdb_segment.h"
#include "platform/pdb/pdb_thunk.h"

namespace {

MEM_INITIALIZER s_mem_initializer("AMM");

using AMM_SEGMENT = PDB_SEGMENT_TEMPLATE<PDB_AMM_SEG_BASE>;

// The map form shared by both maps: the count, then per entry in bucket
// order the key and the value that `xfr_value` transfers. Reading starts
// from an empty map sized once for the count; a repeated key is refused.
template <typename MAP, typename XFR_VALUE>
void xfr_map(MAP& map, AMM_SEGMENT& segment, std::size_t min_value_bytes, XFR_VALUE&& xfr_value) {
    std::uint32_t size = map.size();
    segment.xfr_enum32(&size);
    segment.check_collection_size(size, 8 + min_value_bytes);
    segment.begin_group();
    const int outer = segment.m_element_index2;
    segment.m_element_index2 = segment.m_element_index;
    segment.m_element_index = 0;
    if (segment.is_writing()) {
        int index = 0;
        for (auto itr = map.begin(); itr != map.end(); ++itr) {
            segment.m_element_index = index++;
            std::uint64_t key = itr->first;
            segment.set_member("const_cast<Key&>( itr->first )", __LINE__);
            segment.xfr_int64(&key);
            segment.set_member("itr->second", __LINE__);
            xfr_value(itr->second);
        }
    } else {
        map = MAP();
        if (size > map.grow_limit()) {
            const std::uint64_t buckets = (std::uint64_t(size) * 5u + 3u) / 4u;
            map.resize_hash(ktl_hash_lite_get_next_prime(static_cast<unsigned>(buckets)));
        }
        for (std::uint32_t i = 0; i < size; ++i) {
            segment.m_element_index = static_cast<int>(i);
            std::uint64_t key = 0;
            segment.set_member("pair.first", __LINE__);
            segment.xfr_int64(&key);
            const auto entry = map.insert_impl(key, typename MAP::mapped_type{});
            segment.set_member("entry.first->second", __LINE__);
            xfr_value(entry.first->second);
        }
        if (size != map.size()) pdb_internal_error("size == (UINT)_hash_map.size()");
    }
    segment.m_element_index = -1;
    segment.m_element_index2 = outer;
    segment.end_group();
}

}  // namespace

void operator<<(AMM_ATOM_MOD_DB::OTERM_TABLE& map, AMM_SEGMENT& segment) {
    xfr_map(map, segment, 8, [&](AMM_FLAGS& flags) {
        std::uint64_t word = flags.get_word();
        segment.xfr_int64(&word);
        flags = AMM_FLAGS(word);
    });
}

void operator<<(AMM_ATOM_MOD_DB::ITERM_TABLE& map, AMM_SEGMENT& segment) {
    xfr_map(map, segment, 1, [&](AMM_ITERM_INFO*& info) { segment.xfr_ptr(info, AMM_ITERM_INFO::s_thunk); });
}

void AMM_ITERM_INFO::operator<<(AMM_SEGMENT& segment) {
    segment.begin_object(s_thunk, this);
    segment.set_member("m_slack", __LINE__);
    segment.xfr_int32(&m_slack);
    segment.set_member("m_hold_slack", __LINE__);
    segment.xfr_int32(&m_hold_slack);
    segment.set_member("m_slack_ratio", __LINE__);
    segment.xfr_double(&m_slack_ratio);
    segment.set_member("m_vpr_min_delay_budget", __LINE__);
    segment.xfr_float(&m_vpr_min_delay_budget);
    segment.set_member("m_vpr_max_delay_budget", __LINE__);
    segment.xfr_float(&m_vpr_max_delay_budget);
    segment.end_object();
}

void AMM_ATOM_MOD_DB::operator<<(AMM_SEGMENT& segment) {
    segment.begin_object(s_thunk, this);
    segment.set_member("m_oterm_info", __LINE__);
    m_oterm_info << segment;
    segment.set_member("m_iterm_info", __LINE__);
    m_iterm_info << segment;
    segment.end_object();
}
