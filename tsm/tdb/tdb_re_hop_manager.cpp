// The routing-element hop store of a timing netlist: single hops, term
// bindings with their dense term ids, erasing, upkeep, the memory report,
// the debug dump, the persistent links and the stored form; and the
// whole-tree edits the netlist's merge and update use.
#include "db/cdb_atom/cdb_atom_iterm.h"
#include "db/cdb_atom/cdb_atom_node.h"
#include "db/cdb_atom/cdb_atom_oterm.h"
#include "db/cdb_re/cdb_re_routing_sys.h"
#include "platform/fio/fio_path.h"
#include "platform/gen/ktl_sizing.h"
#include "platform/mem/mem_initializer.h"
#include "platform/msg/msg_internal_error.h"
#include "platform/msg/msg_vdebug_impl.h"
#include "platform/pdb/pdb_errc.h"
#include "platform/pdb/pdb_segment.h"
#include "tsm/tdb/tdb_annotations.h"
#include "tsm/tdb/tdb_corner.h"
#include "tsm/tdb/tdb_corner_manager.h"
#include "tsm/tdb/tdb_netlist.h"
#include "tsm/tdb/tdb_check.h"

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

// Keeps a forest of routing hops and ties atom terms to it: a root may carry an output term, a hop
// below a root an input term. Each side has a map from term to hop, a table from dense id to term
// and a free list of ids, while the hop's payload holds the id itself. bind_term and unbind_term
// keep these four in step, and erasing and merging go through them. For storage,
// init_tdb_cdb_links turns the bindings into links by atom name, and post_process_after_pdb_read
// rebuilds maps and tables from those links after a read.
#define TDB_SOURCE_UNIT "tsm/tdb/tdb_re_hop_manager"

namespace {

MEM_INITIALIZER s_mem_initializer("TDB");

// A table's bytes, for the memory report: buckets plus pooled entries.
template <class MAP>
std::size_t map_bytes(const MAP& map) {
    // A table with 16 buckets and 10 entries counts as 16 pointers plus 10 nodes, so a sparse
    // table still shows the cost of its empty buckets.
    return static_cast<std::size_t>(map.bucket_count()) * sizeof(void*) +
           static_cast<std::size_t>(map.size()) * sizeof(typename MAP::NODE);
}

// The "Found an existing ... id" text of a second binding on one hop.
template <class TERM>
std::string existing_term_text(const char* kind, const TERM* term, const TERM* existing, int id, unsigned gid,
                               bool input) {
    const auto port_name = [input](const TERM* t) -> std::string {
        (void)input;  // read by the output terminals' branch only
        if (t == nullptr || t->get_my_node() == nullptr) return "<none>";
        if constexpr (std::is_same_v<TERM, CDB_ATOM_ITERM>) {
            return t->get_my_node()->get_input_port_string(t->get_port_type());
        } else {
            return t->get_my_node()->get_output_port_string(t->get_any_usage_as());
        }
    };
    const auto atom_name = [](const TERM* t) -> std::string {
        return t != nullptr && t->get_my_node() != nullptr ? t->get_my_node()->get_string_hpath() : "<none>";
    };
    char tail[96];
    // The fixed text and two integers fit the buffer with room to spare; snprintf would cut the
    // text rather than run past its end.
    std::snprintf(tail, sizeof tail, "). Existing term ID=%d and GID=%u.", id, gid);
    return std::string("Found an existing ") + kind + " id when trying to set re_hop for " + kind + " " +
           port_name(term) + " on atom " + atom_name(term) + " (existing " + kind + " " + port_name(existing) +
           " on atom " + atom_name(existing) + tail;
}

// Binds `term` to `hop` in one of the two (map, table, free list) triples.
template <class TERM>
void bind_term(TDB_RE_HOP_MANAGER::FOREST& forest, KTL_HASH_LITE<const TERM*, int>& map,
               std::vector<const TERM*>& table, TDB_FREE_LIST<int>& free_list, const TERM* term, int hop,
               const char* kind) {
    // Both this reference and `old` below stay usable because nothing in this function adds or
    // removes a hop.
    TDB_GID_UNATENESS_PAIR& payload = forest.get_node(hop);
    // A hop carries at most one term. Binding a hop that already has an id fails, even for the
    // same term, so the caller must release the old binding first.
    if (payload.m_re_xterm_id != TDB_ILLEGAL_ID) {
        const int id = payload.m_re_xterm_id;
        // The id is range checked before it indexes the table, so a bad id still leads to the
        // failure message below and not to a stray read.
        const TERM* existing =
            id >= 0 && static_cast<std::size_t>(id) < table.size() ? table[static_cast<std::size_t>(id)] : nullptr;
        TDB_FAIL(existing_term_text(kind, term, existing, id, payload.m_gid, std::is_same_v<TERM, CDB_ATOM_ITERM>));
    }
    // An entry holding TDB_ILLEGAL_ID counts as unbound and falls through to the path that takes a
    // new id.
    if (auto it = map.find(term); it != map.end() && it->second != TDB_ILLEGAL_ID) {
        // The term moves: its id goes with it, the old hop keeps none.
        TDB_GID_UNATENESS_PAIR& old = forest.get_node(it->second);
        const int id = old.m_re_xterm_id;
        old.m_re_xterm_id = TDB_ILLEGAL_ID;
        // The table slot must still name this term. If it did not, moving the id would attach the
        // new hop to some other term.
        if (!(id >= 0 && static_cast<std::size_t>(id) < table.size() && table[static_cast<std::size_t>(id)] == term))
            TDB_FAIL((std::is_same_v<TERM, CDB_ATOM_ITERM> ? "m_re_iterm_id_to_iterm[re_iterm_id] == iterm"
                                                           : "m_re_oterm_id_to_oterm[re_oterm_id] == oterm"));
        // The dense id survives the move, so data indexed by it, such as the corners' slew tables,
        // keeps its place, and the table needs no change.
        payload.m_re_xterm_id = id;
        it->second = hop;
        return;
    }
    map[term] = hop;
    // The id is either one released earlier, whose slot still exists, or the next unused number.
    // With five slots and id 2 released, slot 2 is filled again; with nothing released the id is 5
    // and the table grows by one.
    const int id = free_list.take();
    payload.m_re_xterm_id = id;
    if (static_cast<std::size_t>(id) < table.size()) {
        table[static_cast<std::size_t>(id)] = term;
    } else {
        // A new id must equal the table's size. With a gap, push_back would put the term in a slot
        // other than the one its id names.
        if (id != static_cast<int>(table.size()))
            TDB_FAIL((std::is_same_v<TERM, CDB_ATOM_ITERM>
                          ? "re_iterm_id == static_cast<TDB_RE_ITERM_ID>(m_re_iterm_id_to_iterm.size())"
                          : "re_oterm_id == static_cast<TDB_RE_OTERM_ID>(m_re_oterm_id_to_oterm.size())"));
        table.push_back(term);
    }
}

// Releases the binding a hop's term id names: id to the free list, table
// entry null, map entry gone.
template <class TERM>
void unbind_term(KTL_HASH_LITE<const TERM*, int>& map, std::vector<const TERM*>& table, TDB_FREE_LIST<int>& free_list,
                 TDB_GID_UNATENESS_PAIR& payload) {
    // Works from the payload alone, so the caller needs only the hop. The hop itself stays in the
    // forest, and calling this on an unbound hop does nothing.
    const int id = payload.m_re_xterm_id;
    if (id == TDB_ILLEGAL_ID) return;
    payload.m_re_xterm_id = TDB_ILLEGAL_ID;
    // An id outside the table is dropped from the hop but not given to the free list, which would
    // otherwise hand out a number that has no slot.
    if (id < 0 || static_cast<std::size_t>(id) >= table.size()) return;
    // The slot is null when the term did not resolve after a read; there is then no term to look
    // up, but the id is still released.
    if (const TERM* term = table[static_cast<std::size_t>(id)]) map.erase(term);
    // The slot is emptied and not removed, because removing it would shift the ids of the terms
    // behind it.
    table[static_cast<std::size_t>(id)] = nullptr;
    free_list.release(id);
}

// Swapping with an empty temporary hands the old storage to that temporary, which frees it at the
// end of the statement.
template <class MAP>
void reset_map(MAP& map) {
    MAP().swap(map);
}

}  // namespace

// ---------------------------------------------------------------- lifetime
TDB_RE_HOP_MANAGER::TDB_RE_HOP_MANAGER(const TDB_RE_HOP_MANAGER& other)
    : PDB_OBJECT(other),
      m_netlist(other.m_netlist),
      m_re_hops(other.m_re_hops),
      m_re_oterm_id_to_oterm(other.m_re_oterm_id_to_oterm),
      m_re_iterm_id_to_iterm(other.m_re_iterm_id_to_iterm),
      m_re_oterm_id_free_list(other.m_re_oterm_id_free_list),
      m_re_iterm_id_free_list(other.m_re_iterm_id_free_list),
      m_disable_crpr(other.m_disable_crpr),
      m_is_pre_route(other.m_is_pre_route),
      m_has_dem_res(other.m_has_dem_res),
      m_fdi_model_requested(other.m_fdi_model_requested),
      m_re_delays_are_sparse(other.m_re_delays_are_sparse),
      m_cdb_re_routing_counter(other.m_cdb_re_routing_counter),
      m_pdb_iterm_links(other.m_pdb_iterm_links),
      m_pdb_oterm_links(other.m_pdb_oterm_links) {
    // The maps are refilled entry by entry with the same hop ids, which relies on the copied
    // forest using the ids of the original. Observers are not in the initializer list, so the copy
    // does not take over m_callbacks.
    for (const auto& [oterm, hop] : other.m_oterm_to_re_hop) m_oterm_to_re_hop[oterm] = hop;
    for (const auto& [iterm, hop] : other.m_iterm_to_re_hop) m_iterm_to_re_hop[iterm] = hop;
}

TDB_RE_HOP_MANAGER::~TDB_RE_HOP_MANAGER() { m_callbacks.reset(); }

// ---------------------------------------------------------------- hops
int TDB_RE_HOP_MANAGER::create_re_hop(unsigned gid, CDB_UNATENESS_ENUM unateness, int fanin_hop) {
    // The new hop starts without a term. Binding is a separate step through set_oterm_for_re_hop
    // or set_re_hop_for_iterm, which both expect an unbound hop.
    TDB_GID_UNATENESS_PAIR payload;
    payload.m_gid = gid;
    payload.m_unateness = static_cast<std::uint8_t>(unateness);
    // No fanin hop means a new tree. A driver with two sinks is built by one such call, then two
    // calls that pass the returned root id as fanin_hop.
    if (fanin_hop == TDB_ILLEGAL_ID) return m_re_hops.insert_root(payload);
    // An iterm hop takes no children; a root may carry its oterm id and still take children.
    if (m_re_hops.get_parent(fanin_hop) != FOREST::invalid_id &&
        m_re_hops.get_node(fanin_hop).m_re_xterm_id != TDB_ILLEGAL_ID)
        TDB_FAIL("m_re_hops.get_node(fanin_hop).m_re_xterm_id == TDB_ILLEGAL_ID");
    return m_re_hops.append_child(fanin_hop, payload);
}

// ---------------------------------------------------------------- term bindings
void TDB_RE_HOP_MANAGER::set_oterm_for_re_hop(const CDB_ATOM_OTERM* oterm, int hop) {
    // The caller must pass a root: the id comes from the output term numbering, and
    // get_oterm_for_re_hop reads it as such only on roots.
    bind_term(m_re_hops, m_oterm_to_re_hop, m_re_oterm_id_to_oterm, m_re_oterm_id_free_list, oterm, hop, "oterm");
}

void TDB_RE_HOP_MANAGER::set_re_hop_for_iterm(const CDB_ATOM_ITERM* iterm, int hop) {
    // The hop must lie below a root, since ids on roots are read as output term ids. A term bound
    // elsewhere moves here and keeps its id.
    bind_term(m_re_hops, m_iterm_to_re_hop, m_re_iterm_id_to_iterm, m_re_iterm_id_free_list, iterm, hop, "iterm");
}

int TDB_RE_HOP_MANAGER::get_re_hop_for_iterm(const CDB_ATOM_ITERM* iterm) const {
    const auto it = m_iterm_to_re_hop.find(iterm);
    return it != m_iterm_to_re_hop.end() ? it->second : TDB_ILLEGAL_ID;
}

int TDB_RE_HOP_MANAGER::get_re_hop_for_oterm(const CDB_ATOM_OTERM* oterm) const {
    const auto it = m_oterm_to_re_hop.find(oterm);
    return it != m_oterm_to_re_hop.end() ? it->second : TDB_ILLEGAL_ID;
}

const CDB_ATOM_OTERM* TDB_RE_HOP_MANAGER::get_oterm_for_re_hop(int hop) const {
    // Output and input terms are numbered separately, so id 3 on a root and id 3 on a lower hop
    // name different terms. Testing for a root picks the right table, and a hop that is not live
    // gives null before its payload is read.
    if (!is_live_hop(hop) || !m_re_hops.is_root(hop)) return nullptr;
    const int id = m_re_hops.get_node(hop).m_re_xterm_id;
    return id >= 0 && static_cast<std::size_t>(id) < m_re_oterm_id_to_oterm.size()
               ? m_re_oterm_id_to_oterm[static_cast<std::size_t>(id)]
               : nullptr;
}

const CDB_ATOM_ITERM* TDB_RE_HOP_MANAGER::get_iterm_for_re_hop(int hop) const {
    // The counterpart for input terms: a root is turned away because its id belongs to the output
    // term table. Null also comes back for an unbound hop and for a term that did not resolve
    // after a read.
    if (!is_live_hop(hop) || m_re_hops.is_root(hop)) return nullptr;
    const int id = m_re_hops.get_node(hop).m_re_xterm_id;
    return id >= 0 && static_cast<std::size_t>(id) < m_re_iterm_id_to_iterm.size()
               ? m_re_iterm_id_to_iterm[static_cast<std::size_t>(id)]
               : nullptr;
}

void TDB_RE_HOP_MANAGER::release_subtree_bindings(int hop) {
    // Every hop of the subtree with a term id, not leaves only: a hop that
    // carries an iterm id may have children (a hyper-register or unplaced
    // atom bound to a routing-element hop), and its binding must not outlive it.
    for (int id : m_re_hops.pre_order_ids(hop)) {
        // Only the payload changes here, never the shape of the tree, so the traversal stays
        // valid. The hops remain until the caller erases them.
        TDB_GID_UNATENESS_PAIR& payload = m_re_hops.get_node(id);
        if (m_re_hops.is_root(id))
            unbind_term(m_oterm_to_re_hop, m_re_oterm_id_to_oterm, m_re_oterm_id_free_list, payload);
        else
            unbind_term(m_iterm_to_re_hop, m_re_iterm_id_to_iterm, m_re_iterm_id_free_list, payload);
    }
}

void TDB_RE_HOP_MANAGER::erase_iterm_re_hop(const CDB_ATOM_ITERM* iterm) {
    const int hop = get_re_hop_for_iterm(iterm);
    if (hop == TDB_ILLEGAL_ID) return;
    // The order matters: observers are told while the hop and its bindings can still be looked up,
    // then the bindings are released while the payloads still exist, and the hop is erased last.
    // Erasing first would leave map entries naming a dead hop.
    if (m_callbacks.any()) m_callbacks.deleted_re_tree(*this, hop);
    release_subtree_bindings(hop);
    m_re_hops.erase(hop);
}

// ---------------------------------------------------------------- upkeep
void TDB_RE_HOP_MANAGER::clear() {
    // Maps, tables and free lists have to be emptied along with the forest, since each holds hop
    // ids or term ids that mean nothing without it. Members not named here, such as the netlist
    // and the stored links, keep their values.
    FOREST().swap(m_re_hops);
    reset_map(m_oterm_to_re_hop);
    reset_map(m_iterm_to_re_hop);
    m_re_oterm_id_to_oterm.clear();
    m_re_iterm_id_to_iterm.clear();
    m_re_oterm_id_free_list.clear();
    m_re_iterm_id_free_list.clear();
    m_callbacks.reset();
    m_disable_crpr = false;
    m_fdi_model_requested = false;
}

void TDB_RE_HOP_MANAGER::shrink_to_fit() {
    // Gives back spare capacity only; hop ids and term ids do not change. The two term maps are
    // not touched.
    m_re_hops.shrink_to_fit();
    m_re_oterm_id_to_oterm.shrink_to_fit();
    m_re_iterm_id_to_iterm.shrink_to_fit();
    m_re_oterm_id_free_list.shrink_to_fit();
    m_re_iterm_id_free_list.shrink_to_fit();
}

void TDB_RE_HOP_MANAGER::incr_reserve(double growth) {
    const auto grown = [growth](std::size_t size) {
        // `growth` is a fraction of the present size: 1000 entries with 0.25 reserve room for
        // 1250. The product is cut down to a whole number, so 3 entries with 0.25 stay at 3.
        return static_cast<std::size_t>(static_cast<double>(size) * (1.0 + growth));
    };
    m_re_oterm_id_to_oterm.reserve(grown(m_re_oterm_id_to_oterm.size()));
    m_re_iterm_id_to_iterm.reserve(grown(m_re_iterm_id_to_iterm.size()));
    m_re_hops.reserve(grown(static_cast<std::size_t>(m_re_hops.num_nodes())));
}

void TDB_RE_HOP_MANAGER::get_memory_usage(TDB_MEMORY& report) const {
    // The entry count takes in free slots, as they still occupy the array, and the bytes follow
    // capacity, not size. A part that is empty gets no line in the report.
    const auto& data = m_re_hops.get_node_data();
    if (!data.empty())
        report.add_line("RE hop topology", data.size(),
                        data.capacity() * sizeof(FOREST::node_data_type) + sizeof(FOREST));
    if (!m_iterm_to_re_hop.empty())
        report.add_line("RE hop iterms", m_iterm_to_re_hop.size(),
                        map_bytes(m_iterm_to_re_hop) +
                            m_re_iterm_id_free_list.get_free_list().capacity() * sizeof(int) +
                            m_re_iterm_id_to_iterm.capacity() * sizeof(void*));
    if (!m_oterm_to_re_hop.empty())
        report.add_line("RE hop oterms", m_oterm_to_re_hop.size(),
                        map_bytes(m_oterm_to_re_hop) +
                            m_re_oterm_id_free_list.get_free_list().capacity() * sizeof(int) +
                            m_re_oterm_id_to_oterm.capacity() * sizeof(void*));
}

void TDB_RE_HOP_MANAGER::dump_all_re_hops(const FIO_PATH& path) const {
    // An existing file at the path is overwritten.
    std::ofstream ofs(path.text(), std::ios::out | std::ios::trunc);
    TDB_CHECK(ofs.is_open(), "ofs.is_open()");
    const auto& data = m_re_hops.get_node_data();
    int num_roots = 0;
    for (int root : m_re_hops.root_ids()) {
        (void)root;
        ++num_roots;
    }
    ofs << "Num Node IDs: " << data.size() << "\n";
    // The array also holds erased slots awaiting reuse, so live hops are the difference: 10 ids
    // with 3 free slots print as 7 nodes.
    ofs << "Num Nodes: " << data.size() - static_cast<std::size_t>(m_re_hops.free_list_size()) << "\n";
    ofs << "Num Roots: " << num_roots << "\n\n";
    const auto line = [this, &ofs](int id) {
        const TDB_GID_UNATENESS_PAIR& payload = m_re_hops.get_node(id);
        // The unateness is stored unsigned; going through a signed byte prints a stored 255 as -1,
        // and the cast to int prints a number and not a character.
        ofs << "ID " << id << ": " << payload.m_gid << ","
            << static_cast<int>(static_cast<std::int8_t>(payload.m_unateness));
    };
    int k = 0;
    for (int root : m_re_hops.root_ids()) {
        const std::string header = "Root #" + std::to_string(k++);
        ofs << header << "\n" << std::string(header.size(), '=') << "\n";
        int previous = TDB_ILLEGAL_ID;
        for (int id : m_re_hops.pre_order_ids(root)) {
            const int parent = m_re_hops.get_parent(id);
            // A hop printed straight after its parent needs no context. Otherwise the parent is
            // printed again, so each line can be read with the one above it. For root 0 with
            // children 1 and 2 the output is 0, 1, 0 [repeat], 2.
            if (parent != FOREST::invalid_id && parent != previous) {
                line(parent);
                ofs << " [repeat]\n";
            }
            line(id);
            ofs << "\n";
            previous = id;
        }
        ofs << "\n\n";
    }
}

// ---------------------------------------------------------------- persistent links
void TDB_RE_HOP_MANAGER::init_tdb_cdb_links() {
    // A binding whose term did not resolve after a read has a null term: it
    // has no atom to name and gets no link.
    for (const auto& [iterm, hop] : m_iterm_to_re_hop) {
        if (iterm == nullptr || iterm->get_my_node() == nullptr) continue;
        // Term pointers have no meaning in another session, so a link names the term by its atom's
        // instance name, port type and literal index, next to the hop id. Links are appended to
        // what the vector already holds, so clear_tdb_cdb_links belongs before a repeated call.
        TDB_CDB_LINK_TO_ITERM link;
        link.atom_guid.set_iname(iterm->get_my_node()->get_instance_name());
        link.input_port_type = iterm->get_port_type();
        link.literal_index = iterm->get_literal_index();
        link.tdb_index = hop;
        m_pdb_iterm_links.push_back(link);
    }
    for (const auto& [oterm, hop] : m_oterm_to_re_hop) {
        if (oterm == nullptr || oterm->get_my_node() == nullptr) continue;
        TDB_CDB_LINK_TO_OTERM link;
        link.atom_guid.set_iname(oterm->get_my_node()->get_instance_name());
        link.output_port_type = oterm->get_any_usage_as();
        link.literal_index = oterm->get_literal_index();
        link.tdb_index = hop;
        m_pdb_oterm_links.push_back(link);
    }
}

void TDB_RE_HOP_MANAGER::clear_tdb_cdb_links() {
    // Swapping with an empty vector also frees the capacity, which clear() alone would keep.
    std::vector<TDB_CDB_LINK_TO_ITERM>().swap(m_pdb_iterm_links);
    std::vector<TDB_CDB_LINK_TO_OTERM>().swap(m_pdb_oterm_links);
}

void TDB_RE_HOP_MANAGER::copy_tdb_cdb_links(const TDB_RE_HOP_MANAGER& other) {
    if (&other == this) return;
    m_pdb_iterm_links = other.m_pdb_iterm_links;
    m_pdb_oterm_links = other.m_pdb_oterm_links;
}

void TDB_RE_HOP_MANAGER::post_process_after_pdb_read(const ATOM_MAP& atoms, const CDB_RE_ROUTING& routing) {
    // A name with no atom in the map gives null, which the loops below accept; an atom that exists
    // but lacks the named term fails a check.
    const auto atom_of = [&atoms](HDB_INSTANCE_NAME* iname) -> CDB_ATOM_NODE* {
        const auto it = atoms.find(iname);
        return it != atoms.end() ? it->second : nullptr;
    };
    // The table is sized by the count of ids handed out, so it has a slot for any id a hop can
    // carry. Slots no link fills stay null, among them those of released ids.
    m_re_iterm_id_to_iterm.assign(static_cast<std::size_t>(m_re_iterm_id_free_list.size()), nullptr);
    for (const TDB_CDB_LINK_TO_ITERM& link : m_pdb_iterm_links) {
        TDB_CHECK_IN("tsm/tdb/tdb_cdb_link_helper", link.atom_guid.get_iname() != nullptr,
                     "link.atom_guid.get_iname() != nullptr");
        const CDB_ATOM_ITERM* iterm = nullptr;
        if (const CDB_ATOM_NODE* atom = atom_of(link.atom_guid.get_iname())) {
            iterm = atom->get_input_term_by_type(link.input_port_type, link.literal_index);
            TDB_CHECK(iterm != nullptr, "iterm != nullptr");
        }
        m_iterm_to_re_hop[iterm] = link.tdb_index;
        // A root's id belongs to the output term numbering, so an input link that names a root is
        // treated as having no id and fails the check before the table is written.
        const int re_iterm_id =
            m_re_hops.is_root(link.tdb_index) ? TDB_ILLEGAL_ID : m_re_hops.get_node(link.tdb_index).m_re_xterm_id;
        TDB_CHECK(re_iterm_id != TDB_ILLEGAL_ID, "re_iterm_id != TDB_ILLEGAL_ID");
        // The index needs no further test here, as check_after_pdb_read has already held each
        // hop's term id against the size of the same free list.
        m_re_iterm_id_to_iterm[static_cast<std::size_t>(re_iterm_id)] = iterm;
    }
    m_re_oterm_id_to_oterm.assign(static_cast<std::size_t>(m_re_oterm_id_free_list.size()), nullptr);
    for (const TDB_CDB_LINK_TO_OTERM& link : m_pdb_oterm_links) {
        TDB_CHECK_IN("tsm/tdb/tdb_cdb_link_helper", link.atom_guid.get_iname() != nullptr,
                     "link.atom_guid.get_iname() != nullptr");
        const CDB_ATOM_OTERM* oterm = nullptr;
        if (const CDB_ATOM_NODE* atom = atom_of(link.atom_guid.get_iname())) {
            oterm = atom->get_output_term_by_type(link.output_port_type, link.literal_index);
            TDB_CHECK(oterm != nullptr, "oterm != nullptr");
        }
        m_oterm_to_re_hop[oterm] = link.tdb_index;
        // The mirror of the input side: here only a root may supply the id.
        const int re_oterm_id =
            m_re_hops.is_root(link.tdb_index) ? m_re_hops.get_node(link.tdb_index).m_re_xterm_id : TDB_ILLEGAL_ID;
        TDB_CHECK(re_oterm_id != TDB_ILLEGAL_ID, "re_oterm_id != TDB_ILLEGAL_ID");
        m_re_oterm_id_to_oterm[static_cast<std::size_t>(re_oterm_id)] = oterm;
    }
    // A differing count is only reported at debug level; the hops that were read stay in use.
    if (m_cdb_re_routing_counter != routing.get_count())
        msg_vdebug_impl(MSG_D_LEVEL_2, "Warning: CDB_RE_ROUTING modification counter differs from TDB: %u %u",
                        routing.get_count(), m_cdb_re_routing_counter);
}

// ---------------------------------------------------------------- stored form
void TDB_GID_UNATENESS_PAIR::operator<<(PDB_BASE_SEGMENT& segment) {
    // The same member list serves reading and writing, so its order is the stored layout and both
    // directions change together.
    segment.begin_object(s_thunk, this);
    PDB_XFR_MEMBER(segment, m_gid);
    PDB_XFR_MEMBER(segment, m_re_xterm_id);
    // The member is named by hand because xfr_enum8 is given only the byte's address.
    segment.set_member("m_unateness", __LINE__);
    segment.xfr_enum8(&m_unateness);
    PDB_XFR_MEMBER(segment, m_is_dem_re);
    PDB_XFR_MEMBER(segment, m_use_fdi_model);
    segment.end_object();
}

void TDB_RE_HOP_MANAGER::operator<<(PDB_BASE_SEGMENT& segment) {
    // The term maps and tables are left out because they hold pointers. The links stand in for
    // them, so init_tdb_cdb_links must run before a write or the bindings are lost, and
    // post_process_after_pdb_read must run after a read.
    segment.begin_object(s_thunk, this);
    PDB_XFR_MEMBER(segment, m_netlist);
    segment.set_member("m_re_hops", __LINE__);
    segment.begin_object(FOREST::s_thunk, &m_re_hops);
    m_re_hops << segment;
    segment.end_object();
    PDB_XFR_MEMBER(segment, m_re_oterm_id_free_list);
    PDB_XFR_MEMBER(segment, m_re_iterm_id_free_list);
    const std::pair<const char*, bool*> flags[] = {{"m_disable_crpr", &m_disable_crpr},
                                                   {"m_is_pre_route", &m_is_pre_route},
                                                   {"m_has_dem_res", &m_has_dem_res},
                                                   {"m_fdi_model_requested", &m_fdi_model_requested},
                                                   {"m_re_delays_are_sparse", &m_re_delays_are_sparse}};
    for (const auto& [name, flag] : flags) {
        segment.set_member(name, __LINE__);
        segment.xfr_bool(flag);
    }
    PDB_XFR_MEMBER(segment, m_cdb_re_routing_counter);
    PDB_XFR_MEMBER(segment, m_pdb_iterm_links);
    PDB_XFR_MEMBER(segment, m_pdb_oterm_links);
    segment.end_object();
    // Runs as soon as the members are in, before other code follows a hop id.
    if (segment.is_reading()) check_after_pdb_read();
}

void TDB_RE_HOP_MANAGER::check_after_pdb_read() const {
    // The forest's links and the term ids index arrays after the read
    // (post_process_after_pdb_read, the corners' slew tables): one that is
    // out of range would reach memory that is not the store's.
    const auto& data = m_re_hops.get_node_data();
    const int n = static_cast<int>(data.size());
    // -1 means no link. With 10 slots the accepted values run from -1 to 9.
    const auto link_ok = [n](int id) { return id >= -1 && id < n; };
    int free_count = 0;
    for (int id = 0; id < n; ++id) {
        const auto& rec = data[static_cast<std::size_t>(id)];
        // A free slot uses only next_sibling, as the chain of the free list, so its other links
        // are not examined.
        if (rec.is_free()) {
            ++free_count;
            if (!link_ok(rec.next_sibling)) pdb_internal_error("free hop %d links to hop %d", id, rec.next_sibling);
            continue;
        }
        for (int link : {rec.first_child, rec.last_child, rec.prev_sibling, rec.next_sibling, rec.parent})
            if (!link_ok(link) || (link >= 0 && data[static_cast<std::size_t>(link)].is_free()))
                pdb_internal_error("hop %d links to hop %d, which is not a live hop", id, link);
        // A hop without a parent is a root and draws its term id from the output list, any other
        // hop from the input list. This is the rule release_subtree_bindings follows.
        const TDB_FREE_LIST<int>& ids = rec.parent == -1 ? m_re_oterm_id_free_list : m_re_iterm_id_free_list;
        if (rec.node.m_re_xterm_id < -1 || rec.node.m_re_xterm_id >= ids.size())
            pdb_internal_error("hop %d has term id %d of %d handed out", id, rec.node.m_re_xterm_id, ids.size());
    }
    // The free slots counted in the loop must match the forest's own count; a mismatch means that
    // the chain and the marked slots disagree.
    if (free_count != m_re_hops.free_list_size() || !link_ok(m_re_hops.get_first_root()) ||
        !link_ok(m_re_hops.get_last_root()) || !link_ok(m_re_hops.free_list_head()))
        pdb_internal_error("%s", "the hop forest's roots or free list do not hold together");
    // Stricter than link_ok: a stored link must name a live hop, so -1 is refused as well.
    // post_process_after_pdb_read fetches that hop's payload directly.
    const auto hop_ok = [&](int hop) { return hop >= 0 && hop < n && !data[static_cast<std::size_t>(hop)].is_free(); };
    for (const TDB_CDB_LINK_TO_ITERM& link : m_pdb_iterm_links)
        if (!hop_ok(link.tdb_index))
            pdb_internal_error("an iterm link names hop %d, which is not a live hop", link.tdb_index);
    for (const TDB_CDB_LINK_TO_OTERM& link : m_pdb_oterm_links)
        if (!hop_ok(link.tdb_index))
            pdb_internal_error("an oterm link names hop %d, which is not a live hop", link.tdb_index);
}

// ---------------------------------------------------------------- whole trees
// Deletion, update and duplication of whole trees: tdb_re_hop_edit.cpp.

void TDB_RE_HOP_MANAGER::merge(const TDB_RE_HOP_MANAGER& src,
                               const KTL_INT_SET_T<int, std::map<int, unsigned long long>>& selected,
                               TDB_ID_MAPPER& hops, TDB_ID_MAPPER& iterm_ids, TDB_ID_MAPPER& oterm_ids) {
    // Only the selected hops come over: a selected root, then depth first
    // each selected child of a copied hop (an unselected child is left out
    // with its whole subtree). The terms are the same atoms' in both
    // netlists. The copy walks an explicit stack of (new hop, old hop) pairs,
    // and the hop mapper records each pair as it leaves the stack.
    std::vector<std::pair<int, int>> stack;
    for (int root : selected) {
        // The selection holds hops of any depth, but only roots start a copy. Lower hops are
        // reached through their parents, so a selected hop under an unselected parent is not
        // copied.
        if (!src.is_live_hop(root) || !src.m_re_hops.is_root(root)) continue;
        TDB_GID_UNATENESS_PAIR payload = src.m_re_hops.get_node(root);
        const int root_xterm = payload.m_re_xterm_id;
        // The id is the source store's number. Left in place it would make the binding below fail
        // as a second term on the hop.
        payload.m_re_xterm_id = TDB_ILLEGAL_ID;
        const int new_root = m_re_hops.insert_root(payload);
        if (const CDB_ATOM_OTERM* oterm = src.get_oterm_for_re_hop(root)) {
            set_oterm_for_re_hop(oterm, new_root);
            // The term has its own id in this store, so the pair is recorded: source id 7 may
            // become 2 here. Callers can then carry over data indexed by term id.
            oterm_ids.add_mapping(root_xterm, m_re_hops.get_node(new_root).m_re_xterm_id);
        }
        stack.emplace_back(new_root, root);
        while (!stack.empty()) {
            const auto [new_id, old_id] = stack.back();
            stack.pop_back();
            hops.add_mapping(old_id, new_id);
            // The new parent already exists when its children are appended, since a pair is pushed
            // only after its hop was created. Children keep their order in the tree, but the last
            // one leaves the stack first: for root 0 with children 1 and 2 the mapper sees 0, 2,
            // 1.
            for (int child = src.m_re_hops.get_first_child(old_id); child != FOREST::invalid_id;
                 child = src.m_re_hops.get_next_sibling(child)) {
                if (!selected.contains(child)) continue;
                TDB_GID_UNATENESS_PAIR hop = src.m_re_hops.get_node(child);
                const int child_xterm = hop.m_re_xterm_id;
                hop.m_re_xterm_id = TDB_ILLEGAL_ID;
                const int new_child = m_re_hops.append_child(new_id, hop);
                if (const CDB_ATOM_ITERM* iterm = src.get_iterm_for_re_hop(child)) {
                    // If this store already binds the term to another hop, the binding moves to
                    // the copy and keeps its id here.
                    set_re_hop_for_iterm(iterm, new_child);
                    iterm_ids.add_mapping(child_xterm, m_re_hops.get_node(new_child).m_re_xterm_id);
                }
                stack.emplace_back(new_child, child);
            }
        }
    }
    // The merged store takes over the other's flags; its observers were set
    // up for what it held before and are let go.
    m_disable_crpr = src.m_disable_crpr;
    // These describe the routing data just copied, so they are replaced by the source's values and
    // not combined with the old ones.
    m_is_pre_route = src.m_is_pre_route;
    m_has_dem_res = src.m_has_dem_res;
    m_fdi_model_requested = src.m_fdi_model_requested;
    m_re_delays_are_sparse = src.m_re_delays_are_sparse;
    m_callbacks.reset();
}
