// Input terminals: construction, port and usage, delay chains, inversion,
// connection to a source, tie-offs and the source queries.
#include <fstream>
#include <memory>
#include <string>
#include <utility>

#include "db/cdb_atom/cdb_atom_check.h"
#include "db/cdb_atom/cdb_atom_constraints.h"
#include "db/cdb_atom/cdb_atom_hier.h"
#include "db/cdb_atom/cdb_atom_netlist.h"
#include "platform/msg/msg_vdebug_impl.h"
#include "platform/dev/cdb_atom_definitions.h"
#include "platform/dev/dsym.h"

#define CDB_ATOM_SOURCE_UNIT "db/cdb_atom/cdb_atom_sys"

#include "db/cdb_atom/cdb_atom_term_sys.h"

namespace {

// Ports are named in two ways here, a PORT_SYMBOL and a DB_INPUT_PORT_TYPE. The symbol overloads
// convert through this helper so that the usage code compares one kind of value.
DB_INPUT_PORT_TYPE input_type_of(CDB_ATOM_ITERM::PORT_SYMBOL port) {
    return CDB_ATOM_TERM_BODY::type_of<CDB_ATOM_ITERM>(port);
}

// DB_DELAY_CHAIN_INPUT is the one type an input terminal accepts. The delay chain methods call
// this before they read or change state, so a wrong type leaves the terminal as it was.
void check_delay_chain_type(DB_DELAY_CHAIN_TYPE type) {
    CDB_ATOM_CHECK(type == DB_DELAY_CHAIN_INPUT, "Invalid delay chain type");
}

}  // namespace

// ---------------------------------------------------------------- construction
CDB_ATOM_ITERM::CDB_ATOM_ITERM(CDB_ATOM_NODE* atom, DB_INPUT_PORT_TYPE type)
    : m_node(atom), m_port_symbol(dsym_enum_to_symbol(type)), m_port_usage_set(type) {
    init_virtual_flag();
}

// The terminal starts out used as its own port, with no tie, inversion or delay chain. The usage
// can later be changed without changing the port symbol.
CDB_ATOM_ITERM::CDB_ATOM_ITERM(CDB_ATOM_NODE* atom, PORT_SYMBOL port)
    : m_node(atom),
      m_port_symbol(port),
      m_port_usage_set(input_type_of(port)),
      m_global_type(0),
      m_invert(false),
      m_connected(false),
      m_special_asm_iterm(false),
      m_connected_to_delay_chain(false),
      m_has_user_delay_chain(false),
      m_use_delay_chain(false),
      m_use_delay_chain_index(0),
      m_currently_unused_space(0),
      m_literal_index(0) {
    init_virtual_flag();
}

void CDB_ATOM_ITERM::init_virtual_flag() { CDB_ATOM_TERM_BODY::init_virtual_flag(*this); }

CDB_ATOM_ITERM::~CDB_ATOM_ITERM() {
    // Order matters from here on. The constraint check and the disconnect run while the node,
    // source and fanout links are still in place, because unlinking from the source's fanout needs
    // them; the fields are cleared afterwards. A terminal that still has a source also has to pass
    // the modifiable check inside disconnect_from_source.
    cdb_atom_check_unconstrained_at_destruction(this);
    if (m_source_oterm != nullptr) disconnect_from_source(CDB_NET_ITERM::CONNECT_STATE_UNCONNECTED);
    m_invert = false;
    m_connected = false;
    m_node = nullptr;
    m_prev_fanout = nullptr;
    m_next_fanout = nullptr;
    m_flags = 0;
    m_a2c_mapping.clear();
    m_a2c_mapping.shrink_to_fit();
    reset_trait_values();
}

// ---------------------------------------------------------------- port and usage
DB_INPUT_PORT_TYPE CDB_ATOM_ITERM::get_port_type() const { return input_type_of(m_port_symbol); }

void CDB_ATOM_ITERM::set_port_type(DB_INPUT_PORT_TYPE type) {
    CDB_ATOM_TERM_BODY::set_port_symbol(*this, dsym_enum_to_symbol(type));
}

void CDB_ATOM_ITERM::set_port_type(PORT_SYMBOL port) { CDB_ATOM_TERM_BODY::set_port_symbol(*this, port); }

bool CDB_ATOM_ITERM::is_used_as(PORT_SYMBOL port) const { return is_used_as(input_type_of(port)); }

void CDB_ATOM_ITERM::set_usage_as(DB_INPUT_PORT_TYPE type) {
    check_is_modifiable_or_die();
    // This replaces the previous usage rather than adding to it: despite the name, the field holds
    // a single port type.
    m_port_usage_set = type;
}

void CDB_ATOM_ITERM::set_usage_as(PORT_SYMBOL port) { set_usage_as(input_type_of(port)); }

void CDB_ATOM_ITERM::clear_usage_as(DB_INPUT_PORT_TYPE type) {
    check_is_modifiable_or_die();
    // The maximum enumerator stands for no usage. Clearing a type that is not the current usage
    // changes nothing: with usage A, clearing B leaves A.
    if (m_port_usage_set == type) m_port_usage_set = dsym_get_max_enum<DB_INPUT_PORT_TYPE>();
}

void CDB_ATOM_ITERM::clear_usage_as(PORT_SYMBOL port) { clear_usage_as(input_type_of(port)); }

// A flip-flop input reports the usage it was given, while an input of another node, or one without
// a node, reports its fixed port symbol.
CDB_ATOM_ITERM::PORT_SYMBOL CDB_ATOM_ITERM::get_any_usage_as_symbol() const {
    if (m_node != nullptr && m_node->is_ff()) return dsym_enum_to_symbol(m_port_usage_set);
    return m_port_symbol;
}

unsigned CDB_ATOM_ITERM::get_port_index() const { return CDB_ATOM_TERM_BODY::port_index(*this); }

// ---------------------------------------------------------------- flags
void CDB_ATOM_ITERM::set_flags(std::uint32_t mask) { CDB_ATOM_TERM_BODY::set_flags(*this, mask); }

void CDB_ATOM_ITERM::clear_flags(std::uint32_t mask) { CDB_ATOM_TERM_BODY::clear_flags(*this, mask); }

void CDB_ATOM_ITERM::set_special_asm_iterm(bool value) {
    check_is_modifiable_or_die();
    m_special_asm_iterm = value;
}

// ---------------------------------------------------------------- inversion
void CDB_ATOM_ITERM::set_invert() { CDB_ATOM_TERM_BODY::set_invert(*this, true); }

void CDB_ATOM_ITERM::clear_invert() { CDB_ATOM_TERM_BODY::set_invert(*this, false); }

bool CDB_ATOM_ITERM::invert() { return CDB_ATOM_TERM_BODY::invert(*this); }

// ---------------------------------------------------------------- LUT-mask absorption of input inversions
namespace {

// Output port types of a combinational cell: the combinational output and
// the two arithmetic outputs.
constexpr DB_OUTPUT_PORT_TYPE LCELL_COMB_OUT = static_cast<DB_OUTPUT_PORT_TYPE>(9);
constexpr DB_OUTPUT_PORT_TYPE LCELL_ARITH_OUT_A = static_cast<DB_OUTPUT_PORT_TYPE>(8);
constexpr DB_OUTPUT_PORT_TYPE LCELL_ARITH_OUT_B = static_cast<DB_OUTPUT_PORT_TYPE>(0);

// Halves of a six-input mask: the low and high 32 bits, and the interleaved
// 16-bit quarters that input C or input G of an extended cell selects.
constexpr std::uint64_t LOW_32 = 0x00000000FFFFFFFFull;
constexpr std::uint64_t HIGH_32 = 0xFFFFFFFF00000000ull;
// The two constants are complements: bits 0-15 and 32-47 against bits 16-31 and 48-63. Merging
// with one therefore leaves each entry that belongs to the other untouched.
constexpr std::uint64_t EXTENDED_C_BITS = 0x0000FFFF0000FFFFull;
constexpr std::uint64_t EXTENDED_G_BITS = 0xFFFF0000FFFF0000ull;

// Which outputs of `atom` have a fanout in the local style.
struct LCELL_OUTPUT_USE {
    bool comb = false;
    bool arith = false;
};

// An output counts only if something local hangs on it, so an output terminal that exists but
// drives nothing does not restrict how the mask may be rewritten. Both flags can end up true, and
// both can stay false.
LCELL_OUTPUT_USE lcell_output_use(const CDB_ATOM_NODE& atom) {
    LCELL_OUTPUT_USE use;
    for (const CDB_ATOM_OTERM* const oterm : atom.coterms()) {
        if (oterm->get_first_fanout(CDB_TRAVERSE::LOCAL) == nullptr) continue;
        if (oterm->is_used_as(LCELL_COMB_OUT)) use.comb = true;
        if (oterm->is_used_as(LCELL_ARITH_OUT_A) || oterm->is_used_as(LCELL_ARITH_OUT_B)) use.arith = true;
    }
    return use;
}

// `mask` as an n-input mask with input `input` inverted.
std::uint64_t invert_in_mask(unsigned num_inputs, std::uint64_t mask, unsigned input) {
    // The mask width follows from the input count: 16 entries for 4 inputs, 32 for 5 and 64 for 6.
    // Callers that use fewer than 6 inputs first shift and cut their part of the mask down to that
    // width.
    CDB_LUTMASK lut_mask(num_inputs);
    lut_mask.set_value(mask);
    lut_mask.invert_input(input);
    return lut_mask.get_value();
}

// `mask` with the bits selected by `bits` taken from `replacement`.
std::uint64_t merge_bits(std::uint64_t mask, std::uint64_t replacement, std::uint64_t bits) {
    // For example, mask 0x12 with replacement 0xAB and bits 0x0F gives 0x1B: the high digit is
    // kept and the low one replaced.
    return (mask & ~bits) | (replacement & bits);
}

// A shared-arithmetic or arithmetic cell computes a five-input function
// from bits 0-15 and 32-47 of the mask: invert `input` in it and spread the
// result back into those bits (all other bits 0).
std::uint64_t invert_in_split_five_input_mask(std::uint64_t mask, unsigned input) {
    // Bits 32-47 move down next to bits 0-15 to form a contiguous 32-entry mask:
    // 0x0000BBBB0000AAAA becomes 0xBBBBAAAA. After the inversion the upper 16 bits go back up by
    // 32. What the caller held in bits 16-31 and 48-63 is not carried over.
    const std::uint64_t five = (mask & 0xFFFFull) | (((mask >> 32) & 0xFFFFull) << 16);
    const std::uint64_t inverted = invert_in_mask(5, five, input);
    return (inverted & 0xFFFFull) | (((inverted >> 16) & 0xFFFFull) << 32);
}

}  // namespace

// Rewrites the mask so that the cell computes the same function with this input inverted. The
// cell's mode and the outputs in use decide which part of the mask the input reaches. A false
// return means the inversion cannot be absorbed, and the mask is then unchanged. The terminal's
// own m_invert is not touched here, so clearing it is left to the caller.
bool cdb_atom_absorb_iterm_inv(CDB_ATOM_ITERM* aiterm, bool* swap_c_and_g, std::uint64_t* lut_mask_value) {
    CDB_ATOM_CHECK(aiterm != nullptr, "aiterm");
    CDB_ATOM_CHECK(swap_c_and_g != nullptr, "swap_c_and_g");
    CDB_ATOM_CHECK(lut_mask_value != nullptr, "lut_mask_value");
    const CDB_ATOM_NODE* const atom = aiterm->get_my_node();
    CDB_ATOM_CHECK(atom != nullptr && atom->is_lcell_comb() && atom->get_atom_type() != CDB_ATOM_JADEON_LCELL_COMB_ENUM,
                   "atom->is_lcell_comb() && atom->get_atom_type() != CDB_ATOM_JADEON_LCELL_COMB_ENUM");
    *swap_c_and_g = false;
    // The index comes from the current usage, not from the port symbol, and relies on the data
    // port enumerators being consecutive: A is 0, B is 1, up to G at 6.
    const int in_index = static_cast<int>(aiterm->get_any_usage_as()) - static_cast<int>(DB_DATA_A);
    CDB_ATOM_CHECK(in_index >= 0 && in_index < 7, "in_index >= 0 && in_index < 7");
    const unsigned index = static_cast<unsigned>(in_index);
    const LCELL_OUTPUT_USE use = lcell_output_use(*atom);
    const bool shared_arith = atom->test_bit(CDB_ATOM_BITS_SHARED_ARITH);
    const bool extended = atom->test_bit(CDB_ATOM_BITS_EXTENDED_LUT_MODE);
    std::uint64_t& mask = *lut_mask_value;

    // The modes are tested from the most restrictive down: shared arithmetic, extended,
    // arithmetic, then plain combinational. Later branches rely on the earlier ones having
    // returned.
    if (shared_arith) {
        if (use.comb) {
            msg_vdebug_impl(MSG_D_LEVEL_2, "UHOH: Shared arith cell is also using comb out?");
            return false;
        }
        if (extended) {
            msg_vdebug_impl(MSG_D_LEVEL_2, "UHOH: Shared arith cell is also using extended mode?");
            return false;
        }
        // The four data inputs A to D have indexes 0 to 3, and no others are accepted in this
        // mode.
        if (index > 3) {
            msg_vdebug_impl(MSG_D_LEVEL_2, "UHOH: Non ABCD data on shared arith cell?");
            return false;
        }
        mask = invert_in_split_five_input_mask(mask, index);
        return true;
    }

    if (extended) {
        if (use.arith) {
            msg_vdebug_impl(MSG_D_LEVEL_2, "UHOH: Extended cell is also using arithmetic");
            return false;
        }
        switch (aiterm->get_any_usage_as()) {
            case DB_DATA_A:
            case DB_DATA_B:
            case DB_DATA_D:
            case DB_DATA_F:
                // These four inputs act on the whole 64-entry mask at their own position, so a
                // plain inversion is enough.
                mask = invert_in_mask(6, mask, index);
                return true;
            case DB_DATA_E:
                // E chooses between the entries read with C and those read with G. Inverting it
                // exchanges the two groups of 16-bit quarters, so each group now sits where the
                // other pin is read. The swap flag tells the caller that C and G must trade places
                // as well.
                mask = invert_in_mask(6, mask, 4);
                *swap_c_and_g = true;
                return true;
            case DB_DATA_C:
                // C and G share mask input 2, each in its own quarters. The inversion is computed
                // for the whole mask, but only C's quarters are taken. With low word 0x0F0F0F0F,
                // inverting input 2 gives 0xF0F0F0F0, and the merge yields 0x0F0FF0F0.
                mask = merge_bits(mask, invert_in_mask(6, mask, 2), EXTENDED_C_BITS);
                return true;
            case DB_DATA_G:
                // The mirror case of C: the index of G is 6, yet it acts at mask input 2, in the
                // quarters C does not use. The same low word 0x0F0F0F0F becomes 0xF0F00F0F.
                mask = merge_bits(mask, invert_in_mask(6, mask, 2), EXTENDED_G_BITS);
                return true;
            default:
                msg_vdebug_impl(MSG_D_LEVEL_2, "UHOH: Unrecognized input port on 7in cell");
                return false;
        }
    }

    if (use.arith) {
        if (use.comb) {
            // With both kinds of output in use, one mask has to serve both. Only A, B and C can be
            // inverted across the whole mask; from D on, the arithmetic use reads an input in just
            // one 16-bit part, as the cases below show, so the inversion is refused.
            if (index > 2) return false;
            mask = invert_in_mask(6, mask, index);
            return true;
        }
        switch (aiterm->get_any_usage_as()) {
            case DB_DATA_A:
            case DB_DATA_B:
            case DB_DATA_C:
                mask = invert_in_split_five_input_mask(mask, index);
                return true;
            case DB_DATA_D:
                // D reaches only the function in bits 0-15, as the fourth input of a 16-entry
                // mask. Inverting it swaps the two bytes there: 0x00FF becomes 0xFF00. All higher
                // bits are kept.
                mask = merge_bits(mask, invert_in_mask(4, mask & 0xFFFFull, 3), 0xFFFFull);
                return true;
            case DB_DATA_F:
                // F plays the part in bits 32-47 that D plays in bits 0-15, so it is inverted at
                // position 3 and not at its own index 5. The part is shifted down to be treated as
                // a 16-entry mask, then shifted back before the merge.
                mask = merge_bits(mask, invert_in_mask(4, (mask >> 32) & 0xFFFFull, 3) << 32, 0xFFFFull << 32);
                return true;
            default:
                msg_vdebug_impl(MSG_D_LEVEL_2, "UHOH: Vanilla arith port is not ABCD-F ?");
                return false;
        }
    }

    if (use.comb) {
        mask = invert_in_mask(6, mask, index);
        return true;
    }
    // No output in use means there is nothing to tell which part of the mask matters, so the mask
    // is left alone.
    msg_vdebug_impl(MSG_D_LEVEL_2, "WARNING !!!  Atom appears to be fo free?");
    return false;
}

// The counterpart of cdb_atom_absorb_iterm_inv for the one cell type that function rejects.
// Unsupported combinations of mode, outputs and input fail a check here instead of returning
// false, so each return is true.
bool cdb_atom_absorb_iterm_inv_jd(CDB_ATOM_ITERM* iterm, bool* swap_cd_with_fg, std::uint64_t* lut_mask_value) {
    CDB_ATOM_CHECK(iterm != nullptr, "iterm");
    CDB_ATOM_CHECK(swap_cd_with_fg != nullptr, "swap_cd_with_fg");
    CDB_ATOM_CHECK(lut_mask_value != nullptr, "lut_mask_value");
    const CDB_ATOM_NODE* const atom = iterm->get_my_node();
    CDB_ATOM_CHECK(atom != nullptr && atom->is_lcell_comb() && atom->get_atom_type() == CDB_ATOM_JADEON_LCELL_COMB_ENUM,
                   "atom->is_lcell_comb() && atom->get_atom_type() == CDB_ATOM_JADEON_LCELL_COMB_ENUM");
    *swap_cd_with_fg = false;
    CDB_ATOM_CHECK(!atom->test_bit(CDB_ATOM_BITS_SHARED_ARITH), "!atom->test_bit(CDB_ATOM_BITS_SHARED_ARITH)");
    const DB_INPUT_PORT_TYPE iterm_type = iterm->get_any_usage_as();
    CDB_ATOM_CHECK(iterm_type >= DB_DATA_A && iterm_type <= DB_DATA_H,
                   "iterm_type >= DB_DATA_A && iterm_type <= DB_DATA_H");
    const unsigned index = static_cast<unsigned>(iterm_type - DB_DATA_A);
    const LCELL_OUTPUT_USE use = lcell_output_use(*atom);
    const bool real_comb_out = use.comb;
    const bool is_extended_mode = atom->test_bit(CDB_ATOM_BITS_EXTENDED_LUT_MODE);
    std::uint64_t& mask = *lut_mask_value;

    if (use.arith) {
        CDB_ATOM_CHECK(!real_comb_out && !is_extended_mode && iterm_type <= DB_DATA_D,
                       "!real_comb_out && !is_extended_mode && iterm_type <= DB_DATA_D");
        // In arithmetic use only the low 32 entries are rewritten; bits 32-63 keep their value.
        mask = merge_bits(mask, invert_in_mask(6, mask, index), LOW_32);
        return true;
    }
    // Without arithmetic, the combinational output must have a fanout, and G and H are accepted in
    // extended mode only.
    CDB_ATOM_CHECK(real_comb_out && (is_extended_mode || iterm_type <= DB_DATA_F),
                   "real_comb_out && (is_extended_mode || iterm_type <= DB_DATA_F)");
    if (!is_extended_mode) {
        mask = invert_in_mask(6, mask, index);
        return true;
    }
    switch (iterm_type) {
        case DB_DATA_C:
        case DB_DATA_D:
            // In extended mode the low half of the mask reads C and D at inputs 2 and 3, and the
            // high half reads F and G at those same inputs. Each of the four is therefore inverted
            // in its own half only.
            mask = merge_bits(mask, invert_in_mask(6, mask, index), LOW_32);
            break;
        case DB_DATA_F:
            mask = merge_bits(mask, invert_in_mask(6, mask, 2), HIGH_32);
            break;
        case DB_DATA_G:
            mask = merge_bits(mask, invert_in_mask(6, mask, 3), HIGH_32);
            break;
        case DB_DATA_H:
            // H acts as mask input 5 and picks the half. Inverting it exchanges the low and high
            // 32 bits, which puts the C and D half where F and G are read, so the caller is told
            // to swap the two pairs too.
            mask = invert_in_mask(6, mask, 5);
            *swap_cd_with_fg = true;
            break;
        default:  // A, B and E
            mask = invert_in_mask(6, mask, index);
            break;
    }
    return true;
}

// ---------------------------------------------------------------- delay chains
void CDB_ATOM_ITERM::set_connected_to_delay_chain(DB_DELAY_CHAIN_TYPE type, bool value) {
    check_delay_chain_type(type);
    check_is_modifiable_or_die();
    m_connected_to_delay_chain = value;
    // Disconnecting also stops the use of the chain, but connecting does not start it: a use flag
    // that is false stays false until set_delay_chain_index is called.
    if (m_use_delay_chain) m_use_delay_chain = value;
}

void CDB_ATOM_ITERM::set_delay_chain_index(DB_DELAY_CHAIN_TYPE type, int index) {
    check_delay_chain_type(type);
    check_is_modifiable_or_die();
    // Only the lowest bit is kept, so the index is 0 or 1: passing 2 selects 0 and passing 3
    // selects 1. Choosing an index also marks the chain as used.
    m_use_delay_chain_index = static_cast<unsigned>(index) & 1u;
    m_use_delay_chain = true;
}

void CDB_ATOM_ITERM::set_user_delay_chain(DB_DELAY_CHAIN_TYPE type, bool value) {
    check_delay_chain_type(type);
    check_is_modifiable_or_die();
    m_has_user_delay_chain = value;
}

void CDB_ATOM_ITERM::reset_delay_chain(DB_DELAY_CHAIN_TYPE type) {
    check_delay_chain_type(type);
    // Only the choice of chain is dropped. The connected and user flags keep their values.
    m_use_delay_chain = false;
    m_use_delay_chain_index = 0;
}

DB_DELAY_VALUE_TYPE CDB_ATOM_ITERM::get_delay_chain(DB_DELAY_CHAIN_TYPE type, bool through_virtual) const {
    check_delay_chain_type(type);
    const CDB_ATOM_OTERM* const source =
        through_virtual ? get_source_flatten_w_virtual() : get_source(CDB_TRAVERSE::FLATTEN);
    // Without a source or a chain connection the delay is the zero value. Otherwise the value is
    // held by the source, and this terminal contributes just the index that selects it.
    if (source == nullptr || !m_connected_to_delay_chain) return DB_DELAY_VALUE_0;
    return source->get_delay_chain(type, static_cast<int>(m_use_delay_chain_index));
}

// ---------------------------------------------------------------- connection
void CDB_ATOM_ITERM::set_source(CDB_ATOM_OTERM* source) {
    // Sets this side of the link only; the source's fanout list is not updated here. A null source
    // also clears m_connected, so a constant tie has to be applied after this call, not before it.
    check_virtual_connection(source);
    m_source_oterm = source;
    m_connected = source != nullptr;
}

void CDB_ATOM_ITERM::check_virtual_connection(const CDB_ATOM_OTERM* source) const {
    // Virtual and real ends may be mixed, except where the real end belongs to a hierarchical
    // node. Both directions are tested, and a null source passes.
    if (source != nullptr && source->is_virtual() != m_is_virtual) {
        if (source->is_virtual() && cdb_is_hierarchical(m_node)) {
            CDB_ATOM_FAIL(
                ZOLTRA::fmt_sprintf("Attempting to create virtual connection from virtual oterm to hier "
                                    "atom: %s -> %s",
                                    source->get_string_hpath().c_str(), m_node->get_string_hpath().c_str()));
        }
        if (m_is_virtual && cdb_is_hierarchical(source->get_my_node())) {
            CDB_ATOM_FAIL(ZOLTRA::fmt_sprintf(
                "Attempting to create virtual connection from hier atom to virtual "
                "iterm: %s -> %s",
                source->get_string_hpath().c_str(), m_node != nullptr ? m_node->get_string_hpath().c_str() : ""));
        }
    }
}

bool CDB_ATOM_ITERM::insert_fanin(CDB_ATOM_OTERM* source) {
    check_is_modifiable_or_die();
    if (source == nullptr) return false;
    // The source does the linking, as it owns the fanout list. A null source or a refused
    // insertion returns false and leaves m_connected as it was.
    const bool inserted = source->insert_fanout(this);
    if (inserted) m_connected = true;
    return inserted;
}

void CDB_ATOM_ITERM::apply_connect_state(CDB_NET_ITERM::CONNECT_STATE state) {
    switch (state) {
        case CDB_NET_ITERM::CONNECT_STATE_VCC:
            set_vcc();
            return;
        case CDB_NET_ITERM::CONNECT_STATE_GND:
            set_gnd();
            return;
        case CDB_NET_ITERM::CONNECT_STATE_UNCONNECTED:
            // This clears the flag but does not look at m_source_oterm, so a source has to be
            // unlinked before this state is applied.
            m_connected = false;
            return;
    }
    CDB_ATOM_FAIL("Invalid connection state");
}

void CDB_ATOM_ITERM::disconnect(CDB_NET_ITERM::CONNECT_STATE state) {
    check_is_modifiable_or_die();
    // With no source nothing happens, so an input tied to a constant keeps its tie.
    // disconnect_from_source differs in applying the state in that case too.
    if (m_source_oterm != nullptr) m_source_oterm->delete_fanout(this, state);
}

void CDB_ATOM_ITERM::disconnect_from_source(CDB_NET_ITERM::CONNECT_STATE state) {
    check_is_modifiable_or_die();
    if (m_source_oterm != nullptr) {
        m_source_oterm->delete_fanout(this, state);
    } else {
        // There is no source here, so set_vcc or set_gnd, if chosen by the state, will not call
        // back into this method.
        apply_connect_state(state);
    }
}

bool CDB_ATOM_ITERM::insert_before(CDB_ATOM_ITERM* new_iterm, CDB_ATOM_OTERM* new_oterm) {
    CDB_ATOM_CHECK(new_iterm != nullptr && new_oterm != nullptr && new_iterm->get_my_node() == new_oterm->get_my_node(),
                   "new_iterm->get_my_node() == new_oterm->get_my_node()");
    if (m_node != nullptr) m_node->check_is_in_same_netlist_or_die(new_iterm->get_my_node());
    // The new input must take over the old source before remove_fanin, which drops this terminal's
    // link to it. The chain S -> this becomes S -> new_iterm, new_oterm -> this. If this terminal
    // had no source, new_iterm gets none either.
    if (m_source_oterm != nullptr) m_source_oterm->insert_fanout(new_iterm);
    remove_fanin();
    return new_oterm->insert_fanout(this);
}

bool CDB_ATOM_ITERM::insert_before(CDB_ATOM_NODE* atom) {
    CDB_ATOM_CHECK(atom != nullptr, "atom != 0");
    CDB_ATOM_ITERM* const new_iterm = atom->get_single_iterm(true);
    CDB_ATOM_CHECK(new_iterm != nullptr, "new_iterm");
    CDB_ATOM_OTERM* const new_oterm = atom->get_single_oterm(false);
    CDB_ATOM_CHECK(new_oterm != nullptr, "new_oterm");
    return insert_before(new_iterm, new_oterm);
}

void CDB_ATOM_ITERM::set_vcc() {
    check_is_modifiable_or_die();
    check_is_non_hier_or_die();
    // A constant is stored as connected with no source, so the source has to go first. m_connected
    // is set afterwards because unlinking can clear it.
    if (m_source_oterm != nullptr) disconnect_from_source(CDB_NET_ITERM::CONNECT_STATE_VCC);
    m_connected = true;
    if (m_invert) {
        // The event goes out while m_invert still holds the old value, and only if the flag is
        // about to change.
        if (m_node != nullptr) cdb_atom_emit<CDB_ATOM_OBS::INVERSION_CHANGED>(*m_node);
        m_invert = false;
    }
}

void CDB_ATOM_ITERM::set_gnd() {
    check_is_modifiable_or_die();
    // Ground is stored as an inverted tie to VCC. set_vcc removes the source and leaves m_invert
    // false, so the inversion that follows starts from a known state.
    set_vcc();
    invert();
}

// Ties the input to the constant that reads as `vcc` on its port: the
// other rail for an active-low port.
void CDB_ATOM_ITERM::set_logical_constant(bool vcc) {
    CDB_ATOM_CHECK(m_node != nullptr, "atom != 0");
    m_node->check_is_modifiable_or_die();
    // For an active-low port with vcc true the values differ, so set_gnd is used. That leaves
    // m_invert true, which is_logical_vcc reads back as true for such a port.
    if (m_node->is_active_high(m_port_usage_set) == vcc) {
        set_vcc();
    } else {
        set_gnd();
    }
}

void CDB_ATOM_ITERM::set_logical_vcc() { set_logical_constant(true); }

void CDB_ATOM_ITERM::set_logical_gnd() { set_logical_constant(false); }

void CDB_ATOM_ITERM::delete_me() {
    // The node is copied to a local because the removal below may end this object's life; no
    // member is read after it.
    CDB_ATOM_NODE* const atom = m_node;
    CDB_ATOM_CHECK(atom != nullptr, "atom != 0");
    for (CDB_ATOM_VALID_ITERM_ITER it = atom->iterms().begin(); it != atom->iterms().end(); ++it) {
        // Removal takes an iterator, hence the search. The loop must end at once, since the
        // removal can invalidate the iterator.
        if (*it == this) {
            atom->remove_unordered_fanin_term(it);
            return;
        }
    }
    CDB_ATOM_FAIL("Dangling ITERM");
}

void CDB_ATOM_ITERM::check_is_non_hier_or_die() const {
    // A terminal without a node passes the check.
    if (m_node != nullptr) m_node->check_is_non_hier_or_die();
}

// ---------------------------------------------------------------- queries
CDB_ATOM_OTERM* CDB_ATOM_ITERM::get_source(CDB_TRAVERSE style) const {
    switch (style) {
        case CDB_TRAVERSE::RAW:
            return m_source_oterm;
        case CDB_TRAVERSE::LOCAL:
            // A virtual terminal at either end hides the link, so null here does not prove that
            // the input has no source.
            if (m_source_oterm == nullptr || m_is_virtual || m_source_oterm->is_virtual()) return nullptr;
            return m_source_oterm;
        case CDB_TRAVERSE::FLATTEN: {
            if (m_source_oterm == nullptr) return nullptr;
            // Up the chain of boundary crossings to the first source that is
            // none; an undriven crossing ends the walk at the last source
            // reached. Past the first crossing no virtual test is made.
            CDB_ATOM_OTERM* source = m_source_oterm;
            // A null result means that the source is not a boundary crossing and is itself the
            // driver.
            const CDB_ATOM_ITERM* crossing = cdb_hier_get_equivalent_iterm(source);
            if (crossing == nullptr) {
                if (m_is_virtual || source->is_virtual()) return nullptr;
                return source;
            }
            // For example, if the source is a block's boundary output whose inner side is driven
            // by S, the walk moves to S and stops there. If the inner side is undriven, the
            // boundary output itself is returned.
            while (crossing != nullptr && crossing->m_source_oterm != nullptr) {
                source = crossing->m_source_oterm;
                crossing = cdb_hier_get_equivalent_iterm(source);
            }
            return source;
        }
    }
    CDB_ATOM_FAIL("Unsupported traversal style passed to CDB_ATOM_ITERM::get_source()");
}

CDB_ATOM_OTERM* CDB_ATOM_ITERM::get_source_flatten_w_virtual() const {
    // The FLATTEN source walk without the virtual test.
    CDB_ATOM_OTERM* source = m_source_oterm;
    if (source == nullptr) return nullptr;
    // The result differs from get_source(FLATTEN) only when the first source is no crossing and
    // one end is virtual: that call returns null, this one the source.
    const CDB_ATOM_ITERM* crossing = cdb_hier_get_equivalent_iterm(source);
    while (crossing != nullptr && crossing->m_source_oterm != nullptr) {
        source = crossing->m_source_oterm;
        crossing = cdb_hier_get_equivalent_iterm(source);
    }
    return source;
}

std::pair<CDB_ATOM_NODE*, unsigned> CDB_ATOM_ITERM::get_source_and_port(CDB_TRAVERSE style) const {
    const CDB_ATOM_OTERM* const source = get_source(style);
    // The caller must know that a source exists in the given style. A constant tie fails here, and
    // so does a virtual link that the style hides.
    CDB_ATOM_CHECK(source != nullptr, "source_oterm != 0");
    CDB_ATOM_NODE* const atom = source->get_my_node();
    CDB_ATOM_CHECK(atom != nullptr, "source_node != 0");
    return {atom, source->get_port_index()};
}

bool CDB_ATOM_ITERM::is_connected(bool raw) const {
    // With raw false, a link counts only if both ends are real. With no source the flag decides in
    // either mode, so an input tied to a constant counts as connected.
    if (!raw && m_source_oterm != nullptr) return !m_is_virtual && !m_source_oterm->is_virtual();
    return m_connected;
}

CDB_ATOM_ITERM* CDB_ATOM_ITERM::get_next_fanout(CDB_TRAVERSE style) const {
    if (style == CDB_TRAVERSE::RAW) return m_next_fanout;
    // All members share one source, so outside the raw style a virtual source hides the whole
    // list. The local walk then skips the virtual members one by one.
    if (m_source_oterm == nullptr || m_source_oterm->is_virtual()) return nullptr;
    if (style == CDB_TRAVERSE::LOCAL) {
        CDB_ATOM_ITERM* next = m_next_fanout;
        while (next != nullptr && next->m_is_virtual) next = next->m_next_fanout;
        return next;
    }
    CDB_ATOM_CHECK(style == CDB_TRAVERSE::FLATTEN, "traversal_style == CDB_TRAVERSE::FLATTEN");
    return cdb_hier_flatten_next_member(m_next_fanout, m_source_oterm);
}

bool CDB_ATOM_ITERM::is_logical_vcc() const {
    CDB_ATOM_CHECK(m_node != nullptr, "atom != 0");
    // Only a constant tie qualifies. An unconnected or driven input is neither logical VCC nor
    // logical ground, so a false result here does not imply ground.
    if (!m_connected || m_source_oterm != nullptr) return false;
    const bool active_high = m_node->is_active_high(m_port_usage_set);
    // True for an active-high port without inversion and for an active-low port with it.
    // is_logical_gnd tests the opposite.
    return active_high != static_cast<bool>(m_invert);
}

bool CDB_ATOM_ITERM::is_logical_gnd() const {
    CDB_ATOM_CHECK(m_node != nullptr, "atom != 0");
    if (!m_connected || m_source_oterm != nullptr) return false;
    const bool active_high = m_node->is_active_high(m_port_usage_set);
    return active_high == static_cast<bool>(m_invert);
}

bool CDB_ATOM_ITERM::is_active() const {
    // The raw test is used, so virtual links count too. Any source makes the input active; without
    // one, only a constant that reads as VCC on its port does.
    if (!is_connected(true)) return false;
    if (m_source_oterm == nullptr) return is_logical_vcc();
    return true;
}

bool CDB_ATOM_ITERM::invert_for_eqn(bool flag) const {
    CDB_ATOM_CHECK(m_node != nullptr, "atom != 0");
    return (static_cast<bool>(m_invert) != m_node->is_active_high(m_port_usage_set)) != flag;
}

// get_instance_name and get_string_hpath: cdb_atom_instance_names.cpp.
