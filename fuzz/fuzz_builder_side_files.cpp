// The side files of the Liberty build: the first byte picks the reader (its
// value modulo 8, in the order of READER), the rest is the file (or, for the
// SPEF hierarchy, the line). A refusal is an
// internal error of the builder unit (the failed condition of a line), an
// unknown special-port type, or the standard conversion error of a
// decoupling factor; what a reader accepts is checked against the file's
// own rules and the model is dropped with the builder.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

#include "ddb/dcalc/dcalc_bcm_timing_builder.h"
#include "ddb/dcalc/dcalc_per_corner_timing_modules.h"
#include "ddb/dcalc/dcalc_timing_modules.h"
#include "fuzz/fuzz_harness.h"

namespace {

enum READER : std::uint8_t {
    WAIVERS,
    OBSERVABLE_PORTS,
    LOGICAL_PORTS,
    DERATES,
    DECOUPLING,
    DROPLIST,
    HIERARCHY,
    BCM_TRAITS,
    READER_COUNT
};

void check_accepted(READER reader, DCALC_TIMING_MODULES& model) {
    switch (reader) {
        case WAIVERS:
            for (const std::string& waiver : model.get_check_waivers())
                if (waiver.empty() || waiver.find('#') != std::string::npos) FUZZ::fault("a comment became a waiver");
            break;
        case LOGICAL_PORTS:
            for (const std::string& name : model.get_logical_port_names())
                if (name.find(',') != std::string::npos) FUZZ::fault("a logical port of two fields");
            break;
        case DROPLIST:
            for (const std::string& net : model.get_spef_droplist())
                if (net.empty() || net.find(' ') != std::string::npos) FUZZ::fault("a dropped net with a blank");
            break;
        case HIERARCHY:
            if (model.get_spef_hierarchy().size() < 3) FUZZ::fault("an accepted hierarchy of two strings");
            break;
        default:
            break;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FUZZ::quiet();
    // The readers echo what they read on standard output.
    static const bool s_silenced = std::freopen("/dev/null", "w", stdout) != nullptr;
    (void)s_silenced;
    if (size == 0) return 0;
    const READER reader = static_cast<READER>(data[0] % READER_COUNT);
    const std::string path = (FUZZ::scratch_dir() / "side_file.txt").string();
    FUZZ::write_file(path, data + 1, size - 1);
    const std::string line(reinterpret_cast<const char*>(data + 1), size - 1);

    DCALC_TIMING_MODULES model("lab", "rel", DEV_FAMILY_ENUM{}, "key");
    DCALC_TIMING_BLOCK_INFO* top = model.create_module("top");
    for (const char* pin : {"a", "b"})
        top->create_pin(DCALC_TIMING_PIN_ID(top->create_str_id(pin)), DCALC_PIN_TYPE_INPUT, false);
    model.expand_hierarchy(top, "top");
    DCALC_PER_CORNER_TIMING_MODULES pcm;
    pcm.m_timing_modules = &model;
    DCALC_TIMING_NETLIST_LIB_DB builder(&pcm, DEV_FAMILY_ENUM{}, false);
    builder.m_top_module = "top";

    const bool normal = FUZZ::refusable(
        [&] {
            switch (reader) {
                case WAIVERS:
                    builder.create_check_waiver(path.c_str());
                    break;
                case OBSERVABLE_PORTS:
                    builder.add_observable_ports(path.c_str());
                    builder.parse_observable_ports();
                    builder.dump_observable_ports((FUZZ::scratch_dir() / "observable.txt").string().c_str());
                    break;
                case LOGICAL_PORTS:
                    builder.load_logical_ports_string(path.c_str());
                    break;
                case DERATES:
                    builder.load_derate_report(path.c_str());
                    break;
                case DECOUPLING:
                    try {
                        builder.initialize_decoupling_factor(path.c_str());
                    } catch (const std::invalid_argument&) {
                    } catch (const std::out_of_range&) {
                    }
                    break;
                case DROPLIST:
                    builder.initialize_spef_droplist(path.c_str());
                    break;
                case HIERARCHY:
                    builder.initialize_spef_hierarchy(line.c_str());
                    break;
                case BCM_TRAITS:
                    builder.add_bcm_traits(path.c_str());
                    break;
                default:
                    break;
            }
        },
        {{"DCALC", "ddb/dcalc/dcalc_bcm_timing_builder", ""},
         {"DCALC", "ddb/dcalc/dcalc_bcm_timing_common", "INVALID SPECIAL PORT TYPE"}});
    if (normal) check_accepted(reader, model);
    return 0;
}
