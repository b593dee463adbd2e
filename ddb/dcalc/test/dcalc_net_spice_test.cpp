// Net responses against a transient circuit simulation (ngspice) of the same
// RC networks driven by a ramp: a ladder, a branching tree and a mesh with
// one loop. The reduced pole/residue response behind the driver resistance
// must match the simulation; the one-pole models are only checked for the
// side on which they miss.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "ddb/dcalc/dcalc_bcm_timing_nets.h"
#include "ddb/dcalc/dcalc_timing_netlist_impl.h"
#include "ddb/dcalc/test/dcalc_test_netlist.h"
#include "ddb/dcalc/test/dcalc_test_util.h"
#include "platform/irice/irice_misc.h"

namespace {

using CAP = DCALC_TIMING_DATA<DCALC_CAPACITANCE_PF>;

// The simulator found when the build was configured, or null.
const char* ngspice_program() {
#ifdef DCALC_NGSPICE_PROGRAM
    return DCALC_NGSPICE_PROGRAM;
#else
    return nullptr;
#endif
}

struct RC_NET {
    const char* name;
    std::vector<float> caps;                         // pF per node
    std::vector<std::tuple<int, int, float>> edges;  // kOhm
    int far_node;
};

// One net in a manager: the driver pin 100 on node 0, a receiver pin on the
// far node; the template holds the net's own pi model and Elmore values.
struct SPICE_NET {
    explicit SPICE_NET(const RC_NET& rc) {
        auto tmpl = std::make_unique<DCALC_TIMING_NET_TEMPLATE>();
        tmpl->m_total_pin_cap = CAP(0.0f);
        tmpl->m_pi_model_params.assign(1, DCALC_PI_MODEL_DATA());
        tmpl->m_elmore_values.m_num_dst_nodes = 1;
        tmpl->m_elmore_values.m_dst_offset = 1;
        DCALC_TIMING_NET net;
        net.m_template = tmpl.get();
        net.m_endpoint_pins.push_back(100);
        net.m_endpoint_pins.push_back(101);
        net.m_net_details = std::make_unique<DCALC_TIMING_NET_DETAILS>();
        for (float c : rc.caps) net.m_net_details->m_nodes.push_back({c});
        for (const auto& [a, b, r] : rc.edges) net.m_net_details->m_edges.push_back({{a, b}, r});
        net.m_net_details->m_pins.push_back(100, 0);
        net.m_net_details->m_pins.push_back(101, rc.far_node);
        DCALC_NET_PI_MODEL_ELMORE_VALUES values;
        values.reset(1, 1, 1);
        net.calculate_moments_irice(0, 100, caps, values);
        net.set_pi_model_elmore_delays(values);
        manager.m_net_templates.push_back(std::move(tmpl));
        manager.m_nets.push_back(std::move(net));
    }
    float elmore() const { return manager.m_net_templates[0]->m_elmore_values.get(0, 1)[0]; }

    DCALC_PIN_CAPS caps = {{100, CAP(0.0f)}, {101, CAP(0.0f)}};
    DCALC_TIMING_NET_MANAGER manager;
};

// Times (s) of the simulation's measurements, by name.
std::map<std::string, double> run_ngspice(const RC_NET& rc, double rd_kohm, double ramp_s, const std::string& file) {
    std::ostringstream deck;
    deck << "* " << rc.name << "\n";
    deck << "vin src 0 pwl(0 0 " << ramp_s << " 1)\n";
    if (rd_kohm > 0) {
        deck << "rd src n0 " << rd_kohm * 1000.0 << "\n";
    } else {
        deck << "rd src n0 1e-6\n";
    }
    for (std::size_t i = 0; i < rc.caps.size(); ++i) {
        if (rc.caps[i] > 0) deck << "c" << i << " n" << i << " 0 " << rc.caps[i] * 1e-12 << "\n";
    }
    int k = 0;
    for (const auto& [a, b, r] : rc.edges) deck << "r" << k++ << " n" << a << " n" << b << " " << r * 1000.0 << "\n";
    const std::string far = "v(n" + std::to_string(rc.far_node) + ")";
    deck << ".tran 0.1p 10n 0 0.1p\n"
         << ".options reltol=1e-6 abstol=1e-12 vntol=1e-9\n"
         << ".control\nrun\n"
         << "meas tran tsrc when v(src)=0.5 rise=1\n"
         << "meas tran tdrv when v(n0)=0.5 rise=1\n"
         << "meas tran t20 when " << far << "=0.2 rise=1\n"
         << "meas tran t50 when " << far << "=0.5 rise=1\n"
         << "meas tran t80 when " << far << "=0.8 rise=1\n"
         << ".endc\n.end\n";
    FIO_TEMP_DIR::write_file(file, deck.str());
    std::map<std::string, double> result;
    const std::string command = std::string(ngspice_program()) + " -b " + file + " 2>&1";
    std::FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return result;
    std::string output;
    char buffer[4096];
    while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) output += buffer;
    pclose(pipe);
    static const std::regex line(R"(^\s*(t\w+)\s*=\s*([-+0-9.eE]+))");
    std::istringstream lines(output);
    for (std::string text; std::getline(lines, text);) {
        std::smatch m;
        if (std::regex_search(text, m, line)) result[m[1]] = std::stod(m[2]);
    }
    return result;
}

const RC_NET NETS[] = {
    {"ladder", {0.05f, 0.1f, 0.2f}, {{0, 1, 1.0f}, {1, 2, 2.0f}}, 2},
    {"tree", {0.0f, 0.1f, 0.2f, 0.3f}, {{0, 1, 1.0f}, {1, 2, 2.0f}, {1, 3, 3.0f}}, 3},
    {"mesh", {0.0f, 0.1f, 0.1f, 0.1f}, {{0, 1, 1.0f}, {0, 2, 1.0f}, {1, 3, 1.0f}, {2, 3, 1.0f}}, 3},
};

}  // namespace

TEST(DcalcNetSpice, ResponsesMatchATransientSimulation) {
    if (ngspice_program() == nullptr) {
        GTEST_SKIP() << "ngspice is not installed: the comparison with a circuit simulation is skipped";
    }
    FIO_TEMP_WORKING_DIR dir;
    const double rd = 0.5;     // kOhm
    const double ramp = 0.05;  // ns
    for (const RC_NET& rc : NETS) {
        SCOPED_TRACE(rc.name);
        SPICE_NET net(rc);

        // The pole/residue response behind the driver resistance.
        DCALC_TIMING_POINT::CEFF_MVS mvs;
        mvs.m_driver_resistance = DCALC_TIMING_DATA<DCALC_RESISTANCE_KOHM>(static_cast<float>(rd));
        mvs.m_driver_transition = DCALC_TIMING_DATA<DCALC_TRANSITION_TIME_NS>(static_cast<float>(ramp));
        float delay = 0.0f, transition = 0.0f;
        DCALC_TIMING_DELAY_NET_RC(&net.manager, nullptr, 0, 0, DCALC_PORT_ID(100), DCALC_PORT_ID(101))
            .get_net_mvs_response(delay, transition, mvs, net.caps, DCALC_MAX, DCALC_RISE);
        auto sim = run_ngspice(rc, rd, ramp * 1e-9, std::string(rc.name) + "_rd.cir");
        ASSERT_EQ(sim.size(), 5u) << "ngspice gave no measurements";
        const double sim_delay = (sim["t50"] - sim["tdrv"]) * 1e9;
        const double sim_slew = (sim["t80"] - sim["t20"]) / 0.6 * 1e9;
        EXPECT_NEAR(delay, sim_delay, 0.01 * sim_delay);
        EXPECT_NEAR(transition, sim_slew, 0.03 * sim_slew);

        // The one-pole models of the net driven directly by the ramp: from
        // the ramp's half point to the far node's.
        auto direct = run_ngspice(rc, 0.0, ramp * 1e-9, std::string(rc.name) + "_direct.cir");
        ASSERT_EQ(direct.size(), 5u) << "ngspice gave no measurements";
        const double actual = (direct["t50"] - direct["tsrc"]) * 1e9;
        const double ramp_delay = IRICE_MISC::get_ramp_delay(net.elmore(), ramp);
        float step_delay = 0.0f, step_transition = 0.0f;
        const DCALC_TEST_NETLIST step_netlist(false, false);
        DCALC_TIMING_DELAY_NET_RC(&net.manager, &step_netlist.netlist(), 0, 0, DCALC_PORT_ID(100), DCALC_PORT_ID(101))
            .get_net_delay_and_transition(step_delay, step_transition, static_cast<float>(ramp), DCALC_MAX, DCALC_RISE);
        std::printf(
            "%s: simulated %.5f ns; pole/residue %.5f ns (%+.2f %%); one-pole ramp %.5f ns (%+.2f %%); "
            "Elmore ln 2 %.5f ns (%+.2f %%)\n",
            rc.name, actual, delay, 100.0 * (delay - sim_delay) / sim_delay, ramp_delay,
            100.0 * (ramp_delay - actual) / actual, step_delay, 100.0 * (step_delay - actual) / actual);
        // A single pole answers at once, while the far node of a net of
        // several stages starts late and then rises steeply: both one-pole
        // models put its half point too early.
        EXPECT_LT(ramp_delay, actual);
        EXPECT_LT(step_delay, actual);
    }
}
