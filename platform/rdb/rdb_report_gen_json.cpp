// The report store behind RDB_REPORT_GEN_JSON and its fixture revisions.
#include "platform/rdb/rdb_report_gen_json.h"

#include "platform/gen/gen_number.h"

#include <map>
#include <mutex>
#include <stdexcept>
#include <string>
#include <string_view>

namespace {

// Answers report queries from one process-wide map, keyed by revision, whose entries hold a table
// of contents and panels by name. A query tries the throwing fixtures first, then (for panels) the
// generated names, then the fixed fixture values, and the map last, so a report stored under a
// fixture name is not seen. Answers are shared pointers to constant JSON, so replacing or clearing
// a report leaves those handed out earlier valid. One mutex guards both the map and the kept
// generated panel.
struct RDB_STORED_REPORT {
    RDB_JSON_VALUE toc;
    std::map<std::string, RDB_JSON_VALUE, std::less<>> panels;
};

// The generated panel last asked for, and its size.
struct RDB_GENERATED {
    std::size_t count = 0;
    RDB_JSON_VALUE value;
};

std::mutex& store_mutex() {
    static std::mutex s_mutex;
    return s_mutex;
}

// Use the reference only under store_mutex(): the queries copy a shared pointer out of the map
// before their lock is released.
std::map<std::string, RDB_STORED_REPORT>& store() {
    static auto* s_store = new std::map<std::string, RDB_STORED_REPORT>;  // never destroyed
    return *s_store;
}

RDB_GENERATED& generated() {
    static auto* s_generated = new RDB_GENERATED;  // never destroyed
    return *s_generated;
}

RDB_JSON_VALUE shared(nlohmann::json value) { return std::make_shared<const nlohmann::json>(std::move(value)); }

// One null value serves every miss, so callers can dereference an answer without testing the
// pointer.
const RDB_JSON_VALUE& null_value() {
    static const auto* s_null = new RDB_JSON_VALUE(shared(nlohmann::json()));  // never destroyed
    return *s_null;
}

// A value whose members are made from the last key to the first: an ordered
// object type must still hold them by key.
nlohmann::json unsorted_fixture() {
    nlohmann::json value = nlohmann::json::object();
    value["zeta"] = "Überschrift – 概要";
    value["panels"] = nlohmann::json::array({"Fitter Summary", "Résumé"});
    nlohmann::json nested = nlohmann::json::object();
    nested["z"] = 1;
    nested["m"] = nlohmann::json::array({true, nullptr, 2.5});
    nested["a"] = "ä";
    value["mid"] = nested;
    value["alpha"] = -7;
    return value;
}

// "rdb_generated_<N>" as N; none for any other name or an N beyond the maximum.
bool generated_count(std::string_view panel, std::size_t& count) {
    constexpr std::string_view prefix = "rdb_generated_";
    if (panel.substr(0, prefix.size()) != prefix) return false;
    // The prefix match above guarantees that this position exists; substr would throw for a start
    // beyond the end.
    const std::string_view digits = panel.substr(prefix.size());
    if (digits.empty()) return false;
    const GEN_NUMBER<std::size_t> number = gen_parse_number<std::size_t>(digits);
    if (!number.ok()) return false;
    // Written even when the answer is false: "rdb_generated_50000001" leaves 50000001 here, so
    // callers may read count only after true.
    count = number.m_value;
    return count <= RDB_GENERATED_PANEL_MAX;
}

// The fixture revisions that throw, and those that answer a fixed value.
void throw_for_fixture(const std::string& revision) {
    if (revision == "rdb_fixture_runtime_error") throw SWIG_RUNTIME_ERROR("report database is not open");
    if (revision == "rdb_fixture_value_error") throw SWIG_VALUE_ERROR("unknown report revision");
    if (revision == "rdb_fixture_std_error") throw std::runtime_error("report file is damaged");
}

bool fixture_value(const std::string& revision, RDB_JSON_VALUE& value) {
    if (revision == "rdb_fixture_unsorted") {
        value = shared(unsorted_fixture());
        return true;
    }
    if (revision == "rdb_fixture_bad_utf8") {
        // The bytes ff and fe never occur in UTF-8. Storing them works; dump() with its default
        // strict error handling throws.
        value = shared(nlohmann::json::object({{"name", std::string("bad \xff\xfe text")}}));
        return true;
    }
    return false;
}

}  // namespace

nlohmann::json rdb_generated_panel(std::size_t count) {
    // The rows are made in place, each member put at the end of its object
    // (they are made in key order), without the initializer lists' copies.
    nlohmann::json rows = nlohmann::json::array();
    auto& list = rows.get_ref<nlohmann::json::array_t&>();
    list.reserve(count);
    std::string name = "node_";
    for (std::size_t i = 0; i < count; ++i) {
        // The keys are added in sorted order, so the end hint makes each insertion constant time.
        // A key added out of order would still land in its place, only more slowly.
        auto& members = list.emplace_back(nlohmann::json::value_t::object).get_ref<nlohmann::json::object_t&>();
        // Row 100, for example, gets fanout 3 (100 % 97), name "node_100" and slack 2.5 (100 *
        // 0.125 - 10). Slack runs from -10 to 114.875 in steps of 1/8, which a double holds
        // exactly.
        members.emplace_hint(members.end(), "fanout", static_cast<int>(i % 97));
        // Cuts the name back to the five characters of "node_", reusing its buffer; the number
        // must follow any change of that prefix.
        name.resize(5);
        name += std::to_string(i);
        members.emplace_hint(members.end(), "name", name);
        members.emplace_hint(members.end(), "slack", static_cast<double>(i % 1000) * 0.125 - 10.0);
    }
    nlohmann::json panel = nlohmann::json::object();
    auto& panel_members = panel.get_ref<nlohmann::json::object_t&>();
    panel_members.emplace("name", "Generated Panel");
    panel_members.emplace("rows", std::move(rows));
    return panel;
}

RDB_JSON_VALUE RDB_REPORT_GEN_JSON::get_json_toc(const std::string& revision) const {
    throw_for_fixture(revision);
    RDB_JSON_VALUE value;
    if (fixture_value(revision, value)) return value;
    std::lock_guard<std::mutex> lock(store_mutex());
    const auto it = store().find(revision);
    return it == store().end() ? null_value() : it->second.toc;
}

RDB_JSON_VALUE RDB_REPORT_GEN_JSON::get_json_panel(const std::string& revision, const std::string& panel) const {
    throw_for_fixture(revision);
    std::size_t count = 0;
    if (generated_count(panel, count)) {
        // The panel is made under the lock, so simultaneous requests for one size share one panel,
        // while other store queries wait for it.
        std::lock_guard<std::mutex> lock(store_mutex());
        RDB_GENERATED& kept = generated();
        // The null test matters for size 0: a fresh entry already has count 0 but no value.
        if (kept.value == nullptr || kept.count != count)
            kept = RDB_GENERATED{count, shared(rdb_generated_panel(count))};
        return kept.value;
    }
    RDB_JSON_VALUE value;
    if (fixture_value(revision, value)) return value;
    std::lock_guard<std::mutex> lock(store_mutex());
    const auto it = store().find(revision);
    if (it == store().end()) return null_value();
    const auto found = it->second.panels.find(panel);
    return found == it->second.panels.end() ? null_value() : found->second;
}

void rdb_set_report(const std::string& revision, nlohmann::json toc, nlohmann::json panels) {
    RDB_STORED_REPORT report{shared(std::move(toc)), {}};
    // Panels that are not an object, such as a JSON null, give a report without panels. Each panel
    // gets its own shared pointer, so holding one does not keep the others alive.
    if (panels.is_object())
        for (auto& [name, value] : panels.items()) report.panels.emplace(name, shared(std::move(value)));
    std::lock_guard<std::mutex> lock(store_mutex());
    store()[revision] = std::move(report);
}

void rdb_clear_reports() {
    std::lock_guard<std::mutex> lock(store_mutex());
    store().clear();
    generated() = RDB_GENERATED{};
}
