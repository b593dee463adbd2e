// CDB_ATOM_LATCH_INFO: how a latch is built from an atom.
//
// A record says whether the atom is a whole latch, or the head or tail half
// of one, which of the atom's input ports play the clear, preset, enable,
// enableenable, feedback, writeback and tail roles, which output port is the
// latch output, whether the enable is inverted and whether the latch reads
// back and writes back. A port role without a port holds the largest value of
// its port enumeration (dsym_get_max_enum). Code outside the library fills a
// record through the set_*_latch_info forms and reads it through the getters;
// records are copied and compared by value (operator==) and own nothing.
//
//     CDB_ATOM_LATCH_INFO info;
//     info.set_full_latch_info(DB_IPORT_ACLR, DB_IPORT_APRESET, DB_IPORT_ENA, DB_DATA_A, DB_OPORT_COMBOUT,
//                              true /*enable inverted*/,
//                              dsym_get_max_enum<DB_INPUT_PORT_TYPE>(), false, false);
//     if (info.get_latch_enable_mode() == CDB_LATCH_ENABLE_MODE_INVERTED) ...
//     info.swap_input_ports(DB_IPORT_ACLR, DB_DATA_B);   // every role on one port moves to the other
//
// A record is valid from construction on; the validity flag is not stored,
// not keyed and not printed, and the clear, preset and enable getters require
// it ("valid()"). The record is a configurable object (CGA_OBJECT): its flags
// are bool keys 2 to 4 and its ports and modes enum keys 10 to 20
// (cdb_atom_latch_info_members_auto.cpp); it is persisted as an object of its
// own class (class id 0xF360685A), flags, ports and modes in declaration order.
#pragma once

#include <cstdint>

#include "db/cdb_atom/cdb_atom_cga_members.h"
#include "platform/dev/dev_fwd.h"
#include "platform/msg/msg_internal_error.h"
#include "platform/pdb/cga_object.h"
#include "platform/pdb/pdb_segment.h"
#include "platform/pdb/pdb_thunk.h"

// How the enable of a latch acts.
enum CDB_LATCH_ENABLE_MODE_ENUM : std::int32_t {
    CDB_LATCH_ENABLE_MODE_UNKNOWN = 0,
    CDB_LATCH_ENABLE_MODE_INVERTED = 1,
    CDB_LATCH_ENABLE_MODE_NON_INVERTED = 2,
};

// Whether a latch reads back and writes back.
enum CDB_RDB_WRB_MODE_ENUM : std::int32_t {
    CDB_RDB_WRB_MODE_NONE = 0,
    CDB_RDB_WRB_MODE_READBACK = 1,
    CDB_RDB_WRB_MODE_READBACK_WRITEBACK = 2,
};

#define CDB_ATOM_LATCH_INFO_BOOL_MEMBERS(X) \
    X(is_latch, m_is_latch, 2)              \
    X(is_latch_head, m_is_latch_head, 3)    \
    X(is_latch_tail, m_is_latch_tail, 4)
#define CDB_ATOM_LATCH_INFO_ENUM_MEMBERS(X)                           \
    X(latch_output_port, m_latch_output_port, 10)                     \
    X(latch_feedback_port, m_latch_feedback_port, 11)                 \
    X(latch_clear_port, m_latch_clear_port, 12)                       \
    X(latch_preset_port, m_latch_preset_port, 13)                     \
    X(latch_enable_port, m_latch_enable_port, 14)                     \
    X(latch_enableenable_port, m_latch_enableenable_port, 15)         \
    X(latch_writeback_data_port, m_latch_writeback_data_port, 16)     \
    X(latch_writeback_enable_port, m_latch_writeback_enable_port, 17) \
    X(latch_tail_port, m_latch_tail_port, 18)                         \
    X(latch_enable_mode, m_latch_enable_mode, 19)                     \
    X(rdb_wrb_mode, m_rdb_wrb_mode, 20)

class CDB_ATOM_LATCH_INFO : public CGA_OBJECT {
  public:
    // Valid, no flag set, every port role without port, both modes 0.
    CDB_ATOM_LATCH_INFO();
    CDB_ATOM_LATCH_INFO(const CDB_ATOM_LATCH_INFO&) = default;
    CDB_ATOM_LATCH_INFO& operator=(const CDB_ATOM_LATCH_INFO&) = default;
    ~CDB_ATOM_LATCH_INFO() override;

    // ---- persistence (cdb_atom_latch_info.cpp)
    void serialize(PDB_SEGMENT& segment) override;
    const PDB_VIRTUAL_THUNK_INFO* pdb_thunk_info() const override;
    const void* pdb_this_ptr() const override { return this; }
    static const PDB_CLASS_THUNK<CDB_ATOM_LATCH_INFO> s_thunk;
    void operator<<(PDB_SEGMENT_TEMPLATE<PDB_CDB_SEG_BASE>& segment);

    // ---- configurable object
    CGA_OBJTYPE_ENUM cga_object_type() const override { return CGA_OBJTYPE_CDB_ATOM_LATCH_INFO; }
    // Clears the flags, sets every port role to no port and both modes to 0;
    // validity stays.
    void reset_to_default() override;
    CDB_ATOM_CGA_DECLARE_BOOL(CDB_ATOM_LATCH_INFO, CDB_ATOM_LATCH_INFO_BOOL_MEMBERS)
    CDB_ATOM_CGA_DECLARE_ENUM(CDB_ATOM_LATCH_INFO, CDB_ATOM_LATCH_INFO_ENUM_MEMBERS)

    // ---- the latch forms
    // A whole latch; no tail port.
    void set_full_latch_info(DB_INPUT_PORT_TYPE clear_port, DB_INPUT_PORT_TYPE preset_port,
                             DB_INPUT_PORT_TYPE enable_port, DB_INPUT_PORT_TYPE feedback_port,
                             DB_OUTPUT_PORT_TYPE output_port, CDB_LATCH_ENABLE_MODE_ENUM enable_mode,
                             DB_INPUT_PORT_TYPE enableenable_port, CDB_RDB_WRB_MODE_ENUM rdb_wrb_mode,
                             DB_INPUT_PORT_TYPE writeback_data_port, DB_INPUT_PORT_TYPE writeback_enable_port);
    // A whole latch from flags, without writeback ports; writeback without
    // readback is an internal error.
    void set_full_latch_info(DB_INPUT_PORT_TYPE clear_port, DB_INPUT_PORT_TYPE preset_port,
                             DB_INPUT_PORT_TYPE enable_port, DB_INPUT_PORT_TYPE feedback_port,
                             DB_OUTPUT_PORT_TYPE output_port, bool enable_inverted,
                             DB_INPUT_PORT_TYPE enableenable_port, bool readback, bool writeback);
    // The head half: enable mode 2, no readback or writeback.
    void set_head_latch_info(DB_INPUT_PORT_TYPE clear_port, DB_INPUT_PORT_TYPE preset_port,
                             DB_INPUT_PORT_TYPE tail_port, DB_OUTPUT_PORT_TYPE output_port);
    // The tail half.
    void set_tail_latch_info(DB_INPUT_PORT_TYPE enable_port, DB_INPUT_PORT_TYPE feedback_port,
                             DB_OUTPUT_PORT_TYPE output_port, CDB_LATCH_ENABLE_MODE_ENUM enable_mode,
                             CDB_RDB_WRB_MODE_ENUM rdb_wrb_mode);
    void set_tail_latch_info(DB_INPUT_PORT_TYPE enable_port, DB_INPUT_PORT_TYPE feedback_port,
                             DB_OUTPUT_PORT_TYPE output_port, bool enable_inverted);
    // Every input-port role on port_a moves to port_b and the other way
    // round; neither may be no port.
    void swap_input_ports(DB_INPUT_PORT_TYPE port_a, DB_INPUT_PORT_TYPE port_b);

    // Invalid records equal exactly the invalid ones; valid records compare
    // flags, ports and modes.
    bool operator==(const CDB_ATOM_LATCH_INFO& other) const;
    // Fifteen lines at debug level 2.
    void dump() const;

    // ---- reading
    bool valid() const { return m_valid; }
    bool is_latch() const { return m_is_latch; }
    bool is_latch_head() const { return m_is_latch_head; }
    bool is_latch_tail() const { return m_is_latch_tail; }
    DB_INPUT_PORT_TYPE get_latch_clear_port() const {
        check_valid(__LINE__);
        return m_latch_clear_port;
    }
    DB_INPUT_PORT_TYPE get_latch_preset_port() const {
        check_valid(__LINE__);
        return m_latch_preset_port;
    }
    DB_INPUT_PORT_TYPE get_latch_enable_port() const {
        check_valid(__LINE__);
        return m_latch_enable_port;
    }
    DB_INPUT_PORT_TYPE get_latch_enableenable_port() const { return m_latch_enableenable_port; }
    DB_INPUT_PORT_TYPE get_latch_feedback_port() const { return m_latch_feedback_port; }
    DB_INPUT_PORT_TYPE get_latch_writeback_data_port() const { return m_latch_writeback_data_port; }
    DB_INPUT_PORT_TYPE get_latch_writeback_enable_port() const { return m_latch_writeback_enable_port; }
    DB_INPUT_PORT_TYPE get_latch_tail_port() const { return m_latch_tail_port; }
    DB_OUTPUT_PORT_TYPE get_latch_output_port() const { return m_latch_output_port; }
    CDB_LATCH_ENABLE_MODE_ENUM get_latch_enable_mode() const { return m_latch_enable_mode; }
    CDB_RDB_WRB_MODE_ENUM get_rdb_wrb_mode() const { return m_rdb_wrb_mode; }

  private:
    void check_valid(int line) const {
        if (!m_valid) [[unlikely]] {
            MSG_INTERNAL_ERROR::report("valid()", "CDB_ATOM", "h/cdb_atom_latch_info_sys", line);
        }
    }

    bool m_valid = true;
    unsigned m_is_latch : 1;
    unsigned m_is_latch_head : 1;
    unsigned m_is_latch_tail : 1;
    DB_OUTPUT_PORT_TYPE m_latch_output_port;
    DB_INPUT_PORT_TYPE m_latch_feedback_port;
    DB_INPUT_PORT_TYPE m_latch_clear_port;
    DB_INPUT_PORT_TYPE m_latch_preset_port;
    DB_INPUT_PORT_TYPE m_latch_enable_port;
    DB_INPUT_PORT_TYPE m_latch_enableenable_port;
    DB_INPUT_PORT_TYPE m_latch_writeback_data_port;
    DB_INPUT_PORT_TYPE m_latch_writeback_enable_port;
    DB_INPUT_PORT_TYPE m_latch_tail_port;
    CDB_LATCH_ENABLE_MODE_ENUM m_latch_enable_mode;
    CDB_RDB_WRB_MODE_ENUM m_rdb_wrb_mode;
};
