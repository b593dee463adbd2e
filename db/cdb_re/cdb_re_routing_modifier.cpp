// The routing modifier: counted edits of a routing store and the report of a
// finished modification (see cdb_re_routing_modifier.h).
#include "db/cdb_re/cdb_re_routing_modifier.h"

#include <cstdio>
#include <fstream>
#include <utility>
#include <vector>

#include "db/cdb_atom/cdb_atom_logical_port.h"
#include "db/cdb_atom/cdb_atom_netlist.h"
#include "platform/msg/msg_vdebug_impl.h"
#include "db/cdb_re/cdb_re_check.h"
#include "db/cdb_re/cdb_re_routing_sys.h"
#include "platform/cfg/cfg.h"
#include "platform/mem/mem_initializer.h"

#define CDB_RE_SOURCE_UNIT "db/cdb_re/cdb_re_routing"

namespace {
// This unit's memory-accounting scope, opened when the library is loaded.
MEM_INITIALIZER s_mem_initializer("CDB_RE");

// Destructions that found a change, process-wide; numbers the dump files.
unsigned int s_routing_modifier_dump_id = 0;

// Tag that picks the store's skip view, where register port nodes are hidden. Calls made straight
// on the forest take no tag and do meet those nodes.
constexpr CDB_RE_ROUTING_HIPI_SKIP SKIP{};
}  // namespace

CDB_RE_ROUTING_MODIFIER::CDB_RE_ROUTING_MODIFIER(CDB_RE_ROUTING& routing, std::string name)
    : m_routing(&routing), m_name(std::move(name)) {}

// The cached networks go first, ahead of the early return and of any dump. With neither flag set
// nothing is reported and no dump number is used up.
CDB_RE_ROUTING_MODIFIER::~CDB_RE_ROUTING_MODIFIER() {
    // Routing elements went away: the cached component networks describe
    // routing that no longer exists.
    if (m_routing_elements_changed) m_routing->free_component_networks();

    const bool dump_routing = cfg_is_on("cdb_re_routing_dump_routing", false);
    const bool dump_split = cfg_is_on("cdb_re_routing_dump_hipi_split_routing", false);
    if (!m_routing_elements_changed && !m_modified) return;

    // The number printed is the store's running total over every modifier, not the changes made by
    // this one.
    msg_vdebug_impl(MSG_D_LEVEL_2, "Routing was modified for \"%s\". Current # of modifications made is %d",
                    m_name.c_str(), static_cast<int>(m_routing->m_count));

    char dump_id[16];
    // Three digits are a minimum width: 7 gives "007" and 1000 gives "1000".
    std::snprintf(dump_id, sizeof(dump_id), "%03u", s_routing_modifier_dump_id);
    const std::string stem = std::string("cdb_re_routing.") + dump_id + "." + m_name;
    if (dump_routing) {
        const std::string path = stem + ".post.rt";
        m_routing->debug_dump<CDB_RE_ROUTING_HIPI_SKIP>(path);
        msg_vdebug_impl(MSG_D_LEVEL_2, "Writing routing to %s", path.c_str());
    }
    if (dump_split) {
        const std::string path = stem + ".hipi_split.rt";
        {
            // The inner scope closes the stream, so the file is complete before the message below
            // names it.
            std::ofstream out(path, std::ios::out | std::ios::trunc);
            if (out) m_routing->debug_dump(out, CDB_RE_ROUTING_HIPI_SPLIT{});
        }
        msg_vdebug_impl(MSG_D_LEVEL_2, "Writing routing to %s", path.c_str());
    }
    // Advances even when both dump settings are off, so file numbers may have gaps. Two files from
    // one destruction share a number.
    ++s_routing_modifier_dump_id;
}

// A call sets one flag, but a modifier that makes both kinds of change ends with both set.
void CDB_RE_ROUTING_MODIFIER::count_change(bool routing_elements_changed) {
    if (routing_elements_changed) {
        m_routing_elements_changed = true;
    } else {
        m_modified = true;
    }
    ++m_routing->m_count;
}

void CDB_RE_ROUTING_MODIFIER::erase(const CDB_ATOM_NODE* atom) {
    for (const CDB_ATOM_OTERM* oterm : atom->coterms()) erase(oterm);
    for (const CDB_ATOM_ITERM* iterm : atom->citerms()) erase(iterm);
}

void CDB_RE_ROUTING_MODIFIER::erase(const CDB_ATOM_OTERM* oterm) {
    const int source = m_routing->get_oterm_mapping(oterm, CDB_ATOM_LOGICAL_PORT(oterm), SKIP);
    if (source == KGL::INVALID_ID) return;
    // Must be read before the erase, while the source still has its children. Any skip-view child
    // counts as lost routing elements; a lone source sets only m_modified.
    count_change(m_routing->get_first_child(source, SKIP) != KGL::INVALID_ID);
    m_routing->erase(source);
}

void CDB_RE_ROUTING_MODIFIER::erase(const CDB_ATOM_ITERM* iterm) {
    // Every erase_leaf changes the terminal's list: walk a copy.
    const auto& mappings = m_routing->get_iterm_mappings(iterm, CDB_ATOM_LOGICAL_PORT(iterm), SKIP);
    const std::vector<int> sinks(mappings.begin(), mappings.end());
    for (const int sink : sinks) erase_leaf(sink);
}

// Climbs from the leaf while the parent has no other child, then erases the topmost node reached,
// as one count however long the chain. With O -> 5 -> {6 -> I1, 7 -> I2}, erasing I2 climbs to 7
// and stops there, because 5 still has 6.
void CDB_RE_ROUTING_MODIFIER::erase_leaf(int re_id) {
    const auto& forest = m_routing->m_forest;
    CDB_RE_CHECK(forest.is_leaf(re_id), "m_network.is_leaf(re_id)");
    bool routing_element_removed = false;
    int cur = re_id;
    while (true) {
        // Tested only for nodes that will go: the parent that ends the climb is never looked at
        // here.
        if (m_routing->get_node(cur).is_routing_element()) routing_element_removed = true;
        const int parent = m_routing->get_parent(cur, SKIP);
        if (parent == KGL::INVALID_ID) break;
        // The skip view's last child: a register port node stands for the
        // children of its corresponding node.
        int last = forest.get_last_child(parent);
        if (m_routing->is_hipi_node(last)) last = forest.get_last_child(m_routing->get_corresponding_hipi_id(last));
        // First and last child differ, so the parent still serves another branch and must stay.
        if (m_routing->get_first_child(parent, SKIP) != last) break;
        cur = parent;
    }
    count_change(routing_element_removed);
    m_routing->erase(cur);
}

void CDB_RE_ROUTING_MODIFIER::erase_virtual_connection(int id) {
    auto& forest = m_routing->m_forest;
    CDB_RE_CHECK(forest.get_node(id).m_id == -1, "Must be a virtual node");
    CDB_RE_CHECK(m_routing->get_parent(id, SKIP) != KGL::INVALID_ID, "Virtual node must have a parent");
    CDB_RE_CHECK(m_routing->get_first_child(id, SKIP) != KGL::INVALID_ID, "Virtual node must have a child");
    // Splice the children, in order, into the virtual node's place.
    int anchor = id;
    // Uses the forest's own links, not the skip view, so register port nodes among the children
    // move too. For siblings a, id, b and children x, y the list becomes a, id, x, y, b before id
    // is erased.
    for (int child = forest.get_first_child(id); child != KGL::INVALID_ID;) {
        // Read before disconnect, which takes the child out of its sibling list.
        const int next = forest.get_next_sibling(child);
        forest.disconnect(child);
        forest.connect_after(anchor, child);
        anchor = child;
        child = next;
    }
    forest.erase(id);
}

void CDB_RE_ROUTING_MODIFIER::split_at_routing_register(const CDB_ATOM_NODE* hipi_atom, int id) {
    m_routing->split_at_routing_register(hipi_atom, id);
    // Counted as m_modified only, so the cached component networks are kept; they are extracted
    // through the skip view, which hides register nodes.
    count_change(false);
}

void CDB_RE_ROUTING_MODIFIER::merge_at_routing_register(const CDB_ATOM_ITERM* hipi_iterm,
                                                        const CDB_ATOM_OTERM* hipi_oterm) {
    m_routing->merge_at_routing_register(hipi_iterm, hipi_oterm);
    count_change(false);
}
