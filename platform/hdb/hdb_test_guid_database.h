// HDB_TEST_GUID_DATABASE: a record of four instance-name references, stored
// by the libraries that test name references through their persistence.
//
// Stored form: an object of the record's entry holding "guid1" to "guid4",
// each through HDB_NAME_GUID::operator<<. The entry s_thunk is registered by
// the library that stores the record (the timing library registers it).
#pragma once

#include "platform/hdb/hdb_name_guid.h"
#include "platform/pdb/pdb_segment.h"
#include "platform/pdb/pdb_thunk.h"

class HDB_TEST_GUID_DATABASE {
  public:
    HDB_NAME_GUID m_guid1;
    HDB_NAME_GUID m_guid2;
    HDB_NAME_GUID m_guid3;
    HDB_NAME_GUID m_guid4;

    void operator<<(PDB_BASE_SEGMENT& segment) {
        segment.begin_object(s_thunk, this);
        segment.set_member("guid1", __LINE__);
        m_guid1 << segment;
        segment.set_member("guid2", __LINE__);
        m_guid2 << segment;
        segment.set_member("guid3", __LINE__);
        m_guid3 << segment;
        segment.set_member("guid4", __LINE__);
        m_guid4 << segment;
        segment.end_object();
    }
    static const PDB_CLASS_THUNK<HDB_TEST_GUID_DATABASE> s_thunk;
};
