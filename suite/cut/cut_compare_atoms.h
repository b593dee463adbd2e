// Atom comparison: whether two or more atoms are alike parameter by
// parameter. A subclass narrows the comparison by answering false for the
// parameters (or input ports) that may differ; the base lets every one take
// part.
//
//     class MY_COMPARATOR : public CUT_COMPARE_ATOMS { ... is_valid_for_compare overrides ... };
//
// Header-only: it reads atoms, so the core platform library does not link
// the atom netlist.
#pragma once

#include <string>
#include <vector>

#include "db/cdb_atom/cdb_atom_node.h"
#include "platform/cga/cga_interface.h"
#include "platform/dev/dbs_translator.h"

class CUT_MSGR;

// What a port comparison looks at.
enum CUT_COMPARE_CHECK_TYPE : int { CUT_COMPARE_CHECK_CONNECTIVITY = 0, CUT_COMPARE_CHECK_SETTINGS = 1 };

class CUT_COMPARE_ATOMS {
  public:
    // `debug_setting` names the on/off setting of the comparison's debug
    // lines; the texts head the lines of a report (null: none).
    CUT_COMPARE_ATOMS(const char* debug_setting, const char* text1, const char* text2, const char* text3,
                      const char* text4, const char* text5)
        : m_debug_setting(debug_setting != nullptr ? debug_setting : "") {
        for (const char* text : {text1, text2, text3, text4, text5}) m_texts.emplace_back(text != nullptr ? text : "");
    }
    virtual ~CUT_COMPARE_ATOMS() = default;

    virtual bool is_valid_for_compare(CDB_ATOM_TYPE, CGA_BITVEC_DATA_ENUM) { return true; }
    virtual bool is_valid_for_compare(CDB_ATOM_TYPE, CGA_BOOL_DATA_ENUM) { return true; }
    virtual bool is_valid_for_compare(CDB_ATOM_TYPE, CGA_ENUM_DATA_ENUM) { return true; }
    virtual bool is_valid_for_compare(CDB_ATOM_TYPE, CGA_INT_DATA_ENUM) { return true; }
    virtual bool is_valid_for_compare(CDB_ATOM_TYPE, CGA_STRING_DATA_ENUM) { return true; }
    virtual bool is_valid_for_compare(CDB_ATOM_TYPE, CGA_TIME_DATA_ENUM) { return true; }
    virtual bool is_valid_for_compare(CDB_ATOM_TYPE, CGA_UINT_DATA_ENUM) { return true; }
    virtual bool is_valid_for_compare(CDB_ATOM_TYPE, DB_INPUT_PORT_TYPE, unsigned short, CUT_COMPARE_CHECK_TYPE) {
        return true;
    }
    virtual bool are_atoms_equivalent_custom(std::vector<CDB_ATOM_NODE*>&, CUT_MSGR*) { return true; }

    const std::string& get_debug_setting() const { return m_debug_setting; }

  protected:
    DBS_TRANSLATOR m_translator;

  private:
    std::string m_debug_setting;
    std::vector<std::string> m_texts;
};
