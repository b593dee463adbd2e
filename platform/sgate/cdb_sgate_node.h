// Synthesis gates: the gate-level netlist that implements an atom from inside.
//
// Model
// -----
// A gate (CDB_SGATE_NODE) has a type code, an ordered list of inputs
// (CDB_SGATE_ITERM; a slot may be empty) and an ordered list of outputs
// (CDB_SGATE_OTERM). The gate owns its terminals. A gate output heads the
// doubly linked list of the gate inputs it drives, in insertion order:
//
//     OTERM  first ---> ITERM <-> ITERM <-> ITERM <--- last
//
// A gate input is driven by one gate output, tied to a constant (connected
// without a source: VCC, or ground = VCC inverted), or unconnected; its
// inversion flag inverts what it receives. Gate outputs carry an inversion
// flag and an instance name; gates carry an instance name too.
//
// Gates and atoms
// ---------------
// A gate sits in at most one atom of the atom netlist (its containing
// atom), which owns it and deletes it. A gate input may stand for an input
// terminal of its atom (its parent input); an atom output terminal names the
// gate output it stands for itself. This library does not link the atom
// netlist: set_containing_atom tells the atom through the installed atom
// interface (cdb_sgate_atom_interface.h) to add the gate to its gate list
// and the former atom to drop it, and cdb_is_parent_connected asks it about
// the parent input. Deleting a gate does not tell its atom: the atom deletes
// its gates itself.
//
//     CDB_SGATE_NODE* lut = new CDB_SGATE_NODE(CDB_SGATE_TYPE_GENERIC, 2, 1);
//     CDB_SGATE_NODE* reg = new CDB_SGATE_NODE(CDB_SGATE_TYPE_REGISTER, 1, 1);
//     reg->get_input(0)->insert_fanin(lut->get_output(0));   // lut drives reg
//     lut->get_input(1)->set_gnd();                           // a tie-off
//     lut->set_containing_atom(atom);                         // atom now owns lut
//
// Cloning: clone() makes a gate of the same type with the same slots (an
// empty input slot stays empty), output inversions, CAM flag word and bit
// set, with unconnected, non-inverted inputs and without names, marks,
// containing atom or parent inputs; the caller copies what it needs and
// records the result as the original's clone (set_clone) while it copies a
// group of gates and their inner connections.
//
// Errors: a failed check of the caller's use (a terminal position out of
// range, an unknown clone type) is an internal error, module "SGATE".
// Threads: nothing locks; a gate and its terminals belong to one thread at
// a time.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/hdb/hdb_fwd.h"
#include "platform/pdb/pdb_fwd.h"

class MEM_SEGMENT;
class CDB_ATOM_NODE;
class CDB_ATOM_ITERM;
class CDB_SGATE_NODE;
class CDB_SGATE_ITERM;
class CDB_SGATE_OTERM;

// Gate type codes that callers tell apart (any other value is a gate of no
// special kind).
enum CDB_SGATE_TYPE : std::uint32_t {
    CDB_SGATE_TYPE_GENERIC = 0,
    CDB_SGATE_TYPE_REGISTER = 2,         // a register
    CDB_SGATE_TYPE_BUFFER = 3,           // passes its single input on
    CDB_SGATE_TYPE_SELECTED_SOURCE = 4,  // the gate a select gate picks among its inputs
    CDB_SGATE_TYPE_WYSIWYG = 6,          // a primitive with a bit set of its settings
    CDB_SGATE_TYPE_CAM = 14,             // a CAM register with a flag word
    CDB_SGATE_TYPE_PASS = 24,            // passes its first input to its first output
    CDB_SGATE_TYPE_SELECT = 25,          // selects one of its inputs
};

// Bit 7 of the flag word of a CAM gate: the match-found output is registered.
inline constexpr std::uint32_t CDB_CAM_REG_MATCH_FOUND = 0x80;

// ---------------------------------------------------------------- gate input
class CDB_SGATE_ITERM {
  public:
    // The state a gate input is left in when it loses its source.
    enum CONNECT_STATE : std::int32_t {
        CONNECT_STATE_GND = 0,
        CONNECT_STATE_VCC = 1,
        CONNECT_STATE_UNCONNECTED = 2,
    };

    // An unconnected input of `node` (a gate creates its own with add_input).
    explicit CDB_SGATE_ITERM(CDB_SGATE_NODE* node = nullptr) : m_node(node) {}
    // Leaves its source's fanout list.
    ~CDB_SGATE_ITERM();
    CDB_SGATE_ITERM(const CDB_SGATE_ITERM&) = delete;
    CDB_SGATE_ITERM& operator=(const CDB_SGATE_ITERM&) = delete;

    CDB_SGATE_NODE* get_node() const { return m_node; }

    // The atom input terminal this input stands for (not owned), or null.
    CDB_ATOM_ITERM* get_parent_input() const { return m_parent_input; }
    void set_parent_input(CDB_ATOM_ITERM* parent) { m_parent_input = parent; }
    // Whether the parent input counts as connected in the atom netlist (its
    // non-raw connection test, through the atom interface); false without a
    // parent input or without an installed interface.
    bool cdb_is_parent_connected() const;

    // ---- connection
    bool is_connected() const { return m_connected; }
    bool is_inverted() const { return m_invert; }
    // The driving gate output; null for a constant or an unconnected input.
    CDB_SGATE_OTERM* get_source() const { return m_source; }
    // The next member of the source's fanout list.
    CDB_SGATE_ITERM* get_next_fanout() const { return m_next_fanout; }
    // Connects to `source` at the tail of its fanout list, leaving a former
    // source first; false (and nothing changed) for null.
    bool insert_fanin(CDB_SGATE_OTERM* source);
    // Leaves the source (if any) and then takes `state`: tied to ground, to
    // VCC, or unconnected (the inversion is then kept).
    void disconnect_from_source(CONNECT_STATE state);
    void set_vcc();
    void set_gnd();

    // ---- inversion
    // Toggles; returns the new state.
    bool invert();
    void clear_invert() { m_invert = false; }

    // ---- scratch flags of callers
    std::uint32_t get_flags() const { return m_flags; }
    void set_flags(std::uint32_t mask) { m_flags |= mask; }
    void clear_flags(std::uint32_t mask) { m_flags &= ~mask; }

    // ---- persistence (cdb_sgate_pdb.h)
    void operator<<(PDB_SEGMENT_TEMPLATE<PDB_CDB_SEG_BASE>& segment);
    static const PDB_CLASS_THUNK<CDB_SGATE_ITERM> s_thunk;

  private:
    friend class CDB_SGATE_OTERM;

    CDB_SGATE_NODE* m_node;
    CDB_ATOM_ITERM* m_parent_input = nullptr;
    CDB_SGATE_OTERM* m_source = nullptr;
    CDB_SGATE_ITERM* m_prev_fanout = nullptr;
    CDB_SGATE_ITERM* m_next_fanout = nullptr;
    std::uint32_t m_flags = 0;
    bool m_connected = false;
    bool m_invert = false;
};

// ---------------------------------------------------------------- gate output
class CDB_SGATE_OTERM {
  public:
    // An output of `node` without fanout (a gate creates its own with add_output).
    explicit CDB_SGATE_OTERM(CDB_SGATE_NODE* node = nullptr) : m_node(node) {}
    // Leaves every member of its fanout list unconnected.
    ~CDB_SGATE_OTERM();
    CDB_SGATE_OTERM(const CDB_SGATE_OTERM&) = delete;
    CDB_SGATE_OTERM& operator=(const CDB_SGATE_OTERM&) = delete;

    CDB_SGATE_NODE* get_node() const { return m_node; }
    // The position among its gate's outputs; an output that is not one of
    // its gate's outputs is an internal error.
    unsigned get_port_index() const;

    // ---- fanout list
    CDB_SGATE_ITERM* get_first_fanout() const { return m_first_fanout; }
    CDB_SGATE_ITERM* get_last_fanout() const { return m_last_fanout; }

    // ---- inversion
    bool is_inverted() const { return m_invert; }
    bool invert();
    void clear_invert() { m_invert = false; }

    // ---- names (the name is not owned)
    HDB_INSTANCE_NAME* get_instance_name() const { return m_name; }
    void set_instance_name(HDB_INSTANCE_NAME* name) { m_name = name; }
    // The name's short path; "" without a name.
    std::string get_string_hpath() const;
    // Whether this output carries its own temporary-name mark.
    bool has_temporary_name() const { return m_tmp_name; }
    void set_temporary_name(bool value) { m_tmp_name = value; }

    // ---- the timing node standing for this output (not stored; -1: none)
    int get_tdb_node_id() const { return m_tdb_node_id; }
    void set_tdb_node_id(int id) { m_tdb_node_id = id; }

    // ---- scratch flags of callers
    std::uint32_t get_flags() const { return m_flags; }
    void set_flags(std::uint32_t mask) { m_flags |= mask; }
    void clear_flags(std::uint32_t mask) { m_flags &= ~mask; }

    // ---- persistence (cdb_sgate_pdb.h)
    void operator<<(PDB_SEGMENT_TEMPLATE<PDB_CDB_SEG_BASE>& segment);
    static const PDB_CLASS_THUNK<CDB_SGATE_OTERM> s_thunk;

  private:
    friend class CDB_SGATE_ITERM;

    // Unlinks `member` (whose source this is) and leaves it without source.
    void unlink(CDB_SGATE_ITERM* member);

    CDB_SGATE_NODE* m_node;
    CDB_SGATE_ITERM* m_first_fanout = nullptr;
    CDB_SGATE_ITERM* m_last_fanout = nullptr;
    HDB_INSTANCE_NAME* m_name = nullptr;
    std::uint32_t m_flags = 0;
    int m_tdb_node_id = -1;
    bool m_invert = false;
    bool m_tmp_name = false;
};

// ---------------------------------------------------------------- gate
class CDB_SGATE_NODE {
  public:
    // How clone() copies a gate; the only kind: the gate's slots without
    // their connections.
    enum CLONE_TYPE : std::int32_t { CLONE_TYPE_PORTS_UNCONNECTED = 2 };

    // Marks in the flag word that a copy of a gate carries over.
    static constexpr std::uint32_t MARK_BIT_28 = 1u << 28;
    static constexpr std::uint32_t MARK_BIT_29 = 1u << 29;

    // A generic gate without terminals.
    CDB_SGATE_NODE() = default;
    // A gate of `type` with `input_count` inputs and `output_count` outputs.
    explicit CDB_SGATE_NODE(std::uint32_t type, unsigned input_count = 0, unsigned output_count = 0);
    // Deletes its terminals (their connections are undone); the containing
    // atom is not told.
    virtual ~CDB_SGATE_NODE();
    // ---- persistence (cdb_sgate_pdb.h): a gate is stored as its own class
    virtual void serialize(PDB_SEGMENT& segment);
    virtual const PDB_VIRTUAL_THUNK_INFO* pdb_thunk_info() const;
    virtual const void* pdb_this_ptr() const;
    void operator<<(PDB_SEGMENT_TEMPLATE<PDB_CDB_SEG_BASE>& segment);
    static const PDB_CLASS_THUNK<CDB_SGATE_NODE> s_thunk;

    CDB_SGATE_NODE(const CDB_SGATE_NODE&) = delete;
    CDB_SGATE_NODE& operator=(const CDB_SGATE_NODE&) = delete;

    std::uint32_t get_type() const { return m_type; }

    // ---- the atom the gate sits in (not owned), or null
    CDB_ATOM_NODE* get_containing_atom() const { return m_containing_atom; }
    // Moves the gate to `atom`: through the atom interface, the former atom
    // drops it from its gate list and `atom` adds it to its own. Nothing
    // happens when `atom` is the current one; without an installed
    // interface only the link changes.
    void set_containing_atom(CDB_ATOM_NODE* atom);

    // ---- names (the name is not owned)
    HDB_INSTANCE_NAME* get_instance_name() const { return m_name; }
    void set_instance_name(HDB_INSTANCE_NAME* name) { m_name = name; }
    // The name's short path; "" without a name.
    std::string get_string_hpath() const;
    bool has_temporary_name() const { return m_tmp_name; }
    void set_temporary_name(bool value) { m_tmp_name = value; }

    // ---- terminals
    unsigned get_input_count() const { return static_cast<unsigned>(m_inputs.size()); }
    unsigned get_output_count() const { return static_cast<unsigned>(m_outputs.size()); }
    // The terminal at `position` (an input slot may be empty); a position at
    // or beyond the count is an internal error.
    CDB_SGATE_ITERM* get_input(unsigned position) const;
    CDB_SGATE_OTERM* get_output(unsigned position) const;
    // Appends a new terminal and returns it.
    CDB_SGATE_ITERM* add_input();
    CDB_SGATE_OTERM* add_output();
    // Deletes the input at `position`, leaving its slot empty.
    void remove_input(unsigned position);
    // The input of a gate with exactly one input slot; null otherwise.
    CDB_SGATE_ITERM* get_single_iterm() const;

    // ---- copies
    // A new gate like this one (see the header comment) in *result; the
    // segment is not used. Kinds other than CLONE_TYPE_PORTS_UNCONNECTED are
    // an internal error.
    virtual void clone(MEM_SEGMENT* segment, CDB_SGATE_NODE** result, CLONE_TYPE clone_type) const;
    // The gate most recently cloned from this one, as recorded by the copier.
    CDB_SGATE_NODE* get_clone() const { return m_clone; }
    void set_clone(CDB_SGATE_NODE* clone) { m_clone = clone; }

    // ---- flag word (scratch flags of callers and the two copy marks)
    std::uint32_t get_flags() const { return m_flags; }
    void set_flags(std::uint32_t mask) { m_flags |= mask; }
    void clear_flags(std::uint32_t mask) { m_flags &= ~mask; }

    // ---- settings of particular gate types
    // The flag word of a CAM gate (CDB_SGATE_TYPE_CAM).
    std::uint32_t get_cam_flag() const { return m_cam_flag; }
    void set_cam_flag(std::uint32_t flag) { m_cam_flag = flag; }
    // The bit set of a WYSIWYG gate (CDB_SGATE_TYPE_WYSIWYG), 32 bits a word.
    const std::vector<std::uint32_t>& get_bit_set() const { return m_bit_set; }
    void set_bit_set(std::vector<std::uint32_t> bits) { m_bit_set = std::move(bits); }

  private:
    std::uint32_t m_type = CDB_SGATE_TYPE_GENERIC;
    CDB_ATOM_NODE* m_containing_atom = nullptr;
    HDB_INSTANCE_NAME* m_name = nullptr;
    CDB_SGATE_NODE* m_clone = nullptr;
    std::vector<std::unique_ptr<CDB_SGATE_ITERM>> m_inputs;
    std::vector<std::unique_ptr<CDB_SGATE_OTERM>> m_outputs;
    std::vector<std::uint32_t> m_bit_set;
    std::uint32_t m_flags = 0;
    std::uint32_t m_cam_flag = 0;
    bool m_tmp_name = false;
};
