// Templates of the timing-builder utilities (included by tbld_utils.h).
#pragma once

#include <fstream>
#include <memory>
#include <string>

#include "platform/thr/thr.h"

#include "ddb/tbld/tbld_check.h"
#include "platform/msg/msg_vdebug_impl.h"
#include "platform/pdb/pdb_archive.h"
#include "platform/pdb/pdb_segment.h"

namespace TBLD_UTILS {

using TBLD_SEGMENT = PDB_SEGMENT_TEMPLATE<PDB_DDB_SEG_BASE>;

template <class DUMP>
void write_dump_file(const std::string& path, DUMP&& dump) {
    msg_vdebug_impl(MSG_D_LEVEL_2, "Dumping result file to %s...", path.c_str());
    std::ofstream out(path, std::ios::out | std::ios::trunc);
    if (!out.is_open()) TBLD_FAIL_IN("ddb/tbld/tbld_utils", "Couldn't open output file " + path + "!");
    dump(out);
    out.close();
    msg_vdebug_impl(MSG_D_LEVEL_2, "Finished dumping result file!");
}

// The archive's base path: the path without a final ".ddb" (exact, case-sensitive).
inline std::string archive_base_path(const std::string& path) {
    const std::string::size_type dot = path.rfind('.');
    if (dot != std::string::npos && path.compare(dot, std::string::npos, ".ddb") == 0) return path.substr(0, dot);
    return path;
}

template <class T>
void read_ddb(T*& object, const std::string& path) {
    if (path.empty()) TBLD_FAIL_IN("ddb/tbld/tbld_utils", "PDB filename not specified");
    delete object;
    object = nullptr;
    PDB_ARCHIVE archive;
    archive.open(archive_base_path(path).c_str());
    pdb_read_ptr(archive, "", ".ddb", &pdb_xfr_ptr_func<TBLD_SEGMENT, T>, object, nullptr, __FILE__, __LINE__, "TBLD");
    archive.close();
}

template <class T>
std::unique_ptr<T> read_root(const std::string& path, const char* unit, int line) {
    T* read = nullptr;
    read_ddb(read, path);
    if (read == nullptr) MSG_INTERNAL_ERROR::report("pdb_result", TBLD_MODULE_TAG, unit, line);
    return std::unique_ptr<T>(read);
}

template <class T>
void write_ddb(const T& object, const std::string& path) {
    PDB_ARCHIVE archive;
    archive.open(path.c_str());
    pdb_write_ptr(archive, "", ".ddb", &pdb_xfr_ptr_func<TBLD_SEGMENT, T>, static_cast<const void*>(&object), 0, 9,
                  static_cast<CLW_COMPRESSION_TYPE>(0));
    archive.close();
}

// The single-slot instance cache of the three classes: under `mutex`, the
// slot's instance when it was made for `arg`, else a new T(arg) that takes the
// slot. A constructor that throws leaves the slot as it was.
template <class T, class ARG>
std::shared_ptr<T> obtain_slot_instance(std::shared_ptr<T>& slot, THR_MUTEX* mutex, ARG arg,
                                        ARG (T::*made_for)() const) {
    thr_mutex_lock(mutex);
    struct UNLOCK {
        THR_MUTEX* m_mutex;
        ~UNLOCK() { thr_mutex_unlock(m_mutex); }
    } unlock{mutex};
    if (!slot || ((*slot).*made_for)() != arg) {
        std::shared_ptr<T> built = std::make_shared<T>(arg);
        slot = std::move(built);
    }
    return slot;
}

}  // namespace TBLD_UTILS
