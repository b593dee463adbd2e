// CDB_ATOM_OTERM: an output terminal of an atom, head of its fanout list.
//
// See db/cdb_atom/cdb_atom_netlist.h for the model. The fanout list is the
// doubly linked list of the input terminals this output drives, in insertion
// order: m_first_iterm and m_last_iterm are its ends, each member links its
// neighbours. m_num_non_virtual_fanouts counts the members that are not
// virtual; it never becomes negative.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "db/cdb_atom/cdb_atom_fwd.h"
#include "db/cdb_atom/cdb_atom_platform.h"
#include "dni/dtrait/dtrait_enable.h"
#include "ktl/ktl_tiny_vector_sys.h"

template <typename ITER>
class CDB_ATOM_RANGE;

class CDB_ATOM_OTERM : private DTRAIT::BASIC_ENABLE<CDB_ATOM_OTERM> {
  public:
    using PORT_SYMBOL = KSYM_SCOPED_SYMBOL<DB_OUTPUT_PORT_TYPE_NAMESPACE>;
    using FANOUT_RANGE = CDB_ATOM_RANGE<CDB_ATOM_FANOUT_ITERATOR<false>>;
    using CONST_FANOUT_RANGE = CDB_ATOM_RANGE<CDB_ATOM_FANOUT_ITERATOR<true>>;

    CDB_ATOM_OTERM(CDB_ATOM_NODE* atom, DB_OUTPUT_PORT_TYPE type);
    CDB_ATOM_OTERM(CDB_ATOM_NODE* atom, PORT_SYMBOL port);
    // The terminal as read back from storage, before its members are read: no
    // atom, the null port symbol, no mapping, every flag clear
    // (cdb_atom_pdb.cpp).
    CDB_ATOM_OTERM();
    // The stored form, both directions (cdb_atom_pdb.cpp), and the entry.
    void operator<<(PDB_SEGMENT_TEMPLATE<PDB_CDB_SEG_BASE>& segment);
    static const PDB_CLASS_THUNK<CDB_ATOM_OTERM> s_thunk;
    CDB_ATOM_OTERM(const CDB_ATOM_OTERM&) = delete;
    CDB_ATOM_OTERM& operator=(const CDB_ATOM_OTERM&) = delete;
    // Leaves every member of the fanout list unconnected.
    ~CDB_ATOM_OTERM();

    CDB_ATOM_NODE* get_my_node() const { return m_node; }
    bool is_virtual() const { return m_is_virtual; }
    void set_is_virtual(bool value) { m_is_virtual = value; }

    // ---- port and usage (an output is used as its port type)
    PORT_SYMBOL get_port_symbol() const { return m_port_symbol; }
    DB_OUTPUT_PORT_TYPE get_port_type() const;
    void set_port_type(DB_OUTPUT_PORT_TYPE type);
    void set_port_type(PORT_SYMBOL port);
    bool is_used_as(DB_OUTPUT_PORT_TYPE type) const;
    bool is_used_as(PORT_SYMBOL port) const { return m_port_symbol == port; }
    DB_OUTPUT_PORT_TYPE get_any_usage_as() const { return get_port_type(); }
    PORT_SYMBOL get_any_usage_as_symbol() const { return m_port_symbol; }
    void set_usage_as(DB_OUTPUT_PORT_TYPE) {}
    void set_usage_as(PORT_SYMBOL) {}
    void clear_usage_as(DB_OUTPUT_PORT_TYPE) {}
    void clear_usage_as(PORT_SYMBOL) {}
    unsigned short get_literal_index() const { return m_literal_index; }
    // Sets the literal index after the header modifiability check (that check
    // is defined in cdb_atom_netlist_sys.h, which callers include).
    void set_literal_index(unsigned short index) {
        check_is_modifiable_or_die_header();
        m_literal_index = index;
    }
    // The slot position in the atom's output array; "Dangling OTERM" when the
    // terminal is in no slot.
    unsigned get_port_index() const;

    // ---- flags
    std::uint32_t get_flags() const { return m_flags; }
    void set_flags(std::uint32_t mask);
    void clear_flags(std::uint32_t mask);
    bool has_tmp_name() const { return m_tmp_name; }
    bool is_global() const { return m_is_global || m_is_auto_global; }
    bool is_auto_global() const { return m_is_auto_global; }
    bool is_row_global() const { return m_row_global; }
    // Whether the output is global for its sinks used as `usage`: it is
    // global or automatic global and one sink of its FLATTEN fanout (with
    // virtual members when `through_virtual`) used as `usage` has a global
    // type other than 0, 1, 3 and 4.
    bool is_global(DB_INPUT_PORT_TYPE usage, bool through_virtual) const;
    // Marks the output global; the sinks are not touched.
    void set_global();
    // Clears the global mark (which must be set, the automatic one clear);
    // with `also_clear_sinks` every sink's global type becomes 0.
    void clear_global(bool also_clear_sinks);
    // Gives every sink used as `usage` global type 2 (at least one must be)
    // and marks the output automatic global.
    void set_auto_global(DB_INPUT_PORT_TYPE usage);
    void set_auto_global(KSYM_SCOPED_SYMBOL<DB_INPUT_PORT_TYPE_NAMESPACE> usage);
    // Gives every sink used as `usage` global type 0; the automatic mark
    // (which must be set) is cleared when no other sink stays global.
    void clear_auto_global(DB_INPUT_PORT_TYPE usage);
    void clear_auto_global(KSYM_SCOPED_SYMBOL<DB_INPUT_PORT_TYPE_NAMESPACE> usage);
    // The atom's is_oterm_registered of this output.
    bool is_registered() const;
    // The LUT mask of this output: the atom's get_lutmask_at_port of its port type.
    std::uint64_t get_lutmask() const;

    // ---- inversion (each change fires INVERSION_CHANGED)
    bool is_inverted() const { return m_invert; }
    void set_invert();
    void clear_invert();
    bool invert();
    // An inverted output hands its inversion to its sinks: each member of
    // fanout_flatten_w_virtual() is inverted, then the output; false (and
    // nothing changed) when the output is not inverted.
    bool move_invert_to_fanouts();

    // ---- fanout list
    // Appends `iterm` (which must be free) to the list.
    bool insert_fanout(CDB_ATOM_ITERM* iterm);
    // Unlinks `iterm` (whose source this must be) and leaves it in `state`.
    bool delete_fanout(CDB_ATOM_ITERM* iterm, CDB_NET_ITERM::CONNECT_STATE state);
    // Moves every member of `other`'s list to the tail of this one.
    void adopt_fanouts(CDB_ATOM_OTERM* other, bool invert);
    // Puts the one-input, one-output atom of `new_iterm`/`new_oterm` behind
    // this output.
    bool insert_after(CDB_ATOM_ITERM* new_iterm, CDB_ATOM_OTERM* new_oterm);
    bool insert_after(CDB_ATOM_NODE* atom);
    // Ties every member to VCC (true) or ground, keeping what each member
    // sees through its inversion.
    bool set_all_fanouts_constant(bool vcc);

    CDB_ATOM_ITERM* get_first_fanout(CDB_TRAVERSE style) const;
    CDB_ATOM_ITERM* get_first_fanout_raw() const { return m_first_iterm; }
    CDB_ATOM_ITERM* get_last_fanout_raw() const { return m_last_iterm; }
    int get_num_non_virtual_fanouts() const { return m_num_non_virtual_fanouts; }
    // The members in the given style.
    FANOUT_RANGE fanout(CDB_TRAVERSE style);
    CONST_FANOUT_RANGE fanout(CDB_TRAVERSE style) const;
    // FLATTEN walk that keeps virtual members.
    FANOUT_RANGE fanout_flatten_w_virtual();
    CONST_FANOUT_RANGE fanout_flatten_w_virtual() const;
    // The end of a raw walk (a null terminal).
    CDB_ATOM_ITERM* end_raw_iterm_fanout() const { return nullptr; }

    // ---- counting (the style decides which members count, as for fanout())
    CONST_FANOUT_RANGE cfanout(CDB_TRAVERSE style) const;
    // with_virtual: the list length; else 0 for a virtual terminal, otherwise
    // the non-virtual count (no walk).
    int get_number_of_local_fanouts(bool with_virtual) const;
    // The number of members in `style` compared with `limit`; LOCAL answers
    // from the counter, the other styles walk only as far as needed.
    bool has_fanout_greater_than(int limit, CDB_TRAVERSE style) const;
    bool has_fanout_exactly(int limit, CDB_TRAVERSE style) const;
    bool has_fanout_less_than(int limit, CDB_TRAVERSE style) const;
    bool has_fanout(CDB_TRAVERSE style) const { return has_fanout_greater_than(0, style); }
    // The members of a FLATTEN walk (0 for a virtual terminal).
    int count_flatten_fanouts() const;
    // The distinct atoms of the members in `style`. Uses bit 0 of the atoms'
    // flags (COUNT_MARK), which must be clear and is left clear.
    int get_number_of_fanout_nodes(CDB_TRAVERSE style) const;
    // The members whose atom is not a signal-probe sink, over
    // fanout_flatten_w_virtual() (with_virtual) or fanout(FLATTEN).
    int get_number_of_none_signalprobe_fanout(bool with_virtual) const;

    // ---- checks
    // "m_num_non_virtual_fanouts == num_non_virtual" unless the counter
    // matches the list.
    void consistency_check() const;
    // The one member in `style`; none or more than one is an internal error.
    CDB_ATOM_ITERM* get_only_fanout_or_die(CDB_TRAVERSE style) const;

    // ---- synthesis data
    CDB_ATOM_SYNTH_DATA* get_synth_data() const { return m_synth_data.get(); }
    CDB_ATOM_SYNTH_DATA* create_synth_data();
    void set_child_output(CDB_SGATE_OTERM* child);
    // The child output; null without synthesis data.
    CDB_SGATE_OTERM* get_child_output() const;
    void destroy_synth_data();

    // ---- delay chains
    DB_DELAY_VALUE_TYPE get_delay_chain(DB_DELAY_CHAIN_TYPE type, int index) const;
    void set_delay_chain(DB_DELAY_CHAIN_TYPE type, DB_DELAY_VALUE_TYPE value, int index);

    // ---- names
    std::uint32_t get_instance_name_id() const { return m_name_id; }
    void set_instance_name_id(std::uint32_t name_id) { m_name_id = name_id; }
    HDB_INSTANCE_NAME* get_instance_name() const;
    // The WYSIWYG name of the terminal's port on its atom, assigned to *name.
    std::string& get_wysiwyg_port_name(std::string* name) const;
    std::string& get_string_hpath(std::string* hpath) const;
    std::string get_string_hpath() const;
    // Stores the id of `name` (0 for null); the name must come from the
    // namespace of the terminal's atom (cdb_atom_get_namespace_for_oterm).
    void set_instance_name(HDB_INSTANCE_NAME* name);
    // The short name of the terminal's name from its chip's short-name
    // database; no name leaves the string unchanged.
    std::string& get_very_short_string_name(std::string* name) const;
    std::string get_very_short_string_name() const;
    // Marks the name temporary (or not), after the header guard.
    void set_tmp_name(bool value);
    // Takes the name id (and a temporary mark) of the child output.
    void copy_iname_from_child_output();

    // ---- cloning (cdb_atom_clone.h)
    // Copies this terminal's settings into `clone` and adds the clone to
    // every constraint slot of the current store that holds this terminal.
    void initialize_clone(CDB_ATOM_OTERM* clone) const;
    // The plain copy of the settings again, and of the synthesis-data record
    // (a zeroed record when this terminal has none).
    void copy_memberwise_atom_oterm_data(CDB_ATOM_OTERM* clone) const;

    // ---- debug dumps (cdb_atom_dump.cpp)
    std::ostream& dump_oterm(std::ostream& os) const;
    // The graph end point: the atom's quoted address, ":out" with ports drawn.
    void dump_graphviz(std::ostream& os, unsigned long options) const;
    bool graphviz_show_port() const { return true; }

    // ---- guards
    void check_is_modifiable_or_die() const;
    void check_is_modifiable_or_die_header() const;

    // ---- traits
    using DTRAIT::BASIC_ENABLE<CDB_ATOM_OTERM>::reset_trait_values;
    using DTRAIT::BASIC_ENABLE<CDB_ATOM_OTERM>::bulk_reset_trait_values;
    using DTRAIT::BASIC_ENABLE<CDB_ATOM_OTERM>::has_trait_flag;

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
    friend class CDB_ATOM_NODE;
    friend class CDB_ATOM_ITERM;
    friend class CDB_ATOM_NETLIST;
    friend class CDB_ATOM_PDB_READ_GUARD;
    friend struct CDB_ATOM_TERM_BODY;  // the bodies both directions share (cdb_atom_term_sys.h)

    void init_virtual_flag();
    // Copies the terminal's own fields (not its fanouts or synthesis data).
    void copy_fields_to(CDB_ATOM_OTERM* clone) const;

    bool m_is_virtual = false;
    unsigned m_literal_index : 16 = 0;
    unsigned m_invert : 1 = 0;
    unsigned m_is_global : 1 = 0;
    unsigned m_is_auto_global : 1 = 0;
    unsigned m_row_global : 1 = 0;
    unsigned m_invert_observable : 1 = 0;
    unsigned m_pin_to_core_delay : 2 = 0;
    unsigned m_tmp_name : 1 = 0;
    unsigned m_is_obs_for_packed_reg : 1 = 0;
    CDB_ATOM_NODE* m_node = nullptr;
    CDB_ATOM_ITERM* m_first_iterm = nullptr;
    CDB_ATOM_ITERM* m_last_iterm = nullptr;
    KTL_TINY_VECTOR<KSYM> m_a2c_mapping;
    std::uint32_t m_flags = 0;
    PORT_SYMBOL m_port_symbol;
    std::unique_ptr<CDB_ATOM_SYNTH_DATA> m_synth_data;
    std::uint32_t m_name_id = 0;
    std::int32_t m_num_non_virtual_fanouts = 0;
};

// False for null, else oterm->has_fanout(style).
bool cdb_is_connected(const CDB_ATOM_OTERM* oterm, CDB_TRAVERSE style);

// The namespace the names of `oterm` resolve in: its atom's netlist's, or the
// global namespace for an atom in no netlist.
HDB_NAMESPACE* cdb_atom_get_namespace_for_oterm(const CDB_ATOM_OTERM* oterm);

// Adds to `msg` the source locations of the instance name of `oterm` and of
// its ancestors (nothing for a null terminal or a terminal without name).
class MSG_POST;
void cdb_add_msg_location(MSG_POST* msg, const CDB_ATOM_OTERM* oterm);
