// The fit-dump flow (see asmdbg_fit_dump_flow.h).
#include "comp/asmdbg/asmdbg_fit_dump_flow.h"

#include "comp/asmdbg/asmdbg_debug_env.h"
#include "comp/asmdbg/asmdbg_sys.h"
#include "db/cdb_atom/cdb_atom_blackbox.h"
#include "db/cdb_atom/cdb_atom_iterm.h"
#include "db/cdb_atom/cdb_atom_netlist.h"
#include "db/cdb_atom/cdb_atom_node.h"
#include "db/cdb_atom/cdb_atom_oterm.h"
#include "platform/dev/dev_pad_info.h"
#include "platform/dev/dmgr_utility.h"
#include "platform/gen/gen_process.h"
#include "platform/gen/gen_string.h"
#include "platform/hdb/hdb_instance_name.h"
#include "platform/msg/msg_debug.h"
#include "platform/msg/msg_read_error.h"
#include "platform/msg/msg_vdebug_impl.h"
#include "platform/ver/ver.h"
#include "platform/zoltra/zoltra_fmt.h"
#include "suite/cut/cut_atom_io.h"

#include <memory>

namespace {

// Writes the pins of the open design to a .fit file, a .ffit file or both, as the flow's options
// ask. pre_run clears the old state, reads the options and copies what the debug environment
// holds; run then opens the files with their headers, goes through the netlist's pins and writes
// the endings. Each dumped pin gets a name from the netlist and a pad from its location. A null
// stream pointer stands for a file that was not asked for, and process_pin goes by that.
constexpr const char* s_unit = "comp/asmdbg/asmdbg_fit_dump_flow";
ASMDBG_UNIT_REGISTRATION const s_registration("ASMDBG");

// The first two types are the ends of a link from a pin to a boundary port, the last two the ends
// of a link from a port to a pin. pin_name compares both ends before it takes the port's name.
constexpr DB_OUTPUT_PORT_TYPE s_pin_to_core = DB_OUTPUT_PORT_TYPE(4826);
constexpr DB_INPUT_PORT_TYPE s_port_data_in = DB_INPUT_PORT_TYPE(20);
constexpr DB_OUTPUT_PORT_TYPE s_port_data_out = DB_OUTPUT_PORT_TYPE(3);
constexpr DB_INPUT_PORT_TYPE s_core_to_pin = DB_INPUT_PORT_TYPE(3649);

// The full text of the instance name of `oterm`; a missing name is an internal error.
std::string asmdbg_oterm_name(CDB_ATOM_OTERM* oterm) {
    HDB_INSTANCE_NAME* const name = oterm != nullptr ? oterm->get_instance_name() : nullptr;
    ASMDBG_CHECK(name != nullptr, "hdb_inst_name != NULL", s_unit);
    return name->get_short_hpath(HDB_HPATH_FORMAT_SHORT);
}

// A dump file that cannot be opened or written fails the flow's run (the
// command that ran it), not the process: the text names the file and why.
[[noreturn]] void asmdbg_file_failed(const char* what, std::string const& path, std::string const& why) {
    // An empty reason also drops the colon, so the text then ends with the path.
    throw MSG_READ_ERROR_EXCEPTION(std::string(what) + " " + path + (why.empty() ? "" : ": " + why));
}

enum class ASMDBG_PIN_KIND { INPUT, OUTPUT, BIDIR };

// The bits are tested in a fixed order and the first one set decides. A pin with none of the three
// is an internal error.
ASMDBG_PIN_KIND asmdbg_pin_kind(CDB_ATOM_NODE const* atom) {
    if (atom->test_bit(CDB_ATOM_BITS_IS_INPUT)) return ASMDBG_PIN_KIND::INPUT;
    if (atom->test_bit(CDB_ATOM_BITS_IS_OUTPUT)) return ASMDBG_PIN_KIND::OUTPUT;
    if (atom->test_bit(CDB_ATOM_BITS_IS_BIDIR)) return ASMDBG_PIN_KIND::BIDIR;
    MSG_INTERNAL_ERROR::report("Illegal atom state", "ASMDBG", s_unit, __LINE__);
}

}  // namespace

ASMDBG_FIT_DUMP_FLOW::~ASMDBG_FIT_DUMP_FLOW() = default;

// The chip path and part name are left alone here, since initialise overwrites them in pre_run.
void ASMDBG_FIT_DUMP_FLOW::reset() {
    m_atom_netlist = nullptr;
    m_pad_info = nullptr;
    m_pkg_info = nullptr;
    m_fit = false;
    m_ffit = false;
    abandon_files();
}

// The close results are dropped because the callers have no use for them: reset is starting
// afresh, and the handler in run already has an error on its way.
void ASMDBG_FIT_DUMP_FLOW::abandon_files() {
    static_cast<void>(m_fit_file.close());
    static_cast<void>(m_ffit_file.close());
}

// Applies to the pair, so a failure in one file gives up the other as well.
void ASMDBG_FIT_DUMP_FLOW::discard_files() {
    m_fit_file.discard();
    m_ffit_file.discard();
}

void ASMDBG_FIT_DUMP_FLOW::pre_run() {
    // Must come first, because it clears the two flags that the next lines set.
    reset();
    m_fit = get_options().requested("fit");
    m_ffit = get_options().requested("ffit");
    initialise();
}

void ASMDBG_FIT_DUMP_FLOW::initialise() {
    // The environment has to be filled before pre_run. The pointers are taken over as they stand,
    // and a null netlist is noticed only in process_atom_netlist, once a dump was asked for.
    ASMDBG_DEBUG_ENV const* const env = ASMDBG_DEBUG_ENV::get_instance();
    m_pad_info = env->m_pad_info;
    m_pkg_info = env->m_pkg_info;
    m_chip_path = env->m_chip_path;
    m_atom_netlist = env->m_atom_netlist;
    m_part_name = env->m_part_name;
}

void ASMDBG_FIT_DUMP_FLOW::run() {
    // With neither option no file is opened and the netlist is not looked at.
    if (!m_fit && !m_ffit) return;
    // An internal error leaves the run by an exception: the files are closed
    // on the way out, so none is left open (a mapped one with its
    // reservation) while the error ends the process.
    try {
        // This step opens the files, so it has to run before their streams are used.
        create_fit_file_header(m_chip_path, m_part_name);
        process_atom_netlist(m_fit ? &m_fit_file.stream() : nullptr, m_ffit ? &m_ffit_file.stream() : nullptr);
        end_and_close_files();
    } catch (...) {
        abandon_files();
        throw;
    }
}

void ASMDBG_FIT_DUMP_FLOW::create_fit_file_header(FIO_PATH const& chip_path, std::string const& part_name) {
    std::string const chip = chip_path.base();
    std::string const version = ver_get_full_version(true);
    if (m_fit) {
        // The extension is changed on a copy, so the chip path stays as it was for the .ffit file.
        FIO_PATH path(chip_path);
        path.extension("fit", "");
        m_fit_path = path.fullpath();
        std::string why;
        // Nothing is discarded here, as the .ffit file has not been opened yet.
        if (!m_fit_file.open(m_fit_path, &why)) asmdbg_file_failed("Unable to open FIT file!", m_fit_path, why);
        m_fit_file.stream() << "-- Velmora Corvenil-compatible Fit File\n"
                            << "-- " << version << "\n\n"
                            << "CHIP \"" << chip << "\"\n"
                            << "BEGIN\n\n"
                            << "\tDEVICE = \"" << part_name << "\";\n\n";
    }
    if (m_ffit) {
        FIO_PATH path(chip_path);
        path.extension("ffit", "");
        m_ffit_path = path.fullpath();
        std::string why;
        if (!m_ffit_file.open(m_ffit_path, &why)) {
            // The .fit file may already be open with its header written, so it is given up before
            // the exception reaches run, whose handler only closes files.
            discard_files();
            asmdbg_file_failed("Unable to open FFIT file!", m_ffit_path, why);
        }
        m_ffit_file.stream() << "// Velmora FullChip-Level Ffit File\n"
                             << "// " << version << "\n"
                             << "// Generated on " << gen_get_current_date_and_time() << "\n\n"
                             << "// CHIP \"" << chip << "\"\n"
                             << "// DEVICE = \"" << part_name << "\";\n\n"
                             << "// BEGIN\n";
    }
}

void ASMDBG_FIT_DUMP_FLOW::end_and_close_files() {
    if (m_fit) {
        m_fit_file.stream() << "\nEND;\n";
        // The single stream writes are not checked; the run relies on the result of close to
        // notice a failed one.
        if (!m_fit_file.close()) {
            discard_files();
            asmdbg_file_failed("Unable to write FIT file!", m_fit_path, "");
        }
    }
    if (m_ffit) {
        m_ffit_file.stream() << "// END;";
        if (!m_ffit_file.close()) {
            discard_files();
            asmdbg_file_failed("Unable to write FFIT file!", m_ffit_path, "");
        }
    }
}

void ASMDBG_FIT_DUMP_FLOW::process_atom_netlist(std::ostream* fit, std::ostream* ffit) {
    ASMDBG_CHECK(m_atom_netlist != nullptr, "m_atom_netlist != NULL", s_unit);
    DEV_DEVICE const* const device = DMGR_UTILITY::get_current_device();
    // Without a current device or its basic information the helper is made for the invalid family.
    DEV_FAMILY_ENUM const family = device != nullptr && device->get_basic_info() != nullptr
                                       ? device->get_basic_info()->get_family_enum()
                                       : DEV_FAMILY_INVALID;
    std::unique_ptr<CUT_ATOM_IO> const io(CUT_ATOM_IO::create_util(nullptr, family, false));
    // process_pin reaches the helper through this member, which is good only as long as the local
    // io lives.
    m_io_util = io.get();
    for (CDB_ATOM_NODE* atom : m_atom_netlist->nodes(CDB_TRAVERSE::FLATTEN)) {
        if (atom->is_pin() && !io->is_excluded_from_pin_dump(atom)) process_pin(atom, fit, ffit);
    }
    m_io_util = nullptr;
}

// Starts from the name of the pin's own output and replaces it with that of a linked boundary
// port, if there is one. `skip` is decided on the pin's own name, so a port's name has no
// influence on it.
std::string ASMDBG_FIT_DUMP_FLOW::pin_name(CDB_ATOM_NODE* atom, bool& skip) const {
    std::string name = asmdbg_oterm_name(atom->get_preferred_oterm());
    // Cuts up to the first colon, then below from the last tilde: "a:clk~pad" has its colon at 1,
    // loses two characters to become "clk~pad", and ends as "clk".
    if (size_t const colon = name.find(':'); colon != std::string::npos) name.erase(0, colon + 1);
    // The test has to come before the tilde cut, which would turn a name such as "~ZOLTRA_DCLK"
    // into an empty string.
    skip = name.find("ZOLTRA_DCLK") != std::string::npos;
    if (size_t const tilde = name.rfind('~'); tilde != std::string::npos) name.resize(tilde);

    // A boundary port the pin drives renames it; a later match wins.
    for (CDB_ATOM_OTERM* oterm : atom->oterms()) {
        if (oterm->get_port_type() != s_pin_to_core) continue;
        for (CDB_ATOM_ITERM* sink = oterm->get_first_fanout(CDB_TRAVERSE::FLATTEN); sink != nullptr;
             sink = sink->get_next_fanout(CDB_TRAVERSE::FLATTEN)) {
            CDB_ATOM_NODE* const port = sink->get_my_node();
            if (port->is_port() && sink->get_port_type() == s_port_data_in) {
                name = asmdbg_oterm_name(port->get_preferred_oterm());
                // Leaves only the fanout loop: within one output the first matching port counts,
                // while a later output may still replace the name.
                break;
            }
        }
    }
    // A boundary port that feeds the pin renames it; the first match stops.
    for (CDB_ATOM_ITERM* iterm : atom->iterms()) {
        if (iterm->get_port_type() != s_core_to_pin) continue;
        CDB_ATOM_OTERM* const source = iterm->get_source(CDB_TRAVERSE::FLATTEN);
        if (source == nullptr || source->get_port_type() != s_port_data_out) continue;
        CDB_ATOM_NODE* const port = source->get_my_node();
        if (!port->is_port()) continue;
        // This loop runs after the one above, so a pin linked both ways takes the name of the port
        // that feeds it. A port's name is used whole, without the colon and tilde cuts.
        name = asmdbg_oterm_name(port->get_preferred_oterm());
        break;
    }
    return name;
}

// Writes the pin to the files asked for when its pad is found. A missing pad is accepted in two
// cases only, a UIB pad and a device without a pin table; otherwise it is an internal error.
void ASMDBG_FIT_DUMP_FLOW::process_pin(CDB_ATOM_NODE* atom, std::ostream* fit, std::ostream* ffit) {
    bool skip = false;
    std::string const name = pin_name(atom, skip);
    if (skip) return;

    DEV_GLOBAL_ID const gid = atom->get_location_index();
    // The skip test comes earlier, so only pins that are to be dumped need a location.
    ASMDBG_CHECK(gid != DEV_ILLEGAL_GLOBAL_ID, "gid != DEV_ILLEGAL_GLOBAL_ID", s_unit);
    // Missing pad information is treated like a pad that was not found and goes to the cases at
    // the end.
    DEV_PAD const* const pad = m_pad_info != nullptr ? m_pad_info->get_pad_by_global_id(gid) : nullptr;
    if (pad != nullptr) {
        if (fit != nullptr) {
            ASMDBG_PIN_KIND const kind = asmdbg_pin_kind(atom);
            // The pin ID must be valid even for an unbonded pad, although it is read only for a
            // bonded one.
            ASMDBG_CHECK(pad->is_valid_int_enum(DEV_PAD_INT_PIN_ID), "dev_pad->is_valid_int_enum(DEV_PAD_INT_PIN_ID)",
                         s_unit);
            std::string package_pin;
            if (pad->is_valid_bool_enum(DEV_PAD_BOOL_IS_BONDED) && pad->get_bool_data(DEV_PAD_BOOL_IS_BONDED)) {
                DEV_PIN_ID const pin = pad->get_int_data(DEV_PAD_INT_PIN_ID);
                ASMDBG_CHECK(pin != DEV_ILLEGAL_PIN_ID, "dev_pin_id != DEV_ILLEGAL_PIN_ID", s_unit);
                ASMDBG_CHECK(
                    m_pkg_info != nullptr && m_pkg_info->is_valid_pin_string_enum(pin, DEV_PIN_STRING_USER_PIN_NAME),
                    "m_pkg_info->is_valid_pin_string_enum(dev_pin_id, DEV_PIN_STRING_USER_PIN_NAME)", s_unit);
                package_pin = m_pkg_info->get_pin_string(pin, DEV_PIN_STRING_USER_PIN_NAME);
            }
            // Covers an unbonded pad, a pad without the bonded flag and a package pin whose user
            // name is empty.
            if (package_pin.empty()) package_pin = "Not Bonded Pin";
            // An input "clk" on package pin A1 gives "clk" : INPUT_PIN = A1 ; with tabs between
            // the parts.
            const char* const kind_text = kind == ASMDBG_PIN_KIND::INPUT    ? ": INPUT_PIN "
                                          : kind == ASMDBG_PIN_KIND::OUTPUT ? ": OUTPUT_PIN"
                                                                            : ": BIDIR_PIN";
            *fit << "\t\"" << name << "\"\t" << kind_text << "\t= " << package_pin << "\t;" << std::endl;
        }
        if (ffit != nullptr) {
            ASMDBG_PIN_KIND const kind = asmdbg_pin_kind(atom);
            std::string pad_name = pad->get_string_data(DEV_PAD_STRING_PAD_NAME);
            // Only the pad name is lowered; the pin keeps its case. Input "Clk" on pad "PAD_12"
            // gives `define Clk pad_12 // INPUT.
            gen_tolower(pad_name);
            const char* const kind_text = kind == ASMDBG_PIN_KIND::INPUT    ? "// INPUT"
                                          : kind == ASMDBG_PIN_KIND::OUTPUT ? "// OUTPUT"
                                                                            : "// BIDIR";
            *ffit << "\t`define " << name << " " << pad_name << "\t" << kind_text << std::endl;
        }
        return;
    }
    if (m_io_util != nullptr && m_io_util->is_uib_pad(atom)) {
        // The flag outlives the call, so all pins and all runs in the process share it.
        static bool s_banner_printed = false;
        msg_print_hack_warning(&s_banner_printed, "ASMDBG", s_unit, __LINE__, "the assembler debug maintainers", 456541,
                               "Ignoring UIB pad without a dev_pad! This is a hack around micro-bump unreal pads "
                               "described in Case:456541 and Case:453043!");
        return;
    }
    DEV_DEVICE const* const device = DMGR_UTILITY::get_current_device();
    ASMDBG_CHECK(device != nullptr, "device != NULL", s_unit);
    DEV_BASIC_INFO const* const basic_info = device->get_basic_info();
    ASMDBG_CHECK(basic_info != nullptr, "basic_info != NULL", s_unit);
    DEV_PART_MANAGER const parts;
    // Without a pin table a missing pad is expected, so the pin is left out of both files with
    // just a debug message.
    if (parts.test_device_trait_of(basic_info->get_device_enum(), DEV_DEVICE_TRAIT_NO_PIN_TABLE)) {
        msg_vdebug_impl(MSG_D_LEVEL_2, "Warning: Skipping dev pad with GID %d as no pintable is available",
                        static_cast<int>(gid));
        return;
    }
    // The exception this raises passes through run, which closes both files before passing it on.
    MSG_INTERNAL_ERROR::report(ZOLTRA::fmt_sprintf("Could not find dev_pad for GID: %d", static_cast<int>(gid)),
                               "ASMDBG", s_unit, __LINE__);
}
