// The synthetic atom class and the factory that makes atoms by type or kind.
#include "suite/fam/fam_atom_factory.h"

#include <cctype>
#include <string>

#include "db/cdb_atom/cdb_atom_visitor.h"
#include "platform/dev/cdb_atom_db_view.h"
#include "platform/dev/dev_family_manager.h"
#include "platform/msg/msg_internal_error.h"
#include "platform/pdb/pdb_errc.h"

#include <typeinfo>
#include "suite/fam/fam_ram_atom.h"

namespace {

// Passed with each internal error reported below, so both report calls name the same source unit.
constexpr const char* SOURCE_UNIT = "suite/fam/fam_atom_factory";

// One atom type's facts, reduced to what the lookups below need: the type, its text name, its
// basic kind and its primitive.
struct TYPE_ROW {
    CDB_ATOM_TYPE type;
    const char* text;
    CDB_ATOM_BASIC_TYPE basic;
    CDB_WYSIWYG_TYPE wysiwyg;
};

// The rows expand from the shared definition list, whose peripheral and pure_dynamic columns are
// dropped. Row order matters: atom_type_for falls back to the first row of a kind, so reordering
// the list can change which type a family gets.
constexpr TYPE_ROW s_types[] = {
#define DEV_ATOM_TYPE(name, value, text, basic, wysiwyg, peripheral, pure_dynamic) {name, text, basic, wysiwyg},
#include "platform/dev/dev_atom_types.def"
#undef DEV_ATOM_TYPE
};

// "Wyvernel II" -> "WYVERNEL_II_": the prefix of the family's atom types.
std::string type_prefix(DEV_FAMILY_ENUM family) {
    std::string prefix = dstr_get_user_string(family);
    // The cast to unsigned char is needed because std::toupper is undefined for negative values,
    // which a plain char can hold.
    for (char& c : prefix) c = c == ' ' ? '_' : static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    // The closing underscore ends the prefix at a word boundary: "JADEON_" does not match a text
    // that begins "JADEONX".
    return prefix + "_";
}

}  // namespace

// The slot counts come from the parameter, not from m_type, because the base class is built before
// m_type is set.
FAM_ATOM::FAM_ATOM(CDB_ATOM_TYPE type)
    : CDB_ATOM_NODE(CDB_ATOM_DB_CDB_VIEW_PORT_TABLE(type).get_num_ordered_iports(),
                    CDB_ATOM_DB_CDB_VIEW_PORT_TABLE(type).get_num_ordered_oports()),
      m_type(type) {}

// CDB_ATOM_MAX_ENUM is a placeholder until operator<< reads the stored type over it.
FAM_ATOM::FAM_ATOM() : m_type(CDB_ATOM_MAX_ENUM) {}

const PDB_CLASS_THUNK<FAM_ATOM> FAM_ATOM::s_thunk(&CDB_ATOM_NODE::s_thunk, 0xFA3A0002u, false, true, typeid(FAM_ATOM),
                                                  sizeof(FAM_ATOM), "FAM", "suite/fam/fam_atom_factory", __LINE__);

void FAM_ATOM::serialize(PDB_SEGMENT& segment) { *this << segment.as<PDB_SEGMENT_TEMPLATE<PDB_CDB_SEG_BASE>>(); }
const PDB_VIRTUAL_THUNK_INFO* FAM_ATOM::pdb_thunk_info() const { return &s_thunk; }
const void* FAM_ATOM::pdb_this_ptr() const { return this; }

// One routine serves both directions, so the order of the transfers is the stored layout; changing
// it makes existing archives unreadable.
void FAM_ATOM::operator<<(PDB_SEGMENT_TEMPLATE<PDB_CDB_SEG_BASE>& segment) {
    segment.begin_object(s_thunk, this);
    segment.set_member("CDB_ATOM_NODE", __LINE__);
    CDB_ATOM_NODE::operator<<(segment);
    segment.set_member("m_type", __LINE__);
    segment.xfr_enum32(&m_type);
    // Checked on reading only. The placeholder type is refused even if the table has a row for it,
    // so an atom cannot come back with no real type.
    if (segment.is_reading()) {
        bool known = false;
        for (const TYPE_ROW& row : s_types) known = known || (row.type == m_type && row.type != CDB_ATOM_MAX_ENUM);
        if (!known) pdb_internal_error("atom type %d is no synthetic atom type", static_cast<int>(m_type));
    }
    segment.end_object();
}

// The base class helpers copy what the base knows; the table is a member of this class and must be
// copied here, or a cloned logic cell would lose its function.
void FAM_ATOM::clone_node(MEM_SEGMENT* segment, CDB_ATOM_NODE** result, CDB_NET_NODE::CLONE_TYPE clone_type) {
    auto* clone = new FAM_ATOM(m_type);
    clone_atom_info(clone);
    initialize_clone(segment, clone, clone_type);
    clone->m_lutmask = m_lutmask;
    *result = clone;
}

bool FAM_ATOM::is_active_high(DB_INPUT_PORT_TYPE) const { return true; }
bool FAM_ATOM::has_tie_off_vcc(DB_INPUT_PORT_TYPE) const { return true; }
bool FAM_ATOM::has_tie_off_gnd(DB_INPUT_PORT_TYPE) const { return true; }
bool FAM_ATOM::has_programmable_invert(DB_INPUT_PORT_TYPE) const { return false; }
bool FAM_ATOM::floats_high(DB_INPUT_PORT_TYPE) const { return false; }
bool FAM_ATOM::float_has_programmable_invert(DB_INPUT_PORT_TYPE) const { return false; }
bool FAM_ATOM::is_observable(DB_OUTPUT_PORT_TYPE) const { return false; }
CDB_ATOM_BASIC_TYPE FAM_ATOM::get_basic_type() const { return CDB_ATOM_DB_CDB_VIEW::get_atom_basic_type(m_type); }
CDB_ATOM_OTERM* FAM_ATOM::get_preferred_oterm() { return get_single_oterm(true); }
void FAM_ATOM::accept_visitor(CDB_ATOM_VISITOR* visitor) { visitor->default_visit(this); }
// A linear search by type; a type without a row gets the base class's answer.
CDB_WYSIWYG_TYPE FAM_ATOM::get_wysiwyg_type() const {
    for (const TYPE_ROW& row : s_types) {
        if (row.type == m_type) return row.wysiwyg;
    }
    return CDB_ATOM_NODE::get_wysiwyg_type();
}
bool FAM_ATOM::is_lcell_comb() const { return get_basic_type() == CDB_ATOM_BASIC_LCELL_COMB_ENUM; }
// Also decides is_oterm_registered, which gives this answer for every output of the atom.
bool FAM_ATOM::is_ff() const { return get_basic_type() == CDB_ATOM_BASIC_FF_ENUM; }
bool FAM_ATOM::is_pin() const {
    CDB_ATOM_BASIC_TYPE const basic = get_basic_type();
    return basic == CDB_ATOM_BASIC_IO_IBUF_ENUM || basic == CDB_ATOM_BASIC_IO_OBUF_ENUM;
}

// Each bit from 0 to CDB_ATOM_BITS_ENUM_COUNT - 1 is legal, whatever the atom type. The set is
// built once, on the first call, and shared by all atoms, so the returned reference stays valid.
const CDB_ATOM_NODE::ATOM_BITS& FAM_ATOM::get_legal_bits() const {
    static const ATOM_BITS s_bits = [] {
        ATOM_BITS bits;
        for (int i = 0; i < CDB_ATOM_BITS_ENUM_COUNT; ++i) bits.set(static_cast<CDB_ATOM_BITS_ENUM>(i));
        return bits;
    }();
    return s_bits;
}

// The caller receives a newly allocated atom and is responsible for it until it hands it on.
CDB_ATOM_NODE* CDB_ATOM_FACTORY::create_node(CDB_ATOM_TYPE type, bool atom_info) {
    const CDB_ATOM_BASIC_TYPE basic = CDB_ATOM_DB_CDB_VIEW::get_atom_basic_type(type);
    if (basic == CDB_ATOM_BASIC_BLACKBOX_ENUM || basic == CDB_ATOM_BASIC_BOUNDARY_PORT_ENUM) {
        MSG_INTERNAL_ERROR::report("no factory atom of the hierarchy type " + std::to_string(static_cast<int>(type)),
                                   "FAM", SOURCE_UNIT, __LINE__);
    }
    CDB_ATOM_NODE* atom = nullptr;
    // The RAM block type needs its own class to hold file contents. The empty name means the atom
    // declines every offered file until set_mif_file gives it one.
    if (type == CDB_ATOM_WYVERNEL_RAM_BLOCK_ENUM) {
        atom = new FAM_RAM_ATOM(false, "");
    } else {
        atom = new FAM_ATOM(type);
    }
    if (atom_info) atom->create_atom_info();
    return atom;
}

// A single pass over the table: a row of the right kind whose text starts with the family prefix
// wins at once, and otherwise the first row of that kind is used. For the prefix "JADEON_" and the
// register kind, a row "JADEON_FF" is returned even when another family's register row stands
// before it.
CDB_ATOM_TYPE CDB_ATOM_FACTORY::atom_type_for(DEV_FAMILY_ENUM family, CDB_ATOM_BASIC_TYPE basic) {
    const std::string prefix = type_prefix(family);
    const TYPE_ROW* first = nullptr;
    for (const TYPE_ROW& row : s_types) {
        if (row.basic != basic) continue;
        // rfind with position 0 can match only at the start, so this is a starts-with test that
        // does not scan the rest of the text.
        if (std::string(row.text).rfind(prefix, 0) == 0) return row.type;
        if (first == nullptr) first = &row;
    }
    // Still null only when no row has this kind, since the loop remembers the first one it passes.
    if (first == nullptr) {
        MSG_INTERNAL_ERROR::report("no atom type of basic kind " + std::to_string(static_cast<int>(basic)) +
                                       " for family " + std::to_string(static_cast<int>(family)),
                                   "FAM", SOURCE_UNIT, __LINE__);
    }
    return first->type;
}

// Going through the other overload keeps the hierarchy check and the RAM class choice in one
// place.
CDB_ATOM_NODE* CDB_ATOM_FACTORY::create_node(DEV_FAMILY_ENUM family, CDB_ATOM_BASIC_TYPE basic, bool, bool atom_info) {
    return create_node(atom_type_for(family, basic), atom_info);
}
