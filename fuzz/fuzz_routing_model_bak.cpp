// The routing model's bak form: the routing-constraints files of its three
// component networks ("<target>.blc", ".crf", ".fcd") and its dangling-wires
// file, read by the model handler from a path with the bak extension. The
// input holds the four files in that order, parted by
// FUZZ::BAK_FILE_SEPARATOR (a gzip file holds NUL bytes from its header on,
// so no single byte can part them); a file the input does not reach is
// missing.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

#include "fuzz/fuzz_harness.h"
#include "fuzz/fuzz_routing.h"
#include "platform/dygr/dygr_route_info.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FUZZ::quiet();
    static DYGR_SCOPED_DEVICE s_device;
    static CDB_ROUTING_MODEL_HANDLER s_handler;
    const std::filesystem::path& dir = FUZZ::scratch_dir();
    static const char* const s_suffixes[] = {".blc", ".crf", ".fcd", ".dangling_wires"};
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    std::size_t at = 0;
    for (const char* suffix : s_suffixes) {
        const std::filesystem::path file = dir / (std::string("top.routing") + suffix);
        if (at > input.size()) {
            std::error_code ec;
            std::filesystem::remove(file, ec);
            continue;
        }
        const std::size_t stop = std::min(input.find(FUZZ::BAK_FILE_SEPARATOR, at), input.size());
        FUZZ::write_file(file, data + at, stop - at);
        at = stop == input.size() ? input.size() + 1 : stop + FUZZ::BAK_FILE_SEPARATOR.size();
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
