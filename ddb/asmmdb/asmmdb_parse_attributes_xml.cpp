// The attributes XML reader.
#include "ddb/asmmdb/asmmdb_parse_attributes_xml.h"

#include <xercesc/framework/XMLPScanToken.hpp>
#include <xercesc/sax/ErrorHandler.hpp>
#include <xercesc/sax/InputSource.hpp>
#include <xercesc/sax/Locator.hpp>
#include <xercesc/sax/SAXParseException.hpp>
#include <xercesc/sax2/Attributes.hpp>
#include <xercesc/sax2/DefaultHandler.hpp>
#include <xercesc/sax2/SAX2XMLReader.hpp>
#include <xercesc/sax2/XMLReaderFactory.hpp>
#include <xercesc/util/BinInputStream.hpp>
#include <xercesc/util/OutOfMemoryException.hpp>
#include <xercesc/util/PlatformUtils.hpp>
#include <xercesc/util/SecurityManager.hpp>
#include <xercesc/util/TransService.hpp>
#include <xercesc/util/XMLException.hpp>
#include <xercesc/util/XMLString.hpp>
#include <xercesc/util/XMLUni.hpp>

#include <climits>
#include <cstdint>
#include <cstring>
#include <exception>
#include <iostream>
#include <istream>
#include <map>
#include <memory>
#include <ostream>
#include <vector>

#include "ddb/asmmdb/asmmdb_check.h"
#include "ddb/asmmdb/asmmdb_msgs.h"
#include "ddb/asmmdb/asmmdb_util.h"
#include "platform/mem/mem_initializer.h"
#include "platform/msg/msg_debug.h"

// Turns an XML list of instance elements into listener calls, at most one block event per
// instance, inside a single RBA block context. ASMMDB_PARSE_ATTRIBUTES_XML::parse sets up a Xerces
// SAX2 reader, fed from the caller's std::istream through MY_INPUT_SOURCE, and pulls the document
// through it step by step. MY_CONTENT_HANDLER reuses one MY_INSTANCE: it is reset at the start
// tag, filled by attribute elements, and picks its kind at the end tag. Exceptions from callbacks
// wait in MY_PARSE_STATE and markup errors in MY_ERROR_HANDLER, so parse settles the outcome only
// after the reader is done.
#define ASMMDB_SOURCE_UNIT "ddb/asmmdb/asmmdb_parse_attributes_xml"

using namespace ASMMDB_LISTENERS;
using xercesc::XMLString;

namespace {

MEM_INITIALIZER s_mem_initializer("ASMMDB");

// Entity expansions a document may make: an attributes file uses none.
constexpr XMLSize_t s_entity_expansion_limit = 10000;

// Spelled out as zero-terminated XMLCh arrays because XMLString::equals compares XMLCh text, which
// an ordinary char literal is not.
const XMLCh s_instance_xml[] = {'i', 'n', 's', 't', 'a', 'n', 'c', 'e', 0};
const XMLCh s_attribute_xml[] = {'a', 't', 't', 'r', 'i', 'b', 'u', 't', 'e', 0};
const XMLCh s_name_xml[] = {'n', 'a', 'm', 'e', 0};
const XMLCh s_value_xml[] = {'v', 'a', 'l', 'u', 'e', 0};

// Gives XML reader text as UTF-8; null gives an empty string, so callers need no check of their
// own.
std::string utf8(const XMLCh* text) {
    if (text == nullptr) return std::string();
    // Values are plain ASCII nearly always: copy those without a transcoder.
    std::string ascii;
    for (const XMLCh* at = text; *at != 0; ++at) {
        // The first unit outside ASCII drops what was collected so far and transcodes the whole
        // text from its start, so nothing is copied twice.
        if (*at >= 0x80) {
            xercesc::TranscodeToStr out(text, "UTF-8");
            return std::string(reinterpret_cast<const char*>(out.str()), out.length());
        }
        ascii.push_back(char(*at));
    }
    return ascii;
}

// White space as formatted stream input skips it (the classic locale).
bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

// Collects the name/value pairs of one instance element and decides from the set of names seen
// which block event it stands for. The order of use is reset(), any number of set_name_value()
// calls, then end() once; end() appends to the index lists, so another call without a reset would
// double them.
class MY_INSTANCE {
  public:
    using HANDLER = void (MY_INSTANCE::*)(const XMLCh* name, std::size_t prefix, const std::string& value);
    // One accepted name: how to match it, the bit that records it in m_seen, and the member that
    // parses its value. Bits must be distinct, because the kinds are told apart by bit masks
    // alone.
    struct FIELD {
        const char* name;
        std::size_t prefix_length;
        std::uint32_t bit;
        HANDLER handler;
    };
    static const FIELD s_fields[];

    explicit MY_INSTANCE(const ASMMDB_IPARSE_FACTORY::BLOCK_TYPE_PREDICATE& predicate)
        : m_predicate(predicate),
          m_cff(mask({"UID", "BINDEX"})),
          m_mcu(mask({"UID", "BCSRRAMINDEX", "BINDEX"})),
          m_cram(mask({"UID", "BADD", "BDATA"})),
          m_eram(mask({"UID", "BADD_ERAM", "BDATA_ERAM", "BADD", "BDATA"})),
          m_option(mask({"UID"})) {
        reset();
    }

    void reset() {
        m_ended = false;
        // m_seen decides the kind, so it has to be cleared with the values. A bit left over from
        // the instance before could turn a CRAM into an ERAM.
        m_seen = 0;
        m_ref_name.clear();
        m_uid.clear();
        m_badd = m_bdata = m_badd_eram = m_bdata_eram = m_is_spare_row = 0;
        m_bindex.clear();
        m_bcsrramindex.clear();
        m_bindex_map.clear();
        m_bcsrramindex_map.clear();
    }

    void set_name_value(const XMLCh* name, const XMLCh* value);
    // Writes the instance as text: "INCOMPLETE" before its end tag, else its
    // kind with its fields ("CRAM {\n  ref_name = lab\n ... }") or "UNKNOWN".
    friend std::ostream& operator<<(std::ostream& os, const MY_INSTANCE& instance);
    // Builds the index lists and emits the instance's block event.
    void end(ASMMDB_IPARSE_LISTENER<const char*>& listener);

  private:
    static const FIELD* find(const XMLCh* name);
    static std::uint32_t mask(std::initializer_list<const char*> names);
    // True only when all the given bits were seen, not just some of them; extra bits do no harm.
    bool has(std::uint32_t bits) const { return (m_seen & bits) == bits; }

    void parse_ref_name(const XMLCh*, std::size_t, const std::string& value) { word(value, m_ref_name); }
    void parse_uid(const XMLCh*, std::size_t, const std::string& value) { word(value, m_uid); }
    void parse_badd(const XMLCh*, std::size_t, const std::string& value) { m_badd = number(value); }
    void parse_bdata(const XMLCh*, std::size_t, const std::string& value) { m_bdata = number(value); }
    void parse_is_spare_row(const XMLCh*, std::size_t, const std::string& value) { m_is_spare_row = number(value); }
    void parse_badd_eram(const XMLCh*, std::size_t, const std::string& value) { m_badd_eram = number(value); }
    void parse_bdata_eram(const XMLCh*, std::size_t, const std::string& value) { m_bdata_eram = number(value); }
    void parse_bindex(const XMLCh* name, std::size_t prefix, const std::string& value) {
        // Keyed by the parsed index, so the attributes may come in any order. With prefix 6,
        // "BINDEX3" leaves "3" and sets key 3; "BINDEX03" sets the same key, and the later value
        // wins.
        m_bindex_map[index(name, prefix, "BINDEX")] = number(value);
    }
    void parse_bcsrramindex(const XMLCh* name, std::size_t prefix, const std::string& value) {
        m_bcsrramindex_map[index(name, prefix, "BCSRRAMINDEX")] = number(value);
    }

    // As formatted stream input reads them: the first white-space-delimited
    // word.
    static void word(const std::string& value, std::string& to) {
        std::size_t begin = 0;
        while (begin < value.size() && is_space(value[begin])) ++begin;
        std::size_t end = begin;
        while (end < value.size() && !is_space(value[end])) ++end;
        to.assign(value, begin, end - begin);
    }
    // A decimal number with an optional sign after leading white space; 0
    // when the value does not start with one, the nearest limit when it does
    // not fit (as formatted stream input reads an int).
    static int number(const std::string& value) {
        std::size_t at = 0;
        while (at < value.size() && is_space(value[at])) ++at;
        bool negative = false;
        // At most one sign is taken, so "+-5" finds no digit next and gives 0.
        if (at < value.size() && (value[at] == '+' || value[at] == '-')) negative = value[at++] == '-';
        if (at >= value.size() || value[at] < '0' || value[at] > '9') return 0;
        std::int64_t magnitude = 0;
        for (; at < value.size() && value[at] >= '0' && value[at] <= '9'; ++at) {
            magnitude = magnitude * 10 + (value[at] - '0');
            // Pins the magnitude just past the largest one an int can need, so a long run of
            // digits can't overflow the 64-bit sum. INT_MAX + 1 itself must stay exact, since
            // "-2147483648" is a valid INT_MIN.
            if (magnitude > std::int64_t(INT_MAX) + 1) magnitude = std::int64_t(INT_MAX) + 2;
        }
        const std::int64_t result = negative ? -magnitude : magnitude;
        // The clamp comes after the sign is applied: "99999999999" gives INT_MAX and
        // "-99999999999" gives INT_MIN, while "12abc" simply stops at the letter and gives 12.
        if (result > INT_MAX) return INT_MAX;
        if (result < INT_MIN) return INT_MIN;
        return int(result);
    }
    // The one or two decimal digits after the prefix. Anything else (none, a
    // third character, a sign or another non-digit) stops the parse: a
    // non-digit is no number.
    static int index(const XMLCh* name, std::size_t prefix, const char* row) {
        const XMLCh* digits = name + prefix;
        const std::size_t count = XMLString::stringLen(digits);
        // An empty rest counts as not numeric, so a bare "BINDEX" is refused below.
        bool numeric = count > 0;
        for (std::size_t i = 0; i < count && i < 2; ++i) numeric = numeric && digits[i] >= '0' && digits[i] <= '9';
        // Length is tested before the digits, so "BINDEX123" and "BINDEXabc" both get the
        // two-digit message, while "BINDEXab" gets the one about a number.
        if (count > 2) {
            std::cerr << "Only two digits indexes are allowed for " << row << "\n";
            asmmdb_refuse(std::string("Illegal Usage: Only two digits indexes are allowed for ") + row);
        }
        if (!numeric) {
            std::cerr << row << " must be followed by an number\n";
            asmmdb_refuse(std::string("Illegal Usage: ") + row + " must be followed by an number");
        }
        int result = 0;
        for (std::size_t i = 0; i < count; ++i) result = result * 10 + (digits[i] - '0');
        return result;
    }

    // Held by reference, so the predicate has to live as long as this object. It is consulted only
    // for an instance that fits none of the other kinds.
    const ASMMDB_IPARSE_FACTORY::BLOCK_TYPE_PREDICATE& m_predicate;
    bool m_ended = false;
    std::uint32_t m_seen = 0;
    // Bits each kind requires, worked out once from the field table. ref_name and IsSpareRow are
    // in none of them: without them an instance still gets its event, with an empty type or a
    // spare row value of 0.
    const std::uint32_t m_cff;
    const std::uint32_t m_mcu;
    const std::uint32_t m_cram;
    const std::uint32_t m_eram;
    const std::uint32_t m_option;
    std::string m_ref_name;
    std::string m_uid;
    int m_badd = 0;
    int m_bdata = 0;
    int m_badd_eram = 0;
    int m_bdata_eram = 0;
    int m_is_spare_row = 0;
    std::vector<int> m_bindex;
    std::vector<int> m_bcsrramindex;
    std::map<int, int> m_bindex_map;
    std::map<int, int> m_bcsrramindex_map;
};

// Searched in this order; a prefix length of 0 asks for the whole name.
const MY_INSTANCE::FIELD MY_INSTANCE::s_fields[] = {
    {"ref_name", 0, 0x001, &MY_INSTANCE::parse_ref_name},
    {"UID", 0, 0x002, &MY_INSTANCE::parse_uid},
    {"BADD", 0, 0x004, &MY_INSTANCE::parse_badd},
    {"BDATA", 0, 0x008, &MY_INSTANCE::parse_bdata},
    {"BINDEX", 6, 0x010, &MY_INSTANCE::parse_bindex},
    {"IsSpareRow", 0, 0x020, &MY_INSTANCE::parse_is_spare_row},
    {"BADD_ERAM", 0, 0x040, &MY_INSTANCE::parse_badd_eram},
    {"BDATA_ERAM", 0, 0x080, &MY_INSTANCE::parse_bdata_eram},
    {"BCSRRAMINDEX", 12, 0x100, &MY_INSTANCE::parse_bcsrramindex},
};

// Returns the table entry for a name, or null when there is none. A name shorter than the entry
// mismatches at its terminating zero, and the loop ends there, so nothing past the end is read.
const MY_INSTANCE::FIELD* MY_INSTANCE::find(const XMLCh* name) {
    for (const FIELD& field : s_fields) {
        const std::size_t length = field.prefix_length != 0 ? field.prefix_length : std::strlen(field.name);
        bool match = true;
        for (std::size_t i = 0; i < length && match; ++i) match = name[i] == XMLCh(field.name[i]);
        // A whole-name entry also needs the text to end here, which keeps "BADD_ERAM" from
        // matching "BADD". A prefix entry accepts any rest and leaves it to index() to judge:
        // "BINDEXES" matches here and is then refused.
        if (match && (field.prefix_length != 0 || name[length] == 0)) return &field;
    }
    return nullptr;
}

std::uint32_t MY_INSTANCE::mask(std::initializer_list<const char*> names) {
    std::uint32_t bits = 0;
    for (const char* name : names) {
        // Widened with its terminating zero, which find() tests to see that the whole name
        // matched.
        std::vector<XMLCh> wide(name, name + std::strlen(name) + 1);
        // The result of find() is used without a null check, so each name passed to mask() must be
        // in s_fields.
        bits |= find(wide.data())->bit;
    }
    return bits;
}

void MY_INSTANCE::set_name_value(const XMLCh* name, const XMLCh* value) {
    const FIELD* field = find(name);
    // Names outside the table are dropped without touching m_seen, so they have no effect on the
    // kind.
    if (field == nullptr) return;
    (this->*field->handler)(name, field->prefix_length, utf8(value));
    // Set after the handler returns, so a value whose handler throws is not counted as seen. A
    // repeated plain name just overwrites the earlier value.
    m_seen |= field->bit;
}

// Closes the instance: flattens the index maps into lists, then sends at most one event. Without a
// UID there is no event, since every kind requires it.
void MY_INSTANCE::end(ASMMDB_IPARSE_LISTENER<const char*>& listener) {
    // These literals are the bits of UID (0x002), BINDEX (0x010) and, below, BCSRRAMINDEX (0x100)
    // in s_fields, and must change together with that table.
    if (has(0x002 | 0x010)) {
        const int last = m_bindex_map.empty() ? -1 : m_bindex_map.rbegin()->first;
        // Gaps up to the highest index are filled with -1 so that list position equals index:
        // BINDEX0=5 and BINDEX2=9 give 5, -1, 9.
        for (int i = 0; i <= last; ++i) m_bindex.push_back(m_bindex_map.try_emplace(i, -1).first->second);
    }
    if (has(0x002 | 0x010 | 0x100)) {
        const int count = int(m_bcsrramindex_map.size());
        for (int i = 0; i < count; ++i) {
            const auto it = m_bcsrramindex_map.find(i);
            // Unlike BINDEX, these indexes may have no gaps. With keys 0, 1 and 3 the count is 3,
            // so the loop looks for 2, doesn't find it and refuses the input.
            ASMMDB_REFUSE_UNLESS(it != m_bcsrramindex_map.end(), "it != m_bcsrramindex_map.end()");
            m_bcsrramindex.push_back(it->second);
        }
    }
    m_ended = true;
    // These pointers, like the lists passed below, belong to this object and hold only until the
    // next reset(). A listener that wants them longer has to copy them.
    const char* type = m_ref_name.c_str();
    const char* uid = m_uid.c_str();
    // The order of the tests matters: the ERAM names include all the CRAM ones and the MCU names
    // all the CFF ones, so the fuller kind must be tried first. An instance with UID, BADD, BDATA
    // and BINDEX0 becomes a CRAM.
    if (has(m_eram))
        listener.add_rba_block_eram(type, uid, m_bdata, m_badd, m_bdata_eram, m_badd_eram, m_is_spare_row);
    else if (has(m_mcu))
        listener.add_rba_block_mcu(type, uid, m_bindex, m_bcsrramindex);
    else if (has(m_cram))
        listener.add_rba_block_cram(type, uid, m_bdata, m_badd, m_is_spare_row);
    else if (has(m_cff))
        listener.add_rba_block_cff(type, uid, m_bindex);
    else if (has(m_option) && m_predicate.is_block_type(type))
        listener.add_rba_block_option(type, uid);
}

std::ostream& operator<<(std::ostream& os, const MY_INSTANCE& instance) {
    if (!instance.m_ended) return os << "INCOMPLETE";
    const auto list = [&os](const char* name, const std::vector<int>& values) {
        // Numbers the lines by list position, so values 5, -1 print as BINDEX0 = 5 and BINDEX1 =
        // -1.
        for (std::size_t i = 0; i < values.size(); ++i) os << "  " << name << i << " = " << values[i] << "\n";
    };
    const auto header = [&](const char* kind) {
        os << kind << " {\n"
           << "  ref_name = " << instance.m_ref_name << "\n"
           << "  UID      = " << instance.m_uid << "\n";
    };
    // Tests the kinds in the same order as end(); if the two drift apart, the trace names another
    // kind than the event that was sent.
    if (instance.has(instance.m_eram)) {
        header("ERAM");
        os << "  BADD     = " << instance.m_badd << "\n"
           << "  BDATA    = " << instance.m_bdata << "\n"
           << "  BADD_ERAM   = " << instance.m_badd_eram << "\n"
           << "  BDATA_ERAM  = " << instance.m_bdata_eram << "\n"
           << "  IS_SPARE_ROW = " << instance.m_is_spare_row << "\n";
    } else if (instance.has(instance.m_mcu)) {
        header("MCU");
        list("BINDEX", instance.m_bindex);
        list("BCSRRAMINDEX", instance.m_bcsrramindex);
    } else if (instance.has(instance.m_cram)) {
        header("CRAM");
        os << "  BADD     = " << instance.m_badd << "\n"
           << "  BDATA    = " << instance.m_bdata << "\n"
           << "  IS_SPARE_ROW = " << instance.m_is_spare_row << "\n";
    } else if (instance.has(instance.m_cff)) {
        header("CFF");
        list("BINDEX", instance.m_bindex);
    } else if (instance.has(instance.m_option) && instance.m_predicate.is_block_type(instance.m_ref_name.c_str())) {
        header("OPTION");
    } else {
        return os << "UNKNOWN";
    }
    return os << "}";
}

// What stopped the parse, to rethrow once the XML reader has returned.
struct MY_PARSE_STATE {
    std::exception_ptr m_exception;
    bool stopped() const { return bool(m_exception); }
};

// Runs a callback's work; what it throws stops the parse (never crosses the
// XML reader's frames). A refusal of the input gets the line the reader is at.
template <class F>
void guarded(MY_PARSE_STATE& state, const xercesc::Locator* locator, F&& work) noexcept {
    // Needed because one parseNext step can fire several callbacks, as an empty element does with
    // its start and end. After a stop the later ones must not reach the listener.
    if (state.stopped()) return;
    try {
        work();
    } catch (const ASMMDB_READ_REFUSAL& refusal) {
        // A refusal that already carries a line is kept as it is, and so is one for which the
        // reader can give no line.
        if (refusal.line() != 0 || locator == nullptr || locator->getLineNumber() == 0) {
            state.m_exception = std::current_exception();
        } else {
            state.m_exception =
                std::make_exception_ptr(ASMMDB_READ_REFUSAL(refusal.reason(), std::size_t(locator->getLineNumber())));
        }
    } catch (...) {
        state.m_exception = std::current_exception();
    }
}

// Maps SAX callbacks to MY_INSTANCE and the listener. Each callback that does work runs inside
// guarded(), and any new one must too, so that no exception passes through Xerces. The listener
// and the parse state belong to the caller and must outlive the handler.
class MY_CONTENT_HANDLER final : public xercesc::DefaultHandler {
  public:
    MY_CONTENT_HANDLER(ASMMDB_IPARSE_LISTENER<const char*>* listener, std::string block_name,
                       const ASMMDB_IPARSE_FACTORY::BLOCK_TYPE_PREDICATE& predicate, MY_PARSE_STATE& state)
        : m_listener(listener),
          m_block_name(std::move(block_name)),
          m_instance(predicate),
          m_state(state),
          m_trace(msg_local_debug_is_enabled(ASMMDB_MODULE_TAG, MSG_D_LEVEL_4)) {}

    void startDocument() override {
        // The context opens here and closes in endDocument; after a stopped parse the closing call
        // is skipped, so a listener can be left with an open context.
        guarded(m_state, m_locator, [&] { m_listener->begin_context_rba_block(m_block_name.c_str()); });
    }
    void endDocument() override {
        guarded(m_state, m_locator, [&] { m_listener->end_context(); });
    }
    void startElement(const XMLCh* const, const XMLCh* const localname, const XMLCh* const,
                      const xercesc::Attributes& attrs) override {
        guarded(m_state, m_locator, [&] {
            if (XMLString::equals(localname, s_instance_xml)) {
                m_instance.reset();
            } else if (XMLString::equals(localname, s_attribute_xml)) {
                ASMMDB_REFUSE_UNLESS(attrs.getLength() == 2, "attrs.getLength() == 2");
                // Position counts as well as name: name must be attribute 0 and value attribute 1,
                // because the values are fetched by index below.
                ASMMDB_REFUSE_UNLESS(XMLString::equals(s_name_xml, attrs.getLocalName(0)),
                                     "XMLString::equals(s_name_xml, attrs.getLocalName(0))");
                ASMMDB_REFUSE_UNLESS(XMLString::equals(s_value_xml, attrs.getLocalName(1)),
                                     "XMLString::equals(s_value_xml, attrs.getLocalName(1))");
                // The casts pick the overload that takes an index; a bare 0 could also mean a null
                // name pointer and would be ambiguous.
                m_instance.set_name_value(attrs.getValue(XMLSize_t(0)), attrs.getValue(XMLSize_t(1)));
            }
        });
    }
    void endElement(const XMLCh* const, const XMLCh* const localname, const XMLCh* const) override {
        guarded(m_state, m_locator, [&] {
            if (!XMLString::equals(localname, s_instance_xml)) return;
            m_instance.end(*m_listener);
            // Comes after end(), since an instance that has not ended prints only INCOMPLETE.
            if (m_trace) asmmdb_get_iasmmdb()->get_debug_max() << m_instance << "\n";
        });
    }

    // Xerces hands over the locator before startDocument. It belongs to the reader, so it may be
    // used only during the parse.
    void setDocumentLocator(const xercesc::Locator* const locator) override { m_locator = locator; }

    // Errors go to the error handler; an external entity is never resolved.
    void warning(const xercesc::SAXParseException&) override {}
    void error(const xercesc::SAXParseException&) override {}
    void fatalError(const xercesc::SAXParseException&) override {}

  private:
    ASMMDB_IPARSE_LISTENER<const char*>* m_listener;
    std::string m_block_name;
    MY_INSTANCE m_instance;
    MY_PARSE_STATE& m_state;
    // Each finished instance goes to the most verbose debug stream.
    bool m_trace;
    const xercesc::Locator* m_locator = nullptr;
};

// Counts markup errors instead of throwing, so the reader decides how far to go on. Both error and
// fatalError raise m_errors, which makes parse return false; warnings do not.
class MY_ERROR_HANDLER final : public xercesc::ErrorHandler {
  public:
    void warning(const xercesc::SAXParseException&) override {
        ++m_warnings;
        std::cerr << "warning\n";
    }
    void error(const xercesc::SAXParseException& e) override {
        ++m_errors;
        std::cerr << "error\n";
        keep("error", e);
    }
    void fatalError(const xercesc::SAXParseException& e) override {
        ++m_errors;
        std::cerr << "fatalError\n";
        keep("fatalError", e);
    }
    void resetErrors() override { m_errors = m_warnings = 0; }

    int m_errors = 0;
    int m_warnings = 0;
    // The first error: "<kind> at line <l>, column <c>: <the XML reader's message>".
    std::string m_first;

  private:
    void keep(const char* kind, const xercesc::SAXParseException& e) {
        // Later errors are often just consequences of the first, so only the first is kept.
        if (!m_first.empty()) return;
        m_first = std::string(kind) + " at line " + std::to_string(e.getLineNumber()) + ", column " +
                  std::to_string(e.getColumnNumber()) + ": " + utf8(e.getMessage());
    }
};

// Adapts a std::istream to the byte source Xerces reads from. The stream is borrowed and stays
// with the caller.
class MY_INPUT_STREAM final : public xercesc::BinInputStream {
  public:
    explicit MY_INPUT_STREAM(std::istream* stream) : m_stream(stream) {}

    XMLFilePos curPos() const override { return m_position; }
    XMLSize_t readBytes(XMLByte* const to_fill, const XMLSize_t max_to_read) override {
        // Xerces takes 0 bytes as the end of the input, so a null or failed stream reads as an
        // empty document.
        if (m_stream == nullptr || !*m_stream) return 0;
        m_stream->read(reinterpret_cast<char*>(to_fill), std::streamsize(max_to_read));
        // A last, short read sets the stream's fail state but still delivers bytes, so the count
        // comes from gcount(). With 10 bytes left and 4096 asked for, this returns 10 and the next
        // call returns 0.
        const XMLSize_t count = XMLSize_t(m_stream->gcount());
        m_position += count;
        return count;
    }
    const XMLCh* getContentType() const override { return nullptr; }

  private:
    std::istream* m_stream;
    XMLFilePos m_position = 0;
};

class MY_INPUT_SOURCE final : public xercesc::InputSource {
  public:
    explicit MY_INPUT_SOURCE(std::istream* stream) : m_stream(stream) {}
    // Xerces takes ownership of the returned object and deletes it.
    xercesc::BinInputStream* makeStream() const override { return new MY_INPUT_STREAM(m_stream); }

  private:
    std::istream* m_stream;
};

}  // namespace

bool ASMMDB_PARSE_ATTRIBUTES_XML::parse(ASMMDB_IPARSE_LISTENER<const char*>* listener, std::istream* stream,
                                        std::string* error) {
    ASMMDB_CHECK(listener != nullptr, "l != NULL");
    using xercesc::XMLUni;
    std::string failure;
    MY_PARSE_STATE state;
    MY_ERROR_HANDLER errors;
    try {
        // Has to come before any other use of Xerces; repeated calls are only counted.
        xercesc::XMLPlatformUtils::Initialize();
        // Declared before the reader so that it is destroyed after it: the reader keeps just the
        // pointer passed to setProperty.
        xercesc::SecurityManager security;
        std::unique_ptr<xercesc::SAX2XMLReader> reader(xercesc::XMLReaderFactory::createXMLReader());
        reader->setFeature(XMLUni::fgSAX2CoreValidation, false);
        // Without namespace processing the local names that the content handler compares would not
        // be reliably filled in.
        reader->setFeature(XMLUni::fgSAX2CoreNameSpaces, true);
        reader->setFeature(XMLUni::fgXercesSchema, false);
        // Nothing outside the document is read, and expansion is bounded.
        reader->setFeature(XMLUni::fgXercesLoadExternalDTD, false);
        reader->setFeature(XMLUni::fgXercesDisableDefaultEntityResolution, true);
        security.setEntityExpansionLimit(s_entity_expansion_limit);
        reader->setProperty(XMLUni::fgXercesSecurityManager, &security);

        MY_CONTENT_HANDLER content(listener, m_block_name, m_predicate, state);
        reader->setContentHandler(&content);
        reader->setErrorHandler(&errors);
        reader->setEntityResolver(nullptr);
        MY_INPUT_SOURCE source(stream);
        xercesc::XMLPScanToken token;
        // Parses progressively rather than in one call, so the loop can quit as soon as a callback
        // has stored an exception.
        if (reader->parseFirst(source, token)) {
            while (!state.stopped() && reader->parseNext(token)) {
            }
        }
        // A scan abandoned midway has to be reset to release what it holds, such as the input
        // stream.
        if (state.stopped()) reader->parseReset(token);
    } catch (const xercesc::SAXException& e) {
        // The added space keeps failure non-empty even when the message is empty, so the test
        // below still sees that something was caught. It is removed again before use.
        failure = utf8(e.getMessage()) + " ";
    } catch (const xercesc::XMLException& e) {
        failure = utf8(e.getMessage()) + " ";
    } catch (const xercesc::OutOfMemoryException&) {
        failure = "out of memory ";
    }
    // Runs after the try block has destroyed the reader, and before the failure check, so what a
    // callback threw takes precedence over a Xerces exception.
    if (state.m_exception) std::rethrow_exception(state.m_exception);
    if (!failure.empty()) {
        failure.pop_back();
        std::cerr << failure << "\n";
        asmmdb_refuse("Illegal Usage: " + failure);
    }
    // The caller learns why the text was refused.
    if (errors.m_errors != 0 && error != nullptr) *error = errors.m_first;
    // Instances finished before a markup error have already been sent to the listener, even when
    // this returns false.
    return errors.m_errors == 0;
}
