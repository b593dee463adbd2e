// HDB_NAME_GUID: a persistent reference to an instance name.
//
// In memory the reference holds the HDB_INSTANCE_NAME* (none when not set).
// Stored (operator<<), it is the name's id and its short path (format 0):
//
//     "m_name_id"  32-bit; 0 for no name (then nothing follows)
//     "m_hpath"    string
//
// Reading resolves the reference to the live name of that id when its path
// is still the stored one (the same process), else to the name of that path
// below the design root of the current name manager's namespace (a process
// that rebuilt the hierarchy), else to none.
#pragma once

#include "platform/hdb/hdb_fwd.h"
#include "platform/pdb/pdb_fwd.h"

class HDB_NAME_GUID {
  public:
    HDB_NAME_GUID() = default;
    explicit HDB_NAME_GUID(HDB_INSTANCE_NAME* iname) : m_iname(iname) {}

    HDB_INSTANCE_NAME* get_iname() const { return m_iname; }
    void set_iname(HDB_INSTANCE_NAME* iname) { m_iname = iname; }
    bool operator==(const HDB_NAME_GUID& other) const { return m_iname == other.m_iname; }

    // Writes or reads the reference (see above).
    void operator<<(PDB_BASE_SEGMENT& segment);

  private:
    HDB_INSTANCE_NAME* m_iname = nullptr;
};
