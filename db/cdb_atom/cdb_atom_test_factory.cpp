// The netlist-building factory (see cdb_atom_test_factory.h).
#include "db/cdb_atom/cdb_atom_test_factory.h"

#include "db/cdb_atom/cdb_atom_blackbox.h"
#include "db/cdb_atom/cdb_atom_boundary_port.h"
#include "db/cdb_atom/cdb_atom_check.h"
#include "db/cdb_atom/cdb_atom_netlist.h"
#include "platform/msg/msg_vdebug_impl.h"
#include "platform/dev/dsym.h"
#include "platform/hdb/hdb_instance_name.h"
#include "platform/hdb/hdb_name_mgr.h"
#include "platform/hdb/hdb_namespace.h"
#include "platform/msg/msg_debug.h"
#include "platform/mem/mem_initializer.h"

// Builds small atom netlists piece by piece: atoms, terminals, blackboxes, boundary ports and the
// wires between them. Both constructors go through init(), which takes or makes the netlist and
// namespace and sets the ownership flags that the destructor later reads. Atoms enter the netlist
// through add_node(), and add_new_atom() then gives them a name and atom information. A blackbox
// port must be created before the connect functions can wire it, because they look terminals up by
// port name and create none. After orphan_netlist() the factory holds no netlist, and adding an
// atom is an internal error.
#define CDB_ATOM_SOURCE_UNIT "db/cdb_atom/cdb_atom_test_factory"

namespace {
// This unit's memory-accounting scope, opened when the library is loaded.
MEM_INITIALIZER s_mem_initializer("CDB_ATOM");
}  // namespace

// ---------------------------------------------------------------- construction and teardown
CDB_ATOM_TEST_FACTORY::CDB_ATOM_TEST_FACTORY(CDB_ATOM_NETLIST* netlist, HDB_NAMESPACE* name_space) {
    // init() settles ownership: with two null arguments the factory owns both objects, with only a
    // namespace given it owns just the netlist, and with a netlist given it owns neither.
    init(netlist, name_space);
}

CDB_ATOM_TEST_FACTORY::CDB_ATOM_TEST_FACTORY(HDB_NAMESPACE* name_space) {
    CDB_ATOM_CHECK(name_space != nullptr, "cap");
    // init() treats a namespace it is handed as borrowed and clears m_own_namespace, so the flag
    // has to be set after this call. Set before it, the namespace would never be deleted.
    init(nullptr, name_space);
    // The namespace given here is the factory's to delete.
    m_own_namespace = true;
}

void CDB_ATOM_TEST_FACTORY::init(CDB_ATOM_NETLIST* netlist, HDB_NAMESPACE* name_space) {
    if (netlist == nullptr) {
        if (name_space == nullptr) {
            name_space = HDB_NAMESPACE::create("test_rev", "top");
        } else {
            m_own_namespace = false;
        }
        netlist = new CDB_ATOM_NETLIST();
        // Set only on a netlist made here; a borrowed netlist keeps whatever node ownership its
        // owner chose.
        netlist->set_own_all_nodes(true);
    } else {
        m_own_netlist = false;
        // A borrowed netlist's namespace stays its owner's: the factory
        // deletes neither.
        m_own_namespace = false;
        // With both arguments given, name_space is the one passed to set_namespace() below. With
        // only a netlist, its own namespace is used and is dereferenced there, so it must exist.
        if (name_space == nullptr) name_space = netlist->get_namespace();
    }
    m_test_netlist = netlist;
    m_test_netlist->set_namespace(name_space->get_namespace());
}

CDB_ATOM_TEST_FACTORY::~CDB_ATOM_TEST_FACTORY() {
    // Null only after orphan_netlist(). The factory stores no namespace pointer and reaches the
    // namespace through the netlist, so here it deletes neither.
    if (m_test_netlist == nullptr) return;
    if (m_test_netlist->uses_namespace() && m_own_namespace) {
        // Fetched while the netlist can still be asked. The netlist then goes first, so the
        // namespace still exists while the netlist's destructor runs.
        HDB_NAMESPACE* const name_space = m_test_netlist->get_namespace();
        if (m_own_netlist) {
            delete m_test_netlist;
            m_test_netlist = nullptr;
        }
        delete name_space;
    } else if (m_own_netlist) {
        // Taken, for one, when the netlist was made here but the namespace was handed in. A
        // borrowed netlist fails both tests and is left alone.
        delete m_test_netlist;
        m_test_netlist = nullptr;
    }
}

CDB_ATOM_NETLIST* CDB_ATOM_TEST_FACTORY::orphan_netlist() {
    CDB_ATOM_NETLIST* const netlist = m_test_netlist;
    // Clearing the member is what keeps the destructor away from the netlist. A second call
    // returns null, and create_hdb_name() then turns to the current name manager.
    m_test_netlist = nullptr;
    return netlist;
}

// ---------------------------------------------------------------- atoms
void CDB_ATOM_TEST_FACTORY::add_node(CDB_ATOM_NODE* atom) {
    if (atom == nullptr) return;
    CDB_ATOM_CHECK(m_test_netlist != nullptr, "m_test_netlist != nullptr");
    m_test_netlist->add_node(atom, false);
}

CDB_ATOM_NODE* CDB_ATOM_TEST_FACTORY::add_new_atom(CDB_ATOM_NODE* atom, const char* name) {
    // Also covers a creator function that returned null: the caller gets null back and nothing is
    // added.
    if (atom == nullptr) return nullptr;
    // Comes first because it insists on a netlist, so the name below is made in that netlist's
    // namespace and not in the name manager's.
    add_node(atom);
    atom->set_instance_name(create_hdb_name(name));
    atom->create_atom_info();
    return atom;
}

CDB_ATOM_NODE* CDB_ATOM_TEST_FACTORY::add_new_atom(CDB_ATOM_TYPE type, const char* name) {
    // Only this overload needs the creator; blackboxes and boundary ports are constructed directly
    // and work without one.
    CDB_ATOM_CHECK(m_create_atom_fn != nullptr,
                   "Creation function not set. You probably forgot to \"call\" factory.USE_ATOM_FACTORY();");
    return add_new_atom(m_create_atom_fn(static_cast<std::int16_t>(type)), name);
}

HDB_INSTANCE_NAME* CDB_ATOM_TEST_FACTORY::create_hdb_name(const char* name) const {
    HDB_NAMESPACE* name_space = nullptr;
    if (m_test_netlist != nullptr) {
        name_space = m_test_netlist->get_namespace();
    } else {
        const HDB_NAME_MGR* const mgr = hdb_get_current_name_mgr();
        if (mgr == nullptr) return nullptr;
        name_space = mgr->get_cap_namespace();
        if (name_space == nullptr) return nullptr;
    }
    return HDB_INSTANCE_NAME::create_name(name_space->get_action_pt_tree(), name, 0, 0,
                                          name_space->get_source_components(), false);
}

// ---------------------------------------------------------------- terminals
CDB_ATOM_ITERM* CDB_ATOM_TEST_FACTORY::create_default_iterm(CDB_ATOM_NODE* atom) {
    CDB_ATOM_CHECK(atom != nullptr, "atom != nullptr");
    CDB_ATOM_ITERM* const iterm = atom->create_input_term(dsym_get_max_enum<DB_INPUT_PORT_TYPE>());
    // Slot 0 is set without a look at what it holds. get_or_create_ordered_iterm() is the variant
    // that keeps a terminal already there.
    atom->set_unordered_input_term(iterm, 0);
    return iterm;
}

CDB_ATOM_OTERM* CDB_ATOM_TEST_FACTORY::create_default_oterm(CDB_ATOM_NODE* atom) {
    CDB_ATOM_CHECK(atom != nullptr, "atom != nullptr");
    CDB_ATOM_OTERM* const oterm = atom->create_output_term(dsym_get_max_enum<DB_OUTPUT_PORT_TYPE>());
    atom->set_unordered_output_term(oterm, 0);
    return oterm;
}

CDB_ATOM_ITERM* CDB_ATOM_TEST_FACTORY::get_or_create_ordered_iterm(CDB_ATOM_NODE* atom, unsigned slot) {
    CDB_ATOM_CHECK(atom != nullptr, "atom != nullptr");
    // With an input count of 4, slots 0 to 3 pass and slot 4 is an internal error; the function
    // fills slots but does not add any.
    CDB_ATOM_CHECK(slot < atom->get_input_count(), "slot < atom->get_input_count()");
    if (CDB_ATOM_ITERM* const existing = atom->get_input_term(slot)) return existing;
    CDB_ATOM_ITERM* const iterm = atom->create_input_term(dsym_get_max_enum<DB_INPUT_PORT_TYPE>());
    atom->set_unordered_input_term(iterm, slot);
    return iterm;
}

// ---------------------------------------------------------------- hierarchy
CDB_ATOM_BLACKBOX* CDB_ATOM_TEST_FACTORY::add_new_blackbox(const char* name, const char* block_name) {
    CDB_ATOM_CHECK(name != nullptr, "name != nullptr");
    auto* const bb = new CDB_ATOM_BLACKBOX(nullptr);
    if (block_name != nullptr) bb->set_block_name(block_name);
    add_new_atom(bb, name);
    return bb;
}

void CDB_ATOM_TEST_FACTORY::create_port_on_blackbox(CDB_ATOM_BLACKBOX* bb, const char* port_name,
                                                    IO_DIRECTION direction) {
    if (bb == nullptr || port_name == nullptr) return;
    CDB_ATOM_ITERM* iterm = nullptr;
    CDB_ATOM_OTERM* oterm = nullptr;
    bb->get_port_by_name(port_name, &iterm, &oterm);
    // Either terminal being found means the name is taken. Stopping here keeps a second creation
    // from replacing the terminals of the first.
    CDB_ATOM_CHECK(iterm == nullptr && oterm == nullptr, "iterm == NULL && oterm == NULL");

    // BIDIR passes both direction tests and gets two terminals. INPUT leaves oterm null and OUTPUT
    // leaves iterm null, and the null is recorded as the missing side.
    if (direction == INPUT || direction == BIDIR) {
        iterm = bb->create_input_term(DB_IPORT_DATAIN);
        // Inputs and outputs take their indices from separate counts, so an index identifies a
        // terminal only together with its side.
        iterm->set_literal_index(static_cast<unsigned short>(bb->get_input_count()));
        CDB_ATOM_CHECK(bb == iterm->get_my_node(), "bb == iterm->get_my_node()");
    }
    if (direction == OUTPUT || direction == BIDIR) {
        oterm = bb->create_output_term(DB_OPORT_DATAOUT);
        oterm->set_literal_index(static_cast<unsigned short>(bb->get_output_count()));
        oterm->set_instance_name(nullptr);
        CDB_ATOM_CHECK(bb == oterm->get_my_node(), "bb == oterm->get_my_node()");
    }
    // Records both sides under the name in one call; the connect functions and the get_blackbox
    // lookups depend on this entry.
    bb->set_port_by_name(port_name, iterm, oterm);

    // Reads the entry back to prove that the lookup returns exactly the pair just stored, null
    // sides included, and that both terminals belong to this blackbox.
    CDB_ATOM_ITERM* verify_iterm = nullptr;
    CDB_ATOM_OTERM* verify_oterm = nullptr;
    bb->get_port_by_name(port_name, &verify_iterm, &verify_oterm);
    CDB_ATOM_CHECK(verify_iterm == iterm, "verify_iterm == iterm");
    CDB_ATOM_CHECK(verify_oterm == oterm, "verify_oterm == oterm");
    CDB_ATOM_CHECK(iterm == nullptr || iterm->get_my_node() == bb, "iterm == NULL || iterm->get_my_node() == bb");
    CDB_ATOM_CHECK(oterm == nullptr || oterm->get_my_node() == bb, "oterm == NULL || oterm->get_my_node() == bb");
}

CDB_ATOM_BOUNDARY_PORT* CDB_ATOM_TEST_FACTORY::add_new_boundary_port(const char* name, IO_DIRECTION direction) {
    MSG_HACK_WARNING(CDB_ATOM_MODULE_TAG, CDB_ATOM_SOURCE_UNIT, "cdb_atom", 482274ull,
                     "Early 18.0: Add CDB_ATOM_TEST_FACTORY functions to CDB_ATOM or AMM and remove it");
    auto* const port = new CDB_ATOM_BOUNDARY_PORT(nullptr);
    const auto add_oterm = [port] {
        CDB_ATOM_OTERM* oterm = nullptr;
        port->create_output_term(nullptr, &oterm, port, DB_OPORT_DATAOUT);
        CDB_ATOM_CHECK(oterm != nullptr, "oterm != NULL");
        port->set_unordered_output_term(oterm, 0);
    };
    const auto add_iterm = [port] {
        CDB_ATOM_ITERM* iterm = nullptr;
        port->create_input_term(nullptr, &iterm, port, DB_IPORT_DATAIN);
        CDB_ATOM_CHECK(iterm != nullptr, "iterm != NULL");
        port->set_unordered_input_term(iterm, 0);
    };
    // The terminal is the opposite of the direction: a signal coming in through an input port is
    // driven onward by the port, which takes an output terminal, while an output port receives its
    // signal on an input terminal.
    if (direction == INPUT) {
        port->set_bit(CDB_ATOM_BITS_IS_INPUT);
        add_oterm();
    } else if (direction == OUTPUT) {
        port->set_bit(CDB_ATOM_BITS_IS_OUTPUT);
        add_iterm();
    } else {
        port->set_bit(CDB_ATOM_BITS_IS_BIDIR);
        add_iterm();
        add_oterm();
    }
    // The port joins the netlist with its direction bit and terminals already in place.
    add_new_atom(port, name);
    return port;
}

bool CDB_ATOM_TEST_FACTORY::connect_to_blackbox_input(CDB_ATOM_NODE* source, unsigned oterm_slot, CDB_ATOM_BLACKBOX* bb,
                                                      const char* port_name) {
    if (source == nullptr || bb == nullptr || port_name == nullptr) return false;
    // A slot the atom does not have is wiring that cannot be made.
    if (oterm_slot >= source->get_output_count()) return false;
    CDB_ATOM_OTERM* const src = source->get_output_term(oterm_slot);
    CDB_ATOM_ITERM* const dst = get_blackbox_iterm(bb, port_name);
    // Both ends are looked up before anything is joined, so a false answer leaves the wiring
    // unchanged. A port with only an output side ends here too.
    if (src == nullptr || dst == nullptr) return false;
    src->insert_fanout(dst);
    return true;
}

bool CDB_ATOM_TEST_FACTORY::connect_to_blackbox_output(CDB_ATOM_BLACKBOX* bb, const char* port_name,
                                                       CDB_ATOM_NODE* dest, unsigned iterm_index) {
    if (bb == nullptr || port_name == nullptr || dest == nullptr) return false;
    if (iterm_index >= dest->get_input_count()) return false;
    CDB_ATOM_OTERM* const src = get_blackbox_oterm(bb, port_name);
    // An empty slot is not filled here and gives false; create_default_iterm() or
    // get_or_create_ordered_iterm() has to supply the terminal beforehand.
    CDB_ATOM_ITERM* const dst = dest->get_input_term(iterm_index);
    if (src == nullptr || dst == nullptr) return false;
    src->insert_fanout(dst);
    return true;
}

CDB_ATOM_ITERM* CDB_ATOM_TEST_FACTORY::get_blackbox_iterm(CDB_ATOM_BLACKBOX* bb, const char* port_name) {
    if (bb == nullptr || port_name == nullptr) return nullptr;
    CDB_ATOM_ITERM* iterm = nullptr;
    CDB_ATOM_OTERM* oterm = nullptr;
    // The lookup delivers both sides at once and the output side is dropped. A null result does
    // not tell an unknown port from one that has no input side.
    bb->get_port_by_name(port_name, &iterm, &oterm);
    return iterm;
}

CDB_ATOM_OTERM* CDB_ATOM_TEST_FACTORY::get_blackbox_oterm(CDB_ATOM_BLACKBOX* bb, const char* port_name) {
    if (bb == nullptr || port_name == nullptr) return nullptr;
    CDB_ATOM_ITERM* iterm = nullptr;
    CDB_ATOM_OTERM* oterm = nullptr;
    bb->get_port_by_name(port_name, &iterm, &oterm);
    return oterm;
}
