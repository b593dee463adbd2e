// The stored form of logical ports (see u2b2_port_map_db.h).
#include "platform/u2b2/u2b2_port_map_db.h"

#include <typeinfo>

#include "platform/pdb/pdb_segment.h"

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
    if (segment.is_reading()) {
        m_iterm = nullptr;
        m_oterm = nullptr;
    }
}
