// Persistence archives: object graphs stored in files.
//
// Model
// -----
// A PDB_ARCHIVE is opened on a base path; each root object it holds is one
// segment stored in the file base path + name + extension (an empty name and
// ".ddb" give "<base>.ddb"). pdb_write_ptr stores the graph a root object
// reaches, pdb_read_ptr reads it back as new objects made through the classes'
// persistence entries. Both run the archive's root transfer function, which
// names the root's class on the segment and transfers the root pointer;
// pdb_xfr_ptr_func<SEG, T> is that function for a root of class T.
//
//     PDB_ARCHIVE archive;
//     archive.open("/work/db/top");                         // top.cdb below
//     pdb_write_ptr(archive, "", ".cdb", &pdb_xfr_ptr_func<PDB_SEGMENT_TEMPLATE<PDB_CDB_SEG_BASE>, NETLIST>,
//                   netlist, 32768, 3, CLW_COMPRESSION_DEFAULT);
//     NETLIST* copy = nullptr;
//     pdb_read_ptr(archive, "", ".cdb", &pdb_xfr_ptr_func<PDB_SEGMENT_TEMPLATE<PDB_CDB_SEG_BASE>, NETLIST>,
//                  copy, nullptr, __FILE__, __LINE__, "CDB_ATOM");
//     archive.close();
//
// Storage: CLW_COMPRESSION_NONE stores the stream plain; CLW_COMPRESSION_LZMA
// compresses it with LZMA at the preset `level` (0 to 9, negative for
// liblzma's default 6); CLW_COMPRESSION_DEFAULT does the same unless the
// setting `disable_lzma_compression` is on. pdb_write_ptr_liblzma compresses
// with the caller's multithreaded encoder options. `buffer_size` is a hint
// the stand-in does not need. When the setting `pdb_record_transfer_kinds` is
// on, written archives record every transfer's kind (platform/pdb/pdb_segment.h).
// Any build reads every archive (platform/pdb/pdb_file.h gives the layout).
// Reading a compressed archive of a large stream decompresses it on a thread
// of the call while the segment reads the bytes that have arrived; a small
// one is decompressed on the caller's thread first.
//
// Failures are VELMORA_EXCEPTIONs with PDB_ERRC errors (platform/pdb/pdb_errc.h):
// a missing file or directory is PDB_INVALID_PATH_ERRC; a damaged, truncated
// or foreign archive, or one that stores what the reader does not read, is
// "corrupt". A write replaces the file only once the whole archive is
// written; a failed read leaves the pointer null and releases what it had
// made of the root.
#pragma once

#include <lzma.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/gen/ktl_ctti.h"
#include "platform/msg/msg_internal_error.h"
#include "platform/pdb/pdb_errc.h"
#include "platform/pdb/pdb_fwd.h"
#include "platform/pdb/pdb_segment.h"

class PDB_ARCHIVE {
  public:
    PDB_ARCHIVE() = default;
    ~PDB_ARCHIVE() { close(); }
    PDB_ARCHIVE(const PDB_ARCHIVE&) = delete;
    PDB_ARCHIVE& operator=(const PDB_ARCHIVE&) = delete;

    // Opens the archive on a base path (reopening replaces it). An empty path
    // prepares the archive, which stores nothing until opened on a path. A
    // null path, or one whose directory does not exist, is PDB_INVALID_PATH_ERRC.
    void open(const char* base_path);
    // Closes the archive; closing a closed archive does nothing.
    void close();
    bool is_open() const { return m_open; }
    const std::string& get_base_path() const { return m_base_path; }

  private:
    std::string m_base_path;
    bool m_open = false;
};

// Stores the graph reached from `object` as the segment `name` + `extension`.
void pdb_write_ptr(PDB_ARCHIVE& archive, const char* name, const char* extension, PDB_XFR_PTR_FUNC xfr,
                   const void* object, unsigned buffer_size, int level, CLW_COMPRESSION_TYPE compression);
// The same, given the address of the root pointer.
template <class T>
void pdb_write_ptr(PDB_ARCHIVE& archive, const char* name, const char* extension, PDB_XFR_PTR_FUNC xfr,
                   T* const* root_pointer, unsigned buffer_size, int level, CLW_COMPRESSION_TYPE compression) {
    pdb_write_ptr(archive, name, extension, xfr, static_cast<const void*>(*root_pointer), buffer_size, level,
                  compression);
}
// The same, compressed by liblzma's multithreaded encoder with `options`.
void pdb_write_ptr_liblzma(PDB_ARCHIVE& archive, const char* name, const char* extension, PDB_XFR_PTR_FUNC xfr,
                           const void* object, const lzma_mt& options);

// Reads the segment `name` + `extension` and sets `pointer` to its root
// object (objects from `chunk_alloc` when one is given); null when the read
// fails. `source_file`, `source_line` and `module_tag` are the caller's
// position, taken as the call sites give them; the stand-in's messages name
// the archive and the member instead.
void pdb_read_ptr(PDB_ARCHIVE& archive, const char* name, const char* extension, PDB_XFR_PTR_FUNC xfr, void*& pointer,
                  MEM_UTILS_CHUNK_ALLOC* chunk_alloc = nullptr, const char* source_file = nullptr, int source_line = 0,
                  const char* module_tag = nullptr);
template <class T>
void pdb_read_ptr(PDB_ARCHIVE& archive, const char* name, const char* extension, PDB_XFR_PTR_FUNC xfr, T*& pointer,
                  MEM_UTILS_CHUNK_ALLOC* chunk_alloc = nullptr, const char* source_file = nullptr, int source_line = 0,
                  const char* module_tag = nullptr) {
    pointer = nullptr;
    void* p = nullptr;
    pdb_read_ptr(archive, name, extension, xfr, p, chunk_alloc, source_file, source_line, module_tag);
    pointer = static_cast<T*>(p);
}
// The same, given the address of the root pointer.
template <class T>
void pdb_read_ptr(PDB_ARCHIVE& archive, const char* name, const char* extension, PDB_XFR_PTR_FUNC xfr, T** root_pointer,
                  MEM_UTILS_CHUNK_ALLOC* chunk_alloc = nullptr, const char* source_file = nullptr, int source_line = 0,
                  const char* module_tag = nullptr) {
    pdb_read_ptr(archive, name, extension, xfr, *root_pointer, chunk_alloc, source_file, source_line, module_tag);
}

// A segment's file as pdb_read_ptr reads it: its bytes, and the CRC-32 of
// the stored bytes when it was computed while they were read.
struct PDB_SEGMENT_FILE {
    std::string path;
    std::vector<std::uint8_t> bytes;
    bool crc_known = false;
    std::uint32_t stored_crc = 0;
};
// Reads the file of segment `name` + `extension`, with pdb_read_ptr's
// failures for a file that cannot be read; the bytes are not checked yet.
PDB_SEGMENT_FILE pdb_read_segment_file(PDB_ARCHIVE& archive, const char* name, const char* extension);
// pdb_read_ptr of a segment file already read (the file's bytes are taken).
void pdb_read_ptr(PDB_SEGMENT_FILE&& file, PDB_XFR_PTR_FUNC xfr, void*& pointer,
                  MEM_UTILS_CHUNK_ALLOC* chunk_alloc = nullptr);

// The root transfer of an archive whose root is a T: records T's name as the
// segment's root type name (which must not be set yet) and transfers the root
// pointer as the member "ptr" with T's entry T::s_thunk.
template <class SEG, class T>
void pdb_xfr_ptr_func(PDB_BASE_SEGMENT& segment, void*& pointer) {
    static const std::string_view name = KTL::CTTI::type_id<T>().view();
    if (name.empty()) MSG_INTERNAL_ERROR::report("!name.empty()", "PDB", "h/pdb_archive_sys", __LINE__);
    if (!segment.m_root_type_name.empty()) {
        MSG_INTERNAL_ERROR::report("m_root_type_name.empty()", "PDB", "h/pdb_archive_sys", __LINE__);
    }
    segment.m_root_type_name = std::string(name);
    SEG& seg = segment.as<SEG>();
    seg.set_member("ptr", __LINE__);
    seg.xfr_ptr(pointer, T::s_thunk);
}
