// The RBA readers: line-oriented text files that place configuration bits.
//
// An RBA file is read whole into memory and scanned with ASMMDB_RBA_INPUT, a
// cursor that keeps the rules of a formatted input stream (words across line
// ends, good/fail/end-of-input states, a failed read failing every later one)
// without a string stream per word. One reader class, ASMMDB_PARSE_RBA, holds
// the machinery; its variants only fill its section table:
//
//   functional  per-block bit lists ("CRAMSIZE" ... "FUNCTIONAL_DATA", "ERAM", "LRAM")
//   full-chip   one unnamed section: where each block instance sits
//   borrowed    register bits one block borrows from another ("BORROWED_DATA")
//   interblock  the inter-block (RPI) bits of one block ("INTERBLOCK_DATA")
//
//     ASMMDB_PARSE_RBA_FACTORY factory;
//     std::unique_ptr<ASMMDB_IPARSE> reader(factory.create_parser_rba_functional());
//     std::string error;
//     if (!reader->parse(listener, &stream, &error)) ...  // "ddb/asmmdb/asmmdb_parse_rba:356"
//
// A line that breaks a data line's rules fails the parse ("...:<number>");
// the section still runs to its end, no later section is read, and the one
// end_context of every parse still comes. A rule of the format stated as
// "must" (a block name that differs from the context's, a "SEGMENT" line
// without "LENGTH") is an internal error with its condition text. A line cut
// short by the end of input emits nothing (the functional data lines fail
// with 344 instead); a number that cannot be read in the middle of a file
// fails the line with "...: number expected at line <n>" and reading goes on
// at the next line.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "ddb/asmmdb/asmmdb_listeners.h"

// A cursor over bytes with the states of a formatted input stream: good,
// fail and end of input. Reading past the end sets the end state (and fail
// when nothing was read); once failed, every read fails and changes nothing.
class ASMMDB_RBA_INPUT {
  public:
    static constexpr int END = -1;

    ASMMDB_RBA_INPUT(const char* begin, const char* end) : m_begin(begin), m_pos(begin), m_end(end) {}

    bool good() const { return !m_fail && !m_eof; }
    bool fail() const { return m_fail; }
    // The reading position.
    const char* here() const { return m_pos; }
    bool eof() const { return m_eof; }
    // Clears a failure in the middle of the input (never the end state).
    void clear_fail() {
        if (!m_eof) m_fail = false;
    }

    // The next character without consuming it; END (and the end state) at the end.
    int peek() {
        if (!good()) {
            m_fail = true;
            return END;
        }
        if (m_pos == m_end) {
            m_eof = true;
            return END;
        }
        return static_cast<unsigned char>(*m_pos);
    }
    int get() {
        const int c = peek();
        if (c == END)
            m_fail = true;
        else
            ++m_pos;
        return c;
    }
    // A word: white space skipped, then the longest run of other characters.
    void word(std::string& out);
    // The same as a view into the input.
    void word(std::string_view& out);
    // A decimal number with an optional sign, white space skipped first; 0
    // for no digits, the int limit for one out of range, and the fail state.
    void number(int& out);
    // The rest of the line without its line feed (which is consumed).
    void getline(std::string& out);
    // The rest of the line as a view into the input; the line feed is consumed.
    std::string_view line_view();
    // Discards up to `limit` characters or through the next line feed.
    void ignore(std::size_t limit, char delimiter);
    // `count` words read as word() reads them, when all of them stand before
    // the next line feed and the line is shorter than `max_line`
    // characters; false, with nothing read, otherwise (or when not good).
    bool words_on_line(std::string_view* out, int count, std::size_t max_line);

    static bool is_space(int c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
    static bool is_space_byte(char c) { return c == ' ' || static_cast<unsigned char>(c - '\t') <= '\r' - '\t'; }
    // The 1-based number of the line the cursor is on.
    std::size_t line_number() const;

  private:
    const char* m_begin;
    const char* m_pos;
    const char* m_end;
    bool m_fail = false;
    bool m_eof = false;
};

class ASMMDB_PARSE_RBA;

// One entry of a reader's section table.
class ASMMDB_PARSE_SECTION {
  public:
    using SECTION_FN = void (ASMMDB_PARSE_RBA::*)(ASMMDB_PARSE_SECTION&, ASMMDB_RBA_INPUT&);
    using TAG_FN = void (ASMMDB_PARSE_RBA::*)(ASMMDB_RBA_INPUT&);

    ASMMDB_PARSE_SECTION(std::string name, SECTION_FN section_fn, std::map<std::string, TAG_FN> tag_fns = {})
        : m_name(std::move(name)), m_section_fn(section_fn), m_tag_fns(std::move(tag_fns)) {}

    ASMMDB_PARSE_RBA* m_parser = nullptr;
    // Empty for the one section of a reader without section headers.
    std::string m_name;
    SECTION_FN m_section_fn;
    // Tags to tag readers; a data section's one line reader under "default".
    std::map<std::string, TAG_FN> m_tag_fns;
};

class ASMMDB_PARSE_RBA : public ASMMDB_IPARSE {
  public:
    using section_t = ASMMDB_LISTENERS::section_t;
    using LISTENER = ASMMDB_LISTENERS::ASMMDB_IPARSE_LISTENER<const char*>;

    ~ASMMDB_PARSE_RBA() override = default;
    ASMMDB_PARSE_RBA(const ASMMDB_PARSE_RBA&) = delete;
    ASMMDB_PARSE_RBA& operator=(const ASMMDB_PARSE_RBA&) = delete;

    // Reads the rest of `stream` and parses it; false when the stream is not
    // good at the start (nothing emitted, `error` untouched) or a line failed.
    bool parse(LISTENER* listener, std::istream* stream, std::string* error) override;
    // The same over bytes in memory.
    bool parse_buffer(LISTENER* listener, const char* data, std::size_t size, std::string* error);

    virtual void add_section(const ASMMDB_PARSE_SECTION& section);
    virtual void skip_spaces(ASMMDB_RBA_INPUT& in);
    virtual void skip_line(ASMMDB_RBA_INPUT& in);
    virtual void parse_line(ASMMDB_PARSE_SECTION& section, ASMMDB_RBA_INPUT& in);
    virtual void parse_section(ASMMDB_PARSE_SECTION& section, ASMMDB_RBA_INPUT& in);
    virtual void apply_parse_section_fn(ASMMDB_PARSE_SECTION& section, ASMMDB_RBA_INPUT& in);

    // ---- section readers
    void parse_new_section(ASMMDB_PARSE_SECTION& section, ASMMDB_RBA_INPUT& in);
    void parse_section_tags(ASMMDB_PARSE_SECTION& section, ASMMDB_RBA_INPUT& in);
    void parse_section_versions(ASMMDB_PARSE_SECTION& section, ASMMDB_RBA_INPUT& in);
    void parse_section_rdf_versions(ASMMDB_PARSE_SECTION& section, ASMMDB_RBA_INPUT& in);
    void parse_section_functional_header(ASMMDB_PARSE_SECTION& section, ASMMDB_RBA_INPUT& in);
    void parse_section_lram_header(ASMMDB_PARSE_SECTION& section, ASMMDB_RBA_INPUT& in);
    void parse_section_borrowed_header(ASMMDB_PARSE_SECTION& section, ASMMDB_RBA_INPUT& in);
    void parse_section_functional_data(ASMMDB_PARSE_SECTION& section, ASMMDB_RBA_INPUT& in);
    void parse_section_eram_data(ASMMDB_PARSE_SECTION& section, ASMMDB_RBA_INPUT& in);
    void parse_section_lram_data(ASMMDB_PARSE_SECTION& section, ASMMDB_RBA_INPUT& in);
    void parse_section_fullchip_data(ASMMDB_PARSE_SECTION& section, ASMMDB_RBA_INPUT& in);
    void parse_section_borrowed_data(ASMMDB_PARSE_SECTION& section, ASMMDB_RBA_INPUT& in);
    void parse_section_interblock_data(ASMMDB_PARSE_SECTION& section, ASMMDB_RBA_INPUT& in);

    // ---- tag readers (over the value part of one tag line)
    void parse_tag_data(ASMMDB_RBA_INPUT& in);
    void parse_tag_add(ASMMDB_RBA_INPUT& in);
    void parse_tag_eram_data(ASMMDB_RBA_INPUT& in);
    void parse_tag_eram_add(ASMMDB_RBA_INPUT& in);
    void parse_csr_tag_segment(ASMMDB_RBA_INPUT& in);
    void parse_eramcff_tag_segment(ASMMDB_RBA_INPUT& in);
    void parse_eramecc_tag_segment(ASMMDB_RBA_INPUT& in);
    void parse_tag_tag(ASMMDB_RBA_INPUT& in);
    void parse_tag_version(ASMMDB_RBA_INPUT& in);
    void parse_tag_rdf_version(ASMMDB_RBA_INPUT& in);

    // ---- line readers
    void parse_lram_data_line(ASMMDB_RBA_INPUT& in);
    void parse_eram_data_line(ASMMDB_RBA_INPUT& in);
    void parse_functional_data_line(ASMMDB_RBA_INPUT& in);
    void parse_fullchip_data_line(ASMMDB_RBA_INPUT& in);
    void parse_borrowed_data_line(ASMMDB_RBA_INPUT& in);
    void parse_interblock_data_line(ASMMDB_RBA_INPUT& in);

  protected:
    ASMMDB_PARSE_RBA() = default;

    // The section-table entries every functional-style reader shares.
    static ASMMDB_PARSE_SECTION cramsize_section();

    LISTENER* m_listener = nullptr;
    bool m_context_begun = false;
    std::set<section_t> m_begun_sections;
    int m_data = 0;
    int m_add = 0;
    int m_eram_data = 0;
    int m_eram_add = 0;
    std::vector<std::pair<int, int>> m_csr_segments;
    std::vector<std::pair<int, int>> m_eramcff_segments;
    bool m_no_tags = false;
    std::map<std::string, ASMMDB_PARSE_SECTION> m_sections;
    std::string m_bcm_top;
    std::string m_device;
    bool m_error = false;
    std::string m_error_text;

  private:
    void begin_rba_bit_context(std::string_view bcm_top, section_t section);
    // Reads fields [first, last] as words into m_field.
    void read_words(ASMMDB_RBA_INPUT& in, int first, int last);
    // Field `i` as a C string for the listener, once its whole line is read:
    // the blank after it in the buffer becomes its end (a line feed stays,
    // and the field is copied instead).
    const char* c_str(int i);
    bool run(LISTENER* listener, std::string* error);
    void read_segment(ASMMDB_RBA_INPUT& in, std::vector<std::pair<int, int>>* segments);
    void fail(int number);
    // A number that could not be read in the middle of the input: the line
    // fails and reading goes on at the next line. False when `in` has not failed
    // or has reached its end.
    bool number_failed(ASMMDB_RBA_INPUT& in);
    void trace(std::string_view a, std::string_view b = {}, std::string_view c = {});
    // The device name of a placement path: before its first "/", and of that
    // before its first "_"; a path without both refuses the input.
    std::string device_of(const ASMMDB_RBA_INPUT& in, std::string_view path) const;
    // Refuses the input with `text` at the line of `field` (a view into the
    // input; the reading position's line when it is not).
    [[noreturn]] void refuse(const ASMMDB_RBA_INPUT& in, std::string_view field, const char* text) const;

    bool m_trace = false;
    // The input, owned while a parse runs (the fields end in it).
    std::string m_text;
    // Fields of the line being read, from 1, as views into m_text.
    std::string_view m_field[20];
    std::string m_spare[20];
    std::string m_line;
    std::string m_convert;
};

class ASMMDB_PARSE_FUNCTIONAL_RBA final : public ASMMDB_PARSE_RBA {
  public:
    ASMMDB_PARSE_FUNCTIONAL_RBA();
    ~ASMMDB_PARSE_FUNCTIONAL_RBA() override = default;
};

class ASMMDB_PARSE_FULLCHIP_RBA final : public ASMMDB_PARSE_RBA {
  public:
    ASMMDB_PARSE_FULLCHIP_RBA();
    ~ASMMDB_PARSE_FULLCHIP_RBA() override = default;
};

class ASMMDB_PARSE_BORROWED_RBA final : public ASMMDB_PARSE_RBA {
  public:
    explicit ASMMDB_PARSE_BORROWED_RBA(std::string device);
    ~ASMMDB_PARSE_BORROWED_RBA() override = default;
};

class ASMMDB_PARSE_INTERBLOCK_RBA final : public ASMMDB_PARSE_RBA {
  public:
    explicit ASMMDB_PARSE_INTERBLOCK_RBA(std::string bcm_top);
    ~ASMMDB_PARSE_INTERBLOCK_RBA() override = default;
};

// Creates the readers; each is owned by the caller.
class ASMMDB_PARSE_RBA_FACTORY {
  public:
    ASMMDB_IPARSE* create_parser_rba_functional();
    ASMMDB_IPARSE* create_parser_rba_fullchip();
    ASMMDB_IPARSE* create_parser_rba_borrow(std::string device);
    ASMMDB_IPARSE* create_parser_rba_interblock(std::string bcm_top);
};
