// The parse control: an ordered list of input sources, each with the reader
// that reads it, run against one text listener (asmmdb_listeners.h).
//
//     std::unique_ptr<ASMMDB_IPARSE_CONTROL> control(new ASMMDB_PARSE_CONTROL);
//     control->add_file_source("floorplan", path, &floorplan_reader);
//     control->add_string_source("options", "--x 1", &option_reader);
//     control->set_parse_listener(listener);
//     control->execute();   // begin_parse, each reader in order, end_parse
//     control->rewind();    // the same inputs again for a second execute
//
// A control owns its sources, never their readers, except those handed to
// adopt_parser: it deletes them with itself. A reader that returns false, or
// refuses its input (ASMMDB_READ_REFUSAL, asmmdb_msgs.h), stops the run:
// "Unable to parse: <source>" and "Error at <reason>" on the standard error,
// then the read error "Cannot read <file>[ at line <n>]: <reason>"
// (MSG_READ_ERROR_EXCEPTION; the reason "Illegal Usage" when the reader gave
// none), which fails the call that ran the control. A file that cannot be
// opened, or a path that is not a regular file (a folder, a FIFO, a device),
// stops the run the same way before its reader runs, with the reason
// "cannot open <path>: <why>". The listener keeps the events delivered
// before the failure: a caller drops what it built from them.
#pragma once

#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "ddb/asmmdb/asmmdb_listeners.h"

class ASMMDB_IPARSE_CONTROL {
  public:
    virtual ~ASMMDB_IPARSE_CONTROL() = default;
    // A source without a stream (its reader takes its input elsewhere).
    virtual void add_source(const char* name, ASMMDB_IPARSE* parser) = 0;
    // A file read from `path`, opened when the run reaches it.
    virtual void add_file_source(const char* name, std::string path, ASMMDB_IPARSE* parser) = 0;
    // A copy of `text`, read from its beginning.
    virtual void add_string_source(const char* name, const char* text, ASMMDB_IPARSE* parser) = 0;
    virtual void set_parse_listener(ASMMDB_LISTENERS::ASMMDB_IPARSE_LISTENER<const char*>* listener) = 0;
    virtual void execute() = 0;
    virtual void rewind() = 0;
    // The control takes `parser` over and deletes it with itself.
    virtual void adopt_parser(ASMMDB_IPARSE* parser) = 0;
};

// A source without a stream: its name (for messages) and its reader (not owned).
class ASMMDB_PARSE_SOURCE {
  public:
    ASMMDB_PARSE_SOURCE(const char* name, ASMMDB_IPARSE* parser) : m_name(name), m_parser(parser) {}
    virtual ~ASMMDB_PARSE_SOURCE() = default;
    ASMMDB_PARSE_SOURCE(const ASMMDB_PARSE_SOURCE&) = delete;
    ASMMDB_PARSE_SOURCE& operator=(const ASMMDB_PARSE_SOURCE&) = delete;

    virtual void rewind() {}
    virtual std::string get_name() const { return m_name; }
    // Null for a source without a stream.
    virtual std::istream* get_istream() { return nullptr; }
    virtual ASMMDB_IPARSE* get_parser() const { return m_parser; }
    // Why the source's input could not be opened; empty when it was, or has none.
    virtual std::string get_open_error() const { return std::string(); }
    // The file the source reads; empty for a source without one.
    virtual std::string get_path() const { return std::string(); }

  private:
    std::string m_name;
    ASMMDB_IPARSE* m_parser;
};

// A file, opened on the first get_istream and never again.
class ASMMDB_FILE_SOURCE final : public ASMMDB_PARSE_SOURCE {
  public:
    ASMMDB_FILE_SOURCE(const char* name, std::string path, ASMMDB_IPARSE* parser)
        : ASMMDB_PARSE_SOURCE(name, parser), m_path(std::move(path)) {}

    void rewind() override;
    // The stream, in the fail state when the open failed (get_open_error says why).
    std::istream* get_istream() override;
    std::string get_open_error() const override { return m_open_error; }
    std::string get_path() const override { return m_path; }

  private:
    bool m_opened = false;
    std::string m_path;
    std::ifstream m_stream;
    std::string m_open_error;
};

// A text held by the source.
class ASMMDB_STRING_SOURCE final : public ASMMDB_PARSE_SOURCE {
  public:
    ASMMDB_STRING_SOURCE(const char* name, const char* text, ASMMDB_IPARSE* parser)
        : ASMMDB_PARSE_SOURCE(name, parser), m_text(text), m_stream(m_text) {}

    void rewind() override;
    std::istream* get_istream() override { return &m_stream; }

  private:
    std::string m_text;
    std::istringstream m_stream;
};

class ASMMDB_PARSE_CONTROL final : public ASMMDB_IPARSE_CONTROL {
  public:
    ASMMDB_PARSE_CONTROL() = default;
    ~ASMMDB_PARSE_CONTROL() override;

    void add_source(const char* name, ASMMDB_IPARSE* parser) override;
    void add_file_source(const char* name, std::string path, ASMMDB_IPARSE* parser) override;
    void add_string_source(const char* name, const char* text, ASMMDB_IPARSE* parser) override;
    void set_parse_listener(ASMMDB_LISTENERS::ASMMDB_IPARSE_LISTENER<const char*>* listener) override {
        m_listener = listener;
    }
    void execute() override;
    void rewind() override;
    void adopt_parser(ASMMDB_IPARSE* parser) override { m_parsers.emplace_back(parser); }

  private:
    ASMMDB_LISTENERS::ASMMDB_IPARSE_LISTENER<const char*>* m_listener = nullptr;
    std::vector<std::unique_ptr<ASMMDB_PARSE_SOURCE>> m_sources;
    std::vector<std::unique_ptr<ASMMDB_IPARSE>> m_parsers;
};
