// Navigation of the routing store in the skip view, where routing registers
// are hidden: register port nodes are never returned, a register input node
// stands for the children of its output node, and register output roots are
// not roots. Computed on the fly from the marks and the record pairing.
//
// Notation below: P, FC, LC, PS, NS are the forest's links, H(n) whether n is
// a register port node and C(n) its corresponding node.
#include "db/cdb_re/cdb_re_routing_sys.h"

#include "platform/mem/mem_initializer.h"

namespace {
MEM_INITIALIZER s_mem_initializer("CDB_RE");
}  // namespace

using ID = CDB_RE_ROUTING::id_type;

// A register input node can itself hang directly under another register's
// output node (two registers on consecutive elements), so every step that
// resolves a register node repeats until it leaves register port nodes.

// The first (last) node shown in place of child c: c itself, or, for a
// register input node, the first (last) child of its output node, resolved
// again.
static ID resolve_first(const CDB_RE_ROUTING& routing, ID c) {
    while (c != KGL::INVALID_ID && routing.is_hipi_node(c)) {
        c = routing.get_forest().get_first_child(routing.get_corresponding_hipi_id(c));
    }
    return c;
}

static ID resolve_last(const CDB_RE_ROUTING& routing, ID c) {
    while (c != KGL::INVALID_ID && routing.is_hipi_node(c)) {
        c = routing.get_forest().get_last_child(routing.get_corresponding_hipi_id(c));
    }
    return c;
}

ID CDB_RE_ROUTING::get_parent(id_type id, CDB_RE_ROUTING_HIPI_SKIP) const {
    ID p = m_forest.get_parent(id);
    // Under a register output node: the view's parent is the node above the
    // register input node.
    while (p != KGL::INVALID_ID && is_hipi_node(p)) p = m_forest.get_parent(get_corresponding_hipi_id(p));
    return p;
}

ID CDB_RE_ROUTING::get_first_child(id_type id, CDB_RE_ROUTING_HIPI_SKIP) const {
    return resolve_first(*this, m_forest.get_first_child(id));
}

ID CDB_RE_ROUTING::last_child_in_view(id_type id, CDB_RE_ROUTING_HIPI_SKIP) const {
    return resolve_last(*this, m_forest.get_last_child(id));
}

ID CDB_RE_ROUTING::first_root_from(id_type r, CDB_RE_ROUTING_HIPI_SKIP) const noexcept {
    while (r != KGL::INVALID_ID && is_hipi_node(r)) r = m_forest.get_next_sibling(r);
    return r;
}

ID CDB_RE_ROUTING::last_root_from(id_type r, CDB_RE_ROUTING_HIPI_SKIP) const noexcept {
    while (r != KGL::INVALID_ID && is_hipi_node(r)) r = m_forest.get_prev_sibling(r);
    return r;
}

ID CDB_RE_ROUTING::get_next_sibling(id_type id, CDB_RE_ROUTING_HIPI_SKIP) const {
    const ID s = m_forest.get_next_sibling(id);
    if (s != KGL::INVALID_ID) {
        if (!is_hipi_node(s)) return s;
        if (m_forest.get_parent(s) == KGL::INVALID_ID) return first_root_from(s, CDB_RE_ROUTING_HIPI_SKIP());
        // s is a register input node: the view shows its output node's children.
        return resolve_first(*this, m_forest.get_first_child(get_corresponding_hipi_id(s)));
    }
    ID last = id;
    for (;;) {
        const ID p = m_forest.get_parent(last);
        if (p == KGL::INVALID_ID || !is_hipi_node(p)) return KGL::INVALID_ID;
        // `last` is the last child of register output node p: go on with the
        // siblings after p's register input node. Another input node of the
        // same register is passed over (p's children are shown once).
        const ID in = get_corresponding_hipi_id(p);
        for (ID t = m_forest.get_next_sibling(in); t != KGL::INVALID_ID; t = m_forest.get_next_sibling(t)) {
            if (!is_hipi_node(t)) return t;
            const ID u = get_corresponding_hipi_id(t);
            if (u != p) return resolve_first(*this, m_forest.get_first_child(u));
        }
        last = in;  // the input node ends its list too: climb on
    }
}

ID CDB_RE_ROUTING::get_prev_sibling(id_type id, CDB_RE_ROUTING_HIPI_SKIP) const {
    const ID s = m_forest.get_prev_sibling(id);
    if (s != KGL::INVALID_ID) {
        if (!is_hipi_node(s)) return s;
        if (m_forest.get_parent(s) == KGL::INVALID_ID) return last_root_from(s, CDB_RE_ROUTING_HIPI_SKIP());
        return resolve_last(*this, m_forest.get_last_child(get_corresponding_hipi_id(s)));
    }
    ID first = id;
    for (;;) {
        const ID p = m_forest.get_parent(first);
        if (p == KGL::INVALID_ID || !is_hipi_node(p)) return KGL::INVALID_ID;
        const ID in = get_corresponding_hipi_id(p);
        for (ID t = m_forest.get_prev_sibling(in); t != KGL::INVALID_ID; t = m_forest.get_prev_sibling(t)) {
            if (!is_hipi_node(t)) return t;
            const ID u = get_corresponding_hipi_id(t);
            if (u != p) return resolve_last(*this, m_forest.get_last_child(u));
        }
        first = in;
    }
}
