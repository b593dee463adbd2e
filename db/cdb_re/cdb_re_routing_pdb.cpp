// Stored forms of the routing store and of the containers that travel with it
// into the project database (the routing model's transfer package).
//
// Each form is one operation for both directions: it names every stored
// member in a fixed order and hands it to the segment, which writes it or
// reads into it. The position numbers handed with the member names are the
// stored form's own (diagnostics only; they are not stored).
//
// Reading trusts nothing it has not checked: every collection count is
// checked against the collection limit and against the bytes left before
// anything is allocated for it, and a forest read back must hold together
// (every link names a record of the forest, or none; links agree in both
// directions; the free list is what the records say) before it is handed on,
// so that a damaged archive is refused with a message instead of leaving a
// forest that navigation would run off. The routing model's networks are
// checked the same way once their archive is read.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "db/cdb_re/cdb_re_routing_sys.h"
#include "kgl/kgl_forest.h"
#include "ktl/ktl_bool_vector.h"
#include "ktl/ktl_bool_vector_pdb.h"
#include "platform/mem/mem_initializer.h"
#include "platform/pdb/pdb_errc.h"
#include "platform/pdb/pdb_segment.h"
#include "platform/pdb/pdb_thunk.h"

namespace {

MEM_INITIALIZER s_mem_initializer("CDB_RE");

using SEG = PDB_SEGMENT_TEMPLATE<PDB_CDB_SEG_BASE>;
using NODE_DATA = KGL::FOREST_NODE_DATA<int, CDB_RE_ROUTING_PAYLOAD>;

// Positions of the stored members.
constexpr int POS_ROUTING_FOREST = 1551;
constexpr int POS_ROUTING_ATOM_PORTS = 1552;
constexpr int POS_ROUTING_COUNT = 1553;
constexpr int POS_PORT_INFO = 655;
constexpr int POS_ATOM_ID = 623;
constexpr int POS_PORT = 625;
constexpr int POS_LITERAL_INDEX = 627;
constexpr int POS_HIPI_OFFSET = 629;
constexpr int POS_PAYLOAD_ID = 642;
constexpr int POS_FOREST_DATA = 49;
constexpr int POS_FIRST_ROOT = 51;
constexpr int POS_LAST_ROOT = 53;
constexpr int POS_FREE_LIST_HEAD = 55;
constexpr int POS_FREE_LIST_SIZE = 57;
constexpr int POS_NODE = 73;
constexpr int POS_FIRST_CHILD = 75;
constexpr int POS_LAST_CHILD = 77;
constexpr int POS_PREV_SIBLING = 79;
constexpr int POS_NEXT_SIBLING = 81;
constexpr int POS_PARENT = 83;
constexpr int POS_ELEMENT = 79;
constexpr int POS_BOOL_WORD = 1180;

// The fewest bytes one stored element takes (a record's begin marker and its
// values, without transfer kinds): a count whose elements cannot fit in the
// bytes left is refused before the vector grows to it.
constexpr std::size_t MIN_PORT_INFO_BYTES = 1 + 4 + 4 + 2 + 2;  // a symbol takes at least its number
constexpr std::size_t MIN_NODE_DATA_BYTES = 1 + (1 + 4) + 5 * 4;
constexpr std::size_t MIN_TILE_SETTING_BYTES = 4;

// A collection held in a vector: the count, its checks, then the elements
// one by one in a group labelled "Val", each "val"; reading resizes the
// vector to the stored count first (new elements are default elements,
// surplus ones are dropped).
template <class T, class FN>
void xfr_vector(SEG& segment, std::vector<T>& vector, std::size_t min_element_bytes, FN&& xfr_one) {
    const std::uint32_t size = pdb_stl_detail::begin_collection(segment, vector.size(), min_element_bytes);
    if (segment.is_reading()) vector.resize(size);
    const int outer = segment.m_element_index2;
    segment.m_element_index2 = segment.m_element_index;
    segment.m_element_index = 0;
    segment.set_member("Val", POS_ELEMENT);
    for (std::uint32_t i = 0; i < size; ++i) {
        segment.m_element_index = static_cast<int>(i);
        segment.set_member("val", POS_ELEMENT);
        xfr_one(vector[i]);
    }
    segment.m_element_index = -1;
    segment.m_element_index2 = outer;
    segment.end_group();
}

void xfr_link(SEG& segment, const char* name, int position, int& link) {
    segment.set_member(name, position);
    segment.xfr_int32(&link);
}

void xfr_node_data(SEG& segment, NODE_DATA& record) {
    segment.begin_object(NODE_DATA::s_thunk, &record);
    segment.set_member("node", POS_NODE);
    record.node << segment;
    xfr_link(segment, "first_child", POS_FIRST_CHILD, record.first_child);
    xfr_link(segment, "last_child", POS_LAST_CHILD, record.last_child);
    xfr_link(segment, "prev_sibling", POS_PREV_SIBLING, record.prev_sibling);
    xfr_link(segment, "next_sibling", POS_NEXT_SIBLING, record.next_sibling);
    xfr_link(segment, "parent", POS_PARENT, record.parent);
    segment.end_object();
}

// ---------------------------------------------------------------- forest check

// The first fault check_forest finds.
struct FOREST_FAULT {
    std::string what;
};

[[noreturn]] void refuse_forest(const std::string& what) { throw FOREST_FAULT{what}; }

std::string record_text(std::size_t id) { return "record " + std::to_string(id); }

// The forest read must be one the forest's own operations could have left:
// links in range and agreeing both ways, the root chain and every child chain
// consistent, and the free stack exactly the records marked free.
template <class RECORD>
void check_forest(const std::vector<RECORD>& data, int first_root, int last_root, int free_head,
                  std::int32_t free_size) {
    const std::int64_t n = static_cast<std::int64_t>(data.size());
    const auto in_range = [n](int id) { return id >= 0 && id < n; };
    const auto link_ok = [&](int id) { return id == KGL::INVALID_ID || in_range(id); };
    if (!link_ok(first_root) || !link_ok(last_root) || !link_ok(free_head)) {
        refuse_forest("a root or the free-list head lies outside its " + std::to_string(n) + " records");
    }
    if ((first_root == KGL::INVALID_ID) != (last_root == KGL::INVALID_ID)) {
        refuse_forest("it has a first root without a last one, or the other way round");
    }
    std::int64_t marked_free = 0;
    for (std::size_t i = 0; i < data.size(); ++i) {
        const RECORD& r = data[i];
        const int id = static_cast<int>(i);
        if (r.is_free()) {
            ++marked_free;
            // A reused slot keeps these links, so they must be empty.
            if (r.first_child != KGL::INVALID_ID || r.last_child != KGL::INVALID_ID || r.parent != KGL::INVALID_ID) {
                refuse_forest(record_text(i) + " (free) has a parent or children");
            }
            if (!link_ok(r.next_sibling)) refuse_forest(record_text(i) + " (free) links outside the forest");
            if (r.next_sibling != KGL::INVALID_ID && !data[static_cast<std::size_t>(r.next_sibling)].is_free()) {
                refuse_forest(record_text(i) + " (free) links to a live record");
            }
            continue;
        }
        if (!link_ok(r.first_child) || !link_ok(r.last_child) || !link_ok(r.prev_sibling) || !link_ok(r.next_sibling) ||
            !link_ok(r.parent)) {
            refuse_forest(record_text(i) + " links outside its " + std::to_string(n) + " records");
        }
        if ((r.first_child == KGL::INVALID_ID) != (r.last_child == KGL::INVALID_ID)) {
            refuse_forest(record_text(i) + " has a first child without a last one, or the other way round");
        }
        if (r.first_child != KGL::INVALID_ID) {
            const RECORD& first = data[static_cast<std::size_t>(r.first_child)];
            const RECORD& last = data[static_cast<std::size_t>(r.last_child)];
            if (first.is_free() || last.is_free() || first.parent != id || last.parent != id ||
                first.prev_sibling != KGL::INVALID_ID || last.next_sibling != KGL::INVALID_ID) {
                refuse_forest(record_text(i) + " and its first or last child disagree");
            }
        }
        if (r.next_sibling != KGL::INVALID_ID) {
            const RECORD& next = data[static_cast<std::size_t>(r.next_sibling)];
            if (next.is_free() || next.prev_sibling != id || next.parent != r.parent) {
                refuse_forest(record_text(i) + " and its next sibling disagree");
            }
        } else if (r.parent != KGL::INVALID_ID) {
            if (data[static_cast<std::size_t>(r.parent)].last_child != id) {
                refuse_forest(record_text(i) + " ends a child chain its parent does not end");
            }
        } else if (last_root != id) {
            refuse_forest(record_text(i) + " ends the root chain but is not the last root");
        }
        if (r.prev_sibling == KGL::INVALID_ID) {
            if (r.parent != KGL::INVALID_ID) {
                if (data[static_cast<std::size_t>(r.parent)].first_child != id) {
                    refuse_forest(record_text(i) + " starts a child chain its parent does not start");
                }
            } else if (first_root != id) {
                refuse_forest(record_text(i) + " starts the root chain but is not the first root");
            }
        }
    }
    for (const int root : {first_root, last_root}) {
        if (root != KGL::INVALID_ID) {
            const RECORD& r = data[static_cast<std::size_t>(root)];
            if (r.is_free() || r.parent != KGL::INVALID_ID) refuse_forest("a root is free or has a parent");
        }
    }
    if (free_size < 0 || free_size != marked_free) {
        refuse_forest("the free list claims " + std::to_string(free_size) + " records where " +
                      std::to_string(marked_free) + " are free");
    }
    // The free stack reaches every free record once: it has as many links as
    // free records, all to free ones, so it ends after exactly that many.
    std::int64_t steps = 0;
    for (int f = free_head; f != KGL::INVALID_ID; f = data[static_cast<std::size_t>(f)].next_sibling) {
        if (!data[static_cast<std::size_t>(f)].is_free()) refuse_forest("the free list starts at a live record");
        if (++steps > marked_free) refuse_forest("the free list runs in a circle");
    }
    if (steps != marked_free) refuse_forest("the free list misses free records");
}

}  // namespace

// ---------------------------------------------------------------- routing store classes

void CDB_RE_ROUTING_PAYLOAD::operator<<(PDB_SEGMENT_TEMPLATE<PDB_CDB_SEG_BASE>& segment) {
    segment.begin_object(s_thunk, this);
    segment.set_member("m_id", POS_PAYLOAD_ID);
    segment.xfr_int32(&m_id);
    segment.end_object();
}

void CDB_RE_ROUTING_PORT_INFO::operator<<(PDB_SEGMENT_TEMPLATE<PDB_CDB_SEG_BASE>& segment) {
    segment.begin_object(s_thunk, this);
    segment.set_member("m_atom_id", POS_ATOM_ID);
    segment.xfr_int32(&m_atom_id);
    segment.set_member("m_port", POS_PORT);
    m_port << segment.as<PDB_SEGMENT_TEMPLATE<PDB_ANY_SEG_BASE>>();
    segment.set_member("m_literal_index", POS_LITERAL_INDEX);
    segment.xfr_int16(&m_literal_index);
    segment.set_member("m_hipi_offset", POS_HIPI_OFFSET);
    segment.xfr_int16(&m_hipi_offset);
    segment.end_object();
}

void CDB_RE_ROUTING_ATOM_PORTS::operator<<(PDB_SEGMENT_TEMPLATE<PDB_CDB_SEG_BASE>& segment) {
    segment.begin_object(s_thunk, this);
    segment.set_member("port_info", POS_PORT_INFO);
    xfr_vector(segment, port_info, MIN_PORT_INFO_BYTES,
               [&segment](CDB_RE_ROUTING_PORT_INFO& record) { record << segment; });
    // The terminals belong to the atom netlist the store is attached to later.
    if (segment.is_reading()) ports.clear();
    segment.end_object();
}

void cdb_re_routing_pdb_xfr_forest(PDB_SEGMENT_TEMPLATE<PDB_CDB_SEG_BASE>& segment,
                                   KGL::FOREST<int, CDB_RE_ROUTING_PAYLOAD>& forest,
                                   std::vector<KGL::FOREST_NODE_DATA<int, CDB_RE_ROUTING_PAYLOAD>>& data,
                                   int& first_root, int& last_root, int& free_list_head, std::int32_t& free_list_size) {
    segment.begin_object(KGL::FOREST<int, CDB_RE_ROUTING_PAYLOAD>::s_thunk, &forest);
    segment.set_member("m_data", POS_FOREST_DATA);
    xfr_vector(segment, data, MIN_NODE_DATA_BYTES, [&segment](NODE_DATA& record) { xfr_node_data(segment, record); });
    xfr_link(segment, "m_first_root", POS_FIRST_ROOT, first_root);
    xfr_link(segment, "m_last_root", POS_LAST_ROOT, last_root);
    xfr_link(segment, "m_free_list_head", POS_FREE_LIST_HEAD, free_list_head);
    segment.set_member("m_free_list_size", POS_FREE_LIST_SIZE);
    segment.xfr_int32(&free_list_size);
    segment.end_object();
    if (segment.is_reading()) {
        try {
            check_forest(data, first_root, last_root, free_list_head, free_list_size);
        } catch (const FOREST_FAULT& fault) {
            pdb_internal_error("the routing forest read does not hold together: %s", fault.what.c_str());
        }
    }
}

std::string cdb_re_routing_pdb_network_fault(const KGL::FOREST<int, int>& network) {
    try {
        check_forest(network.get_node_data(), network.get_first_root(), network.get_last_root(),
                     network.free_list_head(), network.free_list_size());
    } catch (const FOREST_FAULT& fault) {
        return fault.what;
    }
    return {};
}

void cdb_re_routing_pdb_xfr_node_data(PDB_SEGMENT_TEMPLATE<PDB_CDB_SEG_BASE>& segment,
                                      KGL::FOREST_NODE_DATA<int, CDB_RE_ROUTING_PAYLOAD>& record) {
    xfr_node_data(segment, record);
}

void CDB_RE_ROUTING::operator<<(PDB_SEGMENT_TEMPLATE<PDB_CDB_SEG_BASE>& segment) {
    segment.begin_group();
    segment.set_member("routing.m_forest", POS_ROUTING_FOREST);
    m_forest << segment;
    segment.set_member("routing.m_atom_ports", POS_ROUTING_ATOM_PORTS);
    m_atom_ports << segment;
    segment.set_member("routing.m_count", POS_ROUTING_COUNT);
    segment.xfr_int32(&m_count);
    segment.end_group();
}

// ---------------------------------------------------------------- package containers

void operator<<(KTL_BOOL_VECTOR& vec, PDB_SEGMENT_TEMPLATE<PDB_CDB_SEG_BASE>& segment) {
    ktl_bool_vector_xfr(segment, vec, POS_BOOL_WORD);
}

void operator<<(std::vector<CDB_PWR_TILE_SETTING_ENUM>& settings, PDB_SEGMENT_TEMPLATE<PDB_CDB_SEG_BASE>& segment) {
    xfr_vector(segment, settings, MIN_TILE_SETTING_BYTES,
               [&segment](CDB_PWR_TILE_SETTING_ENUM& setting) { segment.xfr_enum32(&setting); });
}
