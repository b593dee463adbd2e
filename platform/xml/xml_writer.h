// The XML element writer (stand-in for the suite's XML services, writing half).
//
// A document is written one element at a time onto an output stream. Each
// element is an XML_WRITER made with the element's name and its kind:
//
//     XML_WRITER cell("cell", XML_ELEMENT_CONTAINER);
//     cell.add_attribute("id", "7");               // attributes in call order
//     cell.add_attribute("name", "a<b");           // values are passed raw
//     cell.start(os);                              //   <cell id="7" name="a&lt;b">
//     ... child elements ...
//     cell.end(os);                                //   </cell>
//
//     XML_WRITER tch("tch", XML_ELEMENT_TEXT);
//     tch.start(os);                               //   <tch>
//     os << 120;                                   // the caller writes the text,
//     xml_write_escaped_text(os, name);            // escaping names it did not make
//     tch.end(os);                                 //   </tch>
//
//     XML_WRITER(...empty...).start(os)            //   <multicorner/>
//
// Kinds: XML_ELEMENT_EMPTY (0) is a single tag with its attributes, written
// whole by `start`; `end` writes nothing. XML_ELEMENT_TEXT (1) is a start tag,
// the character data the caller streams itself, and an end tag on the same
// line. XML_ELEMENT_CONTAINER (2) is a start tag, child elements on lines of
// their own, and an end tag.
//
// Layout: every element begins on a line of its own, indented by two spaces
// per container open on the same stream (the depth is kept with the stream,
// so interleaved writers on one stream nest correctly and two streams do not
// disturb each other). Element and attribute names are the caller's own
// literals and are written as given. Attribute values are quoted with '"' and
// escaped: & < > " become entity references, and tab, line feed and carriage
// return become character references so that a reader's attribute-value
// normalisation gives them back. Characters XML 1.0 cannot carry at all (the
// other control characters below 0x20) are written as U+FFFD, so the document
// always stays well-formed.
//
// The writer only formats: it never tests the stream (a failed write sets
// the stream's badbit). Callers test the stream, or the file behind it, once
// the document is written. Each tag reaches the stream's buffer in one
// piece, without the stream's formatting.
#pragma once

#include "platform/xml/xml_fwd.h"

#include <cstddef>
#include <ostream>
#include <string>
#include <string_view>

enum XML_ELEMENT_TYPE_ENUM : int {
    XML_ELEMENT_EMPTY = 0,
    XML_ELEMENT_TEXT = 1,
    XML_ELEMENT_CONTAINER = 2,
};

class XML_WRITER {
  public:
    XML_WRITER(std::string_view name, XML_ELEMENT_TYPE_ENUM type);
    XML_WRITER(const XML_WRITER&) = delete;
    XML_WRITER& operator=(const XML_WRITER&) = delete;

    // Adds an attribute to the start tag; only before `start`.
    void add_attribute(std::string_view name, std::string_view value);

    // Writes the start tag with the attributes added so far (the whole element
    // for an empty element). A second call writes nothing.
    void start(std::ostream& os);
    // Writes the end tag of a text or container element that was started;
    // nothing for an empty element or a second call.
    void end(std::ostream& os);

  private:
    // The start tag so far: "<name", then ' name="escaped value"' per attribute.
    std::string m_tag;
    std::size_t m_name_length;
    XML_ELEMENT_TYPE_ENUM m_type;
    bool m_started = false;
    bool m_ended = false;
};

// Writes the bytes onto the stream as they are (no formatting, no escaping);
// a short write sets the stream's badbit.
void xml_write_raw(std::ostream& os, std::string_view text);

// Character data of a text element: & < > become entity references, carriage
// return a character reference (a reader would turn it into a line feed), and
// the other control characters below 0x20 except tab and line feed U+FFFD.
void xml_write_escaped_text(std::ostream& os, std::string_view text);
std::string xml_escape_text(std::string_view text);

// An attribute value as `add_attribute` writes it between its quotes.
std::string xml_escape_attribute(std::string_view value);
