// The routing-constraints reader (the library found by name): one routing
// file, gzip-compressed or plain, loaded through a wrapper as the routing
// model's bak reader loads it. What it accepts is walked: its nets, steps
// and choices, its component network, the routing store it fills and its
// tile data; a step's parent must be an earlier step of its net.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "fuzz/fuzz_harness.h"
#include "fuzz/fuzz_routing.h"
#include "ktl/ktl_bool_vector.h"
#include "platform/dygr/dygr_route_info.h"
#include "platform/rcio/rcf_drl_rcf_wrapper.h"

namespace {

void walk_nets(const RCF_DRL_RCF_WRAPPER& rcf) {
    for (std::size_t n = 0; n < rcf.get_nets_size(); ++n) {
        const RCF_INTERFACE_ROUTE_CONSTRAINT_NET* net = rcf.get_net(n);
        if (net == nullptr) continue;
        for (std::size_t s = 0; s < net->get_steps_size(); ++s) {
            const RCF_INTERFACE_ROUTE_CONSTRAINT_STEP* step = net->get_step(s);
            if (step == nullptr) continue;
            const int parent = step->get_parent_step();
            if (parent >= static_cast<int>(s) || (s > 0 && parent < 0)) {
                FUZZ::fault("step " + std::to_string(s) + " of net " + net->get_name() + " continues from step " +
                            std::to_string(parent));
            }
            for (std::size_t c = 0; c < step->get_choices_size(); ++c) {
                const RCF_INTERFACE_ROUTE_CONSTRAINT_CHOICE* choice = step->get_choice(c);
                if (choice != nullptr) (void)choice->get_element_type(0);
            }
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FUZZ::quiet();
    static DYGR_SCOPED_DEVICE s_device;
    static CDB_ROUTING_MODEL_HANDLER s_handler;
    const std::string path = (FUZZ::scratch_dir() / "top.routing.crf").string();
    FUZZ::write_file(path, data, size);
    CDB_ROUTING_MODEL_HANDLER::RCF_WRAPPER_PTR rcf = s_handler.get_rcf_wrapper();
    if (!rcf->read_rcf(path, false, false)) return 0;
    walk_nets(*rcf);
    std::unique_ptr<KGL::FOREST<int, int>> network(rcf->take_network());
    if (network) FUZZ::walk_forest(*network);
    CDB_RE_ROUTING routing;
    rcf->fill_routing(routing);
    FUZZ::check_routing(routing);
    std::vector<CDB_PWR_TILE_SETTING_ENUM> settings;
    KTL_BOOL_VECTOR usage;
    rcf->get_tile_settings(settings);
    rcf->get_tile_usage(usage);
    rcf->clear();
    return 0;
}
