// TDB_CORNER_MANAGER: the corners of one timing netlist, keyed by timing
// model, and the current corner.
//
// Every per-corner accessor goes through the manager, which applies the rule
// that a null corner means the current one (an internal error while the
// current-corner check is on). A netlist starts with one default corner
// whose key is uninitialised; the first real model inserted replaces it.
// Every change of the corner set or of the current corner tells the
// netlist's observers (tdb_callback_corner_change).
//
//     TDB_CORNER_MANAGER* mgr = netlist.m_corner_mgr;
//     mgr->insert_corner(slow_model, netlist);        // created, sized, current
//     mgr->change_corner(fast_model);                  // must exist
//     TDB_CORNER::EDGE_DELAYS& d = mgr->get_current_edge_delays(nullptr);
//
// The manager owns its corners; the corner list is small and searched
// linearly.
#pragma once

#include "tsm/tdb/tdb_corner.h"
#include "tsm/tdb/tdb_fwd.h"
#include "tsm/tdb/tdb_timing_model.h"

#include <utility>
#include <vector>

class TDB_CORNER_MANAGER : public PDB_OBJECT {
  public:
    using CORNER_PAIR = std::pair<TDB_TIMING_MODEL, TDB_CORNER*>;
    using CORNERS = std::vector<CORNER_PAIR>;

    TDB_CORNER_MANAGER() = default;
    // Deep copies of the corners; the copy of the source's current corner is
    // current; m_netlist stays (the owner calls set_netlist). Nobody is told.
    TDB_CORNER_MANAGER(const TDB_CORNER_MANAGER& other);
    TDB_CORNER_MANAGER& operator=(const TDB_CORNER_MANAGER& other);
    ~TDB_CORNER_MANAGER();

    // Deletes every corner; observers get a null current corner.
    void clear();
    void set_netlist(TDB_NETLIST* netlist);
    TDB_NETLIST* get_netlist() const { return m_netlist; }

    void insert_default_corner();
    void insert_corner(const TDB_TIMING_MODEL& model, TDB_NETLIST& netlist);
    // Installs a caller-made corner (the manager takes it over). A corner
    // that another key's pair owns is the internal error
    // "corner is not owned by another timing model".
    void replace_corner(const TDB_TIMING_MODEL& model, TDB_CORNER* corner);
    void erase_corner(const TDB_TIMING_MODEL& model);
    bool has_corner(const TDB_TIMING_MODEL& model) const { return find_corner(model) != m_corners.end(); }
    CORNERS::iterator find_corner(const TDB_TIMING_MODEL& model);
    CORNERS::const_iterator find_corner(const TDB_TIMING_MODEL& model) const;
    TDB_CORNER* get_internal_corner(const TDB_TIMING_MODEL& model) const;
    void get_loaded_timing_models(std::vector<TDB_TIMING_MODEL>& out) const;
    void sort_corners_by_timing_model();
    const CORNERS& get_corners() const { return m_corners; }

    void change_corner(TDB_CORNER* corner);
    void change_corner(const TDB_TIMING_MODEL& model) { change_corner(get_internal_corner(model)); }
    TDB_TIMING_MODEL get_current_corner() const;
    TDB_CORNER* get_current_corner_ptr() const { return m_current_corner; }
    TDB_TIMING_MODEL get_model_for_corner(const TDB_CORNER* corner) const;
    bool enable_ie_on_current_corner() const { return m_ie_on_current_corner; }
    void set_ie_on_current_corner(bool on) { m_ie_on_current_corner = on; }

    // The corner itself, or the current one for null (see the file comment).
    TDB_CORNER* resolve(TDB_CORNER* corner) const;
    TDB_CORNER::EDGE_DELAYS& get_current_edge_delays(TDB_CORNER* corner) const;
    TDB_CORNER::REG_DELAYS& get_current_reg_delays(TDB_CORNER* corner) const;
    TDB_RE_HOP_DELAYS& get_current_re_hop_delays(TDB_CORNER* corner) const;
    TDB_DETAILED_TIMING_MANAGER& get_current_detailed_timing_manager(TDB_CORNER* corner) const;
    TDB_BORROW_DB& get_current_borrow_db(TDB_CORNER* corner) const;
    TDB_CORNER::EDGE_DELAYS* get_pre_xtalk_edge_delays(TDB_CORNER* corner) const;
    TDB_RE_HOP_DELAYS* get_pre_xtalk_re_hop_delays(TDB_CORNER* corner) const;
    void save_pre_xtalk_delays(TDB_CORNER* corner) const { resolve(corner)->save_pre_xtalk_delays(); }
    void restore_pre_xtalk_delays(TDB_CORNER* corner) const { resolve(corner)->restore_pre_xtalk_delays(); }

    // Every corner's lines, in corner order.
    void get_memory_usage(TDB_MEMORY& report) const {
        for (const auto& pair : m_corners) pair.second->get_memory_usage(report);
    }
    // Merges every corner of the source into the corner of the same key
    // (created when missing); afterwards both hold the same keys.
    void merge(const TDB_CORNER_MANAGER& src, const TDB_ID_MAPPER& nodes, const TDB_ID_MAPPER& edges,
               const TDB_ID_MAPPER& non_unate_ids, const TDB_ID_MAPPER& hops, const TDB_ID_MAPPER& iterm_ids,
               const TDB_ID_MAPPER& oterm_ids);
    template <class PERM>
    void reorder(const PERM& nodes, const PERM& edges) {
        for (auto& pair : m_corners) pair.second->reorder(nodes, edges);
    }
    void delete_all_re_hop_delays();
    void shrink_to_fit();
    void incr_reserve(double fraction);

    // Stored form: "m_netlist" (the back reference) only; corners are stored
    // as models of their own, so a manager read back holds none.
    void operator<<(PDB_BASE_SEGMENT& segment);
    static const PDB_CLASS_THUNK<TDB_CORNER_MANAGER> s_thunk;

  private:
    void notify_corner_change();
    static void drop_default_corner(CORNERS& corners);

    CORNERS m_corners;
    TDB_CORNER* m_current_corner = nullptr;
    TDB_NETLIST* m_netlist = nullptr;
    bool m_ie_on_current_corner = false;
};
