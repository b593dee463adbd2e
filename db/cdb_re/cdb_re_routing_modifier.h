// CDB_RE_ROUTING_MODIFIER: the editor through which a flow step changes an
// existing routing store.
//
// Model
// -----
// A modifier is made over one store (not owned; the store outlives it) and a
// name for the modification. Every change it makes adds 1 to the store's
// modification counter `m_count`, so users of data derived from the routing
// (the timing layer keeps a copy of the counter) can tell that the routing is
// no longer the one they read. The store's own building operations do not
// count: changes others may have seen go through a modifier.
//
//     {
//         CDB_RE_ROUTING_MODIFIER modifier(routing, "remove_dangling");
//         modifier.erase(iterm);          // every sink node of the terminal, one count each
//         modifier.erase(oterm);          // the terminal's whole tree, one count
//     }                                   // reports; frees stale component networks
//
// Two flags remember what happened, and only go from false to true:
// - `m_routing_elements_changed`: routing elements left the routing (or the
//   routing was rebuilt); the destructor then frees the store's cached
//   component networks, which no longer describe the routing;
// - `m_modified`: the routing changed and every routing element stayed.
//
// When either flag is set, the destructor writes the level-2 debug line
// "Routing was modified for \"<name>\". ..." and, when the settings
// `cdb_re_routing_dump_routing` / `cdb_re_routing_dump_hipi_split_routing`
// are on, dumps the routing (register nodes hidden / as stored) to
// "cdb_re_routing.<NNN>.<name>.post.rt" / "....hipi_split.rt" in the working
// directory. NNN numbers the destructions that found a change, process-wide.
//
// Threads: a modifier and its store are used by one thread at a time.
#pragma once

#include <string>

#include "db/cdb_atom/cdb_atom_fwd.h"
#include "db/cdb_re/cdb_re_fwd.h"
#include "kgl/kgl_forest.h"

class U2B2_PORT_MAP_INTERFACE;

class CDB_RE_ROUTING_MODIFIER {
  public:
    CDB_RE_ROUTING_MODIFIER(CDB_RE_ROUTING& routing, std::string name);
    ~CDB_RE_ROUTING_MODIFIER();
    CDB_RE_ROUTING_MODIFIER(const CDB_RE_ROUTING_MODIFIER&) = delete;
    CDB_RE_ROUTING_MODIFIER& operator=(const CDB_RE_ROUTING_MODIFIER&) = delete;

    // The routing of every output terminal of the atom (terminal order), then
    // of every input terminal.
    void erase(const CDB_ATOM_NODE* atom);
    // The whole tree of the terminal's source node; nothing when it has none.
    void erase(const CDB_ATOM_OTERM* oterm);
    // erase_leaf of each sink node of the terminal.
    void erase(const CDB_ATOM_ITERM* iterm);
    // Removes the leaf and the chain of ancestors that served only it; a chain
    // that reaches the net's source removes the whole tree.
    void erase_leaf(int id);
    // Removes a virtual node; its children take its place. Not counted.
    void erase_virtual_connection(int id);
    // The store's register operations, counted.
    void split_at_routing_register(const CDB_ATOM_NODE* hipi_atom, int id);
    void merge_at_routing_register(const CDB_ATOM_ITERM* hipi_iterm, const CDB_ATOM_OTERM* hipi_oterm);

    // ---- rebuilding from networks and copies: cdb_re_routing_from_network.cpp
    // Replaces the store's routing with the stitched network's, attached to
    // `netlist` (flatten) and split at every routing register. Counted.
    // With a port map (needs the current device), logic-cell inputs next to
    // hyper-register elements get their mirror-pin sinks (each counted) and
    // global register and memory inputs move under their top-level port.
    void create_from_stitched_network(const KGL::FOREST<int, CDB_RE_STITCHED_NETWORK_NODE>& network,
                                      const CDB_ATOM_NETLIST* netlist, const U2B2_PORT_MAP_INTERFACE* port_map);
    // Replaces the store's routing with the copy's (same node ids), attached
    // to the netlist the store had. The moving form takes the copy's records
    // and id list. Counted.
    void restore_from_read_only(CDB_RE_ROUTING_READ_ONLY&& copy);
    void restore_from_read_only(const CDB_RE_ROUTING_READ_ONLY& copy);
    // ---- end rebuilding from networks and copies

    CDB_RE_ROUTING& get_routing() const { return *m_routing; }
    const std::string& get_name() const { return m_name; }
    bool routing_elements_changed() const { return m_routing_elements_changed; }
    bool is_modified() const { return m_modified; }

    // ---- edits made on the store directly: cdb_re_routing_tcl_edit.cpp (T2)
    // Counts one change that the caller made with the store's own operations
    // (the Tcl edit commands insert and remove routing elements that way):
    // sets m_routing_elements_changed when a routing element came or went,
    // else m_modified, and adds 1 to the store's m_count.
    void count_change_made(bool routing_elements_changed);
    // ---- end edits made on the store directly

  private:
    void count_change(bool routing_elements_changed);

    CDB_RE_ROUTING* m_routing;
    std::string m_name;
    bool m_routing_elements_changed = false;
    bool m_modified = false;
};
