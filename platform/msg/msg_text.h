// Inside the message service: the trailer of a message text. Not for users.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// The size of the trailer ("/" included) at the end of `text`; 0 when none.
size_t msg_trailer_size(std::string_view text);

struct MSG_TRAILER_PARTS {
    std::string kind;    // "E", "W", "YN", ...
    std::string module;  // "KATM", "CDB_RE", ...
    std::string name;    // "INVALID_PROJECT_NAME"
};
// Splits a trailer without its "/" ("ECDB_RE_BAD_RE_INPUT").
MSG_TRAILER_PARTS msg_split_trailer(std::string_view trailer);
