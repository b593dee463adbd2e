// Timing modifiers and their collection (see dcalc_timing_modifier.h).
#include "ddb/dcalc/dcalc_timing_modifier.h"

#include <typeinfo>

#include "ddb/dcalc/dcalc_pdb_forms.h"
#include "platform/msg/msg_internal_error.h"
#include "platform/pdb/pdb_segment.h"
#include "platform/pdb/pdb_stl.h"
#include "platform/pdb/pdb_thunk.h"

namespace {

constexpr const char* UNIT = "ddb/dcalc/dcalc_timing_database";

}  // namespace

void dcalc_modifier_detail::apply(OP op, const float (&mine)[4], float (&target)[4]) {
    const float invalid = DCALC_TIMING_DATA_INVALID_VALUE;
    for (int i = 0; i < 4; ++i) {
        if (op == OP::REPLACE) {
            target[i] = mine[i];
        } else if (target[i] == invalid || mine[i] == invalid) {
            target[i] = invalid;
        } else {
            target[i] = op == OP::ADD ? target[i] + mine[i] : target[i] * mine[i];
        }
    }
}

namespace {

void apply_data(dcalc_modifier_detail::OP op, const DCALC_TIMING_DATA<float>& mine, DCALC_TIMING_DATA<float>& target) {
    float m[4], t[4];
    for (int i = 0; i < 4; ++i) {
        m[i] = mine[i];
        t[i] = target[i];
    }
    dcalc_modifier_detail::apply(op, m, t);
    for (int i = 0; i < 4; ++i) target[i] = t[i];
}

}  // namespace

// ---------------------------------------------------------------- base
// The base object: it is stored inside each modifier's own object, so it
// always opens an object of the base class.
void DCALC_TIMING_MODIFIER::serialize(PDB_SEGMENT& segment) {
    segment.begin_object(s_thunk, this);
    PDB_XFR_MEMBER(segment, m_name);
    PDB_XFR_MEMBER(segment, m_src_pin_regexes);
    PDB_XFR_MEMBER(segment, m_dst_pin_regexes);
    segment.end_object();
}
const PDB_VIRTUAL_THUNK_INFO* DCALC_TIMING_MODIFIER::pdb_thunk_info() const { return &s_thunk; }
void DCALC_TIMING_MODIFIER::modify(DCALC_TIMING_DATA<DCALC_DELAY_NS>&) const {
    MSG_INTERNAL_ERROR::report("Undefined delay modifier", "DCALC", UNIT, __LINE__);
}
void DCALC_TIMING_MODIFIER::modify_transitions(DCALC_TIMING_DATA<DCALC_TRANSITION_TIME_NS>&) const {
    MSG_INTERNAL_ERROR::report("Undefined transition time modifier", "DCALC", UNIT, __LINE__);
}

template <dcalc_modifier_detail::OP OPERATION>
void DCALC_TIMING_DELAY_MODIFIER_BASE<OPERATION>::serialize_members(PDB_SEGMENT& segment) {
    segment.set_member("DCALC_TIMING_MODIFIER", __LINE__);
    DCALC_TIMING_MODIFIER::serialize(segment);
    segment.set_member("m_data", __LINE__);
    dcalc_pdb_xfr_timing_data<DCALC_PDB_DELAY_NS>(segment, m_data);
}
template <dcalc_modifier_detail::OP OPERATION>
void DCALC_TIMING_DELAY_MODIFIER_BASE<OPERATION>::serialize(PDB_SEGMENT& segment) {
    segment.begin_object(pdb_thunk_info()->thunk(), this);
    serialize_members(segment);
    segment.end_object();
}
template <dcalc_modifier_detail::OP OPERATION>
void DCALC_TIMING_DELAY_MODIFIER_BASE<OPERATION>::modify(DCALC_TIMING_DATA<DCALC_DELAY_NS>& delays) const {
    apply_data(OPERATION, m_data, delays);
}
template class DCALC_TIMING_DELAY_MODIFIER_BASE<dcalc_modifier_detail::OP::ADD>;
template class DCALC_TIMING_DELAY_MODIFIER_BASE<dcalc_modifier_detail::OP::MULTIPLY>;
template class DCALC_TIMING_DELAY_MODIFIER_BASE<dcalc_modifier_detail::OP::REPLACE>;

void DCALC_TIMING_SCALE_MODIFIER::serialize(PDB_SEGMENT& segment) {
    segment.begin_object(s_thunk, this);
    serialize_members(segment);
    PDB_XFR_MEMBER(segment, m_scale_type);
    segment.end_object();
}

void DCALC_TIMING_INPUT_TRANSISTION_MODIFIER::serialize(PDB_SEGMENT& segment) {
    segment.begin_object(s_thunk, this);
    segment.set_member("DCALC_TIMING_MODIFIER", __LINE__);
    DCALC_TIMING_MODIFIER::serialize(segment);
    segment.set_member("m_data", __LINE__);
    dcalc_pdb_xfr_timing_data<DCALC_PDB_TRANSITION_TIME_NS>(segment, m_data);
    segment.end_object();
}
void DCALC_TIMING_INPUT_TRANSISTION_MODIFIER::modify_transitions(
    DCALC_TIMING_DATA<DCALC_TRANSITION_TIME_NS>& transitions) const {
    apply_data(dcalc_modifier_detail::OP::REPLACE, m_data, transitions);
}

#define DCALC_MODIFIER_THUNK(CLASS) \
    const PDB_VIRTUAL_THUNK_INFO* CLASS::pdb_thunk_info() const { return &CLASS::s_thunk; }
DCALC_MODIFIER_THUNK(DCALC_TIMING_CONSTANT_MODIFIER)
DCALC_MODIFIER_THUNK(DCALC_TIMING_SCALE_MODIFIER)
DCALC_MODIFIER_THUNK(DCALC_TIMING_OFFSET_MODIFIER)
DCALC_MODIFIER_THUNK(DCALC_TIMING_SETUP_HOLD_OFFSET_MODIFIER)
DCALC_MODIFIER_THUNK(DCALC_TIMING_TCO_OFFSET_MODIFIER)
DCALC_MODIFIER_THUNK(DCALC_TIMING_TCO_SCALE_MODIFIER)
DCALC_MODIFIER_THUNK(DCALC_TIMING_WIRE_SCALE_MODIFIER)
DCALC_MODIFIER_THUNK(DCALC_TIMING_CELL_SCALE_MODIFIER)
DCALC_MODIFIER_THUNK(DCALC_TIMING_INPUT_TRANSISTION_MODIFIER)
#undef DCALC_MODIFIER_THUNK

// ---------------------------------------------------------------- collection
void DCALC_TIMING_MODIFIER_COLLECTION::add_modifier(DCALC_TIMING_MODIFIER* modifier) {
    m_all_modifiers.push_back(modifier);
    if (modifier->input_transition_modifier()) {
        m_transition_time_modifiers.push_back(modifier);
    } else if (modifier->setup_hold_time_modifier()) {
        m_setup_hold_offset_modifiers.push_back(modifier);
    } else if (modifier->tco_offset_modifier()) {
        m_tco_offset_modifiers.push_back(modifier);
    } else if (modifier->tco_scale_modifier()) {
        m_tco_scale_modifiers.push_back(modifier);
    } else if (modifier->wire_scale_modifier()) {
        m_wire_scale_modifiers.push_back(modifier);
    } else if (modifier->cell_scale_modifier()) {
        m_cell_scale_modifiers.push_back(modifier);
    } else {
        m_edge_modifiers.push_back(modifier);
    }
}

void DCALC_TIMING_MODIFIER_COLLECTION::delete_modifiers() {
    for (DCALC_TIMING_MODIFIER* modifier : m_all_modifiers) delete modifier;
    for (std::vector<DCALC_TIMING_MODIFIER*>* list :
         {&m_all_modifiers, &m_edge_modifiers, &m_setup_hold_offset_modifiers, &m_tco_offset_modifiers,
          &m_tco_scale_modifiers, &m_wire_scale_modifiers, &m_cell_scale_modifiers, &m_transition_time_modifiers})
        list->clear();
}

DCALC_TIMING_MODIFIER* DCALC_TIMING_MODIFIER_COLLECTION::find_single(bool (DCALC_TIMING_MODIFIER::*is_kind)()
                                                                         const) const {
    DCALC_TIMING_MODIFIER* mod = nullptr;
    for (DCALC_TIMING_MODIFIER* modifier : m_edge_modifiers) {
        if (!(modifier->*is_kind)()) continue;
        if (mod != nullptr) MSG_INTERNAL_ERROR::report("mod == NULL", "DCALC", UNIT, __LINE__);
        mod = modifier;
    }
    return mod;
}

DCALC_TIMING_MODIFIER* DCALC_TIMING_MODIFIER_COLLECTION::get_eol_modifier() const {
    return find_single(&DCALC_TIMING_MODIFIER::eol_modifier);
}
DCALC_TIMING_MODIFIER* DCALC_TIMING_MODIFIER_COLLECTION::get_ocv_modifier() const {
    return find_single(&DCALC_TIMING_MODIFIER::ocv_modifier);
}
DCALC_TIMING_MODIFIER* DCALC_TIMING_MODIFIER_COLLECTION::get_psij_modifier() const {
    return find_single(&DCALC_TIMING_MODIFIER::psij_modifier);
}
