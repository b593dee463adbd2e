// The programming-information stand-in: the programming description from JSON text.
#include "platform/pgmio/pgmio_devprog.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <nlohmann/json.hpp>
#include <string>

namespace {

using JSON = nlohmann::json;

[[noreturn]] void refuse(const std::string& reason, std::size_t line = 0) {
    throw PGMIO_PARSE_ERROR("Unable to parse devprog.json: " + reason, line);
}

std::size_t lines_in(const char* begin, const char* end) { return std::size_t(std::count(begin, end, '\n')); }

// The whole stream as text. A NUL byte ends the read there: no JSON text
// holds one, and a file of zeros (a sparse file) is refused at its first
// block instead of being read whole.
std::string read_text(std::istream& stream) {
    std::string text;
    char chunk[1 << 16];
    while (stream.read(chunk, sizeof chunk) || stream.gcount() > 0) {
        const std::size_t n = std::size_t(stream.gcount());
        if (const void* nul = std::memchr(chunk, '\0', n))
            refuse("a NUL byte: not a text", lines_in(text.data(), text.data() + text.size()) +
                                                 lines_in(chunk, static_cast<const char*>(nul)) + 1);
        text.append(chunk, n);
    }
    return text;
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

PGMIO_PARSE_ERROR::~PGMIO_PARSE_ERROR() = default;

std::unique_ptr<PGMIO_DEVPROG> pgmio_devprog_parse(std::istream& stream) {
    JSON root;
    {
        const std::string text = read_text(stream);
        try {
            root = JSON::parse(text);
        } catch (const JSON::parse_error& e) {
            // The line of the parser's position, as its own message counts it.
            const char* const end = text.data() + std::min(std::size_t(e.byte), text.size());
            refuse(e.what(), lines_in(text.data(), end) + 1);
        } catch (const JSON::exception& e) {
            refuse(e.what());
        }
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
