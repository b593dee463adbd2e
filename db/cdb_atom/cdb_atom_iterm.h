// CDB_ATOM_ITERM: an input terminal of an atom.
//
// See db/cdb_atom/cdb_atom_netlist.h for the model. An input terminal is
// driven by one output terminal (it is then a member of that output's fanout
// list), tied to VCC or ground, or unconnected:
//
//   state           m_source_oterm   m_connected   m_invert
//   driven          the source       true          inversion of the value
//   tied to VCC     null             true          false
//   tied to ground  null             true          true
//   unconnected     null             false         kept
#pragma once

#include <cstdint>
#include <iosfwd>
#include <string>
#include <utility>
#include <vector>

#include "db/cdb_atom/cdb_atom_fwd.h"
#include "db/cdb_atom/cdb_atom_platform.h"
#include "dni/dtrait/dtrait_enable.h"
#include "ktl/ktl_tiny_vector_sys.h"

class CDB_ATOM_ITERM : private DTRAIT::BASIC_ENABLE<CDB_ATOM_ITERM> {
  public:
    using PORT_SYMBOL = KSYM_SCOPED_SYMBOL<DB_INPUT_PORT_TYPE_NAMESPACE>;

    // A terminal of `atom` on port `type`, used as `type`. Not placed in a slot.
    CDB_ATOM_ITERM(CDB_ATOM_NODE* atom, DB_INPUT_PORT_TYPE type);
    // A terminal of `atom` on port `port`, used as the port's type; a symbol
    // that names no port type is an internal error.
    CDB_ATOM_ITERM(CDB_ATOM_NODE* atom, PORT_SYMBOL port);
    // The terminal as read back from storage, before its members are read: no
    // atom, the null port symbol, no mapping, every flag clear
    // (cdb_atom_pdb.cpp).
    CDB_ATOM_ITERM();
    // The stored form, both directions (cdb_atom_pdb.cpp), and the entry.
    void operator<<(PDB_SEGMENT_TEMPLATE<PDB_CDB_SEG_BASE>& segment);
    static const PDB_CLASS_THUNK<CDB_ATOM_ITERM> s_thunk;
    CDB_ATOM_ITERM(const CDB_ATOM_ITERM&) = delete;
    CDB_ATOM_ITERM& operator=(const CDB_ATOM_ITERM&) = delete;
    // Disconnects from the source (leaving the terminal unconnected).
    ~CDB_ATOM_ITERM();

    CDB_ATOM_NODE* get_my_node() const { return m_node; }
    bool is_virtual() const { return m_is_virtual; }
    void set_is_virtual(bool value) { m_is_virtual = value; }

    // ---- port and usage
    PORT_SYMBOL get_port_symbol() const { return m_port_symbol; }
    DB_INPUT_PORT_TYPE get_port_type() const;
    void set_port_type(DB_INPUT_PORT_TYPE type);
    void set_port_type(PORT_SYMBOL port);
    bool is_used_as(DB_INPUT_PORT_TYPE type) const { return m_port_usage_set == type; }
    bool is_used_as(PORT_SYMBOL port) const;
    void set_usage_as(DB_INPUT_PORT_TYPE type);
    void set_usage_as(PORT_SYMBOL port);
    void clear_usage_as(DB_INPUT_PORT_TYPE type);
    void clear_usage_as(PORT_SYMBOL port);
    // The usage (the largest enumerator when there is none).
    DB_INPUT_PORT_TYPE get_any_usage_as() const { return m_port_usage_set; }
    // The usage as a range of one value held by the terminal itself,
    // [begin_usage(), begin_usage() + 1).
    const DB_INPUT_PORT_TYPE* begin_usage() const { return &m_port_usage_set; }
    // The usage's symbol on a flip-flop, else the port symbol.
    PORT_SYMBOL get_any_usage_as_symbol() const;
    unsigned short get_literal_index() const { return m_literal_index; }
    // Sets the literal index after the header modifiability check (that check
    // is defined in cdb_atom_netlist_sys.h, which callers include).
    void set_literal_index(unsigned short index) {
        check_is_modifiable_or_die_header();
        m_literal_index = index;
    }
    // The slot position in the atom's input array; "Dangling ITERM" when the
    // terminal is in no slot.
    unsigned get_port_index() const;

    // ---- flags
    std::uint32_t get_flags() const { return m_flags; }
    void set_flags(std::uint32_t mask);
    void clear_flags(std::uint32_t mask);
    bool is_special_asm_iterm() const { return m_special_asm_iterm; }
    void set_special_asm_iterm(bool value);
    unsigned get_global_type() const { return m_global_type; }

    // ---- inversion (each change fires INVERSION_CHANGED)
    bool is_inverted() const { return m_invert; }
    void set_invert();
    void clear_invert();
    // Toggles; returns the new state.
    bool invert();

    // ---- synthesis gates
    // Appends to the empty `sgate_iterm_vec` every gate input of the atom's
    // gates, in order, whose parent input is this terminal.
    void get_child_input_vec(std::vector<CDB_SGATE_ITERM*>& sgate_iterm_vec) const;

    // ---- delay chains (only the delay-chain type 8 is held)
    bool is_connected_to_delay_chain() const { return m_connected_to_delay_chain; }
    bool has_user_delay_chain() const { return m_has_user_delay_chain; }
    bool use_delay_chain() const { return m_use_delay_chain; }
    unsigned get_delay_chain_index() const { return m_use_delay_chain_index; }
    void set_connected_to_delay_chain(DB_DELAY_CHAIN_TYPE type, bool value);
    void set_delay_chain_index(DB_DELAY_CHAIN_TYPE type, int index);
    void set_user_delay_chain(DB_DELAY_CHAIN_TYPE type, bool value);
    void reset_delay_chain(DB_DELAY_CHAIN_TYPE type);
    DB_DELAY_VALUE_TYPE get_delay_chain(DB_DELAY_CHAIN_TYPE type, bool through_virtual) const;

    // ---- connection
    // The raw setter of the source and of the connected flag; no list change.
    void set_source(CDB_ATOM_OTERM* source);
    // Connects to `source` (appended to its fanout list); false for null.
    bool insert_fanin(CDB_ATOM_OTERM* source);
    // Leaves the source's list in `state`; nothing without a source.
    void disconnect(CDB_NET_ITERM::CONNECT_STATE state);
    // As disconnect, but without a source `state` is applied directly.
    void disconnect_from_source(CDB_NET_ITERM::CONNECT_STATE state);
    void remove_fanin() { disconnect_from_source(CDB_NET_ITERM::CONNECT_STATE_UNCONNECTED); }
    // Puts the one-input, one-output atom of `new_iterm`/`new_oterm` in front
    // of this input.
    bool insert_before(CDB_ATOM_ITERM* new_iterm, CDB_ATOM_OTERM* new_oterm);
    bool insert_before(CDB_ATOM_NODE* atom);
    void set_vcc();
    void set_gnd();
    void set_logical_vcc();
    void set_logical_gnd();
    // Removes this terminal from its atom and destroys it.
    void delete_me();

    // ---- queries
    CDB_ATOM_OTERM* get_source(CDB_TRAVERSE style) const;
    CDB_ATOM_OTERM* get_source_flatten_w_virtual() const;
    // The source atom and the source's slot position (a source must exist).
    std::pair<CDB_ATOM_NODE*, unsigned> get_source_and_port(CDB_TRAVERSE style) const;
    // raw: the connected flag; else, when driven, whether neither end is virtual.
    bool is_connected(bool raw) const;
    CDB_ATOM_ITERM* get_next_fanout(CDB_TRAVERSE style) const;
    CDB_ATOM_ITERM* get_prev_fanout_raw() const { return m_prev_fanout; }
    CDB_ATOM_ITERM* get_next_fanout_raw() const { return m_next_fanout; }
    CDB_ATOM_OTERM* get_source_raw() const { return m_source_oterm; }
    bool is_active() const;
    bool is_logical_vcc() const;
    bool is_logical_gnd() const;
    bool invert_for_eqn(bool flag) const;

    // ---- names
    HDB_INSTANCE_NAME* get_instance_name() const;
    // The WYSIWYG name of the terminal's port on its atom, assigned to *name.
    std::string& get_wysiwyg_port_name(std::string* name) const;
    // Gate-backed atoms only: the path of the terminal's name followed
    // directly by its WYSIWYG port name; no name leaves the string unchanged.
    std::string& get_string_hpath(std::string* hpath) const;
    std::string get_string_hpath() const;
    // The equivalent routing-element terminal, through the routing-element
    // hook (cdb_atom_re_interface.h), which must be installed.
    const CDB_RE_OBJECT* get_equivalent_re_iterm() const;

    // ---- cloning (cdb_atom_clone.h)
    // Copies this terminal's settings into `clone` and adds the clone to
    // every constraint slot of the current store that holds this terminal.
    void initialize_clone(CDB_ATOM_ITERM* clone) const;
    // The plain copy of the usage, global type, special mark, delay-chain
    // bits and literal index.
    void copy_memberwise_atom_iterm_data(CDB_ATOM_ITERM* clone) const;

    // ---- debug dumps (cdb_atom_dump.cpp)
    std::ostream& dump_iterm(std::ostream& os) const;
    // The graph end point: the atom's quoted address, ":in" with ports drawn.
    void dump_graphviz(std::ostream& os, unsigned long options) const;
    bool graphviz_show_port() const { return true; }

    // ---- guards
    void check_is_modifiable_or_die() const;
    void check_is_modifiable_or_die_header() const;
    void check_is_non_hier_or_die() const;

    // ---- traits
    using DTRAIT::BASIC_ENABLE<CDB_ATOM_ITERM>::reset_trait_values;
    using DTRAIT::BASIC_ENABLE<CDB_ATOM_ITERM>::bulk_reset_trait_values;
    using DTRAIT::BASIC_ENABLE<CDB_ATOM_ITERM>::has_trait_flag;

    // ---- A2C annotations (cdb_atom_a2c.h)
    // Metadata: a value per supported BCM command key; a null value removes.
    // Never changes the owning atom's counters.
    void set_a2c_metadata(KSYM key, KSYM value);
    void delete_a2c_metadata(KSYM key);
    void delete_a2c_metadata();
    KSYM get_a2c_metadata(KSYM key) const;
    std::vector<std::pair<KSYM, KSYM>> get_a2c_metadata() const;
    // Mapping: an ordered list of port symbols; the owning atom counts the
    // terminals whose list is not empty.
    void set_a2c_mapping(KSYM port, bool replace);
    void delete_a2c_mapping();
    const KTL_TINY_VECTOR<KSYM>& get_a2c_mapping() const { return m_a2c_mapping; }

  private:
    void set_logical_constant(bool vcc);
    friend class CDB_ATOM_NODE;
    friend class CDB_ATOM_OTERM;
    friend class CDB_ATOM_NETLIST;
    friend class CDB_ATOM_PDB_READ_GUARD;
    friend struct CDB_ATOM_TERM_BODY;  // the bodies both directions share (cdb_atom_term_sys.h)

    // Applies a connection state to a terminal without source.
    void apply_connect_state(CDB_NET_ITERM::CONNECT_STATE state);
    // Refuses a connection between a virtual and a non-virtual terminal
    // when the non-virtual side is a hierarchy atom.
    void check_virtual_connection(const CDB_ATOM_OTERM* source) const;
    void init_virtual_flag();

    bool m_is_virtual = false;
    // Transient, never stored: set by the read guard while it checks a
    // netlist read from storage (a driven input held by an atom of the
    // netlist) and cleared again when its fanout-list walk meets the input.
    bool m_read_guard_mark = false;
    CDB_ATOM_NODE* m_node = nullptr;
    CDB_ATOM_OTERM* m_source_oterm = nullptr;
    CDB_ATOM_ITERM* m_prev_fanout = nullptr;
    CDB_ATOM_ITERM* m_next_fanout = nullptr;
    KTL_TINY_VECTOR<KSYM> m_a2c_mapping;
    std::uint32_t m_flags = 0;
    PORT_SYMBOL m_port_symbol;
    DB_INPUT_PORT_TYPE m_port_usage_set;
    unsigned m_global_type : 5 = 0;
    unsigned m_invert : 1 = 0;
    unsigned m_connected : 1 = 0;
    unsigned m_special_asm_iterm : 1 = 0;
    unsigned m_connected_to_delay_chain : 1 = 0;
    unsigned m_has_user_delay_chain : 1 = 0;
    unsigned m_use_delay_chain : 1 = 0;
    unsigned m_use_delay_chain_index : 1 = 0;
    unsigned m_currently_unused_space : 4 = 0;
    unsigned m_literal_index : 16 = 0;
};

// LUT-mask absorption of an input inversion. For an input `iterm` (used as
// one of the data inputs) of a combinational logic cell, computes into
// *lut_mask_value the LUT mask that makes the input's inversion unnecessary;
// the netlist is not changed. Returns false (the mask unchanged; most such
// refusals write a debug line) for a configuration the cell cannot absorb,
// and stops with an internal error for misuse. *swap is set
// when the caller must also exchange two inputs of the cell (C and G, or C
// and D with F and G), else cleared.
// cdb_atom_absorb_iterm_inv: any combinational cell but the jadeon one;
// cdb_atom_absorb_iterm_inv_jd: the jadeon combinational cell.
bool cdb_atom_absorb_iterm_inv(CDB_ATOM_ITERM* iterm, bool* swap_c_and_g, std::uint64_t* lut_mask_value);
bool cdb_atom_absorb_iterm_inv_jd(CDB_ATOM_ITERM* iterm, bool* swap_cd_with_fg, std::uint64_t* lut_mask_value);
