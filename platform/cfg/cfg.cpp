// The settings store: a never-destroyed singleton filled from DD_SETTINGS_FILE.
#include "platform/cfg/cfg.h"

#include "platform/fio/fio_text_file.h"
#include "platform/gen/gen_number.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <shared_mutex>
#include <unordered_map>
#include <unordered_set>
#include <utility>

namespace {

// Maps setting names to text and parses that text afresh at each typed read. Settings arrive
// through cfg_load_into, which sends file lines through cfg_parse_line, or through the direct
// writers. Typed reads go through cfg_read_typed, which pairs a lookup with one of the public
// parsers and falls back to the caller's default. All of them share the store from cfg_store(),
// whose first use may load a file. Each write advances the generation counter while it still holds
// the exclusive lock.
struct CFG_STRING_HASH {
    using is_transparent = void;
    size_t operator()(std::string_view s) const noexcept { return std::hash<std::string_view>{}(s); }
};
using CFG_MAP = std::unordered_map<std::string, std::string, CFG_STRING_HASH, std::equal_to<>>;

// The mutex guards values and origins, while report_mutex guards the reporting members. No code
// here holds both at once: problems are reported before the exclusive lock is taken, and typed
// reads release the shared lock before they warn. Keep it so, and no lock order is needed.
struct CFG_STORE {
    std::shared_mutex mutex;
    CFG_MAP values;
    CFG_MAP origins;  // "<file>:<line>" of each value a settings file set
    // Starts at 1, so a reader whose remembered generation starts at 0 sees a difference at its
    // first check.
    std::atomic<uint64_t> generation{1};

    std::mutex report_mutex;  // guards the two members below
    std::unordered_set<std::string> warned_keys;
    std::vector<std::string> problems;
};

// Takes the store as a parameter because it also runs while cfg_store() is still building the
// singleton.
void cfg_report_problem(CFG_STORE& store, std::string const& text) {
    std::fprintf(stderr, "Settings: %s\n", text.c_str());
    std::lock_guard<std::mutex> lock(store.report_mutex);
    store.problems.push_back(text);
}

// Declared ahead because cfg_store() calls it. It must work on the store it is given and never
// call cfg_store(): during the first load that would re-enter the initialisation of the same
// static.
bool cfg_load_into(CFG_STORE& store, const char* path, std::string* error);

CFG_STORE& cfg_store() {
    // Leaked on purpose: readable from static destructors in any order.
    static CFG_STORE* const s_store = [] {
        auto* store = new CFG_STORE;
        const char* path = std::getenv("DD_SETTINGS_FILE");
        // The result is ignored: a failed load has already been reported, and the process goes on
        // with an empty store.
        if (path != nullptr && *path != '\0') cfg_load_into(*store, path, nullptr);
        return store;
    }();
    return *s_store;
}

// A fixed ASCII set, so trimming does not depend on the locale, and bytes above 0x7F are never
// taken for white space.
bool cfg_is_space(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }

// Only narrows the view. The result points into the caller's text and is valid no longer than that
// text.
std::string_view cfg_trim(std::string_view s) {
    while (!s.empty() && cfg_is_space(s.front())) s.remove_prefix(1);
    while (!s.empty() && cfg_is_space(s.back())) s.remove_suffix(1);
    return s;
}

// Folds only the first argument, so the second must be given in lower case. "ON" matches "on", but
// nothing matches "On" as the second argument.
bool cfg_iequals(std::string_view a, const char* b) {
    size_t const n = std::strlen(b);
    if (a.size() != n) return false;
    for (size_t i = 0; i < n; ++i) {
        char c = a[i];
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
        if (c != b[i]) return false;
    }
    return true;
}

// Collects the whole file without holding the store lock, then applies it in one exclusive
// section. Malformed lines do not make it fail: with two good lines and one bad, the two are
// stored, the bad one is reported and the result is true.
bool cfg_load_into(CFG_STORE& store, const char* path, std::string* error) {
    if (path == nullptr) {
        std::string const text = "cannot read settings file '(null)': no path";
        cfg_report_problem(store, text);
        if (error != nullptr) *error = text;
        return false;
    }
    // The settings are applied only when the whole file could be read: a file
    // that is not a regular file or holds a line over the limit is not used.
    FIO_TEXT_FILE file(path);
    std::vector<std::pair<std::string, std::string>> settings;
    // Runs parallel to settings: entry i is the line number that settings[i] came from.
    std::vector<size_t> setting_lines;
    std::string problems;
    std::string_view line;
    while (file.read_line(line)) {
        // A byte-order mark left in place would become part of the first setting's name, or hide a
        // '#' at the start of the line.
        if (file.line_number() == 1 && line.substr(0, 3) == "\xEF\xBB\xBF") line.remove_prefix(3);
        CFG_LINE parsed = cfg_parse_line(line);
        if (parsed.kind == CFG_LINE_KIND::SETTING) {
            settings.emplace_back(std::move(parsed.name), std::move(parsed.value));
            setting_lines.push_back(file.line_number());
        } else if (parsed.kind == CFG_LINE_KIND::MALFORMED) {
            std::string const text =
                file.where() + ": " + parsed.problem + "; line skipped: " + fio_text_excerpt(cfg_trim(line), 200);
            cfg_report_problem(store, text);
            if (!problems.empty()) problems += '\n';
            problems += text;
        }
    }
    // Reading also stops on an error, so this check must come before anything is applied. It tells
    // a file that never opened from one that failed part way.
    if (!file.ok()) {
        std::string const text = file.is_open() ? file.error() + "; the settings file is not used"
                                                : "cannot read settings file '" + file.path() + "': " + file.reason();
        cfg_report_problem(store, text);
        if (error != nullptr) *error = problems.empty() ? text : problems + '\n' + text;
        return false;
    }
    {
        std::unique_lock<std::shared_mutex> lock(store.mutex);
        // Applied in file order, so the last of several lines with the same name wins, for its
        // value and its origin alike.
        for (size_t i = 0; i < settings.size(); ++i) {
            // The origin must be recorded first, because the next statement moves the name out of
            // the pair.
            store.origins[settings[i].first] = file.path() + ":" + std::to_string(setting_lines[i]);
            store.values[std::move(settings[i].first)] = std::move(settings[i].second);
        }
        store.generation.fetch_add(1, std::memory_order_acq_rel);
    }
    if (error != nullptr) *error = problems;
    return true;
}

// Reads `name` under the shared lock and parses it with `parse`; the default
// when absent, empty or unparsable (with the one-time warning).
template <class T, class PARSE>
T cfg_read_typed(const char* name, T default_value, PARSE parse, const char* type_name) {
    if (name == nullptr) return default_value;
    CFG_STORE& store = cfg_store();
    std::string bad_value;
    std::string origin;
    {
        std::shared_lock<std::shared_mutex> lock(store.mutex);
        // The transparent hash and comparison let the map be searched by view, without building a
        // std::string for each read.
        auto const it = store.values.find(std::string_view(name));
        if (it == store.values.end() || cfg_trim(it->second).empty()) return default_value;
        T value{};
        if (parse(cfg_trim(it->second), &value)) return value;
        // Value and origin are copied while the lock is held. Once it is released, a writer may
        // change or erase the entries.
        bad_value = it->second;
        auto const where = store.origins.find(std::string_view(name));
        if (where != store.origins.end()) origin = where->second + ": ";
    }
    std::lock_guard<std::mutex> lock(store.report_mutex);
    // insert() reports true only for a new key, so a setting warns once even if it later gets
    // another bad value or is read as another type.
    if (store.warned_keys.insert(name).second)
        std::fprintf(stderr, "Settings: %svalue \"%s\" of setting '%s' is not a valid %s; the default is used\n",
                     origin.c_str(), fio_text_excerpt(bad_value, 200).c_str(), name, type_name);
    return default_value;
}

}  // namespace

// ---------------------------------------------------------------- parsing

CFG_LINE cfg_parse_line(std::string_view line) {
    CFG_LINE result;
    std::string_view const text = cfg_trim(line);
    if (text.empty()) return result;
    // From here on the line counts as malformed until a later step proves otherwise, so the early
    // returns need only set the reason.
    result.kind = CFG_LINE_KIND::MALFORMED;
    // Runs before the comment test, so a comment line with a control byte inside is malformed too.
    // The cast to unsigned matters: where char is signed, UTF-8 bytes would be negative and pass
    // for values below 0x20.
    if (std::any_of(text.begin(), text.end(), [](char c) {
            auto const u = static_cast<unsigned char>(c);
            return (u < 0x20 && c != '\t') || u == 0x7F;
        })) {
        result.problem = "control byte in setting line";
        return result;
    }
    if (text.front() == '#') {
        result.kind = CFG_LINE_KIND::COMMENT;
        return result;
    }
    // Splits at the first '=', so "a = b = c" gives the name "a" and the value "b = c".
    size_t const eq = text.find('=');
    if (eq == std::string_view::npos) {
        result.problem = "no '=' in setting line";
        return result;
    }
    std::string_view const name = cfg_trim(text.substr(0, eq));
    std::string_view value = cfg_trim(text.substr(eq + 1));
    if (name.empty()) {
        result.problem = "empty setting name";
        return result;
    }
    if (std::any_of(name.begin(), name.end(), cfg_is_space)) {
        result.problem = "setting name contains white space";
        return result;
    }
    if (!value.empty() && value.front() == '"') {
        // The size test catches a lone quote, which would otherwise serve as both opening and
        // closing mark. Text after the closing quote, as in "x" y, is rejected as well, while
        // quotes further inside stay in the value.
        if (value.size() < 2 || value.back() != '"') {
            result.problem = "unterminated quoted value";
            return result;
        }
        value = value.substr(1, value.size() - 2);
    }
    result.kind = CFG_LINE_KIND::SETTING;
    result.name = std::string(name);
    result.value = std::string(value);
    return result;
}

bool cfg_parse_bool(std::string_view text, bool* out) {
    text = cfg_trim(text);
    // The comma expression stores the result and then returns true, so *out is written only on a
    // match.
    for (const char* on : {"on", "true", "yes", "1"})
        if (cfg_iequals(text, on)) return *out = true, true;
    for (const char* off : {"off", "false", "no", "0"})
        if (cfg_iequals(text, off)) return *out = false, true;
    return false;
}

bool cfg_parse_int(std::string_view text, int* out) {
    text = cfg_trim(text);
    // Drops one leading plus: "+5" is parsed as "5", while "++5" still begins with a plus and is
    // refused below.
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    if (text.empty() || text.front() == '+') return false;
    const GEN_NUMBER<int> value = gen_parse_number<int>(text);
    if (!value.ok()) return false;
    *out = value.m_value;
    return true;
}

bool cfg_parse_double(std::string_view text, double* out) {
    text = cfg_trim(text);
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    if (text.empty() || text.front() == '+') return false;
    const GEN_NUMBER<double> value = gen_parse_number<double>(text);
    // Infinities and NaN are refused even if the number parser accepts them, so callers get only
    // finite stored values.
    if (!value.ok() || !std::isfinite(value.m_value)) return false;
    *out = value.m_value;
    return true;
}

// ---------------------------------------------------------------- reads

bool cfg_is_on(const char* name, bool default_value) {
    return cfg_read_typed(name, default_value, cfg_parse_bool, "boolean (on/off, true/false, yes/no, 1/0)");
}

bool cfg_is_on(CFG_SHELL_SETTING setting) {
    switch (setting) {
        case CFG_SHELL_HELP_ICONS:
            return cfg_is_on("kui_show_help_icons", true);
        case CFG_SHELL_FLOW_RUNNER:
            return cfg_is_on("kui_use_flow_runner", false);
    }
    // Reached when the enum holds a number without a case, which its fixed int type allows.
    return false;
}

int cfg_get_int_value(const char* name, int default_value) {
    return cfg_read_typed(name, default_value, cfg_parse_int, "integer");
}

double cfg_get_double_value(const char* name, double default_value) {
    return cfg_read_typed(name, default_value, cfg_parse_double, "number");
}

// Unlike the typed reads, this returns a stored empty value as it is instead of the default. The
// result is a copy made under the lock.
std::string cfg_get_string_value(const char* name, const char* default_value) {
    if (name != nullptr) {
        CFG_STORE& store = cfg_store();
        std::shared_lock<std::shared_mutex> lock(store.mutex);
        auto const it = store.values.find(std::string_view(name));
        if (it != store.values.end()) return it->second;
    }
    return default_value != nullptr ? default_value : "";
}

std::string cfg_get_value(const char* name) { return cfg_get_string_value(name, ""); }

bool cfg_has_value(const char* name) {
    if (name == nullptr) return false;
    CFG_STORE& store = cfg_store();
    std::shared_lock<std::shared_mutex> lock(store.mutex);
    return store.values.find(std::string_view(name)) != store.values.end();
}

// Names are gathered under the shared lock and sorted after it, since the hash map has no useful
// order. An empty prefix matches every name.
std::vector<std::string> cfg_names_with_prefix(std::string_view prefix) {
    std::vector<std::string> names;
    CFG_STORE& store = cfg_store();
    {
        std::shared_lock<std::shared_mutex> lock(store.mutex);
        for (auto const& entry : store.values)
            if (std::string_view(entry.first).substr(0, prefix.size()) == prefix) names.push_back(entry.first);
    }
    std::sort(names.begin(), names.end());
    return names;
}

uint64_t cfg_generation() { return cfg_store().generation.load(std::memory_order_acquire); }

// ---------------------------------------------------------------- writes

void cfg_set_value(const char* name, std::string const& value) {
    if (name == nullptr || *name == '\0') return;
    CFG_STORE& store = cfg_store();
    std::unique_lock<std::shared_mutex> lock(store.mutex);
    store.values[name] = value;
    // The value no longer comes from a file, so a later warning must not name the old file and
    // line.
    if (auto const where = store.origins.find(std::string_view(name)); where != store.origins.end())
        store.origins.erase(where);
    store.generation.fetch_add(1, std::memory_order_acq_rel);
}

void cfg_clear_value(const char* name) {
    if (name == nullptr) return;
    CFG_STORE& store = cfg_store();
    std::unique_lock<std::shared_mutex> lock(store.mutex);
    auto const it = store.values.find(std::string_view(name));
    if (it != store.values.end()) store.values.erase(it);
    if (auto const where = store.origins.find(std::string_view(name)); where != store.origins.end())
        store.origins.erase(where);
    // Advances even when the name was absent, so a new generation does not prove that a value
    // changed.
    store.generation.fetch_add(1, std::memory_order_acq_rel);
}

// Keeps the list of warned keys and the reported problems, so a setting that has warned stays
// silent after a clear. The environment's file is not loaded again.
void cfg_clear_all() {
    CFG_STORE& store = cfg_store();
    std::unique_lock<std::shared_mutex> lock(store.mutex);
    store.values.clear();
    store.origins.clear();
    store.generation.fetch_add(1, std::memory_order_acq_rel);
}

bool cfg_load_file(const char* path, std::string* error) { return cfg_load_into(cfg_store(), path, error); }

std::vector<std::string> cfg_reported_problems() {
    CFG_STORE& store = cfg_store();
    std::lock_guard<std::mutex> lock(store.report_mutex);
    return store.problems;
}

namespace {

// Lives outside the store, so counting a call neither triggers the first load nor changes the
// generation.
std::atomic<unsigned> s_user_ini_file_writes{0};

}  // namespace

void cfg_write_and_close_user_ini_file() { ++s_user_ini_file_writes; }

unsigned cfg_user_ini_file_writes() { return s_user_ini_file_writes.load(); }
