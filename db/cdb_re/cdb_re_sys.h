// The routing-element netlist objects: one wide object interface, the input
// and output terminals, the nodes and the routing-element atoms.
//
// Model
// =====
// The persisted routing-element netlist models routed connections as nodes
// joined through typed terminals, as the atom netlist models atoms:
//
//     CDB_RE_OBJECT                     abstract; the whole interface, no data
//       CDB_RE_ITERM_IMPL               input terminal
//       CDB_RE_OTERM_IMPL               output terminal, heads its fanout list
//       CDB_RE_NODE                     abstract node; holds its bit settings
//         CDB_RE_ATOM                   wraps one atom node of the atom netlist
//           CDB_RE_GENERAL_ATOM         placed by a location object it owns
//           CDB_RE_GID_ATOM             placed at a routing-element global id
//             CDB_RE_CUSTOM_TYPE_GID_ATOM  a GID atom with a given element type
//
// Every operation of terminals and nodes is a virtual operation of
// CDB_RE_OBJECT. Each class answers the operations that apply to it; any
// other falls to the base, which is the internal error "RE_Netlist virtual
// function called. Function is unsupported or it should have been be declared
// at a lower level in the class hierarchy" (module "CDB_RE", unit
// "h/cdb_re_sys"). Only is_an_iterm_impl() and is_an_oterm_impl() default to
// false. The virtual slots are in a fixed order (the declaration order below):
// the persistence base's four, the shared terminal operations, then the node
// operations that CDB_RE_NODE adds.
//
// Connections
// ===========
// An output terminal heads the doubly linked list of the input terminals it
// drives, in the order they were appended. An input terminal is driven
// (m_source_oterm set), tied to a constant, or unconnected:
//
//     m_source_oterm   m_connected   m_invert   connection
//     set              1             0 or 1     driven; m_invert inverts it
//     none             1             0          tied to VCC  (is_vcc)
//     none             1             1          tied to ground (is_gnd)
//     none             0             0 or 1     unconnected
//
// Invariants of a fanout list: first and last are both set or both none;
// the next links from the first visit exactly the inputs whose source is the
// output and end at the last, the previous links walk it backwards; an input
// without a source has no links. The list is intrusive (the links live in
// the input terminals), so connecting allocates nothing and appends in
// constant time; counts walk the list.
//
// Whenever an input loses its source it is left in a connect state
// (CDB_NET_ITERM::CONNECT_STATE): 0 ground, 1 VCC, 2 unconnected; any other
// value is the internal error "Invalid connection state".
//
// Ownership: terminals belong to their node, which creates and destroys
// them. Destroying a driven input first leaves its source unconnected;
// destroying an output ties every input it drove to VCC. Source pointers and
// list links own nothing. A routing-element atom does not own its atom node.
//
// Usage
// =====
//     CDB_RE_OTERM_IMPL* out = ...;             // terminals of two nodes
//     CDB_RE_ITERM_IMPL* in = ...;
//     in->insert_fanin(out);                    // in is driven by out
//     for (auto it = out->begin_iterm_fanout(); it != out->end_iterm_fanout(); ++it) use(*it);
//     in->disconnect_from_source(CDB_NET_ITERM::CONNECT_STATE_GND);  // tied to ground
//
// A terminal finds its equivalent atom terminal through its node's atom
// (get_equivalent_atom_iterm / _oterm); the global and usage queries are
// answered by that atom terminal.
//
// Nothing here takes a lock: a netlist is changed and read in one thread.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "db/cdb_atom/cdb_atom_fwd.h"
#include "db/cdb_atom/cdb_atom_platform.h"
#include "db/cdb_re/cdb_re_fwd.h"
#include "db/cdb_re/cdb_re_loc_sys.h"
#include "platform/dev/dev_fwd.h"
#include "platform/msg/msg_internal_error.h"
#include "platform/pdb/pdb_object.h"

class CDB_RE_PDB_READ_GUARD;

// The device database's routing-element types (32-bit; declared in cdb_re_fwd.h).

// Flag bits of routing-element objects, kept in a 16-bit field.
enum CDB_RE_FLAG_TYPE : std::uint16_t {
    CDB_RE_FLAG_VISITED = 1,  // a node already taken in by the container's walk over linked nodes
    CDB_RE_FLAG_DELETE = 2,   // a node the container's deletion of flagged nodes removes
    CDB_RE_FLAG_COUNTED = 4,  // set and cleared again within one count of fanout nodes
};

// The report of an operation that the object's class does not answer.
[[noreturn]] inline void cdb_re_report_unsupported(int line) {
    ::MSG_INTERNAL_ERROR::report(
        "RE_Netlist virtual function called. Function is unsupported or it should have been be declared at a lower "
        "level in the class hierarchy",
        "CDB_RE", "h/cdb_re_sys", line);
}

// Forward iterator over the fanout list of an output terminal: it holds the
// current input terminal and advances along get_next_fanout; the end holds
// none.
class CDB_RE_FANOUT_ITERATOR {
  public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = CDB_RE_OBJECT*;
    using difference_type = std::ptrdiff_t;
    using pointer = CDB_RE_OBJECT* const*;
    using reference = CDB_RE_OBJECT* const&;

    CDB_RE_FANOUT_ITERATOR() = default;
    explicit CDB_RE_FANOUT_ITERATOR(CDB_RE_OBJECT* iterm) : m_iterm(iterm) {}

    reference operator*() const { return m_iterm; }
    CDB_RE_FANOUT_ITERATOR& operator++();
    CDB_RE_FANOUT_ITERATOR operator++(int) {
        CDB_RE_FANOUT_ITERATOR old = *this;
        ++*this;
        return old;
    }
    bool operator==(const CDB_RE_FANOUT_ITERATOR& other) const { return m_iterm == other.m_iterm; }

  private:
    CDB_RE_OBJECT* m_iterm = nullptr;
};

// ======================================================================
// The object interface
// ======================================================================
class CDB_RE_OBJECT : public PDB_VIRTUAL_OBJECT {
  public:
    // A vector of input terminals handed to the caller.
    using ITERM_VECTOR = std::vector<CDB_RE_OBJECT*>;

    // ---- persistence base: destructor, serialize, pdb_thunk_info, pdb_this_ptr
    ~CDB_RE_OBJECT() override = default;

    // ---- shared terminal operations (slot order)
    virtual CDB_RE_NODE* get_my_node() const { cdb_re_report_unsupported(__LINE__); }
    virtual CDB_RE_OBJECT* get_source() const { cdb_re_report_unsupported(__LINE__); }
    virtual CDB_RE_OBJECT* get_prev_fanout() const { cdb_re_report_unsupported(__LINE__); }
    virtual CDB_RE_OBJECT* get_next_fanout(CDB_TRAVERSE) const { cdb_re_report_unsupported(__LINE__); }
    virtual bool is_vcc() const { cdb_re_report_unsupported(__LINE__); }
    virtual bool is_gnd() const { cdb_re_report_unsupported(__LINE__); }
    virtual bool is_vcc_or_gnd() const { cdb_re_report_unsupported(__LINE__); }
    virtual bool is_connected() const { cdb_re_report_unsupported(__LINE__); }
    virtual bool is_inverted() const { cdb_re_report_unsupported(__LINE__); }
    virtual DB_INPUT_PORT_TYPE get_input_port_type() const { cdb_re_report_unsupported(__LINE__); }
    // The range of the equivalent atom input terminal's usage: one value.
    virtual const DB_INPUT_PORT_TYPE* begin_input_usage() const { cdb_re_report_unsupported(__LINE__); }
    virtual const DB_INPUT_PORT_TYPE* end_input_usage() const { cdb_re_report_unsupported(__LINE__); }
    virtual unsigned short get_literal_index() const { cdb_re_report_unsupported(__LINE__); }
    virtual DB_INPUT_PORT_TYPE get_any_input_usage_as() const { cdb_re_report_unsupported(__LINE__); }
    virtual CDB_ATOM_ITERM* get_equivalent_atom_iterm() const { cdb_re_report_unsupported(__LINE__); }
    virtual bool is_used_as(DB_INPUT_PORT_TYPE) const { cdb_re_report_unsupported(__LINE__); }
    virtual bool is_global() const { cdb_re_report_unsupported(__LINE__); }
    virtual unsigned get_port_index() const { cdb_re_report_unsupported(__LINE__); }
    virtual bool test_flags(CDB_RE_FLAG_TYPE) const { cdb_re_report_unsupported(__LINE__); }
    virtual void clear_flags(CDB_RE_FLAG_TYPE) { cdb_re_report_unsupported(__LINE__); }
    virtual void set_flags(CDB_RE_FLAG_TYPE) { cdb_re_report_unsupported(__LINE__); }
    virtual void set_port_type(DB_INPUT_PORT_TYPE) { cdb_re_report_unsupported(__LINE__); }
    // Unsupported on every class (the changeable form below sets the index).
    virtual void set_literal_index(unsigned short) const { cdb_re_report_unsupported(__LINE__); }
    virtual void set_invert() { cdb_re_report_unsupported(__LINE__); }
    virtual void clear_invert() { cdb_re_report_unsupported(__LINE__); }
    virtual void invert() { cdb_re_report_unsupported(__LINE__); }
    virtual void set_my_node(CDB_RE_NODE*) { cdb_re_report_unsupported(__LINE__); }
    virtual void set_prev_fanout(CDB_RE_OBJECT*) { cdb_re_report_unsupported(__LINE__); }
    virtual void set_next_fanout(CDB_RE_OBJECT*) { cdb_re_report_unsupported(__LINE__); }
    virtual void set_source(CDB_RE_OBJECT*) { cdb_re_report_unsupported(__LINE__); }
    virtual void clear_input(CDB_NET_ITERM::CONNECT_STATE) { cdb_re_report_unsupported(__LINE__); }
    virtual void remove_fanin(CDB_NET_ITERM::CONNECT_STATE) { cdb_re_report_unsupported(__LINE__); }
    virtual void set_vcc() { cdb_re_report_unsupported(__LINE__); }
    virtual void set_gnd() { cdb_re_report_unsupported(__LINE__); }
    virtual void disconnect_re(CDB_NET_ITERM::CONNECT_STATE) { cdb_re_report_unsupported(__LINE__); }
    virtual CDB_RE_NODE* swap_inputs(MEM_SEGMENT*, CDB_RE_OBJECT*) { cdb_re_report_unsupported(__LINE__); }
    virtual bool insert_fanin(CDB_RE_OBJECT*) { cdb_re_report_unsupported(__LINE__); }
    virtual void disconnect_from_source(CDB_NET_ITERM::CONNECT_STATE) { cdb_re_report_unsupported(__LINE__); }
    virtual std::ostream& dump_iterm(std::ostream&) const { cdb_re_report_unsupported(__LINE__); }
    virtual void set_connected(bool) { cdb_re_report_unsupported(__LINE__); }
    virtual void initialize_clone(CDB_RE_OBJECT*) const { cdb_re_report_unsupported(__LINE__); }
    virtual CDB_RE_OBJECT* get_first_fanout(CDB_TRAVERSE) const { cdb_re_report_unsupported(__LINE__); }
    virtual CDB_RE_OBJECT* get_last_fanout() const { cdb_re_report_unsupported(__LINE__); }
    virtual DB_OUTPUT_PORT_TYPE get_output_port_type() const { cdb_re_report_unsupported(__LINE__); }
    virtual DB_OUTPUT_PORT_TYPE get_any_output_usage_as() const { cdb_re_report_unsupported(__LINE__); }
    virtual CDB_RE_FANOUT_ITERATOR begin_iterm_fanout() const { cdb_re_report_unsupported(__LINE__); }
    virtual CDB_RE_FANOUT_ITERATOR end_iterm_fanout() const { cdb_re_report_unsupported(__LINE__); }
    virtual CDB_RE_FANOUT_ITERATOR begin_iterm_fanout() { cdb_re_report_unsupported(__LINE__); }
    virtual CDB_RE_FANOUT_ITERATOR end_iterm_fanout() { cdb_re_report_unsupported(__LINE__); }
    virtual bool has_fanout() const { cdb_re_report_unsupported(__LINE__); }
    virtual bool is_used_as(DB_OUTPUT_PORT_TYPE) const { cdb_re_report_unsupported(__LINE__); }
    virtual bool is_global(DB_INPUT_PORT_TYPE) const { cdb_re_report_unsupported(__LINE__); }
    virtual bool is_auto_global() const { cdb_re_report_unsupported(__LINE__); }
    virtual unsigned get_number_of_fanout() const { cdb_re_report_unsupported(__LINE__); }
    virtual unsigned get_number_of_fanout_nodes() const { cdb_re_report_unsupported(__LINE__); }
    virtual bool has_fanout_less_than(int) const { cdb_re_report_unsupported(__LINE__); }
    virtual bool has_fanout_greater_than(int) const { cdb_re_report_unsupported(__LINE__); }
    virtual bool has_fanout_exactly(int) const { cdb_re_report_unsupported(__LINE__); }
    virtual CDB_ATOM_OTERM* get_equivalent_atom_oterm() const { cdb_re_report_unsupported(__LINE__); }
    // A new vector, owned by the caller; the terminals stay their nodes'.
    virtual std::unique_ptr<ITERM_VECTOR> get_final_dest_iterms() const { cdb_re_report_unsupported(__LINE__); }
    virtual std::ostream& dump_oterm(std::ostream&) const { cdb_re_report_unsupported(__LINE__); }
    virtual void set_first_fanout(CDB_RE_OBJECT*) { cdb_re_report_unsupported(__LINE__); }
    virtual void set_last_fanout(CDB_RE_OBJECT*) { cdb_re_report_unsupported(__LINE__); }
    virtual void set_port_type(DB_OUTPUT_PORT_TYPE) { cdb_re_report_unsupported(__LINE__); }
    virtual void set_literal_index(unsigned short) { cdb_re_report_unsupported(__LINE__); }
    virtual bool insert_fanout(CDB_RE_OBJECT*) { cdb_re_report_unsupported(__LINE__); }
    virtual bool delete_fanout(CDB_RE_OBJECT*, CDB_NET_ITERM::CONNECT_STATE) { cdb_re_report_unsupported(__LINE__); }
    virtual void adopt_fanouts(CDB_RE_OBJECT*, bool) { cdb_re_report_unsupported(__LINE__); }
    virtual bool is_an_iterm_impl() const { return false; }
    virtual CDB_RE_ITERM_IMPL* get_iterm_impl() { cdb_re_report_unsupported(__LINE__); }
    virtual const CDB_RE_ITERM_IMPL* get_const_iterm_impl() const { cdb_re_report_unsupported(__LINE__); }
    virtual bool is_an_oterm_impl() const { return false; }
    virtual CDB_RE_OTERM_IMPL* get_oterm_impl() { cdb_re_report_unsupported(__LINE__); }
    virtual const CDB_RE_OTERM_IMPL* get_const_oterm_impl() const { cdb_re_report_unsupported(__LINE__); }

    // ---- persistence: the object base stores nothing
    void operator<<(PDB_SEGMENT_TEMPLATE<PDB_CDB_SEG_BASE>&) {}
    static const PDB_ABSTRACT_CLASS_THUNK<CDB_RE_OBJECT> s_thunk;

  protected:
    CDB_RE_OBJECT() = default;
    CDB_RE_OBJECT(const CDB_RE_OBJECT&) = default;
    CDB_RE_OBJECT& operator=(const CDB_RE_OBJECT&) = default;
};

inline CDB_RE_FANOUT_ITERATOR& CDB_RE_FANOUT_ITERATOR::operator++() {
    m_iterm = m_iterm->get_next_fanout(CDB_TRAVERSE::RAW);
    return *this;
}

// ======================================================================
// Input terminal
// ======================================================================
class CDB_RE_ITERM_IMPL : public CDB_RE_OBJECT {
  public:
    // An unconnected input of `node` with port type `type`, literal index 0
    // and no flags; it is not entered into the node (the node does that).
    CDB_RE_ITERM_IMPL(CDB_RE_NODE* node, DB_INPUT_PORT_TYPE type);
    // The terminal as read back from storage, before its members are read.
    CDB_RE_ITERM_IMPL();
    CDB_RE_ITERM_IMPL(const CDB_RE_ITERM_IMPL&) = delete;
    CDB_RE_ITERM_IMPL& operator=(const CDB_RE_ITERM_IMPL&) = delete;
    // Leaves the source, if any, with the input unconnected.
    ~CDB_RE_ITERM_IMPL() override;

    void serialize(PDB_SEGMENT& segment) override;
    const PDB_VIRTUAL_THUNK_INFO* pdb_thunk_info() const override;
    const void* pdb_this_ptr() const override { return this; }

    using CDB_RE_OBJECT::initialize_clone;
    using CDB_RE_OBJECT::is_global;
    using CDB_RE_OBJECT::is_used_as;
    using CDB_RE_OBJECT::set_literal_index;
    using CDB_RE_OBJECT::set_port_type;

    CDB_RE_NODE* get_my_node() const override { return m_node; }
    CDB_RE_OBJECT* get_source() const override { return m_source_oterm; }
    CDB_RE_OBJECT* get_prev_fanout() const override { return m_prev_fanout; }
    // The traversal style is ignored: the list holds routing-element inputs only.
    CDB_RE_OBJECT* get_next_fanout(CDB_TRAVERSE) const override { return m_next_fanout; }
    bool is_vcc() const override { return m_connected && m_source_oterm == nullptr && !m_invert; }
    bool is_gnd() const override { return m_connected && m_source_oterm == nullptr && m_invert; }
    bool is_vcc_or_gnd() const override { return m_connected && m_source_oterm == nullptr; }
    bool is_connected() const override { return m_connected; }
    bool is_inverted() const override { return m_invert; }
    DB_INPUT_PORT_TYPE get_input_port_type() const override { return static_cast<DB_INPUT_PORT_TYPE>(m_port_type); }
    const DB_INPUT_PORT_TYPE* begin_input_usage() const override;
    const DB_INPUT_PORT_TYPE* end_input_usage() const override;
    unsigned short get_literal_index() const override { return m_literal_index; }
    DB_INPUT_PORT_TYPE get_any_input_usage_as() const override;
    CDB_ATOM_ITERM* get_equivalent_atom_iterm() const override;
    bool is_used_as(DB_INPUT_PORT_TYPE type) const override;
    bool is_global() const override;
    unsigned get_port_index() const override;
    bool test_flags(CDB_RE_FLAG_TYPE flags) const override { return (m_flags & flags) != 0; }
    void clear_flags(CDB_RE_FLAG_TYPE flags) override { m_flags = static_cast<std::uint16_t>(m_flags & ~flags); }
    void set_flags(CDB_RE_FLAG_TYPE flags) override { m_flags = static_cast<std::uint16_t>(m_flags | flags); }
    void set_port_type(DB_INPUT_PORT_TYPE type) override { m_port_type = static_cast<std::uint16_t>(type); }
    void set_invert() override { m_invert = 1; }
    void clear_invert() override { m_invert = 0; }
    void invert() override { m_invert = m_invert ? 0 : 1; }
    void set_my_node(CDB_RE_NODE* node) override { m_node = node; }
    void set_prev_fanout(CDB_RE_OBJECT* prev) override { m_prev_fanout = prev; }
    void set_next_fanout(CDB_RE_OBJECT* next) override { m_next_fanout = next; }
    // Sets the source; the input is connected exactly when one is given. No
    // list is changed.
    void set_source(CDB_RE_OBJECT* source) override {
        m_source_oterm = source;
        m_connected = source != nullptr ? 1 : 0;
    }
    void clear_input(CDB_NET_ITERM::CONNECT_STATE state) override;
    void remove_fanin(CDB_NET_ITERM::CONNECT_STATE state) override;
    void set_vcc() override;
    void set_gnd() override;
    void disconnect_re(CDB_NET_ITERM::CONNECT_STATE state) override;
    CDB_RE_NODE* swap_inputs(MEM_SEGMENT* segment, CDB_RE_OBJECT* new_iterm) override;
    bool insert_fanin(CDB_RE_OBJECT* source) override;
    void disconnect_from_source(CDB_NET_ITERM::CONNECT_STATE state) override;
    std::ostream& dump_iterm(std::ostream& os) const override;
    void set_connected(bool connected) override { m_connected = connected ? 1 : 0; }
    void initialize_clone(CDB_RE_OBJECT* clone) const override;
    void set_literal_index(unsigned short index) override { m_literal_index = index; }
    bool is_an_iterm_impl() const override { return true; }
    CDB_RE_ITERM_IMPL* get_iterm_impl() override { return this; }
    const CDB_RE_ITERM_IMPL* get_const_iterm_impl() const override { return this; }

    // Copies the port type, literal index, flags and both bits to `clone`;
    // not the node, the source or the links.
    virtual void initialize_clone(CDB_RE_ITERM_IMPL* clone) const;

    // The stored form, both directions, and the entry.
    void operator<<(PDB_SEGMENT_TEMPLATE<PDB_CDB_SEG_BASE>& segment);
    static const PDB_CLASS_THUNK<CDB_RE_ITERM_IMPL> s_thunk;

    // The reader's guard checks and takes apart what a read made.
    friend class CDB_RE_PDB_READ_GUARD;

  private:
    // Applies a connect state to this input, which has no source.
    void apply_connect_state(CDB_NET_ITERM::CONNECT_STATE state);

    CDB_RE_NODE* m_node;
    CDB_RE_OBJECT* m_source_oterm;
    CDB_RE_OBJECT* m_prev_fanout;
    CDB_RE_OBJECT* m_next_fanout;
    std::uint16_t m_flags;
    std::uint16_t m_port_type;  // DB_INPUT_PORT_TYPE
    std::uint16_t m_literal_index;
    unsigned m_invert : 1;
    unsigned m_connected : 1;
};

// ======================================================================
// Output terminal
// ======================================================================
class CDB_RE_OTERM_IMPL : public CDB_RE_OBJECT {
  public:
    // An output of `node` without fanout, with the unset port type, literal
    // index 0 and no flags; it is not entered into the node.
    explicit CDB_RE_OTERM_IMPL(CDB_RE_NODE* node);
    // The terminal as read back from storage, before its members are read.
    CDB_RE_OTERM_IMPL();
    CDB_RE_OTERM_IMPL(const CDB_RE_OTERM_IMPL&) = delete;
    CDB_RE_OTERM_IMPL& operator=(const CDB_RE_OTERM_IMPL&) = delete;
    // Ties every input of the fanout list to VCC.
    ~CDB_RE_OTERM_IMPL() override;

    void serialize(PDB_SEGMENT& segment) override;
    const PDB_VIRTUAL_THUNK_INFO* pdb_thunk_info() const override;
    const void* pdb_this_ptr() const override { return this; }

    using CDB_RE_OBJECT::begin_iterm_fanout;
    using CDB_RE_OBJECT::end_iterm_fanout;
    using CDB_RE_OBJECT::initialize_clone;
    using CDB_RE_OBJECT::is_global;
    using CDB_RE_OBJECT::is_used_as;
    using CDB_RE_OBJECT::set_literal_index;
    using CDB_RE_OBJECT::set_port_type;

    CDB_RE_NODE* get_my_node() const override { return m_node; }
    unsigned short get_literal_index() const override { return m_literal_index; }
    bool is_global() const override;
    unsigned get_port_index() const override;
    void clear_flags(CDB_RE_FLAG_TYPE flags) override { m_flags = static_cast<std::uint16_t>(m_flags & ~flags); }
    void set_flags(CDB_RE_FLAG_TYPE flags) override { m_flags = static_cast<std::uint16_t>(m_flags | flags); }
    void initialize_clone(CDB_RE_OBJECT* clone) const override;
    // The traversal style is ignored.
    CDB_RE_OBJECT* get_first_fanout(CDB_TRAVERSE) const override { return m_first_iterm; }
    CDB_RE_OBJECT* get_last_fanout() const override { return m_last_iterm; }
    DB_OUTPUT_PORT_TYPE get_output_port_type() const override { return static_cast<DB_OUTPUT_PORT_TYPE>(m_port_type); }
    DB_OUTPUT_PORT_TYPE get_any_output_usage_as() const override;
    CDB_RE_FANOUT_ITERATOR begin_iterm_fanout() const override { return CDB_RE_FANOUT_ITERATOR(m_first_iterm); }
    CDB_RE_FANOUT_ITERATOR end_iterm_fanout() const override { return CDB_RE_FANOUT_ITERATOR(); }
    CDB_RE_FANOUT_ITERATOR begin_iterm_fanout() override { return CDB_RE_FANOUT_ITERATOR(m_first_iterm); }
    CDB_RE_FANOUT_ITERATOR end_iterm_fanout() override { return CDB_RE_FANOUT_ITERATOR(); }
    bool has_fanout() const override { return m_first_iterm != nullptr; }
    bool is_used_as(DB_OUTPUT_PORT_TYPE type) const override;
    bool is_global(DB_INPUT_PORT_TYPE type) const override;
    bool is_auto_global() const override;
    unsigned get_number_of_fanout() const override;
    unsigned get_number_of_fanout_nodes() const override;
    bool has_fanout_less_than(int n) const override;
    bool has_fanout_greater_than(int n) const override;
    bool has_fanout_exactly(int n) const override;
    CDB_ATOM_OTERM* get_equivalent_atom_oterm() const override;
    std::unique_ptr<ITERM_VECTOR> get_final_dest_iterms() const override;
    std::ostream& dump_oterm(std::ostream& os) const override;
    void set_first_fanout(CDB_RE_OBJECT* iterm) override { m_first_iterm = iterm; }
    void set_last_fanout(CDB_RE_OBJECT* iterm) override { m_last_iterm = iterm; }
    void set_port_type(DB_OUTPUT_PORT_TYPE type) override { m_port_type = static_cast<std::uint16_t>(type); }
    void set_literal_index(unsigned short index) override { m_literal_index = index; }
    bool insert_fanout(CDB_RE_OBJECT* iterm) override;
    bool delete_fanout(CDB_RE_OBJECT* iterm, CDB_NET_ITERM::CONNECT_STATE state) override;
    void adopt_fanouts(CDB_RE_OBJECT* other, bool invert) override;
    bool is_an_oterm_impl() const override { return true; }
    CDB_RE_OTERM_IMPL* get_oterm_impl() override { return this; }
    const CDB_RE_OTERM_IMPL* get_const_oterm_impl() const override { return this; }

    // Copies the port type, literal index and flags to `clone`; no fanout.
    virtual void initialize_clone(CDB_RE_OTERM_IMPL* clone) const;

    // The stored form, both directions, and the entry.
    void operator<<(PDB_SEGMENT_TEMPLATE<PDB_CDB_SEG_BASE>& segment);
    static const PDB_CLASS_THUNK<CDB_RE_OTERM_IMPL> s_thunk;

    friend class CDB_RE_PDB_READ_GUARD;

  private:
    CDB_RE_NODE* m_node;
    CDB_RE_OBJECT* m_first_iterm;
    CDB_RE_OBJECT* m_last_iterm;
    std::uint16_t m_flags;
    std::uint16_t m_port_type;  // DB_OUTPUT_PORT_TYPE
    std::uint16_t m_literal_index;
};

// ======================================================================
// Nodes and atoms (declarations; bodies in cdb_re_node.cpp, cdb_re_atom.cpp
// and the inline accessors of cdb_re_gen_sys.h)
// ======================================================================

// Walks the positions of a terminal array of a node. In array mode m_base
// is the first array element and the current terminal is the element at
// m_index (none for an empty position); in single mode m_base is the one
// terminal itself and the position must be 0. Iterators compare by position;
// comparing iterators of different arrays or modes is an internal error.
class CDB_RE_TERM_ITERATOR {
  public:
    struct MAIN_BASE {
        const void* m_base = nullptr;  // CDB_RE_OBJECT* const* (array) or CDB_RE_OBJECT* (single)
    };

    CDB_RE_TERM_ITERATOR() = default;
    // Array mode over `first` at `index`.
    CDB_RE_TERM_ITERATOR(CDB_RE_OBJECT* const* first, unsigned index) : m_index(index) { m_main_base.m_base = first; }
    // Single mode over `term`.
    explicit CDB_RE_TERM_ITERATOR(CDB_RE_OBJECT* term) : m_is_a_single(true) { m_main_base.m_base = term; }

    CDB_RE_OBJECT* operator*() const;
    CDB_RE_TERM_ITERATOR& operator++() {
        ++m_index;
        return *this;
    }
    CDB_RE_TERM_ITERATOR operator++(int) {
        CDB_RE_TERM_ITERATOR old = *this;
        ++m_index;
        return old;
    }
    bool operator==(const CDB_RE_TERM_ITERATOR& other) const;

    unsigned get_index() const { return m_index; }

  private:
    MAIN_BASE m_main_base;
    std::uint32_t m_index = 0;
    bool m_is_a_single = false;
};

inline CDB_RE_OBJECT* CDB_RE_TERM_ITERATOR::operator*() const {
    if (!(m_main_base.m_base != nullptr)) [[unlikely]] {
        ::MSG_INTERNAL_ERROR::report("m_main_base.m_base!=NULL", "CDB_RE", "h/cdb_re_sys", __LINE__);
    }
    if (m_is_a_single) {
        if (!(m_index == 0)) [[unlikely]] {
            ::MSG_INTERNAL_ERROR::report("m_index==0", "CDB_RE", "h/cdb_re_sys", __LINE__);
        }
        return const_cast<CDB_RE_OBJECT*>(static_cast<const CDB_RE_OBJECT*>(m_main_base.m_base));
    }
    return static_cast<CDB_RE_OBJECT* const*>(m_main_base.m_base)[m_index];
}

inline bool CDB_RE_TERM_ITERATOR::operator==(const CDB_RE_TERM_ITERATOR& other) const {
    if (!(other.m_main_base.m_base == m_main_base.m_base && other.m_is_a_single == m_is_a_single)) [[unlikely]] {
        ::MSG_INTERNAL_ERROR::report(
            "other.m_main_base.m_base== m_main_base.m_base && other.m_is_a_single == m_is_a_single", "CDB_RE",
            "h/cdb_re_sys", __LINE__);
    }
    return m_index == other.m_index;
}

// The visitor an atom accepts.
class CDB_RE_VISITOR {
  public:
    virtual ~CDB_RE_VISITOR() = default;
    virtual void visit_atom(CDB_RE_ATOM* atom) = 0;
};

// The abstract node: terminals by position, reached through the node
// operations that follow the shared ones in slot order.
class CDB_RE_NODE : public CDB_RE_OBJECT {
  public:
    ~CDB_RE_NODE() override;

    using CDB_RE_OBJECT::initialize_clone;
    using CDB_RE_OBJECT::is_global;
    using CDB_RE_OBJECT::is_used_as;
    using CDB_RE_OBJECT::set_literal_index;
    using CDB_RE_OBJECT::set_port_type;

    void serialize(PDB_SEGMENT& segment) override;
    const PDB_VIRTUAL_THUNK_INFO* pdb_thunk_info() const override;
    const void* pdb_this_ptr() const override { return this; }

    // ---- shared operations that nodes answer
    std::unique_ptr<ITERM_VECTOR> get_final_dest_iterms() const override;

    // ---- node operations (slot order)
    virtual CDB_RE_TYPE get_re_type() const;
    virtual DEV_ELEMENT_ENUM get_element_enum() const;
    virtual CDB_ATOM_NODE* get_atom() const;
    virtual HDB_INSTANCE_NAME* get_instance_name() const;
    virtual bool is_src_or_dest() const;
    virtual int get_number_of_loads();
    virtual bool is_an_interconnect() const;
    virtual bool is_an_atom() const;
    virtual CDB_RE_ATOM* cast_to_atom();
    virtual const CDB_RE_ATOM* cast_to_atom() const;
    // The shared node dump (the abstract form has a body that node classes call).
    virtual std::ostream& dump_node(std::ostream& os) const = 0;
    // The expression dump of the driving cone, level tabs deep; a node already
    // on the current dump path (a loop through registers) writes nothing.
    virtual std::ostream& dump_expr(std::ostream& os, int level) const;
    virtual void accept_visitor(CDB_RE_VISITOR* visitor) = 0;
    virtual void set_atom(CDB_ATOM_NODE* atom);
    virtual CDB_RE_LOCATION_DATA get_location_data() const;
    virtual unsigned get_input_count() const;
    virtual CDB_RE_TERM_ITERATOR begin_iterm() const;
    virtual CDB_RE_TERM_ITERATOR end_iterm() const;
    virtual bool has_fanin() const;
    virtual CDB_RE_OBJECT* get_input_term(unsigned int position) const;
    virtual void set_unordered_input_term(CDB_RE_OBJECT* iterm, unsigned int position);
    virtual void remove_unordered_fanin_term(CDB_RE_OBJECT* iterm);
    virtual CDB_RE_OBJECT* insert_unordered_fanin_term(CDB_RE_OBJECT* iterm);
    virtual unsigned get_output_count() const;
    virtual CDB_RE_OBJECT* get_first_output_term() const;
    virtual CDB_RE_TERM_ITERATOR begin_oterm() const;
    virtual CDB_RE_TERM_ITERATOR end_oterm() const;
    virtual CDB_RE_OBJECT* get_output_term(unsigned int position) const;
    virtual CDB_RE_OBJECT* insert_unordered_fanout_term(CDB_RE_OBJECT* oterm);
    virtual void set_unordered_output_term(CDB_RE_OBJECT* oterm, unsigned int position);
    virtual DB_INPUT_PORT_TYPE get_input_port_enum(unsigned int position) const;
    virtual DB_OUTPUT_PORT_TYPE get_output_port_enum(unsigned int position) const;

    // ---- non-virtual node operations
    // Create a terminal of `node` (not entered into it); the segment is not used.
    static void create_input_term(MEM_SEGMENT* segment, CDB_RE_ITERM_IMPL** result, CDB_RE_NODE* node,
                                  DB_INPUT_PORT_TYPE type);
    static void create_input_term(MEM_SEGMENT* segment, CDB_RE_OBJECT** result, CDB_RE_NODE* node,
                                  DB_INPUT_PORT_TYPE type);
    static void create_output_term(MEM_SEGMENT* segment, CDB_RE_OBJECT** result, CDB_RE_NODE* node,
                                   DB_OUTPUT_PORT_TYPE type);
    void set_output_term(CDB_RE_OBJECT* oterm, unsigned int position);
    CDB_RE_OBJECT* get_single_iterm() const;
    CDB_RE_OBJECT* get_single_oterm() const;
    CDB_RE_OBJECT* get_input_term_by_type(DB_INPUT_PORT_TYPE type, unsigned short literal_index) const;
    CDB_RE_OBJECT* get_output_term_by_type(DB_OUTPUT_PORT_TYPE type, unsigned short literal_index) const;
    void replace_input_term_by_type(CDB_RE_OBJECT* iterm, DB_INPUT_PORT_TYPE type);
    void clear_all_term_flags(CDB_RE_FLAG_TYPE flags);
    // One string shared by all nodes, replaced by every call.
    const std::string& get_string_type_name() const;

    // The stored form, both directions, and the entry.
    void operator<<(PDB_SEGMENT_TEMPLATE<PDB_CDB_SEG_BASE>& segment);
    static const PDB_ABSTRACT_CLASS_THUNK<CDB_RE_NODE> s_thunk;

  protected:
    CDB_RE_NODE();

    CDB_RE_BITFIELD m_bit_field;
};

// A node that wraps one atom node of the atom netlist and mirrors its
// terminals position by position.
class CDB_RE_ATOM : public CDB_RE_NODE {
  public:
    explicit CDB_RE_ATOM(CDB_ATOM_NODE* atom);
    // The atom as read back from storage, before its members are read.
    CDB_RE_ATOM();
    CDB_RE_ATOM(const CDB_RE_ATOM&) = delete;
    CDB_RE_ATOM& operator=(const CDB_RE_ATOM&) = delete;
    ~CDB_RE_ATOM() override;

    void serialize(PDB_SEGMENT& segment) override;
    const PDB_VIRTUAL_THUNK_INFO* pdb_thunk_info() const override;
    const void* pdb_this_ptr() const override { return this; }

    // ---- shared operations that atoms answer
    bool test_flags(CDB_RE_FLAG_TYPE flags) const override;
    void clear_flags(CDB_RE_FLAG_TYPE flags) override;
    void set_flags(CDB_RE_FLAG_TYPE flags) override;
    bool has_fanout() const override;
    unsigned get_number_of_fanout() const override;
    unsigned get_number_of_fanout_nodes() const override;

    // ---- node operations
    CDB_RE_TYPE get_re_type() const override;
    DEV_ELEMENT_ENUM get_element_enum() const override;
    CDB_ATOM_NODE* get_atom() const override;
    HDB_INSTANCE_NAME* get_instance_name() const override;
    bool is_src_or_dest() const override;
    int get_number_of_loads() override;
    bool is_an_interconnect() const override;
    bool is_an_atom() const override;
    CDB_RE_ATOM* cast_to_atom() override;
    const CDB_RE_ATOM* cast_to_atom() const override;
    std::ostream& dump_node(std::ostream& os) const override;
    void accept_visitor(CDB_RE_VISITOR* visitor) override;
    void set_atom(CDB_ATOM_NODE* atom) override;
    unsigned get_input_count() const override;
    CDB_RE_TERM_ITERATOR begin_iterm() const override;
    CDB_RE_TERM_ITERATOR end_iterm() const override;
    bool has_fanin() const override;
    CDB_RE_OBJECT* get_input_term(unsigned int position) const override;
    void set_unordered_input_term(CDB_RE_OBJECT* iterm, unsigned int position) override;
    void remove_unordered_fanin_term(CDB_RE_OBJECT* iterm) override;
    CDB_RE_OBJECT* insert_unordered_fanin_term(CDB_RE_OBJECT* iterm) override;
    unsigned get_output_count() const override;
    CDB_RE_OBJECT* get_first_output_term() const override;
    CDB_RE_TERM_ITERATOR begin_oterm() const override;
    CDB_RE_TERM_ITERATOR end_oterm() const override;
    CDB_RE_OBJECT* get_output_term(unsigned int position) const override;
    CDB_RE_OBJECT* insert_unordered_fanout_term(CDB_RE_OBJECT* oterm) override;
    void set_unordered_output_term(CDB_RE_OBJECT* oterm, unsigned int position) override;

    // ---- atom operations (slot order)
    virtual void update_location();
    virtual CDB_ATOM_ID get_atom_id() const;

    // ---- terminal arrays
    void resize_fanin(int length);
    void resize_fanout(int length);
    unsigned resize_unordered_input_array();
    unsigned resize_unordered_output_array();
    void remove_unordered_fanout_term(CDB_RE_OBJECT* oterm);

    // The stored form, both directions, and the entry.
    void operator<<(PDB_SEGMENT_TEMPLATE<PDB_CDB_SEG_BASE>& segment);
    static const PDB_CLASS_THUNK<CDB_RE_ATOM> s_thunk;

    friend class CDB_RE_PDB_READ_GUARD;

  protected:
    CDB_RE_OBJECT** m_iterm_list = nullptr;  // owned; an empty position holds none
    CDB_RE_OBJECT** m_oterm_list = nullptr;  // owned
    std::uint16_t m_elements_in_oterm_list = 0;
    std::uint16_t m_elements_in_iterm_list = 0;
    std::uint32_t m_atom_id = 0xFFFFFFFFu;  // all ones: none
    CDB_ATOM_NODE* m_atom = nullptr;        // not stored; restored from m_atom_id
    std::uint16_t m_flags = 0;
};

// An atom placed by a location object it owns.
class CDB_RE_GENERAL_ATOM : public CDB_RE_ATOM {
  public:
    // The atom as read back from storage, before its members are read.
    CDB_RE_GENERAL_ATOM();
    ~CDB_RE_GENERAL_ATOM() override;

    void serialize(PDB_SEGMENT& segment) override;
    const PDB_VIRTUAL_THUNK_INFO* pdb_thunk_info() const override;
    const void* pdb_this_ptr() const override { return this; }

    CDB_RE_LOCATION_DATA get_location_data() const override;
    void update_location() override;

    // The stored form, both directions, and the entry.
    void operator<<(PDB_SEGMENT_TEMPLATE<PDB_CDB_SEG_BASE>& segment);
    static const PDB_CLASS_THUNK<CDB_RE_GENERAL_ATOM> s_thunk;

    friend class CDB_RE_PDB_READ_GUARD;

  protected:
    CDB_RE_LOCATION* m_location = nullptr;  // owned
};

// An atom placed at a routing-element global id.
class CDB_RE_GID_ATOM : public CDB_RE_ATOM {
  public:
    CDB_RE_GID_ATOM(CDB_ATOM_NODE* atom, const CDB_RE_DEV_LOCATION* loc);
    // The atom as read back from storage, before its members are read.
    CDB_RE_GID_ATOM();
    ~CDB_RE_GID_ATOM() override;

    void serialize(PDB_SEGMENT& segment) override;
    const PDB_VIRTUAL_THUNK_INFO* pdb_thunk_info() const override;
    const void* pdb_this_ptr() const override { return this; }

    CDB_RE_LOCATION_DATA get_location_data() const override;
    void update_location() override;

    // The stored form, both directions, and the entry.
    void operator<<(PDB_SEGMENT_TEMPLATE<PDB_CDB_SEG_BASE>& segment);
    static const PDB_CLASS_THUNK<CDB_RE_GID_ATOM> s_thunk;

  protected:
    std::uint32_t m_gid = 0xFFFFFFFFu;  // all ones: unset
};

// A GID atom that answers the routing-element type it was created with.
class CDB_RE_CUSTOM_TYPE_GID_ATOM : public CDB_RE_GID_ATOM {
  public:
    CDB_RE_CUSTOM_TYPE_GID_ATOM(CDB_ATOM_NODE* atom, const CDB_RE_DEV_LOCATION* loc, CDB_RE_TYPE type);
    // The atom as read back from storage, before its members are read.
    CDB_RE_CUSTOM_TYPE_GID_ATOM();
    ~CDB_RE_CUSTOM_TYPE_GID_ATOM() override;

    void serialize(PDB_SEGMENT& segment) override;
    const PDB_VIRTUAL_THUNK_INFO* pdb_thunk_info() const override;
    const void* pdb_this_ptr() const override { return this; }

    CDB_RE_TYPE get_re_type() const override;
    DEV_ELEMENT_ENUM get_element_enum() const override;

    // The stored form, both directions, and the entry.
    void operator<<(PDB_SEGMENT_TEMPLATE<PDB_CDB_SEG_BASE>& segment);
    static const PDB_CLASS_THUNK<CDB_RE_CUSTOM_TYPE_GID_ATOM> s_thunk;

  protected:
    CDB_RE_TYPE m_override_re_type;
};

// The inline bodies of the node and atom accessors.
#include "db/cdb_re/cdb_re_gen_sys.h"
// ======================================================================
// End of nodes and atoms
// ======================================================================
