/*
 * Stores an atom netlist as one archive and reads it back, turning archive exceptions into a
 * posted error and a false or null result. Both directions pass the same transfer function
 * instantiation to the archive, so the reader expects exactly the layout the writer produced. The
 * reader also fills in the members that are not stored before it hands the netlist over.
 */
#include "suite/khd/khd_netlist_store.h"

#include "db/cdb_atom/cdb_atom_netlist.h"
#include "platform/msg/velmora_error.h"
#include "platform/pdb/pdb_archive.h"
#include "platform/pdb/pdb_thunk.h"

namespace {

using KHD_SEGMENT = PDB_SEGMENT_TEMPLATE<PDB_CDB_SEG_BASE>;

void khd_post_store_error(std::string const& what, std::string const& path, std::string const& reason) {
    auto* msg = new MSG_E;
    msg->set_text("Can't " + what + " the atom netlist " + path + ".cdb: " + reason + "/EKHD_NETLIST_ARCHIVE");
    msg_post(msg, nullptr);
}

}  // namespace

bool khd_write_netlist(std::string const& base_path, CDB_ATOM_NETLIST const& netlist) {
    try {
        PDB_ARCHIVE archive;
        archive.open(base_path.c_str());
        pdb_write_ptr(archive, "", ".cdb", &pdb_xfr_ptr_func<KHD_SEGMENT, CDB_ATOM_NETLIST>,
                      static_cast<const void*>(&netlist), 32768, 3, CLW_COMPRESSION_DEFAULT);
        archive.close();
        return true;
    } catch (VELMORA_EXCEPTION const& e) {
        khd_post_store_error("write", base_path, e.what());
    }
    return false;
}

std::unique_ptr<CDB_ATOM_NETLIST> khd_read_netlist(std::string const& base_path) {
    CDB_ATOM_NETLIST* netlist = nullptr;
    try {
        PDB_ARCHIVE archive;
        archive.open(base_path.c_str());
        pdb_read_ptr(archive, "", ".cdb", &pdb_xfr_ptr_func<KHD_SEGMENT, CDB_ATOM_NETLIST>, netlist, nullptr,
                     "suite/khd/khd_netlist_store", __LINE__, "KHD");
        archive.close();
    } catch (VELMORA_EXCEPTION const& e) {
        khd_post_store_error("read", base_path, e.what());
        return nullptr;
    }
    // The read can end without an exception and still leave the pointer null, so this case posts
    // its own reason.
    if (netlist == nullptr) {
        khd_post_store_error("read", base_path, "the archive holds no netlist");
        return nullptr;
    }
    // The raw pointer gets its owner here, before the next call, so the netlist is freed even if
    // that call throws.
    std::unique_ptr<CDB_ATOM_NETLIST> read(netlist);
    // A stored netlist keeps no id map, next-id counter or virtual marks: build
    // them as every reader of a stored netlist does, before anyone looks up an
    // atom by id or adds one.
    read->init_transient_members_after_deserialization();
    return read;
}
