// FAM_RAM_ATOM: the memory atom of the synthetic device family, a RAM block
// (or a RAM built from logic cells, a "LUT RAM") whose contents come from a
// memory-initialisation file.
//
// Model
// -----
// A RAM atom knows the memory-initialisation file it was compiled with, as
// the design named it (a name relative to the project directory, or an
// absolute path), and the contents it holds (the file's bytes as last taken).
// When it is offered a file (on_reconfig with a CDB_RECONFIG_INFO of kind 0)
// it resolves its own file name against the request's project directory;
// when that is the offered file's full path it reads the file, keeps its
// bytes, records MIF_USED and answers true; a file it does not use is
// MIF_NOT_USED and false; a file it uses but cannot read is MIF_USED and
// false (the old contents stay).
//
// The answer depends only on the two full paths, so a caller that offers many
// files to many atoms can resolve each atom's file once
// (get_mif_file_fullpath), normalise each offered file once, and offer a file
// only to the atoms whose full path it is (take_offer with both paths); the
// atoms of a class that derives from this one may answer otherwise
// (fam_ram_atom_answering_by_path tells them apart) and get every offer.
//
//     auto* ram = new FAM_RAM_ATOM(false, "rom.mif");   // a RAM block
//     netlist.add_node(ram);
//     CDB_RECONFIG_INFO info(FIO_PATH(dir, "rom.mif").fullpath(), FIO_PATH(dir), netlist.get_namespace());
//     if (ram->on_reconfig(&info)) use(ram->get_init_contents());
//
// The atom is persisted with the atom netlist (its own persistence entry,
// registered when this library loads), so that a stored netlist holding RAM
// atoms reads back in any program that links this library.
#pragma once

#include <string>

#include "db/cdb_atom/cdb_atom_node.h"
#include "db/cdb_atom/cdb_atom_pdb.h"
#include "suite/fam/cdb_reconfig_info.h"
#include "platform/pdb/pdb_thunk.h"

class FAM_RAM_ATOM : public CDB_ATOM_NODE {
  public:
    // The atom as read back from storage.
    FAM_RAM_ATOM();
    // A RAM block (`is_lutram` false) or a LUT RAM with its file name.
    FAM_RAM_ATOM(bool is_lutram, std::string mif_file);

    CDB_ATOM_NODE_USING_PORT_QUERIES_BY_SYMBOL

    std::string const& get_mif_file() const { return m_mif_file; }
    void set_mif_file(std::string mif_file) { m_mif_file = std::move(mif_file); }
    // The bytes of the file as last taken; empty before.
    std::string const& get_init_contents() const { return m_init_contents; }

    // ---- the atom's virtual operations
    void serialize(PDB_SEGMENT& segment) override;
    const PDB_VIRTUAL_THUNK_INFO* pdb_thunk_info() const override;
    const void* pdb_this_ptr() const override;
    void clone_node(MEM_SEGMENT* segment, CDB_ATOM_NODE** result, CDB_NET_NODE::CLONE_TYPE clone_type) override;
    bool is_active_high(DB_INPUT_PORT_TYPE type) const override;
    bool has_tie_off_vcc(DB_INPUT_PORT_TYPE type) const override;
    bool has_tie_off_gnd(DB_INPUT_PORT_TYPE type) const override;
    bool has_programmable_invert(DB_INPUT_PORT_TYPE type) const override;
    bool floats_high(DB_INPUT_PORT_TYPE type) const override;
    bool float_has_programmable_invert(DB_INPUT_PORT_TYPE type) const override;
    bool is_observable(DB_OUTPUT_PORT_TYPE type) const override;
    CDB_ATOM_TYPE get_atom_type() const override;
    CDB_ATOM_BASIC_TYPE get_basic_type() const override;
    CDB_ATOM_OTERM* get_preferred_oterm() override;
    void accept_visitor(CDB_ATOM_VISITOR* visitor) override;
    const ATOM_BITS& get_legal_bits() const override;
    bool is_ram() const override { return !m_is_lutram; }
    bool is_lutram() const override { return m_is_lutram; }
    bool on_reconfig(CDB_RECONFIG_INFO* info) override;

    // The full path of the atom's file resolved against `project_dir`
    // (FIO_PATH::fullpath()); empty when the atom names no file.
    std::string get_mif_file_fullpath(FIO_PATH const& project_dir) const;
    // on_reconfig's answer to a memory-initialisation request, given the
    // atom's full path for the request's project directory and the offered
    // file's full path, both already normalised (FIO_PATH::fullpath()).
    bool take_offer(CDB_RECONFIG_INFO* info, std::string const& own_fullpath, std::string const& offered_fullpath);

    // The stored form: the atom part, then the file name, the contents and the kind.
    void operator<<(PDB_SEGMENT_TEMPLATE<PDB_CDB_SEG_BASE>& segment);
    static const PDB_CLASS_THUNK<FAM_RAM_ATOM> s_thunk;

  private:
    bool m_is_lutram = false;
    std::string m_mif_file;
    std::string m_init_contents;
};

// `atom` when it is a FAM_RAM_ATOM itself (not of a derived class), whose
// answer to an offered file is the comparison of full paths above; else null.
FAM_RAM_ATOM* fam_ram_atom_answering_by_path(CDB_ATOM_NODE* atom);
