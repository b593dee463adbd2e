// CDB_ATOM_NODE: the abstract base of every atom.
//
// See db/cdb_atom/cdb_atom_netlist.h for the model (atoms, terminals, fanout
// lists, netlists) and a usage example. This header declares the atom record,
// its slot operations, ids, flags and the flat virtual interface every atom
// class implements; cdb_atom_netlist_sys.h holds the inline bodies.
#pragma once

#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <list>
#include <string>
#include <utility>
#include <vector>

#include "db/cdb_atom/cdb_atom_fwd.h"
#include "db/cdb_atom/cdb_atom_platform.h"
#include "dni/dtrait/dtrait_enable.h"
#include "ktl/ktl_small_vector.h"

// ---------------------------------------------------------------- valid-slot iterators
// Walk the non-null slots of an atom's input (output) terminal array. The
// array's length is read at every step, so removing the current slot through
// remove_unordered_fanin_term (fanout_term) keeps an iterator at the same
// index usable.
class CDB_ATOM_VALID_ITERM_ITER {
  public:
    using value_type = CDB_ATOM_ITERM*;
    using difference_type = std::ptrdiff_t;

    CDB_ATOM_VALID_ITERM_ITER() = default;
    // begin = true: the first non-null slot (or the end); false: the end.
    CDB_ATOM_VALID_ITERM_ITER(const CDB_ATOM_NODE& atom, bool begin);

    CDB_ATOM_ITERM* operator*() const;
    CDB_ATOM_VALID_ITERM_ITER& operator++();
    CDB_ATOM_VALID_ITERM_ITER operator++(int) {
        CDB_ATOM_VALID_ITERM_ITER old = *this;
        ++*this;
        return old;
    }
    bool operator==(const CDB_ATOM_VALID_ITERM_ITER& other) const {
        return m_node == other.m_node && m_index == other.m_index;
    }

    const CDB_ATOM_NODE* get_node() const { return m_node; }
    unsigned get_index() const { return m_index; }

  private:
    friend class CDB_ATOM_NODE;
    CDB_ATOM_VALID_ITERM_ITER(const CDB_ATOM_NODE* atom, unsigned index) : m_node(atom), m_index(index) {}
    void skip_null();

    const CDB_ATOM_NODE* m_node = nullptr;
    unsigned m_index = 0;
};

class CDB_ATOM_VALID_OTERM_ITER {
  public:
    using value_type = CDB_ATOM_OTERM*;
    using difference_type = std::ptrdiff_t;

    CDB_ATOM_VALID_OTERM_ITER() = default;
    CDB_ATOM_VALID_OTERM_ITER(const CDB_ATOM_NODE& atom, bool begin);

    CDB_ATOM_OTERM* operator*() const;
    CDB_ATOM_VALID_OTERM_ITER& operator++();
    CDB_ATOM_VALID_OTERM_ITER operator++(int) {
        CDB_ATOM_VALID_OTERM_ITER old = *this;
        ++*this;
        return old;
    }
    bool operator==(const CDB_ATOM_VALID_OTERM_ITER& other) const {
        return m_node == other.m_node && m_index == other.m_index;
    }

    const CDB_ATOM_NODE* get_node() const { return m_node; }
    unsigned get_index() const { return m_index; }

  private:
    friend class CDB_ATOM_NODE;
    CDB_ATOM_VALID_OTERM_ITER(const CDB_ATOM_NODE* atom, unsigned index) : m_node(atom), m_index(index) {}
    void skip_null();

    const CDB_ATOM_NODE* m_node = nullptr;
    unsigned m_index = 0;
};

// A begin/end pair usable in range-for.
template <typename ITER>
class CDB_ATOM_RANGE {
  public:
    CDB_ATOM_RANGE(ITER first, ITER last) : m_begin(std::move(first)), m_end(std::move(last)) {}
    ITER begin() const { return m_begin; }
    ITER end() const { return m_end; }
    bool empty() const { return m_begin == m_end; }

  private:
    ITER m_begin;
    ITER m_end;
};

// Read-only view of a valid-slot range: yields const terminal pointers.
template <typename ITER, typename TERM>
class CDB_ATOM_CONST_TERM_RANGE {
  public:
    class const_iterator {
      public:
        using value_type = const TERM*;
        using difference_type = std::ptrdiff_t;
        const_iterator() = default;
        explicit const_iterator(ITER it) : m_it(it) {}
        const TERM* operator*() const { return *m_it; }
        const_iterator& operator++() {
            ++m_it;
            return *this;
        }
        const_iterator operator++(int) {
            const_iterator old = *this;
            ++m_it;
            return old;
        }
        bool operator==(const const_iterator& other) const { return m_it == other.m_it; }

      private:
        ITER m_it;
    };
    CDB_ATOM_CONST_TERM_RANGE(ITER first, ITER last) : m_begin(first), m_end(last) {}
    const_iterator begin() const { return m_begin; }
    const_iterator end() const { return m_end; }
    bool empty() const { return m_begin == m_end; }

  private:
    const_iterator m_begin;
    const_iterator m_end;
};

using CDB_ATOM_ITERM_RANGE = CDB_ATOM_RANGE<CDB_ATOM_VALID_ITERM_ITER>;
using CDB_ATOM_OTERM_RANGE = CDB_ATOM_RANGE<CDB_ATOM_VALID_OTERM_ITER>;
using CDB_ATOM_CONST_ITERM_RANGE = CDB_ATOM_CONST_TERM_RANGE<CDB_ATOM_VALID_ITERM_ITER, CDB_ATOM_ITERM>;
using CDB_ATOM_CONST_OTERM_RANGE = CDB_ATOM_CONST_TERM_RANGE<CDB_ATOM_VALID_OTERM_ITER, CDB_ATOM_OTERM>;

// ---------------------------------------------------------------- id permission
// Lifts the process-wide ban on id changes for its lifetime; objects nest,
// each restores the value it found.
class CDB_ATOM_ALLOW_ID_MANIPULATION {
  public:
    CDB_ATOM_ALLOW_ID_MANIPULATION();
    ~CDB_ATOM_ALLOW_ID_MANIPULATION();
    CDB_ATOM_ALLOW_ID_MANIPULATION(const CDB_ATOM_ALLOW_ID_MANIPULATION&) = delete;
    CDB_ATOM_ALLOW_ID_MANIPULATION& operator=(const CDB_ATOM_ALLOW_ID_MANIPULATION&) = delete;

  private:
    bool m_saved;
};

struct CDB_DUMP_STRUCT;

// ---------------------------------------------------------------- the atom
// An atom class that overrides the port-property queries by port type names
// this in its public part, so that the queries by port symbol stay visible
// beside the overrides.
#define CDB_ATOM_NODE_USING_PORT_QUERIES_BY_SYMBOL      \
    using CDB_ATOM_NODE::float_has_programmable_invert; \
    using CDB_ATOM_NODE::floats_high;                   \
    using CDB_ATOM_NODE::has_programmable_invert;       \
    using CDB_ATOM_NODE::has_tie_off_gnd;               \
    using CDB_ATOM_NODE::has_tie_off_vcc;               \
    using CDB_ATOM_NODE::is_active_high;                \
    using CDB_ATOM_NODE::is_observable;

class CDB_ATOM_NODE : private DTRAIT::BASIC_ENABLE<CDB_ATOM_NODE> {
  public:
    using INPUT_PORT_SYMBOL = KSYM_SCOPED_SYMBOL<DB_INPUT_PORT_TYPE_NAMESPACE>;
    using OUTPUT_PORT_SYMBOL = KSYM_SCOPED_SYMBOL<DB_OUTPUT_PORT_TYPE_NAMESPACE>;
    using CGA_PARAM_SYMBOL = KSYM_SCOPED_SYMBOL<CGA_PARAM_NAMESPACE>;
    using ATOM_BITS = CDB_GEN_BIG_ENUM_FLAG<CDB_ATOM_BITS_ENUM, 56>;
    using GATE_LIST = std::list<CDB_SGATE_NODE*>;

    // Scratch mark of m_flags: the atom is to be removed by
    // CDB_ATOM_NETLIST::remove_flagged_nodes.
    static constexpr std::uint32_t REMOVAL_MARK = 0x400;
    // Scratch mark of m_flags: visited by the connectivity check (and the
    // dumps); of an input terminal's flags: the terminal has a child.
    static constexpr std::uint32_t CHECK_MARK = 0x10;
    // Scratch mark of m_flags: already counted by a distinct-atom count.
    static constexpr std::uint32_t COUNT_MARK = 0x1;
    // Scratch mark of m_flags: the atom's graph statements are being written.
    static constexpr std::uint32_t GRAPH_MARK = 0x80;

    // An atom with `input_count` ordered input slots and `output_count`
    // ordered output slots, all null; takes the next id.
    CDB_ATOM_NODE(unsigned input_count, unsigned output_count);
    // The atom as read back from storage: invalid id, everything empty.
    CDB_ATOM_NODE();
    CDB_ATOM_NODE(const CDB_ATOM_NODE&) = delete;
    CDB_ATOM_NODE& operator=(const CDB_ATOM_NODE&) = delete;

    // ============================================================ virtual interface
    // The order below is the order of the virtual table.

    // ---- 1. head
    virtual void serialize(PDB_SEGMENT& segment);
    virtual const PDB_VIRTUAL_THUNK_INFO* pdb_thunk_info() const;
    virtual const void* pdb_this_ptr() const;
    virtual bool check_node_and_recurse(std::ostream& os);
    virtual ~CDB_ATOM_NODE();
    virtual bool is_generic() const;
    virtual bool is_dynamic() const;
    virtual bool is_pure_dynamic() const;
    virtual CDB_ATOM_DYNAMIC* cast_to_dynamic();

    // ---- 2. family casts (null in the base)
#define CDB_ATOM_DECLARE_CAST(suffix, CLASS) virtual CLASS* cast_to_##suffix();
#define CDB_ATOM_DECLARE_CONST_CAST(suffix, CLASS) virtual const CLASS* cast_to_##suffix() const;
#define CDB_ATOM_DECLARE_CAST_PAIR(suffix, CLASS) \
    CDB_ATOM_DECLARE_CAST(suffix, CLASS) CDB_ATOM_DECLARE_CONST_CAST(suffix, CLASS)
#define CDB_ATOM_DECLARE_CONST_CAST_PAIR(suffix, CLASS) \
    CDB_ATOM_DECLARE_CONST_CAST(suffix, CLASS) CDB_ATOM_DECLARE_CAST(suffix, CLASS)
    CDB_ATOM_CASTS_PAIRED(CDB_ATOM_DECLARE_CAST_PAIR)
    CDB_ATOM_CASTS_WYVERNEL(CDB_ATOM_DECLARE_CAST)
    CDB_ATOM_CASTS_JADEON(CDB_ATOM_DECLARE_CAST)
    CDB_ATOM_CASTS_BRAMBLERIDGE(CDB_ATOM_DECLARE_CAST)
    CDB_ATOM_CASTS_BRAMBLERIDGE(CDB_ATOM_DECLARE_CONST_CAST)
    CDB_ATOM_CASTS_WYVERNEL(CDB_ATOM_DECLARE_CONST_CAST)
    CDB_ATOM_CASTS_JADEON(CDB_ATOM_DECLARE_CONST_CAST)
    CDB_ATOM_CASTS_SYN(CDB_ATOM_DECLARE_CONST_CAST_PAIR)
    CDB_ATOM_CASTS_LCELL(CDB_ATOM_DECLARE_CAST_PAIR)

    // ---- 3. creation and per-port operations
    virtual void clone_node(MEM_SEGMENT* segment, CDB_ATOM_NODE** result, CDB_NET_NODE::CLONE_TYPE clone_type) = 0;
    virtual void create_input_term(MEM_SEGMENT* segment, CDB_ATOM_ITERM** result, CDB_ATOM_NODE* owner,
                                   DB_INPUT_PORT_TYPE type);
    virtual void create_output_term(MEM_SEGMENT* segment, CDB_ATOM_OTERM** result, CDB_ATOM_NODE* owner,
                                    DB_OUTPUT_PORT_TYPE type);
    virtual bool is_oterm_registered(const CDB_ATOM_OTERM* oterm) const;
    virtual bool is_active_high(DB_INPUT_PORT_TYPE type) const = 0;
    virtual bool has_tie_off_vcc(DB_INPUT_PORT_TYPE type) const = 0;
    virtual bool has_tie_off_gnd(DB_INPUT_PORT_TYPE type) const = 0;
    virtual bool has_programmable_invert(DB_INPUT_PORT_TYPE type) const = 0;
    virtual bool floats_high(DB_INPUT_PORT_TYPE type) const = 0;
    virtual bool float_has_programmable_invert(DB_INPUT_PORT_TYPE type) const = 0;
    virtual bool is_observable(DB_OUTPUT_PORT_TYPE type) const = 0;
    virtual bool implements(DB_INPUT_PORT_TYPE type) const;
    virtual bool implements(DB_OUTPUT_PORT_TYPE type) const;
    virtual DB_INPUT_PORT_TYPE get_wysiwyg_input_type(DB_INPUT_PORT_TYPE type);
    virtual DB_OUTPUT_PORT_TYPE get_wysiwyg_output_type(DB_OUTPUT_PORT_TYPE type);
    virtual int get_max_input_type() const;
    virtual int get_max_output_type() const;
    virtual void get_pterm_literal_set(std::vector<std::vector<CDB_PTERM_LITERAL_USAGE>>& pterms);
    virtual void set_pterm_literal_set(const std::vector<std::vector<CDB_PTERM_LITERAL_USAGE>>& pterms) const;
    virtual DB_DELAY_VALUE_TYPE get_delay_chain(DB_DELAY_CHAIN_TYPE type, const CDB_ATOM_OTERM* oterm, int index) const;
    virtual void set_delay_chain(DB_DELAY_CHAIN_TYPE type, DB_DELAY_VALUE_TYPE value, CDB_ATOM_OTERM* oterm, int index);
    virtual void get_complex_delay_chain(DB_DELAY_CHAIN_TYPE type, std::vector<DB_DELAY_VALUE_TYPE>& values) const;
    virtual void set_complex_delay_chain(DB_DELAY_CHAIN_TYPE type, const std::vector<DB_DELAY_VALUE_TYPE>& values);

    // ---- 4. kind predicates (false in the base)
#define CDB_ATOM_DECLARE_PREDICATE(name) virtual bool name() const;
    CDB_ATOM_KIND_PREDICATES(CDB_ATOM_DECLARE_PREDICATE)
#undef CDB_ATOM_DECLARE_PREDICATE

    // ---- 5. properties, hierarchy casts, dumps, LUT masks, registers,
    //         locations, ports by symbol and parameters
    virtual CDB_WYSIWYG_TYPE get_wysiwyg_type() const;
    virtual DEV_ELEMENT_ENUM get_default_dev_element() const;
    virtual bool powers_up() const;
    virtual bool is_slow_slew_rate() const;
    virtual bool is_input() const;
    virtual bool is_output() const;
    virtual bool is_bidir() const;
    virtual bool is_dev_mig_reserved() const;
    virtual DEV_IO_STANDARD_ENUM get_io_standard() const;
    virtual bool need_to_route(DB_OUTPUT_PORT_TYPE type) const;
    virtual void set_is_signal_probe_sink(bool value);
    virtual bool is_signal_probe_sink();
    virtual void set_io_standard(DEV_IO_STANDARD_ENUM standard);
    virtual void set_lvds_pos(bool value);
    virtual void set_lvds_neg(bool value);
    virtual bool set_current_strength_type(DEV_CURRENT_STRENGTH_ENUM strength);
    virtual CDB_ATOM_BLACKBOX* cast_to_blackbox();
    virtual const CDB_ATOM_BLACKBOX* cast_to_blackbox() const;
    virtual CDB_ATOM_BOUNDARY_PORT* cast_to_boundary_port();
    virtual const CDB_ATOM_BOUNDARY_PORT* cast_to_boundary_port() const;
    virtual CDB_ATOM_TYPE get_atom_type() const = 0;
    virtual CDB_ATOM_BASIC_TYPE get_basic_type() const = 0;
    virtual KSYM get_basic_type_sym() const;
    virtual CDB_ATOM_OTERM* get_preferred_oterm() = 0;
    virtual void dump_node(std::ostream& os) const;
    virtual void dump_expr(std::ostream& os, int depth) const;
    virtual bool graphviz_has_ports() const;
    virtual void dump_graphviz_define_node_attributes(std::ostream& os, unsigned long flags);
    virtual void dump_graphviz_label(std::ostream& os, unsigned long flags) const;
    virtual void dump_graphviz_name(std::ostream& os) const;
    virtual void dump_graphviz(std::ostream& os);
    virtual void dump_graphviz_fanin(std::ostream& os, unsigned long flags);
    virtual void dump_graphviz_fanout(std::ostream& os, unsigned long flags);
    virtual void accept_visitor(CDB_ATOM_VISITOR* visitor) = 0;
    virtual void create_atom_info();
    virtual CDB_LUTMASK get_lutmask() const;
    virtual CDB_LUTMASK get_lutmask(CDB_LUTMASK mask) const;
    virtual CDB_LUTMASK get_adder_lutmask(bool carry) const;
    virtual CDB_LUTMASK get_share_lutmask() const;
    virtual void set_sum_lutmask(const CDB_LUTMASK& mask, bool value);
    virtual void set_carry_lutmask(const CDB_LUTMASK& mask, bool value);
    virtual const CDB_LUTMASK_MAP& get_original_lutmask_map() const;
    virtual void add_register(HDB_INSTANCE_NAME* name);
    virtual void remove_register();
    virtual void set_registered_at_oterm(CDB_ATOM_OTERM* oterm);
    virtual void unset_registered_at_oterm(CDB_ATOM_OTERM* oterm);
    virtual bool check_node(std::ostream& os);
    virtual void set_location(DEV_ELEMENT_ENUM element, unsigned index);
    virtual void set_lab(int lab);
    virtual void set_row(int row);
    virtual void set_col(int col);
    virtual void set_index(int index);
    virtual void set_powers_up(bool value);
    virtual void set_slow_slew_rate(bool value);
    virtual unsigned short get_input_port_number(DB_INPUT_PORT_TYPE type) const;
    virtual unsigned short get_output_port_number(DB_OUTPUT_PORT_TYPE type) const;
    virtual std::string get_input_port_string(DB_INPUT_PORT_TYPE type) const;
    virtual std::string get_output_port_string(DB_OUTPUT_PORT_TYPE type) const;
    // The WYSIWYG name of a port of `atom_type`: from the type's definition
    // for a pure dynamic type, else from the type's port table. The text is
    // owned by the service that answers it.
    static const char* static_get_input_port_string(CDB_ATOM_TYPE atom_type, DB_INPUT_PORT_TYPE type);
    static const char* static_get_output_port_string(CDB_ATOM_TYPE atom_type, DB_OUTPUT_PORT_TYPE type);
    // Symbol forms; a symbol that names no port type is an internal error.
    static const char* static_get_input_port_string(CDB_ATOM_TYPE atom_type,
                                                    KSYM_SCOPED_SYMBOL<DB_INPUT_PORT_TYPE_NAMESPACE> port);
    static const char* static_get_output_port_string(CDB_ATOM_TYPE atom_type,
                                                     KSYM_SCOPED_SYMBOL<DB_OUTPUT_PORT_TYPE_NAMESPACE> port);
    virtual bool oterm_depends_on_iterm(CDB_ATOM_OTERM* oterm, CDB_ATOM_ITERM* iterm);
    virtual bool oterm_depends_on_iterm(const CDB_ATOM_OTERM* oterm, DB_INPUT_PORT_TYPE type,
                                        unsigned short literal_index) const;
    virtual bool is_simple_register(bool* is_simple, DB_INPUT_PORT_TYPE* clock_type);
    virtual void fix_tied_off_atom_bits(DB_INPUT_PORT_TYPE type);
    virtual bool on_reconfig(CDB_RECONFIG_INFO* info);
    virtual bool is_bcm() const;
    virtual bool is_physical() const;
    virtual bool is_logical() const;
    virtual bool is_modal() const;
    virtual void set_mode(DEV_PHYS_IMPL_ENUM mode);
    virtual DEV_PHYS_IMPL_ENUM get_mode() const;
    virtual void set_user_parameters(CDB_SGATE_WYSIWYG_GENERIC* wys);
    virtual DB_INPUT_PORT_TYPE get_input_port_enum(unsigned position) const;
    virtual DB_OUTPUT_PORT_TYPE get_output_port_enum(unsigned position) const;
    virtual CDB_LUTMASK get_lutmask_at_oterm(const CDB_ATOM_OTERM* oterm);
    virtual CDB_ATOM_ITERM* create_input_term(INPUT_PORT_SYMBOL port);
    virtual CDB_ATOM_OTERM* create_output_term(OUTPUT_PORT_SYMBOL port);
    virtual bool is_active_high(INPUT_PORT_SYMBOL port) const;
    virtual bool has_tie_off_vcc(INPUT_PORT_SYMBOL port) const;
    virtual bool has_tie_off_gnd(INPUT_PORT_SYMBOL port) const;
    virtual bool has_programmable_invert(INPUT_PORT_SYMBOL port) const;
    virtual bool floats_high(INPUT_PORT_SYMBOL port) const;
    virtual bool float_has_programmable_invert(INPUT_PORT_SYMBOL port) const;
    virtual bool is_observable(OUTPUT_PORT_SYMBOL port) const;
    virtual bool implements(INPUT_PORT_SYMBOL port) const;
    virtual bool implements(OUTPUT_PORT_SYMBOL port) const;
    virtual bool need_to_route(OUTPUT_PORT_SYMBOL port) const;
    virtual CDB_ATOM_ITERM* get_input_term_by_type(INPUT_PORT_SYMBOL port, unsigned short literal_index) const;
    virtual CDB_ATOM_ITERM* get_any_input_term_at_symbol(INPUT_PORT_SYMBOL port);
    virtual CDB_ATOM_OTERM* get_output_term_by_type(OUTPUT_PORT_SYMBOL port, unsigned short literal_index) const;
    virtual void connect_to_sgate_through_iport(MEM_SEGMENT* segment, INPUT_PORT_SYMBOL port,
                                                CDB_SGATE_ITERM* sgate_iterm, unsigned short literal_index);
    virtual void connect_to_sgate_through_oport(MEM_SEGMENT* segment, OUTPUT_PORT_SYMBOL port,
                                                CDB_SGATE_OTERM* sgate_oterm, unsigned short literal_index);
    virtual void set_input_term_by_type(CDB_ATOM_ITERM* iterm, INPUT_PORT_SYMBOL port, unsigned short literal_index);
    virtual void replace_input_term_by_type(CDB_ATOM_ITERM* iterm, INPUT_PORT_SYMBOL port);
    virtual void replace_output_term_by_type(CDB_ATOM_OTERM* oterm, OUTPUT_PORT_SYMBOL port);
    virtual void set_output_term_by_type(CDB_ATOM_OTERM* oterm, OUTPUT_PORT_SYMBOL port, unsigned short literal_index);
    virtual unsigned short get_input_port_number(INPUT_PORT_SYMBOL port) const;
    virtual unsigned short get_output_port_number(OUTPUT_PORT_SYMBOL port) const;
    virtual std::string get_input_port_string(INPUT_PORT_SYMBOL port) const;
    virtual std::string get_output_port_string(OUTPUT_PORT_SYMBOL port) const;
    virtual bool is_simple_register(bool* is_simple, INPUT_PORT_SYMBOL* clock_port);
    virtual void fix_tied_off_atom_bits(INPUT_PORT_SYMBOL port);
    virtual KSYM get_type() const;
    virtual void ddump(std::ostream& os, unsigned long level, unsigned long flags) const;
    // Flip-flop casts: "not allowed" in the base.
    CDB_ATOM_CASTS_FF(CDB_ATOM_DECLARE_CAST_PAIR)
    virtual const CDB_ATOM_DEFINITION* get_atom_definition() const;
    virtual void auto_set_user_parameters(CDB_SGATE_WYSIWYG_GENERIC* wys);
    virtual void initialize_clone(MEM_SEGMENT* segment, CDB_ATOM_NODE* clone, CDB_NET_NODE::CLONE_TYPE clone_type);
    virtual void set_parent_netlist(CDB_ATOM_NETLIST* netlist);
    virtual const ATOM_BITS& get_legal_bits() const = 0;
    virtual void set_io_type(CDB_IO_TYPE io_type);
    virtual bool is_pin() const;
    virtual const CDB_ATOM_DYNAMIC* cast_to_dynamic() const;
    virtual void set_int_parameter_value(CGA_PARAM_SYMBOL param, int value);
    virtual int get_int_parameter_value(CGA_PARAM_SYMBOL param) const;
#undef CDB_ATOM_DECLARE_CONST_CAST_PAIR
#undef CDB_ATOM_DECLARE_CAST_PAIR
#undef CDB_ATOM_DECLARE_CONST_CAST
#undef CDB_ATOM_DECLARE_CAST

    // ============================================================ terminals
    // Creation (the terminal is not placed; see the slot operations).
    // A new input terminal of this atom with the port symbol of `type` and no
    // usage until set_usage_as.
    CDB_ATOM_ITERM* create_input_term(DB_INPUT_PORT_TYPE type);
    CDB_ATOM_OTERM* create_output_term(DB_OUTPUT_PORT_TYPE type);

    // Slot counts.
    unsigned get_input_count() const { return static_cast<unsigned>(m_fanin.size()); }
    unsigned get_output_count() const { return static_cast<unsigned>(m_fanout.size()); }
    unsigned get_ordered_input_count() const { return m_fixed_input_count; }
    unsigned get_ordered_output_count() const { return m_fixed_output_count; }

    // Slot contents (may be null). Input position at or beyond the count is
    // an internal error; output likewise.
    CDB_ATOM_ITERM* get_input_term(unsigned position) const;
    CDB_ATOM_OTERM* get_output_term(unsigned position) const;
    // Read-ahead hints, for walks over many atoms; they change nothing.
    // prefetch asks for the atom's first three cache lines (its id, place,
    // kind, flags and terminal slots); prefetch_input_slots for the memory of
    // the input slots, held apart from the atom when they do not fit in it.
    void prefetch() const {
        const char* bytes = reinterpret_cast<const char*>(this);
        __builtin_prefetch(bytes);
        __builtin_prefetch(bytes + 64);
        __builtin_prefetch(bytes + 128);
    }
    void prefetch_input_slots() const { __builtin_prefetch(m_fanin.data()); }

    // Placement into slots (each fires the terminal events; the replaced
    // terminal, if any, goes back to the caller).
    void set_ordered_input_term(CDB_ATOM_ITERM* iterm, unsigned position);
    void set_unordered_input_term(CDB_ATOM_ITERM* iterm, unsigned position);
    void set_unordered_output_term(CDB_ATOM_OTERM* oterm, unsigned position);
    CDB_ATOM_ITERM* insert_unordered_fanin_term(CDB_ATOM_ITERM* iterm);
    CDB_ATOM_OTERM* insert_unordered_fanout_term(CDB_ATOM_OTERM* oterm);
    unsigned resize_unordered_input_array();
    unsigned resize_unordered_output_array();
    void set_input_term_by_type(CDB_ATOM_ITERM* iterm, DB_INPUT_PORT_TYPE type, unsigned short literal_index);
    void replace_input_term_by_type(CDB_ATOM_ITERM* iterm, DB_INPUT_PORT_TYPE type);
    void set_output_term_by_type(CDB_ATOM_OTERM* oterm, DB_OUTPUT_PORT_TYPE type, unsigned short literal_index);
    void replace_output_term_by_type(CDB_ATOM_OTERM* oterm, DB_OUTPUT_PORT_TYPE type);

    // Removal: destroys the input terminals driven by `source` (the first,
    // or all of them).
    void remove_unordered_fanin_term(CDB_ATOM_OTERM* source, bool all);
    // Removes and destroys the terminal at the iterator; returns the
    // iterator at the same index.
    CDB_ATOM_VALID_ITERM_ITER remove_unordered_fanin_term(CDB_ATOM_VALID_ITERM_ITER pos);
    CDB_ATOM_VALID_OTERM_ITER remove_unordered_fanout_term(CDB_ATOM_VALID_OTERM_ITER pos);

    // Lookups by port type.
    CDB_ATOM_ITERM* get_input_term_by_type(DB_INPUT_PORT_TYPE type, unsigned short literal_index) const;
    CDB_ATOM_OTERM* get_output_term_by_type(DB_OUTPUT_PORT_TYPE type, unsigned short literal_index) const;
    CDB_ATOM_ITERM* get_single_iterm(bool allow_unconnected) const;
    CDB_ATOM_OTERM* get_single_oterm(bool allow_null) const;

    // The non-null terminals in slot order.
    CDB_ATOM_ITERM_RANGE iterms() const;
    CDB_ATOM_CONST_ITERM_RANGE citerms() const;
    CDB_ATOM_OTERM_RANGE oterms() const;
    CDB_ATOM_CONST_OTERM_RANGE coterms() const;

    // Connections at atom level.
    // A new input terminal, appended, driven by `source` (tied to VCC when
    // null), inverted when `invert` is set.
    CDB_ATOM_ITERM* insert_unordered_fanin(CDB_ATOM_OTERM* source, bool invert);
    // Exchanges the output terminals of slot `position` and the other atom's
    // slot `other_position`; each slot keeps its port type.
    void swap_oterm(unsigned position, CDB_ATOM_NODE* other, unsigned other_position);

    // ============================================================ cloning (cdb_atom_clone.h)
    // (initialize_clone and create_atom_info are in the virtual interface.)
    // Copies the flags, the fixed counts and the virtual flag, gives the
    // clone's terminal arrays the master's capacity, then rebuilds its inputs
    // (clone types 1 and 2) and its outputs. Nothing for a clone that is this atom.
    void initialize_old_base_clone(CDB_ATOM_NODE* clone, CDB_NET_NODE::CLONE_TYPE clone_type);
    // Replaces the clone's input (output) terminals by copies of this atom's,
    // slot by slot; type 1 connects each copy to the master input's raw source.
    void clone_input_list(CDB_ATOM_NODE* clone, CDB_NET_NODE::CLONE_TYPE clone_type);
    void clone_output_list(CDB_ATOM_NODE* clone);
    // The plain copy of the atom's own members (no check, no event).
    void copy_memberwise_atom_data(CDB_ATOM_NODE* clone);
    // Switches `clone` (of the same atom type) to atom-info mode when this atom is in it.
    void clone_atom_info(CDB_ATOM_NODE* clone);
    // A copy of this atom-info atom in its netlist, inputs connected to the
    // same sources, named "<name>~copy"; the segment goes to clone_node.
    CDB_ATOM_NODE* copy_node(MEM_SEGMENT* segment);
    // Deletes `atom` (non-null, modifiable) with its virtual destructor.
    static void delete_node(const CDB_ATOM_NODE* atom);
    // The clone of `atom` in the current clone map, or null.
    static CDB_ATOM_NODE* get_current_clone(CDB_ATOM_NODE* atom);

    // ============================================================ debug dumps (cdb_atom_dump.cpp)
    // (dump_node, dump_expr, the graph statements and the stream form of
    // ddump are in the virtual interface.)
    // "((CDB_ATOM_NODE*)<address>) ID: <id> <name>".
    std::string ddump_short() const;
    // ddump to standard output with indent 0 (level 1 by default).
    void ddump(unsigned long level) const;
    void ddump() const;
    // The request-driven walk: text and graph output for the neighbourhood
    // of this atom chosen by `request`; sets CHECK_MARK on every atom reached.
    void dump_node_and_recurse(CDB_DUMP_STRUCT* request, std::ostream& text, std::ostream& graph);
    void dump_fanin(CDB_DUMP_STRUCT* request, std::ostream& text, std::ostream& graph);
    void dump_fanout(CDB_DUMP_STRUCT* request, std::ostream& text, std::ostream& graph);

    // ============================================================ netlist and guards
    CDB_ATOM_NETLIST* get_parent_netlist() const { return m_netlist; }
    // True without a parent netlist, else the parent's answer.
    bool is_modifiable() const;
    // "CDB Atom is read-only." unless modifiable.
    void check_is_modifiable_or_die() const;
    // "Fanout can only be added to atom in same netlist." when both atoms
    // have netlists and they differ.
    void check_is_in_same_netlist_or_die(const CDB_ATOM_NODE* other) const;
    // Refuses tie-offs on hierarchy atoms while the fitter runs.
    void check_is_non_hier_or_die() const;

    // ============================================================ connectivity check
    // (check_node_and_recurse and check_node are in the virtual interface.)
    // The findings every atom gets: missing fanin or fanout, and links that
    // the other end does not confirm; each finding is a line on `os`.
    bool check_base_node(std::ostream& os);
    // Whether `iterm` of this atom is driven by `source_oterm` of `source`.
    bool verify_fanin(const CDB_ATOM_NODE* source, CDB_ATOM_OTERM* source_oterm, CDB_ATOM_ITERM* iterm) const;
    // Whether `oterm` of this atom drives `iterm` of `fanout`.
    bool verify_fanout(CDB_ATOM_OTERM* oterm, CDB_ATOM_ITERM* iterm, const CDB_ATOM_NODE* fanout) const;

    // ============================================================ fanout and fanin counting
    // Sum over the outputs: LOCAL the non-virtual counters, RAW the list
    // lengths, FLATTEN the members of FLATTEN walks.
    int get_number_of_fanout(CDB_TRAVERSE style) const;
    bool has_fanout(CDB_TRAVERSE style) const;
    // Distinct atoms driven by any output in `style` (COUNT_MARK as for the
    // terminal form).
    int get_number_of_fanout_nodes(CDB_TRAVERSE style) const;
    // Distinct atoms driving the connected, non-constant inputs; with_virtual
    // chooses the source walk and is passed to CDB_ATOM_ITERM::is_connected.
    int get_number_of_fanin_nodes(bool with_virtual) const;
    bool has_fanin(bool with_virtual) const;
    // Whether an input is tied to VCC or ground.
    bool has_constant_fanin() const;
    bool has_non_constant_fanin(bool with_virtual) const;
    int get_number_of_fanin(bool with_virtual) const;
    int get_number_of_non_constant_fanin(bool with_virtual) const;

    // ============================================================ ids
    CDB_ATOM_ID get_id() const { return m_id; }
    static bool is_invalid_id(CDB_ATOM_ID id) { return id == CDB_ATOM_INVALID_ID; }
    bool has_invalid_id() const { return is_invalid_id(m_id); }
    // The guarded change: forbidden while id manipulation is forbidden.
    void set_id(CDB_ATOM_ID new_id);
    // The unguarded change; tells the parent netlist when `notify` is set.
    void set_id_internal(CDB_ATOM_ID new_id, bool notify);
    // The next id of the counter (allowed while forbidden).
    void reset_id();
    // Sets the counter unless forbidden.
    static void reset_next_id(CDB_ATOM_ID id);
    // Reads the settings and sets the ban.
    static void forbid_id_manipulation();
    static bool is_id_manipulation_forbidden();
    // The id the next new atom gets.
    static CDB_ATOM_ID get_next_id();

    // ============================================================ notifier
    static CDB_ATOM_NOTIFIER& get_notifier();

    // ============================================================ flags and marks
    std::uint32_t get_flags() const { return m_flags; }
    void set_flags(std::uint32_t mask) { m_flags |= mask; }
    void clear_flags(std::uint32_t mask) { m_flags &= ~mask; }
    bool is_virtual() const { return m_is_virtual; }
    void set_is_virtual(bool value) { m_is_virtual = value; }
    // A logic cell the user instantiated in the design (kept as it is).
    bool is_user_lcell() const { return m_user_lcell; }
    void set_user_lcell(bool value) { m_user_lcell = value; }
    bool is_atom_info() const { return m_atom_info; }
    bool has_tmp_name() const { return m_tmp_name; }

    bool bit_is_legal(CDB_ATOM_BITS_ENUM bit) const;
    bool test_bit(CDB_ATOM_BITS_ENUM bit) const;
    void set_bit(CDB_ATOM_BITS_ENUM bit);
    void set_bit(CDB_IO_TYPE io_type);
    void clear_bit(CDB_ATOM_BITS_ENUM bit);
    // Clears the bits of `mask` in the flag word of every terminal.
    void clear_all_term_flags(unsigned mask);

    // ============================================================ gates
    void insert_gate(CDB_SGATE_NODE* gate);
    void remove_gate(CDB_SGATE_NODE* gate);
    GATE_LIST get_gate_list() const { return m_gate_list; }
    // Clears the child output of every output (creating its synthesis data
    // where there was none), deletes every gate and empties the list.
    void delete_and_remove_all_sgates();
    // Copying the gates into a clone atom, in this order: copy the gates
    // (each records its copy as its clone and moves it into `clone`), copy
    // their inner connections and the parent inputs, then the child outputs
    // of the clone's outputs. Each needs the clone links of the step before.
    void copy_sgates_inside_atom(CDB_ATOM_NODE* clone);
    void connect_sgates_inside_atom(CDB_ATOM_NODE* clone);
    void connect_oterms_to_inside_sgates(CDB_ATOM_NODE* clone);
    // Whether `oterm` (an output of this atom with a child output) is fed by
    // a register, read from the gates behind its child output.
    bool old_sgate_style_is_oterm_registered(const CDB_ATOM_OTERM* oterm) const;
    // The output of this atom whose child output is `sgate_oterm` (a gate
    // output of this atom's gates), or null.
    CDB_ATOM_OTERM* get_parent_oterm(const CDB_SGATE_OTERM* sgate_oterm) const;
    // The first gate input, over the gates in list order, whose parent input
    // is `atom_iterm` (an input of this atom), or null.
    CDB_SGATE_ITERM* get_child_iterm(const CDB_ATOM_ITERM* atom_iterm) const;
    // Gate-level connections crossing a port of this atom become atom-level
    // connections: the gate input `sgate_iterm` of a gate inside stands for
    // the input terminal of port `type` (literal `literal_index`, created
    // when missing) and its outside connection moves to that terminal; the
    // gate output `sgate_oterm` becomes the child output of the output
    // terminal of `type` and its fanouts outside join that terminal's
    // fanout. The segment is not used.
    void connect_to_sgate_through_iport(MEM_SEGMENT* segment, DB_INPUT_PORT_TYPE type, CDB_SGATE_ITERM* sgate_iterm,
                                        unsigned short literal_index);
    void connect_to_sgate_through_oport(MEM_SEGMENT* segment, DB_OUTPUT_PORT_TYPE type, CDB_SGATE_OTERM* sgate_oterm,
                                        unsigned short literal_index);
    // The second steps of the two: `new_iterm` tells that the parent input
    // was just created.
    void connect_iterm_via_sgate(CDB_SGATE_ITERM* sgate_iterm, bool new_iterm);
    void connect_oterm_via_sgate(CDB_ATOM_OTERM* atom_oterm);
    // Whether any output of the atom is registered (is_oterm_registered).
    bool has_registered_oterm() const;

    // ============================================================ names
    std::uint32_t get_instance_name_id() const { return m_name_id; }
    HDB_INSTANCE_NAME* get_instance_name() const;
    void set_instance_name(HDB_INSTANCE_NAME* name);
    // The short hierarchical path of the name; no name is an internal error.
    std::string get_hpath() const;
    // The display path ("~synth" after a temporary name's origin).
    std::string& get_string_hpath(std::string* hpath) const;
    std::string get_string_hpath() const;
    bool has_temporary_name() const;
    const char* get_atom_type_debug_string() const;
    const char* get_atom_basic_type_debug_string() const;
    // Marks the name temporary (or not); a change passes the modifiability guard.
    void set_tmp_name(bool value);
    // Whether the atom's name differs from the name of its preferred output
    // (true for an atom without outputs).
    bool is_instance_name_unique();
    // Gate-backed atoms: turns the names of the gates inside into name ids of
    // the atom and of its outputs (the caller then switches to atom info).
    void copy_inames_from_sgates();

    // ============================================================ location
    // The placement: an element kind (0 = none) and an index among the
    // device's locations of that kind. set_location (virtual, above) changes it.
    DEV_ELEMENT_ENUM get_location_element() const { return static_cast<DEV_ELEMENT_ENUM>(m_location_element); }
    unsigned get_location_index() const { return m_location_index; }
    // The early-placement coordinates (negative: none).
    float get_location_x() const { return m_location_x; }
    float get_location_y() const { return m_location_y; }
    // Empties *res, then appends the location assignments of the outputs'
    // names (slot order) and, when the atom's name is unique, of its own
    // name; returns the count.
    unsigned get_all_location_opt(std::vector<const HDB_LOCATION_OPTION*>* res);

    // ============================================================ configurable-object set-up
    // Stores the two fixed counts and grows the arrays to them (0 leaves an
    // array unchanged).
    void cga_init(unsigned input_count, unsigned output_count);

    // ============================================================ device
    bool is_peripheral() const;
    static bool is_peripheral(CDB_ATOM_TYPE type);
    static DEV_FAMILY_ENUM get_device_family();
    static void set_device_family(DEV_FAMILY_ENUM family);
    static DEV_PART_ENUM get_dev_part_enum();
    static void set_dev_part_enum(DEV_PART_ENUM part);
    void set_routing_element(CDB_RE_NODE* re_node);
    CDB_RE_NODE* get_routing_element() const;
    CDB_LUTMASK get_lutmask_at_port(DB_OUTPUT_PORT_TYPE type);

    // ============================================================ traits
    using DTRAIT::BASIC_ENABLE<CDB_ATOM_NODE>::reset_trait_values;
    using DTRAIT::BASIC_ENABLE<CDB_ATOM_NODE>::bulk_reset_trait_values;
    using DTRAIT::BASIC_ENABLE<CDB_ATOM_NODE>::has_trait_flag;

    // ============================================================ A2C annotations (cdb_atom_a2c.h)
    // Metadata: a value per supported BCM command key; a null value removes.
    void set_a2c_metadata(KSYM key, KSYM value);
    void delete_a2c_metadata(KSYM key);
    void delete_a2c_metadata();
    KSYM get_a2c_metadata(KSYM key) const;
    std::vector<std::pair<KSYM, KSYM>> get_a2c_metadata() const;
    // Lutmasks: a 64-bit mask per non-null key symbol.
    void set_a2c_lutmask(KSYM key, unsigned long long mask);
    bool get_a2c_lutmask(KSYM key, unsigned long long& mask) const;
    void delete_a2c_lutmask(KSYM key);
    void delete_a2c_lutmask();
    std::vector<std::pair<KSYM, unsigned long long>> get_a2c_lutmask() const;
    // The number of metadata and lutmask values the atom holds, and the
    // number of its terminals with a non-empty A2C mapping.
    std::uint32_t get_num_a2c_constraints() const;
    std::uint32_t get_num_a2c_port_constraints() const;

  private:
    friend class CDB_ATOM_NETLIST;
    friend class CDB_ATOM_ITERM;
    friend class CDB_ATOM_OTERM;
    friend class CDB_ATOM_VALID_ITERM_ITER;
    friend class CDB_ATOM_VALID_OTERM_ITER;
    friend class CDB_ATOM_ALLOW_ID_MANIPULATION;
    friend class CDB_ATOM_DUMP_WALK;
    friend class CDB_ATOM_PDB_READ_GUARD;

    // Grows the input (output) array to `size` null-filled slots, reserving
    // exactly that capacity.
    void grow_input_array(unsigned size);
    void grow_output_array(unsigned size);
    void erase_input_slot(unsigned position);
    void erase_output_slot(unsigned position);

    // Raises the next-id counter to `id` when it is below; never lowers it.
    static void raise_next_id(CDB_ATOM_ID id);

  public:
    // The atom class's persistence entry (registered by the atom persistence).
    static const PDB_ABSTRACT_CLASS_THUNK<CDB_ATOM_NODE> s_thunk;
    // The stored form of the atom part, both directions (cdb_atom_pdb.cpp);
    // atom classes store it first, as their base part.
    void operator<<(PDB_SEGMENT_TEMPLATE<PDB_CDB_SEG_BASE>& segment);

  private:
    static CDB_ATOM_ID s_next_id;
    static DEV_FAMILY_ENUM s_dev_family;
    static DEV_PART_ENUM s_dev_part;

    unsigned m_wysiwyg : 1;
    unsigned m_user_lcell : 1;
    unsigned m_is_signal_probe_sink : 1;
    unsigned m_user_inserted : 1;
    unsigned m_powers_up : 1;
    unsigned m_pci_io : 1;
    unsigned m_slow_slew_rate : 1;
    unsigned m_turbo : 1;
    unsigned m_tmp_name : 1;
    unsigned m_atom_info : 1;
    CDB_ATOM_ID m_id;
    std::uint32_t m_name_id;
    std::uint32_t m_location_index;
    float m_location_x;
    float m_location_y;
    std::uint16_t m_location_element;
    CDB_ATOM_NETLIST* m_netlist;
    // Copied with the atom's data by cloning; not persisted, read by nobody
    // in this library.
    std::uint64_t m_reserved;
    std::uint16_t m_fixed_input_count;
    std::uint16_t m_fixed_output_count;
    std::uint32_t m_flags;
    GATE_LIST m_gate_list;
    ATOM_BITS m_atom_bits;
    std::uint32_t m_num_a2c_constraints;
    std::uint32_t m_num_a2c_port_constraints;
    bool m_is_virtual;
    // Set and cleared again by the check of a netlist read from an archive
    // (it marks each atom met in the netlist's list); false otherwise.
    bool m_read_guard_mark = false;
    KTL_SMALL_VECTOR<CDB_ATOM_ITERM*> m_fanin;
    KTL_SMALL_VECTOR<CDB_ATOM_OTERM*> m_fanout;
};
