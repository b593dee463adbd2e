// Test helpers of the Verilog front end: a strict structural reading of the
// stored tree text it writes, a canonical, sorted listing of the netlist it
// describes.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "ktl/ktl_hash_lite_sys.h"
#include "platform/vfx/test/vfx_test_pins.h"

namespace vfx_test {

// One brace entry of a line. The text {pin=a} gives key "pin", value "a" and reference false;
// {port={p0}} gives key "port", value "p0" and reference true.
struct ENTRY {
    std::string key, value;
    bool reference = false;
};
struct GROUP {
    std::vector<ENTRY> entries;
    // The first attribute of that name. A missing attribute and one with an empty value both give
    // "", so a caller that must tell them apart asks has().
    std::string attribute(const std::string& key) const {
        for (const ENTRY& e : entries)
            if (!e.reference && e.key == key) return e.value;
        return {};
    }
    bool has(const std::string& key) const {
        for (const ENTRY& e : entries)
            if (!e.reference && e.key == key) return true;
        return false;
    }
};

// The text read as the store reads it, checked: every line is a run of
// {KEY=VALUE} and {KEY={NAME}} entries with nothing inline; every group but
// one root has a unique _KEY_; every reference names a keyed group; every
// keyed group is referenced exactly once.
struct TREE {
    std::vector<GROUP> groups;
    // The value of _KEY_ to the index of its group in groups; the root has no key and is reached
    // through root alone.
    std::map<std::string, std::size_t> keyed;
    std::size_t root = 0;

    // Throws std::out_of_range for an unknown key. Once read_tree has succeeded, every reference
    // in the tree resolves.
    const GROUP& get(const std::string& key) const { return groups.at(keyed.at(key)); }
};

// Reads all lines first and checks the references in a second pass, since a group may name one
// that stands further down. The tree is filled on the way: after a failure it holds the groups
// read so far. It should come in empty, as keys already in it would count as duplicates.
inline ::testing::AssertionResult read_tree(const std::string& text, TREE& tree) {
    std::istringstream in(text);
    std::string line;
    std::size_t number = 0;
    std::vector<std::size_t> roots;
    while (std::getline(in, line)) {
        ++number;
        auto bad = [&](const std::string& why) {
            return ::testing::AssertionFailure() << "line " << number << ": " << why << ": " << line;
        };
        if (line.empty()) return bad("empty line");
        GROUP g;
        std::size_t p = 0;
        while (p < line.size()) {
            if (line[p] != '{') return bad("'{' expected");
            const std::size_t eq = line.find('=', p);
            if (eq == std::string::npos) return bad("'=' expected");
            ENTRY e;
            e.key = line.substr(p + 1, eq - p - 1);
            // eq is the first '=' after the brace, so an entry without one runs into the next:
            // {a}{b=c} gives the key "a}{b", which is caught here.
            if (e.key.find_first_of("{}") != std::string::npos || e.key.empty()) return bad("bad key");
            if (eq + 1 < line.size() && line[eq + 1] == '{') {
                // In {port={p0}} eq is 5 and close is 9: the value is the two characters from 7,
                // and p moves on to 11, past both braces.
                const std::size_t close = line.find("}}", eq);
                if (close == std::string::npos) return bad("unclosed reference");
                e.value = line.substr(eq + 2, close - eq - 2);
                if (e.value.find_first_of("{}=") != std::string::npos) return bad("inline group");
                e.reference = true;
                p = close + 2;
            } else {
                const std::size_t close = line.find('}', eq);
                if (close == std::string::npos) return bad("unclosed attribute");
                e.value = line.substr(eq + 1, close - eq - 1);
                if (e.value.find_first_of("{=") != std::string::npos) return bad("bad value");
                p = close + 1;
            }
            g.entries.push_back(e);
        }
        std::size_t keys = 0;
        for (const ENTRY& e : g.entries)
            if (!e.reference && e.key == "_KEY_") {
                ++keys;
                // The group is pushed only after this loop, so groups.size() is already the index
                // it will get.
                if (!tree.keyed.emplace(e.value, tree.groups.size()).second) return bad("duplicate key " + e.value);
            }
        if (keys > 1) return bad("two keys");
        if (keys == 0) roots.push_back(tree.groups.size());
        tree.groups.push_back(std::move(g));
    }
    if (roots.size() != 1) return ::testing::AssertionFailure() << roots.size() << " roots";
    tree.root = roots[0];
    std::map<std::string, int> uses;
    for (const GROUP& g : tree.groups)
        for (const ENTRY& e : g.entries)
            if (e.reference) {
                if (tree.keyed.count(e.value) == 0) return ::testing::AssertionFailure() << "unresolved " << e.value;
                ++uses[e.value];
            }
    for (const auto& [key, index] : tree.keyed)
        if (uses[key] != 1)
            return ::testing::AssertionFailure() << "key " << key << " referenced " << uses[key] << " times";
    return ::testing::AssertionSuccess();
}

// One line per fact, sorted: "module M", "port M PIN DIR", "inst M NAME TYPE",
// "edge M FROM -> TO" (an instance end as INST/PIN, a port end as PIN),
// "leaf CELL".
inline std::set<std::string> listing(const TREE& tree) {
    std::set<std::string> out;
    for (const ENTRY& r : tree.groups[tree.root].entries) {
        const GROUP& g = tree.get(r.value);
        if (r.key == "leaf_cell") {
            EXPECT_EQ(g.entries.size(), 2u) << "a leaf cell group carries only its key and cell";
            out.insert("leaf " + g.attribute("cell"));
            continue;
        }
        EXPECT_EQ(r.key, "module");
        const std::string m = g.attribute("cell");
        out.insert("module " + m);
        for (const ENTRY& c : g.entries) {
            if (!c.reference) continue;
            const GROUP& child = tree.get(c.value);
            if (c.key == "port") {
                out.insert("port " + m + " " + child.attribute("pin") + " " + child.attribute("direction"));
            } else if (c.key == "instance") {
                EXPECT_EQ(child.attribute("cell"), m);
                out.insert("inst " + m + " " + child.attribute("instance") + " " + child.attribute("instance_type"));
            } else {
                EXPECT_EQ(c.key, "edge");
                // A port end carries no instance attribute at all, hence has() and not a test for
                // an empty name. An edge with pin A, pin_instance u1 and related_pin a reads "a ->
                // u1/A".
                auto end = [&](const char* inst, const char* pin) {
                    return child.has(inst) ? child.attribute(inst) + "/" + child.attribute(pin) : child.attribute(pin);
                };
                // The related_ attributes name the driver, the plain ones the load.
                out.insert("edge " + m + " " + end("related_instance", "related_pin") + " -> " +
                           end("pin_instance", "pin"));
            }
        }
    }
    return out;
}

}  // namespace vfx_test
