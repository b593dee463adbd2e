// Hierarchy utilities: source locations of names on posted messages.
//
// A message about an instance name can carry the source locations of that name
// and of its ancestors, so that a user can find the declarations:
//
//     MSG_W* msg = ...;
//     HUT_UTIL::add_iname_and_ancestors_location_to_msg(msg, name);
//     for (const HUT_MSG_LOCATION& loc : HUT_UTIL::get_msg_locations(msg)) ...
//     HUT_UTIL::clear_msg_locations(msg);     // before the message is deleted
//     delete msg;
//
// The message objects keep no location list of their own, so the locations
// live in a side table keyed by the message's address. The owner of a message
// clears its entry before deleting the message: a later message at the same
// address would otherwise inherit the locations. The table is thread-safe.
#pragma once

#include <string>
#include <vector>

#include "platform/hdb/hdb_fwd.h"
#include "platform/msg/msg_fwd.h"

// One location: the source file and the path of the name declared there.
struct HUT_MSG_LOCATION {
    std::string m_file;
    std::string m_hpath;

    bool operator==(const HUT_MSG_LOCATION&) const = default;
};

class HUT_UTIL {
  public:
    // Adds, in order from `name` up to the top (across namespaces), the
    // location of each level that knows its source file. Returns whether any
    // location was added; a null message or name adds nothing.
    static bool add_iname_and_ancestors_location_to_msg(MSG_POST* msg, const HDB_INSTANCE_NAME* name);

    // The locations added to `msg`, in order; empty when none.
    static std::vector<HUT_MSG_LOCATION> get_msg_locations(const MSG_BASE* msg);
    // Forgets the locations of `msg`.
    static void clear_msg_locations(const MSG_BASE* msg);
};
