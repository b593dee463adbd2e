// The project-database form of a family timing model, read as the loader
// reads it (the root transfer, then the binding to the device and the
// after-load adjustments) on the synthetic die. An accepted body is
// compared with itself and asked for the wire class of every gid of its
// map, then destroyed. A persistence error naming the file is the one
// refusal, tables that do not agree with each other (classes out of order,
// ...) included; an internal error is a fault.
// The repairing mutator of fuzz_pdb_file_mutator.h keeps the file's sizes
// and CRCs agreeing.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "ddb/fdi/fdi_timing_model_body.h"
#include "ddb/fdi/test/fdi_test_device.h"
#include "fuzz/fuzz_harness.h"
#include "fuzz/fuzz_pdb_file_mutator.h"

extern "C" std::size_t LLVMFuzzerCustomMutator(std::uint8_t* data, std::size_t size, std::size_t max_size,
                                               unsigned int seed) {
    return FUZZ::mutate_pdb_file(data, size, max_size, seed);
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FUZZ::quiet();
    static FDI_TEST_DEVICE s_device;
    static const std::string s_base = (FUZZ::scratch_dir() / "body").string();
    FUZZ::write_file(s_base + ".ddb", data, size);
    std::unique_ptr<FDI_TIMING_MODEL_BODY> body;
    if (!FUZZ::refusable([&] { body = fdi_read_pdb_timing_model_body(s_base); })) return 0;
    static_cast<void>(body->operator==(*body));
    for (std::size_t i = 0; i < body->m_gid_index_to_wc_map.size(); ++i)
        static_cast<void>(
            body->get_wire_class_for_gid(dygr_make_gid_from_router_id(static_cast<DYGR_ROUTE_GRAPH_ID>(i))));
    return 0;
}
