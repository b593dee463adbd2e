// Project-database models of a timing netlist and of its timing corners.
//
// Model
// -----
// KDB_PDB_MODEL<TDB_NETLIST> and KDB_PDB_MODEL<TDB_CORNER> are models
// (platform/pdb/kdb_model.h) that carry one object, m_object, and own it: the
// model's destructor deletes it. Whoever lends an object to a model (a corner
// write lends the netlist's corner) clears m_object before the model goes.
//
// Their handlers, KDB_PDB_MODEL_HANDLER<T, (CLW_COMPRESSION_TYPE)5>, hold the
// handled-type name and the type extension: both "tdb" for the netlist,
// "tdbc" and "tdb" for a corner. A model is stored as one persistence archive
// at the model file's path without extension, holding one segment ".tdb"
// whose root object is the netlist or the corner.
//
//     KDB_PDB_MODEL_HANDLER<TDB_NETLIST, (CLW_COMPRESSION_TYPE)5> handler(ext, ext);
//     KDB_MODEL* model = handler.create_new_model(path);
//     kdb_pdb_model_cast_to<TDB_NETLIST>(model)->m_object = netlist;
//     handler.write_model_to_file(model, KDB_FILE(file), false);
//     KDB_MODEL* copy = handler.read_model_from_file(path, KDB_FILE(file));   // null: nothing stored
//
// A missing file, or a stored path the persistence service calls invalid,
// reads as nothing stored; a damaged, truncated or foreign archive is posted
// as a persistence error and reads as no model.
#pragma once

#include <string>

#include "platform/pdb/kdb_model.h"
#include "platform/pdb/kdb_model_handler.h"
#include "platform/pdb/pdb_fwd.h"
#include "tsm/tdb/tdb_fwd.h"

class TDB_CORNER;

template <class SEG>
class DBM_PDB_SEGMENT;

// The segment file name of a timing archive.
template <>
class DBM_PDB_SEGMENT<PDB_SEGMENT_TEMPLATE<PDB_TDB_SEG_BASE>> {
  public:
    // The archive name of (name, suffix) with the segment extension ".tdb".
    static std::string get_full_filename(const std::string& name, const std::string& suffix);
};

template <class T>
class KDB_PDB_MODEL : public KDB_MODEL {
  public:
    KDB_PDB_MODEL(const KDB_PATH& path, const std::string& type, T* object = nullptr)
        : KDB_MODEL(path, type), m_object(object) {}
    ~KDB_PDB_MODEL() override;

    // The file extension of a timing archive ("tdb"), for both model classes.
    static std::string get_pdb_type_extension();

    T* m_object;
};

template <class T, CLW_COMPRESSION_TYPE COMPRESSION>
class KDB_PDB_MODEL_HANDLER : public KDB_MODEL_HANDLER {
  public:
    KDB_PDB_MODEL_HANDLER(std::string handled_type_name, std::string type_extension)
        : m_handled_type_name(std::move(handled_type_name)), m_type_extension(std::move(type_extension)) {}
    ~KDB_PDB_MODEL_HANDLER() override = default;

    const std::string& name_of_handled_type() const override { return m_handled_type_name; }
    const std::string& get_type_extension() const override { return m_type_extension; }
    // A model without object, of the handled type.
    KDB_MODEL* create_new_model(const KDB_PATH& path) override;
    // The model read, or null (nothing stored, or an error that was posted).
    KDB_MODEL* read_model_from_file(const KDB_PATH& path, const KDB_FILE& file) override;
    // True when the model's object was written; `bak` is not used.
    bool write_model_to_file(KDB_MODEL* model, const KDB_FILE& file, bool bak) override;

  private:
    std::string m_handled_type_name;
    std::string m_type_extension;
};

// The typed model, or null: a netlist model is one whose type is the netlist
// type extension; a corner model one whose type is `type_name`.
template <class T>
KDB_PDB_MODEL<T>* kdb_pdb_model_cast_to(KDB_MODEL* model);
template <class T>
KDB_PDB_MODEL<T>* kdb_pdb_model_cast_to(KDB_MODEL* model, const std::string& type_name);

template <>
KDB_PDB_MODEL<TDB_NETLIST>* kdb_pdb_model_cast_to<TDB_NETLIST>(KDB_MODEL* model);
template <>
KDB_PDB_MODEL<TDB_CORNER>* kdb_pdb_model_cast_to<TDB_CORNER>(KDB_MODEL* model, const std::string& type_name);

extern template class KDB_PDB_MODEL<TDB_NETLIST>;
extern template class KDB_PDB_MODEL<TDB_CORNER>;
extern template class KDB_PDB_MODEL_HANDLER<TDB_NETLIST, CLW_COMPRESSION_DEFAULT>;
extern template class KDB_PDB_MODEL_HANDLER<TDB_CORNER, CLW_COMPRESSION_DEFAULT>;
