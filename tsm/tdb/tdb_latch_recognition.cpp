// Recognition of combinational latches: the cofactor analysis of a LUT
// function, the agreement with the atom's latch description, and the fan-in
// edges that carry the latch's set, reset, enable and feedback.
#include "tsm/tdb/tdb_latch_recognition.h"

#include "db/cdb_atom/cdb_atom_hier.h"
#include "db/cdb_atom/cdb_atom_iterm.h"
#include "db/cdb_atom/cdb_atom_node.h"
#include "db/cdb_atom/cdb_atom_oterm.h"
#include "platform/cfg/cfg.h"
#include "platform/dev/dsym.h"
#include "platform/mem/mem_initializer.h"
#include "platform/msg/msg_debug.h"
#include "platform/msg/msg_internal_error.h"
#include "platform/msg/msg_vdebug_impl.h"
#include "suite/cut/cut_lcell_util.h"
#include "tsm/tdb/tdb_netlist.h"
#include "tsm/tdb/tdb_node.h"
#include "tsm/tdb/tdb_node_info.h"
#include "tsm/tdb/tdb_check.h"

#include <cstdarg>
#include <string>

// Decides whether a combinational LUT node acts as a latch and finds the timing edges that play
// each role. tdb_confirm_latch drives the work: it checks the atom, finds the LUT input fed by the
// node's own output, and lets tdb_check_lutmask_for_latch assign set, reset and enable to LUT
// inputs, or takes them from the atom's latch description. set_edge_data_from_lut_info then turns
// each input index into a fan-in edge, and matches_atom_latch_info compares the result with the
// description. The three TDB_LATCH_INPUT_INFO records carry the state between these steps, so the
// mask indices must be set before the edges are looked up.
#define TDB_SOURCE_UNIT "tsm/tdb/tdb_convert_latches"

namespace {

MEM_INITIALIZER s_mem_initializer("TDB");

// The description's own validity check (its getters report under its header).
void check_latch_info_valid(const CDB_ATOM_LATCH_INFO& info) {
    if (!info.valid()) [[unlikely]]
        MSG_INTERNAL_ERROR::report("valid()", "TDB", "h/cdb_atom_latch_info_sys", __LINE__);
}

// The three records share one class, so swapped arguments would still compile; this check catches
// them at run time.
void check_types(const TDB_LATCH_INPUT_INFO* s_info, const TDB_LATCH_INPUT_INFO* r_info,
                 const TDB_LATCH_INPUT_INFO* e_info) {
    TDB_CHECK(s_info->m_type == TDB_LATCH_INPUT_INFO::SET, "s_info->m_type == TDB_LATCH_INPUT_INFO::SET");
    TDB_CHECK(r_info->m_type == TDB_LATCH_INPUT_INFO::RESET, "r_info->m_type == TDB_LATCH_INPUT_INFO::RESET");
    TDB_CHECK(e_info->m_type == TDB_LATCH_INPUT_INFO::ENABLE, "e_info->m_type == TDB_LATCH_INPUT_INFO::ENABLE");
}

// The highest enum value stands for "no port"; a latch description is compared with it to see
// whether a role is present.
constexpr DB_INPUT_PORT_TYPE s_no_port = dsym_get_max_enum<DB_INPUT_PORT_TYPE>();

// The input terminal of a node's information (flag bit 2 marks nodes that carry one).
CDB_ATOM_ITERM* node_iterm(const TDB_NODE* node) {
    if (node == nullptr || !node->test_flags(TDB_IPIN_FLAG) || node->get_info() == nullptr) return nullptr;
    return node->get_info()->get_iterm();
}

// Gives null when the node has no fan-in, so callers must test the result before using the edge.
TDB_EDGE* first_fanin(const TDB_NETLIST* netlist, const TDB_NODE* node) {
    TDB_EDGE_ITER it = node->begin_fanin(netlist);
    return it.at_end() ? nullptr : *it;
}

// The atom input terminal a fan-in edge of the latch node stands for: the
// pin's own terminal when the edge comes from an input pin, else the
// terminal of the latch node; none through an added-delay edge.
CDB_ATOM_ITERM* edge_input_term(const TDB_NETLIST* netlist, const TDB_EDGE* edge) {
    const TDB_NODE* const src = edge->get_src_node(netlist);
    if (src != nullptr && src->is_sta_type(TDB_IPIN_TYPE)) {
        // For an input pin the edge that counts is the one entering the pin, not the one from pin
        // to latch: if the entering edge is an added-delay edge, the pin stands for no terminal.
        const TDB_EDGE* const pin_edge = first_fanin(netlist, src);
        if (pin_edge != nullptr && pin_edge->test_flags(TDB_EDGE_ADDED_TPD_FLAG)) return nullptr;
        return node_iterm(src);
    }
    if (edge->test_flags(TDB_EDGE_ADDED_TPD_FLAG)) return nullptr;
    return node_iterm(edge->get_dst_node(netlist));
}

// Stays false until tdb_confirm_latch first gets past its early checks and reads the
// configuration.
bool s_minimal_check_latches = false;

}  // namespace

// debug_dump indexes this table with the record's type, so the order must follow the enum; the
// last entry serves values outside it.
const char* const TDB_LATCH_INPUT_INFO::s_type_to_string_table[4] = {"set", "reset", "enable", "unknown"};

// Node 7 gives "[7]" followed by its name, or just "[7]" when it has no information record to name
// it by.
std::string tdb_latch_debug_str(const TDB_NETLIST* netlist, const TDB_NODE* node) {
    std::string text = "[" + std::to_string(node->m_id) + "]";
    if (node->get_info() != nullptr) text += node->get_string_name(netlist, HDB_HPATH_FORMAT_TYPE(0));
    return text;
}

// The level test saves only the formatting; the caller has already built the arguments, names
// included.
void tdb_latch_debug(const char* format, ...) {
    if (!msg_vdebug_is_enabled(MSG_D_LEVEL_2)) return;
    va_list args;
    va_start(args, format);
    msg_local_vdebug("TDB", MSG_D_LEVEL_2, format, args);
    va_end(args);
}

// ---------------------------------------------------------------- LUT function

bool tdb_check_lutmask_for_latch(CDB_LUTMASK mask, unsigned fb_index, TDB_LATCH_INPUT_INFO* s_info,
                                 TDB_LATCH_INPUT_INFO* r_info, TDB_LATCH_INPUT_INFO* e_info) {
    check_types(s_info, r_info, e_info);
    const unsigned n = mask.get_num_inputs();
    for (unsigned i = 0; i < n; ++i) {
        // c1 and c0 are the function with input i fixed at 1 and at 0, each with one input fewer.
        // If they are equal, the function ignores input i and the input can have no role.
        const CDB_LUTMASK c1 = mask.make_independent_of(i);
        const CDB_LUTMASK c0 = mask.make_independent_of_bar(i);
        if (i == fb_index || c1 == c0) continue;
        // Removing input i shifts the higher inputs down by one. With the feedback at 3, removing
        // input 1 puts it at 2, while removing input 4 leaves it at 3.
        const unsigned fbr = fb_index > i ? fb_index - 1 : fb_index;
        const CDB_LUTMASK feedback = CDB_LUTMASK::imask(n - 1, fbr);

        // A set (constant 1) or reset (constant 0) cofactor: the other
        // cofactor must still be a latch on the remaining inputs. Indices the
        // nested analysis finds refer to the reduced mask and move up past i.
        TDB_LATCH_INPUT_INFO* found = nullptr;
        bool high = false;
        // The m_is_used tests allow one set and one reset at most; a second input that forces the
        // same constant falls through to the enable test. Example: for "s or q", c1 is constant 1,
        // so s is a set that acts when high, and c0 is what remains to be analysed.
        if (!s_info->m_is_used && (c1.is_vcc() || c0.is_vcc())) {
            found = s_info;
            high = c1.is_vcc();
        } else if (!r_info->m_is_used && (c1.is_gnd() || c0.is_gnd())) {
            found = r_info;
            high = c1.is_gnd();
        }
        if (found != nullptr) {
            found->m_is_used = true;
            found->m_index = i;
            found->m_mask_high = high;
            const CDB_LUTMASK rest = high ? c0 : c1;
            // Nothing but the feedback is left, so the function holds its value without an enable.
            // tdb_confirm_latch later accepts this only when both set and reset were found.
            if (rest == feedback) return true;
            TDB_LATCH_INPUT_INFO* const others[3] = {s_info, r_info, e_info};
            bool was_used[3];
            // Remembers which records were filled before the nested call, since their indices are
            // not in the reduced mask's numbering and must not be moved.
            for (int k = 0; k < 3; ++k) was_used[k] = others[k]->m_is_used;
            if (tdb_check_lutmask_for_latch(rest, fbr, s_info, r_info, e_info)) {
                for (int k = 0; k < 3; ++k) {
                    TDB_LATCH_INPUT_INFO* const other = others[k];
                    // With i = 1, a nested index 0 stays 0 and a nested index 1 becomes 2, which
                    // is its place in the mask of this level.
                    if (other != found && !was_used[k] && other->m_is_used && other->m_index >= i) ++other->m_index;
                }
                return true;
            }
            // The failed nested call has cleared all three m_is_used flags, the one set just above
            // included, so the search goes on with the next input.
            continue;
        }

        // The enable selects between the feedback and a function that does
        // not depend on the feedback.
        if ((c1 == feedback && c0.is_independent_of(fbr)) || (c0 == feedback && c1.is_independent_of(fbr))) {
            e_info->m_is_used = true;
            e_info->m_index = i;
            // Records the level that lets data through. For "e ? d : q", fixing e at 0 leaves q,
            // the feedback, and fixing it at 1 leaves d, so the enable is high.
            e_info->m_mask_high = c0 == feedback;
            return true;
        }
    }
    // Callers rely on all records reading as unused after a false result; the index and polarity
    // fields may still hold values from the attempt.
    s_info->m_is_used = false;
    r_info->m_is_used = false;
    e_info->m_is_used = false;
    return false;
}

// ---------------------------------------------------------------- atom questions

bool tdb_port_is_used(const CDB_ATOM_NODE* atom, DB_INPUT_PORT_TYPE port) {
    // The terminal is asked for only on a port the atom implements, and only bit 0 of the port is
    // examined.
    if (!atom->implements(port)) return false;
    const CDB_ATOM_ITERM* const iterm = atom->get_input_term_by_type(port, 0);
    return iterm != nullptr && iterm->is_connected(false);
}

bool tdb_port_is_used(const CDB_ATOM_NODE* atom, DB_OUTPUT_PORT_TYPE port) {
    if (!atom->implements(port)) return false;
    const CDB_ATOM_OTERM* const oterm = atom->get_output_term_by_type(port, 0);
    return oterm != nullptr && cdb_is_connected(oterm, static_cast<CDB_TRAVERSE>(1));
}

// Using any listed port, setting any listed bit or having a registered output disqualifies the
// terminal, because its value would then not be a plain function of the LUT inputs.
bool tdb_oterm_is_driven_by_simple_lut(const CDB_ATOM_OTERM* oterm) {
    // Ports and bits of arithmetic, shared-arithmetic and register use; the
    // values are the device database's.
    static constexpr int ILLEGAL_INPUT_ENUMS[] = {107, 108, 169, 2, 4, 29, 273};
    static constexpr int ILLEGAL_OUTPUT_ENUMS[] = {44, 45, 0, 2, 8, 252};
    static constexpr int ILLEGAL_ATOM_BITS[] = {28, 2, 7, 43, 44, 44};
    if (oterm == nullptr) return false;
    const CDB_ATOM_NODE* const atom = oterm->get_my_node();
    if (atom == nullptr || !atom->is_lcell_comb()) return false;
    if (oterm->is_registered()) return false;
    for (int port : ILLEGAL_INPUT_ENUMS) {
        if (tdb_port_is_used(atom, static_cast<DB_INPUT_PORT_TYPE>(port))) return false;
    }
    for (int port : ILLEGAL_OUTPUT_ENUMS) {
        if (tdb_port_is_used(atom, static_cast<DB_OUTPUT_PORT_TYPE>(port))) return false;
    }
    for (int bit : ILLEGAL_ATOM_BITS) {
        const auto b = static_cast<CDB_ATOM_BITS_ENUM>(bit);
        // The legality test must come first, as not every atom has every bit; a bit that is not
        // legal for the atom counts as not set.
        if (atom->bit_is_legal(b) && atom->test_bit(b)) return false;
    }
    return true;
}

CDB_LUTMASK tdb_get_lutmask_at_oterm(const CDB_ATOM_OTERM* oterm) {
    // The mask is read under the rules of one target family, so tdb_convert_latches_target_family
    // has to hold a supported family before this call.
    TDB_CHECK(CUT_LCELL_UTIL::family_is_supported(tdb_convert_latches_target_family),
              "CUT_LCELL_UTIL::family_is_supported(tdb_convert_latches_target_family)");
    return CUT_LCELL_UTIL::get_lutmask_at_oterm(oterm);
}

// An empty result can mean a missing node, information record, output terminal or atom, as well as
// whatever cut_get_atom_latch_info reports as empty.
std::optional<CDB_ATOM_LATCH_INFO> tdb_get_atom_latch_info_from_node(const TDB_NODE* node) {
    if (node == nullptr || node->get_info() == nullptr) return std::nullopt;
    const CDB_ATOM_OTERM* const oterm = node->get_info()->get_oterm();
    if (oterm == nullptr || oterm->get_my_node() == nullptr) return std::nullopt;
    return cut_get_atom_latch_info(oterm->get_my_node());
}

// ---------------------------------------------------------------- records

bool TDB_LATCH_INPUT_INFO::set_edge_data_from_lut_info(TDB_NETLIST* netlist, TDB_NODE* node, CDB_ATOM_NODE* atom) {
    // The range check comes before the m_is_used test, so an unused record must hold a valid index
    // too.
    TDB_CHECK(m_index < TDB_NUM_LUT_INPUT_ENUMS, "m_index < TDB_NUM_LUT_INPUT_ENUMS");
    TDB_CHECK(atom != nullptr && node != nullptr, "atom != 0 && node != 0");
    // The edge is cleared first so that each early return leaves it null. tdb_confirm_latch
    // ignores the return value and tests this field instead.
    m_input_edge = nullptr;
    m_edge_high = m_mask_high;
    if (!m_is_used) return false;
    const DB_INPUT_PORT_TYPE port = tdb_lut_input_enum(m_index);

    // A register fed back into LUT input 2 arrives through no input terminal
    // of the LUT: the edge comes from the atom's own registered output.
    const auto feedback_bit = static_cast<CDB_ATOM_BITS_ENUM>(3);
    const bool register_feedback =
        atom->bit_is_legal(feedback_bit) && atom->test_bit(feedback_bit) && port == static_cast<DB_INPUT_PORT_TYPE>(14);
    CDB_ATOM_ITERM* wanted = nullptr;
    if (!register_feedback) {
        if (!atom->implements(port)) return false;
        wanted = atom->get_input_term_by_type(port, 0);
        TDB_CHECK(wanted != nullptr, "iterm != 0");
        if (netlist->get_tdb_node_from_iterm(wanted) == nullptr) return false;
        // Flips when exactly one inversion lies between the mask and the edge: an active-high port
        // with an inverted terminal, or an active-low port with a plain one. Active low and
        // inverted cancel out.
        if (atom->is_active_high(port) == wanted->is_inverted()) m_edge_high = !m_edge_high;
    }
    // An enable is stored the other way round from set and reset: with no inversion on the way, a
    // mask that is transparent when high gives m_edge_high false.
    if (m_type == ENABLE) m_edge_high = !m_edge_high;

    for (TDB_EDGE_ITER it = node->begin_fanin(netlist); !it.at_end() && m_input_edge == nullptr; ++it) {
        TDB_EDGE* const edge = *it;
        // For register feedback `wanted` is null, so this lets through the edges that stand for no
        // terminal; the test below then keeps only one that starts at this atom's registered
        // output.
        if (edge == nullptr || edge_input_term(netlist, edge) != wanted) continue;
        if (register_feedback) {
            const TDB_NODE* const src = edge->get_src_node(netlist);
            const CDB_ATOM_OTERM* const oterm =
                src != nullptr && src->get_info() != nullptr ? src->get_info()->get_oterm() : nullptr;
            if (oterm == nullptr || !oterm->is_registered() || oterm->get_my_node() != atom) continue;
        }
        m_input_edge = edge;
    }
    return m_input_edge != nullptr;
}

bool TDB_LATCH_INPUT_INFO::matches_atom_latch_info(TDB_NETLIST* netlist, CDB_ATOM_NODE* atom,
                                                   std::optional<CDB_ATOM_LATCH_INFO> latch_info) const {
    TDB_CHECK(atom != nullptr && latch_info, "atom != 0 && latch_info");
    check_latch_info_valid(*latch_info);
    DB_INPUT_PORT_TYPE port = s_no_port;
    switch (m_type) {
        case SET:
            port = latch_info->get_latch_preset_port();
            break;
        case RESET:
            port = latch_info->get_latch_clear_port();
            break;
        case ENABLE:
            port = latch_info->get_latch_enable_port();
            break;
        default:
            TDB_FAIL("Unhandled info type");
    }
    // An unused record agrees only if the description has no port for its role either, so a role
    // the analysis missed counts as a mismatch.
    if (!m_is_used) return port == s_no_port;
    if (!atom->implements(port)) return false;
    const CDB_ATOM_ITERM* const iterm = atom->get_input_term_by_type(port, 0);
    // Without an edge the record matches only a port that has no terminal. tdb_confirm_latch has
    // already refused used records without an edge by the time it calls this.
    if (m_input_edge == nullptr) return iterm == nullptr;
    return iterm == edge_input_term(netlist, m_input_edge);
}

// Prints nothing for an unused record or when the debug setting is off, so callers may pass all
// three records.
void TDB_LATCH_INPUT_INFO::debug_dump(const TDB_NETLIST* netlist) const {
    if (!tdb_convert_latches_settings().m_debug_convert_latches || !m_is_used) return;
    const int type = m_type >= SET && m_type <= ENABLE ? m_type : 3;
    tdb_latch_debug(" - %s input", s_type_to_string_table[type]);
    tdb_latch_debug("   - mask(%d, %s)", static_cast<int>(m_index), m_mask_high ? "high" : "low");
    if (m_input_edge != nullptr) {
        tdb_latch_debug("   - edge(%d, %s, %s)", m_input_edge->m_id, m_edge_high ? "high" : "low",
                        m_input_edge->get_src_name(netlist).c_str());
    } else {
        tdb_latch_debug("   - edge data not set");
    }
}

// ---------------------------------------------------------------- the decision

TDB_NODE* tdb_find_feedback_ipin(const TDB_NODE* node, const CDB_ATOM_ITERM* iterm, const TDB_NETLIST_CELL* cell,
                                 const TDB_NETLIST* netlist, int depth) {
    // Bounds the recursion, so a loop of nodes inside the cell cannot run on for ever: starting
    // from depth 0, the fan-out of nodes at depths 0 to 10 is scanned.
    if (depth >= 11) return nullptr;
    for (TDB_EDGE_ITER it = node->begin_fanout(netlist); !it.at_end(); ++it) {
        const TDB_EDGE* const edge = *it;
        if (edge == nullptr || cell == nullptr) continue;
        TDB_NODE* const dst = edge->get_dst_node(netlist);
        if (dst == nullptr || netlist->get_cell_from_tdb_node(dst) != cell) continue;
        if (edge->test_flags(TDB_EDGE_CUT_FLAG | TDB_EDGE_ADDED_TPD_FLAG)) continue;
        TDB_NODE* found = nullptr;
        // A node with the wanted terminal ends this path, and counts only if it is an input pin.
        // The search goes deeper only through nodes with neither an input nor an output terminal,
        // so it never passes through another terminal.
        if (node_iterm(dst) == iterm) {
            if (dst->is_sta_type(TDB_IPIN_TYPE)) found = dst;
        } else if (node_iterm(dst) == nullptr &&
                   (dst->get_info() == nullptr || dst->get_info()->get_oterm() == nullptr)) {
            found = tdb_find_feedback_ipin(dst, iterm, cell, netlist, depth + 1);
        }
        if (found != nullptr) return found;
    }
    return nullptr;
}

// The records and fb_edge_out are filled before the last checks, so their contents count only when
// the result is true. The latch description is optional; without one the LUT function alone has to
// prove the latch.
bool tdb_confirm_latch(TDB_NODE* node, std::optional<CDB_ATOM_LATCH_INFO> latch_info, TDB_NETLIST* netlist,
                       bool allow_blind_conversion, TDB_EDGE** fb_edge_out, TDB_LATCH_INPUT_INFO* s_info,
                       TDB_LATCH_INPUT_INFO* r_info, TDB_LATCH_INPUT_INFO* e_info) {
    check_types(s_info, r_info, e_info);
    const TDB_CONVERT_LATCHES_SETTINGS& settings = tdb_convert_latches_settings();
    if (latch_info) {
        check_latch_info_valid(*latch_info);
        if (!latch_info->is_latch()) return false;
    }
    if (node->get_info() == nullptr) return false;
    CDB_ATOM_OTERM* const oterm = node->get_info()->get_oterm();
    if (!tdb_oterm_is_driven_by_simple_lut(oterm)) return false;
    // The initialiser of the local static runs once, so the configuration is read on the first
    // call that gets this far and later changes to it have no effect.
    static const bool s_read_minimal = [] {
        s_minimal_check_latches = cfg_is_on("convert_lcell_comb_loops_to_latches", false);
        return true;
    }();
    (void)s_read_minimal;

    CDB_ATOM_NODE* const atom = oterm->get_my_node();
    // Returns false in every case; the lambda only adds a message when the minimal check is on and
    // the atom has a latch description.
    const auto refuse = [&]() {
        if (s_minimal_check_latches && latch_info) {
            tdb_latch_debug("Somehow latch %s is still not converted. Not sure what went wrong",
                            oterm->get_string_hpath().c_str());
        }
        return false;
    };
    const std::optional<CDB_ATOM_LATCH_INFO> own = cut_get_atom_latch_info(atom);
    // The caller's description must equal the one derived from the atom, and if one is absent the
    // other must be too.
    if (latch_info.has_value() != own.has_value() || (latch_info && !(*latch_info == *own))) return false;

    // The LUT input the latch's own output drives.
    CDB_ATOM_ITERM* fb_term = nullptr;
    unsigned fb_index = 0;
    // There is no early exit, so if several LUT inputs are fed by the node's own output, the last
    // one becomes the feedback.
    for (unsigned k = 0; k < TDB_NUM_LUT_INPUT_ENUMS; ++k) {
        const DB_INPUT_PORT_TYPE port = tdb_lut_input_enum(k);
        if (!tdb_port_is_used(atom, port)) continue;
        CDB_ATOM_ITERM* const iterm = atom->get_input_term_by_type(port, 0);
        if (cdb_hier_get_source_oterm(iterm, false) == oterm) {
            fb_term = iterm;
            fb_index = k;
        }
    }
    const TDB_NETLIST_CELL* const cell = netlist->get_cell_from_tdb_node(node);
    if (fb_term == nullptr) return refuse();

    // The edge that closes the loop: from the node to its own feedback input
    // (or the fan-in edge from that input's pin).
    TDB_EDGE* fb_edge = nullptr;
    for (TDB_EDGE_ITER it = node->begin_fanout(netlist); !it.at_end() && fb_edge == nullptr; ++it) {
        TDB_EDGE* const edge = *it;
        if (edge == nullptr || edge->test_flags(TDB_EDGE_CUT_FLAG | TDB_EDGE_ADDED_TPD_FLAG)) continue;
        TDB_NODE* const dst = edge->get_dst_node(netlist);
        if (dst == nullptr || node_iterm(dst) != fb_term) continue;
        // An edge back to the node itself needs no cell; any other target must lie in the same
        // cell as the node, so a node without a cell accepts only itself.
        if (dst != node && (cell == nullptr || netlist->get_cell_from_tdb_node(dst) != cell)) continue;
        if (!dst->is_sta_type(TDB_IPIN_TYPE)) {
            fb_edge = edge;
            break;
        }
        // The feedback passes through an input pin here, so the loop edge is the one from that pin
        // into the node. If the pin has no direct edge to the node, the search over the fan-out
        // goes on.
        for (TDB_EDGE_ITER in = node->begin_fanin(netlist); !in.at_end(); ++in) {
            if (*in != nullptr && (*in)->get_src_node(netlist) == dst) {
                fb_edge = *in;
                break;
            }
        }
    }
    if (fb_edge == nullptr) {
        // The pin serves only as proof that the feedback is reachable through inner nodes of the
        // cell; the edge itself is looked up by its two terminals.
        if (tdb_find_feedback_ipin(node, fb_term, cell, netlist, 0) == nullptr) return refuse();
        fb_edge = netlist->get_edge_between_iterm_oterm(fb_term, oterm);
        if (fb_edge == nullptr) return refuse();
    }

    CDB_LUTMASK mask = tdb_get_lutmask_at_oterm(oterm);
    // Only the feedback input is corrected, because the analysis compares cofactors with the plain
    // feedback. Inversions on the other inputs are settled later, in set_edge_data_from_lut_info.
    if (fb_term->is_inverted() == atom->is_active_high(fb_term->get_port_type())) mask.invert_input(fb_index);

    // The roles come from the LUT function, or from the description when a
    // setting or the description's form says so.
    bool from_description = false;
    if (latch_info) {
        // The first matching case wins, and blind conversion on request needs both the caller's
        // permission and the readback-writeback mode.
        if (latch_info->get_latch_enableenable_port() != s_no_port) {
            MSG_HACK_WARNING("TDB", "tsm/tdb/tdb_convert_latches", "tdb", 0ull,
                             "Force blind conversion of latch with enableenable, ignoring lutmask");
            from_description = true;
        } else if (settings.m_use_atom_latch_info) {
            from_description = true;
        } else if (allow_blind_conversion && latch_info->get_rdb_wrb_mode() == CDB_RDB_WRB_MODE_READBACK_WRITEBACK) {
            from_description = true;
        }
    }
    if (from_description) {
        // The result is ignored on purpose, since the description decides. The call still matters:
        // its roles stand when the description names no enable port.
        tdb_check_lutmask_for_latch(mask, fb_index, s_info, r_info, e_info);
    } else if (!tdb_check_lutmask_for_latch(mask, fb_index, s_info, r_info, e_info)) {
        if (!s_minimal_check_latches) return false;
        tdb_latch_debug("Latch %s that isn't behaving quite right for TDB is converted anyway",
                        oterm->get_string_hpath().c_str());
        // Without a description this changes nothing: the failed analysis has left all records
        // unused, and the role test below refuses the node.
        from_description = true;
    }
    if (from_description && latch_info && latch_info->get_latch_enable_port() != s_no_port) {
        e_info->m_is_used = true;
        // LUT input ports start at 12, so an enable on port 14 becomes index 2. A port below 12
        // would wrap to a huge unsigned value and stop at the range check in
        // set_edge_data_from_lut_info.
        e_info->m_index = static_cast<unsigned>(latch_info->get_latch_enable_port()) - 12;
        e_info->m_mask_high = latch_info->get_latch_enable_mode() == CDB_LATCH_ENABLE_MODE_INVERTED;
        if (latch_info->get_latch_clear_port() != s_no_port) {
            r_info->m_is_used = true;
            r_info->m_index = static_cast<unsigned>(latch_info->get_latch_clear_port()) - 12;
            // The description gives no polarity for clear or preset here, so both are taken as
            // acting when low at the mask; the port and terminal inversions are applied
            // afterwards.
            r_info->m_mask_high = false;
        }
        if (latch_info->get_latch_preset_port() != s_no_port) {
            s_info->m_is_used = true;
            s_info->m_index = static_cast<unsigned>(latch_info->get_latch_preset_port()) - 12;
            s_info->m_mask_high = false;
        }
    }

    // A latch needs an enable, or a set together with a reset. A single set or reset with feedback
    // could change the stored value in one direction only.
    if (!e_info->m_is_used && !(s_info->m_is_used && r_info->m_is_used)) return refuse();
    // These calls need the final index and polarity, so they come after the description has
    // overridden the analysis.
    s_info->set_edge_data_from_lut_info(netlist, node, atom);
    r_info->set_edge_data_from_lut_info(netlist, node, atom);
    e_info->set_edge_data_from_lut_info(netlist, node, atom);
    *fb_edge_out = fb_edge;

    // The dump comes before the last two checks, so the log can say that a node "is a latch" and
    // still be followed by a refusal.
    if (settings.m_debug_convert_latches) {
        tdb_latch_debug("Comb Node %d (%s) is a latch", node->m_id,
                        node->get_string_name(netlist, HDB_HPATH_FORMAT_TYPE(0)).c_str());
        tdb_latch_debug("  - feedback edge: %d", fb_edge->m_id);
        const TDB_NODE* const pin = fb_edge->get_src_node(netlist);
        if (pin != nullptr && pin->is_sta_type(TDB_IPIN_TYPE)) {
            tdb_latch_debug("  - feedback ipin: %d", pin->m_id);
            const TDB_EDGE* const pin_edge = first_fanin(netlist, pin);
            tdb_latch_debug("  - feedback ipin input edge: %d", pin_edge != nullptr ? pin_edge->m_id : -1);
        }
        s_info->debug_dump(netlist);
        r_info->debug_dump(netlist);
        e_info->debug_dump(netlist);
    }

    for (const TDB_LATCH_INPUT_INFO* info : {s_info, r_info, e_info}) {
        // One used role without an edge refuses the whole node; unused roles are expected to have
        // none.
        if (info->m_is_used && info->m_input_edge == nullptr) {
            if (settings.m_debug_convert_latches) {
                tdb_latch_debug(" - DENIED! No latch will come from comb Node %d, as an edge was null", node->m_id);
            }
            return refuse();
        }
    }
    if (latch_info) {
        // Unused records are compared as well, so a description that names a reset the records
        // lack is refused.
        for (const TDB_LATCH_INPUT_INFO* info : {s_info, r_info, e_info}) {
            if (!info->matches_atom_latch_info(netlist, atom, latch_info)) return refuse();
        }
    }
    return true;
}
