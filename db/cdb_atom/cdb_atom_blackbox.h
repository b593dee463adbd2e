// CDB_ATOM_BLACKBOX: the hierarchical atom, an instance of a block whose
// contents are either not held at all or held in a child netlist.
//
// A blackbox has a table of named ports, each with at most one input and at
// most one output terminal of the blackbox itself. The names are kept sorted
// (byte order), so port i is found by halving the name vector; a terminal's
// port index comes from two hash maps built lazily on the first query after
// a port change.
//
// The child netlist is linked, never owned: destroying the blackbox leaves it
// alone, and removing the blackbox from its netlist (or destroying that
// netlist) only unlinks it. The code that created a child netlist deletes it.
//
//     auto* bb = new CDB_ATOM_BLACKBOX(name);
//     netlist.add_node(bb);
//     CDB_ATOM_ITERM* a = bb->create_input_term(DB_IPORT_DATAIN);
//     bb->set_port_by_name("a", a, nullptr);
//     bb->set_child_netlist(&child);   // child.get_parent_blackbox() == bb
//     bb->get_index(a);                // 0
#pragma once

#include <cstdint>
#include <string>
#include <tuple>
#include <unordered_map>
#include <vector>

#include "db/cdb_atom/cdb_atom_netlist.h"
#include "db/cdb_atom/cdb_atom_port_base.h"

class CDB_ATOM_BLACKBOX : public CDB_ATOM_PORT_BASE {
  public:
    using PARAMETER = std::tuple<std::string, std::string, std::string>;
    using PARAMETER_VECTOR = std::vector<PARAMETER>;

    static constexpr CDB_ATOM_TYPE ATOM_TYPE = CDB_ATOM_BLACKBOX_ENUM;
    static constexpr CDB_ATOM_BASIC_TYPE BASIC_TYPE = CDB_ATOM_BASIC_BLACKBOX_ENUM;
    // Atom bit 49 only.
    static const ATOM_BITS CDB_ATOM_BLACKBOX_LEGAL_BITS;

    // A blackbox with a fresh id and no ports, block name, parameters or
    // child netlist; fires NODE_CREATED.
    explicit CDB_ATOM_BLACKBOX(HDB_INSTANCE_NAME* name);
    CDB_ATOM_BLACKBOX();
    // Fires NODE_DELETED; does not touch the child netlist.
    ~CDB_ATOM_BLACKBOX() override;

    // A new, default-constructed blackbox in zero-filled storage; the caller
    // owns it (release with delete).
    static CDB_ATOM_BLACKBOX* create_node();

    // ---- ports
    std::uint32_t num_ports() const;
    // Stores port `index`'s name and terminals into the non-null outputs;
    // `index` must be below num_ports().
    void get_port_by_index(unsigned index, const char** name, CDB_ATOM_ITERM** iterm, CDB_ATOM_OTERM** oterm) const;
    // The lower-bound position of `name` in the sorted names; true when that
    // position holds exactly `name`.
    bool search_index(const char* name, int* index) const;
    // The terminals of port `name`, or null in each given output when there
    // is no such port. At least one output must be given.
    void get_port_by_name(const char* name, CDB_ATOM_ITERM** iterm, CDB_ATOM_OTERM** oterm) const;
    // Creates or replaces port `name`. The terminals (either may be null)
    // must have been created on this blackbox. A replaced non-null terminal
    // is removed from the atom and destroyed; a null one leaves the old
    // terminal on the atom and only clears the port entry.
    void set_port_by_name(const char* name, CDB_ATOM_ITERM* iterm, CDB_ATOM_OTERM* oterm);
    // The port index of one of this blackbox's port terminals.
    unsigned get_index(const CDB_ATOM_ITERM* iterm) const;
    unsigned get_index(const CDB_ATOM_OTERM* oterm) const;
    // Builds the terminal-to-index maps when they are empty.
    void update_term_indices() const;

    // ---- block, parameters, hierarchy
    const char* get_block_name() const { return m_block_name; }
    void set_block_name(const char* name);
    PARAMETER_VECTOR& get_parameter_vector() { return m_parameter_vector; }
    // Appends (first, second, third) unless first or second is empty.
    void set_parameter(std::string& first, std::string& second, std::string& third);
    CDB_ATOM_NETLIST* get_child_netlist() { return m_child_netlist; }
    const CDB_ATOM_NETLIST* get_child_netlist() const { return m_child_netlist; }
    // Links `netlist` (or unlinks the current child with null). A netlist
    // that is under another blackbox is taken from it. Linking needs this
    // blackbox to be in an owning netlist.
    void set_child_netlist(CDB_ATOM_NETLIST* netlist);

    // ---- the atom interface
    void serialize(PDB_SEGMENT& segment) override;
    const PDB_VIRTUAL_THUNK_INFO* pdb_thunk_info() const override;
    const void* pdb_this_ptr() const override;
    void clone_node(MEM_SEGMENT* segment, CDB_ATOM_NODE** result, CDB_NET_NODE::CLONE_TYPE clone_type) override;
    DB_INPUT_PORT_TYPE get_wysiwyg_input_type(DB_INPUT_PORT_TYPE type) override;
    DB_OUTPUT_PORT_TYPE get_wysiwyg_output_type(DB_OUTPUT_PORT_TYPE type) override;
    bool is_box() const override;
    CDB_WYSIWYG_TYPE get_wysiwyg_type() const override;
    CDB_ATOM_BLACKBOX* cast_to_blackbox() override;
    const CDB_ATOM_BLACKBOX* cast_to_blackbox() const override;
    CDB_ATOM_TYPE get_atom_type() const override;
    CDB_ATOM_BASIC_TYPE get_basic_type() const override;
    // The first output slot (which may be null), or null without slots.
    CDB_ATOM_OTERM* get_preferred_oterm() override;
    void dump_node(std::ostream& os) const override;
    void dump_expr(std::ostream& os, int depth) const override;
    void accept_visitor(CDB_ATOM_VISITOR* visitor) override;
    const ATOM_BITS& get_legal_bits() const override;

    // ---- added by the class
    // The base atom's clone set-up, then the block name. Ports and
    // parameters are not copied; a blackbox with a child netlist cannot be
    // cloned.
    virtual void initialize_clone(MEM_SEGMENT* segment, CDB_ATOM_BLACKBOX* clone, CDB_NET_NODE::CLONE_TYPE clone_type);
    using CDB_ATOM_NODE::initialize_clone;

    // The class's persistence entry (registered by the atom persistence).
    static const PDB_CLASS_THUNK<CDB_ATOM_BLACKBOX> s_thunk;
    // The stored form: the atom part, then the ports, block name and
    // parameters (cdb_atom_pdb.cpp). The child netlist is not stored.
    void operator<<(PDB_SEGMENT_TEMPLATE<PDB_CDB_SEG_BASE>& segment);

  private:
    // The persistence's read guard checks and releases the port tables.
    friend class CDB_ATOM_PDB_READ_GUARD;

    struct TERM_HASH {
        std::size_t operator()(const void* term) const { return reinterpret_cast<std::uintptr_t>(term); }
    };
    using ITERM_INDEX_MAP = std::unordered_map<const CDB_ATOM_ITERM*, unsigned, TERM_HASH>;
    using OTERM_INDEX_MAP = std::unordered_map<const CDB_ATOM_OTERM*, unsigned, TERM_HASH>;

    void clear_term_indices();
    // Fires NODE_CREATED; releases the constructor's mutex when an observer throws.
    void announce_creation();

    std::vector<CDB_ATOM_ITERM*> m_input_port_vec;
    std::vector<CDB_ATOM_OTERM*> m_output_port_vec;
    std::vector<std::string> m_port_name_vec;
    char* m_block_name = nullptr;
    PARAMETER_VECTOR m_parameter_vector;
    CDB_ATOM_NETLIST* m_child_netlist = nullptr;
    THR_MUTEX* m_term_index_mutex = nullptr;
    mutable ITERM_INDEX_MAP m_iterm_to_index;
    mutable OTERM_INDEX_MAP m_oterm_to_index;
};
