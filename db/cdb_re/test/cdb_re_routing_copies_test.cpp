#include "db/cdb_re/cdb_re_routing_incremental_db.h"
#include "db/cdb_re/cdb_re_routing_state_sys.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/msg/test/msg_expect_internal_error.h"

namespace {

constexpr int NONE = KGL::INVALID_ID;
constexpr CDB_RE_ROUTING_HIPI_SKIP SKIP{};
constexpr CDB_RE_ROUTING_HIPI_SPLIT SPLIT{};

KSYM input_port(const char* name) { return KSYM::use(KSYM::from_id(KSYM_NAMESPACE_DB_INPUT_PORT_TYPE), name); }
KSYM output_port(const char* name) { return KSYM::use(KSYM::from_id(KSYM_NAMESPACE_DB_OUTPUT_PORT_TYPE), name); }

// Builds a store node by node through its forest and records; terminals are
// stand-in addresses (the copies only carry them).
class BUILDER {
  public:
    explicit BUILDER(CDB_RE_ROUTING& routing) : m_r(routing) {}

    int source(std::uint32_t atom) {
        return cdb_re_routing_state(m_r).m_forest.insert_root(record(atom, output_port("DB_OPORT_COMBOUT")));
    }
    int element(int parent, std::uint32_t router_index) {
        return cdb_re_routing_state(m_r).m_forest.append_child(parent,
                                                               CDB_RE_ROUTING_PAYLOAD::from_router_index(router_index));
    }
    int sink(int parent, std::uint32_t atom, const char* port = "DB_IPORT_DATAA") {
        return cdb_re_routing_state(m_r).m_forest.append_child(parent, record(atom, input_port(port)));
    }
    int virtual_sink(int parent) {
        return cdb_re_routing_state(m_r).m_forest.append_child(parent, CDB_RE_ROUTING_PAYLOAD::make_virtual());
    }
    // A node that shares another node's record.
    int sink_sharing(int parent, int other) {
        return cdb_re_routing_state(m_r).m_forest.append_child(parent, m_r.get_payload(other));
    }

    // Cuts a routing register (atom `reg`) in at node n: a new output root
    // takes n with its subtree, an input node takes n's place as the last
    // child of n's parent; the pair is marked and linked by offsets.
    void split(int n, std::uint32_t reg) {
        const int parent = m_r.get_forest().get_parent(n);
        const int out = source(reg);
        cdb_re_routing_state(m_r).m_forest.move_tree_under(out, n);
        const int in = sink(parent, reg, "DB_IPORT_D");
        mark(out, in);
        mark(in, out);
        ++cdb_re_routing_state(m_r).m_num_hipi_registers;
        ++cdb_re_routing_state(m_r).m_num_hipi_sinks;
    }

    // Binds record i to the stand-in terminal s_terminals + i.
    void attach() {
        cdb_re_routing_state(m_r).m_atom_ports.ports.clear();
        for (std::size_t i = 0; i < cdb_re_routing_state(m_r).m_atom_ports.port_info.size(); ++i)
            cdb_re_routing_state(m_r).m_atom_ports.ports.push_back(&s_terminals[i]);
    }

  private:
    CDB_RE_ROUTING_PAYLOAD record(std::uint32_t atom, KSYM port) {
        cdb_re_routing_state(m_r).m_atom_ports.port_info.emplace_back(atom, port, std::int16_t(0));
        return CDB_RE_ROUTING_PAYLOAD(static_cast<int>(m_r.get_atom_ports().port_info.size() - 1));
    }
    void mark(int id, int corresponding) {
        if (cdb_re_routing_state(m_r).m_is_hipi_node.size() <= static_cast<std::uint32_t>(id))
            cdb_re_routing_state(m_r).m_is_hipi_node.resize(id + 1);
        cdb_re_routing_state(m_r).m_is_hipi_node.set(static_cast<std::uint32_t>(id));
        cdb_re_routing_state(m_r)
            .m_atom_ports.port_info[static_cast<std::size_t>(m_r.get_payload(id).m_id)]
            .m_hipi_offset = static_cast<std::int16_t>(corresponding - id);
    }

    static inline char s_terminals[64];
    CDB_RE_ROUTING& m_r;
};

// The ids of the fixture's nodes.
struct NET {
    int s, e5, e6, k1, e7, e10, k2, v, t, e9, k3, k4;
};

// Two nets; the roots and t's records are made before s's subtree, so that
// record numbers do not follow pre-order; k4 shares k1's record; one
// erased node leaves a free slot among the ids.
//     s(a1) ─ e5 ┬ e6 ─ k1(a2)          t(a4) ─ e9 ┬ k3(a2 DATAB)
//                └ e7 ┬ e10 ─ k2(a3)               └ k4 (k1's record)
//                     └ v
NET build_nets(CDB_RE_ROUTING& r) {
    BUILDER b(r);
    NET n{};
    n.s = b.source(1);
    n.t = b.source(4);
    n.e9 = b.element(n.t, 9);
    n.k3 = b.sink(n.e9, 2, "DB_IPORT_DATAB");
    n.e5 = b.element(n.s, 5);
    cdb_re_routing_state(r).m_forest.erase(b.element(n.e5, 99));
    n.e6 = b.element(n.e5, 6);  // reuses the erased slot
    n.k1 = b.sink(n.e6, 2);
    n.e7 = b.element(n.e5, 7);
    n.e10 = b.element(n.e7, 10);
    n.k2 = b.sink(n.e10, 3);
    n.v = b.virtual_sink(n.e7);
    n.k4 = b.sink_sharing(n.e9, n.k1);
    b.element(n.s, 0);  // a spare slot, erased: ids past the live ones
    cdb_re_routing_state(r).m_forest.erase(r.get_forest().get_last_child(n.s));
    return n;
}

// The nets with registers cut in at e7 and then at e10 (inside the first
// register's routing): the store holds two extra output roots.
NET build_split_nets(CDB_RE_ROUTING& r) {
    const NET n = build_nets(r);
    BUILDER b(r);
    b.split(n.e7, 7);
    b.split(n.e10, 8);
    return n;
}

// "<id>(children...)" of id's subtree under any navigation; trees of a
// forest separated by " | ".
template <typename FIRST, typename NEXT, typename NAME>
std::string render(int id, FIRST first, NEXT next, NAME name) {
    std::string out = name(id);
    int c = first(id);
    if (c == NONE) return out;
    out += "(";
    for (bool lead = true; c != NONE; c = next(c), lead = false)
        out += (lead ? "" : " ") + render(c, first, next, name);
    return out + ")";
}

std::string render_store(const CDB_RE_ROUTING& r, int id, bool skip) {
    return render(
        id, [&](int n) { return skip ? r.get_first_child(n, SKIP) : r.get_first_child(n, SPLIT); },
        [&](int n) { return skip ? r.get_next_sibling(n, SKIP) : r.get_next_sibling(n, SPLIT); },
        [](int n) { return std::to_string(n); });
}

std::string render_store(const CDB_RE_ROUTING& r, bool skip) {
    std::string out;
    for (int root = r.get_forest().get_first_root(); root != NONE; root = r.get_forest().get_next_sibling(root)) {
        if (skip && r.is_hipi_node(root)) continue;
        out += (out.empty() ? "" : " | ") + render_store(r, root, skip);
    }
    return out;
}

// A read-only copy's trees named by their store ids.
std::string render_copy(const CDB_RE_ROUTING_READ_ONLY& c) {
    const auto& f = c.get_forest();
    // Forest ids are walked by position; the chain is recovered from the walk.
    std::string out;
    for (KGL::CFID<int> root = f.get_first_root(); root.is_valid(); root = f.get_next_sibling(root)) {
        std::vector<KGL::CFID<int>> by_position(static_cast<std::size_t>(f.num_nodes()));
        for (auto it = f.begin_pre_order(root); it != f.end_pre_order(root); ++it) by_position[(*it).position] = *it;
        out += (out.empty() ? "" : " | ") + render(
                                                root.position,
                                                [&](int p) { return f.get_first_child(by_position[p]).position; },
                                                [&](int p) { return f.get_next_sibling(by_position[p]).position; },
                                                [&](int p) { return std::to_string(c.get_node_ids()[p]); });
    }
    return out;
}

std::string render_sparse(const CDB_RE_SPARSE_ROUTING& c, int id) {
    return render(
        id, [&](int n) { return c.get_first_child(n); }, [&](int n) { return c.get_next_sibling(n); },
        [](int n) { return std::to_string(n); });
}

// The node at a copy's payload and at the store's payload are the same kind
// of node: the same element or virtual payload, or equal record fields with
// offset 0 and the same terminal.
void expect_same_node(const CDB_RE_ROUTING_ATOM_PORTS& copy_ports, CDB_RE_ROUTING_PAYLOAD copy, const CDB_RE_ROUTING& r,
                      int id) {
    const CDB_RE_ROUTING_PAYLOAD original = r.get_payload(id);
    if (!original.is_atom_port()) {
        EXPECT_EQ(copy.m_id, original.m_id) << id;
        return;
    }
    ASSERT_TRUE(copy.is_atom_port()) << id;
    const auto& a = copy_ports.port_info.at(static_cast<std::size_t>(copy.m_id));
    const auto& b = cdb_re_routing_state(r).m_atom_ports.port_info[static_cast<std::size_t>(original.m_id)];
    EXPECT_EQ(a.m_atom_id, b.m_atom_id) << id;
    EXPECT_EQ(a.m_port, b.m_port) << id;
    EXPECT_EQ(a.m_literal_index, b.m_literal_index) << id;
    EXPECT_EQ(a.m_hipi_offset, 0) << id;
    if (!r.get_atom_ports().ports.empty()) {
        EXPECT_EQ(copy_ports.ports.at(static_cast<std::size_t>(copy.m_id)),
                  r.get_atom_ports().ports[static_cast<std::size_t>(original.m_id)])
            << id;
    }
}

std::string ids(std::initializer_list<int> list) {
    std::string out;
    for (int id : list) out += (out.empty() ? "" : " ") + std::to_string(id);
    return out;
}

TEST(CdbReRoutingCopies, ReadOnlyCopyKeepsTheStoreAsStored) {
    for (const bool split : {false, true}) {
        SCOPED_TRACE(split ? "split" : "merged");
        CDB_RE_ROUTING r;
        const NET n = split ? build_split_nets(r) : build_nets(r);
        BUILDER(r).attach();
        const CDB_RE_ROUTING_READ_ONLY copy(r);

        // Trees, shapes and ids as stored, register output roots included.
        EXPECT_EQ(render_copy(copy), render_store(r, false));
        EXPECT_EQ(copy.get_forest().num_roots(), split ? 4 : 2);
        EXPECT_EQ(copy.get_forest().num_nodes(), r.get_forest().num_nodes());
        // The ids are the raw pre-order of the store.
        std::vector<int> pre_order;
        for (int id : r.get_forest().pre_order_ids()) pre_order.push_back(id);
        EXPECT_EQ(copy.get_node_ids(), pre_order);
        // One record per atom-port node, numbered in the copy's pre-order.
        std::size_t atom_ports = 0;
        for (std::size_t p = 0; p < copy.get_node_ids().size(); ++p) {
            const CDB_RE_ROUTING_PAYLOAD payload = copy.get_forest().get_payloads()[p];
            if (payload.is_atom_port()) {
                EXPECT_EQ(payload.m_id, static_cast<int>(atom_ports++));
            }
            expect_same_node(copy.get_atom_ports(), payload, r, copy.get_node_ids()[p]);
        }
        EXPECT_EQ(copy.get_atom_ports().port_info.size(), atom_ports);
        EXPECT_EQ(copy.get_atom_ports().ports.size(), atom_ports);
        // k1 and k4 share a record in the store, not in the copy.
        EXPECT_EQ(r.get_payload(n.k1), r.get_payload(n.k4));
        EXPECT_EQ(r.get_payload(n.s).m_id, 0);
        EXPECT_EQ(copy.get_forest().get_payloads()[0].m_id, 0);
    }
    // An empty store: nothing at all.
    CDB_RE_ROUTING empty;
    const CDB_RE_ROUTING_READ_ONLY copy(empty);
    EXPECT_EQ(copy.get_forest().num_chains(), 0);
    EXPECT_TRUE(copy.get_forest().get_payloads().empty());
    EXPECT_TRUE(copy.get_atom_ports().port_info.empty());
    EXPECT_TRUE(copy.get_node_ids().empty());
}

TEST(CdbReRoutingCopies, ReadOnlyInsertTreeSeesThroughTheRegisters) {
    CDB_RE_ROUTING r;
    const NET n = build_split_nets(r);
    const std::string skip_s = render_store(r, n.s, true);
    // The registers are hidden: e7 sits under e5 and e10 under e7 again.
    EXPECT_EQ(skip_s, std::to_string(n.s) + "(" + std::to_string(n.e5) + "(" + std::to_string(n.e6) + "(" +
                          std::to_string(n.k1) + ") " + std::to_string(n.e7) + "(" + std::to_string(n.v) + " " +
                          std::to_string(n.e10) + "(" + std::to_string(n.k2) + "))))");

    CDB_RE_ROUTING_READ_ONLY copy;
    EXPECT_EQ(copy.insert_tree(r, n.s), (KGL::CFID<int>{0, 0}));
    const int before = copy.get_forest().num_nodes();
    const KGL::CFID<int> second = copy.insert_tree(r, n.e9);
    EXPECT_EQ(second.position, before);
    EXPECT_EQ(second, copy.get_forest().get_last_root());
    EXPECT_EQ(render_copy(copy), skip_s + " | " + render_store(r, n.e9, true));
    EXPECT_EQ(copy.get_node_ids().size(), static_cast<std::size_t>(copy.get_forest().num_nodes()));
    // Records renumber from 0 in the copy; the detached store gives no terminals.
    EXPECT_EQ(copy.get_atom_ports().port_info.size(), 5u);  // s, k1, k2, k3, k4
    EXPECT_TRUE(copy.get_atom_ports().ports.empty());
    for (std::size_t p = 0; p < copy.get_node_ids().size(); ++p) {
        EXPECT_FALSE(r.is_hipi_node(copy.get_node_ids()[p]));
        expect_same_node(copy.get_atom_ports(), copy.get_forest().get_payloads()[p], r, copy.get_node_ids()[p]);
    }

    // Appended to a whole-store copy, the tree starts at the payload count.
    CDB_RE_ROUTING_READ_ONLY whole(r);
    const int count = whole.get_forest().num_nodes();
    EXPECT_EQ(whole.insert_tree(r, n.s).position, count);
    EXPECT_EQ(whole.get_node_ids().size(), static_cast<std::size_t>(whole.get_forest().num_nodes()));
}

TEST(CdbReRoutingCopies, SparseCopyFindsEveryNodeByItsStoreId) {
    for (const bool split : {false, true}) {
        SCOPED_TRACE(split ? "split" : "merged");
        CDB_RE_ROUTING r;
        const NET n = split ? build_split_nets(r) : build_nets(r);
        BUILDER(r).attach();
        // A store with split registers: every node is registered once (the
        // register output roots are not copied as trees of their own).
        const CDB_RE_SPARSE_ROUTING copy(r);

        int nodes = 0;
        for (int id : r.node_ids<CDB_RE_ROUTING_HIPI_SKIP>()) {
            SCOPED_TRACE(id);
            ++nodes;
            ASSERT_TRUE(copy.contains(id));
            EXPECT_EQ(copy.get_parent(id), r.get_parent(id, SKIP));
            EXPECT_EQ(copy.get_first_child(id), r.get_first_child(id, SKIP));
            EXPECT_EQ(copy.get_next_sibling(id), r.get_next_sibling(id, SKIP));
            EXPECT_EQ(copy.get_node(id).is_routing_element(), r.get_node(id).is_routing_element());
            expect_same_node(copy.get_atom_ports(), copy.get_payload(id), r, id);
        }
        EXPECT_EQ(copy.get_forest().num_nodes(), nodes);
        EXPECT_EQ(render_sparse(copy, n.s), render_store(r, n.s, true));
        EXPECT_EQ(render_sparse(copy, n.t), render_store(r, n.t, true));
        EXPECT_EQ(copy.get_next_sibling(n.s), n.t);  // the roots in stored order
        EXPECT_EQ(copy.get_last_child(n.e9), n.k4);
        EXPECT_EQ(copy.get_last_child(n.k4), NONE);
        EXPECT_EQ(copy.get_atom_ports().ports.size(), copy.get_atom_ports().port_info.size());
        // Register port nodes are not in the copy.
        for (int id : r.get_forest().node_ids()) {
            if (r.is_hipi_node(id)) {
                EXPECT_FALSE(copy.contains(id));
                EXPECT_THROW(copy.get_payload(id), std::out_of_range);
            }
        }
    }
}

TEST(CdbReRoutingCopies, SparseCopyCopiesOnWithItsIdsPayloadsAndRecords) {
    CDB_RE_ROUTING r;
    const NET n = build_split_nets(r);
    BUILDER(r).attach();
    CDB_RE_SPARSE_ROUTING first;
    EXPECT_EQ(first.insert_tree(r, n.s), n.s);
    EXPECT_EQ(first.insert_tree(r, n.e9), n.e9);  // a subtree is a tree of the copy
    EXPECT_EQ(first.get_parent(n.e9), NONE);
    EXPECT_FALSE(first.contains(n.t));

    CDB_RE_SPARSE_ROUTING second;
    EXPECT_EQ(second.insert_tree(first, n.e9), n.e9);
    EXPECT_EQ(second.insert_tree(first, n.e7), n.e7);  // inside a tree of the other copy
    EXPECT_EQ(render_sparse(second, n.e9), ids({n.e9}) + "(" + ids({n.k3, n.k4}) + ")");
    EXPECT_EQ(render_sparse(second, n.e7), render_store(r, n.e7, true));
    for (int id : {n.e9, n.k3, n.k4, n.e7, n.v, n.e10, n.k2}) {
        SCOPED_TRACE(id);
        expect_same_node(second.get_atom_ports(), second.get_payload(id), r, id);
        const CDB_RE_ROUTING_PAYLOAD a = first.get_payload(id);
        const CDB_RE_ROUTING_PAYLOAD b = second.get_payload(id);
        if (a.is_atom_port()) {
            EXPECT_EQ(second.get_atom_ports().port_info[b.m_id], first.get_atom_ports().port_info[a.m_id]);
            EXPECT_EQ(second.get_atom_ports().ports[b.m_id], first.get_atom_ports().ports[a.m_id]);
        } else {
            EXPECT_EQ(a, b);
        }
    }
    EXPECT_FALSE(second.contains(n.e5));
    EXPECT_EQ(second.get_parent(n.e7), NONE);
    // The records of the second copy number from 0 in its own pre-order: k3, k4, k2.
    EXPECT_EQ(second.get_payload(n.k3).m_id, 0);
    EXPECT_EQ(second.get_payload(n.k4).m_id, 1);
    EXPECT_EQ(second.get_payload(n.k2).m_id, 2);
}

TEST(CdbReRoutingCopies, SparseCopyFaults) {
    CDB_RE_ROUTING r;
    const NET n = build_split_nets(r);
    {
        // The same tree twice, and a tree inside one already copied.
        for (const int again : {n.s, n.e7}) {
            CDB_RE_SPARSE_ROUTING copy;
            copy.insert_tree(r, n.s);
            MSG_EXPECT_INTERNAL_ERROR_IN(copy.insert_tree(r, again), "CDB_RE", "inserted",
                                         "h/kgl_desired_id_forest_sys");
        }
        CDB_RE_SPARSE_ROUTING whole(r);
        MSG_EXPECT_INTERNAL_ERROR_IN(whole.insert_tree(r, n.t), "CDB_RE", "inserted", "h/kgl_desired_id_forest_sys");
    }
    {
        // An id the other copy does not hold.
        CDB_RE_SPARSE_ROUTING a;
        a.insert_tree(r, n.t);
        CDB_RE_SPARSE_ROUTING b;
        try {
            b.insert_tree(a, n.s);
            ADD_FAILURE() << "no exception";
        } catch (const std::out_of_range& e) {
            EXPECT_STREQ(e.what(), "Key not found");
        }
        EXPECT_EQ(b.get_forest().num_nodes(), 0);
    }
    {
        // A register pair held by the map, but missing from it.
        const int out = r.get_forest().get_parent(n.e7);
        cdb_re_routing_state(r)
            .m_atom_ports.port_info[static_cast<std::size_t>(r.get_payload(out).m_id)]
            .m_hipi_offset = CDB_RE_ROUTING_PORT_INFO::HIPI_OFFSET_IN_MAP;
        for (const int input : r.get_forest().node_ids()) {
            if (r.is_hipi_node(input) && r.get_forest().is_leaf(input) && r.get_corresponding_hipi_id(input) == out) {
                cdb_re_routing_state(r)
                    .m_atom_ports.port_info[static_cast<std::size_t>(r.get_payload(input).m_id)]
                    .m_hipi_offset = CDB_RE_ROUTING_PORT_INFO::HIPI_OFFSET_IN_MAP;
            }
        }
        EXPECT_THROW({ const CDB_RE_SPARSE_ROUTING copy(r); }, std::out_of_range);
    }
}

TEST(CdbReRoutingCopies, BakStorePayloadsAreNoRecords) {
    // Atom-port payloads of a bak store index names: copying one is refused
    // instead of reading past the records.
    CDB_RE_ROUTING r;
    cdb_re_routing_state(r).m_bak_port_info = {"a|q", "b|d"};
    const int root = cdb_re_routing_state(r).m_forest.insert_root(CDB_RE_ROUTING_PAYLOAD(0));
    cdb_re_routing_state(r).m_forest.append_child(root, CDB_RE_ROUTING_PAYLOAD(1));
    MSG_EXPECT_INTERNAL_ERROR_IN({ const CDB_RE_ROUTING_READ_ONLY copy(r); }, "CDB_RE", "port_id < port_info.size()",
                                 "db/cdb_re/cdb_re_routing_incremental_db");
}

}  // namespace
