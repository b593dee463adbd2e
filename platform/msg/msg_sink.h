// Inside the message service: where posted messages and debug lines go.
// Not for users of the service.
#pragma once

#include "platform/msg/msg.h"

#include <optional>
#include <string>

// Appends the record to the capture and writes `stderr_text` (whole lines) to
// stderr when `display` and echo are on; one lock for both, so lines of
// concurrent posts do not interleave.
void msg_sink_post(MSG_CAPTURED_MESSAGE record, std::string const& stderr_text, bool display);
// Writes one debug line (no level check).
void msg_sink_debug(const char* module_tag, MSG_D_LEVEL level, std::string text);
// printf-style formatting into a string.
std::string msg_vformat(const char* format, va_list args);
// The answer the test API set for questions.
bool msg_question_answer();
// The next queued answer, when one is queued (taken off the queue).
std::optional<int> msg_take_queued_answer();
