// The routing model's bak form: the routing-constraints files of its three
// component networks ("<target>.blc", ".crf", ".fcd") and its dangling-wires
// file, read by the model handler from a path with the bak extension. The
// input holds the four files in that order, separated by NUL bytes (which
// none of them may contain); a file the input does not reach is missing.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

#include "fuzz/fuzz_harness.h"
#include "fuzz/fuzz_routing.h"
#include "platform/dygr/dygr_route_info.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FUZZ::quiet();
    static DYGR_SCOPED_DEVICE s_device;
    static CDB_ROUTING_MODEL_HANDLER s_handler;
    const std::filesystem::path& dir = FUZZ::scratch_dir();
    static const char* const s_suffixes[] = {".blc", ".crf", ".fcd", ".dangling_wires"};
    const std::uint8_t* at = data;
    const std::uint8_t* const end = data + size;
    for (const char* suffix : s_suffixes) {
        const std::filesystem::path file = dir / (std::string("top.routing") + suffix);
        if (at > end) {
            std::error_code ec;
            std::filesystem::remove(file, ec);
            continue;
        }
        const auto* nul = static_cast<const std::uint8_t*>(std::memchr(at, 0, static_cast<std::size_t>(end - at)));
        const std::uint8_t* const stop = nul != nullptr ? nul : end;
        FUZZ::write_file(file, at, static_cast<std::size_t>(stop - at));
        at = stop + 1;
    }
    KDB_PATH model_path;
    model_path.set_name("routing");
    // The model file itself: the handler reads the bak form only where it exists.
    static const bool s_marker = [&] {
        FUZZ::write_file(dir / "top.routing.cdbx", std::string_view());
        return true;
    }();
    (void)s_marker;
    const KDB_FILE file((dir / "top.routing.cdbx").string());
    KDB_MODEL* read = nullptr;
    if (!FUZZ::refusable([&] { read = s_handler.read_model_from_file(model_path, file); })) return 0;
    std::unique_ptr<KDB_MODEL> model(read);
    if (!model) return 0;
    auto* routing = dynamic_cast<CDB_ROUTING_MODEL*>(model.get());
    if (routing == nullptr) FUZZ::fault("the routing model handler read a model of another type");
    FUZZ::check_model(*routing);
    return 0;
}
