// The minimal concrete atom of the tests and the benchmarks, plain and stored.
//
// TEST_ATOM is an atom of one of the device database's synthetic atom types.
// Its ordered slot counts come from that type's port table, so slot positions
// follow the table (a register: clk 0, d 1, ena 2, aclr 3, sclr 4; q output
// 0), or are given. Its inputs are active high (but for the one usage a test
// marks active low) and may be tied off, nothing is observable or
// programmably inverted, every atom bit but 7 is legal and its preferred
// output is its single one.
//
// One named parameter, TEST_ATOM_KIND, says what the atom answers from the
// device database: DEVICE (the default) answers like the device's atom
// classes (is_ff for the register type, the atom definition of its type, so
// that ports the definition marks virtual make virtual terminals); BARE
// answers like a class the device database does not know (neither), so that a
// large benchmark design costs only what the netlist costs.
//
// STORED_ATOM is a TEST_ATOM with a stored form, as a device atom class of
// another library has: its atom part, then its type, under one entry
// registered here. Its default constructor is the form an archive reads back
// (no id, no slots); new ones take TEST_ATOM_NEW.
//
//     auto* ff = new STORED_ATOM(TEST_ATOM_NEW{}, CDB_ATOM_WYVERNEL_FF_ENUM);  // port-table slots
//     auto* lut = new TEST_ATOM(CDB_ATOM_WYVERNEL_LCELL_COMB_ENUM, 4, 1, TEST_ATOM_KIND::BARE);
//
// Both are as large as the atom part and one word: the benchmarks' memory
// figures are the netlist's own.
#pragma once

#include <cstdint>

#include "db/cdb_atom/cdb_atom_netlist.h"
#include "db/cdb_atom/cdb_atom_visitor.h"
#include "platform/dev/cdb_atom_db_view.h"
#include "platform/dev/cdb_atom_definitions.h"
#include "platform/dev/dsym.h"
#include "platform/pdb/pdb_thunk.h"

namespace cdb_atom_test {

enum class TEST_ATOM_KIND : std::uint8_t { DEVICE, BARE };

// The tag of the constructors that make a new stored atom (with an id of its
// own), as opposed to the form an archive reads back.
struct TEST_ATOM_NEW {};

class TEST_ATOM : public CDB_ATOM_NODE {
  public:
    // An atom of `type` with the ordered slot counts of its port table.
    explicit TEST_ATOM(CDB_ATOM_TYPE type, TEST_ATOM_KIND kind = TEST_ATOM_KIND::DEVICE)
        : TEST_ATOM(type, CDB_ATOM_DB_CDB_VIEW_PORT_TABLE(type).get_num_ordered_iports(),
                    CDB_ATOM_DB_CDB_VIEW_PORT_TABLE(type).get_num_ordered_oports(), kind) {}
    // An atom of `type` with explicit ordered slot counts.
    TEST_ATOM(CDB_ATOM_TYPE type, unsigned inputs, unsigned outputs, TEST_ATOM_KIND kind = TEST_ATOM_KIND::DEVICE)
        : CDB_ATOM_NODE(inputs, outputs), m_type(type), m_kind(kind) {}

    // The symbol forms stay visible beside the overrides.
    CDB_ATOM_NODE_USING_PORT_QUERIES_BY_SYMBOL

    // A new atom of the same type, kind and ordered slot counts.
    void clone_node(MEM_SEGMENT*, CDB_ATOM_NODE** result, CDB_NET_NODE::CLONE_TYPE) override {
        *result = new TEST_ATOM(m_type, get_ordered_input_count(), get_ordered_output_count(), m_kind);
    }
    bool is_active_high(DB_INPUT_PORT_TYPE type) const override { return type != m_active_low; }
    bool has_tie_off_vcc(DB_INPUT_PORT_TYPE) const override { return true; }
    bool has_tie_off_gnd(DB_INPUT_PORT_TYPE) const override { return true; }
    bool has_programmable_invert(DB_INPUT_PORT_TYPE) const override { return false; }
    bool floats_high(DB_INPUT_PORT_TYPE) const override { return false; }
    bool float_has_programmable_invert(DB_INPUT_PORT_TYPE) const override { return false; }
    bool is_observable(DB_OUTPUT_PORT_TYPE) const override { return false; }
    CDB_ATOM_TYPE get_atom_type() const override { return m_type; }
    CDB_ATOM_BASIC_TYPE get_basic_type() const override { return CDB_ATOM_DB_CDB_VIEW::get_atom_basic_type(m_type); }
    CDB_ATOM_OTERM* get_preferred_oterm() override { return get_single_oterm(true); }
    void accept_visitor(CDB_ATOM_VISITOR* visitor) override { visitor->default_visit(this); }
    const ATOM_BITS& get_legal_bits() const override { return legal_bits(); }
    bool is_ff() const override {
        return m_kind == TEST_ATOM_KIND::DEVICE ? m_type == CDB_ATOM_WYVERNEL_FF_ENUM : CDB_ATOM_NODE::is_ff();
    }
    const CDB_ATOM_DEFINITION* get_atom_definition() const override {
        if (m_kind == TEST_ATOM_KIND::BARE) return CDB_ATOM_NODE::get_atom_definition();
        return CDB_ATOM_DEFINITIONS::get_instance().get_definition(dsym_enum_to_symbol(m_type).get_symbol());
    }

    // Makes `type` the one input usage that is active low.
    void set_active_low(DB_INPUT_PORT_TYPE type) { m_active_low = type; }

    // Every bit but 7 is legal for test atoms.
    static const ATOM_BITS& legal_bits() {
        static const ATOM_BITS bits = [] {
            ATOM_BITS b;
            for (int i = 0; i < 56; ++i) {
                if (i != 7) b.set(static_cast<CDB_ATOM_BITS_ENUM>(i));
            }
            return b;
        }();
        return bits;
    }

  protected:
    // The form an archive reads back: no id and no slots (a stored type is read next).
    TEST_ATOM(TEST_ATOM_KIND kind, CDB_ATOM_TYPE type) : m_type(type), m_kind(kind) {}

    CDB_ATOM_TYPE m_type;
    TEST_ATOM_KIND m_kind;

  private:
    DB_INPUT_PORT_TYPE m_active_low = dsym_get_max_enum<DB_INPUT_PORT_TYPE>();
};

class STORED_ATOM final : public TEST_ATOM {
  public:
    // As read back from an archive: the atom part and the type come next.
    STORED_ATOM() : TEST_ATOM(TEST_ATOM_KIND::DEVICE, CDB_ATOM_WYVERNEL_LCELL_COMB_ENUM) {}
    // A new atom of `type` with the ordered slot counts of its port table, or explicit ones.
    STORED_ATOM(TEST_ATOM_NEW, CDB_ATOM_TYPE type, TEST_ATOM_KIND kind = TEST_ATOM_KIND::DEVICE)
        : TEST_ATOM(type, kind) {}
    STORED_ATOM(TEST_ATOM_NEW, CDB_ATOM_TYPE type, unsigned inputs, unsigned outputs,
                TEST_ATOM_KIND kind = TEST_ATOM_KIND::DEVICE)
        : TEST_ATOM(type, inputs, outputs, kind) {}

    void clone_node(MEM_SEGMENT*, CDB_ATOM_NODE** result, CDB_NET_NODE::CLONE_TYPE) override {
        *result =
            new STORED_ATOM(TEST_ATOM_NEW{}, m_type, get_ordered_input_count(), get_ordered_output_count(), m_kind);
    }

    // The stored form: the atom part, then the atom type.
    void serialize(PDB_SEGMENT& segment) override { *this << segment; }
    const PDB_VIRTUAL_THUNK_INFO* pdb_thunk_info() const override { return &s_thunk; }
    const void* pdb_this_ptr() const override { return this; }
    void operator<<(PDB_SEGMENT_TEMPLATE<PDB_CDB_SEG_BASE>& segment) {
        segment.begin_object(s_thunk, this);
        segment.set_member("CDB_ATOM_NODE", __LINE__);
        CDB_ATOM_NODE::operator<<(segment);
        PDB_XFR_MEMBER(segment, m_type);
        segment.end_object();
    }
    static const PDB_CLASS_THUNK<STORED_ATOM> s_thunk;
};
inline const PDB_CLASS_THUNK<STORED_ATOM> STORED_ATOM::s_thunk(&CDB_ATOM_NODE::s_thunk, 0x7E57A7E0u, false, true,
                                                               typeid(STORED_ATOM), sizeof(STORED_ATOM),
                                                               "CDB_ATOM_TEST",
                                                               "db/cdb_atom/test/cdb_atom_minimal_atom", __LINE__);

// A register with its q output in slot 0 and, when asked, its d input in
// slot 1 (used as DB_IPORT_DATAIN).
inline TEST_ATOM* make_ff(bool with_d = true) {
    auto* ff = new TEST_ATOM(CDB_ATOM_WYVERNEL_FF_ENUM);
    CDB_ATOM_OTERM* q = ff->create_output_term(DB_OPORT_REGOUT);
    ff->set_output_term_by_type(q, DB_OPORT_REGOUT, 0);
    if (with_d) {
        CDB_ATOM_ITERM* d = ff->create_input_term(DB_IPORT_DATAIN);
        d->set_usage_as(DB_IPORT_DATAIN);
        ff->set_input_term_by_type(d, DB_IPORT_DATAIN, 0);
    }
    return ff;
}

// The input of `atom` used as `type` (literal index 0).
inline CDB_ATOM_ITERM* in(CDB_ATOM_NODE* atom, DB_INPUT_PORT_TYPE type) {
    return atom->get_input_term_by_type(type, 0);
}
inline CDB_ATOM_OTERM* out(CDB_ATOM_NODE* atom) { return atom->get_output_term(0); }

}  // namespace cdb_atom_test
