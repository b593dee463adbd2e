// The project-database form of recorded parse-event streams.
//
// The archive's segment ".ddb" holds one ASMMDB_ROOT. The root has no data of
// its own: its serialiser wraps the segment in an ASMMDB_PDB_TRANSPORT and
// hands it to the callback installed on the hook ASMMDB_PDB, the recording
// (write_pdb) or the replay (read_pdb) of a serializer.
//
//     std::unique_ptr<ASMMDB_ISERIALIZE_FACTORY> factory(asmmdb_create_serialize_pdb_factory());
//     std::unique_ptr<ASMMDB_ISERIALIZE> writer(factory->create_writer(*control, *symbols, nullptr));
//     factory->write_pdb(writer.get(), "/run/chip");         // the archive /run/chip.ddb
//
// The hook's callbacks and their one state are process-wide: one archive
// recording or replay runs at a time. write_pdb and read_pdb unset what they
// installed when they return, so an ASMMDB_ROOT met by any other archive
// reader finds no callback ("Illegal Usage") rather than a stale one.
#pragma once

#include <string>

#include "ddb/asmmdb/asmmdb_record.h"
#include "platform/pdb/pdb_fwd.h"
#include "platform/pdb/pdb_object.h"
#include "platform/pdb/pdb_thunk.h"

// The hook: the callbacks that the root's serialiser calls.
class ASMMDB_PDB {
  public:
    using CALLBACK = void (*)(ASMMDB_ITRANSPORT& transport, void* state);

    ASMMDB_PDB() = default;
    virtual ~ASMMDB_PDB() = default;

    static void set_twriter_cb(CALLBACK callback, void* state) {
        s_twriter_cb = callback;
        s_state = state;
    }
    static void set_treader_cb(CALLBACK callback, void* state) {
        s_treader_cb = callback;
        s_state = state;
    }
    // Unsets both callbacks and the state.
    static void clear_cb() {
        s_twriter_cb = nullptr;
        s_treader_cb = nullptr;
        s_state = nullptr;
    }

    static CALLBACK s_twriter_cb;
    static CALLBACK s_treader_cb;
    static void* s_state;
};

// The archive's root object.
class ASMMDB_ROOT : public PDB_OBJECT {
  public:
    // Runs the installed callback for the segment's direction.
    void operator<<(PDB_SEGMENT_TEMPLATE<PDB_ANY_SEG_BASE>& segment);

    ASMMDB_PDB m_pdb;
    static const PDB_CLASS_THUNK<ASMMDB_ROOT> s_thunk;
};

class ASMMDB_SERIALIZE_PDB_FACTORY final : public ASMMDB_SERIALIZE_FACTORY {
  public:
    // Records into the archive on `path` (its segment file path + ".ddb").
    void write_pdb(ASMMDB_ISERIALIZE* serializer, const char* path) override;
    // Replays from it; a missing file is "Illegal Usage" after naming it.
    void read_pdb(ASMMDB_ISERIALIZE* serializer, const char* path) override;
};

struct ASMMDB_WRITE_PDB {
    static void my_write_cb(ASMMDB_ITRANSPORT& transport, void* state);
};
struct ASMMDB_READ_PDB {
    static void my_read_cb(ASMMDB_ITRANSPORT& transport, void* state);
};

// A new project-database serializer factory without a debug stream; the caller owns it.
ASMMDB_ISERIALIZE_FACTORY* asmmdb_create_serialize_pdb_factory();

// Refuses `file` with the read error naming it unless it starts as a
// persistence archive does (its magic) and is as long as its header says: a
// file of another kind, a cut one or a sparse one is refused from its first
// 36 bytes instead of being read whole first.
void asmmdb_check_archive_file(const std::string& file);
