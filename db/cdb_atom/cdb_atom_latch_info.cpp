// The latch information record: its forms, comparison, debug dump and stored form.
#include "db/cdb_atom/cdb_atom_latch_info.h"

#include "db/cdb_atom/cdb_atom_check.h"
#include "db/cdb_atom/cdb_atom_pdb.h"
#include "platform/msg/msg_vdebug_impl.h"
#include "platform/dev/dbs_translator.h"
#include "platform/dev/dsym.h"
#include "platform/mem/mem_initializer.h"

// Fills, compares, prints and stores a record that maps latch roles to an atom's ports. The
// constructor and reset_to_default put every role at a "no port" sentinel, and one of the set
// forms then writes every port and both modes, so no port survives from an earlier form. The forms
// taking flags translate them to enum modes and delegate to the enum forms. Comparison, dump and
// the stored form each list the members by hand, so a new member has to be added to each of them
// as well as to the reset and the set forms.
#define CDB_ATOM_SOURCE_UNIT "db/cdb_atom/cdb_atom_latch_info"

namespace {

MEM_INITIALIZER s_mem_initializer("CDB_ATOM");

// The sentinel for a role that no port plays. Input and output ports are separate enumerations, so
// each needs its own constant.
constexpr DB_INPUT_PORT_TYPE NO_INPUT_PORT = dsym_get_max_enum<DB_INPUT_PORT_TYPE>();
constexpr DB_OUTPUT_PORT_TYPE NO_OUTPUT_PORT = dsym_get_max_enum<DB_OUTPUT_PORT_TYPE>();

// Gives INVERTED or NON_INVERTED, never UNKNOWN, so a record filled through a bool form always has
// a definite enable mode.
CDB_LATCH_ENABLE_MODE_ENUM enable_mode_of(bool enable_inverted) {
    return enable_inverted ? CDB_LATCH_ENABLE_MODE_INVERTED : CDB_LATCH_ENABLE_MODE_NON_INVERTED;
}

const char* yes_no(bool flag) { return flag ? "Y" : "N"; }

}  // namespace

// The flag bit-fields, ports and modes have no initializers in the class, so this call is what
// gives them their first values. Although reset_to_default is virtual, a call from a constructor
// runs this class's version, even while a derived object is being built.
CDB_ATOM_LATCH_INFO::CDB_ATOM_LATCH_INFO() { reset_to_default(); }

CDB_ATOM_LATCH_INFO::~CDB_ATOM_LATCH_INFO() = default;

// Leaves m_valid alone; every other member declared by this class is written here.
void CDB_ATOM_LATCH_INFO::reset_to_default() {
    m_is_latch = false;
    m_is_latch_head = false;
    m_is_latch_tail = false;
    m_latch_output_port = NO_OUTPUT_PORT;
    m_latch_feedback_port = NO_INPUT_PORT;
    m_latch_clear_port = NO_INPUT_PORT;
    m_latch_preset_port = NO_INPUT_PORT;
    m_latch_enable_port = NO_INPUT_PORT;
    m_latch_enableenable_port = NO_INPUT_PORT;
    m_latch_writeback_data_port = NO_INPUT_PORT;
    m_latch_writeback_enable_port = NO_INPUT_PORT;
    m_latch_tail_port = NO_INPUT_PORT;
    m_latch_enable_mode = CDB_LATCH_ENABLE_MODE_UNKNOWN;
    m_rdb_wrb_mode = CDB_RDB_WRB_MODE_NONE;
}

// The only set form that writes all three flags, so it turns a former head or tail record into a
// whole latch. The port and mode arguments are stored as given, without any check.
void CDB_ATOM_LATCH_INFO::set_full_latch_info(DB_INPUT_PORT_TYPE clear_port, DB_INPUT_PORT_TYPE preset_port,
                                              DB_INPUT_PORT_TYPE enable_port, DB_INPUT_PORT_TYPE feedback_port,
                                              DB_OUTPUT_PORT_TYPE output_port, CDB_LATCH_ENABLE_MODE_ENUM enable_mode,
                                              DB_INPUT_PORT_TYPE enableenable_port, CDB_RDB_WRB_MODE_ENUM rdb_wrb_mode,
                                              DB_INPUT_PORT_TYPE writeback_data_port,
                                              DB_INPUT_PORT_TYPE writeback_enable_port) {
    m_is_latch = true;
    m_is_latch_head = false;
    m_is_latch_tail = false;
    m_latch_clear_port = clear_port;
    m_latch_preset_port = preset_port;
    m_latch_enable_port = enable_port;
    m_latch_feedback_port = feedback_port;
    m_latch_output_port = output_port;
    m_latch_enable_mode = enable_mode;
    m_latch_enableenable_port = enableenable_port;
    m_rdb_wrb_mode = rdb_wrb_mode;
    m_latch_writeback_data_port = writeback_data_port;
    m_latch_writeback_enable_port = writeback_enable_port;
    m_latch_tail_port = NO_INPUT_PORT;
}

// Chosen over the enum form by its nine arguments instead of ten.
void CDB_ATOM_LATCH_INFO::set_full_latch_info(DB_INPUT_PORT_TYPE clear_port, DB_INPUT_PORT_TYPE preset_port,
                                              DB_INPUT_PORT_TYPE enable_port, DB_INPUT_PORT_TYPE feedback_port,
                                              DB_OUTPUT_PORT_TYPE output_port, bool enable_inverted,
                                              DB_INPUT_PORT_TYPE enableenable_port, bool readback, bool writeback) {
    if (writeback && !readback) {
        CDB_ATOM_FAIL("latch writeback was enabled for a latch without readback and so was ignored");
    }
    // Readback is tested first: readback false gives NONE whatever writeback says, readback alone
    // gives READBACK, and both give READBACK_WRITEBACK.
    const CDB_RDB_WRB_MODE_ENUM rdb_wrb_mode = !readback   ? CDB_RDB_WRB_MODE_NONE
                                               : writeback ? CDB_RDB_WRB_MODE_READBACK_WRITEBACK
                                                           : CDB_RDB_WRB_MODE_READBACK;
    set_full_latch_info(clear_port, preset_port, enable_port, feedback_port, output_port,
                        enable_mode_of(enable_inverted), enableenable_port, rdb_wrb_mode, NO_INPUT_PORT, NO_INPUT_PORT);
}

// Sets the head flag but does not touch is_latch or is_latch_tail, which keep their earlier
// values. On a record already filled as a whole latch, is_latch therefore stays true unless
// reset_to_default is called first.
void CDB_ATOM_LATCH_INFO::set_head_latch_info(DB_INPUT_PORT_TYPE clear_port, DB_INPUT_PORT_TYPE preset_port,
                                              DB_INPUT_PORT_TYPE tail_port, DB_OUTPUT_PORT_TYPE output_port) {
    m_is_latch_head = true;
    m_latch_clear_port = clear_port;
    m_latch_preset_port = preset_port;
    m_latch_tail_port = tail_port;
    m_latch_output_port = output_port;
    m_latch_enable_port = NO_INPUT_PORT;
    m_latch_enableenable_port = NO_INPUT_PORT;
    m_latch_feedback_port = NO_INPUT_PORT;
    m_latch_writeback_data_port = NO_INPUT_PORT;
    m_latch_writeback_enable_port = NO_INPUT_PORT;
    // A head has no enable port, yet its mode is a fixed value and not UNKNOWN. Since operator==
    // compares the mode, a head built by hand with UNKNOWN would differ from one built here.
    m_latch_enable_mode = CDB_LATCH_ENABLE_MODE_NON_INVERTED;
    m_rdb_wrb_mode = CDB_RDB_WRB_MODE_NONE;
}

// Sets only the tail flag; is_latch and is_latch_head keep their values. Called after
// set_head_latch_info on the same record, it leaves both half flags set, but the ports are those
// of the tail alone: clear, preset and tail port are emptied.
void CDB_ATOM_LATCH_INFO::set_tail_latch_info(DB_INPUT_PORT_TYPE enable_port, DB_INPUT_PORT_TYPE feedback_port,
                                              DB_OUTPUT_PORT_TYPE output_port, CDB_LATCH_ENABLE_MODE_ENUM enable_mode,
                                              CDB_RDB_WRB_MODE_ENUM rdb_wrb_mode) {
    m_is_latch_tail = true;
    m_latch_enable_port = enable_port;
    m_latch_feedback_port = feedback_port;
    m_latch_output_port = output_port;
    m_latch_enable_mode = enable_mode;
    m_rdb_wrb_mode = rdb_wrb_mode;
    m_latch_clear_port = NO_INPUT_PORT;
    m_latch_preset_port = NO_INPUT_PORT;
    m_latch_enableenable_port = NO_INPUT_PORT;
    m_latch_tail_port = NO_INPUT_PORT;
    m_latch_writeback_data_port = NO_INPUT_PORT;
    m_latch_writeback_enable_port = NO_INPUT_PORT;
}

// The last argument must be a real bool. The mode enumeration converts to bool implicitly, so
// passing NON_INVERTED (2) to this four-argument form would read as true and store INVERTED.
void CDB_ATOM_LATCH_INFO::set_tail_latch_info(DB_INPUT_PORT_TYPE enable_port, DB_INPUT_PORT_TYPE feedback_port,
                                              DB_OUTPUT_PORT_TYPE output_port, bool enable_inverted) {
    set_tail_latch_info(enable_port, feedback_port, output_port, enable_mode_of(enable_inverted),
                        CDB_RDB_WRB_MODE_NONE);
}

void CDB_ATOM_LATCH_INFO::swap_input_ports(DB_INPUT_PORT_TYPE port_a, DB_INPUT_PORT_TYPE port_b) {
    // The sentinel is refused because it marks empty roles: swapping it with a real port would
    // assign that port to every role that has none.
    CDB_ATOM_CHECK(port_a != NO_INPUT_PORT, "port_a != dsym_get_max_enum<DB_INPUT_PORT_TYPE>()");
    CDB_ATOM_CHECK(port_b != NO_INPUT_PORT, "port_b != dsym_get_max_enum<DB_INPUT_PORT_TYPE>()");
    if (port_a == port_b) return;
    // Lists every input-port role of the record; a role left out would keep its old port after a
    // swap. The output port belongs to another enumeration and takes no part.
    for (DB_INPUT_PORT_TYPE* port : {&m_latch_feedback_port, &m_latch_clear_port, &m_latch_preset_port,
                                     &m_latch_enable_port, &m_latch_enableenable_port, &m_latch_writeback_data_port,
                                     &m_latch_writeback_enable_port, &m_latch_tail_port}) {
        // The else matters: a role just moved from port_a to port_b must not be tested again, or
        // it would move straight back. With clear on ACLR and enable on DATA_B, swapping those two
        // ports gives clear on DATA_B and enable on ACLR.
        if (*port == port_a) {
            *port = port_b;
        } else if (*port == port_b) {
            *port = port_a;
        }
    }
}

bool CDB_ATOM_LATCH_INFO::operator==(const CDB_ATOM_LATCH_INFO& other) const {
    // The contents count only when both records are valid. Two invalid records are equal whatever
    // they hold, and a valid one never equals an invalid one.
    if (!m_valid || !other.m_valid) return m_valid == other.m_valid;
    return m_is_latch == other.m_is_latch && m_is_latch_head == other.m_is_latch_head &&
           m_is_latch_tail == other.m_is_latch_tail && m_latch_output_port == other.m_latch_output_port &&
           m_latch_feedback_port == other.m_latch_feedback_port && m_latch_clear_port == other.m_latch_clear_port &&
           m_latch_preset_port == other.m_latch_preset_port && m_latch_enable_port == other.m_latch_enable_port &&
           m_latch_enableenable_port == other.m_latch_enableenable_port &&
           m_latch_writeback_data_port == other.m_latch_writeback_data_port &&
           m_latch_writeback_enable_port == other.m_latch_writeback_enable_port &&
           m_latch_tail_port == other.m_latch_tail_port && m_latch_enable_mode == other.m_latch_enable_mode &&
           m_rdb_wrb_mode == other.m_rdb_wrb_mode;
}

// Reads the members directly instead of through the getters, so an invalid record can be dumped
// without triggering the valid() check.
void CDB_ATOM_LATCH_INFO::dump() const {
    const DBS_TRANSLATOR translator;
    const char* const enable_inverted = m_latch_enable_mode == CDB_LATCH_ENABLE_MODE_UNKNOWN    ? "unknown"
                                        : m_latch_enable_mode == CDB_LATCH_ENABLE_MODE_INVERTED ? "inverted"
                                                                                                : "non-inverted";
    // Stays "unknown" if the mode holds a value outside the three enumerators, as the switch has
    // no default. The enable mode text above works differently: anything but UNKNOWN and INVERTED
    // prints as "non-inverted".
    const char* rdb_wrb_mode = "unknown";
    switch (m_rdb_wrb_mode) {
        case CDB_RDB_WRB_MODE_NONE:
            rdb_wrb_mode = "none";
            break;
        case CDB_RDB_WRB_MODE_READBACK:
            rdb_wrb_mode = "readback only";
            break;
        case CDB_RDB_WRB_MODE_READBACK_WRITEBACK:
            rdb_wrb_mode = "readback and writeback";
            break;
    }
    msg_vdebug_impl(MSG_D_LEVEL_2, "*** Latch info ***");
    msg_vdebug_impl(MSG_D_LEVEL_2, "**** is_latch              = %s", yes_no(m_is_latch));
    msg_vdebug_impl(MSG_D_LEVEL_2, "**** is_latch_head         = %s", yes_no(m_is_latch_head));
    msg_vdebug_impl(MSG_D_LEVEL_2, "**** is_latch_tail         = %s", yes_no(m_is_latch_tail));
    msg_vdebug_impl(MSG_D_LEVEL_2, "**** clear port            = %s",
                    translator.get_debug_string_name(m_latch_clear_port));
    msg_vdebug_impl(MSG_D_LEVEL_2, "**** preset port           = %s",
                    translator.get_debug_string_name(m_latch_preset_port));
    msg_vdebug_impl(MSG_D_LEVEL_2, "**** enable port           = %s",
                    translator.get_debug_string_name(m_latch_enable_port));
    msg_vdebug_impl(MSG_D_LEVEL_2, "**** enable inverted       = %s", enable_inverted);
    msg_vdebug_impl(MSG_D_LEVEL_2, "**** enableenable port     = %s",
                    translator.get_debug_string_name(m_latch_enableenable_port));
    msg_vdebug_impl(MSG_D_LEVEL_2, "**** feedback port         = %s",
                    translator.get_debug_string_name(m_latch_feedback_port));
    msg_vdebug_impl(MSG_D_LEVEL_2, "**** tail port             = %s",
                    translator.get_debug_string_name(m_latch_tail_port));
    msg_vdebug_impl(MSG_D_LEVEL_2, "**** output port           = %s",
                    translator.get_debug_string_name(m_latch_output_port));
    msg_vdebug_impl(MSG_D_LEVEL_2, "**** rdb_wrb_mode          = %s", rdb_wrb_mode);
    msg_vdebug_impl(MSG_D_LEVEL_2, "**** writeback_data port   = %s",
                    translator.get_debug_string_name(m_latch_writeback_data_port));
    msg_vdebug_impl(MSG_D_LEVEL_2, "**** writeback_enable port = %s",
                    translator.get_debug_string_name(m_latch_writeback_enable_port));
}

// ---------------------------------------------------------------- stored form
void CDB_ATOM_LATCH_INFO::operator<<(PDB_SEGMENT_TEMPLATE<PDB_CDB_SEG_BASE>& segment) {
    // The sequence of transfers down to end_object defines the stored layout, with the base class
    // part first. Reordering, adding or removing one changes the form of the record in storage.
    segment.begin_object(s_thunk, this);
    segment.set_member("CGA_OBJECT", __LINE__);
    CGA_OBJECT::operator<<(segment);
    // A bit-field has no address and cannot bind to a non-const reference, so the three flags go
    // through a macro of their own, unlike the ports and modes.
    CDB_ATOM_PDB_BITFIELD(segment, m_is_latch, 1);
    CDB_ATOM_PDB_BITFIELD(segment, m_is_latch_head, 1);
    CDB_ATOM_PDB_BITFIELD(segment, m_is_latch_tail, 1);
    PDB_XFR_MEMBER(segment, m_latch_output_port);
    PDB_XFR_MEMBER(segment, m_latch_feedback_port);
    PDB_XFR_MEMBER(segment, m_latch_clear_port);
    PDB_XFR_MEMBER(segment, m_latch_preset_port);
    PDB_XFR_MEMBER(segment, m_latch_enable_port);
    PDB_XFR_MEMBER(segment, m_latch_enableenable_port);
    PDB_XFR_MEMBER(segment, m_latch_writeback_data_port);
    PDB_XFR_MEMBER(segment, m_latch_writeback_enable_port);
    PDB_XFR_MEMBER(segment, m_latch_tail_port);
    PDB_XFR_MEMBER(segment, m_latch_enable_mode);
    PDB_XFR_MEMBER(segment, m_rdb_wrb_mode);
    segment.end_object();
}

// The virtual entry runs the same operator<< as a direct call, so both routes share one member
// sequence.
void CDB_ATOM_LATCH_INFO::serialize(PDB_SEGMENT& segment) { *this << segment; }
// Returns the same thunk that operator<< hands to begin_object, so both identify the record as the
// same class.
const PDB_VIRTUAL_THUNK_INFO* CDB_ATOM_LATCH_INFO::pdb_thunk_info() const { return &s_thunk; }
