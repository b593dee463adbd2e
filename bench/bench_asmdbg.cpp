// The fit-dump flow on a generated design of --size pins (default 100,000):
// the flow writing the FIT and FFIT files (every pin line flushed), against
// a flattening walk of the same netlist that formats the same lines into
// memory (the lower bound), in the same run.
#include "bench/dd_bench.h"

#include <unistd.h>

#include <filesystem>
#include <list>
#include <memory>
#include <string>

#include "comp/asmdbg/asmdbg_debug_env.h"
#include "comp/asmdbg/asmdbg_main.h"
#include "db/cdb_atom/cdb_atom_netlist.h"
#include "db/cdb_atom/cdb_atom_oterm.h"
#include "platform/dev/dev_pad_info.h"
#include "platform/dev/dmgr_utility.h"
#include "platform/hdb/hdb_instance_name.h"
#include "platform/hdb/hdb_namespace.h"
#include "suite/fam/fam_atom_factory.h"

namespace {

// The generated design: pins of the three kinds at location indexes 0 to
// n - 1 (none in the padless range), each with a named first output.
struct DESIGN {
    // Declared before the netlist, so it is destroyed after it: the netlist holds a raw pointer to
    // this namespace, and its atoms carry names created in it.
    std::unique_ptr<HDB_NAMESPACE> ns{HDB_NAMESPACE::create("top", "top")};
    std::unique_ptr<CDB_ATOM_NETLIST> netlist = std::make_unique<CDB_ATOM_NETLIST>();
    std::filesystem::path dir;
    std::size_t count;

    explicit DESIGN(std::size_t n) : count(n) {
        netlist->set_namespace(ns.get());
        for (std::size_t i = 0; i < n; ++i) {
            // Indexes from SYN_PADLESS_FIRST on are shifted up by 100 to jump the range without
            // pads: pin SYN_PADLESS_FIRST - 1 keeps its own number, the next one gets
            // SYN_PADLESS_FIRST + 100. BM_format_in_memory dereferences the pad found for this
            // index without a null check, so each index has to name a real pad.
            unsigned const gid = static_cast<unsigned>(i < DEV_PAD_INFO::SYN_PADLESS_FIRST ? i : i + 100);
            // Kinds repeat in threes: pin_0 is an input, pin_1 an output, pin_2 bidirectional,
            // pin_3 an input again. Output and bidirectional pins share the OBUF atom type and
            // differ only in the bit set below.
            bool const input = i % 3 == 0;
            auto* const pin = static_cast<FAM_ATOM*>(CDB_ATOM_FACTORY::create_node(
                input ? CDB_ATOM_WYVERNEL_IO_IBUF_ENUM : CDB_ATOM_WYVERNEL_IO_OBUF_ENUM, false));
            std::string const unit = "pin_" + std::to_string(i);
            pin->set_instance_name(name(unit));
            pin->create_atom_info();
            netlist->add_node(pin);
            pin->set_bit(i % 3 == 0   ? CDB_ATOM_BITS_IS_INPUT
                         : i % 3 == 1 ? CDB_ATOM_BITS_IS_OUTPUT
                                      : CDB_ATOM_BITS_IS_BIDIR);
            DB_OUTPUT_PORT_TYPE const type = input ? DB_OPORT_DATAOUT : DB_OPORT_PADOUT;
            CDB_ATOM_OTERM* const out = pin->create_output_term(type);
            pin->set_output_term_by_type(out, type, 0);
            // The in-memory walk takes the printed name from the output term, not from the atom,
            // so the term needs a name of its own.
            out->set_instance_name(name(unit));
            pin->set_location(DEV_ELEMENT_IO_PAD, gid);
        }
        // mkdtemp overwrites the X's in place, so this must be a writable array. If it fails, /tmp
        // itself is used.
        char pattern[] = "/tmp/bench_asmdbg_XXXXXX";
        dir = ::mkdtemp(pattern) != nullptr ? pattern : "/tmp";
        const DEV_DEVICE* const device = DMGR_UTILITY::create_device(DEV_PART_SYN_J300_C1);
        DMGR_UTILITY::set_current_device(device);
        ASMDBG_DEBUG_ENV* const env = ASMDBG_DEBUG_ENV::get_instance();
        // The environment gets plain pointers, while this object keeps ownership of the netlist.
        env->m_atom_netlist = netlist.get();
        env->m_pad_info = device->get_pad_info();
        env->m_pkg_info = device->get_pkg_info();
        env->m_part_name = "SYN_J300_C1";
        env->m_chip_path = FIO_PATH((dir / "chip").string());
    }
    ~DESIGN() {
        ASMDBG_DEBUG_ENV::get_instance()->clear_flow_history();
        ASMDBG_DEBUG_ENV::get_instance()->m_atom_netlist = nullptr;
        std::error_code ec;
        // The shared /tmp fallback must not be deleted. Passing ec keeps a failed removal from
        // throwing out of the destructor.
        if (dir != "/tmp") std::filesystem::remove_all(dir, ec);
    }
    HDB_INSTANCE_NAME* name(std::string const& unit) {
        return HDB_INSTANCE_NAME::create_name(ns->get_action_pt_tree(), unit.c_str(), 0, 0, ns->get_source_components(),
                                              false);
    }
};

// Built on the first call and shared by both benchmarks. It is never deleted, so the netlist
// pointer held by the environment stays valid until the process ends.
DESIGN& design() {
    static DESIGN* const s_design = new DESIGN(dd_bench_size(100000));
    return *s_design;
}

void BM_fit_dump_flow(benchmark::State& state) {
    DESIGN& d = design();
    for (auto _ : state) {
        // Built anew for each run, so no run depends on what an earlier one did to its list. This
        // and the clearing of the history count in the measured time.
        std::list<std::string> words{"fit_dump", "-fit", "-ffit"};
        asmdbg_run_debug_flow(words);
        ASMDBG_DEBUG_ENV::get_instance()->clear_flow_history();
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(d.count));
}

// The same lines into memory: the walk, the names and pad lookups, the
// formatting; no file and no flush.
void BM_format_in_memory(benchmark::State& state) {
    // Must come before the two reads below: the DESIGN constructor is what fills in the
    // environment's pad and package pointers.
    DESIGN& d = design();
    const DEV_PAD_INFO* const pads = ASMDBG_DEBUG_ENV::get_instance()->m_pad_info;
    const DEV_PKG_INFO* const package = ASMDBG_DEBUG_ENV::get_instance()->m_pkg_info;
    for (auto _ : state) {
        // Both strings start empty in each iteration, so their regrowth is part of the measured
        // time.
        std::string fit;
        std::string ffit;
        for (CDB_ATOM_NODE* atom : d.netlist->nodes(CDB_TRAVERSE::FLATTEN)) {
            if (!atom->is_pin()) continue;
            std::string const name =
                atom->get_preferred_oterm()->get_instance_name()->get_short_hpath(HDB_HPATH_FORMAT_SHORT);
            const DEV_PAD* const pad = pads->get_pad_by_global_id(atom->get_location_index());
            std::string pin =
                pad->get_bool_data(DEV_PAD_BOOL_IS_BONDED)
                    ? package->get_pin_string(pad->get_int_data(DEV_PAD_INT_PIN_ID), DEV_PIN_STRING_USER_PIN_NAME)
                    : std::string("Not Bonded Pin");
            // A pin with neither bit set is printed as bidirectional, as pin_2 is.
            bool const in = atom->test_bit(CDB_ATOM_BITS_IS_INPUT);
            bool const out = atom->test_bit(CDB_ATOM_BITS_IS_OUTPUT);
            fit += "\t\"" + name + "\"\t" +
                   (in    ? ": INPUT_PIN "
                    : out ? ": OUTPUT_PIN"
                          : ": BIDIR_PIN") +
                   "\t= " + pin + "\t;\n";
            std::string pad_name = pad->get_string_data(DEV_PAD_STRING_PAD_NAME);
            // Lowers only ASCII A to Z, whatever the locale; digits and underscores pass
            // unchanged.
            for (char& c : pad_name) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
            ffit += "\t`define " + name + " " + pad_name + "\t" +
                    (in    ? "// INPUT"
                     : out ? "// OUTPUT"
                           : "// BIDIR") +
                    "\n";
        }
        // Keeps the optimizer from dropping the formatting, whose result is not otherwise used.
        benchmark::DoNotOptimize(fit.data());
        benchmark::DoNotOptimize(ffit.data());
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(d.count));
}

}  // namespace

// Either benchmark can run alone or first, since each calls design() before its loop.
BENCHMARK(BM_fit_dump_flow)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_format_in_memory)->Unit(benchmark::kMillisecond);
DD_BENCH_MAIN();
