// The corners of a timing netlist and the current corner.
#include "tsm/tdb/tdb_corner_manager.h"

#include "platform/msg/msg_vdebug_impl.h"
#include "platform/zoltra/zoltra_fmt.h"
#include "platform/cfg/cfg.h"
#include "platform/mem/mem_initializer.h"
#include "tsm/tdb/tdb_check.h"
#include "tsm/tdb/tdb_netlist.h"

#include <algorithm>
#include <functional>

// Keeps a list of (timing model, corner) pairs that owns its corners, plus a plain pointer to the
// current one. Code that deletes the current corner must also clear or move that pointer before
// observers are notified, since the callback receives it. Inserting, replacing or changing a
// corner makes it current, and the per-corner accessors go through resolve(), which turns null
// into the current corner. The netlist must be set before clear() and before a merge that has to
// create corners.
#define TDB_SOURCE_UNIT "tsm/tdb/tdb_corner_manager"

namespace {

MEM_INITIALIZER s_mem_initializer("TDB");
// Read once during static initialisation, so later changes to the setting have no effect; the
// derate value itself is read at each insertion.
const bool s_force_high_freq_derate = cfg_is_on("tdb_force_global_high_frequency_derate", false);

const char* s_current_corner_error = "Referenced current corner with enable_ie_on_current_corner()=true";

}  // namespace

TDB_CORNER_MANAGER::TDB_CORNER_MANAGER(const TDB_CORNER_MANAGER& other) { *this = other; }

TDB_CORNER_MANAGER& TDB_CORNER_MANAGER::operator=(const TDB_CORNER_MANAGER& other) {
    // Without this test, self-assignment would delete the very corners it is about to copy.
    if (this == &other) return *this;
    for (auto& pair : m_corners) delete pair.second;
    m_corners.clear();
    m_current_corner = nullptr;
    for (const auto& [model, corner] : other.m_corners) {
        // The copy also takes the source corner's m_netlist and keeps pointing there until
        // set_netlist is called on this manager.
        auto* copy = new TDB_CORNER(*corner);
        m_corners.emplace_back(model, copy);
        if (corner == other.m_current_corner) m_current_corner = copy;
    }
    m_ie_on_current_corner = other.m_ie_on_current_corner;
    return *this;
}

TDB_CORNER_MANAGER::~TDB_CORNER_MANAGER() {
    for (auto& pair : m_corners) delete pair.second;
}

void TDB_CORNER_MANAGER::notify_corner_change() {
    if (m_netlist == nullptr) return;
    if (TDB_CALLBACK_MGR* mgr = m_netlist->get_callback_mgr()) mgr->notify_corner_change(m_current_corner);
}

void TDB_CORNER_MANAGER::clear() {
    TDB_CHECK(m_netlist, "m_netlist");
    msg_vdebug_impl(MSG_D_LEVEL_2, "Clearing all corners");
    for (auto& pair : m_corners) delete pair.second;
    m_corners.clear();
    m_current_corner = nullptr;
    notify_corner_change();
}

void TDB_CORNER_MANAGER::set_netlist(TDB_NETLIST* netlist) {
    m_netlist = netlist;
    for (auto& pair : m_corners) pair.second->m_netlist = netlist;
}

void TDB_CORNER_MANAGER::insert_default_corner() {
    TDB_CHECK(m_corners.empty(), "m_corners.empty()");
    auto* corner = new TDB_CORNER(TDB_TIMING_MODEL());
    m_corners.emplace_back(TDB_TIMING_MODEL(), corner);
    m_current_corner = corner;
}

// Acts only when the default corner is the sole one. Being static, it cannot reset
// m_current_corner, so callers clear that pointer first if it refers to the corner about to be
// deleted.
void TDB_CORNER_MANAGER::drop_default_corner(CORNERS& corners) {
    if (corners.size() == 1 && corners.front().first == TDB_TIMING_MODEL()) {
        delete corners.front().second;
        corners.clear();
    }
}

void TDB_CORNER_MANAGER::insert_corner(const TDB_TIMING_MODEL& model, TDB_NETLIST& netlist) {
    TDB_CHECK(model.is_initialized(), "model.is_initialized()");
    // A known model only becomes current; its corner is neither rebuilt nor resized.
    if (auto it = find_corner(model); it != m_corners.end()) {
        change_corner(it->second);
        return;
    }
    if (m_corners.size() == 1 && m_corners.front().first == TDB_TIMING_MODEL()) {
        if (m_current_corner == m_corners.front().second) m_current_corner = nullptr;
        drop_default_corner(m_corners);
    }
    msg_vdebug_impl(MSG_D_LEVEL_2, "Inserting corner %s", model.get_debug_string().c_str());
    auto* corner = new TDB_CORNER(model);
    corner->m_netlist = m_netlist;
    // -1 stays when the derate is not forced. A forced one must be at least 1, so the two cases
    // cannot be confused.
    float derate = -1.0f;
    if (s_force_high_freq_derate) {
        derate = static_cast<float>(cfg_get_double_value("tdb_high_frequency_derate_percent", 1.012));
        TDB_CHECK(derate >= 1.0f, "derate >= 1.0f");
        msg_vdebug_impl(MSG_D_LEVEL_2, "Setting corner high frequency derate for CRPR: %g",
                        static_cast<double>(derate));
    }
    corner->m_re_hop_delays.m_global_high_frequency_derate = derate;
    corner->resize_arrays(netlist);
    m_corners.emplace_back(model, corner);
    m_current_corner = corner;
    notify_corner_change();
}

// The corner must not be null, and it becomes current even if the one it replaces was not.
void TDB_CORNER_MANAGER::replace_corner(const TDB_TIMING_MODEL& model, TDB_CORNER* corner) {
    msg_vdebug_impl(MSG_D_LEVEL_2, "Replacing corner %s", model.get_debug_string().c_str());
    auto it = find_corner(model);
    // A corner another pair owns would end up owned twice.
    for (auto other = m_corners.begin(); other != m_corners.end(); ++other)
        if (other != it && other->second == corner) TDB_FAIL("corner is not owned by another timing model");
    if (it != m_corners.end()) {
        // Storing the corner the pair already owns keeps it: only another one is deleted.
        if (it->second != corner) {
            if (m_current_corner == it->second) m_current_corner = nullptr;
            delete it->second;
            it->second = corner;
        }
    } else {
        if (m_corners.size() == 1 && m_corners.front().first == TDB_TIMING_MODEL() &&
            m_current_corner == m_corners.front().second)
            m_current_corner = nullptr;
        drop_default_corner(m_corners);
        m_corners.emplace_back(model, corner);
    }
    corner->m_netlist = m_netlist;
    // Fits the caller's tables to the manager's netlist, cutting or extending them where the
    // lengths differ; without a netlist they keep their length.
    if (m_netlist != nullptr) corner->resize_arrays(*m_netlist);
    m_current_corner = corner;
    notify_corner_change();
}

void TDB_CORNER_MANAGER::erase_corner(const TDB_TIMING_MODEL& model) {
    auto it = find_corner(model);
    if (it == m_corners.end()) return;
    // Logged before the erase, since model may refer to the key inside the pair being removed.
    msg_vdebug_impl(MSG_D_LEVEL_2, "Deleting corner %s", model.get_debug_string().c_str());
    TDB_CORNER* removed = it->second;
    m_corners.erase(it);
    // The first remaining pair takes over: erasing the current corner A from {A, B, C} makes B
    // current. Erasing any other corner leaves the current one alone.
    if (removed == m_current_corner) {
        if (!m_corners.empty()) {
            m_current_corner = m_corners.front().second;
            msg_vdebug_impl(MSG_D_LEVEL_2, "Current corner falling back to %s",
                            m_corners.front().first.get_debug_string().c_str());
        } else {
            m_current_corner = nullptr;
        }
    }
    // Deleted after the current pointer has moved on, so observers are not handed a freed corner.
    // They are told even when the current corner stayed the same.
    delete removed;
    notify_corner_change();
}

TDB_CORNER_MANAGER::CORNERS::iterator TDB_CORNER_MANAGER::find_corner(const TDB_TIMING_MODEL& model) {
    return std::find_if(m_corners.begin(), m_corners.end(), [&](const CORNER_PAIR& p) { return p.first == model; });
}

TDB_CORNER_MANAGER::CORNERS::const_iterator TDB_CORNER_MANAGER::find_corner(const TDB_TIMING_MODEL& model) const {
    return std::find_if(m_corners.begin(), m_corners.end(), [&](const CORNER_PAIR& p) { return p.first == model; });
}

TDB_CORNER* TDB_CORNER_MANAGER::get_internal_corner(const TDB_TIMING_MODEL& model) const {
    auto it = find_corner(model);
    if (it == m_corners.end()) TDB_FAIL(ZOLTRA::fmt_sprintf("Corner %s does not exist", model.get_debug_string()));
    return it->second;
}

void TDB_CORNER_MANAGER::get_loaded_timing_models(std::vector<TDB_TIMING_MODEL>& out) const {
    out.clear();
    for (const auto& pair : m_corners) out.push_back(pair.second->m_timing_model);
}

void TDB_CORNER_MANAGER::sort_corners_by_timing_model() {
    // Equal models are ordered by corner address, through std::less because plain < on unrelated
    // pointers is unspecified. The current corner is held by pointer and survives the sort, but
    // the front pair, which erase_corner falls back to, can change.
    std::stable_sort(m_corners.begin(), m_corners.end(), [](const CORNER_PAIR& a, const CORNER_PAIR& b) {
        if (a.first < b.first) return true;
        if (b.first < a.first) return false;
        return std::less<const TDB_CORNER*>()(a.second, b.second);
    });
}

void TDB_CORNER_MANAGER::change_corner(TDB_CORNER* corner) {
    // Choosing the corner that is already current sends no notification. Past this test the corner
    // is dereferenced, so it must not be null.
    if (corner == m_current_corner) return;
    msg_vdebug_impl(MSG_D_LEVEL_2, "Changing corner to %s", corner->m_timing_model.get_debug_string().c_str());
    m_current_corner = corner;
    notify_corner_change();
}

TDB_TIMING_MODEL TDB_CORNER_MANAGER::get_current_corner() const {
    if (m_ie_on_current_corner) TDB_FAIL(s_current_corner_error);
    TDB_CHECK(m_current_corner, "m_current_corner");
    return m_current_corner->m_timing_model;
}

TDB_TIMING_MODEL TDB_CORNER_MANAGER::get_model_for_corner(const TDB_CORNER* corner) const {
    return corner != nullptr ? corner->m_timing_model : get_current_corner();
}

// An explicit corner passes even while the check is on; only reliance on the current corner is
// refused.
TDB_CORNER* TDB_CORNER_MANAGER::resolve(TDB_CORNER* corner) const {
    if (corner != nullptr) return corner;
    if (m_ie_on_current_corner) TDB_FAIL(s_current_corner_error);
    TDB_CHECK(m_current_corner, "m_current_corner");
    return m_current_corner;
}

// The reference points into the corner, so it must not be used after that corner is deleted.
TDB_CORNER::EDGE_DELAYS& TDB_CORNER_MANAGER::get_current_edge_delays(TDB_CORNER* corner) const {
    return resolve(corner)->m_edge_delays;
}
TDB_CORNER::REG_DELAYS& TDB_CORNER_MANAGER::get_current_reg_delays(TDB_CORNER* corner) const {
    return resolve(corner)->m_reg_delays;
}
TDB_RE_HOP_DELAYS& TDB_CORNER_MANAGER::get_current_re_hop_delays(TDB_CORNER* corner) const {
    return resolve(corner)->m_re_hop_delays;
}
TDB_DETAILED_TIMING_MANAGER& TDB_CORNER_MANAGER::get_current_detailed_timing_manager(TDB_CORNER* corner) const {
    return resolve(corner)->m_detailed_timing_mgr;
}
TDB_BORROW_DB& TDB_CORNER_MANAGER::get_current_borrow_db(TDB_CORNER* corner) const {
    return resolve(corner)->m_borrow_db;
}
TDB_CORNER::EDGE_DELAYS* TDB_CORNER_MANAGER::get_pre_xtalk_edge_delays(TDB_CORNER* corner) const {
    TDB_CORNER* c = resolve(corner);
    return c->xtalk_backup_exists() ? &c->m_pre_xtalk_edge_delays : nullptr;
}
// Whether the hop copy is offered depends on the edge copy, the only one xtalk_backup_exists()
// looks at.
TDB_RE_HOP_DELAYS* TDB_CORNER_MANAGER::get_pre_xtalk_re_hop_delays(TDB_CORNER* corner) const {
    TDB_CORNER* c = resolve(corner);
    return c->xtalk_backup_exists() ? &c->m_pre_xtalk_re_hop_delays : nullptr;
}

void TDB_CORNER_MANAGER::delete_all_re_hop_delays() {
    // The saved hop copies are not cleared, so a later restore can bring hop delays back.
    for (auto& pair : m_corners) pair.second->m_re_hop_delays.clear();
}
void TDB_CORNER_MANAGER::shrink_to_fit() {
    for (auto& pair : m_corners) pair.second->shrink_to_fit();
}
void TDB_CORNER_MANAGER::incr_reserve(double fraction) {
    for (auto& pair : m_corners) pair.second->incr_reserve(fraction);
}

void TDB_CORNER_MANAGER::merge(const TDB_CORNER_MANAGER& src, const TDB_ID_MAPPER& nodes, const TDB_ID_MAPPER& edges,
                               const TDB_ID_MAPPER& non_unate_ids, const TDB_ID_MAPPER& hops,
                               const TDB_ID_MAPPER& iterm_ids, const TDB_ID_MAPPER& oterm_ids) {
    for (const auto& [model, src_corner] : src.m_corners) {
        // insert_corner makes each created corner current and notifies observers, so a merge can
        // change the current corner.
        if (!has_corner(model)) insert_corner(model, *m_netlist);
        TDB_CORNER* corner = get_internal_corner(model);
        TDB_CHECK(corner, "corner");
        corner->merge(*src_corner, nodes, edges, non_unate_ids, hops, iterm_ids, oterm_ids);
    }
    // Runs after the data is merged: merging {A, B} into {A} creates B and passes, while a
    // destination that also held C fails here.
    for (const auto& corner : m_corners) TDB_CHECK(src.has_corner(corner.first), "src.has_corner(corner.first)");
}
