// The hierarchy record base: one level of a design's hierarchy as a
// configurable object.
//
// A CDB_HIERARCHY_BASE names its level by an instance-name id and links to
// its parent level and its child levels (none owned). Its keyed members:
//
//   hdbid key 0        the level's instance-name id (0: none)
//   objptr key 0       the parent level (a CDB_HIERARCHY_BASE, else stored as null)
//   objptr_vec key 0   the child levels (each a CDB_HIERARCHY_BASE, else null)
//
// Other keys in range answer false; keys out of range are internal errors
// (module "PDB"). Vector indices outside the vector answer false.
//
//     struct LEVEL : CDB_HIERARCHY_BASE { ... persistence ... };
//     LEVEL top, child;
//     child.set_objptr_data(static_cast<CGA_OBJECT_OBJPTR_DATA_ENUM>(0), &top);
//     top.init_objptr_vec(static_cast<CGA_OBJECT_OBJPTR_VEC_DATA_ENUM>(0), 1);
//     top.set_objptr_vec_data(static_cast<CGA_OBJECT_OBJPTR_VEC_DATA_ENUM>(0), 0, &child);
//
// The class is abstract: a concrete hierarchy record supplies the three
// persistence operations, and its serialiser stores this base's part first
// (CDB_HIERARCHY_BASE::operator<<): a nested object of the base's entry
// holding the CGA_OBJECT part, "m_name_id" (32-bit), "m_parent" (a
// reference) and "m_children" (a collection of references).
#pragma once

#include <vector>

#include "platform/pdb/cga_object.h"

class CDB_HIERARCHY_BASE : public CGA_OBJECT {
  public:
    CDB_HIERARCHY_BASE() = default;
    ~CDB_HIERARCHY_BASE() override;

    CGA_OBJTYPE_ENUM cga_object_type() const override { return CGA_OBJTYPE_CDB_HIERARCHY_BASE; }
    // The persisted base part of a hierarchy record.
    void operator<<(PDB_BASE_SEGMENT& segment);
    static const PDB_ABSTRACT_CLASS_THUNK<CDB_HIERARCHY_BASE> s_thunk;
    // No name, no parent, no children.
    void reset_to_default() override;

    bool get_hdbid_data(CGA_OBJECT_HDBID_DATA_ENUM key, unsigned* value) const override;
    bool set_hdbid_data(CGA_OBJECT_HDBID_DATA_ENUM key, unsigned value) override;

    bool get_objptr_data(CGA_OBJECT_OBJPTR_DATA_ENUM key, CGA_OBJECT** value) const override;
    bool set_objptr_data(CGA_OBJECT_OBJPTR_DATA_ENUM key, CGA_OBJECT* value) override;
    bool get_cga_objtype_enum(CGA_OBJECT_OBJPTR_DATA_ENUM key, CGA_OBJTYPE_ENUM* type) const override;

    bool get_objptr_vec_data(CGA_OBJECT_OBJPTR_VEC_DATA_ENUM key, int index, CGA_OBJECT** value) const override;
    bool set_objptr_vec_data(CGA_OBJECT_OBJPTR_VEC_DATA_ENUM key, int index, CGA_OBJECT* value) override;
    bool size_of_objptr_vec(CGA_OBJECT_OBJPTR_VEC_DATA_ENUM key, int* size) const override;
    bool get_cga_objtype_enum(CGA_OBJECT_OBJPTR_VEC_DATA_ENUM key, CGA_OBJTYPE_ENUM* type) const override;
    bool init_objptr_vec(CGA_OBJECT_OBJPTR_VEC_DATA_ENUM key, int size) override;

    // The same members by name.
    unsigned get_name_id() const { return m_name_id; }
    void set_name_id(unsigned name_id) { m_name_id = name_id; }
    CDB_HIERARCHY_BASE* get_parent() const { return m_parent; }
    void set_parent(CDB_HIERARCHY_BASE* parent) { m_parent = parent; }
    const std::vector<CDB_HIERARCHY_BASE*>& get_children() const { return m_children; }
    void add_child(CDB_HIERARCHY_BASE* child) { m_children.push_back(child); }

  private:
    unsigned m_name_id = 0;
    CDB_HIERARCHY_BASE* m_parent = nullptr;
    std::vector<CDB_HIERARCHY_BASE*> m_children;
};
