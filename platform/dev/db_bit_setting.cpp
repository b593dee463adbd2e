// Configuration bit settings: the stored form and the persistence entry of
// the array shell.
#include "platform/dev/db_bit_setting.h"

#include "platform/pdb/pdb_segment.h"
#include "platform/pdb/pdb_stl.h"
#include "platform/pdb/pdb_thunk.h"

const PDB_CLASS_THUNK<DB_BIT_SETTING_ARRAY_SHELL> DB_BIT_SETTING_ARRAY_SHELL::s_thunk(
    &DB_BIT_SETTING_ARRAY_SHELL::s_thunk, 0xDB5E7A11u, false, false, typeid(DB_BIT_SETTING_ARRAY_SHELL),
    sizeof(DB_BIT_SETTING_ARRAY_SHELL), "DEV", "dev/db_bit_setting", __LINE__);

void DB_BIT_SETTING::operator<<(PDB_BASE_SEGMENT& segment) {
    PDB_XFR_MEMBER(segment, m_bit);
    PDB_XFR_MEMBER(segment, m_value);
}

void DB_BIT_SETTING_ARRAY_SHELL::operator<<(PDB_SEGMENT_TEMPLATE<PDB_CDB_SEG_BASE>& segment) {
    segment.begin_object(s_thunk, this);
    PDB_XFR_MEMBER(segment, m_settings);
    segment.end_object();
}
