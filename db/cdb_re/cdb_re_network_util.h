// CDB_RE_NETWORK_MERGER: folds routing networks, one after another, into one
// network that the caller holds.
//
// Model
// =====
// A routing network is a KGL::FOREST<int, int> of route-graph ids, one tree
// per net (db/cdb_re/cdb_re_network.h). The merger holds one such network
// without owning it. Before each merge it looks for values whose place in the
// incoming network contradicts their place in the held one: a value is
// consistent when the values on its path to the root are equal level by
// level in both networks and both paths have the same length. For every
// contradiction the whole held tree concerned is erased and the incoming
// value is appended to the conflicts list, so that the incoming tree takes
// the held tree's place. The merge itself then walks both networks level by
// level: nodes of equal value are shared, unmatched incoming subtrees are
// copied in before the first held sibling of a larger value (or at the end).
// When both networks keep their sibling lists in ascending order, so does the
// result.
//
// The conflict check compares against a value index (value -> lowest node id)
// built when the network is set, less the trees erased since; nodes added by
// merges are not indexed, so values added by an earlier merge never conflict.
//
// Usage
// =====
//     std::unique_ptr<CDB_RE_NETWORK_MERGER> merger(CDB_RE_NETWORK_MERGER::get());
//     merger->set_re_network(&held);          // held stays the caller's
//     merger->merge(incoming_a);              // always true
//     merger->merge(incoming_b);
//     for (int value : merger->get_conflicts()) report(value);
//
// Errors: a null network given to set_re_network, and a merge before any
// network has been set, are internal errors (module "CDB_RE").
// Threads: a merger and its held network are used by one thread at a time.
#pragma once

#include <vector>

#include "kgl/kgl_fwd.h"

class CDB_RE_NETWORK_MERGER {
  public:
    // A new merger without network, conflicts or index; the caller owns it.
    static CDB_RE_NETWORK_MERGER* get();

    // Frees the merger, never the held network.
    virtual ~CDB_RE_NETWORK_MERGER() = default;
    // The held network; null until set.
    virtual KGL::FOREST<int, int>* get_re_network() const = 0;
    // Holds `re_network` (must not be null) and rebuilds the value index from
    // it; the conflicts recorded so far are kept.
    virtual void set_re_network(KGL::FOREST<int, int>* re_network) = 0;
    // Resolves conflicts against `network`, then merges it into the held
    // network; `network` is only read. Always true.
    virtual bool merge(const KGL::FOREST<int, int>& network) = 0;
    // One value per held tree erased by conflict resolution, in order.
    virtual const std::vector<int>& get_conflicts() const = 0;

  protected:
    CDB_RE_NETWORK_MERGER() = default;
    CDB_RE_NETWORK_MERGER(const CDB_RE_NETWORK_MERGER&) = delete;
    CDB_RE_NETWORK_MERGER& operator=(const CDB_RE_NETWORK_MERGER&) = delete;
};
