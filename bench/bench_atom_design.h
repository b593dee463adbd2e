// The synthetic design of the atom netlist benchmarks.
//
// N atoms: three quarters 4-input LUTs, one quarter registers with clock,
// data, enable and clear; every input is driven by an earlier atom (a
// register's clock by atom 0, one high-fanout net; the others by a
// pseudo-random earlier atom), atom 0's inputs are tied to VCC. The same
// seed gives the same design in every program and run.
//
//     std::unique_ptr<CDB_ATOM_NETLIST> netlist = bench_atom::build_netlist(n);
//     const double walk = bench_atom::best_walk_seconds(*netlist);   // the yardstick
//
// Rows that are reported as ratios divide their time per iteration by one
// plain LOCAL fanout walk of the same netlist (walk_netlist), measured in the
// same run, so that the figures compare across machines.
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "db/cdb_atom/cdb_atom_netlist.h"
#include "db/cdb_atom/test/cdb_atom_minimal_atom.h"

namespace bench_atom {

constexpr std::size_t DEFAULT_ATOMS = 1000000;
constexpr unsigned INPUTS_PER_ATOM = 4;

// The atoms of the design are the minimal stored test atom, bare (as a class
// the device database does not know), with four inputs and one output.
using BENCH_ATOM = cdb_atom_test::STORED_ATOM;
inline BENCH_ATOM* new_bench_atom(CDB_ATOM_TYPE type) {
    return new BENCH_ATOM(cdb_atom_test::TEST_ATOM_NEW{}, type, INPUTS_PER_ATOM, 1,
                          cdb_atom_test::TEST_ATOM_KIND::BARE);
}

inline constexpr DB_INPUT_PORT_TYPE LUT_INPUTS[INPUTS_PER_ATOM] = {DB_DATA_A, DB_DATA_B, DB_DATA_C, DB_DATA_D};
inline constexpr DB_INPUT_PORT_TYPE FF_INPUTS[INPUTS_PER_ATOM] = {DB_IPORT_CLK, DB_IPORT_DATAIN, DB_IPORT_ENA,
                                                                  DB_IPORT_ACLR};

inline bool is_register(std::size_t i) { return i % 4 == 3; }

// The source of input `k` of atom `i`: a register's clock is atom 0, every
// other input a pseudo-random earlier atom.
inline std::size_t source_of(std::size_t i, unsigned k, std::uint64_t& rng) {
    if (is_register(i) && k == 0) return 0;
    rng = rng * 6364136223846793005ull + 1442695040888963407ull;
    return static_cast<std::size_t>((rng >> 33) % i);
}

// Atom `i` of the design, added to `netlist` with its output in slot 0 and
// its four (unconnected) inputs in slots 0 to 3.
inline BENCH_ATOM* add_bench_atom(CDB_ATOM_NETLIST& netlist, std::size_t i, bool atom_info = false) {
    const bool reg = is_register(i);
    BENCH_ATOM* const atom = new_bench_atom(reg ? CDB_ATOM_WYVERNEL_FF_ENUM : CDB_ATOM_WYVERNEL_LCELL_COMB_ENUM);
    if (atom_info) atom->create_atom_info();
    netlist.add_node(atom);
    CDB_ATOM_OTERM* oterm = atom->create_output_term(reg ? DB_OPORT_REGOUT : DB_OPORT_COMBOUT);
    atom->set_unordered_output_term(oterm, 0);
    const DB_INPUT_PORT_TYPE* types = reg ? FF_INPUTS : LUT_INPUTS;
    for (unsigned k = 0; k < INPUTS_PER_ATOM; ++k) {
        CDB_ATOM_ITERM* iterm = atom->create_input_term(types[k]);
        iterm->set_usage_as(types[k]);
        atom->set_ordered_input_term(iterm, k);
    }
    return atom;
}

inline std::unique_ptr<CDB_ATOM_NETLIST> build_netlist(std::size_t n) {
    auto netlist = std::make_unique<CDB_ATOM_NETLIST>();
    std::vector<CDB_ATOM_OTERM*> outputs(n);
    std::uint64_t rng = 1;
    for (std::size_t i = 0; i < n; ++i) {
        BENCH_ATOM* const atom = add_bench_atom(*netlist, i);
        outputs[i] = atom->get_output_term(0);
        for (unsigned k = 0; k < INPUTS_PER_ATOM; ++k) {
            CDB_ATOM_ITERM* const iterm = atom->get_input_term(k);
            if (i == 0) {
                iterm->set_vcc();
            } else {
                outputs[source_of(i, k, rng)]->insert_fanout(iterm);
            }
        }
    }
    return netlist;
}

// Every fanout of every atom in the given style; the fanout count.
inline std::size_t walk_netlist(const CDB_ATOM_NETLIST& netlist, CDB_TRAVERSE style = CDB_TRAVERSE::LOCAL) {
    std::size_t fanouts = 0;
    for (const CDB_ATOM_NODE* atom : netlist.nodes(style)) {
        for (const CDB_ATOM_OTERM* oterm : atom->coterms()) {
            for (const CDB_ATOM_ITERM* sink : oterm->fanout(style)) {
                benchmark::DoNotOptimize(sink);
                ++fanouts;
            }
        }
    }
    return fanouts;
}

using CLOCK = std::chrono::steady_clock;

inline double seconds_since(CLOCK::time_point start) {
    return std::chrono::duration<double>(CLOCK::now() - start).count();
}

// One walk_netlist of `netlist`: the best of a few runs (never 0).
inline double best_walk_seconds(const CDB_ATOM_NETLIST& netlist) {
    double best = 1e30;
    for (int run = 0; run < 5; ++run) {
        const CLOCK::time_point start = CLOCK::now();
        benchmark::DoNotOptimize(walk_netlist(netlist));
        best = std::min(best, seconds_since(start));
    }
    return std::max(best, 1e-9);
}

}  // namespace bench_atom
