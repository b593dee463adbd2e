// Test helpers of the parse-event protocol: scripted streams, a listener
// that records events as text lines, and a stub reader.
//
//     ASMMDB_TEST_EVENTS stream = {
//         [](auto& l) { l.begin_context_bcm_bit("lab"); },
//         [](auto& l) { l.add_bcm_bit("b0", 0); },
//         [](auto& l) { l.end_context(); },
//     };
//     asmmdb_test_play(adapter, stream);
//
//     ASMMDB_TEST_RECORDER<const char*> recorder;   // "add_bcm_bit b0 0", ...
//     ASMMDB_TEST_RECORDER<ASMMDB_SYMBOL> symbols;  // names as "#<index>"
//
// The stub reader plays its events, then emits one add_bcm_bit per line left
// in its stream (with the line's number), and returns its result with its
// reason.
#pragma once

#include <cstdint>
#include <functional>
#include <istream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "ddb/asmmdb/asmmdb.h"

using ASMMDB_TEST_TEXT_LISTENER = ASMMDB_LISTENERS::ASMMDB_IPARSE_LISTENER<const char*>;
using ASMMDB_TEST_EVENT = std::function<void(ASMMDB_TEST_TEXT_LISTENER&)>;
using ASMMDB_TEST_EVENTS = std::vector<ASMMDB_TEST_EVENT>;

// An event is a callable that makes its calls on whichever listener it is handed, so one stream
// can be played into a recorder, an adapter or a stub reader's listener. If the listener throws,
// the exception leaves the loop at that event and the later ones are not played.
inline void asmmdb_test_play(ASMMDB_TEST_TEXT_LISTENER& listener, const ASMMDB_TEST_EVENTS& events) {
    for (const ASMMDB_TEST_EVENT& event : events) event(listener);
}

// Records every event as one line: the operation's name and its arguments,
// separated by blanks; a list as "[a,b]", a pair as "a:b".
template <typename T>
class ASMMDB_TEST_RECORDER final : public ASMMDB_LISTENERS::ASMMDB_IPARSE_LISTENER<T> {
  public:
    using section_t = ASMMDB_LISTENERS::section_t;
    using SECTOR_TYPE = ASMMDB_LISTENERS::SECTOR_TYPE;
    // Plain std::vector under a shorter name: the overrides still match the interface's parameter
    // types, and the vector overload of `put` still accepts the arguments.
    template <typename E>
    using LIST = std::vector<E>;

    // One entry per event, in the order of the calls. Names are copied into the text, so an entry
    // stays valid after the caller's `const char*` is gone.
    std::vector<std::string> m_lines;
    // When set, every line also goes there after `m_tag` and a blank, so
    // that several recorders show the order across them.
    std::vector<std::string>* m_shared = nullptr;
    // Used only when `m_shared` is set. With the tag "a", the event "end_context" goes to the
    // shared list as "a end_context", while `m_lines` keeps it without the tag.
    std::string m_tag;
    // When set, called with every line once it is recorded (it may throw, to
    // show what a failing listener does to its reader).
    std::function<void(const std::string&)> m_on_line;

    // The overrides pass their own operation name and their arguments in declaration order to
    // `line`. Expected texts in tests depend on that order, so a changed signature must be
    // followed in both places.
    void a2b_begin(T block) override { line("a2b_begin", block); }
    void a2b_add_attribute(T attribute, const LIST<T>& bits) override { line("a2b_add_attribute", attribute, bits); }
    // `put` has no overload for a bit value, nor for a section or sector type. These enumerators
    // convert to integers, so a line shows their numbers and not their names.
    void a2b_add_value_custom(T attribute, T value, const LIST<IASMMDB::BIT_VALUE>& bits) override {
        line("a2b_add_value_custom", attribute, value, bits);
    }
    void a2b_add_value_direct(T attribute, int width, const LIST<std::uint32_t>& bit_indexes) override {
        line("a2b_add_value_direct", attribute, width, bit_indexes);
    }
    void a2b_end() override { line("a2b_end"); }
    void begin_parse() override { line("begin_parse"); }
    void end_parse() override { line("end_parse"); }
    void add_device_mapping(T device, T family, T icd_device, T icd_version, int count) override {
        line("add_device_mapping", device, family, icd_device, icd_version, count);
    }
    void add_sof_description_device(SECTOR_TYPE type, int nx0, int nx1) override {
        line("add_sof_description_device", type, nx0, nx1);
    }
    void add_sof_description_sector(T sector_type_name, SECTOR_TYPE type, int x0, int x1, T id_name) override {
        line("add_sof_description_sector", sector_type_name, type, x0, x1, id_name);
    }
    void add_sof_description_section(T icd_device, T section_name, section_t section, int first, int second,
                                     const LIST<int>& subsections) override {
        line("add_sof_description_section", icd_device, section_name, section, first, second, subsections);
    }
    void add_device_bound(T icd_device, SECTOR_TYPE type, int x0, int x1, section_t section, int first,
                          int second) override {
        line("add_device_bound", icd_device, type, x0, x1, section, first, second);
    }
    void begin_context_bcm_attribute(T block) override { line("begin_context_bcm_attribute", block); }
    void begin_context_bcm_bit(T block) override { line("begin_context_bcm_bit", block); }
    // Both overloads of this operation are recorded under the same name, and only the tail tells
    // them apart: this one ends as in "lab 4 2", the one with segments as in "lab [1:2,0:3]".
    void begin_context_rba_bit(section_t section, T block, int data_width, int add_width) override {
        line("begin_context_rba_bit", section, block, data_width, add_width);
    }
    void begin_context_rba_bit(section_t section, T block, const LIST<std::pair<int, int>>& segments) override {
        line("begin_context_rba_bit", section, block, segments);
    }
    void begin_context_rba_borrowed_bit(T block) override { line("begin_context_rba_borrowed_bit", block); }
    void begin_context_rba_block(T icd_device) override { line("begin_context_rba_block", icd_device); }
    void begin_context_rba_borrowed(T icd_device) override { line("begin_context_rba_borrowed", icd_device); }
    void begin_context_rba_interblock(T block, int data_width, int add_width) override {
        line("begin_context_rba_interblock", block, data_width, add_width);
    }
    void begin_context_sof_description(const LIST<T>& names) override { line("begin_context_sof_description", names); }
    void begin_context_sector_xml(T name) override { line("begin_context_sector_xml", name); }
    void begin_context_device_xml(T icd_device, int count) override {
        line("begin_context_device_xml", icd_device, count);
    }
    void begin_context_uidmap_xml(T name, int count) override { line("begin_context_uidmap_xml", name, count); }
    void end_context() override { line("end_context"); }
    // The enumerated form records its value list, as in "add_bcm_attribute mode [OFF,ON] 0"; the
    // form below records a width in that place, as in "add_bcm_attribute width 4 1".
    void add_bcm_attribute(T attribute, const LIST<T>& values, int index) override {
        line("add_bcm_attribute", attribute, values, index);
    }
    void add_bcm_attribute(T attribute, int width, int index) override {
        line("add_bcm_attribute", attribute, width, index);
    }
    void add_bcm_bit(T bit, int index) override { line("add_bcm_bit", bit, index); }
    void add_rba_ram_bit(section_t section, T block, T logical, T physical, int first, int second,
                         bool inverted) override {
        line("add_rba_ram_bit", section, block, logical, physical, first, second, inverted);
    }
    // Position and segment are recorded as given, negative values included: a bit without a place,
    // sent with -1 and -1, shows "-1 -1" in its line.
    void add_rba_cff_bit(section_t section, T block, T logical, T physical, int position, int segment,
                         bool inverted) override {
        line("add_rba_cff_bit", section, block, logical, physical, position, segment, inverted);
    }
    void add_rba_borrowed_bit(T block, T logical, T physical) override {
        line("add_rba_borrowed_bit", block, logical, physical);
    }
    void add_rba_block_cram(T type, T instance, int first, int second, int spare) override {
        line("add_rba_block_cram", type, instance, first, second, spare);
    }
    void add_rba_block_eram(T type, T instance, int a, int b, int c, int d, int spare) override {
        line("add_rba_block_eram", type, instance, a, b, c, d, spare);
    }
    void add_rba_block_cff(T type, T instance, const LIST<int>& indexes) override {
        line("add_rba_block_cff", type, instance, indexes);
    }
    void add_rba_block_mcu(T type, T instance, const LIST<int>& indexes, const LIST<int>& ram) override {
        line("add_rba_block_mcu", type, instance, indexes, ram);
    }
    void add_rba_block_option(T type, T instance) override { line("add_rba_block_option", type, instance); }
    void add_rba_block_chains(section_t section, section_t second, T type, T instance, const LIST<int>& a,
                              const LIST<int>& b) override {
        line("add_rba_block_chains", section, second, type, instance, a, b);
    }
    // An empty list is still written, as "[]", so the six lists keep their places in the line and
    // a list that moved to another parameter shows up in a comparison.
    void add_rba_block_chains_beadbus(section_t section, section_t second, T type, T instance, const LIST<int>& l0,
                                      const LIST<int>& l1, const LIST<int>& l2, const LIST<int>& l3,
                                      const LIST<int>& l4, const LIST<int>& l5) override {
        line("add_rba_block_chains_beadbus", section, second, type, instance, l0, l1, l2, l3, l4, l5);
    }
    void add_rba_block_grids(section_t section, T type, T instance, int first, int second, int spare) override {
        line("add_rba_block_grids", section, type, instance, first, second, spare);
    }
    void add_rba_cff_borrowed(T n1, T n2, T n3, T n4, int a, int b, T n5, T n6) override {
        line("add_rba_cff_borrowed", n1, n2, n3, n4, a, b, n5, n6);
    }
    void add_rba_cram_rpi(T block, T physical, int first, int second) override {
        line("add_rba_cram_rpi", block, physical, first, second);
    }
    void add_sector_instance_name(T instance, SECTOR_TYPE type, int x0, int x1, T second) override {
        line("add_sector_instance_name", instance, type, x0, x1, second);
    }
    void add_uidmap(T uid, section_t section, int index, T block_type, SECTOR_TYPE type, int x0, int x1,
                    T sector_id) override {
        line("add_uidmap", uid, section, index, block_type, type, x0, x1, sector_id);
    }

  private:
    // The overloads of `put` cover both kinds of name a recorder can be made for. The pointer must
    // be a valid C string, as the stream requires.
    static void put(std::ostream& os, const char* name) { os << name; }
    // The recorder holds no symbol table to look the name up in, so the index stands for it: index
    // 7 becomes "#7". Equal symbols of one table therefore give equal text.
    static void put(std::ostream& os, ASMMDB_SYMBOL symbol) { os << '#' << symbol.get_index(); }
    static void put(std::ostream& os, int value) { os << value; }
    static void put(std::ostream& os, std::uint32_t value) { os << value; }
    // Without this overload a bool would be promoted to int and recorded as 1 or 0, which could
    // not be told from a number.
    static void put(std::ostream& os, bool value) { os << (value ? "true" : "false"); }
    static void put(std::ostream& os, const std::pair<int, int>& pair) { os << pair.first << ':' << pair.second; }
    // Calls `put` again for each element, so the element type picks the format: names give
    // "[b0,b1]", and the pairs {1,2} and {0,3} give "[1:2,0:3]".
    template <typename E>
    static void put(std::ostream& os, const std::vector<E>& list) {
        os << '[';
        for (std::size_t i = 0; i < list.size(); ++i) {
            // The comma goes before each element but the first, which leaves no trailing comma and
            // makes an empty list "[]".
            if (i) os << ',';
            put(os, list[i]);
        }
        os << ']';
    }
    // Builds the text and then hands it on in three steps. The fold writes a blank before each
    // argument, from left to right, so an operation without arguments is just its name, with no
    // trailing blank.
    template <typename... ARGS>
    void line(const char* operation, const ARGS&... args) {
        std::ostringstream os;
        os << operation;
        ((os << ' ', put(os, args)), ...);
        // Storing comes before the callback: when `m_on_line` throws, the line that caused it is
        // already in `m_lines` and in the shared list.
        m_lines.push_back(os.str());
        // The shared list is not owned; it must outlive the last event sent to this recorder.
        if (m_shared != nullptr) m_shared->push_back(m_tag + " " + m_lines.back());
        // An exception from the callback is not caught here, so it passes through the override
        // into whoever sent the event.
        if (m_on_line) m_on_line(m_lines.back());
    }
};

// A reader that plays `events`, emits add_bcm_bit(<line>, <number>) for each
// line of its stream, and answers `result` with `reason` as its error text.
class ASMMDB_TEST_PARSER final : public ASMMDB_IPARSE {
  public:
    // By default the reader succeeds and plays nothing of its own. A reason given together with a
    // true result is kept but not reported.
    explicit ASMMDB_TEST_PARSER(bool result = true, std::string reason = std::string(), ASMMDB_TEST_EVENTS events = {})
        : m_result(result), m_reason(std::move(reason)), m_events(std::move(events)) {}

    // The scripted events come first and the stream's lines after them. With no events and the
    // stream "b0\nb1", the listener gets add_bcm_bit("b0", 1) and add_bcm_bit("b1", 2). The
    // listener must not be null; the stream and the error may be.
    bool parse(ASMMDB_TEST_TEXT_LISTENER* listener, std::istream* stream, std::string* error) override {
        // Counted before anything is played, so a call that ends in a listener's exception counts
        // too.
        ++m_calls;
        m_stream_given = stream != nullptr;
        asmmdb_test_play(*listener, m_events);
        if (stream != nullptr) {
            std::string text;
            // The name points into `text`, which the next getline overwrites, so a listener that
            // keeps names must copy them during the call. An empty line is sent as an empty name
            // and still takes a number.
            for (int number = 1; std::getline(*stream, text); ++number) listener->add_bcm_bit(text.c_str(), number);
        }
        // The caller's error text changes only on failure. By then the events have already been
        // delivered, so a false result does not mean that the listener saw nothing.
        if (!m_result && error != nullptr) *error = m_reason;
        return m_result;
    }

    int m_calls = 0;
    // Tells about the latest call only, whereas `m_calls` adds up over the reader's life.
    bool m_stream_given = false;

  private:
    bool m_result;
    std::string m_reason;
    ASMMDB_TEST_EVENTS m_events;
};
