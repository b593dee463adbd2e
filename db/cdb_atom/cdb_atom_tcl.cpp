// Atom queries of the scripting layer: the atom array, the property keys and
// the Tcl result shapes; the port index of atom terminals.
#include "db/cdb_atom/cdb_atom_tcl.h"

#include <tcl.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <boost/numeric/conversion/cast.hpp>
#include <boost/signals2/connection.hpp>

#include "db/cdb_atom/cdb_atom_blackbox.h"
#include "db/cdb_atom/cdb_atom_check.h"
#include "db/cdb_atom/cdb_atom_iterators.h"
#include "db/cdb_atom/cdb_atom_netlist.h"
#include "db/cdb_atom/cdb_atom_notifier.h"
#include "db/cdb_atom/cdb_atom_utils.h"
#include "platform/dev/dloc.h"
#include "platform/dev/dsym.h"
#include "platform/dev/wys_info.h"
#include "platform/gen/gen_string.h"
#include "platform/hdb/hdb_instance_name.h"
#include "platform/mem/mem_initializer.h"

// Answers Tcl queries about the atoms of a netlist, and computes the index a terminal has among
// its atom's filled slots. A listing call rebuilds one process-wide array of raw atom pointers and
// appends ids to the interpreter's result; the node, input and output queries then resolve an id
// through that array, pick a branch by key and append the answer. A listing must therefore come
// before any query, and each new listing replaces the ids of the previous one. Netlist and atom
// signals, connected at the first listing, empty the array's slots as atoms go away, so a stale id
// ends in TCL_ERROR.
#define CDB_ATOM_SOURCE_UNIT "db/cdb_atom/cdb_atom_tcl"

namespace {

// This unit's memory-accounting scope, opened when the library is loaded.
MEM_INITIALIZER s_mem_initializer("CDB_ATOM");

// ---------------------------------------------------------------- answer texts
const std::string CDB_ATOM_TCL_ZERO = "0";
const std::string CDB_ATOM_TCL_ONE = "1";
const std::string CDB_ATOM_TCL_SINGLE_BRACE_BEGIN = "{";
// The trailing space separates this element from the next one appended, so repeated appends build
// a valid Tcl list without a joining step.
const std::string CDB_ATOM_TCL_SINGLE_BRACE_END = "} ";
const std::string CDB_ATOM_TCL_DOUBLE_BRACE_BEGIN = "{ {";
const std::string CDB_ATOM_TCL_DOUBLE_BRACE_MIDDLE = "} {";
const std::string CDB_ATOM_TCL_DOUBLE_BRACE_END = "} } ";

// ---------------------------------------------------------------- keys
const std::string CDB_ATOM_TCL_NAME = "name";
const std::string CDB_ATOM_TCL_LOCATION = "location";
// Shared by the node, input and output queries, each of which answers it from a different source.
const std::string CDB_ATOM_TCL_TYPE = "type";
const std::string CDB_ATOM_TCL_IPORTS = "iports";
const std::string CDB_ATOM_TCL_OPORTS = "oports";
// Refused just like an unknown key; the separate branch only records that the key exists. The same
// holds for re_iport and re_oport.
const std::string CDB_ATOM_TCL_RE = "re_node";
const std::string CDB_ATOM_TCL_VIRTUAL_IO = "is_virtual_io";
const std::string CDB_ATOM_TCL_IS_RAM = "is_ram";
const std::string CDB_ATOM_TCL_FANIN = "fanin";
const std::string CDB_ATOM_TCL_FANOUT = "fanout";
const std::string CDB_ATOM_TCL_INVERTED = "is_inverted";
const std::string CDB_ATOM_TCL_GLOBAL = "is_global";
const std::string CDB_ATOM_TCL_ROW_GLOBAL = "is_row_global";
const std::string CDB_ATOM_TCL_LOGICAL_VCC = "is_logical_vcc";
const std::string CDB_ATOM_TCL_LOGICAL_GND = "is_logical_gnd";
const std::string CDB_ATOM_TCL_TIMING_NODE = "timing_node";
const std::string CDB_ATOM_TCL_REGISTERED = "is_registered";
const std::string CDB_ATOM_TCL_AUTO_GLOBAL = "is_auto_global";
const std::string CDB_ATOM_TCL_LUTMASK = "lutmask";
const std::string CDB_ATOM_TCL_RE_IPORT = "re_iport";
const std::string CDB_ATOM_TCL_RE_OPORT = "re_oport";

// The whole key, in any case.
bool key_is(const std::string& key, const std::string& name) {
    // The sizes are compared first because gen_stricmp sees only the text up to the first zero
    // byte. "TYPE" matches "type", while "types" fails on size alone.
    return key.size() == name.size() && gen_stricmp(key.c_str(), name.c_str()) == 0;
}

// ---------------------------------------------------------------- the atom array
// The atoms of the last listing, by id. The listing keeps raw pointers, so the
// netlist notifiers clear a slot when its atom leaves its netlist or is
// destroyed, and the slots of every atom of a netlist that is being deleted:
// a query never reaches a freed atom. Slots are found from the atom's address
// (m_slot_of, sorted by address), not from its id, which may have changed
// since the listing. Created on first use and never destroyed: a netlist may
// still be deleted during static destruction.
struct CDB_ATOM_TCL_ARRAY {
    // Indexed by atom id. A slot is null when the last listing met no atom with that id, or when
    // the atom has since been cleared, so readers must test for null.
    std::vector<CDB_ATOM_NODE*> m_atoms;
    // Pairs each listed atom's address with the id it had at listing time. Entries stay after
    // their slot is cleared, so the vector keeps its order and needs no new sort before the next
    // listing.
    std::vector<std::pair<const CDB_ATOM_NODE*, CDB_ATOM_ID>> m_slot_of;
    // Doubles as the "already connected" mark for connect_once, so it must not be emptied while
    // the signals are still connected.
    std::vector<boost::signals2::connection> m_connections;

    // Called with atoms that are still alive; the address is only compared.
    void clear_atom(const CDB_ATOM_NODE* atom) {
        // The search needs the same ordering as the sort at the end of the listing. std::less
        // gives a total order over pointers to unrelated objects, which the plain < operator does
        // not promise.
        const auto it =
            std::lower_bound(m_slot_of.begin(), m_slot_of.end(), atom, [](const auto& entry, const CDB_ATOM_NODE* key) {
                return std::less<const CDB_ATOM_NODE*>()(entry.first, key);
            });
        // The signals are not tied to the listed netlist, so an atom that was never listed is a
        // normal case and is ignored.
        if (it == m_slot_of.end() || it->first != atom) return;
        // The slot is cleared only if it still holds this atom. If atoms A and B were both listed
        // under id 5, B's pointer overwrote A's, and the removal of A must leave B reachable. The
        // test also makes a second notice for the same atom harmless, as when it is first removed
        // and then destroyed.
        if (m_atoms[it->second] == atom) m_atoms[it->second] = nullptr;
    }
    // The netlist's atoms are still in its list when its deletion is announced.
    void clear_netlist(const CDB_ATOM_NETLIST& netlist) {
        // With nothing listed there is no slot to clear, so the walk over the netlist's atoms is
        // skipped.
        if (m_slot_of.empty()) return;
        for (const CDB_ATOM_NODE* const atom : netlist.get_node_list()) {
            if (atom != nullptr) clear_atom(atom);
        }
    }

    void connect_once() {
        // A second connection would only repeat the clearing, but the list would grow with each
        // listing.
        if (!m_connections.empty()) return;
        auto& netlists = CDB_ATOM_NETLIST::get_notifier();
        // The handlers capture this, which stays valid because the array is never destroyed or
        // moved.
        m_connections.push_back(netlists.get_signal<CDB_ATOM_NETLIST_OBS::POST_NODE_REMOVED>().connect(
            [this](const CDB_ATOM_NETLIST&, const CDB_ATOM_NODE& atom) { clear_atom(&atom); }));
        m_connections.push_back(netlists.get_signal<CDB_ATOM_NETLIST_OBS::NETLIST_DELETED>().connect(
            [this](const CDB_ATOM_NETLIST& netlist) { clear_netlist(netlist); }));
        // Covers an atom destroyed without a removal notice from its netlist; clear_atom tolerates
        // getting both.
        m_connections.push_back(CDB_ATOM_NODE::get_notifier().get_signal<CDB_ATOM_OBS::NODE_DELETED>().connect(
            [this](const CDB_ATOM_NODE& atom) { clear_atom(&atom); }));
    }
};

// The single array shared by listing, queries and signal handlers; all of them must reach it
// through this function.
CDB_ATOM_TCL_ARRAY& cdb_atom_array() {
    static CDB_ATOM_TCL_ARRAY* s_array = new CDB_ATOM_TCL_ARRAY();
    return *s_array;
}

// Refills the array from the netlist. Pointers from the previous listing are dropped first, so an
// old id is either refused or names an atom of the new listing.
void cdb_atom_initialize_atom_arrays(CDB_ATOM_NETLIST* atom_netlist) {
    CDB_ATOM_CHECK(atom_netlist != nullptr, "atom_netlist != 0");
    CDB_ATOM_TCL_ARRAY& array = cdb_atom_array();
    // Connected before any pointer is stored, so no listed atom can go away unnoticed.
    array.connect_once();
    array.m_atoms.clear();
    array.m_slot_of.clear();
    // Only a capacity hint: the size stays 0 and grows with the ids actually met, which is what
    // the bounds test in cdb_atom_find_atom_node relies on.
    array.m_atoms.reserve(CDB_ATOM_NODE::get_next_id());
    CDB_ATOM_UTILS::for_each_atom(*atom_netlist, [&array](CDB_ATOM_NODE& atom) {
        const CDB_ATOM_ID id = atom.get_id();
        // Ids may have gaps and arrive in any order. If the first atom has id 3, the size becomes
        // 4 with slots 0 to 2 null; id 7 then makes it 8 and leaves 4 to 6 null. The id is widened
        // before the addition so that a narrower type cannot wrap to 0.
        if (id >= array.m_atoms.size()) array.m_atoms.resize(static_cast<std::size_t>(id) + 1, nullptr);
        array.m_atoms[id] = &atom;
        array.m_slot_of.emplace_back(&atom, id);
    });
    // Sorting waits until all entries are in; clear_atom's binary search would miss atoms in an
    // unsorted vector.
    std::sort(array.m_slot_of.begin(), array.m_slot_of.end(),
              [](const auto& a, const auto& b) { return std::less<const CDB_ATOM_NODE*>()(a.first, b.first); });
}

// ---------------------------------------------------------------- writing the result
// A bounded copy of `count` characters and a terminating zero into `dest` of
// `dest_size` bytes; 0 on success, non-zero (and nothing copied) when the
// arguments are null or the text and its zero do not fit.
int cdb_atom_tcl_bounded_copy(char* dest, std::size_t dest_size, const char* src, std::size_t count) {
    if (dest == nullptr || src == nullptr || dest_size == 0) return 1;
    // An equal count is refused too, since the zero needs a byte of its own: 4 characters do not
    // fit 4 bytes but do fit 5.
    if (count >= dest_size) {
        dest[0] = '\0';
        return 1;
    }
    std::memcpy(dest, src, count);
    dest[count] = '\0';
    return 0;
}

// Every answer except the node name goes through here. With append the text is added to what the
// result already holds; without it the whole result is replaced.
void cdb_atom_tcl_output(Tcl_Interp* interp, const std::string& text, bool append) {
    if (append) {
        // Tcl_AppendResult takes a variable argument list that ends at a null pointer. The cast is
        // needed because a bare nullptr or 0 would not reliably be passed as a char pointer.
        Tcl_AppendResult(interp, text.c_str(), static_cast<char*>(nullptr));
        return;
    }
    // Counts the terminating zero, so "-1" needs 3 bytes. numeric_cast throws when the size
    // exceeds 32 bits instead of silently allocating a truncated length.
    const std::uint32_t size = boost::numeric_cast<std::uint32_t>(text.size() + 1);
    // The buffer must come from Tcl_Alloc, because TCL_DYNAMIC below makes Tcl release it with its
    // own allocator.
    char* const buffer = Tcl_Alloc(size);
    const int res = cdb_atom_tcl_bounded_copy(buffer, size, text.c_str(), text.size());
    // Until Tcl_SetResult the buffer still belongs to this function, so it is released before the
    // check reports the failure.
    if (res != 0) Tcl_Free(buffer);
    CDB_ATOM_CHECK(res == 0, "res == 0");
    Tcl_SetResult(interp, buffer, TCL_DYNAMIC);
}

// Writes a bare digit with no braces or space. Two flag answers appended to the same result run
// together, for example "10", so a caller should take or reset the result between them.
void append_flag(Tcl_Interp* interp, bool value) {
    cdb_atom_tcl_output(interp, value ? CDB_ATOM_TCL_ONE : CDB_ATOM_TCL_ZERO, true);
}

// Appends one list element: "7" becomes "{7} ".
void append_item(Tcl_Interp* interp, const std::string& text) {
    cdb_atom_tcl_output(interp, CDB_ATOM_TCL_SINGLE_BRACE_BEGIN + text + CDB_ATOM_TCL_SINGLE_BRACE_END, true);
}

// Appends one element that is itself a list of two: "3" and "0" become "{ {3} {0} } ". Used for an
// atom id followed by a port index.
void append_pair_item(Tcl_Interp* interp, const std::string& a, const std::string& b) {
    cdb_atom_tcl_output(
        interp,
        CDB_ATOM_TCL_DOUBLE_BRACE_BEGIN + a + CDB_ATOM_TCL_DOUBLE_BRACE_MIDDLE + b + CDB_ATOM_TCL_DOUBLE_BRACE_END,
        true);
}

std::string decimal(long long value) { return std::to_string(value); }

// ---------------------------------------------------------------- lookups
CDB_ATOM_NODE* cdb_atom_find_atom_node(const std::string& atom_id, Tcl_Interp* interp) {
    // Tested before parsing, so an empty id is refused without the error message Tcl_GetInt would
    // leave in the result.
    if (atom_id.empty()) return nullptr;
    int id = 0;
    // For text that is not an integer, Tcl_GetInt puts its own message in the interpreter's
    // result; the other refusals here leave the result alone.
    if (Tcl_GetInt(interp, atom_id.c_str(), &id) != TCL_OK) return nullptr;
    const std::vector<CDB_ATOM_NODE*>& atoms = cdb_atom_array().m_atoms;
    // The sign is tested first so that the cast sees only non-negative values.
    if (id < 0 || static_cast<std::size_t>(id) >= atoms.size()) return nullptr;
    // May be null for an id inside the range, when the slot was never filled or has been cleared;
    // callers turn null into TCL_ERROR.
    return atoms[static_cast<std::size_t>(id)];
}

// The raw slot position of a port text (empty: 0); false for a text that is
// not an integer.
bool port_position(const std::string& port, Tcl_Interp* interp, int* position) {
    *position = 0;
    if (port.empty()) return true;
    return Tcl_GetInt(interp, port.c_str(), position) == TCL_OK;
}

// Finds the input terminal at a raw slot position. Null covers bad text, a position out of range
// and an empty slot alike, and the caller refuses all three.
CDB_ATOM_ITERM* cdb_atom_find_atom_iport(const std::string& port, CDB_ATOM_NODE* atom, Tcl_Interp* interp) {
    int position = 0;
    if (!port_position(port, interp, &position)) return nullptr;
    CDB_ATOM_CHECK(atom != nullptr, "atom != 0");
    if (position < 0 || static_cast<unsigned>(position) >= atom->get_input_count()) return nullptr;
    return atom->get_input_term(static_cast<unsigned>(position));
}

CDB_ATOM_OTERM* cdb_atom_find_atom_oport(const std::string& port, CDB_ATOM_NODE* atom, Tcl_Interp* interp) {
    int position = 0;
    if (!port_position(port, interp, &position)) return nullptr;
    CDB_ATOM_CHECK(atom != nullptr, "atom != 0");
    if (position < 0 || static_cast<unsigned>(position) >= atom->get_output_count()) return nullptr;
    return atom->get_output_term(static_cast<unsigned>(position));
}

// Null for an invalid part. The location query treats that as an internal error, not as a refused
// query.
const DLOC_TRANSLATOR* cdb_atom_get_location_helper(DEV_PART_ENUM part) {
    if (part == DEV_PART_INVALID) return nullptr;
    return dloc_get_translator(part);
}

}  // namespace

// ---------------------------------------------------------------- port index
int cdb_atom_get_port_index(const CDB_ATOM_ITERM* iterm) {
    CDB_ATOM_CHECK(iterm != nullptr, "iterm != 0");
    const CDB_ATOM_NODE* const atom = iterm->get_my_node();
    CDB_ATOM_CHECK(atom != nullptr, "atom != 0");
    int index = 0;
    for (unsigned i = 0; i < atom->get_input_count(); ++i) {
        const CDB_ATOM_ITERM* const slot = atom->get_input_term(i);
        // Skipped without advancing the index; this is the only difference between index and raw
        // position.
        if (slot == nullptr) continue;
        if (slot == iterm) return index;
        ++index;
    }
    // Reached when the terminal names this atom as its owner but sits in none of its slots. There
    // is no index to return, so control must not continue past this point.
    CDB_ATOM_FAIL("Dangling ITERM");
}

// The same count over the output slots; inputs and outputs are numbered independently, each from
// 0.
int cdb_atom_get_port_index(const CDB_ATOM_OTERM* oterm) {
    CDB_ATOM_CHECK(oterm != nullptr, "oterm != 0");
    const CDB_ATOM_NODE* const atom = oterm->get_my_node();
    CDB_ATOM_CHECK(atom != nullptr, "atom != 0");
    int index = 0;
    for (unsigned i = 0; i < atom->get_output_count(); ++i) {
        const CDB_ATOM_OTERM* const slot = atom->get_output_term(i);
        if (slot == nullptr) continue;
        if (slot == oterm) return index;
        ++index;
    }
    CDB_ATOM_FAIL("Dangling OTERM");
}

// ---------------------------------------------------------------- entry points
int cdb_atom_get_atom_nodes(CDB_ATOM_NETLIST* netlist, Tcl_Interp* interp, bool include_virtual) {
    CDB_ATOM_CHECK(netlist != nullptr, "netlist != 0");
    CDB_ATOM_CHECK(interp != nullptr, "interp != 0");
    // The array takes in every atom visited, before the filter below. Ports, boxes and left-out
    // virtual atoms are not written to the result, but a query with their id still resolves.
    cdb_atom_initialize_atom_arrays(netlist);
    CDB_ATOM_UTILS::for_each_atom(*netlist, [interp, include_virtual](CDB_ATOM_NODE& atom) {
        if (atom.is_port() || atom.is_box()) return;
        if (atom.is_virtual() && !include_virtual) return;
        append_item(interp, decimal(atom.get_id()));
    });
    return TCL_OK;
}

// Resolves the atom before looking at the key, so an unknown id is refused whatever the key. The
// part matters only for the location key.
int cdb_atom_get_atom_node_info(DEV_PART_ENUM part, const std::string& key, const std::string& atom_id,
                                Tcl_Interp* interp) {
    CDB_ATOM_CHECK(interp != nullptr, "interp != 0");
    CDB_ATOM_NODE* const atom = cdb_atom_find_atom_node(atom_id, interp);
    if (atom == nullptr) return TCL_ERROR;

    if (key_is(key, CDB_ATOM_TCL_NAME)) {
        // Answer for an atom without an instance name; the query still succeeds.
        std::string text = "NONE";
        if (const HDB_INSTANCE_NAME* const name = atom->get_instance_name()) {
            text.clear();
            name->get_short_hpath(text, static_cast<HDB_HPATH_FORMAT_TYPE>(0));
        }
        // TCL_VOLATILE makes Tcl copy the text at once, which is required because the string is
        // local to this branch. The const_cast only satisfies the older char pointer signature.
        Tcl_SetResult(interp, const_cast<char*>(text.c_str()), TCL_VOLATILE);
    } else if (key_is(key, CDB_ATOM_TCL_LOCATION)) {
        const DLOC_TRANSLATOR* const location_helper = cdb_atom_get_location_helper(part);
        CDB_ATOM_CHECK(location_helper != nullptr, "location_helper != 0");
        std::string text;
        location_helper->get_location_string(atom->get_location_element(), atom->get_location_index(), text, 0, 0);
        cdb_atom_tcl_output(interp, text, true);
    } else if (key_is(key, CDB_ATOM_TCL_TYPE)) {
        const CDB_WYSIWYG_TYPE type = atom->get_wysiwyg_type();
        // A type outside the table is not looked up; the query then returns TCL_OK and appends
        // nothing.
        if (type >= 0 && type < dsym_get_max_cdb_wysiwyg_type()) {
            cdb_atom_tcl_output(interp, WYS_INFO::get_string_name(type, DEV_PHYS_IMPL_DEFAULT), true);
        }
    } else if (key_is(key, CDB_ATOM_TCL_IPORTS)) {
        for (unsigned i = 0; i < atom->get_input_count(); ++i) {
            const CDB_ATOM_ITERM* const iterm = atom->get_input_term(i);
            // Unconnected inputs are left out but still count in the index. With three filled
            // slots of which the middle one is unconnected, the answer is "{0} {2} ".
            if (iterm != nullptr && iterm->is_connected(true)) {
                append_item(interp, decimal(cdb_atom_get_port_index(iterm)));
            }
        }
    } else if (key_is(key, CDB_ATOM_TCL_OPORTS)) {
        for (unsigned i = 0; i < atom->get_output_count(); ++i) {
            const CDB_ATOM_OTERM* const oterm = atom->get_output_term(i);
            // Outputs are listed whether or not they drive anything, so the indexes run from 0
            // without gaps even when some slots are empty.
            if (oterm != nullptr) append_item(interp, decimal(cdb_atom_get_port_index(oterm)));
        }
    } else if (key_is(key, CDB_ATOM_TCL_VIRTUAL_IO)) {
        // Legality is tested first, so the bit is read only on atoms that have it; the others
        // answer 0.
        append_flag(interp, atom->bit_is_legal(CDB_ATOM_BITS_VIRTUAL_IO) && atom->test_bit(CDB_ATOM_BITS_VIRTUAL_IO));
    } else if (key_is(key, CDB_ATOM_TCL_IS_RAM)) {
        append_flag(interp, atom->is_ram());
    } else if (key_is(key, CDB_ATOM_TCL_RE)) {
        // The routing-element counterpart is known but not answered here.
        return TCL_ERROR;
    } else {
        return TCL_ERROR;
    }
    return TCL_OK;
}

// Resolves the atom, then the terminal, then the key; a failure at any stage gives TCL_ERROR.
int cdb_atom_get_atom_iport_info(const std::string& key, const std::string& atom_id, const std::string& port,
                                 Tcl_Interp* interp) {
    CDB_ATOM_CHECK(interp != nullptr, "interp != 0");
    CDB_ATOM_NODE* const atom = cdb_atom_find_atom_node(atom_id, interp);
    if (atom == nullptr) return TCL_ERROR;
    CDB_ATOM_ITERM* const iterm = cdb_atom_find_atom_iport(port, atom, interp);
    if (iterm == nullptr) return TCL_ERROR;

    if (key_is(key, CDB_ATOM_TCL_FANIN)) {
        const CDB_ATOM_OTERM* const source = iterm->get_source_flatten_w_virtual();
        // An input without a source appends nothing and still returns TCL_OK, so an empty answer
        // means no fan-in rather than a refused query.
        if (source != nullptr) {
            const CDB_ATOM_NODE* const src_atom = source->get_my_node();
            CDB_ATOM_CHECK(src_atom != nullptr, "src_atom != 0");
            append_pair_item(interp, decimal(src_atom->get_id()), decimal(cdb_atom_get_port_index(source)));
        }
    } else if (key_is(key, CDB_ATOM_TCL_TYPE)) {
        append_item(interp, atom->get_input_port_string(iterm->get_any_usage_as()));
    } else if (key_is(key, CDB_ATOM_TCL_INVERTED)) {
        append_flag(interp, iterm->is_inverted());
    } else if (key_is(key, CDB_ATOM_TCL_GLOBAL)) {
        const unsigned code = iterm->get_global_type();
        // Codes 0, 1, 3 and 4 answer 0 and any other code answers 1. Code 4 is reported by the
        // row-global key instead, so the two keys never both answer 1: code 2 gives 1 and 0, code
        // 4 gives 0 and 1.
        append_flag(interp, code != 0 && code != 1 && code != 3 && code != 4);
    } else if (key_is(key, CDB_ATOM_TCL_ROW_GLOBAL)) {
        append_flag(interp, iterm->get_global_type() == 4);
    } else if (key_is(key, CDB_ATOM_TCL_LOGICAL_VCC)) {
        append_flag(interp, iterm->is_logical_vcc());
    } else if (key_is(key, CDB_ATOM_TCL_LOGICAL_GND)) {
        append_flag(interp, iterm->is_logical_gnd());
    } else if (key_is(key, CDB_ATOM_TCL_RE_IPORT)) {
        // The routing-element counterpart is known but not answered here.
        return TCL_ERROR;
    } else {
        return TCL_ERROR;
    }
    return TCL_OK;
}

// Follows the same stages as the input query, but resolves the port among the output slots.
int cdb_atom_get_atom_oport_info(const std::string& key, const std::string& atom_id, const std::string& port,
                                 Tcl_Interp* interp) {
    CDB_ATOM_CHECK(interp != nullptr, "interp != 0");
    CDB_ATOM_NODE* const atom = cdb_atom_find_atom_node(atom_id, interp);
    if (atom == nullptr) return TCL_ERROR;
    CDB_ATOM_OTERM* const oterm = cdb_atom_find_atom_oport(port, atom, interp);
    if (oterm == nullptr) return TCL_ERROR;

    if (key_is(key, CDB_ATOM_TCL_FANOUT)) {
        // Appends one pair per destination, so an atom fed on two inputs by this output appears
        // twice with different port indexes. No fan-out appends nothing and still succeeds.
        for (const CDB_ATOM_ITERM* const iterm : oterm->fanout_flatten_w_virtual()) {
            CDB_ATOM_CHECK(iterm != nullptr, "iterm != nullptr");
            const CDB_ATOM_NODE* const dst_atom = iterm->get_my_node();
            CDB_ATOM_CHECK(dst_atom != nullptr, "dst_atom != 0");
            append_pair_item(interp, decimal(dst_atom->get_id()), decimal(cdb_atom_get_port_index(iterm)));
        }
    } else if (key_is(key, CDB_ATOM_TCL_TYPE)) {
        append_item(interp, atom->get_output_port_string(oterm->get_any_usage_as()));
    } else if (key_is(key, CDB_ATOM_TCL_NAME)) {
        append_item(interp, oterm->get_string_hpath());
    } else if (key_is(key, CDB_ATOM_TCL_TIMING_NODE)) {
        // The answer is a constant -1 for every output, and it replaces whatever the result held.
        cdb_atom_tcl_output(interp, decimal(-1), false);
    } else if (key_is(key, CDB_ATOM_TCL_REGISTERED)) {
        append_flag(interp, oterm->is_registered());
    } else if (key_is(key, CDB_ATOM_TCL_INVERTED)) {
        append_flag(interp, oterm->is_inverted());
    } else if (key_is(key, CDB_ATOM_TCL_GLOBAL)) {
        append_flag(interp, oterm->is_global());
    } else if (key_is(key, CDB_ATOM_TCL_ROW_GLOBAL)) {
        append_flag(interp, oterm->is_row_global());
    } else if (key_is(key, CDB_ATOM_TCL_AUTO_GLOBAL)) {
        append_flag(interp, oterm->is_auto_global());
    } else if (key_is(key, CDB_ATOM_TCL_LUTMASK)) {
        // std::to_string is called on the mask's own type; decimal() would first convert it to a
        // signed long long. The text is in base ten.
        cdb_atom_tcl_output(interp, std::to_string(oterm->get_lutmask()), true);
    } else if (key_is(key, CDB_ATOM_TCL_RE_OPORT)) {
        // The routing-element counterpart is known but not answered here.
        return TCL_ERROR;
    } else {
        return TCL_ERROR;
    }
    return TCL_OK;
}
