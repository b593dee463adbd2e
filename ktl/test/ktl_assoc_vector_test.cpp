// KTL::ASSOC_VECTOR: sorted lookup and the earlier-pair-wins rule of insert_range.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "ktl/ktl_assoc_vector.h"

namespace {

using MAP = KTL::ASSOC_VECTOR<const char*, short, KTL::CSTR_LESS>;

std::vector<std::pair<std::string, short>> contents(const MAP& map) {
    std::vector<std::pair<std::string, short>> out;
    for (const auto& [key, value] : map) out.emplace_back(key, value);
    return out;
}

TEST(KtlAssocVector, InsertRangeSortsAndKeepsTheEarlierPairOfAName) {
    // Text compared, not pointers: the second "a" is another buffer.
    const std::string other_a = "a";
    const std::vector<std::pair<const char*, short>> pairs = {{"b", 0}, {"a", 1}, {other_a.c_str(), 2}};
    MAP map;
    map.insert_range(pairs.begin(), pairs.end());
    EXPECT_EQ(contents(map), (std::vector<std::pair<std::string, short>>{{"a", 1}, {"b", 0}}));
    // A later range neither replaces a held key nor loses a new one.
    const std::vector<std::pair<const char*, short>> more = {{"c", 7}, {"b", 9}, {"0", 8}};
    map.insert_range(more.begin(), more.end());
    EXPECT_EQ(contents(map), (std::vector<std::pair<std::string, short>>{{"0", 8}, {"a", 1}, {"b", 0}, {"c", 7}}));
    for (const auto& [key, value] : contents(map)) {
        const auto it = map.find(key.c_str());
        ASSERT_NE(it, map.end()) << key;
        EXPECT_EQ(it->second, value) << key;
    }
    EXPECT_EQ(map.find("ab"), map.end());
    EXPECT_EQ(MAP().find("a"), MAP().end());
}

}  // namespace
