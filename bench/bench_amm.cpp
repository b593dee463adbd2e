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
//     against reading the stored flag word of each atom's output terminal;
//   - BM_amm_duplicate: the atom modification utility duplicates N / 10
//     atoms (each duplicate takes over the first fanout input of its
//     original), then update_atom_mod_lite_info refreshes the flags; both
//     against build_atom_mod_info on the same netlist in the same iteration.
//     The duplicates are removed again, untimed, after each iteration.
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "bench/bench_atom_design.h"
#include "bench/dd_bench.h"
#include "db/amm/amm_atom_mod_manager_impl.h"
#include "db/amm/amm_drl.h"
#include "db/cdb_atom/cdb_lutmask.h"
#include "platform/hdb/hdb_instance_name.h"
#include "platform/hdb/hdb_namespace.h"
#include "platform/msg/msg.h"

namespace {

using CLOCK = std::chrono::steady_clock;

// A bench atom that answers the kind questions the rule passes ask.
// It clones itself whole (terminals, usages, table), as duplication needs.
class AMM_BENCH_ATOM final : public cdb_atom_test::TEST_ATOM {
  public:
    explicit AMM_BENCH_ATOM(bool reg)
        : TEST_ATOM(reg ? CDB_ATOM_WYVERNEL_FF_ENUM : CDB_ATOM_WYVERNEL_LCELL_COMB_ENUM, bench_atom::INPUTS_PER_ATOM, 1,
                    cdb_atom_test::TEST_ATOM_KIND::BARE),
          m_reg(reg) {}
    bool is_lcell_comb() const override { return !m_reg; }
    bool is_ff() const override { return m_reg; }
    bool is_oterm_registered(const CDB_ATOM_OTERM*) const override { return m_reg; }
    unsigned short get_input_port_number(DB_INPUT_PORT_TYPE type) const override {
        const DB_INPUT_PORT_TYPE* types = m_reg ? bench_atom::FF_INPUTS : bench_atom::LUT_INPUTS;
        for (unsigned k = 0; k < bench_atom::INPUTS_PER_ATOM; ++k) {
            if (types[k] == type) return static_cast<unsigned short>(k);
        }
        return 65535;
    }
    bool implements(DB_OUTPUT_PORT_TYPE) const override { return true; }
    using TEST_ATOM::get_input_port_number;
    using TEST_ATOM::implements;
    CDB_ATOM_OTERM* get_preferred_oterm() override { return get_output_term(0); }
    void clone_node(MEM_SEGMENT* segment, CDB_ATOM_NODE** result, CDB_NET_NODE::CLONE_TYPE type) override {
        auto* clone = new AMM_BENCH_ATOM(m_reg);
        clone_atom_info(clone);
        initialize_clone(segment, clone, type);
        *result = clone;
    }
    CDB_LUTMASK get_lutmask() const override { return m_mask; }
    void set_sum_lutmask(const CDB_LUTMASK& mask, bool) override { m_mask = mask; }

  private:
    bool m_reg;
    CDB_LUTMASK m_mask;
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

// Every tenth atom, named so that its duplicate can be named after it.
const std::vector<CDB_ATOM_NODE*>& duplication_originals(BENCH_DESIGN& d) {
    static const std::vector<CDB_ATOM_NODE*> s_originals = [&] {
        std::vector<CDB_ATOM_NODE*> out;
        for (std::size_t i = 5; i < d.n; i += 10) {
            CDB_ATOM_NODE* atom = d.atoms[i];
            atom->create_atom_info();
            HDB_INSTANCE_NAME* name =
                HDB_INSTANCE_NAME::create_name(d.ns->get_action_pt_tree(), ("a" + std::to_string(i)).c_str(), 0, 0,
                                               d.ns->get_source_components(), false);
            atom->set_instance_name(name);
            atom->get_output_term(0)->set_instance_name(name);
            out.push_back(atom);
        }
        return out;
    }();
    return s_originals;
}

void BM_amm_duplicate(benchmark::State& state) {
    BENCH_DESIGN& d = design();
    const std::vector<CDB_ATOM_NODE*>& originals = duplication_originals(d);
    std::unique_ptr<AMM_ATOM_MOD_UTILITY> util(
        d.amm->create_atom_mod_utility(e_AMM_ALGORITHM_TYPE_ENUM(1), DEV_FAMILY_ENUM(1)));
    util->set_reason(e_AMM_ATOM_MOD_OPS(10), nullptr);
    double dup_time = 0.0, update_time = 0.0, build_time = 0.0;
    for (auto _ : state) {
        std::vector<std::pair<CDB_ATOM_NODE*, CDB_ATOM_NODE*>> made;
        made.reserve(originals.size());
        const double t_dup = timed([&] {
            for (CDB_ATOM_NODE* orig : originals) {
                std::vector<CDB_ATOM_ITERM*> fanout;
                if (CDB_ATOM_ITERM* first = orig->get_output_term(0)->get_first_fanout(CDB_TRAVERSE::RAW)) {
                    fanout.push_back(first);
                }
                std::vector<CDB_ATOM_NODE*> dups;
                util->duplicate_atoms({orig}, dups, fanout, nullptr);
                made.emplace_back(orig, dups.front());
            }
        });
        const double t_update = timed([&] { d.amm->update_atom_mod_lite_info(); });
        const double t_build = timed([&] {
            d.amm->destroy_atom_mod_info();
            d.amm->build_atom_mod_info(false);
        });
        dup_time += t_dup;
        update_time += t_update;
        build_time += t_build;
        state.SetIterationTime(t_dup + t_update);

        // Back to the design as it was: fanout home, duplicates gone.
        for (const auto& [orig, dup] : made)
            util->adopt_fanout(dup->get_output_term(0), orig->get_output_term(0), nullptr);
        for (const auto& [orig, dup] : made) util->delete_atom(dup, true, AMM_CONSTRAINT_STRATEGY_REMOVE);
        util->delete_flagged_atoms();
        d.amm->destroy_atom_mod_info();
        d.amm->build_atom_mod_info(false);
    }
    const double iterations = static_cast<double>(state.iterations());
    state.counters["duplicates"] = static_cast<double>(originals.size());
    state.counters["duplicate_ms"] = 1e3 * dup_time / iterations;
    state.counters["update_ms"] = 1e3 * update_time / iterations;
    state.counters["build_ms"] = 1e3 * build_time / iterations;
    state.counters["update_vs_build"] = update_time / build_time;
    state.counters["us_per_duplicate"] = 1e6 * dup_time / (iterations * static_cast<double>(originals.size()));
}
BENCHMARK(BM_amm_duplicate)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

DD_BENCH_MAIN();
