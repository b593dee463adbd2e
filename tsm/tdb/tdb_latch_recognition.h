// The pieces of latch conversion shared by its units (tdb_latch_recognition.cpp,
// tdb_convert_latches.cpp, tdb_converted_latch_delays.cpp): recognising a
// combinational latch from its LUT function and its atom's latch
// description, the true-latch test, and the settings read at load.
//
// A combinational latch is a LUT whose output feeds back into one of its own
// inputs. Its function M is analysed by cofactors around the feedback input
// fb (tdb_check_lutmask_for_latch): an input i whose cofactor is constant 1
// is a set, constant 0 a reset (the other cofactor is analysed further), and
// an input that selects between the feedback and a function independent of
// the feedback is the enable. The three TDB_LATCH_INPUT_INFO records (set,
// reset, enable) say which LUT input plays each role, with which polarity,
// and through which fan-in edge of the latch node it arrives.
//
//     TDB_LATCH_INPUT_INFO s(TDB_LATCH_INPUT_INFO::SET), r(TDB_LATCH_INPUT_INFO::RESET),
//         e(TDB_LATCH_INPUT_INFO::ENABLE);
//     CDB_LUTMASK mux(3, 0xE4);                 // input 0 ? input 1 : input 2
//     tdb_check_lutmask_for_latch(mux, 2, &s, &r, &e);   // e: index 0, high
//
// Not exported for the suite's programs: only the conversion's units and
// its tests use these.
#pragma once

#include "db/cdb_atom/cdb_atom_latch_info.h"
#include "db/cdb_atom/cdb_lutmask.h"
#include "platform/dev/dev_fwd.h"
#include "tsm/tdb/tdb_fwd.h"

#include <optional>
#include <string>

class CDB_ATOM_ITERM;
class CDB_ATOM_NODE;
class CDB_ATOM_OTERM;
class TDB_CONVERT_LATCHES_LOG;

// The LUT data inputs 0 to 6 are the input port types 12 to 18.
inline constexpr unsigned TDB_NUM_LUT_INPUT_ENUMS = 7;
inline constexpr DB_INPUT_PORT_TYPE tdb_lut_input_enum(unsigned index) {
    return static_cast<DB_INPUT_PORT_TYPE>(12 + index);
}

// One control input of a latch.
struct TDB_LATCH_INPUT_INFO {
    enum TYPE : int { SET = 0, RESET = 1, ENABLE = 2 };

    TDB_LATCH_INPUT_INFO() = default;
    explicit TDB_LATCH_INPUT_INFO(TYPE type) : m_type(type) {}

    // Finds the fan-in edge of `node` that carries this input and the
    // input's polarity on it; false when the record is not used or no edge
    // is found.
    bool set_edge_data_from_lut_info(TDB_NETLIST* netlist, TDB_NODE* node, CDB_ATOM_NODE* atom);
    // Whether the record names the port the description gives this role.
    bool matches_atom_latch_info(TDB_NETLIST* netlist, CDB_ATOM_NODE* atom,
                                 std::optional<CDB_ATOM_LATCH_INFO> latch_info) const;
    // Debug lines of a used record (tdb_debug_convert_latches).
    void debug_dump(const TDB_NETLIST* netlist) const;

    static const char* const s_type_to_string_table[4];  // "set", "reset", "enable", "unknown"

    TYPE m_type = SET;
    bool m_is_used = false;
    bool m_mask_high = false;  // the input acts while high in the LUT function
    unsigned m_index = 0;      // LUT input index
    TDB_EDGE* m_input_edge = nullptr;
    bool m_edge_high = false;  // the input's polarity as seen on m_input_edge
};

// Whether `node` is a combinational latch; then the records and the feedback
// edge describe it (the feedback edge is written also when a late check refuses).
bool tdb_confirm_latch(TDB_NODE* node, std::optional<CDB_ATOM_LATCH_INFO> latch_info, TDB_NETLIST* netlist,
                       bool allow_blind_conversion, TDB_EDGE** fb_edge, TDB_LATCH_INPUT_INFO* s_info,
                       TDB_LATCH_INPUT_INFO* r_info, TDB_LATCH_INPUT_INFO* e_info);
// The cofactor analysis of a LUT function around its feedback input; on
// failure no record is used (index and polarity keep what was written).
bool tdb_check_lutmask_for_latch(CDB_LUTMASK mask, unsigned fb_index, TDB_LATCH_INPUT_INFO* s_info,
                                 TDB_LATCH_INPUT_INFO* r_info, TDB_LATCH_INPUT_INFO* e_info);
// Whether the output is that of a plain combinational LUT (no register, no
// arithmetic or other special port or bit in use).
bool tdb_oterm_is_driven_by_simple_lut(const CDB_ATOM_OTERM* oterm);
bool tdb_port_is_used(const CDB_ATOM_NODE* atom, DB_INPUT_PORT_TYPE port);
bool tdb_port_is_used(const CDB_ATOM_NODE* atom, DB_OUTPUT_PORT_TYPE port);
// The LUT function at the output (the family must support latch analysis).
CDB_LUTMASK tdb_get_lutmask_at_oterm(const CDB_ATOM_OTERM* oterm);
// The latch description of the atom behind the node's output terminal.
std::optional<CDB_ATOM_LATCH_INFO> tdb_get_atom_latch_info_from_node(const TDB_NODE* node);
// The input-pin node of `iterm` among the term-less nodes of `cell` below
// `node`, at most ten levels deep; null when there is none.
TDB_NODE* tdb_find_feedback_ipin(const TDB_NODE* node, const CDB_ATOM_ITERM* iterm, const TDB_NETLIST_CELL* cell,
                                 const TDB_NETLIST* netlist, int depth);

// A latch-flagged node with a level-sensitive fan-out edge (written to `edge`).
bool is_true_latch(TDB_NETLIST* netlist, const TDB_NODE* node, TDB_EDGE*& edge);

// Posts the summary of the whole log: comb latches (1 and 2), hard latches
// (3 and 4), registers as latches (5), unsupported latches (6).
void tdb_convert_latches_issue_messages_for(const TDB_CONVERT_LATCHES_LOG& log);

// "[<id>]<name>" of a node, for the debug lines.
std::string tdb_latch_debug_str(const TDB_NETLIST* netlist, const TDB_NODE* node);
// Debug output of module "TDB" at level 2 (nothing when level 2 is off).
void tdb_latch_debug(const char* format, ...) __attribute__((format(printf, 1, 2)));

// The family of the netlist last converted (the LUT functions are read for it).
extern DEV_FAMILY_ENUM tdb_convert_latches_target_family;

// Settings read once when the library is loaded.
struct TDB_CONVERT_LATCHES_SETTINGS {
    int m_hold_reduction;                // tdb_global_hold_reduction (0)
    bool m_sta_legacy_latch_mode;        // sta_legacy_latch_mode (off)
    bool m_debug_convert_latches;        // tdb_debug_convert_latches (off)
    bool m_use_atom_latch_info;          // tdb_use_atom_latch_info (off)
    bool m_disable_sr_latch_conversion;  // tdb_disable_sr_latch_conversion (on)
    bool m_convert_true_latches;         // tdb_convert_true_latches (on)
};
// The library's copy; tests may change it between runs.
TDB_CONVERT_LATCHES_SETTINGS& tdb_convert_latches_settings();
