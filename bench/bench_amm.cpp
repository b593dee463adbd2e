// The atom modification manager: what building the rule flags and deciding
// from them cost.
//
// N = --size (default 1000000) atoms shaped like the synthetic atom design
// (three quarters 4-input logic cells, one quarter registers, every input
// driven by an earlier atom), as atoms that answer the logic-cell and
// register questions. Each benchmark times its loop against a lower bound
// measured in the same iteration and reports the ratio:
//   - BM_amm_build: build_atom_mod_info without the timing netlist (the
//     netlist passes and the two parallel assignment passes) against one
//     walk of the atoms' output terminals that stores one flag word each;
//   - BM_amm_decide: 10 * N atom decisions (operation 10, no messages)
//     against reading the stored flag word of each atom's output terminal.
#include <chrono>
#include <cstdint>
#include <memory>
#include <vector>

#include "bench/bench_atom_design.h"
#include "bench/dd_bench.h"
#include "db/amm/amm_atom_mod_manager_impl.h"
#include "db/amm/amm_drl.h"
#include "platform/hdb/hdb_namespace.h"
#include "platform/msg/msg.h"

namespace {

using CLOCK = std::chrono::steady_clock;

// A bench atom that answers the kind questions the rule passes ask.
class AMM_BENCH_ATOM final : public cdb_atom_test::TEST_ATOM {
  public:
    explicit AMM_BENCH_ATOM(bool reg)
        : TEST_ATOM(reg ? CDB_ATOM_WYVERNEL_FF_ENUM : CDB_ATOM_WYVERNEL_LCELL_COMB_ENUM, bench_atom::INPUTS_PER_ATOM, 1,
                    cdb_atom_test::TEST_ATOM_KIND::BARE),
          m_reg(reg) {}
    bool is_lcell_comb() const override { return !m_reg; }
    bool is_ff() const override { return m_reg; }
    bool is_oterm_registered(const CDB_ATOM_OTERM*) const override { return m_reg; }

  private:
    bool m_reg;
};

struct BENCH_DESIGN {
    std::size_t n = 0;
    std::unique_ptr<HDB_NAMESPACE> ns{HDB_NAMESPACE::create("rev", "top")};
    CDB_ATOM_NETLIST netlist;
    std::vector<CDB_ATOM_NODE*> atoms;
    AMM_ATOM_MOD_MANAGER_IMPL* amm = nullptr;

    BENCH_DESIGN() {
        msg_set_stderr_echo(false);
        n = dd_bench_size(1000000);
        netlist.set_namespace(ns.get());
        std::uint64_t rng = 1;
        for (std::size_t i = 0; i < n; ++i) {
            const bool reg = bench_atom::is_register(i);
            auto* atom = new AMM_BENCH_ATOM(reg);
            netlist.add_node(atom);
            CDB_ATOM_OTERM* oterm = atom->create_output_term(reg ? DB_OPORT_REGOUT : DB_OPORT_COMBOUT);
            atom->set_unordered_output_term(oterm, 0);
            const DB_INPUT_PORT_TYPE* types = reg ? bench_atom::FF_INPUTS : bench_atom::LUT_INPUTS;
            for (unsigned k = 0; k < bench_atom::INPUTS_PER_ATOM; ++k) {
                CDB_ATOM_ITERM* iterm = atom->create_input_term(types[k]);
                iterm->set_usage_as(types[k]);
                atom->set_ordered_input_term(iterm, k);
                if (i == 0) {
                    iterm->set_vcc();
                } else {
                    atoms[bench_atom::source_of(i, k, rng)]->get_output_term(0)->insert_fanout(iterm);
                }
            }
            atoms.push_back(atom);
        }
        amm = static_cast<AMM_ATOM_MOD_MANAGER_IMPL*>(amm_create(AMM_FLOW_GENERAL, &netlist));
        amm->build_atom_mod_info(false);
    }
    ~BENCH_DESIGN() { amm_destroy(); }
};

BENCH_DESIGN& design() {
    static BENCH_DESIGN s_design;
    return s_design;
}

template <typename FN>
double timed(FN&& fn) {
    const CLOCK::time_point start = CLOCK::now();
    fn();
    return std::chrono::duration<double>(CLOCK::now() - start).count();
}

void BM_amm_build(benchmark::State& state) {
    BENCH_DESIGN& d = design();
    double build = 0.0, bound = 0.0;
    for (auto _ : state) {
        const double b = timed([&] {
            d.amm->destroy_atom_mod_info();
            d.amm->build_atom_mod_info(false);
        });
        bound += timed([&] {
            AMM_ATOM_MOD_DB::OTERM_TABLE table;
            AMM_FLAGS flag;
            flag.set(AMM_FLAG_UNSUPPORTED_ATOM);
            for (const CDB_ATOM_NODE* atom : d.netlist.nodes(CDB_TRAVERSE::RAW)) {
                for (const CDB_ATOM_OTERM* oterm : atom->coterms())
                    table[AMM_ATOM_MOD_MANAGER_IMPL::oterm_key(oterm)] |= flag;
            }
            benchmark::DoNotOptimize(table.size());
        });
        build += b;
        state.SetIterationTime(b);
    }
    state.counters["ratio"] = build / bound;
    state.counters["ns_per_atom"] = 1e9 * build / static_cast<double>(state.iterations() * d.n);
}
BENCHMARK(BM_amm_build)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_amm_decide(benchmark::State& state) {
    BENCH_DESIGN& d = design();
    const std::size_t decisions = 10 * d.n;
    double decide = 0.0, bound = 0.0;
    for (auto _ : state) {
        const double t = timed([&] {
            std::size_t allowed = 0;
            for (std::size_t i = 0; i < decisions; ++i) {
                allowed += amm_atom_mod_allowed_for_op(d.atoms[i % d.n], e_AMM_ATOM_MOD_OPS(10), nullptr) ? 1 : 0;
            }
            benchmark::DoNotOptimize(allowed);
        });
        bound += timed([&] {
            unsigned long long any = 0;
            for (std::size_t i = 0; i < decisions; ++i) {
                any |= d.amm->get_atom_mod_result(d.atoms[i % d.n]->get_output_term(0)).get_word();
            }
            benchmark::DoNotOptimize(any);
        });
        decide += t;
        state.SetIterationTime(t);
    }
    state.counters["ratio"] = decide / bound;
    state.counters["ns_per_decision"] = 1e9 * decide / static_cast<double>(state.iterations() * decisions);
}
BENCHMARK(BM_amm_decide)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

DD_BENCH_MAIN();
