// The post-fit checker: proves after fitting that the fitter respected the
// manager's rule flags.
//
// Model
// -----
// Before the fitter edits the atom netlist, build_dont_touch_sets records
// what must hold afterwards: the output terminals the manager forbids to
// remove (operation AMM_OP_DEBUG_REMOVE), those it forbids to duplicate
// (AMM_OP_DEBUG_DUPLICATE), and the synchronizer chains that timing analysis
// reports (head register's atom id -> the atom ids of the chain, head
// included; only on families that support the check). The record holds no
// pointer into the netlist: a terminal is kept in canonical form (atom id,
// port type, literal index), a chain as atom ids.
//
// After fitting, verify_dont_touch resolves the record again through a map
// from atom id to atom (built for the one call): every preserved terminal
// must still exist, no non-duplicable terminal may have a duplicate (the
// netlist's created-from records), and every chain reported now must hold
// every register of the chain recorded under its head. Findings are debug
// lines; a failed verification is an internal error that tells how to
// switch it off, unless amm_post_fit_checker_ignore_failures was on when the
// checker was made.
//
//     checker.build_dont_touch_sets(netlist);     // before fitting
//     ...                                         // the fitter edits
//     checker.verify_dont_touch(netlist);         // after fitting
//
// The manager owns its checker; the checker owns no atom. One thread.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "db/amm/amm_fwd.h"
#include "db/cdb_atom/cdb_atom_fwd.h"
#include "platform/dev/dev_fwd.h"

// An output terminal named by values that survive edits of the netlist.
// Ordered from the largest atom id down, then the larger port type, then the
// larger literal index.
class AMM_CANONICAL_OTERM {
  public:
    // Internal errors "oterm" (null) and "oterm->get_my_node()" (no atom).
    explicit AMM_CANONICAL_OTERM(const CDB_ATOM_OTERM* oterm);
    AMM_CANONICAL_OTERM(int atom_id, DB_OUTPUT_PORT_TYPE port_type, std::uint16_t literal_index)
        : m_atom_id(atom_id), m_port_type(port_type), m_literal_index(literal_index) {}

    bool operator<(const AMM_CANONICAL_OTERM& other) const;
    bool operator==(const AMM_CANONICAL_OTERM& other) const;

    int m_atom_id;
    DB_OUTPUT_PORT_TYPE m_port_type;
    std::uint16_t m_literal_index;
};

class AMM_POST_FIT_CHECKER {
  public:
    // Reads amm_post_fit_checker_dump_verified_atoms and
    // amm_post_fit_checker_ignore_failures; internal error "amm" for null.
    explicit AMM_POST_FIT_CHECKER(AMM_ATOM_MOD_MANAGER* amm);
    ~AMM_POST_FIT_CHECKER();
    AMM_POST_FIT_CHECKER(const AMM_POST_FIT_CHECKER&) = delete;
    AMM_POST_FIT_CHECKER& operator=(const AMM_POST_FIT_CHECKER&) = delete;

    // ---- the record (builds the manager's flags first when they are not loaded)
    void build_dont_touch_sets(CDB_ATOM_NETLIST* netlist);
    void add_oterm_to_dont_touch_sets(CDB_ATOM_OTERM* oterm);
    void dump_dont_touch_sets() const;

    // ---- the verification
    void verify_dont_touch(CDB_ATOM_NETLIST* netlist);
    bool verify_preserved_oterms();
    bool verify_duplicated_oterms(CDB_ATOM_NETLIST* netlist);
    bool verify_synchronizer_chains();
    bool verify_chain(int head, std::set<int> chain);

    // ---- helpers
    void build_node_id_map(CDB_ATOM_NETLIST* netlist);
    void destroy_node_id_map();
    // The atom and terminal the canonical value names now; false when either is gone.
    bool resolve_canonical_oterm(AMM_CANONICAL_OTERM canonical, CDB_ATOM_NODE** node, CDB_ATOM_OTERM** oterm);
    // The short hierarchical path of the terminal's name (internal error "iname != 0" without one).
    std::string get_oterm_name(CDB_ATOM_OTERM* oterm);

    // ---- read by tests
    const std::set<AMM_CANONICAL_OTERM>& get_preserved_oterms() const { return m_preserved_oterms; }
    const std::set<AMM_CANONICAL_OTERM>& get_non_duplicable_oterms() const { return m_non_duplicable_oterms; }
    const std::map<int, std::set<int>>& get_synchronizer_chains() const { return m_synchronizer_chains; }

  private:
    // The chains of the accessories object's current synchronizer list, in
    // list order: `finished(head, chain)` for each. Entries before the first
    // head belong to no chain.
    template <typename FINISHED>
    void for_each_current_chain(FINISHED&& finished);
    // "(id[port].index)name" of a terminal with an atom.
    std::string describe(CDB_ATOM_OTERM* oterm, const char* no_atom_condition);

    AMM_ATOM_MOD_MANAGER* m_amm = nullptr;
    bool m_stop_on_failure = true;
    bool m_dump_verified_atoms = false;
    std::vector<CDB_ATOM_NODE*> m_node_id_map;
    std::set<AMM_CANONICAL_OTERM> m_preserved_oterms;
    std::set<AMM_CANONICAL_OTERM> m_non_duplicable_oterms;
    std::map<int, std::set<int>> m_synchronizer_chains;
};
