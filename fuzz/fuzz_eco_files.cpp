// The engineering-change files of an imported design's routing: the first
// byte picks the file (even: the metadata file "bak/metadata.json", with a
// fixed mapping file beside it; odd: the element-name mapping file, named by
// a fixed metadata file), the rest is the file. The remapping is built for a
// database of release 16.1 build 150 compiled for SYN_J300_C1, as an import
// builds it; what it read is listed and destroyed. A metadata file that is
// not valid JSON, or holds values of the wrong JSON type, is the reader's
// JSON error, its refusal.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "db/bak/bak_eco_re_impl.h"
#include "fuzz/fuzz_harness.h"
#include "platform/dev/dmgr_utility.h"

namespace {

// Release offset 25 (16.1), build 150.
constexpr int VERSION_INDEX = (25 << 24) | (150 << 8);

const char* const FIXED_METADATA =
    R"([{"version": "16.1", "build": [100, 203], "device": "syn_j300", "description": "renumbered wires",
        "fogbugz": 4242, "filename": "syn_j300.map"}])";
const char* const FIXED_MAPPING = "H_WIRE:X1Y2Z0I7 H_WIRE:X1Y2Z0I9\nV_WIRE:X3Y4Z0I1 V_WIRE:X3Y4Z0I2\n";

// The unshipped-data folder of the run and the device the remapping reads.
struct SETUP {
    std::filesystem::path bak = FUZZ::scratch_dir() / "unshipped" / "bak";
    DEV_BASIC_INFO info{DEV_DEVICE_SYN_J300, DEV_PART_SYN_J300_C1};
    DEV_DEVICE device{&info};
    SETUP() {
        std::filesystem::create_directories(bak);
        setenv("DD_UNSHIPPED_DATA_DIR", (FUZZ::scratch_dir() / "unshipped").c_str(), 1);
        DMGR_UTILITY::set_current_device(&device);
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FUZZ::quiet();
    static const SETUP s_setup;
    if (size == 0) return 0;
    const bool mapping = (data[0] & 1) != 0;
    if (mapping) {
        FUZZ::write_file(s_setup.bak / "metadata.json", FIXED_METADATA);
        FUZZ::write_file(s_setup.bak / "syn_j300.map", data + 1, size - 1);
    } else {
        FUZZ::write_file(s_setup.bak / "metadata.json", data + 1, size - 1);
        FUZZ::write_file(s_setup.bak / "syn_j300.map", FIXED_MAPPING);
    }
    FUZZ::refusable([&] {
        try {
            BAK_ECO_RE* eco = BAK_ECO_RE::create(VERSION_INDEX, "SYN_J300_C1");
            if (eco != nullptr) {
                auto* impl = dynamic_cast<BAK_ECO_RE_IMPL*>(eco);
                if (impl == nullptr) FUZZ::fault("the remapping is not of its one class");
                impl->print_mapping();
            }
        } catch (const BAK_ECO_JSON_EXCEPTION&) {
            // a metadata file that is not the JSON the reader takes
        }
    });
    BAK_ECO_RE::destroy();
    return 0;
}
