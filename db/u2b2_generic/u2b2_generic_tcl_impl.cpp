// The command handlers of ::velmora::u2b2_generic and U2B2_GENERIC::test (see
// u2b2_generic_tcl_tcl_args_auto.h).
//
// Each handler parses its words first and acts only when parsing answered 0
// and did not answer the call itself (help). The handlers run inside the Tcl
// layer's command wrapper: an exception they let pass (a JSON syntax error, a
// map's read error, a netlist that cannot be read) becomes status 1 with its
// text, an internal error the internal-error end of the process.
#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>
#include <system_error>
#include <typeinfo>

#include "db/u2b2_generic/u2b2_generic_database_impl.h"
#include "db/u2b2_generic/u2b2_generic_tcl_tcl_args_auto.h"
#include "platform/dev/dev_fwd.h"
#include "platform/dev/dstr.h"
#include "platform/fac/kcu_fake_fitter_environment.h"
#include "platform/khd/cdb_chip_db_entry.h"
#include "platform/mem/mem_initializer.h"
#include "platform/msg/msg_internal_error.h"
#include "platform/msg/msg_text.h"
#include "platform/msg/msg_vdebug_impl.h"
#include "platform/msg/velmora_error.h"
#include "platform/pdb/pdb_archive.h"
#include "platform/pdb/pdb_errc.h"
#include "platform/pdb/pdb_thunk.h"
#include "platform/tcl/atcl.h"
#include "platform/tcl/atcl_args.h"
#include "platform/u2b2/u2b2_director.h"
#include "platform/u2b2/u2b2_test_utils.h"
#include "suite/cut/cut_atom_netlist_subgraph_import_export.h"

#define U2B2_GENERIC_TCL_IMPL_SOURCE_UNIT "db/u2b2_generic/u2b2_generic_tcl_impl"

namespace {

MEM_INITIALIZER s_mem_initializer("U2B2_GENERIC_TCL");

// Whether `path` is a regular file that opens for reading. Only a regular
// file is read: a folder reads as nothing, and a FIFO would block the open
// until a writer comes and could then feed the reader without end.
bool is_readable_regular_file(std::string const& path) {
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error) || error) return false;
    std::ifstream const in(path, std::ios::binary);
    return in.good();
}

// Stores `db` as the object "" with extension ".ddb" of the archive opened on
// `name`; true once the object is written. A persistence error (also one of
// the close after the object was written) is posted, not passed on; its text
// goes to `why`. The archive replaces the file only once it is whole, so a
// failed write leaves no partial file.
bool write_database(U2B2_GENERIC::DATABASE_IMPL_IOSS const& db, std::string const& name, std::string& why) {
    bool written = false;
    // Closed again when it goes out of scope; closing a closed archive, or
    // one whose opening failed, does nothing.
    PDB_ARCHIVE archive;
    try {
        archive.open(name.c_str());
        pdb_write_ptr(archive, "", ".ddb",
                      &pdb_xfr_ptr_func<PDB_SEGMENT_TEMPLATE<PDB_DDB_SEG_BASE>, U2B2_GENERIC::DATABASE_IMPL_IOSS>,
                      static_cast<void const*>(&db), 0, 9, static_cast<CLW_COMPRESSION_TYPE>(0));
        written = true;
        archive.close();
    } catch (VELMORA_EXCEPTION const& e) {
        if (!e.get_error().m_error) {
            MSG_INTERNAL_ERROR::report("m_error", "U2B2_GENERIC_TCL", U2B2_GENERIC_TCL_IMPL_SOURCE_UNIT, __LINE__);
        }
        if (!e.get_error().is_a<PDB_ERRC>()) throw;
        // The reason as a user reads it, without the message's trailer.
        std::string const text = e.what();
        why = text.substr(0, text.size() - msg_trailer_size(text));
        msg_post<VELMORA_ERRC>(e.get_error(), false, nullptr);
    }
    return written;
}

// The fitter environment of one test run, taken down in order (the chip
// entry before the facade it is attached to) also when the run throws.
struct U2B2_GENERIC_TEST_ENVIRONMENT {
    U2B2_TEST_UTILS m_utils;
    ~U2B2_GENERIC_TEST_ENVIRONMENT() {
        m_utils.destroy_fitter_environment();
        kcu_destroy_fake_fitter_environment();
    }
};

}  // namespace

int u2b2_generic_tcl_read_ip_info_file(ClientData, Tcl_Interp* interp, int argc, char const** argv) {
    ATCL_ARGS args;
    bool handled = false;
    int const status = u2b2_generic_tcl_init_read_ip_info_file(&args, &handled, argc, argv);
    if (status != TCL_OK || handled) return status;

    std::string const json_path = args.get_one_arg_option(U2B2_GENERIC_TCL_AUTO_ARG_IP_INFO_FILE);
    // The reader leaves the database empty for a file it cannot open, which
    // would then be written over the output (perhaps the device's own data
    // file): such a file is an error and nothing is written.
    if (!is_readable_regular_file(json_path)) {
        return atcl_error_msg_impl(interp, U2B2_GENERIC_TCL_ERROR_JSON_UNREADABLE, json_path.c_str());
    }
    U2B2_GENERIC::DATABASE_IMPL_IOSS db;
    db.read_from_json(json_path);

    std::string output_name;
    if (args.is_option_specified_by_user(U2B2_GENERIC_TCL_AUTO_ARG_DEVICE)) {
        std::string const device_name = args.get_one_arg_option(U2B2_GENERIC_TCL_AUTO_ARG_DEVICE);
        DEV_DEVICE_ENUM const device = dstr_get_dev_device_enum_by_string(device_name);
        if (device == DEV_DEVICE_INVALID) {
            return atcl_error_msg_impl(interp, U2B2_GENERIC_TCL_ERROR_UNKNOWN_DEVICE, device_name.c_str());
        }
        output_name = db.get_pdb_filename(device);
    } else if (args.is_option_specified_by_user(U2B2_GENERIC_TCL_AUTO_ARG_OUTPUT_DDB_FILE)) {
        output_name = args.get_one_arg_option(U2B2_GENERIC_TCL_AUTO_ARG_OUTPUT_DDB_FILE);
    }
    if (output_name.empty()) return TCL_OK;

    std::string why;
    bool const written = write_database(db, output_name, why);
    char const* const type_name = typeid(U2B2_GENERIC::DATABASE_IMPL_IOSS).name();
    if (written) {
        msg_vdebug_impl(MSG_D_LEVEL_2, "%s: Successfully wrote object to disk", type_name);
        return TCL_OK;
    }
    msg_vdebug_impl(MSG_D_LEVEL_2, "%s: Could not write object to disk", type_name);
    // The map was not stored: the command fails with the reason.
    return atcl_error_msg_impl(interp, U2B2_GENERIC_TCL_ERROR_DDB_UNWRITABLE, output_name.c_str(), why.c_str());
}

int u2b2_generic_tcl_test_u2b2(ClientData, Tcl_Interp*, int argc, char const** argv) {
    ATCL_ARGS args;
    bool handled = false;
    int const status = u2b2_generic_tcl_init_test_u2b2(&args, &handled, argc, argv);
    if (status != TCL_OK || handled) return status;
    std::string const family = args.get_one_arg_option(U2B2_GENERIC_TCL_AUTO_ARG_FAMILY);
    std::string const netlist = args.get_one_arg_option(U2B2_GENERIC_TCL_AUTO_ARG_NETLIST);
    std::string const part = args.get_one_arg_option(U2B2_GENERIC_TCL_AUTO_ARG_PART);
    U2B2_GENERIC::test(netlist, family, part);
    return TCL_OK;
}

namespace U2B2_GENERIC {

void test(std::string const& netlist_file, std::string const& family, std::string const& part) {
    DEV_FAMILY_ENUM const family_enum = dstr_get_dev_family_enum_by_string(family);
    if (family_enum == DEV_FAMILY_INVALID) throw std::invalid_argument("Unknown family: " + family);
    // The chip entry only points at the netlist; it is freed after the
    // environment that uses it.
    std::unique_ptr<CDB_ATOM_NETLIST> const netlist =
        CUT_ATOM_NETLIST_SUBGRAPH_IMPORT_EXPORT::read_subgraph_for_test(netlist_file, family_enum);
    U2B2_GENERIC_TEST_ENVIRONMENT environment;
    CMP_FACADE* const facade = kcu_create_fake_fitter_environment(part);
    CDB_CHIP_DB_ENTRY* const chip = environment.m_utils.create_fitter_environment(facade);
    chip->set_atom_netlist(netlist.get());
    U2B2_DIRECTOR director;
    director.work(chip);
    environment.m_utils.destroy_fitter_environment();
    kcu_destroy_fake_fitter_environment();
}

}  // namespace U2B2_GENERIC
