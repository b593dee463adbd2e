// CDB_ATOM_HIERARCHY: the hierarchy record of the atom netlist, a
// configurable object over the platform's hierarchy base.
//
// Its data are the base's (name id, parent, children); it answers the
// configurable-object interface with the base's answers after checking the
// key ranges, and adds one pointer of its own that is null for its whole
// life and never stored. Records are made by the persistence entry when a
// stored record is read.
#pragma once

#include "db/cdb_atom/cdb_atom_fwd.h"
#include "platform/pdb/cdb_hierarchy_base.h"

class CDB_ATOM_HIERARCHY : public CDB_HIERARCHY_BASE {
  public:
    CDB_ATOM_HIERARCHY() = default;
    ~CDB_ATOM_HIERARCHY() override;

    void serialize(PDB_SEGMENT& segment) override;
    const PDB_VIRTUAL_THUNK_INFO* pdb_thunk_info() const override;
    const void* pdb_this_ptr() const override { return this; }
    CGA_OBJTYPE_ENUM cga_object_type() const override { return CGA_OBJTYPE_CDB_ATOM_HIERARCHY; }

    bool get_bool_data(CGA_OBJECT_BOOL_DATA_ENUM key, bool* value) const override;
    bool set_bool_data(CGA_OBJECT_BOOL_DATA_ENUM key, bool value) override;
    bool get_hdbid_data(CGA_OBJECT_HDBID_DATA_ENUM key, unsigned* value) const override;
    bool set_hdbid_data(CGA_OBJECT_HDBID_DATA_ENUM key, unsigned value) override;
    bool get_int_data(CGA_OBJECT_INT_DATA_ENUM key, int* value) const override;
    bool set_int_data(CGA_OBJECT_INT_DATA_ENUM key, int value) override;
    bool get_uint_data(CGA_OBJECT_UINT_DATA_ENUM key, unsigned* value) const override;
    bool set_uint_data(CGA_OBJECT_UINT_DATA_ENUM key, unsigned value) override;
    bool get_objptr_data(CGA_OBJECT_OBJPTR_DATA_ENUM key, CGA_OBJECT** value) const override;
    bool set_objptr_data(CGA_OBJECT_OBJPTR_DATA_ENUM key, CGA_OBJECT* value) override;
    bool get_cga_objtype_enum(CGA_OBJECT_OBJPTR_DATA_ENUM key, CGA_OBJTYPE_ENUM* type) const override;
    bool get_objptr_vec_data(CGA_OBJECT_OBJPTR_VEC_DATA_ENUM key, int index, CGA_OBJECT** value) const override;
    bool set_objptr_vec_data(CGA_OBJECT_OBJPTR_VEC_DATA_ENUM key, int index, CGA_OBJECT* value) override;
    bool size_of_objptr_vec(CGA_OBJECT_OBJPTR_VEC_DATA_ENUM key, int* size) const override;
    bool get_cga_objtype_enum(CGA_OBJECT_OBJPTR_VEC_DATA_ENUM key, CGA_OBJTYPE_ENUM* type) const override;
    bool init_objptr_vec(CGA_OBJECT_OBJPTR_VEC_DATA_ENUM key, int size) override;

    // The record's persistence entry (registered by the atom persistence).
    static const PDB_CLASS_THUNK<CDB_ATOM_HIERARCHY> s_thunk;
    // The stored form: the hierarchy base part (cdb_atom_netlist_pdb.cpp).
    void operator<<(PDB_SEGMENT_TEMPLATE<PDB_CDB_SEG_BASE>& segment);

  private:
    void* m_reserved = nullptr;
};
