// The port-name translator's renamer over outside files: the input is a
// translation file, a block-uid file and a parasitic file, separated by NUL
// bytes, written into the scratch folder and renamed there (the renamer
// writes its wire-model files into the working folder), on a device with a
// small die. The readers' refusals (field counts, bus ranges, wire-model
// lines, no wire-model driver, a file that reads short) are read errors
// naming the file and the line; an internal error, or anything else that
// ends the process, is a fault.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "ddb/dspf/dspf_port_name_translator.h"
#include "fuzz/fuzz_harness.h"
#include "platform/dygr/dygr_route_info.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FUZZ::quiet();
    static DYGR_SCOPED_DEVICE s_device;
    static const std::filesystem::path s_dir = [] {
        const std::filesystem::path dir = FUZZ::scratch_dir() / "port_names";
        std::filesystem::create_directories(dir);
        return dir;
    }();
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const std::size_t first = input.find('\0');
    const std::size_t second = first == std::string_view::npos ? first : input.find('\0', first + 1);
    const std::string_view translation = input.substr(0, first);
    const std::string_view uids =
        first == std::string_view::npos ? std::string_view() : input.substr(first + 1, second - first - 1);
    const std::string_view dspf = second == std::string_view::npos ? std::string_view() : input.substr(second + 1);
    static const std::string s_map = (s_dir / "map.txt").string();
    static const std::string s_uid = (s_dir / "uid.txt").string();
    static const std::string s_dspf = (s_dir / "n.dspf").string();
    static const std::string s_list = (s_dir / "list.txt").string();
    FUZZ::write_file(s_map, translation);
    FUZZ::write_file(s_uid, uids);
    FUZZ::write_file(s_dspf, dspf);
    FUZZ::write_file(s_list, s_dspf + "\n");
    DSPF_PORT_NAME_TRANSLATOR translator;
    // The renamer writes its wire-model files into the working folder: the
    // scratch folder for the call only, since libFuzzer reads and writes the
    // corpus by the relative paths it was given.
    struct IN_SCRATCH {
        std::filesystem::path previous = std::filesystem::current_path();
        explicit IN_SCRATCH(const std::filesystem::path& dir) { std::filesystem::current_path(dir); }
        ~IN_SCRATCH() { std::filesystem::current_path(previous); }
    } in_scratch(s_dir);
    FUZZ::refusable(
        [&] { translator.rename_circuit_ports_to_velmora_names(s_map.c_str(), s_uid.c_str(), s_list.c_str()); });
    return 0;
}
