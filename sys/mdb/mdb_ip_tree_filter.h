// The row rule both IP lists' filter proxies share.
//
// A row shows when it passes the filter itself, when one of its ancestors
// passes, or when one of its descendants passes and the row's own category
// does. Descendants are walked on an explicit stack, so a deep tree stays off
// the call stack.
//
//   bool MODEL::filterAcceptsRow(int row, const QModelIndex& parent) const {
//       return mdb_ip_tree_row_shown(*sourceModel(), row, parent, itself, category);
//   }
#pragma once

#include <QAbstractItemModel>
#include <QModelIndex>

#include <utility>
#include <vector>

// Whether a descendant of (row, parent) in `source` passes `accepts(row, parent)`.
template <typename ACCEPTS>
bool mdb_ip_descendant_accepted(const QAbstractItemModel& source, int row, const QModelIndex& parent,
                                const ACCEPTS& accepts) {
    const QModelIndex start = source.index(row, 0, parent);
    if (!start.isValid()) return false;
    std::vector<std::pair<QModelIndex, int>> stack{{start, 0}};  // (node, next child row)
    while (!stack.empty()) {
        auto& [node, next] = stack.back();
        if (next >= source.rowCount(node)) {
            stack.pop_back();
            continue;
        }
        const int child = next++;
        const QModelIndex node_copy = node;  // the push below may move `node`
        if (accepts(child, node_copy)) return true;
        const QModelIndex child_index = source.index(child, 0, node_copy);
        if (child_index.isValid()) stack.emplace_back(child_index, 0);
    }
    return false;
}

// Whether (row, parent) shows: it or an ancestor passes `accepts`, or a
// descendant does and the row passes `category`.
template <typename ACCEPTS, typename CATEGORY>
bool mdb_ip_tree_row_shown(const QAbstractItemModel& source, int row, const QModelIndex& parent, const ACCEPTS& accepts,
                           const CATEGORY& category) {
    if (accepts(row, parent)) return true;
    for (QModelIndex ancestor = parent; ancestor.isValid(); ancestor = ancestor.parent())
        if (accepts(ancestor.row(), ancestor.parent())) return true;
    return mdb_ip_descendant_accepted(source, row, parent, accepts) && category(row, parent);
}
