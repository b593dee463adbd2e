// The settings file (what DD_SETTINGS_FILE names), loaded into the store as
// at start-up. Each well-formed line's setting must be in the store afterwards
// with its value (the file's last line for a name wins), and every malformed
// line is reported with the file and its line number.
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>

#include "fuzz/fuzz_harness.h"
#include "platform/cfg/cfg.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FUZZ::quiet();
    const std::string path = (FUZZ::scratch_dir() / "settings.ini").string();
    FUZZ::write_file(path, data, size);
    cfg_clear_all();
    std::string error;
    if (!cfg_load_file(path.c_str(), &error)) FUZZ::fault("a settings file that exists was not read: " + error);

    std::string_view rest(reinterpret_cast<const char*>(data), size);
    if (rest.substr(0, 3) == "\xEF\xBB\xBF") rest.remove_prefix(3);
    std::map<std::string, std::string> expected;
    for (int line_number = 1;; ++line_number) {
        const std::size_t end = rest.find('\n');
        const CFG_LINE line = cfg_parse_line(rest.substr(0, end));
        if (line.kind == CFG_LINE_KIND::SETTING) expected[line.name] = line.value;
        if (line.kind == CFG_LINE_KIND::MALFORMED &&
            error.find(path + ":" + std::to_string(line_number) + ": ") == std::string::npos) {
            FUZZ::fault("malformed line " + std::to_string(line_number) + " is not reported with its place");
        }
        if (end == std::string_view::npos) break;
        rest.remove_prefix(end + 1);
    }
    for (const auto& [name, value] : expected) {
        if (cfg_get_value(name.c_str()) != value) FUZZ::fault("setting \"" + name + "\" lost its value");
    }
    cfg_clear_all();
    return 0;
}
