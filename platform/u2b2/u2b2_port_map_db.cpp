// The stored form of logical ports (see u2b2_port_map_db.h).
#include "platform/u2b2/u2b2_port_map_db.h"

#include <typeinfo>

#include "platform/pdb/pdb_segment.h"

// Defines the stored form of a logical port and builds the two kinds of register key. One transfer
// routine serves both saving and loading, bracketing the five identity fields between the begin
// and end of an object. The factory functions start from the null port and set one flag each.
const PDB_CLASS_THUNK<U2B2_LOGICAL_PORT> U2B2_LOGICAL_PORT::s_thunk(&U2B2_LOGICAL_PORT::s_thunk,
                                                                    U2B2_LOGICAL_PORT::s_class_id, false, false,
                                                                    typeid(U2B2_LOGICAL_PORT),
                                                                    sizeof(U2B2_LOGICAL_PORT), "U2B2",
                                                                    "platform/u2b2/u2b2_port_map_db", __LINE__);

void U2B2_LOGICAL_PORT::operator<<(PDB_SEGMENT_TEMPLATE<PDB_ANY_SEG_BASE>& segment) {
    segment.begin_object(s_thunk, this);
    PDB_XFR_MEMBER(segment, m_atom_id);
    PDB_XFR_MEMBER(segment, m_port_id);
    PDB_XFR_MEMBER(segment, m_port_offset);
    PDB_XFR_MEMBER(segment, m_is_register);
    PDB_XFR_MEMBER(segment, m_is_unregister);
    segment.end_object();
    // Loading into a port that was used before drops its old terminals; saving leaves them in
    // place.
    if (segment.is_reading()) {
        m_iterm = nullptr;
        m_oterm = nullptr;
    }
}

namespace {

KSYM register_symbol(const std::string& name) {
    return name.empty() ? KSYM() : KSYM::use(KSYM::use_namespace("REGISTER"), name);
}

}  // namespace

U2B2_LOGICAL_PORT U2B2_LOGICAL_PORT_FACTORY::create_register_port(std::uint32_t atom_id, const std::string& name,
                                                                  std::uint16_t offset) {
    U2B2_LOGICAL_PORT port;
    port.m_atom_id = atom_id;
    port.m_port_id = register_symbol(name);
    port.m_port_offset = offset;
    // Both terminal pointers stay null, so U2B2_PORT_MAP_DB::get answers this key from stored maps
    // alone, even for type 1.
    port.m_is_register = true;
    return port;
}

U2B2_LOGICAL_PORT U2B2_LOGICAL_PORT_FACTORY::create_unregister_port(std::uint32_t atom_id, const std::string& name,
                                                                    std::uint16_t offset) {
    U2B2_LOGICAL_PORT port;
    port.m_atom_id = atom_id;
    port.m_port_id = register_symbol(name);
    port.m_port_offset = offset;
    // For atom 7, the same name and offset 0, this key and the register key share shard 0 (7 >> 8
    // is 0) but compare unequal, so their maps stay separate.
    port.m_is_unregister = true;
    return port;
}
