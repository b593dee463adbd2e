// The capture of posted messages and debug lines, and the stderr echo.
#include "platform/msg/msg_sink.h"

#include <atomic>
#include <cstdio>
#include <deque>
#include <mutex>
#include <utility>

namespace {

// Records posted messages and debug lines in two bounded in-memory queues and echoes them to
// stderr. Each post takes the sink's mutex, writes its text when allowed, appends the record and
// drops the oldest once the queue is over the limit; readers get copies made under the same mutex.
// Answers to questions live apart from this: a first-in, first-out queue with its own mutex, and
// an atomic yes/no flag.
constexpr size_t MSG_CAPTURE_LIMIT = 65536;  // newest records kept, per capture

struct MSG_SINK {
    std::mutex mutex;
    std::deque<MSG_CAPTURED_MESSAGE> messages;
    std::deque<MSG_DEBUG_LINE> debug_lines;
};

MSG_SINK& msg_sink() {
    // Leaked on purpose: messages may be posted from static destructors.
    static MSG_SINK* const s_sink = new MSG_SINK;
    return *s_sink;
}

std::atomic<bool> s_stderr_echo{true};
std::atomic<bool> s_question_answer{true};

struct MSG_ANSWER_QUEUE {
    std::mutex mutex;
    std::deque<int> answers;
};
MSG_ANSWER_QUEUE& msg_answer_queue() {
    static MSG_ANSWER_QUEUE* const s_queue = new MSG_ANSWER_QUEUE;
    return *s_queue;
}

// Callers hold the sink's mutex, which keeps whole lines together. The echo flag gates only
// stderr: the record is captured either way.
void msg_write_stderr(std::string const& text) {
    if (text.empty() || !s_stderr_echo.load(std::memory_order_relaxed)) return;
    std::fwrite(text.data(), 1, text.size(), stderr);
    std::fflush(stderr);
}

}  // namespace

std::string msg_vformat(const char* format, va_list args) {
    if (format == nullptr) return std::string();
    va_list copy;
    // Formatting may run twice and vsnprintf consumes its list, so each pass works on a fresh copy
    // and `args` stays unread for the second.
    va_copy(copy, args);
    char small[512];
    int const n = std::vsnprintf(small, sizeof small, format, copy);
    va_end(copy);
    if (n < 0) return std::string();
    // The returned length excludes the terminator: 511 characters still fit the stack buffer,
    // while 512 need the second pass with a 513-byte string, cut back to 512 afterwards.
    if (size_t(n) < sizeof small) return std::string(small, size_t(n));
    std::string text(size_t(n) + 1, '\0');
    va_copy(copy, args);
    std::vsnprintf(text.data(), text.size(), format, copy);
    va_end(copy);
    text.resize(size_t(n));
    return text;
}

void msg_sink_post(MSG_CAPTURED_MESSAGE record, std::string const& stderr_text, bool display) {
    MSG_SINK& sink = msg_sink();
    std::lock_guard<std::mutex> lock(sink.mutex);
    if (display) msg_write_stderr(stderr_text);
    sink.messages.push_back(std::move(record));
    // One removal is enough, since each post adds one record under the lock.
    if (sink.messages.size() > MSG_CAPTURE_LIMIT) sink.messages.pop_front();
}

void msg_sink_debug(const char* module_tag, MSG_D_LEVEL level, std::string text) {
    std::string const tag = module_tag != nullptr ? module_tag : "";
    std::string line = "Debug [" + tag + ":" + std::to_string(int(level)) + "]: " + text;
    // The newline goes only into the echoed line; the captured text stays as passed in.
    if (line.empty() || line.back() != '\n') line += '\n';
    MSG_SINK& sink = msg_sink();
    std::lock_guard<std::mutex> lock(sink.mutex);
    msg_write_stderr(line);
    sink.debug_lines.push_back(MSG_DEBUG_LINE{tag, level, std::move(text)});
    if (sink.debug_lines.size() > MSG_CAPTURE_LIMIT) sink.debug_lines.pop_front();
}

std::vector<MSG_CAPTURED_MESSAGE> msg_capture_messages() {
    MSG_SINK& sink = msg_sink();
    std::lock_guard<std::mutex> lock(sink.mutex);
    return {sink.messages.begin(), sink.messages.end()};
}

void msg_capture_clear() {
    MSG_SINK& sink = msg_sink();
    std::lock_guard<std::mutex> lock(sink.mutex);
    sink.messages.clear();
}

std::vector<MSG_DEBUG_LINE> msg_debug_capture_lines() {
    MSG_SINK& sink = msg_sink();
    std::lock_guard<std::mutex> lock(sink.mutex);
    return {sink.debug_lines.begin(), sink.debug_lines.end()};
}

void msg_debug_capture_clear() {
    MSG_SINK& sink = msg_sink();
    std::lock_guard<std::mutex> lock(sink.mutex);
    sink.debug_lines.clear();
}

// Returns the previous setting, so a caller can restore it later.
bool msg_set_stderr_echo(bool on) { return s_stderr_echo.exchange(on); }

bool msg_set_question_answer(bool yes) { return s_question_answer.exchange(yes); }

bool msg_question_answer() { return s_question_answer.load(); }

void msg_queue_question_answers(std::vector<int> const& answers) {
    MSG_ANSWER_QUEUE& queue = msg_answer_queue();
    std::lock_guard lock(queue.mutex);
    queue.answers.insert(queue.answers.end(), answers.begin(), answers.end());
}

void msg_clear_question_answers() {
    MSG_ANSWER_QUEUE& queue = msg_answer_queue();
    std::lock_guard lock(queue.mutex);
    queue.answers.clear();
}

std::optional<int> msg_take_queued_answer() {
    MSG_ANSWER_QUEUE& queue = msg_answer_queue();
    std::lock_guard lock(queue.mutex);
    // An empty queue gives nullopt, which keeps "nothing queued" distinct from a queued answer of
    // 0.
    if (queue.answers.empty()) return std::nullopt;
    int const answer = queue.answers.front();
    queue.answers.pop_front();
    return answer;
}
