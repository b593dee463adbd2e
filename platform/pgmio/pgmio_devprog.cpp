// The programming-information stand-in: the programming description from JSON text.
#include "platform/pgmio/pgmio_devprog.h"

#include <climits>
#include <iterator>
#include <nlohmann/json.hpp>
#include <string>

#include "platform/msg/msg_check.h"

namespace {

using JSON = nlohmann::json;

[[noreturn]] void refuse(const std::string& reason) {
    MSG_FAIL("Unable to parse devprog.json: " + reason, "PGMIO", "platform/pgmio/pgmio_devprog");
}

int integer(const JSON& value, const std::string& where) {
    if (!value.is_number_integer()) refuse(where + " is not an integer");
    if (value.is_number_unsigned()) {
        const unsigned long long number = value.get<unsigned long long>();
        if (number > static_cast<unsigned long long>(INT_MAX)) refuse(where + " is out of range");
        return int(number);
    }
    const long long number = value.get<long long>();
    if (number < INT_MIN || number > INT_MAX) refuse(where + " is out of range");
    return int(number);
}

}  // namespace

std::unique_ptr<PGMIO_DEVPROG> pgmio_devprog_parse(std::istream& stream) {
    const std::string text((std::istreambuf_iterator<char>(stream)), std::istreambuf_iterator<char>());
    JSON root;
    try {
        root = JSON::parse(text);
    } catch (const JSON::exception& e) {
        refuse(e.what());
    }
    if (!root.is_object()) refuse("the description is not an object");
    if (!root.contains("items")) refuse("the description has no \"items\"");
    for (auto it = root.begin(); it != root.end(); ++it)
        if (it.key() != "items") refuse("the description has the unknown key \"" + it.key() + "\"");
    const JSON& items = root["items"];
    if (!items.is_array()) refuse("\"items\" is not an array");

    auto devprog = std::make_unique<PGMIO_DEVPROG>();
    devprog->m_items.reserve(items.size());
    for (const JSON& item : items) {
        if (!item.is_object()) refuse("an item is not an object");
        if (!item.contains("kind")) refuse("an item has no \"kind\"");
        for (auto it = item.begin(); it != item.end(); ++it)
            if (it.key() != "kind" && it.key() != "value" && it.key() != "pair")
                refuse("an item has the unknown key \"" + it.key() + "\"");
        const int kind = integer(item["kind"], "\"kind\"");
        const int value = item.contains("value") ? integer(item["value"], "\"value\"") : 0;
        std::pair<int, int> pair(0, 0);
        if (item.contains("pair")) {
            const JSON& two = item["pair"];
            if (!two.is_array() || two.size() != 2) refuse("\"pair\" is not an array of two");
            pair = {integer(two[0], "a pair value"), integer(two[1], "a pair value")};
        }
        devprog->m_items.emplace_back(kind, value, pair);
    }
    return devprog;
}
