// The XML content-handler framework over Xerces-C SAX2 (see xml_reader.h).
#include "platform/xml/xml_reader.h"

#include "platform/fio/fio_open.h"
#include "platform/fio/fio_text_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <xercesc/sax/InputSource.hpp>
#include <xercesc/util/BinInputStream.hpp>
#include <xercesc/sax/ErrorHandler.hpp>
#include <xercesc/sax/Locator.hpp>
#include <xercesc/sax/SAXParseException.hpp>
#include <xercesc/sax2/XMLReaderFactory.hpp>
#include <xercesc/util/OutOfMemoryException.hpp>
#include <xercesc/util/PlatformUtils.hpp>
#include <xercesc/util/SecurityManager.hpp>
#include <xercesc/util/XMLException.hpp>
#include <xercesc/util/XMLString.hpp>
#include <xercesc/util/XMLUni.hpp>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <utility>

namespace {

// Entity expansions a document may make: far above what a timing-netlist
// document uses (none), far below what an expansion bomb needs.
constexpr XMLSize_t s_entity_expansion_limit = 10000;

// The longest line a document may hold, as for every line-based reader: the
// parser keeps a whole token in memory, so an endless line would grow it
// without bound.
constexpr std::size_t s_max_line_bytes = FIO_TEXT_FILE::k_default_max_line_bytes;

// The parse running on this thread: what stopped it, if anything.
struct XML_PARSE_STATE {
    // Set by whichever record call comes first; later ones return early, so the first cause is the
    // one reported. run_parse polls it between scanning steps.
    bool m_stop = false;
    std::exception_ptr m_exception;
    // Tells a failure to report through XML_PARSE_ERROR from an exception to rethrow; at most one
    // of m_failed and m_exception is set.
    bool m_failed = false;
    int m_line = 0;
    int m_column = 0;
    std::string m_message;
    std::size_t m_document_bytes = 0;

    // Keeping only the first failure matters when the byte stream stops: the parser then sees a
    // cut document and complains as well, and that follow-on error must not replace the real
    // reason.
    void record_failure(std::string message, int line, int column) {
        if (m_stop) return;
        m_stop = true;
        m_failed = true;
        m_message = std::move(message);
        m_line = line;
        m_column = column;
    }
    void record_exception(std::exception_ptr exception) {
        if (m_stop) return;
        m_stop = true;
        m_exception = std::move(exception);
    }
};

// Points at the state on run_parse's stack and is null while no parse runs on this thread, so
// users test it first.
thread_local XML_PARSE_STATE* t_state = nullptr;

void initialize_xerces() {
    // If Initialize throws, call_once leaves the flag unset and the next parse tries again.
    static std::once_flag s_once;
    std::call_once(s_once, [] { xercesc::XMLPlatformUtils::Initialize(); });
}

std::string utf8(const XMLCh* text) {
    XML_BUFFER buffer;
    return buffer.transcode(text);
}

// Records the parser's errors instead of throwing them.
class XML_ERROR_RECORDER : public xercesc::ErrorHandler {
  public:
    void warning(const xercesc::SAXParseException&) override {}
    // Recoverable errors stop the parse just as fatal ones do; only warnings let it go on.
    void error(const xercesc::SAXParseException& e) override { record(e); }
    void fatalError(const xercesc::SAXParseException& e) override { record(e); }
    void resetErrors() override {}

  private:
    static void record(const xercesc::SAXParseException& e) {
        if (t_state != nullptr)
            t_state->record_failure(utf8(e.getMessage()), static_cast<int>(e.getLineNumber()),
                                    static_cast<int>(e.getColumnNumber()));
    }
};

// What `fail` throws to leave the handler: the failure is recorded already.
struct XML_HANDLER_FAILED {};

// Runs a handler operation; whatever it throws stops the parse.
template <class F>
void guarded(F&& operation) noexcept {
    // Nothing may escape into the parser's own frames. A failure raised by fail() is already
    // recorded and is just swallowed; anything else is kept for run_parse to rethrow.
    try {
        operation();
    } catch (const XML_HANDLER_FAILED&) {
    } catch (...) {
        if (t_state != nullptr) t_state->record_exception(std::current_exception());
    }
}

// The document's bytes, from a descriptor or from memory, counted into lines:
// a line past s_max_line_bytes, or a failed read, ends the parse at its line
// (the parser then sees the end of the input).
class XML_BYTE_STREAM : public xercesc::BinInputStream {
  public:
    XML_BYTE_STREAM(int fd, const char* bytes, std::size_t size) : m_fd(fd), m_bytes(bytes), m_size(size) {}

    XMLFilePos curPos() const override { return m_position; }
    // Null gives the parser no type hint from outside.
    const XMLCh* getContentType() const override { return nullptr; }

    // Returning 0 means end of input to the parser. The line count carries over between calls:
    // after a chunk "ab\ncd" the line is 2 with 2 bytes counted, and the next chunk adds to those
    // 2.
    XMLSize_t readBytes(XMLByte* const to_fill, const XMLSize_t max_to_read) override {
        if (m_stopped) return 0;
        const XMLSize_t count = fetch(to_fill, max_to_read);
        const XMLByte* const end = to_fill + count;
        for (const XMLByte* at = to_fill; at < end;) {
            const auto* line_end =
                static_cast<const XMLByte*>(std::memchr(at, '\n', static_cast<std::size_t>(end - at)));
            // The newline itself is not counted, so a line of exactly the limit still passes.
            m_line_bytes += static_cast<std::size_t>((line_end != nullptr ? line_end : end) - at);
            if (m_line_bytes > s_max_line_bytes) {
                // Stopping before m_line moves on makes the failure name the overlong line itself.
                // The whole chunk is dropped, including shorter lines ahead of it.
                stop("line longer than " + std::to_string(s_max_line_bytes) + " bytes");
                return 0;
            }
            if (line_end == nullptr) break;
            ++m_line;
            m_line_bytes = 0;
            at = line_end + 1;
        }
        m_position += count;
        return count;
    }

  private:
    XMLSize_t fetch(XMLByte* to_fill, XMLSize_t max_to_read) {
        // A negative descriptor selects the memory bytes. The offset never passes m_size, so the
        // subtraction cannot wrap, and a drained buffer yields 0.
        if (m_fd < 0) {
            const std::size_t count = std::min<std::size_t>(max_to_read, m_size - m_offset);
            std::memcpy(to_fill, m_bytes + m_offset, count);
            m_offset += count;
            return count;
        }
        for (;;) {
            const ssize_t count = ::read(m_fd, to_fill, max_to_read);
            // A short read is passed on as it is; 0 is the end of the file.
            if (count >= 0) return static_cast<XMLSize_t>(count);
            if (errno == EINTR) continue;
            stop(std::string("cannot read the file: ") + std::strerror(errno));
            return 0;
        }
    }
    // The line is that of the bytes fetched so far, and the column is unknown, hence 0.
    void stop(std::string message) {
        m_stopped = true;
        if (t_state != nullptr) t_state->record_failure(std::move(message), m_line, 0);
    }

    int m_fd;
    const char* m_bytes;
    std::size_t m_size;
    std::size_t m_offset = 0;
    XMLFilePos m_position = 0;
    int m_line = 1;
    std::size_t m_line_bytes = 0;
    // Keeps later reads at 0, so the parser cannot resume past the point of failure.
    bool m_stopped = false;
};

// The input source of a parse; owns the descriptor (-1 for bytes in memory).
class XML_BYTE_SOURCE : public xercesc::InputSource {
  public:
    XML_BYTE_SOURCE(int fd, const char* bytes, std::size_t size, const char* name)
        : xercesc::InputSource(name), m_fd(fd), m_bytes(bytes), m_size(size) {}
    // The streams only borrow the descriptor, so the source must outlive the parser that reads
    // from them.
    ~XML_BYTE_SOURCE() override {
        if (m_fd >= 0) ::close(m_fd);
    }
    // The parser takes ownership of the returned stream.
    xercesc::BinInputStream* makeStream() const override { return new XML_BYTE_STREAM(m_fd, m_bytes, m_size); }

  private:
    int m_fd;
    const char* m_bytes;
    std::size_t m_size;
};

// Sets up one safely configured parser for the parse.
std::unique_ptr<xercesc::SAX2XMLReader> make_parser(xercesc::SecurityManager& security, XML_ERROR_RECORDER& errors) {
    std::unique_ptr<xercesc::SAX2XMLReader> parser(xercesc::XMLReaderFactory::createXMLReader());
    using xercesc::XMLUni;
    // Handlers are matched on the local name, which the parser supplies when namespace processing
    // is on.
    parser->setFeature(XMLUni::fgSAX2CoreNameSpaces, true);
    parser->setFeature(XMLUni::fgSAX2CoreNameSpacePrefixes, false);
    parser->setFeature(XMLUni::fgSAX2CoreValidation, false);
    parser->setFeature(XMLUni::fgXercesDynamic, false);
    parser->setFeature(XMLUni::fgXercesSchema, false);
    parser->setFeature(XMLUni::fgXercesSchemaFullChecking, false);
    parser->setFeature(XMLUni::fgXercesLoadSchema, false);
    // Takes effect because validation is off; with validation on, Xerces loads the external DTD
    // regardless.
    parser->setFeature(XMLUni::fgXercesLoadExternalDTD, false);
    // Without this the parser would open external entities by itself, from files or the network.
    parser->setFeature(XMLUni::fgXercesDisableDefaultEntityResolution, true);
    parser->setFeature(XMLUni::fgXercesCacheGrammarFromParse, false);
    parser->setFeature(XMLUni::fgXercesContinueAfterFatalError, false);
    security.setEntityExpansionLimit(s_entity_expansion_limit);
    // The parser keeps pointers to the security manager and the error recorder, so both must
    // outlive it.
    parser->setProperty(XMLUni::fgXercesSecurityManager, &security);
    parser->setErrorHandler(&errors);
    return parser;
}

// Runs one parse to its end or first recorded stop, deletes handlers left over, then reports:
// true, false with `error` filled, or the handler's exception rethrown. `error` is untouched
// unless the result is false.
bool run_parse(XML_CONTENT_HANDLER* root, xercesc::InputSource& source, const char* name, std::size_t bytes,
               XML_PARSE_ERROR* error) {
    XML_PARSE_STATE state;
    state.m_document_bytes = bytes;
    // Saved so that a handler may itself start a parse on this thread; the outer state comes back
    // at the end.
    XML_PARSE_STATE* const outer = t_state;
    t_state = &state;
    xercesc::SecurityManager security;
    XML_ERROR_RECORDER errors;
    // Declared after the security manager and recorder, so it is destroyed before them, and
    // outside the try, so the cleanup below can still ask it for the current handler.
    std::unique_ptr<xercesc::SAX2XMLReader> parser;
    try {
        parser = make_parser(security, errors);
        root->set_parser(parser.get());
        parser->setContentHandler(root);
        xercesc::XMLPScanToken token;
        if (parser->parseFirst(source, token)) {
            // The progressive scan hands control back after each piece of markup, which is what
            // lets a recorded stop end the parse without throwing through Xerces.
            while (!state.m_stop && parser->parseNext(token)) {
            }
        }
        if (state.m_stop) parser->parseReset(token);
    } catch (const xercesc::SAXParseException& e) {
        state.record_failure(utf8(e.getMessage()), static_cast<int>(e.getLineNumber()),
                             static_cast<int>(e.getColumnNumber()));
    } catch (const xercesc::XMLException& e) {
        state.record_failure(utf8(e.getMessage()), 0, 0);
    } catch (const xercesc::OutOfMemoryException&) {
        // This class does not derive from XMLException, so it needs its own clause.
        state.record_failure("out of memory", 0, 0);
    } catch (...) {
        state.record_exception(std::current_exception());
    }
    // Handlers still below the root belong to the aborted sections.
    if (parser != nullptr) {
        auto* current = dynamic_cast<XML_CONTENT_HANDLER*>(parser->getContentHandler());
        while (current != nullptr && current != root) {
            // The parent is read before the delete. With root, A and B open, B goes first, then A,
            // and the walk ends at root, which the caller owns. After a complete parse root is
            // normally current and nothing is deleted.
            XML_CONTENT_HANDLER* parent = current->get_parent();
            delete current;
            current = parent;
        }
    }
    // The root outlives the parser and must not keep a pointer to it.
    root->set_parser(nullptr);
    parser.reset();
    t_state = outer;
    // Thrown only after handlers, parser and thread state are cleaned up, so the caller can start
    // another parse at once.
    if (state.m_exception) std::rethrow_exception(state.m_exception);
    if (!state.m_failed) return true;
    if (error != nullptr) {
        error->m_file = name;
        error->m_line = state.m_line;
        error->m_column = state.m_column;
        error->m_message = state.m_message;
    }
    return false;
}

}  // namespace

// ---------------------------------------------------------------- text

const char* XML_BUFFER::transcode(const XMLCh* text, std::size_t length) {
    // The result points into this buffer and holds until the next transcode. Null text gives an
    // empty string.
    m_text.clear();
    if (text == nullptr) return m_text.c_str();
    if (length == std::string::npos) length = xercesc::XMLString::stringLen(text);
    m_text.reserve(length);
    for (std::size_t i = 0; i < length; ++i) {
        char32_t c = text[i];
        if (c < 0x80) {
            m_text.push_back(static_cast<char>(c));
            continue;
        }
        // Joins a surrogate pair: D83D DE00 gives 0x10000 + 0xF400 + 0x200 = U+1F600. The length
        // check keeps a high surrogate at the very end from reading past the text.
        if (c >= 0xD800 && c < 0xDC00 && i + 1 < length && text[i + 1] >= 0xDC00 && text[i + 1] < 0xE000) {
            c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        } else if (c >= 0xD800 && c < 0xE000) {
            c = 0xFFFD;  // a lone surrogate
        }
        if (c < 0x800) {
            // For U+00E9 this writes C3, and the shared last step below writes A9.
            m_text.push_back(static_cast<char>(0xC0 | (c >> 6)));
        } else if (c < 0x10000) {
            m_text.push_back(static_cast<char>(0xE0 | (c >> 12)));
            m_text.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        } else {
            m_text.push_back(static_cast<char>(0xF0 | (c >> 18)));
            m_text.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
            m_text.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        }
        m_text.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
    return m_text.c_str();
}

// Folds ASCII letters only, so "Section" matches "section" while accented letters must match
// exactly.
bool xml_equals_ignore_case(const XMLCh* name, std::string_view literal) {
    if (name == nullptr) return false;
    std::size_t i = 0;
    for (; name[i] != 0; ++i) {
        if (i == literal.size()) return false;
        XMLCh a = name[i];
        // The unsigned cast keeps bytes from 0x80 up from being sign-extended into unrelated code
        // units.
        XMLCh b = static_cast<unsigned char>(literal[i]);
        if (a >= 'A' && a <= 'Z') a = static_cast<XMLCh>(a - 'A' + 'a');
        if (b >= 'A' && b <= 'Z') b = static_cast<XMLCh>(b - 'A' + 'a');
        if (a != b) return false;
    }
    // Rejects a name that is only a prefix, such as "sec" against "section".
    return i == literal.size();
}

bool xml_equals(const XMLCh* name, std::string_view literal) {
    if (name == nullptr) return false;
    std::size_t i = 0;
    for (; name[i] != 0; ++i)
        if (i == literal.size() || name[i] != static_cast<unsigned char>(literal[i])) return false;
    return i == literal.size();
}

// ---------------------------------------------------------------- handlers

XML_CONTENT_HANDLER::~XML_CONTENT_HANDLER() = default;

// The parser may deliver one run of text in several calls, and each overwrites m_text_buffer, so a
// handler must copy and append what it wants to keep.
void XML_CONTENT_HANDLER::characters(const XMLCh* chars, XMLSize_t length) {
    guarded([&] {
        m_text_buffer.transcode(chars, length);
        characters(m_text_buffer.str().data(), m_text_buffer.str().size());
    });
}

void XML_CONTENT_HANDLER::endElement(const XMLCh*, const XMLCh* localname, const XMLCh*) {
    // end_element may hand control back and destroy this handler: nothing
    // of it is touched afterwards.
    guarded([&] { end_element(localname); });
}

void XML_CONTENT_HANDLER::startElement(const XMLCh*, const XMLCh* localname, const XMLCh*,
                                       const xercesc::Attributes& attrs) {
    // After a failure the parser gets a normal return. For an empty element it can deliver the end
    // tag in the same step, so end_element may still run after start_element failed.
    guarded([&] { start_element(localname, attrs); });
}

void XML_CONTENT_HANDLER::start_element(const XMLCh*, const xercesc::Attributes&) {}
void XML_CONTENT_HANDLER::end_element(const XMLCh*) {}
void XML_CONTENT_HANDLER::characters(const char*, std::size_t) {}

const char* XML_CONTENT_HANDLER::get_attribute_value(const xercesc::Attributes& attrs, const XMLCh* name,
                                                     XML_BUFFER& buffer) const {
    // An absent attribute comes back as null and so becomes "", which a caller cannot tell from an
    // attribute that is present but empty.
    return buffer.transcode(attrs.getValue(name));
}

// Copies the parent's locator and parser as they are now; without them the handler cannot report a
// line or give control back.
void XML_CONTENT_HANDLER::adopt_parent(XML_CONTENT_HANDLER* parent) {
    m_parent = parent;
    if (parent != nullptr) {
        m_locator = parent->get_locator();
        m_parser = parent->get_parser();
    }
}

// Only switches the parser to the parent. The handler still exists and has to be deleted
// separately, after this call.
void XML_CONTENT_HANDLER::return_to_parent() {
    if (m_parser != nullptr) m_parser->setContentHandler(m_parent);
}

void XML_CONTENT_HANDLER::hand_over(XML_CONTENT_HANDLER* child, const XMLCh* name, const xercesc::Attributes& attrs) {
    // Switching first makes the child the current handler, so if its start_element throws,
    // run_parse finds and deletes it. The opening tag that selected the child is also its first
    // event.
    if (m_parser != nullptr) m_parser->setContentHandler(child);
    child->start_element(name, attrs);
}

void XML_CONTENT_HANDLER::fail(std::string text) {
    // Outside a parse there is no state to record into, so the text travels in an ordinary
    // exception. Neither path returns to the caller.
    if (t_state == nullptr) throw std::runtime_error(text);
    const int column = m_locator != nullptr ? static_cast<int>(m_locator->getColumnNumber()) : 0;
    t_state->record_failure(std::move(text), current_line(), column);
    throw XML_HANDLER_FAILED{};
}

std::size_t XML_CONTENT_HANDLER::document_bytes() const { return t_state != nullptr ? t_state->m_document_bytes : 0; }

int XML_CONTENT_HANDLER::current_line() const {
    return m_locator != nullptr ? static_cast<int>(m_locator->getLineNumber()) : 0;
}

void XML_DEFAULT_ROOT_HANDLER::start_element(const XMLCh* name, const xercesc::Attributes& attrs) {
    // The first matching entry wins and a null name ends the table. An unmatched element leaves
    // the root in control, so a section nested inside it is still found.
    for (const XML_HANDLER_FACTORY* entry = m_factories; entry != nullptr && entry->m_name != nullptr; ++entry) {
        if (!xml_equals_ignore_case(name, entry->m_name)) continue;
        hand_over(entry->m_create(this), name, attrs);
        return;
    }
}

// ---------------------------------------------------------------- entry points

bool xml_parse(XML_CONTENT_HANDLER* root, const char* path, const char* /*schema*/, bool /*flag*/,
               XML_PARSE_ERROR* error) {
    const std::string name = path != nullptr ? path : "";
    if (root == nullptr || path == nullptr) {
        if (error != nullptr) *error = XML_PARSE_ERROR{name, 0, 0, "no document to read"};
        return false;
    }
    // A directory, FIFO or device is refused here, before a byte is read.
    std::string reason;
    const int fd = fio_open_regular(path, &reason);
    struct stat st {};
    if (fd < 0 || ::fstat(fd, &st) != 0) {
        if (fd >= 0) {
            // Taken before close, which may overwrite errno.
            reason = std::strerror(errno);
            ::close(fd);
        }
        if (error != nullptr) *error = XML_PARSE_ERROR{name, 0, 0, "cannot open the file: " + reason};
        return false;
    }
    std::unique_ptr<XML_BYTE_SOURCE> source;
    // Until the source exists nothing else owns the descriptor, so the catch closes it. Xerces
    // must be initialised first because the source's constructor already uses its string services.
    try {
        initialize_xerces();
        source = std::make_unique<XML_BYTE_SOURCE>(fd, nullptr, 0, path);
    } catch (const xercesc::XMLException& e) {
        ::close(fd);
        if (error != nullptr) *error = XML_PARSE_ERROR{name, 0, 0, utf8(e.getMessage())};
        return false;
    }
    return run_parse(root, *source, path, static_cast<std::size_t>(st.st_size), error);
}

bool xml_parse_buffer(XML_CONTENT_HANDLER* root, const char* bytes, std::size_t size, const char* name,
                      const char* /*schema*/, bool /*flag*/, XML_PARSE_ERROR* error) {
    const char* label = name != nullptr ? name : "";
    if (root == nullptr) {
        if (error != nullptr) *error = XML_PARSE_ERROR{label, 0, 0, "no document to read"};
        return false;
    }
    initialize_xerces();
    // The bytes are not copied and must stay valid until the call returns. Null bytes are read as
    // an empty document whatever the size says.
    XML_BYTE_SOURCE source(-1, bytes != nullptr ? bytes : "", bytes != nullptr ? size : 0, label);
    return run_parse(root, source, label, size, error);
}
