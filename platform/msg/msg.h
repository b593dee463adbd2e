// The message service: message objects, posting, suppression and id registration.
//
// Model
// -----
// A user message is an object of a kind (MSG_E error, MSG_W warning, MSG_I
// info, MSG_CW critical warning, MSG_EI extra info, MSG_O a plain output
// message for dialogs, MSG_YN a yes/no question, MSG_D debug). Its text is
// filled from a text with positional placeholders and arguments:
//
//   "Project name \"%1!s!\" specified for ... contains invalid characters/EKATM_INVALID_PROJECT_NAME"
//
// - `%N!s!` takes argument N as `char const*`, `%N!d!` as `int`. Arguments are
//   read in the order of their numbers 1..N, each number's first placeholder
//   fixing its type; a number may appear more than once. Reading stops at the
//   first number that has no placeholder of a known type (later placeholders
//   stay verbatim). A placeholder with another conversion letter, or a
//   malformed one, stays verbatim. No other '%' is special.
// - The text ends with a trailer: "/", the kind letters (E, W, I, CW, X extra
//   info, O output, YN or YNC question, D debug), the module tag, "_" and the
//   message name. `get_text()` is the whole rendered text; `get_user_text()`
//   is what a user reads (without the trailer).
//
// Message functions (one per message, generated per module) build an object,
// fill it, give it its id and return it; the caller owns it, may attach
// sub-messages (owned by the parent) and calls the flag operation, posts it
// and deletes it, or hands it to msg_post(MSG_POST*, MSG_REPORT*) which does
// all three:
//
//   MSG_E* msg = new MSG_E;
//   msg->fill_args("Project name \"%1!s!\" ... /EKATM_INVALID_PROJECT_NAME", name.c_str());
//   msg->set_id(39004);
//   msg_post(msg, nullptr);
//
// Info and warning functions first ask MSG_INDEX::get_default_index() whether
// the id is suppressed and return MSG_I_NULL / MSG_W_NULL (posting nothing)
// when it is. Errors are never suppressed.
//
// Posting writes one line per message to stderr, "Error (39004): Project name
// ..." (sub-messages indented below it), unless echo is off or the message's
// report has no display, and appends a record to a bounded capture (the newest
// 65536 records) that tests read. post() returns 1 when the message was posted,
// 0 when nothing was (null messages, debug lines below the level); a question
// returns its answer (MSG_ANSWER_YES 6, MSG_ANSWER_NO 7).
//
// Everything here is thread-safe except the message objects themselves, which
// belong to one thread at a time.
#pragma once

#include "platform/msg/msg_debug.h"
#include "platform/msg/msg_fwd.h"

#include <cstdarg>
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// ---------------------------------------------------------------- reports
// A named destination of messages. A report without display takes messages
// into the capture but does not echo them on stderr.
class MSG_REPORT {
  public:
    explicit MSG_REPORT(std::string name = std::string(), bool display = true);
    virtual ~MSG_REPORT();
    std::string const& get_name() const { return m_name; }
    bool get_display() const { return m_display; }

    MSG_REPORT(MSG_REPORT const&) = delete;
    MSG_REPORT& operator=(MSG_REPORT const&) = delete;

  private:
    std::string m_name;
    bool m_display;
};

// ---------------------------------------------------------------- message objects
// Where in a text file a message points: the file's name, a line and a
// column (0 when the message names the whole file).
struct MSG_TEXT_LOCATION_SCHEMA {
    MSG_TEXT_LOCATION_SCHEMA() = default;
    MSG_TEXT_LOCATION_SCHEMA(std::string file, int line, int column)
        : m_file(std::move(file)), m_line(line), m_column(column) {}
    std::string m_file;
    int m_line = 0;
    int m_column = 0;
};

// A message's text location: the place, the name it is shown under and two
// further texts (the source's design entity and its instance; empty when the
// place is a file as a whole).
struct MSG_TEXT_LOCATION {
    MSG_TEXT_LOCATION_SCHEMA m_schema;
    std::string m_name;
    std::string m_entity;
    std::string m_instance;
};

class MSG_BASE {
  public:
    explicit MSG_BASE(MSG_KIND kind, MSG_REPORT* report = nullptr);
    virtual ~MSG_BASE();

    virtual void set_id(unsigned id);
    virtual void set_report(MSG_REPORT* report);

    // Fills the text from `text` and the arguments (the service's form).
    void fill_args(const char* text, va_list args);
    // The same over variable arguments; compiled into each library that builds
    // messages (platform/msg/msg_base_fill_args.cpp), it only forwards.
    __attribute__((visibility("hidden"))) void fill_args(const char* text, ...);
    // Sets an already rendered text (no placeholders are read).
    void set_text(std::string text);

    // The flag that some callers clear before posting; stored, no further meaning here.
    void set_flag(bool flag) { m_flag = flag; }
    bool get_flag() const { return m_flag; }

    // Takes ownership of `sub` (null is ignored).
    void add_sub_msg(MSG_BASE* sub);

    // The text location shown with the message (replaces one set before).
    void set_text_location(MSG_TEXT_LOCATION_SCHEMA schema, std::string name, std::string entity, std::string instance);
    // The text location; null when none was set.
    MSG_TEXT_LOCATION const* get_text_location() const { return m_location.get(); }
    std::vector<std::unique_ptr<MSG_BASE>> const& get_sub_msgs() const { return m_sub_msgs; }

    unsigned get_id() const { return m_id; }
    MSG_KIND get_kind() const { return m_kind; }
    MSG_REPORT* get_report() const { return m_report; }
    // The rendered text including the trailer.
    std::string const& get_text() const { return m_text; }
    // The rendered text without the trailer: what a user reads.
    std::string get_user_text() const { return m_text.substr(0, m_text.size() - m_trailer_size); }
    // The trailer after its "/" ("EKATM_INVALID_PROJECT_NAME"), empty when the text has none.
    std::string get_trailer() const;
    // The trailer's parts: kind letters ("E"), module tag ("KATM"), name ("INVALID_PROJECT_NAME").
    // Module tags with an underscore are told apart by the system's list of such
    // tags (CDB_ATOM, CDB_RE, FDI_DATA, U2B2_GENERIC, ...); otherwise the tag
    // ends at the first underscore.
    std::string get_trailer_kind() const;
    std::string get_module() const;
    std::string get_name() const;

    MSG_BASE(MSG_BASE const&) = delete;
    MSG_BASE& operator=(MSG_BASE const&) = delete;

  protected:
    // Renders `text` with `args`: the positional placeholders (MSG_D: printf).
    virtual std::string render(const char* text, va_list args) const;

  private:
    MSG_KIND m_kind;
    unsigned m_id = 0;
    MSG_REPORT* m_report;
    bool m_flag = true;
    std::string m_text;
    size_t m_trailer_size = 0;  // "/..." at the end of m_text, 0 when none
    std::vector<std::unique_ptr<MSG_BASE>> m_sub_msgs;
    std::unique_ptr<MSG_TEXT_LOCATION> m_location;
};

// The base of postable messages.
class MSG_POST : public MSG_BASE {
  public:
    explicit MSG_POST(MSG_KIND kind, MSG_REPORT* report = nullptr) : MSG_BASE(kind, report) {}
    // Posts the message (see the overview); 1 when posted, 0 when nothing was.
    virtual int post();
};

class MSG_E : public MSG_POST {
  public:
    explicit MSG_E(MSG_REPORT* report = nullptr) : MSG_POST(MSG_KIND_ERROR, report) {}
};
class MSG_W : public MSG_POST {
  public:
    explicit MSG_W(MSG_REPORT* report = nullptr) : MSG_POST(MSG_KIND_WARNING, report) {}
};
class MSG_I : public MSG_POST {
  public:
    explicit MSG_I(MSG_REPORT* report = nullptr) : MSG_POST(MSG_KIND_INFO, report) {}
};
class MSG_CW : public MSG_POST {
  public:
    explicit MSG_CW(MSG_REPORT* report = nullptr) : MSG_POST(MSG_KIND_CRITICAL_WARNING, report) {}
};
class MSG_EI : public MSG_POST {
  public:
    explicit MSG_EI(MSG_REPORT* report = nullptr) : MSG_POST(MSG_KIND_EXTRA_INFO, report) {}
};
class MSG_O : public MSG_POST {
  public:
    explicit MSG_O(MSG_REPORT* report = nullptr) : MSG_POST(MSG_KIND_OUTPUT, report) {}
};

// The answers of a question's post(); a box closed without a button answers
// another number (callers test one value and take the other branch for any
// other answer).
constexpr int MSG_ANSWER_YES = 6;
constexpr int MSG_ANSWER_NO = 7;
constexpr int MSG_ANSWER_CANCEL = 2;

// A yes/no question: post() records it and returns the next answer queued
// by the test API (msg_queue_question_answers), else the answer set with
// msg_set_question_answer (yes by default). Posting never blocks.
class MSG_YN : public MSG_POST {
  public:
    explicit MSG_YN(MSG_REPORT* report = nullptr) : MSG_POST(MSG_KIND_QUESTION, report) {}
    int post() override;
};

// A yes/no/cancel question: answered as MSG_YN is (6, 7, 2 or another number
// from the queue).
class MSG_YNC : public MSG_YN {
  public:
    explicit MSG_YNC(MSG_REPORT* report = nullptr) : MSG_YN(report) {}
};

// A debug message: its text is filled printf-style; it posts as a debug line
// of its module and level, through the same gate as msg_local_vdebug
// (module "" and level 2 until set_module_and_level is called).
class MSG_D : public MSG_POST {
  public:
    explicit MSG_D(MSG_REPORT* report = nullptr) : MSG_POST(MSG_KIND_DEBUG, report) {}
    virtual void set_module_and_level(const char* module_tag, MSG_D_LEVEL level);
    std::string const& get_module_tag() const { return m_module_tag; }
    MSG_D_LEVEL get_level() const { return m_level; }
    int post() override;

    // Whether any debug output is on (the service is initialised and some
    // module has a level above 0).
    static bool debug_messages_enabled();
    // Whether debug output of any level is on for `module_tag`.
    static bool debug_messages_enabled(const char* module_tag);

  protected:
    std::string render(const char* text, va_list args) const override;

  private:
    std::string m_module_tag;
    MSG_D_LEVEL m_level = MSG_D_LEVEL_2;
};

// Null messages: returned for suppressed ids; posting does nothing and returns 0.
class MSG_I_NULL : public MSG_I {
  public:
    explicit MSG_I_NULL(MSG_REPORT* report = nullptr) : MSG_I(report) {}
    int post() override { return 0; }
};
class MSG_W_NULL : public MSG_W {
  public:
    explicit MSG_W_NULL(MSG_REPORT* report = nullptr) : MSG_W(report) {}
    int post() override { return 0; }
};

// A new message object of `kind` (debug: MSG_D; the two capture-only kinds: MSG_E).
MSG_POST* msg_create_message(MSG_KIND kind, MSG_REPORT* report);

// Attaches the report, posts, deletes the message; returns the post's result.
int msg_post(MSG_POST* msg, MSG_REPORT* report);

// Renders the positional placeholders of `text` (rules in the overview).
std::string msg_render_text(const char* text, va_list args);
// The same with arguments given as texts (for %N!d! the text is inserted as is).
std::string msg_render_text(const char* text, std::vector<std::string> const& args);
// "Error", "Warning", "Info", "Critical Warning", "Extra Info", "Message",
// "Question", "Debug", "Internal Error", "Stack Trace".
const char* msg_kind_name(MSG_KIND kind);

// ---------------------------------------------------------------- suppression
// The index of suppressed message ids. The default index suppresses the ids
// given with suppress() and those listed in the setting `msg_suppressed_ids`
// (ids separated by commas or white space; re-read when settings change).
class MSG_INDEX {
  public:
    MSG_INDEX();
    ~MSG_INDEX();
    static MSG_INDEX& get_default_index();

    bool is_suppressed(unsigned id) const;
    // Test API. unsuppress() and clear() do not touch `msg_suppressed_ids`.
    void suppress(unsigned id);
    void unsuppress(unsigned id);
    void clear();

    MSG_INDEX(MSG_INDEX const&) = delete;
    MSG_INDEX& operator=(MSG_INDEX const&) = delete;

  private:
    struct DATA;
    std::unique_ptr<DATA> m_data;
};

// ---------------------------------------------------------------- id registration
// Registers message ids with their kind codes (MSG_KIND values: 0 error,
// 1 information, 2 warning, ...) for its lifetime; a static object of each
// library's message unit. The same id may be registered by several registrars:
// it stays registered until the last of them is destroyed, with the kind of
// its first registration. The registry is never destroyed, so registrars may
// be destroyed at exit in any order.
class MSG_ID_REGISTRAR {
  public:
    MSG_ID_REGISTRAR(const unsigned* ids, const unsigned* kinds, size_t count);
    ~MSG_ID_REGISTRAR();

    MSG_ID_REGISTRAR(MSG_ID_REGISTRAR const&) = delete;
    MSG_ID_REGISTRAR& operator=(MSG_ID_REGISTRAR const&) = delete;

  private:
    std::vector<unsigned> m_ids;
};

bool msg_is_registered_id(unsigned id);
// The kind code the id was registered with; -1 when it is not registered.
int msg_registered_kind(unsigned id);

// ---------------------------------------------------------------- capture (tests)
struct MSG_CAPTURED_MESSAGE {
    MSG_KIND kind = MSG_KIND_ERROR;
    unsigned id = 0;
    std::string text;       // rendered text with trailer
    std::string user_text;  // without trailer
    std::string report;     // the report's name; empty without report
    bool flag = true;
    std::vector<MSG_CAPTURED_MESSAGE> sub_messages;
    std::optional<MSG_TEXT_LOCATION> location;  // the text location, when one was set
};
std::vector<MSG_CAPTURED_MESSAGE> msg_capture_messages();
void msg_capture_clear();
// Whether posted messages and debug lines are also written to stderr (on by
// default); returns the previous setting.
bool msg_set_stderr_echo(bool on);
// The answer of the next questions (MSG_YN); returns the previous one.
bool msg_set_question_answer(bool yes);
// Queues answers (6, 7, 2, or any other number for a box closed without a
// button) that the next questions take in order before the answer above.
void msg_queue_question_answers(std::vector<int> const& answers);
// Drops the queued answers.
void msg_clear_question_answers();
