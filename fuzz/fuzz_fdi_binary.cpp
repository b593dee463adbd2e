// The binary form of a family timing model, read by path as
// load_timing_model_from_file reads it, on the synthetic die. A read error
// naming the file and a null result (a damaged body, with its read error
// posted) are refusals; an accepted model is walked through its queries and
// destroyed. A stored count or length the file cannot hold must be refused
// before anything is sized from it, so no input asks for more memory than
// its own size. An internal error, or an exception of the serialization
// library, is a fault.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>

#include "ddb/fdi/fdi_timing_model_body.h"
#include "ddb/fdi/test/fdi_test_device.h"
#include "fuzz/fuzz_harness.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FUZZ::quiet();
    static FDI_TEST_DEVICE s_device;
    static const std::string s_path = (FUZZ::scratch_dir() / "model.data").string();
    FUZZ::write_file(s_path, data, size);
    std::unique_ptr<FDI_TIMING_MODEL> model;
    const bool read =
        FUZZ::refusable([&] { model.reset(FDI_TIMING_MODEL::load_timing_model_from_file(s_path.c_str(), nullptr)); });
    if (!read || model == nullptr) return 0;
    const auto* body = dynamic_cast<const FDI_TIMING_MODEL_BODY*>(model.get());
    if (body == nullptr) return 0;
    static_cast<void>(body->operator==(*body));
    // Each map answers the gids it covers; a body may hold no fragging map
    // at all (a file without fragging classes), and asking it is an error.
    const auto gid_of = [](std::size_t i) { return dygr_make_gid_from_router_id(static_cast<DYGR_ROUTE_GRAPH_ID>(i)); };
    for (std::size_t i = 0; i < body->m_gid_index_to_wc_map.size(); ++i)
        static_cast<void>(body->get_wire_class_for_gid(gid_of(i)));
    for (std::size_t i = 0; i < body->m_gid_index_to_wf_wc_id_map.size(); ++i)
        static_cast<void>(body->get_wire_fragging_wireclass_id(gid_of(i)));
    return 0;
}
