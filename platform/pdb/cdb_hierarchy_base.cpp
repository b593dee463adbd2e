// Keyed members of the hierarchy record base.
#include "platform/pdb/cdb_hierarchy_base.h"

#include <climits>

#include "platform/msg/msg_internal_error.h"
#include "platform/pdb/pdb_thunk.h"

namespace {

// Gives access by key to a hierarchy record's name id, parent and children, and passes the same
// three members to a segment. Each accessor first has its key checked against the range of its
// enumeration, with an internal error for a key outside it, and then serves key 0 alone. A refused
// request answers false and writes nothing to the caller's output. The child list must be sized
// with init_objptr_vec before set_objptr_vec_data can fill its slots.
constexpr const char* PDB_UNIT = "pdb/cdb_hierarchy_base";

// Callers pass their own line number, so that the report points at the accessor and not at this
// helper.
void check_hdbid_key(int key, int line) {
    if (!cga_key_in_range(key, CGA_OBJECT_HDBID_DATA_MAX)) {
        MSG_INTERNAL_ERROR::report("key >= CGA_OBJECT_HDBID_DATA_BEGIN && key < CGA_OBJECT_HDBID_DATA_MAX", "PDB",
                                   PDB_UNIT, line);
    }
}

void check_objptr_key(int key, int line) {
    if (!cga_key_in_range(key, CGA_OBJECT_OBJPTR_DATA_MAX)) {
        MSG_INTERNAL_ERROR::report("key >= CGA_OBJECT_OBJPTR_DATA_BEGIN && key < CGA_OBJECT_OBJPTR_DATA_MAX", "PDB",
                                   PDB_UNIT, line);
    }
}

void check_objptr_vec_key(int key, int line) {
    if (!cga_key_in_range(key, CGA_OBJECT_OBJPTR_VEC_DATA_MAX)) {
        MSG_INTERNAL_ERROR::report("key >= CGA_OBJECT_OBJPTR_VEC_DATA_BEGIN && key < CGA_OBJECT_OBJPTR_VEC_DATA_MAX",
                                   "PDB", PDB_UNIT, line);
    }
}

}  // namespace

// The typeid and the size are taken from the class itself, so they follow a change of its layout.
// operator<< hands this same object to begin_object.
const PDB_ABSTRACT_CLASS_THUNK<CDB_HIERARCHY_BASE> CDB_HIERARCHY_BASE::s_thunk(&CGA_OBJECT::s_thunk, 0x43484942u, false,
                                                                               true, typeid(CDB_HIERARCHY_BASE),
                                                                               sizeof(CDB_HIERARCHY_BASE), "PDB",
                                                                               "pdb/cdb_hierarchy_base", __LINE__);

CDB_HIERARCHY_BASE::~CDB_HIERARCHY_BASE() = default;

// The base class part goes first, then this class's members, all between begin_object and
// end_object. A member added to the class needs its own line here, or it is not transferred.
void CDB_HIERARCHY_BASE::operator<<(PDB_BASE_SEGMENT& segment) {
    segment.begin_object(s_thunk, this);
    segment.set_member("CGA_OBJECT", __LINE__);
    CGA_OBJECT::operator<<(segment);
    PDB_XFR_MEMBER(segment, m_name_id);
    PDB_XFR_MEMBER(segment, m_parent);
    PDB_XFR_MEMBER(segment, m_children);
    segment.end_object();
}

// Resets this class's own members only; the CGA_OBJECT part stays as it was.
void CDB_HIERARCHY_BASE::reset_to_default() {
    m_name_id = 0;
    m_parent = nullptr;
    m_children.clear();
}

bool CDB_HIERARCHY_BASE::get_hdbid_data(CGA_OBJECT_HDBID_DATA_ENUM key, unsigned* value) const {
    check_hdbid_key(key, __LINE__);
    if (key != 0 || value == nullptr) return false;
    *value = m_name_id;
    return true;
}

bool CDB_HIERARCHY_BASE::set_hdbid_data(CGA_OBJECT_HDBID_DATA_ENUM key, unsigned value) {
    check_hdbid_key(key, __LINE__);
    if (key != 0) return false;
    m_name_id = value;
    return true;
}

// A record without a parent answers true with a null value, so false means a refused key or output
// pointer and not a missing parent.
bool CDB_HIERARCHY_BASE::get_objptr_data(CGA_OBJECT_OBJPTR_DATA_ENUM key, CGA_OBJECT** value) const {
    check_objptr_key(key, __LINE__);
    if (key != 0 || value == nullptr) return false;
    *value = m_parent;
    return true;
}

// Changes this side of the link only. The parent's child list is not touched, so a caller that
// needs both directions must set the child slot too.
bool CDB_HIERARCHY_BASE::set_objptr_data(CGA_OBJECT_OBJPTR_DATA_ENUM key, CGA_OBJECT* value) {
    check_objptr_key(key, __LINE__);
    if (key != 0) return false;
    // Only a hierarchy record is kept; any other object is stored as null.
    m_parent = dynamic_cast<CDB_HIERARCHY_BASE*>(value);
    return true;
}

// The answer depends on the key alone: it is the same when the parent is null.
bool CDB_HIERARCHY_BASE::get_cga_objtype_enum(CGA_OBJECT_OBJPTR_DATA_ENUM key, CGA_OBJTYPE_ENUM* type) const {
    check_objptr_key(key, __LINE__);
    if (key != 0 || type == nullptr) return false;
    *type = CGA_OBJTYPE_CDB_HIERARCHY_BASE;
    return true;
}

bool CDB_HIERARCHY_BASE::get_objptr_vec_data(CGA_OBJECT_OBJPTR_VEC_DATA_ENUM key, int index, CGA_OBJECT** value) const {
    check_objptr_vec_key(key, __LINE__);
    // With three children the indexes 0 to 2 are served, while -1 and 3 answer false.
    if (key != 0 || value == nullptr || index < 0 || static_cast<std::size_t>(index) >= m_children.size()) {
        return false;
    }
    *value = m_children[static_cast<std::size_t>(index)];
    return true;
}

bool CDB_HIERARCHY_BASE::set_objptr_vec_data(CGA_OBJECT_OBJPTR_VEC_DATA_ENUM key, int index, CGA_OBJECT* value) {
    check_objptr_vec_key(key, __LINE__);
    // Setting a slot never grows the list, so an index equal to the current size is refused.
    if (key != 0 || index < 0 || static_cast<std::size_t>(index) >= m_children.size()) return false;
    // An object that is not a hierarchy record is stored as null, and the call still answers true.
    m_children[static_cast<std::size_t>(index)] = dynamic_cast<CDB_HIERARCHY_BASE*>(value);
    return true;
}

bool CDB_HIERARCHY_BASE::size_of_objptr_vec(CGA_OBJECT_OBJPTR_VEC_DATA_ENUM key, int* size) const {
    check_objptr_vec_key(key, __LINE__);
    if (key != 0 || size == nullptr) return false;
    // The size is handed out as an int, so a count above INT_MAX is reported before the cast could
    // change its value.
    if (m_children.size() > static_cast<std::size_t>(INT_MAX)) {
        MSG_INTERNAL_ERROR::report("this->m_children.size() <= static_cast<size_t>(INT_MAX)", "PDB", PDB_UNIT,
                                   __LINE__);
    }
    *size = static_cast<int>(m_children.size());
    return true;
}

bool CDB_HIERARCHY_BASE::get_cga_objtype_enum(CGA_OBJECT_OBJPTR_VEC_DATA_ENUM key, CGA_OBJTYPE_ENUM* type) const {
    check_objptr_vec_key(key, __LINE__);
    if (key != 0 || type == nullptr) return false;
    *type = CGA_OBJTYPE_CDB_HIERARCHY_BASE;
    return true;
}

bool CDB_HIERARCHY_BASE::init_objptr_vec(CGA_OBJECT_OBJPTR_VEC_DATA_ENUM key, int size) {
    check_objptr_vec_key(key, __LINE__);
    if (key != 0 || size < 0) return false;
    // Existing entries are kept as far as they fit: going from 3 to 5 keeps three and adds two
    // nulls, going from 3 to 1 keeps the first. Size 0 empties the list.
    m_children.resize(static_cast<std::size_t>(size), nullptr);
    return true;
}
