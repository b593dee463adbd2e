// The project-database model that carries an atom netlist (or another
// database object). It owns its object: destroying the model destroys the
// object. A netlist that knows its model (CDB_ATOM_NETLIST::set_kdb_model)
// is modifiable only while the model is not read-only.
//
//     KDB_PATH path;
//     path.set_name("atom_netlist");
//     auto* netlist = new CDB_ATOM_NETLIST;
//     CDB_ATOM_KDB_MODEL model(path, "cdb", "", netlist);
//     netlist->set_kdb_model(&model);
//     model.set_read_only(true);        // netlist->is_modifiable() is now false
//
// The model is stored as a plain KDB_MODEL (its header); the operations
// below forward to the base.
#pragma once

#include <string>

#include "platform/pdb/cga_object.h"
#include "platform/pdb/kdb_model.h"

class CDB_ATOM_KDB_MODEL : public KDB_MODEL {
  public:
    CDB_ATOM_KDB_MODEL() = default;
    // `object` (may be null) becomes owned by the model.
    CDB_ATOM_KDB_MODEL(KDB_PATH path, std::string type, std::string signature = std::string(),
                       CGA_OBJECT* object = nullptr)
        : KDB_MODEL(std::move(path), std::move(type), std::move(signature)), m_object(object) {}
    // Deletes the owned object.
    ~CDB_ATOM_KDB_MODEL() override;

    CGA_OBJECT* get_object() const { return m_object; }

    void serialize(PDB_SEGMENT& segment) override { KDB_MODEL::serialize(segment); }
    const PDB_VIRTUAL_THUNK_INFO* pdb_thunk_info() const override { return KDB_MODEL::pdb_thunk_info(); }
    const void* pdb_this_ptr() const override { return this; }
    const KDB_PATH& get_path() const override { return KDB_MODEL::get_path(); }
    const std::string& get_name() const override { return KDB_MODEL::get_name(); }
    const std::string& get_type() const override { return KDB_MODEL::get_type(); }
    const std::string& get_signature() const override { return KDB_MODEL::get_signature(); }
    bool is_read_only() const override { return KDB_MODEL::is_read_only(); }
    void set_path(const KDB_PATH& path) override { KDB_MODEL::set_path(path); }
    void set_read_only(bool read_only) override { KDB_MODEL::set_read_only(read_only); }

  private:
    CGA_OBJECT* m_object = nullptr;
};
