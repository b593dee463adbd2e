// The stored forms of atoms, terminals and the small records that belong to
// atoms, one serialiser per class for both directions (the order of the
// transfers is the stored format), and the persistence operations of the
// atom classes' virtual interface.
//
// Links are stored as object references and come back as the objects the
// reader made for them, so fanout lists, slot arrays and counters are stored
// as they are and never rebuilt. What the reader takes from the stream is
// checked where a bad value could not be held safely: counts go through the
// collection checks, a port symbol must be of its port namespace and a usage
// a port type.
#include <atomic>
#include <cstdint>

#include "db/cdb_atom/cdb_atom_blackbox.h"
#include "db/cdb_atom/cdb_atom_boundary_port.h"
#include "db/cdb_atom/cdb_atom_check.h"
#include "db/cdb_atom/cdb_atom_logical_port.h"
#include "db/cdb_atom/cdb_atom_netlist.h"
#include "db/cdb_atom/cdb_atom_pdb.h"
#include "db/cdb_atom/cdb_atom_pterm_literal_usage.h"
#include "db/cdb_atom/cdb_atom_synth_data.h"
#include "db/cdb_atom/cdb_sgate_node.h"
#include "dni/dtrait/dtrait_pdb_archive.h"
#include "platform/dev/dsym.h"
#include "platform/mem/mem_initializer.h"
#include "platform/pdb/pdb_stl.h"
#include "platform/pdb/pdb_thunk.h"

#define CDB_ATOM_SOURCE_UNIT "db/cdb_atom/cdb_atom_pdb"

namespace {

MEM_INITIALIZER s_mem_initializer("CDB_ATOM");

using CDB_SEGMENT = PDB_SEGMENT_TEMPLATE<PDB_CDB_SEG_BASE>;
using ANY_SEGMENT = PDB_SEGMENT_TEMPLATE<PDB_ANY_SEG_BASE>;

// A port symbol, checked to be of its port namespace when read.
template <class NS>
void xfr_port_symbol(CDB_SEGMENT& segment, KSYM_SCOPED_SYMBOL<NS>& port) {
    KSYM sym = port;
    sym << segment.as<ANY_SEGMENT>();
    if (segment.is_reading()) {
        if (!sym.is_null() && sym.get_namespace() != KSYM_SCOPED_SYMBOL<NS>::get_namespace_symbol()) {
            pdb_internal_error("port symbol \"%s\" is not of the port namespace %s", sym.get_full_name().c_str(),
                               KSYM_SCOPED_SYMBOL<NS>::get_namespace_symbol().cname());
        }
        port = KSYM_SCOPED_SYMBOL<NS>(sym);
    }
}

// A constraint counter of an atom: one atomic load when writing, one atomic
// store of the value read when reading.
void xfr_counter(CDB_SEGMENT& segment, std::uint32_t& counter) {
    std::atomic_ref<std::uint32_t> ref(counter);
    std::uint32_t t = segment.is_reading() ? 0 : ref.load();
    PDB_XFR_MEMBER(segment, t);
    if (segment.is_reading()) ref.store(t);
}

}  // namespace

// ---------------------------------------------------------------- atoms
void CDB_ATOM_NODE::operator<<(CDB_SEGMENT& segment) {
    segment.begin_object(s_thunk, this);
    segment.set_member("DTRAIT_ENABLE<CDB_ATOM_NODE>", __LINE__);
    DTRAIT::DETAIL::pdb_trait_step<CDB_ATOM_NODE>(segment, static_cast<DTRAIT::BASIC_ENABLE<CDB_ATOM_NODE>&>(*this));
    CDB_ATOM_PDB_BITFIELD(segment, m_wysiwyg, 1);
    CDB_ATOM_PDB_BITFIELD(segment, m_user_lcell, 1);
    CDB_ATOM_PDB_BITFIELD(segment, m_is_signal_probe_sink, 1);
    CDB_ATOM_PDB_BITFIELD(segment, m_user_inserted, 1);
    CDB_ATOM_PDB_BITFIELD(segment, m_powers_up, 1);
    CDB_ATOM_PDB_BITFIELD(segment, m_pci_io, 1);
    CDB_ATOM_PDB_BITFIELD(segment, m_slow_slew_rate, 1);
    CDB_ATOM_PDB_BITFIELD(segment, m_turbo, 1);
    CDB_ATOM_PDB_BITFIELD(segment, m_tmp_name, 1);
    CDB_ATOM_PDB_BITFIELD(segment, m_atom_info, 1);
    PDB_XFR_MEMBER(segment, m_id);
    PDB_XFR_MEMBER(segment, m_name_id);
    PDB_XFR_MEMBER(segment, m_location_index);
    PDB_XFR_MEMBER(segment, m_location_x);
    PDB_XFR_MEMBER(segment, m_location_y);
    CDB_ATOM_PDB_XFR(segment, enum16, m_location_element);
    PDB_XFR_MEMBER(segment, m_netlist);
    PDB_XFR_MEMBER(segment, m_fixed_input_count);
    PDB_XFR_MEMBER(segment, m_fixed_output_count);
    PDB_XFR_MEMBER(segment, m_flags);
    // The gates inside the atom, as references to the gate-level netlist's
    // own stored objects (platform/sgate/cdb_sgate_pdb.h).
    PDB_XFR_MEMBER(segment, m_gate_list);
    PDB_XFR_MEMBER(segment, m_atom_bits);
    xfr_counter(segment, m_num_a2c_constraints);
    xfr_counter(segment, m_num_a2c_port_constraints);
    PDB_XFR_MEMBER(segment, m_fanin);
    PDB_XFR_MEMBER(segment, m_fanout);
    segment.end_object();
}

void CDB_ATOM_NODE::serialize(PDB_SEGMENT& segment) { *this << segment; }
const PDB_VIRTUAL_THUNK_INFO* CDB_ATOM_NODE::pdb_thunk_info() const { return &s_thunk; }
const void* CDB_ATOM_NODE::pdb_this_ptr() const { return this; }

template <>
void CDB_GEN_BIG_ENUM_FLAG<CDB_ATOM_BITS_ENUM, 56>::operator<<(CDB_SEGMENT& segment) {
    static_assert(sizeof(m_words) == 8, "the 56 atom bits lie in one 64-bit word");
    segment.begin_object(s_thunk, this);
    segment.set_member("m_flags", __LINE__);
    segment.xfr_bytes(m_words, sizeof(m_words));
    segment.end_object();
}

void CDB_ATOM_BLACKBOX::operator<<(CDB_SEGMENT& segment) {
    segment.begin_object(s_thunk, this);
    segment.set_member("CDB_ATOM_NODE", __LINE__);
    CDB_ATOM_NODE::operator<<(segment);
    PDB_XFR_MEMBER(segment, m_input_port_vec);
    PDB_XFR_MEMBER(segment, m_output_port_vec);
    PDB_XFR_MEMBER(segment, m_port_name_vec);
    segment.set_member("m_block_name", __LINE__);
    segment.xfr_cstring(m_block_name);
    PDB_XFR_MEMBER(segment, m_parameter_vector);
    segment.end_object();
    // The terminal-to-port maps are built again on the next query.
    if (segment.is_reading()) clear_term_indices();
}

void CDB_ATOM_BLACKBOX::serialize(PDB_SEGMENT& segment) { *this << segment; }
const PDB_VIRTUAL_THUNK_INFO* CDB_ATOM_BLACKBOX::pdb_thunk_info() const { return &s_thunk; }
const void* CDB_ATOM_BLACKBOX::pdb_this_ptr() const { return this; }

void CDB_ATOM_BOUNDARY_PORT::operator<<(CDB_SEGMENT& segment) {
    segment.begin_object(s_thunk, this);
    segment.set_member("CDB_ATOM_NODE", __LINE__);
    CDB_ATOM_NODE::operator<<(segment);
    CDB_ATOM_PDB_BITFIELD(segment, m_is_internal_port, 1);
    CDB_ATOM_PDB_BITFIELD(segment, m_is_top_level_io, 1);
    CDB_ATOM_PDB_BITFIELD(segment, m_is_gnd_port, 1);
    CDB_ATOM_PDB_BITFIELD(segment, m_is_sld_port, 1);
    CDB_ATOM_PDB_BITFIELD(segment, m_is_ocp_port, 1);
    CDB_ATOM_PDB_BITFIELD(segment, m_is_global_port, 1);
    PDB_XFR_MEMBER(segment, m_dup_name_id);
    CDB_ATOM_PDB_XFR(segment, enum32, m_default_pin_value);
    segment.end_object();
}

void CDB_ATOM_BOUNDARY_PORT::serialize(PDB_SEGMENT& segment) { *this << segment; }
const PDB_VIRTUAL_THUNK_INFO* CDB_ATOM_BOUNDARY_PORT::pdb_thunk_info() const { return &s_thunk; }
const void* CDB_ATOM_BOUNDARY_PORT::pdb_this_ptr() const { return this; }

// ---------------------------------------------------------------- terminals
CDB_ATOM_ITERM::CDB_ATOM_ITERM() : m_port_usage_set(dsym_get_max_enum<DB_INPUT_PORT_TYPE>()) {}

void CDB_ATOM_ITERM::operator<<(CDB_SEGMENT& segment) {
    segment.begin_object(s_thunk, this);
    segment.set_member("DTRAIT_ENABLE<CDB_ATOM_ITERM>", __LINE__);
    DTRAIT::DETAIL::pdb_trait_step<CDB_ATOM_ITERM>(segment, *this);
    PDB_XFR_MEMBER(segment, m_node);
    PDB_XFR_MEMBER(segment, m_source_oterm);
    PDB_XFR_MEMBER(segment, m_prev_fanout);
    PDB_XFR_MEMBER(segment, m_next_fanout);
    PDB_XFR_MEMBER(segment, m_a2c_mapping);
    PDB_XFR_MEMBER(segment, m_flags);
    segment.set_member("KSYM", __LINE__);
    xfr_port_symbol(segment, m_port_symbol);
    // The usage: a collection of one element, without a count.
    segment.set_member("m_port_usage_set", __LINE__);
    segment.begin_group();
    segment.m_element_index = 0;
    segment.set_member("val", __LINE__);
    segment.xfr_enum32(&m_port_usage_set);
    segment.m_element_index = -1;
    segment.end_group();
    if (segment.is_reading()) {
        const auto usage = static_cast<std::int64_t>(m_port_usage_set);
        if (usage < 0 || usage > static_cast<std::int64_t>(dsym_get_max_enum<DB_INPUT_PORT_TYPE>())) {
            pdb_internal_error("input port usage %lld is not an input port type", static_cast<long long>(usage));
        }
    }
    // The signed 5-bit global type goes out sign-extended; its five bits come back.
    segment.set_member("m_global_type", __LINE__);
    {
        const int global_type =
            (m_global_type & 0x10u) != 0 ? static_cast<int>(m_global_type) - 32 : static_cast<int>(m_global_type);
        m_global_type = segment.xfr_bitfield(static_cast<unsigned>(global_type), 5) & 0x1Fu;
    }
    CDB_ATOM_PDB_BITFIELD(segment, m_invert, 1);
    CDB_ATOM_PDB_BITFIELD(segment, m_connected, 1);
    CDB_ATOM_PDB_BITFIELD(segment, m_special_asm_iterm, 1);
    CDB_ATOM_PDB_BITFIELD(segment, m_connected_to_delay_chain, 1);
    CDB_ATOM_PDB_BITFIELD(segment, m_has_user_delay_chain, 1);
    CDB_ATOM_PDB_BITFIELD(segment, m_use_delay_chain, 1);
    CDB_ATOM_PDB_BITFIELD(segment, m_use_delay_chain_index, 1);
    CDB_ATOM_PDB_BITFIELD(segment, m_currently_unused_space, 4);
    CDB_ATOM_PDB_BITFIELD(segment, m_literal_index, 16);
    segment.end_object();
}

CDB_ATOM_OTERM::CDB_ATOM_OTERM() = default;

void CDB_ATOM_OTERM::operator<<(CDB_SEGMENT& segment) {
    segment.begin_object(s_thunk, this);
    segment.set_member("DTRAIT_ENABLE<CDB_ATOM_OTERM>", __LINE__);
    DTRAIT::DETAIL::pdb_trait_step<CDB_ATOM_OTERM>(segment, *this);
    CDB_ATOM_PDB_BITFIELD(segment, m_literal_index, 16);
    CDB_ATOM_PDB_BITFIELD(segment, m_invert, 1);
    CDB_ATOM_PDB_BITFIELD(segment, m_is_global, 1);
    CDB_ATOM_PDB_BITFIELD(segment, m_is_auto_global, 1);
    CDB_ATOM_PDB_BITFIELD(segment, m_row_global, 1);
    CDB_ATOM_PDB_BITFIELD(segment, m_invert_observable, 1);
    CDB_ATOM_PDB_BITFIELD(segment, m_pin_to_core_delay, 2);
    CDB_ATOM_PDB_BITFIELD(segment, m_tmp_name, 1);
    CDB_ATOM_PDB_BITFIELD(segment, m_is_obs_for_packed_reg, 1);
    PDB_XFR_MEMBER(segment, m_node);
    PDB_XFR_MEMBER(segment, m_first_iterm);
    PDB_XFR_MEMBER(segment, m_last_iterm);
    PDB_XFR_MEMBER(segment, m_a2c_mapping);
    PDB_XFR_MEMBER(segment, m_flags);
    segment.set_member("KSYM", __LINE__);
    xfr_port_symbol(segment, m_port_symbol);
    PDB_XFR_MEMBER(segment, m_name_id);
    PDB_XFR_MEMBER(segment, m_num_non_virtual_fanouts);
    // The count is checked against the fanout list once the netlist is read;
    // a negative one can never agree.
    if (segment.is_reading() && m_num_non_virtual_fanouts < 0) {
        pdb_internal_error("non-virtual fanout count %d is negative", static_cast<int>(m_num_non_virtual_fanouts));
    }
    segment.end_object();
}

// ---------------------------------------------------------------- small records
void CDB_PTERM_LITERAL_USAGE::operator<<(CDB_SEGMENT& segment) {
    segment.begin_object(s_thunk, this);
    PDB_XFR_MEMBER(segment, m_literal_iterm);
    CDB_ATOM_PDB_BITFIELD(segment, m_inverted, 1);
    segment.end_object();
}

void CDB_ATOM_SYNTH_DATA::operator<<(CDB_SEGMENT& segment) {
    segment.begin_object(s_thunk, this);
    PDB_XFR_MEMBER(segment, m_fanin_delay);
    PDB_XFR_MEMBER(segment, m_fanout_delay);
    segment.end_object();
}

void CDB_ATOM_LOGICAL_PORT::operator<<(CDB_SEGMENT& segment) {
    segment.begin_object(s_thunk, this);
    PDB_XFR_MEMBER(segment, m_atom_id);
    PDB_XFR_MEMBER(segment.as<ANY_SEGMENT>(), m_port);
    PDB_XFR_MEMBER(segment, m_literal_index);
    segment.end_object();
}
