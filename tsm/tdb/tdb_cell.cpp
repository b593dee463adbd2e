// Netlist cells and their information records; the netlist's cell
// operations and its cap instance.
#include "db/cdb_atom/cdb_atom_node.h"
#include "db/cdb_atom/cdb_atom_type_map.h"
#include "platform/cfg/cfg.h"
#include "platform/dev/dbs_translator.h"
#include "platform/dev/dsym.h"
#include "platform/hdb/hdb_instance_name.h"
#include "platform/hdb/hdb_name_mgr.h"
#include "platform/hdb/hdb_namespace.h"
#include "platform/mem/mem_initializer.h"
#include "tsm/tdb/tdb_check.h"
#include "platform/pdb/pdb_segment.h"
#include "platform/pdb/pdb_stl.h"
#include "platform/pdb/pdb_thunk.h"
#include "suite/khd/khd.h"
#include "tsm/tdb/tdb_netlist.h"

#include <string>

// Implements the naming and persistence of cell information records, and the netlist operations
// that create, look up, store and delete cells. A cell keeps its node ids in one list cut by two
// bounds into inputs, outputs and buried nodes, and its record supplies the names. The netlist
// reaches cells through a table indexed by atom id, so a cell id and its atom's id are the same
// number. Cells enter that table in get_or_create_cell and leave it in delete_cell, and the
// callback manager, when there is one, is told of both. Nodes point back to their cell by id, so
// the two sides of the link must be set together.
#define TDB_SOURCE_UNIT "tsm/tdb/tdb_cell"

namespace {

MEM_INITIALIZER s_mem_initializer("TDB");

// Marks the base part in the stored form without transferring data, since the base record's own
// serialize is empty. Both direct record types call it before their name member, which fixes the
// member order.
void xfr_cell_info_part(TDB_CELL_INFO&, PDB_BASE_SEGMENT& segment) { segment.set_member("TDB_CELL_INFO", __LINE__); }

void full_name_of(const HDB_INSTANCE_NAME* iname, std::string& out) {
    if (iname != nullptr)
        iname->get_short_hpath(out, HDB_HPATH_FORMAT_REPORT);
    else
        out = "NO_NAME";
}

void short_name_of(const HDB_INSTANCE_NAME* iname, std::string& out) {
    if (iname != nullptr)
        out = iname->get_unit_name();
    else
        out = "NO_NAME";
}

}  // namespace

// ---------------------------------------------------------------- TDB_CELL_INFO
void TDB_CELL_INFO::serialize(PDB_SEGMENT&) {}
const PDB_VIRTUAL_THUNK_INFO* TDB_CELL_INFO::pdb_thunk_info() const { return &s_thunk; }

// The by-value forms only wrap the out-parameter forms, so a derived record has to define just the
// latter.
std::string TDB_CELL_INFO::get_full_string_name() const {
    std::string out;
    get_full_string_name(out);
    return out;
}

std::string TDB_CELL_INFO::get_short_string_name() const {
    std::string out;
    get_short_string_name(out);
    return out;
}

// ---------------------------------------------------------------- TDB_ASCII_CELL_INFO
TDB_ASCII_CELL_INFO::TDB_ASCII_CELL_INFO(TDB_NETLIST* netlist, const std::string& name) {
    // The text is resolved to a name object here, and only that object is kept; the string itself
    // is not stored.
    m_iname_guid.set_iname(tdb_find_or_create_iname(netlist, name.c_str(), "iname != nullptr"));
}

void TDB_ASCII_CELL_INFO::serialize(PDB_SEGMENT& segment) {
    segment.begin_object(s_thunk, this);
    xfr_cell_info_part(*this, segment);
    PDB_XFR_MEMBER(segment, m_iname_guid);
    segment.end_object();
}
const PDB_VIRTUAL_THUNK_INFO* TDB_ASCII_CELL_INFO::pdb_thunk_info() const { return &s_thunk; }

void TDB_ASCII_CELL_INFO::get_full_string_name(std::string& out) const { full_name_of(get_iname(), out); }
void TDB_ASCII_CELL_INFO::get_short_string_name(std::string& out) const { short_name_of(get_iname(), out); }

// ---------------------------------------------------------------- TDB_STA_CELL_INFO
TDB_STA_CELL_INFO::TDB_STA_CELL_INFO(CDB_ATOM_NODE* atom) : m_atom(atom) {
    // The name is taken from the atom now because serialize stores only m_iname_guid, not the atom
    // pointer.
    m_iname_guid.set_iname(atom != nullptr ? atom->get_instance_name() : nullptr);
}

void TDB_STA_CELL_INFO::serialize(PDB_SEGMENT& segment) {
    segment.begin_object(s_thunk, this);
    xfr_cell_info_part(*this, segment);
    PDB_XFR_MEMBER(segment, m_iname_guid);
    segment.end_object();
}
const PDB_VIRTUAL_THUNK_INFO* TDB_STA_CELL_INFO::pdb_thunk_info() const { return &s_thunk; }

void TDB_STA_CELL_INFO::get_full_string_name(std::string& out) const { full_name_of(get_iname(), out); }
void TDB_STA_CELL_INFO::get_short_string_name(std::string& out) const { short_name_of(get_iname(), out); }

// A live atom is asked first, so its present name wins. The stored name serves a record with no
// atom.
HDB_INSTANCE_NAME* TDB_STA_CELL_INFO::get_iname() {
    return m_atom != nullptr ? m_atom->get_instance_name() : m_iname_guid.get_iname();
}

// This record holds no type, so both queries answer with the enum's maximum, which the derived
// record below also uses for an unknown type.
CDB_ATOM_BASIC_TYPE TDB_STA_CELL_INFO::get_atom_type() const { return dsym_get_max_cdb_atom_basic_type(); }
CDB_WYSIWYG_TYPE TDB_STA_CELL_INFO::get_wys_type() const { return dsym_get_max_cdb_wysiwyg_type(); }

// ---------------------------------------------------------------- TDB_STA_SYN_SIMPLE_CELL_INFO
TDB_STA_SYN_SIMPLE_CELL_INFO::TDB_STA_SYN_SIMPLE_CELL_INFO() : m_wys_type(dsym_get_max_cdb_wysiwyg_type()) {}

void TDB_STA_SYN_SIMPLE_CELL_INFO::serialize(PDB_SEGMENT& segment) {
    segment.begin_object(s_thunk, this);
    segment.set_member("TDB_STA_CELL_INFO", __LINE__);
    // The base writes its own complete object here, nested inside this one. Moving it would change
    // the order in which the stored members are read.
    TDB_STA_CELL_INFO::serialize(segment);
    segment.set_member("m_wys_type", __LINE__);
    // The type travels as 16 bits, so the width of m_wys_type is part of the stored form.
    segment.xfr_int16(&m_wys_type);
    PDB_XFR_MEMBER(segment, m_sgate_type);
    PDB_XFR_MEMBER(segment, m_is_potential_clock);
    segment.end_object();
}
const PDB_VIRTUAL_THUNK_INFO* TDB_STA_SYN_SIMPLE_CELL_INFO::pdb_thunk_info() const { return &s_thunk; }

CDB_ATOM_BASIC_TYPE TDB_STA_SYN_SIMPLE_CELL_INFO::get_atom_type() const {
    const CDB_ATOM_TYPE atom_type = DBS_TRANSLATOR().get_atom_type_by_wysiwyg_type(m_wys_type);
    // The maximum of one enum is turned into the maximum of the other by hand, so that
    // cdb_get_atom_basic_type is asked only about real atom types.
    if (atom_type == dsym_get_max_cdb_atom_type()) return dsym_get_max_cdb_atom_basic_type();
    return cdb_get_atom_basic_type(atom_type);
}

// ---------------------------------------------------------------- TDB_NETLIST_CELL
TDB_NETLIST_CELL::TDB_NETLIST_CELL(TDB_NETLIST* netlist, CDB_ATOM_NODE* atom_node) {
    TDB_CHECK(atom_node != 0, "atom_node != 0");
    // The switch is read once, when the first cell is built from an atom; later changes to the
    // setting do not affect this process.
    static const bool ascii_cell = cfg_is_on("tdb_try_ascii_cell", false);
    m_id = static_cast<int>(atom_node->get_id());
    if (ascii_cell) {
        std::string name;
        // An atom without an instance name passes an empty string on to the ASCII record.
        if (const HDB_INSTANCE_NAME* iname = atom_node->get_instance_name())
            iname->get_short_hpath(name, HDB_HPATH_FORMAT_REPORT);
        m_info.reset(new TDB_ASCII_CELL_INFO(netlist, name));
        TDB_CHECK(m_info, "m_info");
    } else {
        m_info.reset(new TDB_STA_CELL_INFO(atom_node));
    }
}

// A cell built from a name has no atom to take an id from, so m_id and the two bounds keep their
// member defaults.
TDB_NETLIST_CELL::TDB_NETLIST_CELL(TDB_NETLIST* netlist, std::string& name)
    : m_info(new TDB_ASCII_CELL_INFO(netlist, name)) {}

// Returns the first match, searching buried nodes, then inputs, then outputs. With bounds 3 and 5
// and eight nodes, the positions tried are 5 to 7, 0 to 2, then 3 and 4. The order decides the
// answer when several nodes share a name and suffix.
TDB_NODE* TDB_NETLIST_CELL::find_node(const TDB_NETLIST* netlist, const HDB_INSTANCE_NAME* iname,
                                      const std::string& suffix, bool regs_only) const {
    // With neither a name nor a suffix there is nothing to identify a node by. A null name with a
    // suffix is still searched, and then matches only nodes whose own name is null.
    if (iname == nullptr && suffix.empty()) return nullptr;
    const auto matches = [&](int id) -> TDB_NODE* {
        TDB_NODE* node = netlist->get_node(id);
        if (node == nullptr || (regs_only && !node->is_reg_or_latch())) return nullptr;
        // Names are compared by address, so the caller must pass the very name object the node
        // holds, not an equal text.
        if (node->get_iname() != iname) return nullptr;
        const STA_NODE_INFO* sta_info = node->get_info()->cast_to_sta_info();
        TDB_CHECK(sta_info, "sta_info");
        return sta_info->matches_buried_suffix(suffix) ? node : nullptr;
    };
    const std::size_t first_output = static_cast<std::size_t>(m_first_output);
    const std::size_t first_buried = static_cast<std::size_t>(m_first_buried);
    for (std::size_t i = first_buried; i < m_nodes.size(); ++i)
        if (TDB_NODE* node = matches(m_nodes[i])) return node;
    for (std::size_t i = 0; i < first_output; ++i)
        if (TDB_NODE* node = matches(m_nodes[i])) return node;
    for (std::size_t i = first_output; i < first_buried; ++i)
        if (TDB_NODE* node = matches(m_nodes[i])) return node;
    return nullptr;
}

// True when the cell has no inputs and every live node it lists is a pin. Ids without a node are
// skipped, and a cell with no live node at all is not an I/O, which is what seen records.
bool TDB_NETLIST_CELL::is_io(const TDB_NETLIST& netlist) const {
    if (!input_empty()) return false;
    bool seen = false;
    for (std::size_t i = static_cast<std::size_t>(m_first_output); i < m_nodes.size(); ++i) {
        const TDB_NODE* node = netlist.get_node(m_nodes[i]);
        if (node == nullptr) continue;
        if (!node->test_flags(TDB_PIN_FLAG)) return false;
        seen = true;
    }
    return seen;
}

bool TDB_NETLIST_CELL::is_node_id_a_keeper(TDB_NETLIST* netlist, int node_id) {
    const TDB_NODE* node = netlist->get_node(node_id);
    // An unknown id is a fatal error here, not a plain false.
    TDB_CHECK(node != 0, "node != 0");
    return node->is_keeper();
}

// Serves both reading and writing, so the member order below is the stored layout. Equal bounds
// are legal and mean an empty block: 0 and 0 with no nodes passes the check after a read, while 2
// and 1 does not.
void TDB_NETLIST_CELL::operator<<(PDB_BASE_SEGMENT& segment) {
    segment.begin_object(s_thunk, this);
    PDB_XFR_MEMBER(segment, m_nodes);
    PDB_XFR_MEMBER(segment, m_info);
    PDB_XFR_MEMBER(segment, m_id);
    PDB_XFR_MEMBER(segment, m_first_output);
    PDB_XFR_MEMBER(segment, m_first_buried);
    segment.end_object();
    // A stored cell whose blocks do not fit its list would index past it.
    if (segment.is_reading() && !(0 <= m_first_output && m_first_output <= m_first_buried &&
                                  static_cast<std::size_t>(m_first_buried) <= m_nodes.size()))
        pdb_internal_error("cell %d: blocks %d, %d outside its %zu nodes", m_id, m_first_output, m_first_buried,
                           m_nodes.size());
}

// ---------------------------------------------------------------- netlist cell operations
int TDB_NETLIST::get_atom_id_from_tdb_node(const TDB_NODE* node) const {
    TDB_CHECK(node != 0, "node != 0");
    return node->m_cell_id;
}

// Sets both directions of the link: the node learns its cell's id and the cell lists the node's
// id.
void TDB_NETLIST::register_node_with_cell(TDB_NODE* node, TDB_NETLIST_CELL* cell) {
    TDB_CHECK(node != 0, "node != 0");
    node->m_cell_id = cell->get_cell_id();
    cell->add_node_to_cell(this, node->m_id);
}

TDB_NETLIST_CELL* TDB_NETLIST::get_or_create_cell(CDB_ATOM_NODE* atom) {
    TDB_CHECK(atom != 0, "atom != 0");
    const auto id = static_cast<std::size_t>(atom->get_id());
    // The table grows to reach the id and the gap is filled with null. For id 12 and five entries
    // it becomes 13 long, and ids 5 to 11 read as having no cell.
    if (m_atom_id_to_cell.size() < id + 1) m_atom_id_to_cell.resize(id + 1, nullptr);
    if (TDB_NETLIST_CELL* cell = m_atom_id_to_cell[id]) return cell;
    auto* cell = new TDB_NETLIST_CELL(this, atom);
    // The table holds the owning pointer, released in delete_cell. It is filled before the
    // callback, so an observer can already look the cell up.
    m_atom_id_to_cell[id] = cell;
    if (TDB_CALLBACK_MGR* mgr = get_callback_mgr()) mgr->notify_add_cell(cell);
    return cell;
}

void TDB_NETLIST::delete_cell(int id) {
    TDB_NETLIST_CELL* cell = get_cell_from_atom_id(id);
    if (cell == nullptr) return;
    // delete_node(node, false) leaves the list alone: walk a copy all the same,
    // since observers may add nodes to the cell while it goes.
    const std::vector<int> node_ids = cell->get_nodes();
    for (int node_id : node_ids)
        if (TDB_NODE* node = get_node(node_id)) delete_node(node, false);
    // Observers are told while the cell is still allocated and still in the table; the slot is
    // cleared and the memory freed only afterwards.
    if (TDB_CALLBACK_MGR* mgr = get_callback_mgr()) mgr->notify_remove_cell(cell);
    m_atom_id_to_cell[static_cast<std::size_t>(id)] = nullptr;
    delete cell;
}

// The cell is created on demand, so the atom must not be null. The suffix tells apart buried nodes
// that share one instance name, and find_node matches on it.
TDB_NODE* TDB_NETLIST::create_buried_node(TDB_NODE_OBJ_TYPE type, CDB_ATOM_NODE* atom, HDB_INSTANCE_NAME* iname,
                                          const std::string& suffix) {
    TDB_NETLIST_CELL* cell = get_or_create_cell(atom);
    auto* info = new STA_BURIED_NODE_INFO(suffix);
    info->set_iname(iname);
    TDB_NODE* node = create_node(type, info, cell->get_cell_id(), false, 0);
    TDB_CHECK(node != 0, "node != 0");
    node->m_cell_id = cell->get_cell_id();
    cell->add_node_to_cell(this, node->m_id);
    return node;
}

HDB_NAMESPACE* TDB_NETLIST::get_cap_inst() const {
    HDB_NAMESPACE* cap_inst = nullptr;
    std::string snapshot_name;
    // An available snapshot settles the source. If its design, partition or state is missing, the
    // name manager is not tried as a substitute and the check below fails.
    if (KHD_ROOT::get().is_current_snapshot_available(snapshot_name)) {
        KHD_DESIGN* design = KHD_ROOT::get().get_current_design();
        KHD_PARTITION* partition = design != nullptr ? design->get_partition("|") : nullptr;
        KHD_PARTITION_STATE* state =
            partition != nullptr ? partition->get_state(KHD_PARTITION::s_unspecified) : nullptr;
        cap_inst = state != nullptr ? state->get_name_space() : nullptr;
    } else if (const HDB_NAME_MGR* mgr = hdb_get_current_name_mgr()) {
        cap_inst = mgr->get_cap_namespace();
    }
    TDB_CHECK(cap_inst != 0, "cap_inst != 0");
    return cap_inst;
}

// Stores nothing: the namespace is always derived by get_cap_inst, and this only asserts that the
// caller's value agrees with it.
void TDB_NETLIST::set_cap_inst(HDB_NAMESPACE* cap_inst) {
    TDB_CHECK(this->get_cap_inst() == cap_inst, "this->get_cap_inst() == cap_inst");
}
