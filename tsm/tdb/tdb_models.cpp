// Project-database models of the timing netlist and its corners, their
// handlers and the stored form of one model.
#include "tsm/tdb/tdb_models.h"

#include <filesystem>
#include <mutex>

#include "platform/fio/fio_path.h"
#include "platform/mem/mem_initializer.h"
#include "platform/msg/msg_debug.h"
#include "platform/msg/msg_internal_error.h"
#include "platform/msg/msg_vdebug_impl.h"
#include "platform/msg/velmora_error.h"
#include "platform/pdb/pdb_archive.h"
#include "platform/pdb/kdb_service.h"
#include "platform/pdb/pdb_errc.h"
#include "platform/pdb/pdb_segment.h"
#include "tsm/tdb/tdb_corner.h"
#include "tsm/tdb/tdb_netlist.h"

namespace {

// Stores a netlist or a corner as one persistence archive and reads it back. A write narrows the
// generic model to its typed class, touches the model file and transfers m_object into the ".tdb"
// segment; a read opens the same target path, transfers the root object out and wraps it in a new
// model that owns it. Both directions share target_path_of, the segment extension and
// pdb_xfr_ptr_func<TDB_SEGMENT, T>, so a change to one has to be matched in the other. Persistence
// errors are posted and become a null model or false; other exceptions pass on to the caller.
MEM_INITIALIZER s_mem_initializer("TDB");

constexpr const char* TDB_MODELS_UNIT = "tsm/tdb/tdb_models";
constexpr const char* TDB_SEGMENT_EXTENSION = ".tdb";
// Owner and tracking case of the workaround banners of this unit.
constexpr const char* TDB_MODELS_OWNER = "timing-database team";
constexpr unsigned long long TDB_MODELS_CASE = 408113ULL;

using TDB_SEGMENT = PDB_SEGMENT_TEMPLATE<PDB_TDB_SEG_BASE>;

// The model file's full path without its extension.
std::string target_path_of(const KDB_FILE& file) {
    // Just the last extension goes, since the archive calls receive the segment extension
    // separately: "/work/./top.v2.tdb" becomes "/work/top.v2".
    std::filesystem::path path(file.get_full_path());
    path.replace_extension();
    // The error_code overload keeps absolute() from throwing a filesystem error, which the
    // handlers' catch clauses would not match. When it fails, the path is used as it was given,
    // normalised.
    std::error_code ec;
    std::filesystem::path full = std::filesystem::absolute(path, ec);
    return (ec ? path : full).lexically_normal().string();
}

// Posts a persistence error; a caught error without error object is an
// internal error.
void post_pdb_error(const VELMORA_EXCEPTION& e) {
    if (!e.get_error().m_error) MSG_INTERNAL_ERROR::report("m_error", "TDB", TDB_MODELS_UNIT, __LINE__);
    msg_post<VELMORA_ERRC>(e.get_error(), false, nullptr);
}

// An exception without an error object counts as a persistence error, so it reaches post_pdb_error
// and is reported there instead of being rethrown. The null test must stay first, because is_a is
// called on the error.
bool is_pdb_error(const VELMORA_EXCEPTION& e) { return !e.get_error().m_error || e.get_error().is_a<PDB_ERRC>(); }
bool is_invalid_path(const VELMORA_EXCEPTION& e) {
    return e.get_error().m_error && e.get_error().is_a<PDB_INVALID_PATH_ERRC>();
}

// The model of the handler's class: by the type-checking cast when its type
// is the type extension, else by its own type name (corner models, "tdbc").
template <class T>
KDB_PDB_MODEL<T>* accept_model(KDB_MODEL* model, const std::string& type_extension);

template <>
KDB_PDB_MODEL<TDB_NETLIST>* accept_model<TDB_NETLIST>(KDB_MODEL* model, const std::string& type_extension) {
    // A netlist model under another type name falls through to the dynamic_cast below, where the
    // class alone decides.
    if (model != nullptr && model->get_type() == type_extension) return kdb_pdb_model_cast_to<TDB_NETLIST>(model);
    // Corner models are cast and written from parallel tasks: one banner.
    static std::once_flag s_banner;
    std::call_once(s_banner, [] {
        MSG_HACK_WARNING("TDB", TDB_MODELS_UNIT, TDB_MODELS_OWNER, TDB_MODELS_CASE,
                         "Figure out derived-class type casting for custom handler name");
    });
    return model != nullptr ? dynamic_cast<KDB_PDB_MODEL<TDB_NETLIST>*>(model) : nullptr;
}

template <>
KDB_PDB_MODEL<TDB_CORNER>* accept_model<TDB_CORNER>(KDB_MODEL* model, const std::string& type_extension) {
    // For a corner of type "tdbc" and an extension "tdb" this test fails, and the last line passes
    // the model's own type name to the cast. The name comparison there then holds trivially and
    // the class check decides.
    if (model != nullptr && model->get_type() == type_extension) {
        return kdb_pdb_model_cast_to<TDB_CORNER>(model, type_extension);
    }
    // Corner models are cast and written from parallel tasks: one banner.
    static std::once_flag s_banner;
    std::call_once(s_banner, [] {
        MSG_HACK_WARNING("TDB", TDB_MODELS_UNIT, TDB_MODELS_OWNER, TDB_MODELS_CASE,
                         "Figure out derived-class type casting for custom handler name");
    });
    return model != nullptr ? kdb_pdb_model_cast_to<TDB_CORNER>(model, model->get_type()) : nullptr;
}

}  // namespace

std::string DBM_PDB_SEGMENT<TDB_SEGMENT>::get_full_filename(const std::string& name, const std::string& suffix) {
    return gen_generate_pdb_filename(name, suffix, nullptr) + TDB_SEGMENT_EXTENSION;
}

// Defined here, where TDB_NETLIST and TDB_CORNER are complete, so that delete runs their
// destructors. After a lender has cleared m_object, the delete does nothing.
template <class T>
KDB_PDB_MODEL<T>::~KDB_PDB_MODEL() {
    delete m_object;
    m_object = nullptr;
}

template <class T>
std::string KDB_PDB_MODEL<T>::get_pdb_type_extension() {
    // "foo" is a throwaway name: the extension is taken from a generated file name, so the type
    // name follows TDB_SEGMENT_EXTENSION if that changes.
    return FIO_PATH(DBM_PDB_SEGMENT<TDB_SEGMENT>::get_full_filename("foo", "")).extension();
}

template <>
KDB_PDB_MODEL<TDB_NETLIST>* kdb_pdb_model_cast_to<TDB_NETLIST>(KDB_MODEL* model) {
    // Computed on the first call and kept; the language makes this initialisation safe when
    // several threads arrive together.
    static const std::string s_type = KDB_PDB_MODEL<TDB_NETLIST>::get_pdb_type_extension();
    if (model == nullptr || model->get_type() != s_type) return nullptr;
    return dynamic_cast<KDB_PDB_MODEL<TDB_NETLIST>*>(model);
}

template <>
KDB_PDB_MODEL<TDB_CORNER>* kdb_pdb_model_cast_to<TDB_CORNER>(KDB_MODEL* model, const std::string& type_name) {
    // Corner models are cast and written from parallel tasks: one banner.
    static std::once_flag s_banner;
    std::call_once(s_banner, [] {
        MSG_HACK_WARNING("TDB", TDB_MODELS_UNIT, TDB_MODELS_OWNER, TDB_MODELS_CASE,
                         "Figure out derived-class type casting for custom handler name");
    });
    // Both tests are needed: the name tells a corner type from others, and the dynamic_cast guards
    // against a different model class carrying the same name.
    if (model == nullptr || model->get_type() != type_name) return nullptr;
    return dynamic_cast<KDB_PDB_MODEL<TDB_CORNER>*>(model);
}

template <class T, CLW_COMPRESSION_TYPE COMPRESSION>
KDB_MODEL* KDB_PDB_MODEL_HANDLER<T, COMPRESSION>::create_new_model(const KDB_PATH& path) {
    // The model carries the handled type name, not the extension, so a corner model is found by
    // kdb_pdb_model_cast_to under "tdbc". It has no object until the caller sets m_object.
    return new KDB_PDB_MODEL<T>(path, m_handled_type_name);
}

template <class T, CLW_COMPRESSION_TYPE COMPRESSION>
KDB_MODEL* KDB_PDB_MODEL_HANDLER<T, COMPRESSION>::read_model_from_file(const KDB_PATH& path, const KDB_FILE& file) {
    if (!file.exists()) return nullptr;
    const std::string target = target_path_of(file);
    msg_vdebug_impl(MSG_D_LEVEL_2, "KDB_PDB_MODEL_HANDLER: reading from %s", target.c_str());

    // Declared outside the try block so that the null test after the handlers can tell whether
    // there is an object to wrap.
    T* object = nullptr;
    PDB_ARCHIVE archive;
    try {
        archive.open(target.c_str());
        try {
            pdb_read_ptr(archive, "", TDB_SEGMENT_EXTENSION, &pdb_xfr_ptr_func<TDB_SEGMENT, T>, object, nullptr,
                         __FILE__, __LINE__, "TDB");
        } catch (const VELMORA_EXCEPTION& e) {
            // A path the service calls invalid holds nothing stored.
            if (!is_invalid_path(e)) throw;
            object = nullptr;
        }
        archive.close();
    } catch (const VELMORA_EXCEPTION& e) {
        if (!is_pdb_error(e)) throw;
        post_pdb_error(e);
        archive.close();
    }
    if (object == nullptr) return nullptr;
    // The new model takes ownership of the object just read and deletes it in its destructor.
    return new KDB_PDB_MODEL<T>(path, m_handled_type_name, object);
}

template <class T, CLW_COMPRESSION_TYPE COMPRESSION>
bool KDB_PDB_MODEL_HANDLER<T, COMPRESSION>::write_model_to_file(KDB_MODEL* kdb_model, const KDB_FILE& file,
                                                                bool /*bak*/) {
    KDB_PDB_MODEL<T>* model = accept_model<T>(kdb_model, m_type_extension);
    // Refused before the file is touched, so a wrong model class or a model without object leaves
    // the disk unchanged.
    if (model == nullptr || model->m_object == nullptr) return false;

    PDB_ARCHIVE archive;
    bool written = false;
    try {
        // read_model_from_file returns null unless this very file exists, while the archive is
        // opened under the path without extension.
        file.touch();
        const std::string target = target_path_of(file);
        msg_vdebug_impl(MSG_D_LEVEL_3, "KDB_PDB_MODEL_HANDLER: writing to %s", target.c_str());
        archive.open(target.c_str());
        pdb_write_ptr(archive, "", TDB_SEGMENT_EXTENSION, &pdb_xfr_ptr_func<TDB_SEGMENT, T>,
                      static_cast<const void*>(model->m_object), 32768, 3, COMPRESSION);
        // Set between the write and the close, so the handler can tell the two failures apart:
        // after a failed close the debug line is skipped, but the result is still false.
        written = true;
        archive.close();
        return true;
    } catch (const VELMORA_EXCEPTION& e) {
        if (!is_pdb_error(e)) throw;
        post_pdb_error(e);
        archive.close();
        if (!written) msg_vdebug_impl(MSG_D_LEVEL_2, "An error occurred while writing the database.");
        // A failed close loses the archive just as a failed write does.
        return false;
    }
}

// The header declares these instantiations extern and the member definitions are in this unit, so
// another object type needs its own lines here and there.
template class KDB_PDB_MODEL<TDB_NETLIST>;
template class KDB_PDB_MODEL<TDB_CORNER>;
template class KDB_PDB_MODEL_HANDLER<TDB_NETLIST, CLW_COMPRESSION_DEFAULT>;
template class KDB_PDB_MODEL_HANDLER<TDB_CORNER, CLW_COMPRESSION_DEFAULT>;
