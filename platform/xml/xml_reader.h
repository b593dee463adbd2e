// The XML content-handler framework (stand-in for the suite's XML services,
// reading half), over the SAX2 parser of Xerces-C.
//
// Model
// -----
// A document is read as a stream of parser events. The events go to the
// parser's current content handler, an XML_CONTENT_HANDLER. A handler that
// wants a sub-tree read by another handler makes it (with itself as the
// parent), sets it as the parser's content handler and passes it the start
// element; the child gives control back with `return_to_parent` when its
// sub-tree ends. XML_DEFAULT_ROOT_HANDLER is such a root: it holds a table of
// (element name, create function) pairs and hands each element named in it
// to a new handler of that kind; other elements pass by.
//
//     static const XML_HANDLER_FACTORY s_table[] = {{u"global", &GLOBAL::create}, {nullptr, nullptr}};
//     XML_DEFAULT_ROOT_HANDLER root(s_table);
//     XML_PARSE_ERROR error;
//     if (!xml_parse(&root, "top.xml", "tdb_schema", false, &error)) ... error.m_file, error.m_line
//
// Handlers see the framework's three operations: `start_element` (local
// name, attributes), `end_element` (local name) and the 8-bit `characters`
// (UTF-8 text of the character data, as the parser delivers it). Attribute
// values come as UTF-8 text through an XML_BUFFER (`get_attribute_value`:
// empty text when the attribute is absent, never null).
//
// Failures
// --------
// No C++ exception crosses a parser callback: the base's callbacks catch
// what a handler throws, store it and stop the parse. A handler that meets
// input it cannot use calls `fail` (text), which records the failure at the
// current line and leaves the handler at once (by an exception the base's
// callbacks take back). xml_parse then destroys the handlers still below the
// root, and
//  - rethrows a stored exception (an internal error keeps its meaning), or
//  - returns false with the file, the line and the text in the error record
//    (also for a missing file or broken markup, as the parser reports them).
//
// Bounds: xml_parse opens the file through fio_open_regular, so a directory,
// a FIFO or a device is refused before a byte is read. A line longer than
// 1 MiB (FIO_TEXT_FILE's limit) ends the parse with the file and that line:
// the parser holds whole tokens in memory. Handlers that size anything from
// the document can bound it by `document_bytes()`.
//
// Safety: the parser loads no external DTD, resolves no external entity (an
// external entity reference is an error), validates against no schema (the
// schema name is accepted and not loaded) and limits entity expansion.
// Xerces is started on the first parse, never at load. One parse at a time
// per handler tree; parses on different threads use separate parsers.
#pragma once

#include "platform/xml/xml_fwd.h"

#include <xercesc/sax2/Attributes.hpp>
#include <xercesc/sax2/ContentHandler.hpp>
#include <xercesc/sax2/SAX2XMLReader.hpp>

#include <cstddef>
#include <exception>
#include <string>
#include <string_view>

// A transcoding buffer: holds the UTF-8 form of one UTF-16 text.
class XML_BUFFER {
  public:
    // Converts the text (length in code units, or up to its terminating 0
    // when `length` is npos) and returns the buffer's 0-terminated text.
    const char* transcode(const XMLCh* text, std::size_t length = std::string::npos);
    const std::string& str() const { return m_text; }

  private:
    std::string m_text;
};

// Where a parse failed and why.
struct XML_PARSE_ERROR {
    std::string m_file;
    int m_line = 0;
    int m_column = 0;
    std::string m_message;
};

// ASCII case-insensitive comparison of an element or attribute name with a
// literal (what the handlers compare element names with).
bool xml_equals_ignore_case(const XMLCh* name, std::string_view literal);
// Exact comparison.
bool xml_equals(const XMLCh* name, std::string_view literal);

class XML_CONTENT_HANDLER : public xercesc::ContentHandler {
  public:
    XML_CONTENT_HANDLER() = default;
    XML_CONTENT_HANDLER(const XML_CONTENT_HANDLER&) = delete;
    XML_CONTENT_HANDLER& operator=(const XML_CONTENT_HANDLER&) = delete;
    ~XML_CONTENT_HANDLER() override;

    // SAX2 callbacks: startElement, endElement and characters forward to the
    // framework's operations; the others do nothing. None lets an exception out.
    void characters(const XMLCh* chars, XMLSize_t length) override;
    void endDocument() override {}
    void endElement(const XMLCh* uri, const XMLCh* localname, const XMLCh* qname) override;
    void ignorableWhitespace(const XMLCh*, XMLSize_t) override {}
    void processingInstruction(const XMLCh*, const XMLCh*) override {}
    void setDocumentLocator(const xercesc::Locator* locator) override { m_locator = locator; }
    void startDocument() override {}
    void startElement(const XMLCh* uri, const XMLCh* localname, const XMLCh* qname,
                      const xercesc::Attributes& attrs) override;
    void startPrefixMapping(const XMLCh*, const XMLCh*) override {}
    void endPrefixMapping(const XMLCh*) override {}
    void skippedEntity(const XMLCh*) override {}

    // The framework's operations (the base ignores everything).
    virtual void start_element(const XMLCh* name, const xercesc::Attributes& attrs);
    virtual void end_element(const XMLCh* name);
    virtual void characters(const char* text, std::size_t length);

    // The attribute's value as UTF-8 text in `buffer`; "" when absent.
    const char* get_attribute_value(const xercesc::Attributes& attrs, const XMLCh* name, XML_BUFFER& buffer) const;

    XML_CONTENT_HANDLER* get_parent() const { return m_parent; }
    void set_parent(XML_CONTENT_HANDLER* parent) { m_parent = parent; }
    const xercesc::Locator* get_locator() const { return m_locator; }
    xercesc::SAX2XMLReader* get_parser() const { return m_parser; }
    void set_parser(xercesc::SAX2XMLReader* parser) { m_parser = parser; }
    // Makes the handler a child of `parent`: parent, locator and parser.
    void adopt_parent(XML_CONTENT_HANDLER* parent);
    // Makes the parent the parser's content handler; the caller then
    // destroys this handler (or keeps it).
    void return_to_parent();
    // Hands the parser and the current start element to a new child handler.
    void hand_over(XML_CONTENT_HANDLER* child, const XMLCh* name, const xercesc::Attributes& attrs);

    // Stops the parse with a failure at the current line and leaves the
    // handler (outside a parse it throws std::runtime_error with the text).
    [[noreturn]] void fail(std::string text);
    // The size in bytes of the document being parsed (0 outside a parse).
    std::size_t document_bytes() const;
    // The line the parser is at (0 without a locator).
    int current_line() const;

  private:
    XML_CONTENT_HANDLER* m_parent = nullptr;
    const xercesc::Locator* m_locator = nullptr;
    xercesc::SAX2XMLReader* m_parser = nullptr;
    XML_BUFFER m_text_buffer;
};

// A section handler's factory: makes a handler that is a child of `parent`.
using XML_HANDLER_CREATE_FUNC = XML_CONTENT_HANDLER* (*)(XML_CONTENT_HANDLER* parent);
struct XML_HANDLER_FACTORY {
    const char* m_name;  // null ends a table
    XML_HANDLER_CREATE_FUNC m_create;
};

class XML_DEFAULT_ROOT_HANDLER : public XML_CONTENT_HANDLER {
  public:
    // The table ends with a pair whose name is null; it must outlive the handler.
    explicit XML_DEFAULT_ROOT_HANDLER(const XML_HANDLER_FACTORY* factories) : m_factories(factories) {}
    // An element named in the table (exactly, as the document spells it) goes
    // to a new handler of its kind; others pass by.
    void start_element(const XMLCh* name, const xercesc::Attributes& attrs) override;

  private:
    const XML_HANDLER_FACTORY* m_factories;
};

// Parses the file, delivering its events to `root` and the handlers it
// hands elements to. True when the whole document was read; false with the
// error record filled (when given) for a missing file, a malformed document
// or a handler's `fail`. An exception a handler threw is rethrown after the
// handlers below the root are destroyed. `schema` names the document's schema
// (accepted, not loaded); `flag` is the caller's and has no effect here.
bool xml_parse(XML_CONTENT_HANDLER* root, const char* path, const char* schema, bool flag,
               XML_PARSE_ERROR* error = nullptr);
// The same over bytes in memory; `name` stands for the file in messages.
bool xml_parse_buffer(XML_CONTENT_HANDLER* root, const char* bytes, std::size_t size, const char* name,
                      const char* schema, bool flag, XML_PARSE_ERROR* error = nullptr);
