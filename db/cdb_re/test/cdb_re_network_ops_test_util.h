// Helpers shared by the tests of the network operations (merger, filter,
// dangling checks and lookup, dumps, modifier):
//
//   CDB_RE_OPS_EXPECT_INTERNAL_ERROR(stmt, "text")  stmt ends in the internal error "text" (module "CDB_RE")
//   CDB_RE_OPS_DEBUG_CAPTURE capture;              debug level 2 on for "CDB_RE" while it lives
//   capture.lines()                                the "CDB_RE" debug lines posted since it was made
//   cdb_re_ops_test::shape(forest, text_fn)        "5(6(7) 8) 9": trees in root order, children in parens
//   cdb_re_ops_test::links_are_consistent(forest)  every sibling list is doubly linked with the right parent
//   cdb_re_ops_test::network({5, 6, 7, 5, 8, -1})  a routing network in the array encoding of routing
//                                                  networks (-1 ends a net; a value seen in the net moves back to it)
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "kgl/kgl_forest.h"
#include "platform/cfg/cfg.h"
#include "platform/msg/msg_debug.h"
#include "platform/msg/msg_internal_error.h"
#include "platform/msg/test/msg_expect_internal_error.h"

#define CDB_RE_OPS_EXPECT_INTERNAL_ERROR(statement, text) MSG_EXPECT_INTERNAL_ERROR(statement, "CDB_RE", text)

class CDB_RE_OPS_DEBUG_CAPTURE {
  public:
    CDB_RE_OPS_DEBUG_CAPTURE() {
        cfg_set_value("msg_debug_level_CDB_RE", "2");
        msg_debug_capture_clear();
    }
    ~CDB_RE_OPS_DEBUG_CAPTURE() { cfg_clear_value("msg_debug_level_CDB_RE"); }
    CDB_RE_OPS_DEBUG_CAPTURE(const CDB_RE_OPS_DEBUG_CAPTURE&) = delete;
    CDB_RE_OPS_DEBUG_CAPTURE& operator=(const CDB_RE_OPS_DEBUG_CAPTURE&) = delete;

    std::vector<std::string> lines() const {
        std::vector<std::string> texts;
        for (const MSG_DEBUG_LINE& line : msg_debug_capture_lines()) {
            if (line.module_tag == "CDB_RE") texts.push_back(line.text);
        }
        return texts;
    }
};

namespace cdb_re_ops_test {

struct STREAM_TEXT {
    template <typename T>
    std::string operator()(const T& payload) const {
        std::ostringstream os;
        os << payload;
        return os.str();
    }
};

// The forest's shape: each tree as "value(children...)", trees separated by blanks.
template <typename T, typename FN = STREAM_TEXT>
std::string shape(const KGL::FOREST<int, T>& forest, FN text = FN()) {
    std::string out;
    // Iterative pre-order with explicit closing of parentheses.
    for (int root = forest.get_first_root(); root != KGL::INVALID_ID; root = forest.get_next_sibling(root)) {
        if (!out.empty()) out += ' ';
        int id = root;
        while (true) {
            out += text(forest.get_node(id));
            const int child = forest.get_first_child(id);
            if (child != KGL::INVALID_ID) {
                out += '(';
                id = child;
                continue;
            }
            // Climb until a next sibling exists, closing one list per level.
            while (id != root && forest.get_next_sibling(id) == KGL::INVALID_ID) {
                out += ')';
                id = forest.get_parent(id);
            }
            if (id == root) break;
            out += ' ';
            id = forest.get_next_sibling(id);
        }
    }
    return out;
}

// Walks every sibling list from both ends: links, list ends and parents agree.
template <typename T>
bool links_are_consistent(const KGL::FOREST<int, T>& forest) {
    auto list_ok = [&](int first, int last, int parent) {
        int previous = KGL::INVALID_ID;
        for (int id = first; id != KGL::INVALID_ID; id = forest.get_next_sibling(id)) {
            if (forest.is_free(id) || forest.get_parent(id) != parent || forest.get_prev_sibling(id) != previous)
                return false;
            previous = id;
        }
        return previous == last;
    };
    if (!list_ok(forest.get_first_root(), forest.get_last_root(), KGL::INVALID_ID)) return false;
    for (const int id : forest.node_ids()) {
        if (!list_ok(forest.get_first_child(id), forest.get_last_child(id), id)) return false;
    }
    return true;
}

// A routing network from the array encoding, built node by node so that the
// tests of the operations do not depend on the network builders.
inline KGL::FOREST<int, int> network(const std::vector<int>& values) {
    KGL::FOREST<int, int> forest;
    std::map<int, int> seen;
    int cursor = KGL::INVALID_ID;
    for (const int value : values) {
        if (value == -1) {
            seen.clear();
            cursor = KGL::INVALID_ID;
        } else if (const auto it = seen.find(value); it != seen.end()) {
            cursor = it->second;
        } else {
            cursor = cursor == KGL::INVALID_ID ? forest.insert_root(value) : forest.append_child(cursor, value);
            seen.emplace(value, cursor);
        }
    }
    return forest;
}

}  // namespace cdb_re_ops_test
