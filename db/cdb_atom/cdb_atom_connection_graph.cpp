// The connection graph of an atom netlist: the two builders and the edge
// data of a connection (see cdb_atom_connection_graph.h).
#include "db/cdb_atom/cdb_atom_connection_graph.h"

#include "db/cdb_atom/cdb_atom_check.h"
#include "platform/mem/mem_initializer.h"

// Builds both kinds of view from one walk over the connected input terminals. The plain builder
// lets the adapter's constructor number them as they come, while the matching builder starts from
// an adapter without edges and files each terminal under an id looked up by value in the
// reference. The lookup key and the data a view later hands out come from the same function and
// traversal style, so they agree as long as the netlist is unchanged.
#define CDB_ATOM_SOURCE_UNIT "db/cdb_atom/cdb_atom_connection_graph"

namespace {

MEM_INITIALIZER s_mem_initializer("CDB_ATOM");

CDB_ATOM_BASIC_TYPE node_data(const CDB_ATOM_NODE* atom) { return atom->get_basic_type(); }

// Captures the style by value because the view stores the callable and calls it long after the
// builder has returned.
CDB_ATOM_CONNECTION_GRAPH::EDGE_DATA_FN edge_data_in(CDB_TRAVERSE traverse) {
    return [traverse](const CDB_ATOM_ITERM* iterm) { return cdb_atom_get_conn_edge_data(iterm, traverse); };
}

}  // namespace

// Pairs with the extern template declaration in the header, which keeps other units from
// instantiating these members themselves.
template class CDB_ATOM_NETLIST_KGL_ADAPTER<CDB_ATOM_BASIC_TYPE, CDB_ATOM_CONN_EDGE_DATA>;

CDB_ATOM_CONN_EDGE_DATA cdb_atom_get_conn_edge_data(const CDB_ATOM_ITERM* iterm, CDB_TRAVERSE traverse) {
    CDB_ATOM_CONN_EDGE_DATA data;
    if (iterm == nullptr) return data;
    const CDB_ATOM_OTERM* const source = iterm->get_source(traverse);
    if (source != nullptr) {
        data.m_source_port_type = source->get_port_type();
        data.m_source_literal_index = source->get_literal_index();
    }
    data.m_sink_port_type = iterm->get_port_type();
    data.m_sink_port_usage = iterm->get_any_usage_as();
    data.m_sink_literal_index = iterm->get_literal_index();
    return data;
}

CDB_ATOM_CONNECTION_GRAPH cdb_atom_make_connection_graph(const CDB_ATOM_NETLIST* netlist, CDB_TRAVERSE traverse) {
    return CDB_ATOM_CONNECTION_GRAPH(netlist, node_data, edge_data_in(traverse), traverse);
}

CDB_ATOM_CONNECTION_GRAPH cdb_atom_make_structurally_equivalent_connection_graph(
    const CDB_ATOM_NETLIST* netlist, const CDB_ATOM_CONNECTION_GRAPH_REFERENCE& reference, CDB_TRAVERSE traverse) {
    // Each live reference edge by value; of equal edges the lowest id stays.
    KTL_HASH_LITE<CDB_ATOM_CONN_VALUE_EDGE, int, KTL_OPS_USING_STD_HASH<CDB_ATOM_CONN_VALUE_EDGE>> reference_ids;
    const auto& reference_edges = reference.get_edges();
    const int slots = reference.get_num_edge_slots();
    for (int id = 0; id < slots; ++id) {
        // A dead slot is skipped but its id is not reused: with 4 slots and slot 2 dead, the ids
        // 0, 1 and 3 can be matched, and entry 2 of the view stays null.
        if (!reference.is_edge_live(id)) continue;
        const auto& edge = reference_edges[static_cast<std::size_t>(id)];
        reference_ids.insert_impl(CDB_ATOM_CONN_VALUE_EDGE{edge.m_source, edge.m_target, edge.m_data}, id);
    }

    // The other constructor would already have recorded the edges in walk order, and those ids
    // would clash with the reference ids entered below.
    CDB_ATOM_CONNECTION_GRAPH graph(netlist, node_data, edge_data_in(traverse), traverse,
                                    CDB_ATOM_CONNECTION_GRAPH::NODES_ONLY{});
    graph.m_edges.assign(static_cast<std::size_t>(slots), nullptr);
    graph.for_each_connected_iterm([&](const CDB_ATOM_ITERM* iterm) {
        // The source needs no null test here, since the walk passes on only terminals that have
        // one in this style.
        const CDB_ATOM_CONN_VALUE_EDGE key{static_cast<int>(iterm->get_source(traverse)->get_my_node()->get_id()),
                                           static_cast<int>(iterm->get_my_node()->get_id()),
                                           cdb_atom_get_conn_edge_data(iterm, traverse)};
        const auto found = reference_ids.find(key);
        CDB_ATOM_CHECK(found != reference_ids.end() && found->second >= 0 && found->second < slots, "Invalid edge ID");
        const int id = found->second;
        const CDB_ATOM_ITERM*& slot = graph.m_edges[static_cast<std::size_t>(id)];
        // If ids 1 and 4 of the reference are equal edges, only 1 is in the map, so a second
        // connection with that value finds slot 1 taken and stops here.
        CDB_ATOM_CHECK(slot == nullptr, "Duplicate edge IDs found");
        slot = iterm;
        graph.m_edge_ids.insert_impl(iterm, id);
        ++graph.m_num_edges;
    });
    return graph;
}
