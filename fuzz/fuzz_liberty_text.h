// Checks shared by the harnesses of the Liberty database's readers: every
// group an accepted read made is reachable, walks, and answers its queries.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>

#include "ddb/dcalc/dcalc_timing_liberty_db.h"
#include "fuzz/fuzz_harness.h"

namespace FUZZ {

// Readers print progress and parse reports on stdout; a run makes millions.
inline void quiet_stdout() {
    static const bool s_once = [] { return std::freopen("/dev/null", "w", stdout) != nullptr; }();
    (void)s_once;
}

// Walks the store from its roots (at most `budget` steps: shared stored-text
// groups may be reached along many paths) and checks each group: its
// children are set, every attribute name is found by the lookup, and its
// text form holds every attribute. Answers the number of groups visited.
// (Hash and equality, which follow every path below a group, are checked by
// the Liberty harness only: stored text may share groups along many paths.)
inline std::size_t check_liberty_store(const DCALC_LIBERTY_DB_MGR& mgr, std::size_t budget) {
    std::size_t visited = 0;
    std::string text;
    for (DCALC_LIBERTY_DFS_ITERATOR it(mgr); !it.at_end() && visited < budget; it.advance(), ++visited) {
        const DCALC_LIBERTY_LEAF_STRING* group = it.current_group();
        if (group == nullptr) fault("a walk reached an unset child group");
        for (const DCALC_LIBERTY_KEY_CHILD& child : group->m_children)
            if (child.m_key == nullptr || child.m_value == nullptr) fault("a child entry without key or group");
        std::size_t length = 0;
        for (const DCALC_LIBERTY_KEY_VALUE& kv : group->m_key_values) {
            if (!group->leaf_exists(kv.m_key->c_str()) || !it.exists(kv.m_key->c_str()))
                fault("an attribute that its group's lookup does not find");
            length += kv.m_key->get_string().size() + kv.m_value->get_string().size() + 3;
        }
        text.clear();
        group->get_string(text);
        if (text.size() != length) fault("a group's text form lost attributes");
    }
    return visited;
}

}  // namespace FUZZ
