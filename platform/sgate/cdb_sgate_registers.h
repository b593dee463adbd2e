// Register records of the synthesis-gate library that a netlist's synthesis
// information keeps (db/cdb_atom/cdb_atom_netlist_synth_info.h).
//
// - CDB_SGATE_HIGH_SPEED_REGISTER: two marks of one register, whether it is
//   the destination and whether it is the source of a high-speed transfer.
//   Synthesis keeps them in an ordered map keyed by the register's name id.
// - CDB_SGATE_COMPATIBLE_REGISTERS_INFO: where one register sits among the
//   compatible registers: its set and its chain in that set.
// - CDB_SGATE_COMPATIBLE_REGISTERS: the compatible-register record of a
//   netlist, the information of each register by its name id.
// - CDB_SGATE_MAST_REPORT: a report table of the gate library, a name and
//   rows of text cells (the same form as the atom library's report table).
//
//     CDB_SGATE_COMPATIBLE_REGISTERS* compat = new CDB_SGATE_COMPATIBLE_REGISTERS;
//     compat->set_info(reg_name_id, 3, 1);                 // set 3, chain 1
//     if (const CDB_SGATE_COMPATIBLE_REGISTERS_INFO* info = compat->find_info(reg_name_id)) ...
//
// All four are persisted through their own entries (class ids below); the
// two value records are stored as nested objects of their holders.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "platform/pdb/pdb_fwd.h"
#include "platform/pdb/pdb_object.h"

class CDB_SGATE_HIGH_SPEED_REGISTER : public PDB_OBJECT {
  public:
    unsigned m_is_high_speed_destination : 1 = 0;
    unsigned m_is_high_speed_source : 1 = 0;

    // Stored: the two marks as one-bit fields, destination first.
    void operator<<(PDB_SEGMENT_TEMPLATE<PDB_CDB_SEG_BASE>& segment);
    static const PDB_CLASS_THUNK<CDB_SGATE_HIGH_SPEED_REGISTER> s_thunk;  // class id 0x7D60AFC8
};

class CDB_SGATE_COMPATIBLE_REGISTERS_INFO : public PDB_OBJECT {
  public:
    std::int32_t set_id = -1;
    std::int32_t chain_id = -1;

    // Stored: set_id, then chain_id, each a 32-bit integer.
    void operator<<(PDB_SEGMENT_TEMPLATE<PDB_CDB_SEG_BASE>& segment);
    static const PDB_CLASS_THUNK<CDB_SGATE_COMPATIBLE_REGISTERS_INFO> s_thunk;  // class id 0xE8771F8F
};

class CDB_SGATE_COMPATIBLE_REGISTERS : public PDB_OBJECT {
  public:
    using INFO_MAP = std::map<std::uint32_t, CDB_SGATE_COMPATIBLE_REGISTERS_INFO>;

    // Records (or replaces) the set and chain of a register.
    void set_info(std::uint32_t register_name_id, std::int32_t set_id, std::int32_t chain_id);
    // The register's information; null when none was recorded.
    const CDB_SGATE_COMPATIBLE_REGISTERS_INFO* find_info(std::uint32_t register_name_id) const;
    const INFO_MAP& get_infos() const { return m_infos; }

    // Stored: the map of informations (count, then key and nested record per
    // entry in key order).
    void operator<<(PDB_SEGMENT_TEMPLATE<PDB_CDB_SEG_BASE>& segment);
    static const PDB_CLASS_THUNK<CDB_SGATE_COMPATIBLE_REGISTERS> s_thunk;  // class id 0x4C0F2E93

  private:
    INFO_MAP m_infos;
};

class CDB_SGATE_MAST_REPORT : public PDB_OBJECT {
  public:
    std::string m_name;
    std::vector<std::vector<std::string>> m_rows;

    // Stored: the name (a text string), then the rows (a collection of rows,
    // each a collection of text strings).
    void operator<<(PDB_SEGMENT_TEMPLATE<PDB_CDB_SEG_BASE>& segment);
    static const PDB_CLASS_THUNK<CDB_SGATE_MAST_REPORT> s_thunk;  // class id 0xA36558A0
};
