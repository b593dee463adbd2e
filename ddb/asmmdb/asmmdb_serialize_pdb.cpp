// The project-database form: the hook, the root's serialiser and the factory.
#include "ddb/asmmdb/asmmdb_serialize_pdb.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <iostream>
#include <string>

#include "ddb/asmmdb/asmmdb_check.h"
#include "ddb/asmmdb/asmmdb_msgs.h"
#include "ddb/asmmdb/asmmdb_transport.h"
#include "platform/fio/fio_file_system.h"
#include "platform/fio/fio_open.h"
#include "platform/pdb/pdb_file_check.h"
#include "platform/fio/fio_path.h"
#include "platform/mem/mem_initializer.h"
#include "platform/msg/velmora_error.h"
#include "platform/pdb/pdb_archive.h"
#include "platform/pdb/pdb_errc.h"
#include "platform/pdb/pdb_segment.h"

// Stores a serializer's data in an archive file and reads it back, through a callback held in
// static state. The factory's write and read functions install the callback with the serializer as
// its state, then ask the archive to transfer one root object. Streaming that root wraps the open
// segment in a transport and calls the callback, so the serializer itself moves the data. The
// callback must therefore be set before the transfer starts and stay set until it ends.
#define ASMMDB_SOURCE_UNIT "ddb/asmmdb/asmmdb_serialize_pdb"

namespace {
MEM_INITIALIZER s_mem_initializer("ASMMDB");

using ROOT_SEGMENT = PDB_SEGMENT_TEMPLATE<PDB_ANY_SEG_BASE>;

// Unsets the hook when the archive operation that installed it ends, by
// return or by a refusal.
struct HOOK_SCOPE {
    HOOK_SCOPE() = default;
    // A copy would unset the hook at its own destruction, while the operation was still running.
    HOOK_SCOPE(const HOOK_SCOPE&) = delete;
    HOOK_SCOPE& operator=(const HOOK_SCOPE&) = delete;
    ~HOOK_SCOPE() { ASMMDB_PDB::clear_cb(); }
};
}  // namespace

ASMMDB_PDB::CALLBACK ASMMDB_PDB::s_twriter_cb = nullptr;
ASMMDB_PDB::CALLBACK ASMMDB_PDB::s_treader_cb = nullptr;
// Both directions share this one pointer, so a write and a read cannot be under way together.
void* ASMMDB_PDB::s_state = nullptr;

// One function serves both directions: the segment's mode picks the callback. A root streamed with
// no callback set for that mode is refused.
void ASMMDB_ROOT::operator<<(ROOT_SEGMENT& segment) {
    segment.begin_object(s_thunk, this);
    // Member kind 22: the stored form is the segment's own.
    segment.set_member("m_pdb", 22);
    ASMMDB_PDB_TRANSPORT transport(segment);
    if (segment.is_reading()) {
        if (ASMMDB_PDB::s_treader_cb == nullptr) ASMMDB_FAIL_IN("ddb/asmmdb/./asmmdb_pdb", "Illegal Usage");
        ASMMDB_PDB::s_treader_cb(transport, ASMMDB_PDB::s_state);
    } else if (segment.is_writing()) {
        if (ASMMDB_PDB::s_twriter_cb == nullptr) ASMMDB_FAIL_IN("ddb/asmmdb/./asmmdb_pdb", "Illegal Usage");
        ASMMDB_PDB::s_twriter_cb(transport, ASMMDB_PDB::s_state);
    } else {
        ASMMDB_FAIL_IN("ddb/asmmdb/./asmmdb_pdb", "Illegal Usage");
    }
    segment.end_object();
}

void ASMMDB_WRITE_PDB::my_write_cb(ASMMDB_ITRANSPORT& transport, void* state) {
    // The cast is valid because write_pdb passes its argument as exactly this base type; a pointer
    // to a derived type could have another address.
    static_cast<ASMMDB_ISERIALIZE*>(state)->write(transport);
}

void ASMMDB_READ_PDB::my_read_cb(ASMMDB_ITRANSPORT& transport, void* state) {
    static_cast<ASMMDB_ISERIALIZE*>(state)->read(transport);
}

void ASMMDB_SERIALIZE_PDB_FACTORY::write_pdb(ASMMDB_ISERIALIZE* serializer, const char* path) {
    PDB_ARCHIVE archive;
    archive.open(path);
    ASMMDB_ROOT root;
    // Declared before the callback is set, so a throw from the transfer still unsets it.
    HOOK_SCOPE const hook;
    ASMMDB_PDB::set_twriter_cb(&ASMMDB_WRITE_PDB::my_write_cb, serializer);
    // The transfer takes the address of a pointer, hence this extra variable for the local root.
    ASMMDB_ROOT* pointer = &root;
    pdb_write_ptr(archive, "", ".ddb", &pdb_xfr_ptr_func<ROOT_SEGMENT, ASMMDB_ROOT>, &pointer, 0, -1,
                  CLW_COMPRESSION_NONE);
    archive.close();
}

void ASMMDB_SERIALIZE_PDB_FACTORY::read_pdb(ASMMDB_ISERIALIZE* serializer, const char* path) {
    FIO_PATH file(path);
    file.extension("ddb", "");
    if (!FIO_FILE_SYSTEM::exists(file)) {
        std::cerr << "Expected to read file: " << file.fullpath() << ", but it doesn't exist\n";
        asmmdb_read_failed(file.fullpath(), 0,
                           "Illegal Usage: Expected to read file: " + file.fullpath() + ", but it doesn't exist");
    }
    // Checked before the archive is opened, so a bad header is reported with its own reason.
    asmmdb_check_archive_file(file.fullpath());
    PDB_ARCHIVE archive;
    archive.open(path);
    HOOK_SCOPE const hook;
    ASMMDB_PDB::set_treader_cb(&ASMMDB_READ_PDB::my_read_cb, serializer);
    ASMMDB_ROOT* root = nullptr;
    // Both kinds of failure become read errors that name the file; exceptions with other error
    // codes pass through unchanged.
    try {
        pdb_read_ptr(archive, "", ".ddb", &pdb_xfr_ptr_func<ROOT_SEGMENT, ASMMDB_ROOT>, root, nullptr,
                     ASMMDB_SOURCE_UNIT, __LINE__, "ASMMDB");
    } catch (const ASMMDB_READ_REFUSAL& refusal) {
        // The stream inside the archive broke its format: the archive's read fails.
        asmmdb_read_failed(file.fullpath(), 0, refusal.reason());
    } catch (const VELMORA_EXCEPTION& e) {
        // The archive itself is damaged (or not one): the read error with the
        // persistence service's reason.
        if (!e.get_error().is_a<PDB_ERRC>()) throw;
        asmmdb_read_failed(file.fullpath(), 0, e.what());
    }
    // The root only carried the stream; the content already went to the serializer through the
    // callback.
    delete root;
    archive.close();
}

// Nothing here keeps the pointer, so the caller must delete the factory.
ASMMDB_ISERIALIZE_FACTORY* asmmdb_create_serialize_pdb_factory() { return new ASMMDB_SERIALIZE_PDB_FACTORY; }

void asmmdb_check_archive_file(const std::string& file) {
    std::string reason;
    // Only a changed status adds the prefix: reason "denied" then gives "can't open file: denied",
    // while a refused header gives its reason alone.
    FIO_OPEN_STATUS status = FIO_OPEN_STATUS::OPENED;
    if (!pdb_file_header_admits(file, &reason, &status)) {
        asmmdb_read_failed(file, 0, status == FIO_OPEN_STATUS::OPENED ? reason : "can't open file: " + reason);
    }
}
