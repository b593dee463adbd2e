// The parse control and its input sources.
#include "ddb/asmmdb/asmmdb_parse.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <iostream>

#include "ddb/asmmdb/asmmdb_check.h"
#include "ddb/asmmdb/asmmdb_msgs.h"
#include "platform/fio/fio_open.h"
#include "platform/mem/mem_initializer.h"

#define ASMMDB_SOURCE_UNIT "ddb/asmmdb/asmmdb_parse"

namespace {

MEM_INITIALIZER s_mem_initializer("ASMMDB");

// Why `path` cannot be read as a file, or empty. What is not a regular file
// is refused before any read: a FIFO would block, a device such as /dev/zero
// would never end.
std::string unreadable_reason(const std::string& path) {
    std::string reason;
    const int fd = fio_open_regular(path.c_str(), &reason);
    if (fd < 0) return reason.empty() ? std::string("cannot be opened") : reason;
    ::close(fd);
    return std::string();
}

}  // namespace

std::istream* ASMMDB_FILE_SOURCE::get_istream() {
    if (!m_opened) {
        m_opened = true;
        m_open_error = unreadable_reason(m_path);
        if (m_open_error.empty()) {
            m_stream.open(m_path, std::ios::in | std::ios::binary);
            if (!m_stream.is_open()) m_open_error = std::strerror(errno);
        }
        if (m_open_error.empty()) {
            m_stream.clear();
        } else {
            m_open_error = "cannot open " + m_path + ": " + m_open_error;
            m_stream.close();
            m_stream.setstate(std::ios::failbit);
        }
    }
    return &m_stream;
}

void ASMMDB_FILE_SOURCE::rewind() {
    m_stream.clear();
    m_stream.seekg(0);
}

void ASMMDB_STRING_SOURCE::rewind() {
    m_stream.clear();
    m_stream.seekg(0);
}

ASMMDB_PARSE_CONTROL::~ASMMDB_PARSE_CONTROL() = default;

void ASMMDB_PARSE_CONTROL::add_source(const char* name, ASMMDB_IPARSE* parser) {
    m_sources.push_back(std::make_unique<ASMMDB_PARSE_SOURCE>(name, parser));
}

void ASMMDB_PARSE_CONTROL::add_file_source(const char* name, std::string path, ASMMDB_IPARSE* parser) {
    m_sources.push_back(std::make_unique<ASMMDB_FILE_SOURCE>(name, std::move(path), parser));
}

void ASMMDB_PARSE_CONTROL::add_string_source(const char* name, const char* text, ASMMDB_IPARSE* parser) {
    m_sources.push_back(std::make_unique<ASMMDB_STRING_SOURCE>(name, text, parser));
}

void ASMMDB_PARSE_CONTROL::execute() {
    ASMMDB_CHECK(m_listener != nullptr, "m_listener != NULL");
    m_listener->begin_parse();
    for (const std::unique_ptr<ASMMDB_PARSE_SOURCE>& source : m_sources) {
        std::istream* const stream = source->get_istream();
        ASMMDB_IPARSE* const parser = source->get_parser();
        ASMMDB_CHECK(parser != nullptr, "parser != NULL");
        std::string const name = source->get_name();
        asmmdb_get_iasmmdb()->get_vdebug() << "parsing: " << name << "\n";
        // A file that did not open is no empty input: its reader would take a
        // stream in the fail state for an empty, valid description.
        std::string error = source->get_open_error();
        std::size_t line = 0;
        bool parsed = false;
        if (error.empty()) {
            try {
                parsed = parser->parse(m_listener, stream, &error);
            } catch (const ASMMDB_READ_REFUSAL& refusal) {
                error = refusal.reason();
                line = refusal.line();
            }
        }
        if (!parsed) {
            std::cerr << "Unable to parse: " << name << "\n";
            std::cerr << "Error at " << error << "\n";
            std::cerr.flush();
            // The run fails as the read of this source: the file (the source's
            // name when it has none) and the reader's reason.
            const std::string file = source->get_path().empty() ? name : source->get_path();
            asmmdb_read_failed(file, line, error.empty() ? std::string("Illegal Usage") : error);
        }
    }
    m_listener->end_parse();
}

void ASMMDB_PARSE_CONTROL::rewind() {
    for (const std::unique_ptr<ASMMDB_PARSE_SOURCE>& source : m_sources) {
        ASMMDB_CHECK(source != nullptr, "source != NULL");
        source->rewind();
    }
}
