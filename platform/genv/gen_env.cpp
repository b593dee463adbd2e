// The suite's process environment (see gen_env.h).
#include "platform/genv/gen_env.h"

#include <atomic>
#include <cstdlib>
#include <mutex>
#include <optional>

#include "platform/acf/acf_manager.h"

namespace {
std::atomic<bool> s_gen_is_qt{false};

constexpr const char* GEN_LEGAL_TEXT =
    "Copyright (C) the suite's authors. All rights reserved.\n"
    "Use of this file is subject to the licence that came with the suite.";

std::mutex& gen_legal_mutex() {
    static std::mutex s_mutex;
    return s_mutex;
}
std::optional<std::string>& gen_legal_override() {
    static std::optional<std::string> s_text;
    return s_text;
}
}  // namespace

bool gen_get_is_qt() { return s_gen_is_qt.load(); }
bool gen_set_is_qt(bool is_qt) { return s_gen_is_qt.exchange(is_qt); }

std::string gen_get_project_dir_path() {
    ACF_REVISION_MANAGER const* const acf = ACF_MANAGER::get_acf_manager();
    if (acf == nullptr || !acf->is_project_open()) return std::string();
    return acf->get_project_dir();
}

std::string gen_get_db_dir_full_name() {
    const std::string dir = gen_get_project_dir_path();
    return dir.empty() ? dir : dir + "/db";
}

std::string gen_get_syscon_bin_path() {
    const char* const dir = std::getenv("DD_SYSCON_BIN_DIR");
    std::string path = dir != nullptr && *dir != '\0' ? dir : "system_console/bin";
    if (path.back() != '/') path.push_back('/');
    return path;
}

std::string gen_get_legal_text(const char* prefix) {
    std::string text;
    {
        std::lock_guard<std::mutex> lock(gen_legal_mutex());
        text = gen_legal_override().value_or(GEN_LEGAL_TEXT);
    }
    const std::string head = prefix != nullptr ? prefix : "";
    std::string out = head;
    for (const char c : text) {
        out.push_back(c);
        if (c == '\n') out += head;
    }
    return out;
}

void gen_set_legal_text_for_test(const char* text) {
    std::lock_guard<std::mutex> lock(gen_legal_mutex());
    if (text != nullptr)
        gen_legal_override() = std::string(text);
    else
        gen_legal_override().reset();
}
