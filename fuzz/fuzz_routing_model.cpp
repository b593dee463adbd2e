// The routing model file (".cdb"): a persistence archive whose root is the
// model's transfer package, read by the model handler as the project
// database reads it. What it accepts is walked and destroyed. The archive
// mutator (fuzz/fuzz_pdb_file_mutator.h) keeps sizes and CRCs agreeing, so
// that mutated streams get past the file checks to the package's reader.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "fuzz/fuzz_harness.h"
#include "fuzz/fuzz_pdb_file_mutator.h"
#include "fuzz/fuzz_routing.h"
#include "platform/dygr/dygr_route_info.h"

extern "C" std::size_t LLVMFuzzerCustomMutator(std::uint8_t* data, std::size_t size, std::size_t max_size,
                                               unsigned int seed) {
    return FUZZ::mutate_pdb_file(data, size, max_size, seed);
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FUZZ::quiet();
    static DYGR_SCOPED_DEVICE s_device;
    static CDB_ROUTING_MODEL_HANDLER s_handler;
    const std::string path = (FUZZ::scratch_dir() / "top.routing.cdb").string();
    FUZZ::write_file(path, data, size);
    KDB_PATH model_path;
    model_path.set_name("routing");
    KDB_MODEL* read = nullptr;
    if (!FUZZ::refusable([&] { read = s_handler.read_model_from_file(model_path, KDB_FILE(path)); },
                         FUZZ::ROUTING_STREAM_ACCEPTED)) {
        return 0;
    }
    std::unique_ptr<KDB_MODEL> model(read);
    if (!model) return 0;
    auto* routing = dynamic_cast<CDB_ROUTING_MODEL*>(model.get());
    if (routing == nullptr) FUZZ::fault("the routing model handler read a model of another type");
    FUZZ::check_model(*routing);
    return 0;
}
