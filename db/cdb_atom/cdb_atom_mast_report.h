// CDB_ATOM_MAST_REPORT: a small report table that synthesis keeps with a
// netlist's synthesis information: a table name and rows of text cells.
//
//     CDB_ATOM_MAST_REPORT* table = new CDB_ATOM_MAST_REPORT;
//     table->m_name = "Registers Removed";
//     table->m_rows.push_back({"reg_a", "stuck at GND"});
//     info.set_mast_report_table(table);          // the information owns it
//
// Stored form: the name (a text string), then the rows (a collection of
// rows, each a collection of text strings).
#pragma once

#include <string>
#include <vector>

#include "platform/pdb/pdb_fwd.h"
#include "platform/pdb/pdb_object.h"

class CDB_ATOM_MAST_REPORT : public PDB_OBJECT {
  public:
    std::string m_name;
    std::vector<std::vector<std::string>> m_rows;

    void operator<<(PDB_SEGMENT_TEMPLATE<PDB_CDB_SEG_BASE>& segment);
    static const PDB_CLASS_THUNK<CDB_ATOM_MAST_REPORT> s_thunk;
};
