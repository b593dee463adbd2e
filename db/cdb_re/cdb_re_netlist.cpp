// The routing-element netlist container: its nodes, their connection, the
// implicit LEIM map, the association with an atom netlist and the stored
// forms of the netlist, its map and the map's key.
#include "db/cdb_re/cdb_re_netlist.h"

#include <cstdint>
#include <string>
#include <type_traits>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "db/cdb_atom/cdb_atom_iterators.h"
#include "db/cdb_atom/cdb_atom_iterm.h"
#include "db/cdb_atom/cdb_atom_netlist.h"
#include "db/cdb_atom/cdb_atom_node.h"
#include "platform/msg/msg_vdebug_impl.h"
#include "db/cdb_re/cdb_re_check.h"
#include "db/cdb_re/cdb_re_loc_sys.h"
#include "platform/dev/dmgr_utility.h"
#include "platform/dev/dsym.h"
#include "platform/mem/mem_initializer.h"
#include "platform/msg/msg_debug.h"
#include "platform/pdb/pdb_errc.h"
#include "platform/pdb/pdb_stl.h"

#define CDB_RE_SOURCE_UNIT "db/cdb_re/cdb_re_netlist"

namespace {

MEM_INITIALIZER s_mem_initializer("CDB_RE");

constexpr std::uint32_t s_no_atom_id = 0xFFFFFFFFu;

}  // namespace

// ---------------------------------------------------------------- lifetime

CDB_RE_NETLIST::~CDB_RE_NETLIST() { clear_all_data(); }

void CDB_RE_NETLIST::release_node_ownership() { m_re_list.clear(); }

// A node may be listed more than once (add_node makes no duplicate check):
// each is deleted once.
void CDB_RE_NETLIST::clear_all_data() {
    std::unordered_set<const CDB_RE_NODE*> deleted;
    deleted.reserve(m_re_list.size());
    for (CDB_RE_NODE* node : m_re_list) {
        if (deleted.insert(node).second) delete node;
    }
    m_re_list.clear();
    clear_implicit_leim_data();
}

// ---------------------------------------------------------------- nodes

void CDB_RE_NETLIST::add_node(CDB_RE_NODE* re) {
    CDB_RE_CHECK(this->get_associated_atom_netlist() != nullptr, "this->get_associated_atom_netlist() != 0");
    CDB_RE_CHECK(re != nullptr, "re != 0");
    if (re->is_an_atom()) {
        // Atom nodes enter through recursively_add_nodes_linked_to_re.
        MSG_HACK_WARNING(CDB_RE_MODULE_TAG, CDB_RE_SOURCE_UNIT, "cdb_re", 129909ull,
                         "Do something about the commented assert below!");
        CDB_RE_FAIL("! this");
    }
    m_re_list.push_back(re);
}

void CDB_RE_NETLIST::recursively_add_nodes_linked_to_re(CDB_RE_NODE* re_node) {
    CDB_RE_CHECK(re_node != nullptr, "re_node != 0");
    // Depth first, pre-order, over the fanout lists; an explicit stack keeps
    // long interconnect chains off the call stack. Each node is checked when
    // it is reached, so the order is that of the recursive walk.
    std::vector<CDB_RE_NODE*> pending{re_node};
    std::vector<CDB_RE_NODE*> children;
    while (!pending.empty()) {
        CDB_RE_NODE* node = pending.back();
        pending.pop_back();
        if (node->test_flags(CDB_RE_FLAG_VISITED)) continue;
        m_re_list.push_back(node);
        node->set_flags(CDB_RE_FLAG_VISITED);

        children.clear();
        const auto take_fanout = [&children](const CDB_RE_OBJECT* oterm) {
            for (auto it = oterm->begin_iterm_fanout(); it != oterm->end_iterm_fanout(); ++it) {
                CDB_RE_NODE* fanout_node = (*it)->get_my_node();
                if (fanout_node->is_an_interconnect()) children.push_back(fanout_node);
            }
        };
        if (node->is_an_atom()) {
            for (auto it = node->begin_oterm(); it != node->end_oterm(); ++it) {
                if (const CDB_RE_OBJECT* oterm = *it) take_fanout(oterm);
            }
        } else if (node->is_an_interconnect()) {
            const CDB_RE_OBJECT* re_oterm = node->get_single_oterm();
            CDB_RE_CHECK(re_oterm != nullptr, "re_oterm != 0");
            take_fanout(re_oterm);
        } else {
            CDB_RE_FAIL("Unexpected CDB_RE_NODE variant.");
        }
        pending.insert(pending.end(), children.rbegin(), children.rend());
    }
}

void CDB_RE_NETLIST::delete_flagged_nodes() {
    // Every place of a flagged node goes; the node itself is deleted once.
    std::unordered_set<const CDB_RE_NODE*> deleted;
    std::size_t kept = 0;
    for (CDB_RE_NODE* node : m_re_list) {
        if (deleted.count(node) != 0) continue;
        if (node != nullptr && node->test_flags(CDB_RE_FLAG_DELETE)) {
            deleted.insert(node);
            delete node;
        } else {
            m_re_list[kept++] = node;
        }
    }
    m_re_list.resize(kept);
}

CDB_RE_ATOM* CDB_RE_NETLIST::create_atom(CDB_ATOM_NODE* atom, const CDB_RE_DEV_LOCATION* loc) {
    CDB_RE_CHECK(loc != nullptr, "loc != 0");
    return new CDB_RE_GID_ATOM(atom, loc);
}

CDB_RE_ATOM* CDB_RE_NETLIST::create_atom(CDB_ATOM_NODE* atom, const CDB_RE_DEV_LOCATION* loc, CDB_RE_TYPE re_type) {
    CDB_RE_CHECK(loc != nullptr, "loc != 0");
    return new CDB_RE_CUSTOM_TYPE_GID_ATOM(atom, loc, re_type);
}

void CDB_RE_NETLIST::connect_nodes(CDB_RE_NODE* src_node, DB_OUTPUT_PORT_TYPE oport_type, unsigned short oport_offset,
                                   CDB_RE_NODE* dest_node, DB_INPUT_PORT_TYPE iport_type, unsigned short iport_offset) {
    constexpr DB_OUTPUT_PORT_TYPE no_oport = dsym_get_max_enum<DB_OUTPUT_PORT_TYPE>();
    constexpr DB_INPUT_PORT_TYPE no_iport = dsym_get_max_enum<DB_INPUT_PORT_TYPE>();
    CDB_RE_CHECK(src_node != nullptr && dest_node != nullptr, "src_node != 0 && dest_node != 0");

    CDB_RE_OBJECT* oterm = nullptr;
    if (src_node->is_an_atom()) {
        CDB_RE_CHECK(oport_type != no_oport, "'oport_type' parameter is not set correctly (for an atom)");
        oterm = src_node->get_output_term_by_type(oport_type, oport_offset);
    } else if (src_node->is_an_interconnect()) {
        CDB_RE_CHECK(oport_type == no_oport, "'oport_type' parameter is not set correctly (for an interconnect)");
        CDB_RE_CHECK(oport_offset == 0, "'oport_offset' parameter is not set correctly (for an interconnect)");
        oterm = src_node->get_single_oterm();
    } else {
        CDB_RE_FAIL("Unexpected RE node");
    }
    CDB_RE_CHECK(oterm != nullptr, "Referenced CDB_RE_OTERM does not exist");

    CDB_RE_OBJECT* iterm = nullptr;
    if (dest_node->is_an_atom()) {
        CDB_RE_CHECK(iport_type != no_iport, "'iport_type' parameter is not set correctly (for an atom)");
        iterm = dest_node->get_input_term_by_type(iport_type, iport_offset);
    } else if (dest_node->is_an_interconnect()) {
        CDB_RE_CHECK(iport_type == no_iport, "'iport_type' parameter is not set correctly (for an interconnect)");
        CDB_RE_CHECK(iport_offset == 0, "'iport_offset' parameter is not set correctly (for an interconnect)");
        iterm = dest_node->get_single_iterm();
    } else {
        CDB_RE_FAIL("Unexpected RE node");
    }
    CDB_RE_CHECK(iterm != nullptr, "Referenced CDB_RE_ITERM does not exist");

    oterm->insert_fanout(iterm);
}

// ---------------------------------------------------------------- implicit LEIM map

CDB_ATOM_ITERM_ID CDB_RE_NETLIST::make_key(const CDB_ATOM_ITERM* iterm) {
    const CDB_ATOM_NODE* node = iterm->get_my_node();
    CDB_RE_CHECK(node != nullptr, "node != 0");
    return CDB_ATOM_ITERM_ID(node->get_id(), iterm->get_any_usage_as(), iterm->get_literal_index());
}

bool CDB_RE_NETLIST::has_implicit_leim_data() const {
    return m_implicit_leim_map != nullptr && !m_implicit_leim_map->empty();
}

int CDB_RE_NETLIST::get_implicit_leim_index(CDB_ATOM_ITERM* iterm) const {
    CDB_RE_CHECK(iterm != nullptr, "iterm != 0");
    if (m_implicit_leim_map == nullptr) return -1;
    const auto found = m_implicit_leim_map->find(make_key(iterm));
    return found == m_implicit_leim_map->end() ? -1 : found->second;
}

void CDB_RE_NETLIST::set_implicit_leim_index(CDB_ATOM_ITERM* iterm, int index) {
    CDB_RE_CHECK(iterm != nullptr, "iterm != 0");
    if (m_implicit_leim_map == nullptr) create_implicit_leim_map();
    const CDB_ATOM_ITERM_ID key = make_key(iterm);
    if (index == -1) {
        m_implicit_leim_map->erase(key);
    } else {
        (*m_implicit_leim_map)[key] = index;
    }
}

void CDB_RE_NETLIST::create_implicit_leim_map() {
    CDB_RE_CHECK(m_implicit_leim_map == nullptr, "m_implicit_leim_map == 0");
    // Families whose device says so keep no implicit LEIM map; without a
    // device (or without the datum) the map is made.
    bool no_map = false;
    const DEV_DEVICE* device = DMGR_UTILITY::get_current_device();
    const DEV_BASIC_INFO* info = device != nullptr ? device->get_basic_info() : nullptr;
    if (info != nullptr && info->get_bool_data(DEV_BASIC_INFO_BOOL_NO_IMPLICIT_LEIM_MAP, &no_map) && no_map) {
        CDB_RE_FAIL("Cannot create implicit LEIM map for this family");
    }
    m_implicit_leim_map = new CDB_RE_IMPLICIT_LEIM_MAP();
}

void CDB_RE_NETLIST::clear_implicit_leim_data() {
    delete m_implicit_leim_map;
    m_implicit_leim_map = nullptr;
}

// ---------------------------------------------------------------- association

void CDB_RE_NETLIST::set_associated_atom_netlist(CDB_ATOM_NETLIST* atom_netlist) {
    if (atom_netlist == m_atom_netlist) return;
    if (m_atom_netlist != nullptr) {
        CDB_RE_CHECK(!this->has_nodes(), "!this->has_nodes()");
        CDB_RE_CHECK(m_implicit_leim_map == nullptr, "m_implicit_leim_map == 0");
        m_atom_netlist = atom_netlist;
        return;
    }
    m_atom_netlist = atom_netlist;
    // A netlist read from storage holds nodes whose atoms are known by id only.
    if (this->has_nodes()) cross_reference_transient_pointers();
}

void CDB_RE_NETLIST::cross_reference_transient_pointers() {
    CDB_ATOM_NETLIST* atom_netlist = m_atom_netlist;
    CDB_RE_CHECK(atom_netlist != nullptr, "atom_netlist != 0");

    // One place per atom id the process has handed out; an atom with a
    // larger id (one given its id by hand) widens the table.
    const CDB_ATOM_ID next_atom_id = CDB_ATOM_NODE::get_next_id();
    std::vector<CDB_ATOM_NODE*> atom_lookup_vec(next_atom_id, nullptr);
    for (CDB_ATOM_NODE* atom : atom_netlist->nodes(CDB_TRAVERSE::FLATTEN)) {
        CDB_RE_CHECK(atom != nullptr, "atom != 0");
        if (atom->get_id() >= atom_lookup_vec.size()) atom_lookup_vec.resize(std::size_t(atom->get_id()) + 1, nullptr);
        CDB_RE_CHECK(atom_lookup_vec[atom->get_id()] == nullptr, "atom_lookup_vec[atom->get_id()] == 0");
        atom_lookup_vec[atom->get_id()] = atom;
    }

    // Each atom stands behind one atom node at most.
    std::vector<bool> tied(atom_lookup_vec.size(), false);
    for (CDB_RE_NODE* re : m_re_list) {
        CDB_RE_CHECK(re != nullptr, "re != 0");
        if (!re->is_an_atom()) continue;
        CDB_RE_ATOM* re_atom = re->cast_to_atom();
        if (re_atom->get_atom_id() == s_no_atom_id) {
            msg_vdebug_impl(MSG_D_LEVEL_2, "A CDB_RE_ATOM exists that isn't associated with a CDB_ATOM_NODE.");
            continue;
        }
        CDB_RE_CHECK(re_atom->get_atom_id() < next_atom_id, "re_atom->get_atom_id() < next_atom_id");
        CDB_ATOM_NODE* cached_atom_node = atom_lookup_vec[re_atom->get_atom_id()];
        CDB_RE_CHECK(cached_atom_node != nullptr, "cached_atom_node != 0");
        CDB_RE_CHECK(!tied[re_atom->get_atom_id()] &&
                         (re_atom->get_atom() == nullptr || re_atom->get_atom() == cached_atom_node),
                     "Atom netlist and RE netlist are not consistent!");
        tied[re_atom->get_atom_id()] = true;
        if (re_atom->get_atom() == nullptr) re_atom->set_atom(cached_atom_node);
    }
}

// ---------------------------------------------------------------- read guard
//
// A netlist read from an archive is a graph of links that its destructor
// trusts: every listed node is an atom, listed once, every terminal sits in
// one slot of the one atom it names, every fanout list is consistent. A
// damaged archive can hold links that break that trust (a slot that names
// its own atom, a terminal in two atoms, a list that loops), and a read that
// fails half way leaves terminals constructed but not read. So the netlist
// serialiser attaches a guard to a reading segment. After the last record
// the guard checks every netlist read; a netlist that fails the check, and
// every netlist of a read that failed, is taken apart before anyone destroys
// it: every link is cut and every atom, terminal and location the links
// reach is destroyed once, leaving the netlists empty for their owners.

namespace {
// The key of the guard among a segment's extensions.
const char s_re_read_guard_key = 0;
}  // namespace

class CDB_RE_PDB_READ_GUARD final : public PDB_USER_CLASS_INFO_BASE {
  public:
    static void watch(PDB_BASE_SEGMENT& segment, CDB_RE_NETLIST* netlist) {
        PDB_USER_CLASS_INFO_BASE* info = segment.find_user_class_info(&s_re_read_guard_key);
        if (info == nullptr) {
            info = new CDB_RE_PDB_READ_GUARD(segment.get_chunk_alloc() == nullptr);
            segment.attach_user_class_info(&s_re_read_guard_key, info);
        }
        static_cast<CDB_RE_PDB_READ_GUARD*>(info)->m_netlists.push_back(netlist);
    }

    void finalise() override {
        const GRAPH graph = reach();
        std::string why;
        if (!check(graph, &why)) {
            release(graph);
            pdb_internal_error("the routing-element netlist read does not hold together: %s", why.c_str());
        }
        m_checked = true;
    }

    ~CDB_RE_PDB_READ_GUARD() override {
        if (!m_checked) release(reach());
    }

  private:
    explicit CDB_RE_PDB_READ_GUARD(bool heap) : m_heap(heap) {}

    // Every object the links of the netlists reach, each once, by kind.
    struct GRAPH {
        std::vector<CDB_RE_ATOM*> atoms;
        std::vector<CDB_RE_ITERM_IMPL*> iterms;
        std::vector<CDB_RE_OTERM_IMPL*> oterms;
        std::vector<CDB_RE_OBJECT*> others;  // nodes of no other kind: none is stored
    };

    GRAPH reach() const {
        GRAPH g;
        std::unordered_set<const CDB_RE_OBJECT*> seen;
        std::vector<CDB_RE_OBJECT*> pending;
        const auto add = [&](CDB_RE_OBJECT* object) {
            if (object != nullptr && seen.insert(object).second) pending.push_back(object);
        };
        for (const CDB_RE_NETLIST* const netlist : m_netlists) {
            for (CDB_RE_NODE* const node : netlist->m_re_list) add(node);
        }
        while (!pending.empty()) {
            CDB_RE_OBJECT* const object = pending.back();
            pending.pop_back();
            if (object->is_an_iterm_impl()) {
                auto* const t = static_cast<CDB_RE_ITERM_IMPL*>(object);
                g.iterms.push_back(t);
                add(t->m_node);
                add(t->m_source_oterm);
                add(t->m_prev_fanout);
                add(t->m_next_fanout);
            } else if (object->is_an_oterm_impl()) {
                auto* const t = static_cast<CDB_RE_OTERM_IMPL*>(object);
                g.oterms.push_back(t);
                add(t->m_node);
                add(t->m_first_iterm);
                add(t->m_last_iterm);
            } else if (auto* const a = dynamic_cast<CDB_RE_ATOM*>(object)) {
                g.atoms.push_back(a);
                if (a->m_iterm_list != nullptr) {
                    for (unsigned i = 0; i < a->m_elements_in_iterm_list; ++i) add(a->m_iterm_list[i]);
                }
                if (a->m_oterm_list != nullptr) {
                    for (unsigned i = 0; i < a->m_elements_in_oterm_list; ++i) add(a->m_oterm_list[i]);
                }
            } else {
                g.others.push_back(object);
            }
        }
        return g;
    }

    static bool is_general_atom(const CDB_RE_ATOM* atom) {
        return dynamic_cast<const CDB_RE_GENERAL_ATOM*>(atom) != nullptr;
    }

    static std::string atom_name(const CDB_RE_ATOM* atom) {
        return atom->m_atom_id == s_no_atom_id ? std::string("an atom without atom id")
                                               : "the atom of atom id " + std::to_string(atom->m_atom_id);
    }

    // Whether the netlists read hold together; else the first fault in *why.
    bool check(const GRAPH& g, std::string* why) const {
        const auto fail = [why](std::string text) {
            *why = std::move(text);
            return false;
        };
        if (!g.others.empty()) return fail("it holds a node that is not an atom");
        // Each listed node is an atom, listed once; every atom reached is
        // listed (nothing else would free it).
        std::unordered_set<const CDB_RE_ATOM*> listed;
        for (const CDB_RE_NETLIST* const netlist : m_netlists) {
            for (CDB_RE_NODE* const node : netlist->m_re_list) {
                if (node == nullptr) return fail("its node list holds a null node");
                if (!node->is_an_atom()) return fail("its node list holds a terminal");
                if (!listed.insert(node->cast_to_atom()).second) return fail("its node list holds a node twice");
            }
        }
        if (listed.size() != g.atoms.size()) return fail("its terminals name a node it does not list");
        // Each terminal sits in one slot of the atom it names.
        std::unordered_map<const CDB_RE_OBJECT*, const CDB_RE_ATOM*> owner;
        std::unordered_set<std::uint32_t> atom_ids;
        std::unordered_set<const CDB_RE_LOCATION*> locations;
        for (const CDB_RE_ATOM* const atom : g.atoms) {
            if (atom->m_atom_id != s_no_atom_id && !atom_ids.insert(atom->m_atom_id).second) {
                return fail("two atoms name atom id " + std::to_string(atom->m_atom_id));
            }
            if (is_general_atom(atom)) {
                const CDB_RE_LOCATION* const location = static_cast<const CDB_RE_GENERAL_ATOM*>(atom)->m_location;
                if (location != nullptr && !locations.insert(location).second) {
                    return fail("two atoms own one location");
                }
            }
            for (const bool inputs : {true, false}) {
                CDB_RE_OBJECT* const* const slots = inputs ? atom->m_iterm_list : atom->m_oterm_list;
                const unsigned length = inputs ? atom->m_elements_in_iterm_list : atom->m_elements_in_oterm_list;
                for (unsigned i = 0; i < length; ++i) {
                    const CDB_RE_OBJECT* const term = slots[i];
                    if (term == nullptr) continue;
                    if (term == atom) return fail(atom_name(atom) + " holds itself in a terminal slot");
                    if (inputs ? !term->is_an_iterm_impl() : !term->is_an_oterm_impl()) {
                        return fail(atom_name(atom) + " holds a terminal of the other direction or a node in a " +
                                    (inputs ? "input" : "output") + " slot");
                    }
                    if (!owner.emplace(term, atom).second) return fail("a terminal is held by two slots");
                    if (term->get_my_node() != atom) {
                        return fail(atom_name(atom) + " holds a terminal that names another node");
                    }
                }
            }
        }
        if (owner.size() != g.iterms.size() + g.oterms.size()) {
            return fail("its links reach a terminal that no atom holds");
        }
        // Each driven input sits once in the fanout list of its source; an
        // input without a source has no list links.
        std::size_t driven = 0;
        for (const CDB_RE_ITERM_IMPL* const t : g.iterms) {
            if (t->m_source_oterm == nullptr) {
                if (t->m_prev_fanout != nullptr || t->m_next_fanout != nullptr) {
                    return fail("an input without a source has fanout links");
                }
                continue;
            }
            if (!t->m_source_oterm->is_an_oterm_impl())
                return fail("an input is driven by an object that is no output");
            if (!t->m_connected) return fail("a driven input is marked unconnected");
            ++driven;
        }
        std::size_t in_lists = 0;
        for (const CDB_RE_OTERM_IMPL* const o : g.oterms) {
            const CDB_RE_OBJECT* prev = nullptr;
            std::size_t length = 0;
            for (const CDB_RE_OBJECT* member = o->m_first_iterm; member != nullptr;) {
                if (!member->is_an_iterm_impl()) return fail("a fanout list holds an object that is no input");
                const auto* const t = static_cast<const CDB_RE_ITERM_IMPL*>(member);
                if (++length > g.iterms.size() || t->m_source_oterm != o || t->m_prev_fanout != prev) {
                    return fail("a fanout list is broken");
                }
                prev = member;
                member = t->m_next_fanout;
            }
            if (o->m_last_iterm != prev) return fail("a fanout list is broken");
            in_lists += length;
        }
        if (in_lists != driven) return fail("a driven input is missing from the fanout list of its source");
        return true;
    }

    // Cuts every link of what the read made and destroys it, each object
    // once; the netlists are left empty.
    void release(const GRAPH& g) {
        if (m_released) return;
        m_released = true;
        std::vector<CDB_RE_LOCATION*> locations;
        std::unordered_set<const CDB_RE_LOCATION*> seen_locations;
        for (CDB_RE_ITERM_IMPL* const t : g.iterms) {
            t->m_node = nullptr;
            t->m_source_oterm = nullptr;
            t->m_prev_fanout = nullptr;
            t->m_next_fanout = nullptr;
        }
        for (CDB_RE_OTERM_IMPL* const t : g.oterms) {
            t->m_node = nullptr;
            t->m_first_iterm = nullptr;
            t->m_last_iterm = nullptr;
        }
        for (CDB_RE_ATOM* const a : g.atoms) {
            delete[] a->m_iterm_list;
            delete[] a->m_oterm_list;
            a->m_iterm_list = nullptr;
            a->m_oterm_list = nullptr;
            a->m_elements_in_iterm_list = 0;
            a->m_elements_in_oterm_list = 0;
            if (is_general_atom(a)) {
                auto* const general = static_cast<CDB_RE_GENERAL_ATOM*>(a);
                if (general->m_location != nullptr && seen_locations.insert(general->m_location).second) {
                    locations.push_back(general->m_location);
                }
                general->m_location = nullptr;
            }
        }
        for (CDB_RE_NETLIST* const netlist : m_netlists) netlist->m_re_list.clear();
        // Objects in chunk storage belong to the allocator: destroyed, not freed.
        const auto destroy = [this](auto* object) {
            using T = std::remove_pointer_t<decltype(object)>;
            if (m_heap)
                delete object;
            else
                object->~T();
        };
        for (CDB_RE_ITERM_IMPL* const t : g.iterms) destroy(t);
        for (CDB_RE_OTERM_IMPL* const t : g.oterms) destroy(t);
        for (CDB_RE_ATOM* const a : g.atoms) destroy(a);
        for (CDB_RE_LOCATION* const l : locations) destroy(l);
    }

    std::vector<CDB_RE_NETLIST*> m_netlists;
    bool m_heap;
    bool m_checked = false;
    bool m_released = false;
};
// ---------------------------------------------------------------- stored forms

void CDB_RE_NETLIST::operator<<(PDB_SEGMENT_TEMPLATE<PDB_CDB_SEG_BASE>& segment) {
    segment.begin_object(s_thunk, this);
    if (segment.is_reading()) CDB_RE_PDB_READ_GUARD::watch(segment, this);
    PDB_XFR_MEMBER(segment, m_re_list);
    segment.set_member("m_implicit_leim_map", __LINE__);
    segment.xfr_owned_ptr(m_implicit_leim_map, CDB_RE_IMPLICIT_LEIM_MAP_THUNK::s_thunk);
    segment.end_object();
}

void CDB_ATOM_ITERM_ID::operator<<(PDB_SEGMENT_TEMPLATE<PDB_CDB_SEG_BASE>& segment) {
    segment.begin_object(s_thunk, this);
    PDB_XFR_MEMBER(segment, m_atom_id);
    PDB_XFR_MEMBER(segment, m_literal_position);
    PDB_XFR_MEMBER(segment, m_input_port_type);
    segment.end_object();
}

// The map's collection form: the standard containers' form
// (platform/pdb/pdb_stl.h), whose unit a repeated key's failure names.
void operator<<(CDB_RE_IMPLICIT_LEIM_MAP& map, PDB_SEGMENT_TEMPLATE<PDB_CDB_SEG_BASE>& segment) {
    pdb_stl_detail::xfr_map(segment, map, [] {
        MSG_INTERNAL_ERROR::report("size == (UINT)_map.size()", CDB_RE_MODULE_TAG, "h/pdb_stl_sys", __LINE__);
    });
}
