// Forward declarations of the persistence service (platform/pdb): the
// persisted base classes, the persistence entries, the segments and archives,
// the chunk allocator, the configurable-object interface and the
// project-database model classes.
#pragma once

#include <cstdint>

class PDB_OBJECT_BASE;
class PDB_OBJECT;
class PDB_VIRTUAL_OBJECT_BASE;
class PDB_VIRTUAL_OBJECT;

class PDB_VIRTUAL_THUNK_INFO;
class PDB_THUNK_INFO;
template <class T>
class PDB_CLASS_THUNK;
template <class T>
class PDB_ABSTRACT_CLASS_THUNK;
template <class C, class SEG>
class PDB_STL_CLASS_THUNK;

class PDB_BASE_SEGMENT;
template <class BASE>
class PDB_SEGMENT_TEMPLATE;
class PDB_SEGMENT;
class PDB_USER_CLASS_INFO_BASE;
// The database kinds a segment is seen as (each serialiser names the one it
// was written for; every segment is all of them).
struct PDB_CDB_SEG_BASE;
struct PDB_ANY_SEG_BASE;
struct PDB_TDB_SEG_BASE;
struct PDB_DDB_SEG_BASE;
struct PDB_AMM_SEG_BASE;

class PDB_ARCHIVE;
class PDB_ERRC;
class PDB_INVALID_PATH_ERRC;

class MEM_UTILS_CHUNK_ALLOC;

class CGA_OBJECT;
class CDB_HIERARCHY_BASE;

class KDB_PATH;
class KDB_MODEL_HEADER;
class KDB_MODEL;

// The root transfer of an archive: transfers the root object's pointer on the
// segment (writing: the object it designates; reading: the object made for it).
using PDB_XFR_PTR_FUNC = void (*)(PDB_BASE_SEGMENT& segment, void*& pointer);

// How pdb_write_ptr stores an archive (platform/pdb/pdb_archive.h).
enum CLW_COMPRESSION_TYPE : int {
    CLW_COMPRESSION_NONE = 0,     // stored as is
    CLW_COMPRESSION_LZMA = 2,     // LZMA (xz), the level is the preset
    CLW_COMPRESSION_DEFAULT = 5,  // LZMA unless the setting disable_lzma_compression is on
};
