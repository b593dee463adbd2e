// Timing modifiers: small persistent objects of the timing database that
// adjust a computed delay or transition quadruple for the edges whose pins
// match their patterns, and the collection that files them by kind.
//
// Model
// -----
// A modifier has a name, source-pin and destination-pin patterns and its own
// quadruple m_data (minimum rise, minimum fall, maximum rise, maximum fall).
// `modify` changes a target quadruple position by position:
//     add       (offset, setup/hold offset, clock-to-output offset)
//     multiply  (scale, clock-to-output scale, wire scale, cell scale)
//     replace   (constant; the input-transition modifier, on transitions)
// Under add and multiply a position that is unset on either side becomes
// unset; replace copies all four, unset ones included. Delay modifiers act
// on delays only and the input-transition modifier on transitions only: the
// other quadruple is the internal error "Undefined transition time modifier"
// or "Undefined delay modifier" (module "DCALC", unit
// "ddb/dcalc/dcalc_timing_database").
//
//     DCALC_TIMING_OFFSET_MODIFIER offset("ADD_50PS");
//     offset.m_data = DCALC_TIMING_DATA<DCALC_DELAY_NS>(0.05f);
//     offset.modify(delays);
//
// The collection keeps every modifier in m_all_modifiers and in the first
// kind list it belongs to; it does not own them: delete_modifiers deletes them.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "ddb/dcalc/dcalc_timing_data.h"
#include "platform/pdb/pdb_object.h"

class PDB_SEGMENT;
class PDB_VIRTUAL_THUNK_INFO;
class DCALC_TIMING_EDGE_MATCHER;

class DCALC_TIMING_MODIFIER : public PDB_VIRTUAL_OBJECT {
  public:
    explicit DCALC_TIMING_MODIFIER(std::string name = {}) : m_name(std::move(name)) {}
    ~DCALC_TIMING_MODIFIER() override = default;

    void serialize(PDB_SEGMENT& segment) override;
    const PDB_VIRTUAL_THUNK_INFO* pdb_thunk_info() const override;
    static const PDB_ABSTRACT_CLASS_THUNK<DCALC_TIMING_MODIFIER> s_thunk;
    const void* pdb_this_ptr() const override { return this; }

    virtual void modify(DCALC_TIMING_DATA<DCALC_DELAY_NS>& delays) const;
    virtual void modify_transitions(DCALC_TIMING_DATA<DCALC_TRANSITION_TIME_NS>& transitions) const;
    virtual bool input_transition_modifier() const { return false; }
    virtual bool setup_hold_time_modifier() const { return false; }
    virtual bool tco_offset_modifier() const { return false; }
    virtual bool tco_scale_modifier() const { return false; }
    virtual bool wire_scale_modifier() const { return false; }
    virtual bool cell_scale_modifier() const { return false; }
    virtual bool eol_modifier() const { return false; }
    virtual bool ocv_modifier() const { return false; }
    virtual bool psij_modifier() const { return false; }
    // Maximum rise, maximum fall, minimum rise, minimum fall; 1.0 four times here.
    virtual std::array<float, 4> get_scale_factor() const { return {1.0f, 1.0f, 1.0f, 1.0f}; }
    virtual std::string description() const { return m_name; }

    // Adds the matcher's source pattern to m_src_pin_regexes and its
    // destination pattern to m_dst_pin_regexes, each unless an equal text is
    // already there (dcalc_timing_modifier_collection.cpp).
    void union_ports(const DCALC_TIMING_EDGE_MATCHER* matcher);

    std::string m_name;
    std::vector<std::string> m_src_pin_regexes;
    std::vector<std::string> m_dst_pin_regexes;
};

// The three ways of applying a modifier's quadruple to a target.
namespace dcalc_modifier_detail {
enum class OP { ADD, MULTIPLY, REPLACE };
void apply(OP op, const float (&mine)[4], float (&target)[4]);
}  // namespace dcalc_modifier_detail

// A delay modifier of one operation: m_data holds delays.
template <dcalc_modifier_detail::OP OPERATION>
class DCALC_TIMING_DELAY_MODIFIER_BASE : public DCALC_TIMING_MODIFIER {
  public:
    using DCALC_TIMING_MODIFIER::DCALC_TIMING_MODIFIER;
    // Stored form: an object of the dynamic class holding the base object
    // (DCALC_TIMING_MODIFIER) and m_data.
    void serialize(PDB_SEGMENT& segment) override;
    void modify(DCALC_TIMING_DATA<DCALC_DELAY_NS>& delays) const override;

    DCALC_TIMING_DATA<DCALC_DELAY_NS> m_data;

  protected:
    // The base object and m_data, inside the caller's object.
    void serialize_members(PDB_SEGMENT& segment);
    std::array<float, 4> scale_factor_of_data() const { return {m_data[2], m_data[3], m_data[0], m_data[1]}; }
};

using DCALC_TIMING_ADDING_MODIFIER = DCALC_TIMING_DELAY_MODIFIER_BASE<dcalc_modifier_detail::OP::ADD>;
using DCALC_TIMING_SCALING_MODIFIER = DCALC_TIMING_DELAY_MODIFIER_BASE<dcalc_modifier_detail::OP::MULTIPLY>;

class DCALC_TIMING_CONSTANT_MODIFIER final
    : public DCALC_TIMING_DELAY_MODIFIER_BASE<dcalc_modifier_detail::OP::REPLACE> {
  public:
    using DCALC_TIMING_DELAY_MODIFIER_BASE::DCALC_TIMING_DELAY_MODIFIER_BASE;
    const PDB_VIRTUAL_THUNK_INFO* pdb_thunk_info() const override;
    static const PDB_CLASS_THUNK<DCALC_TIMING_CONSTANT_MODIFIER> s_thunk;
};

// "SCALE" (scale type 0), "EOL_SCALE" (1), "OCV_SCALE" (2), "PSIJ_SCALE" (3).
class DCALC_TIMING_SCALE_MODIFIER final : public DCALC_TIMING_SCALING_MODIFIER {
  public:
    explicit DCALC_TIMING_SCALE_MODIFIER(std::string name = {}, std::int32_t scale_type = 0)
        : DCALC_TIMING_SCALING_MODIFIER(std::move(name)), m_scale_type(scale_type) {}
    void serialize(PDB_SEGMENT& segment) override;
    const PDB_VIRTUAL_THUNK_INFO* pdb_thunk_info() const override;
    static const PDB_CLASS_THUNK<DCALC_TIMING_SCALE_MODIFIER> s_thunk;
    bool eol_modifier() const override { return m_scale_type == 1; }
    bool ocv_modifier() const override { return m_scale_type == 2; }
    bool psij_modifier() const override { return m_scale_type == 3; }
    std::array<float, 4> get_scale_factor() const override { return scale_factor_of_data(); }

    std::int32_t m_scale_type;
};

class DCALC_TIMING_OFFSET_MODIFIER final : public DCALC_TIMING_ADDING_MODIFIER {
  public:
    using DCALC_TIMING_ADDING_MODIFIER::DCALC_TIMING_ADDING_MODIFIER;
    const PDB_VIRTUAL_THUNK_INFO* pdb_thunk_info() const override;
    static const PDB_CLASS_THUNK<DCALC_TIMING_OFFSET_MODIFIER> s_thunk;
};

// "SETUP_OFFSET" and "HOLD_OFFSET".
class DCALC_TIMING_SETUP_HOLD_OFFSET_MODIFIER final : public DCALC_TIMING_ADDING_MODIFIER {
  public:
    using DCALC_TIMING_ADDING_MODIFIER::DCALC_TIMING_ADDING_MODIFIER;
    const PDB_VIRTUAL_THUNK_INFO* pdb_thunk_info() const override;
    static const PDB_CLASS_THUNK<DCALC_TIMING_SETUP_HOLD_OFFSET_MODIFIER> s_thunk;
    bool setup_hold_time_modifier() const override { return true; }
};

class DCALC_TIMING_TCO_OFFSET_MODIFIER final : public DCALC_TIMING_ADDING_MODIFIER {
  public:
    using DCALC_TIMING_ADDING_MODIFIER::DCALC_TIMING_ADDING_MODIFIER;
    const PDB_VIRTUAL_THUNK_INFO* pdb_thunk_info() const override;
    static const PDB_CLASS_THUNK<DCALC_TIMING_TCO_OFFSET_MODIFIER> s_thunk;
    bool tco_offset_modifier() const override { return true; }
};

class DCALC_TIMING_TCO_SCALE_MODIFIER final : public DCALC_TIMING_SCALING_MODIFIER {
  public:
    using DCALC_TIMING_SCALING_MODIFIER::DCALC_TIMING_SCALING_MODIFIER;
    const PDB_VIRTUAL_THUNK_INFO* pdb_thunk_info() const override;
    static const PDB_CLASS_THUNK<DCALC_TIMING_TCO_SCALE_MODIFIER> s_thunk;
    bool tco_scale_modifier() const override { return true; }
};

class DCALC_TIMING_WIRE_SCALE_MODIFIER final : public DCALC_TIMING_SCALING_MODIFIER {
  public:
    using DCALC_TIMING_SCALING_MODIFIER::DCALC_TIMING_SCALING_MODIFIER;
    const PDB_VIRTUAL_THUNK_INFO* pdb_thunk_info() const override;
    static const PDB_CLASS_THUNK<DCALC_TIMING_WIRE_SCALE_MODIFIER> s_thunk;
    bool wire_scale_modifier() const override { return true; }
    std::array<float, 4> get_scale_factor() const override { return scale_factor_of_data(); }
};

class DCALC_TIMING_CELL_SCALE_MODIFIER final : public DCALC_TIMING_SCALING_MODIFIER {
  public:
    using DCALC_TIMING_SCALING_MODIFIER::DCALC_TIMING_SCALING_MODIFIER;
    const PDB_VIRTUAL_THUNK_INFO* pdb_thunk_info() const override;
    static const PDB_CLASS_THUNK<DCALC_TIMING_CELL_SCALE_MODIFIER> s_thunk;
    bool cell_scale_modifier() const override { return true; }
    std::array<float, 4> get_scale_factor() const override { return scale_factor_of_data(); }
};

// "INPUT_TRANSITION": replaces transitions (the class name keeps its
// historical spelling).
class DCALC_TIMING_INPUT_TRANSISTION_MODIFIER final : public DCALC_TIMING_MODIFIER {
  public:
    using DCALC_TIMING_MODIFIER::DCALC_TIMING_MODIFIER;
    void serialize(PDB_SEGMENT& segment) override;
    const PDB_VIRTUAL_THUNK_INFO* pdb_thunk_info() const override;
    static const PDB_CLASS_THUNK<DCALC_TIMING_INPUT_TRANSISTION_MODIFIER> s_thunk;
    void modify_transitions(DCALC_TIMING_DATA<DCALC_TRANSITION_TIME_NS>& transitions) const override;
    bool input_transition_modifier() const override { return true; }

    DCALC_TIMING_DATA<DCALC_TRANSITION_TIME_NS> m_data;
};

// The timing database's modifiers, filed by kind. Not owning.
class DCALC_TIMING_MODIFIER_COLLECTION : public PDB_OBJECT {
  public:
    // Appends to m_all_modifiers and to the first matching kind list, tested
    // in the order input transition, setup/hold offset, clock-to-output
    // offset, clock-to-output scale, wire scale, cell scale; other modifiers
    // go to m_edge_modifiers.
    void add_modifier(DCALC_TIMING_MODIFIER* modifier);
    // Deletes every modifier and empties the eight lists.
    void delete_modifiers();
    // The single EOL (OCV, PSIJ) scale modifier of m_edge_modifiers, null when
    // none; a second one is the internal error "mod == NULL".
    DCALC_TIMING_MODIFIER* get_eol_modifier() const;
    DCALC_TIMING_MODIFIER* get_ocv_modifier() const;
    DCALC_TIMING_MODIFIER* get_psij_modifier() const;

    std::vector<DCALC_TIMING_MODIFIER*> m_all_modifiers;
    std::vector<DCALC_TIMING_MODIFIER*> m_edge_modifiers;
    std::vector<DCALC_TIMING_MODIFIER*> m_setup_hold_offset_modifiers;
    std::vector<DCALC_TIMING_MODIFIER*> m_tco_offset_modifiers;
    std::vector<DCALC_TIMING_MODIFIER*> m_tco_scale_modifiers;
    std::vector<DCALC_TIMING_MODIFIER*> m_wire_scale_modifiers;
    std::vector<DCALC_TIMING_MODIFIER*> m_cell_scale_modifiers;
    std::vector<DCALC_TIMING_MODIFIER*> m_transition_time_modifiers;

    // Stored form: the eight lists in member order, each a vector of
    // references (a modifier in several lists is one stored object).
    void operator<<(PDB_SEGMENT_TEMPLATE<PDB_DDB_SEG_BASE>& segment);
    static const PDB_CLASS_THUNK<DCALC_TIMING_MODIFIER_COLLECTION> s_thunk;

  private:
    DCALC_TIMING_MODIFIER* find_single(bool (DCALC_TIMING_MODIFIER::*is_kind)() const) const;
};
