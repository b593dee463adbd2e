// The RBA readers: the input cursor, the shared machinery and the four variants.
#include "ddb/asmmdb/asmmdb_parse_rba.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <istream>
#include <string>
#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include "ddb/asmmdb/asmmdb_check.h"
#include "ddb/asmmdb/asmmdb_msgs.h"
#include "ddb/asmmdb/asmmdb_util.h"
#include "platform/msg/msg_debug.h"
#include "platform/msg/msg_vdebug_impl.h"

// Turns RBA text into listener events. parse or parse_buffer fills m_text, and run walks it with a
// cursor, looks up each "$" header in m_sections and lets that section's function consume the
// lines below it. The section functions call tag functions, which either store sizes or split a
// line into m_field and send a bit. Sizes are handed over when a context begins, so their sections
// must stand before the data. The fields are views into m_text, which therefore has to stay in
// place until run ends. A variant is just the set of sections its constructor registers.
#define ASMMDB_SOURCE_UNIT "ddb/asmmdb/asmmdb_parse_rba"

using namespace ASMMDB_LISTENERS;

namespace {

// fail appends its number, giving for example "ddb/asmmdb/asmmdb_parse_rba:428".
const char* const s_failure_prefix = "ddb/asmmdb/asmmdb_parse_rba:";

// The largest piece of input read at once.
constexpr std::size_t s_chunk_limit = std::size_t(1) << 26;

// Lines of these kinds give no event. The functional reader tests for them before it asks for the
// other fields, so a short line of such a kind is no error.
bool is_skipped_kind(std::string_view kind) {
    return kind == "ERAMECC" || kind == "PELLAR" || kind == "VSS" || kind == "VCC";
}

}  // namespace

// ---------------------------------------------------------------- the input cursor

void ASMMDB_RBA_INPUT::word(std::string& out) {
    // Works like a stream's word extraction: leading white space is passed over, line feeds
    // included, so the word may come from a later line. When no word is left, out keeps its old
    // content and the cursor fails.
    if (!good()) {
        m_fail = true;
        return;
    }
    while (m_pos != m_end && is_space_byte(*m_pos)) ++m_pos;
    if (m_pos == m_end) {
        m_eof = m_fail = true;
        return;
    }
    const char* start = m_pos;
    while (m_pos != m_end && !is_space_byte(*m_pos)) ++m_pos;
    out.assign(start, std::size_t(m_pos - start));
    // A word that touches the end of the text is still delivered: only the end is marked, not a
    // failure. Callers rely on this to tell a complete last line from one cut short.
    if (m_pos == m_end) m_eof = true;
}

// Same steps as the string form, but the result points into the text, so it holds only while that
// text stays in place.
void ASMMDB_RBA_INPUT::word(std::string_view& out) {
    if (!good()) {
        m_fail = true;
        return;
    }
    while (m_pos != m_end && is_space_byte(*m_pos)) ++m_pos;
    if (m_pos == m_end) {
        m_eof = m_fail = true;
        return;
    }
    const char* start = m_pos;
    while (m_pos != m_end && !is_space_byte(*m_pos)) ++m_pos;
    out = std::string_view(start, std::size_t(m_pos - start));
    if (m_pos == m_end) m_eof = true;
}

// Reads a decimal int the way a stream does and stops at the first byte that is no digit: "12ab"
// gives 12 and leaves "ab". A text without digits gives 0 and fails. A missing number at the end
// of the text leaves out unchanged.
void ASMMDB_RBA_INPUT::number(int& out) {
    if (!good()) {
        m_fail = true;
        return;
    }
    while (m_pos != m_end && is_space_byte(*m_pos)) ++m_pos;
    if (m_pos == m_end) {
        m_eof = m_fail = true;
        return;
    }
    bool negative = false;
    if (*m_pos == '+' || *m_pos == '-') {
        negative = *m_pos == '-';
        ++m_pos;
    }
    std::int64_t value = 0;
    bool digits = false;
    bool overflow = false;
    while (m_pos != m_end && *m_pos >= '0' && *m_pos <= '9') {
        digits = true;
        if (!overflow) {
            value = value * 10 + (*m_pos - '0');
            // One more than INT_MAX is allowed here because "-2147483648" has that magnitude;
            // without the sign the same digits fail below. Past this limit the digits are still
            // consumed but no longer added up, so the 64-bit value cannot overflow.
            if (value > std::int64_t(INT_MAX) + 1) overflow = true;
        }
        ++m_pos;
    }
    if (m_pos == m_end) m_eof = true;
    if (!digits) {
        out = 0;
        m_fail = true;
        return;
    }
    if (negative) value = -value;
    if (overflow || value > INT_MAX || value < INT_MIN) {
        // Out of range gives the nearest limit and a failure.
        out = negative ? INT_MIN : INT_MAX;
        m_fail = true;
        return;
    }
    out = int(value);
}

// Returns the line without its line feed and moves behind it. For "a\nb" the first call gives "a",
// the second gives "b" and marks the end. It fails only when there is nothing left to return.
std::string_view ASMMDB_RBA_INPUT::line_view() {
    if (!good()) {
        m_fail = true;
        return {};
    }
    const char* nl = static_cast<const char*>(std::memchr(m_pos, '\n', std::size_t(m_end - m_pos)));
    const char* start = m_pos;
    if (nl != nullptr) {
        m_pos = nl + 1;
        return {start, std::size_t(nl - start)};
    }
    m_pos = m_end;
    m_eof = true;
    if (start == m_end) m_fail = true;
    return {start, std::size_t(m_end - start)};
}

void ASMMDB_RBA_INPUT::getline(std::string& out) {
    if (!good()) {
        m_fail = true;
        return;
    }
    const std::string_view line = line_view();
    out.assign(line.data(), line.size());
}

// Passes over bytes up to and including the delimiter, but no more than limit of them. The end is
// marked only when the text runs out before the limit is reached.
void ASMMDB_RBA_INPUT::ignore(std::size_t limit, char delimiter) {
    if (!good()) {
        m_fail = true;
        return;
    }
    const std::size_t left = std::size_t(m_end - m_pos);
    const std::size_t span = std::min(limit, left);
    const char* hit = static_cast<const char*>(std::memchr(m_pos, delimiter, span));
    if (hit != nullptr) {
        m_pos = hit + 1;
        return;
    }
    m_pos += span;
    if (span < limit) m_eof = true;
}

namespace {

// Bit i set when byte i of the `size` (at most 64) bytes at `p` is white space.
std::uint64_t space_mask(const char* p, std::size_t size) {
    std::uint64_t mask = 0;
    std::size_t i = 0;
#ifdef __SSE2__
    const __m128i blank = _mm_set1_epi8(' ');
    const __m128i tab = _mm_set1_epi8('\t');
    // Tab to carriage return are five neighbouring codes. After subtracting the tab they become 0
    // to 4, and a byte is in the span when its unsigned minimum with 4 is the byte itself: a line
    // feed gives 1 and stays 1, "A" gives 56 and becomes 4. Codes below the tab wrap round to
    // large values and drop out too.
    const __m128i span = _mm_set1_epi8('\r' - '\t');
    for (; i + 16 <= size; i += 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
        const __m128i control = _mm_sub_epi8(bytes, tab);
        const __m128i in_span = _mm_cmpeq_epi8(_mm_min_epu8(control, span), control);
        const __m128i space = _mm_or_si128(_mm_cmpeq_epi8(bytes, blank), in_span);
        // Each step yields 16 bits, moved to the place of their bytes: the block at i = 32 fills
        // bits 32 to 47.
        mask |= std::uint64_t(std::uint32_t(_mm_movemask_epi8(space))) << i;
    }
#endif
    // Handles the bytes that do not fill a block of 16, or all of them where SSE2 is not there.
    // Bits from size upward stay zero.
    for (; i < size; ++i) mask |= std::uint64_t(ASMMDB_RBA_INPUT::is_space_byte(p[i])) << i;
    return mask;
}

}  // namespace

// Splits count words off the current line in one pass. It succeeds only when a line feed lies
// within max_line bytes and the line has enough words; otherwise the cursor has not moved and the
// caller can read word by word. On failure some entries of out may already be written.
bool ASMMDB_RBA_INPUT::words_on_line(std::string_view* out, int count, std::size_t max_line) {
    if (!good() || count <= 0) return false;
    const std::size_t left = std::min(std::size_t(m_end - m_pos), max_line);
    const char* const nl = static_cast<const char*>(std::memchr(m_pos, '\n', left));
    if (nl == nullptr) return false;
    int found = 0;
    const char* start = nullptr;
    for (const char* p = m_pos; p < nl; p += 64) {
        const std::size_t size = std::min(std::size_t(nl - p), std::size_t(64));
        // Marks the bits that belong to the line. A full block is a case of its own because
        // shifting a 64-bit value by 64 is undefined; 3 bytes give binary 111.
        const std::uint64_t valid = size == 64 ? ~std::uint64_t(0) : (std::uint64_t(1) << size) - 1;
        const std::uint64_t space = space_mask(p, size);
        std::size_t i = 0;
        while (i < size) {
            // Hides the bytes before i, so that each search finds the next word start or blank and
            // not an earlier one.
            const std::uint64_t from = ~std::uint64_t(0) << i;
            // start is null between words. It outlives the block loop, so a word may cross blocks:
            // one that starts at byte 60 and meets its blank at byte 3 of the next block has
            // length 7.
            if (start == nullptr) {
                const std::uint64_t words = ~space & valid & from;
                if (words == 0) break;
                i = std::size_t(__builtin_ctzll(words));
                start = p + i;
                continue;
            }
            const std::uint64_t blanks = space & valid & from;
            if (blanks == 0) break;
            i = std::size_t(__builtin_ctzll(blanks));
            out[found++] = std::string_view(start, std::size_t(p + i - start));
            start = nullptr;
            if (found == count) {
                // The cursor stops at the blank behind the last word, the rest of the line is
                // still unread.
                m_pos = p + i;
                return true;
            }
        }
    }
    // A word that runs to the line feed ends there.
    if (start != nullptr && found + 1 == count) {
        out[found] = std::string_view(start, std::size_t(nl - start));
        m_pos = nl;
        return true;
    }
    return false;
}

// Counts line feeds from the start of the cursor's text, so the cost grows with what was read, and
// a cursor over a single line starts again at 1.
std::size_t ASMMDB_RBA_INPUT::line_number() const { return std::size_t(std::count(m_begin, m_pos, '\n')) + 1; }

// ---------------------------------------------------------------- parse

bool ASMMDB_PARSE_RBA::parse(LISTENER* listener, std::istream* stream, std::string* error) {
    // A missing or unusable stream returns false without a listener call and without a text in
    // error.
    if (stream == nullptr || !stream->good()) {
        // The per-parse state is reset even when nothing is read.
        m_context_begun = false;
        // m_device and m_bcm_top are not reset here or in run, since the borrowed and interblock
        // readers get them from their constructors.
        m_begun_sections.clear();
        m_data = m_add = m_eram_data = m_eram_add = 0;
        m_csr_segments.clear();
        m_eramcff_segments.clear();
        m_error = false;
        m_error_text.clear();
        return false;
    }
    // Read straight into the text, in growing chunks (one copy of the input).
    // A stream that can seek tells what is left, so a file's bytes are read
    // into room made once (one more, so the end shows at once) after a first
    // block of text: the room is not made before the bytes show a text, so a
    // file of NUL bytes (a sparse file) is refused at its first block
    // whatever size it claims.
    m_text.clear();
    std::streambuf* buffer = stream->rdbuf();
    constexpr std::size_t first_chunk = std::size_t(1) << 16;
    // Zero means that the size is not known, and the loop below then grows its chunks by doubling.
    std::size_t room = 0;
    const std::streampos here = buffer->pubseekoff(0, std::ios::cur, std::ios::in);
    if (here != std::streampos(std::streamoff(-1))) {
        const std::streampos end = buffer->pubseekoff(0, std::ios::end, std::ios::in);
        // Asking for the end moved the read position, so it must be put back before reading. When
        // that fails, the bad bit sends the call below into the branch above, which resets the
        // state and returns false.
        if (buffer->pubseekpos(here, std::ios::in) != here) {
            stream->setstate(std::ios::badbit);
            return parse(listener, stream, error);
        }
        if (end != std::streampos(std::streamoff(-1)) && end > here)
            room = std::min(std::size_t(end - here) + 1, s_chunk_limit);
    }
    std::size_t used = 0;
    // With 200000 bytes left, room is 200001: the first round reads 65536, the second asks for
    // 134465, gets 134464 and ends the loop. Without a known size the chunks go 65536, 131072,
    // 262144 and so on up to s_chunk_limit.
    for (std::size_t chunk = first_chunk;;
         chunk = used == first_chunk && room > used ? room - used : std::min(chunk * 2, s_chunk_limit)) {
        m_text.resize(used + chunk);
        const std::streamsize got = buffer->sgetn(m_text.data() + used, std::streamsize(chunk));
        // The NUL search covers only the bytes really read, because resize has filled the rest of
        // the chunk with zeros.
        const std::size_t n = std::size_t(std::max<std::streamsize>(got, 0));
        // An RBA file is text: a NUL byte shows some other file.
        if (const void* nul = std::memchr(m_text.data() + used, '\0', n)) {
            const char* at = static_cast<const char*>(nul);
            // Counted before the text is cleared, since the position points into it.
            const std::size_t line = std::size_t(std::count(static_cast<const char*>(m_text.data()), at, '\n')) + 1;
            m_text.clear();
            m_text.shrink_to_fit();
            asmmdb_refuse("a NUL byte: not an RBA text", line);
        }
        used += n;
        if (got < std::streamsize(chunk)) break;
    }
    // Cuts off the zero-filled room behind the last byte read.
    m_text.resize(used);
    // Reading went through the stream buffer, which does not touch the stream's state, so the end
    // is recorded by hand.
    stream->setstate(std::ios::eofbit);
    return run(listener, error);
}

// The bytes are copied because c_str writes terminators into m_text.
bool ASMMDB_PARSE_RBA::parse_buffer(LISTENER* listener, const char* data, std::size_t size, std::string* error) {
    m_text.assign(data, size);
    return run(listener, error);
}

bool ASMMDB_PARSE_RBA::run(LISTENER* listener, std::string* error) {
    m_context_begun = false;
    m_begun_sections.clear();
    // A context whose size section is absent from the text is begun with these zeros or with an
    // empty segment list.
    m_data = m_add = m_eram_data = m_eram_add = 0;
    m_csr_segments.clear();
    m_eramcff_segments.clear();
    m_error = false;
    m_error_text.clear();
    m_listener = listener;
    // Asked once per run, so that trace costs a single test for each line.
    m_trace = msg_local_debug_is_enabled(ASMMDB_MODULE_TAG, MSG_D_LEVEL_4);

    ASMMDB_RBA_INPUT in(m_text.data(), m_text.data() + m_text.size());
    std::string name;
    for (;;) {
        if (!in.good()) {
            if (m_no_tags) apply_parse_section_fn(m_sections.begin()->second, in);
            break;
        }
        // A reader without tags hands the whole text to its one section function, which is called
        // once even when there is nothing to read.
        if (m_no_tags) {
            apply_parse_section_fn(m_sections.begin()->second, in);
            break;
        }
        // The error flag is looked at here, between sections. A section in which a line failed is
        // still read to its end, and a later failure in it replaces the text of an earlier one.
        if (m_error) break;
        const int c = in.get();
        if (c == '#') {
            m_line.clear();
            in.getline(m_line);
            trace("Comment::", m_line);
        } else if (c == '$') {
            name.clear();
            in.word(name);
            // Drops what follows the name on the header line, so the section function starts at
            // the first line below it.
            skip_line(in);
            trace("Tag::", name);
            auto found = m_sections.find(name);
            if (found == m_sections.end()) {
                // Only the header line is passed over: the next line may be
                // the header of a section this reader knows.
                trace("Section = Unknown (", name, ")");
            } else {
                trace("Section = ", name);
                apply_parse_section_fn(found->second, in);
            }
        } else if (c == ' ' || c == '\t' || c == '\n') {
        } else {
            // The first character was already taken by get, so the traced text lacks it.
            m_line.clear();
            in.getline(m_line);
            trace("Unknown::", m_line);
        }
    }
    // Sent at the end of the walk even when no context was begun or a line failed.
    m_listener->end_context();
    m_listener = nullptr;
    // The views would dangle once the text is released below.
    for (std::string_view& field : m_field) field = {};
    m_text.clear();
    m_text.shrink_to_fit();
    if (error != nullptr && m_error) *error = m_error_text;
    return !m_error;
}

// An empty name makes this a reader without tags, after which no named section may be added. A
// section added under a name already present replaces the earlier one.
void ASMMDB_PARSE_RBA::add_section(const ASMMDB_PARSE_SECTION& section) {
    if (section.m_name.empty()) {
        m_no_tags = true;
    } else {
        ASMMDB_CHECK(!m_no_tags, "!m_no_tags");
    }
    auto [it, inserted] = m_sections.insert_or_assign(section.m_name, section);
    // The back pointer is set on the stored copy, not on the argument.
    it->second.m_parser = this;
}

// Passes at most one blank and leaves a line feed unread, which lets the caller see where the line
// ends.
void ASMMDB_PARSE_RBA::skip_spaces(ASMMDB_RBA_INPUT& in) {
    const int c = in.peek();
    if (c == '\n') return;
    if (ASMMDB_RBA_INPUT::is_space(c)) in.get();
}

// Passes at most 65535 bytes, the line feed included; words_on_line is called with the same bound
// so that both agree on what a line is.
void ASMMDB_PARSE_RBA::skip_line(ASMMDB_RBA_INPUT& in) { in.ignore(65535, '\n'); }

// Passes over blank lines and indentation, drops a comment line and leaves a "$" unread for the
// section loop. In the other cases the section's first function gets the line, whatever its key.
// Text that ends in blanks still gets there with nothing left to read, so line functions must cope
// with empty fields.
void ASMMDB_PARSE_RBA::parse_line(ASMMDB_PARSE_SECTION& section, ASMMDB_RBA_INPUT& in) {
    while (in.good() && ASMMDB_RBA_INPUT::is_space(in.peek())) {
        trace("Skipping space");
        in.get();
    }
    if (in.good()) {
        const int c = in.peek();
        if (c == '#') {
            trace("Skipping comment");
            skip_line(in);
            return;
        }
        if (c == '$') {
            trace("Terminating $");
            return;
        }
    }
    (this->*section.m_tag_fns.begin()->second)(in);
}

// Reads lines of the form "TAG value" until a "$" begins a line, which stays unread for run. A
// line without a blank has no value and is passed over.
void ASMMDB_PARSE_RBA::parse_section(ASMMDB_PARSE_SECTION& section, ASMMDB_RBA_INPUT& in) {
    if (!in.good()) return;
    for (;;) {
        if (in.peek() == '$') return;
        const std::string_view line = in.line_view();
        const std::size_t blank = line.find_first_of(" \t");
        if (blank != std::string_view::npos) {
            auto found = section.m_tag_fns.find(std::string(line.substr(0, blank)));
            if (found != section.m_tag_fns.end()) {
                // The value gets a cursor of its own that ends with the line, so a missing number
                // cannot be taken from the next one. For "DATA 38" the tag is "DATA" and the
                // cursor covers " 38".
                ASMMDB_RBA_INPUT value(line.data() + blank, line.data() + line.size());
                (this->*found->second)(value);
            } else {
                trace("UNKNOWN TAG IN: ", line);
            }
        }
        if (!in.good()) return;
    }
}

void ASMMDB_PARSE_RBA::apply_parse_section_fn(ASMMDB_PARSE_SECTION& section, ASMMDB_RBA_INPUT& in) {
    (this->*section.m_section_fn)(section, in);
}

// ---------------------------------------------------------------- section readers

void ASMMDB_PARSE_RBA::parse_new_section(ASMMDB_PARSE_SECTION& section, ASMMDB_RBA_INPUT& in) {
    // Makes the interblock reader begin a new context with the new sizes. The functional reader
    // goes by m_begun_sections, which stays as it is.
    m_context_begun = false;
    parse_section(section, in);
}

void ASMMDB_PARSE_RBA::parse_section_tags(ASMMDB_PARSE_SECTION& section, ASMMDB_RBA_INPUT& in) {
    parse_section(section, in);
}

void ASMMDB_PARSE_RBA::parse_section_versions(ASMMDB_PARSE_SECTION& section, ASMMDB_RBA_INPUT& in) {
    parse_section(section, in);
}

void ASMMDB_PARSE_RBA::parse_section_rdf_versions(ASMMDB_PARSE_SECTION& section, ASMMDB_RBA_INPUT& in) {
    parse_section(section, in);
}

// Passes over whole lines without looking at them, up to the next "$". Header sections register no
// tag functions, so parse_line, which takes the first one, must not be used for them.
void ASMMDB_PARSE_RBA::parse_section_functional_header(ASMMDB_PARSE_SECTION&, ASMMDB_RBA_INPUT& in) {
    if (!in.good()) return;
    while (in.peek() != '$' && in.good()) in.ignore(std::size_t(-1), '\n');
}

void ASMMDB_PARSE_RBA::parse_section_lram_header(ASMMDB_PARSE_SECTION& section, ASMMDB_RBA_INPUT& in) {
    parse_section_functional_header(section, in);
}

void ASMMDB_PARSE_RBA::parse_section_borrowed_header(ASMMDB_PARSE_SECTION& section, ASMMDB_RBA_INPUT& in) {
    parse_section_functional_header(section, in);
}

void ASMMDB_PARSE_RBA::parse_section_functional_data(ASMMDB_PARSE_SECTION& section, ASMMDB_RBA_INPUT& in) {
    if (!in.good()) return;
    for (;;) {
        // parse_line also stops in front of a "$" it finds behind blanks, so this test sees both
        // cases and leaves the header to run.
        if (in.peek() == '$') return;
        parse_line(section, in);
        if (!in.good()) return;
    }
}

void ASMMDB_PARSE_RBA::parse_section_eram_data(ASMMDB_PARSE_SECTION& section, ASMMDB_RBA_INPUT& in) {
    parse_section_functional_data(section, in);
}

void ASMMDB_PARSE_RBA::parse_section_lram_data(ASMMDB_PARSE_SECTION& section, ASMMDB_RBA_INPUT& in) {
    parse_section_functional_data(section, in);
}

void ASMMDB_PARSE_RBA::parse_section_borrowed_data(ASMMDB_PARSE_SECTION& section, ASMMDB_RBA_INPUT& in) {
    parse_section_functional_data(section, in);
}

void ASMMDB_PARSE_RBA::parse_section_interblock_data(ASMMDB_PARSE_SECTION& section, ASMMDB_RBA_INPUT& in) {
    parse_section_functional_data(section, in);
}

void ASMMDB_PARSE_RBA::parse_section_fullchip_data(ASMMDB_PARSE_SECTION& section, ASMMDB_RBA_INPUT& in) {
    skip_line(in);  // the header line
    while (in.good()) {
        parse_line(section, in);
        // A "$" line ends the data, and with it the file.
        if (in.good() && in.peek() == '$') break;
    }
}

// ---------------------------------------------------------------- tag readers

void ASMMDB_PARSE_RBA::parse_tag_data(ASMMDB_RBA_INPUT& in) { in.number(m_data); }
// As with the other size tags, a missing value keeps the present size.
void ASMMDB_PARSE_RBA::parse_tag_add(ASMMDB_RBA_INPUT& in) { in.number(m_add); }
void ASMMDB_PARSE_RBA::parse_tag_eram_data(ASMMDB_RBA_INPUT& in) { in.number(m_eram_data); }
void ASMMDB_PARSE_RBA::parse_tag_eram_add(ASMMDB_RBA_INPUT& in) { in.number(m_eram_add); }

// The value of "SEGMENT 0 LENGTH 128" gives the pair (0, 128). Without a list the line is checked
// in the same way and then dropped, as for ERAMECC.
void ASMMDB_PARSE_RBA::read_segment(ASMMDB_RBA_INPUT& in, std::vector<std::pair<int, int>>* segments) {
    int segment = 0;
    int length = 0;
    std::string str_length;
    in.number(segment);
    in.word(str_length);
    in.number(length);
    if (str_length.compare("LENGTH") != 0) refuse(in, {}, "str_length.compare(\"LENGTH\") == 0");
    if (length < 0) refuse(in, {}, "length >= 0");
    if (segments != nullptr) segments->emplace_back(segment, length);
}

void ASMMDB_PARSE_RBA::parse_csr_tag_segment(ASMMDB_RBA_INPUT& in) { read_segment(in, &m_csr_segments); }
void ASMMDB_PARSE_RBA::parse_eramcff_tag_segment(ASMMDB_RBA_INPUT& in) { read_segment(in, &m_eramcff_segments); }
void ASMMDB_PARSE_RBA::parse_eramecc_tag_segment(ASMMDB_RBA_INPUT& in) { read_segment(in, nullptr); }

void ASMMDB_PARSE_RBA::parse_tag_tag(ASMMDB_RBA_INPUT& in) {
    std::string tag;
    in.word(tag);
}

// The words are read and dropped: registering the tag keeps its lines from being traced as
// unknown.
void ASMMDB_PARSE_RBA::parse_tag_version(ASMMDB_RBA_INPUT& in) {
    std::string a, b;
    in.word(a);
    in.word(b);
}

void ASMMDB_PARSE_RBA::parse_tag_rdf_version(ASMMDB_RBA_INPUT& in) { parse_tag_version(in); }

// ---------------------------------------------------------------- shared helpers

void ASMMDB_PARSE_RBA::begin_rba_bit_context(std::string_view bcm_top, section_t section) {
    // Each kind of section begins its context once in a run, at its first bit, with the sizes
    // collected by then.
    if (m_begun_sections.count(section) != 0) return;
    // One value serves all kinds, and the kind begun last sets it. The callers compare the block
    // of each CRAM, ERAM, CFF and ERAMCFF line with it.
    m_bcm_top = bcm_top;
    const char* block = m_bcm_top.c_str();
    switch (section) {
        case CRAM:
            m_listener->begin_context_rba_bit(CRAM, block, m_data, m_add);
            break;
        case ERAM:
            m_listener->begin_context_rba_bit(ERAM, block, m_eram_data, m_eram_add);
            break;
        case CFF:
            m_listener->begin_context_rba_bit(CFF, block, m_csr_segments);
            break;
        case ERAMCFF:
            m_listener->begin_context_rba_bit(ERAMCFF, block, m_eramcff_segments);
            break;
        case BORROWED:
            // Borrowed bits have no size section, so the list is empty.
            m_listener->begin_context_rba_bit(BORROWED, block, std::vector<std::pair<int, int>>());
            break;
        default:
            ASMMDB_FAIL("Should not reach here");
    }
    m_begun_sections.insert(section);
    m_context_begun = true;
}

// Both ends are included, and the index is the field's place on the line, counted from 1. Each
// field is emptied first, so one that is not there cannot show the word of the line before.
void ASMMDB_PARSE_RBA::read_words(ASMMDB_RBA_INPUT& in, int first, int last) {
    for (int i = first; i <= last; ++i) {
        m_field[i] = {};
        in.word(m_field[i]);
    }
}

// Makes a C string without a copy by writing a NUL over the blank behind the field. Call it only
// once the line is split and the cursor is past it, because it changes the text.
const char* ASMMDB_PARSE_RBA::c_str(int i) {
    const std::string_view field = m_field[i];
    if (field.empty()) return "";
    // The field is a read-only view, so its end is worked out again from m_text to get a pointer
    // that can be written through.
    char* end = m_text.data() + (field.data() + field.size() - m_text.data());
    // The end of the text is followed by the string's own terminator.
    if (end == m_text.data() + m_text.size()) return field.data();
    if (*end != '\n') {
        *end = '\0';
        return field.data();
    }
    // A line feed is not overwritten, because refuse counts line feeds to find its line. Such a
    // field is copied instead, into a slot of its own, so several results can be used in one call.
    m_spare[i].assign(field);
    return m_spare[i].c_str();
}

// Only records the failure, the caller still has to return. The number names the place in the
// code, not a line of the input.
void ASMMDB_PARSE_RBA::fail(int number) {
    m_error = true;
    m_error_text = s_failure_prefix + std::to_string(number);
}

// Tells a word that is no number from a text that just ended. The first is recorded as an error
// and its line is dropped; the second returns false and is left to the caller's own test.
bool ASMMDB_PARSE_RBA::number_failed(ASMMDB_RBA_INPUT& in) {
    if (!in.fail() || in.eof()) return false;
    m_error = true;
    m_error_text = std::string(s_failure_prefix) + " number expected at line " + std::to_string(in.line_number());
    // skip_line does nothing on a failed cursor, so the failure is cleared first. The line number
    // was taken before that, since skipping moves to the next line.
    in.clear_fail();
    skip_line(in);
    return true;
}

void ASMMDB_PARSE_RBA::trace(std::string_view a, std::string_view b, std::string_view c) {
    if (!m_trace) return;
    asmmdb_get_iasmmdb()->get_debug_max() << a << b << c << "\n";
}

// Takes the part before the first underscore, which must stand before the first slash:
// "dev1_top/blk" gives "dev1", while "top/dev_1" is refused.
std::string ASMMDB_PARSE_RBA::device_of(const ASMMDB_RBA_INPUT& in, std::string_view path) const {
    const std::size_t slash = path.find('/');
    const std::size_t underscore = path.find('_');
    if (slash == std::string::npos || underscore == std::string::npos || underscore >= slash)
        refuse(in, path, "index != std::string::npos");
    return std::string(path.substr(0, underscore));
}

void ASMMDB_PARSE_RBA::refuse(const ASMMDB_RBA_INPUT& in, std::string_view field, const char* text) const {
    const char* const begin = m_text.data();
    const char* const end = begin + m_text.size();
    // The field, else the reading position, where it lies in the input (a
    // tag's value is read through an input of its own line).
    const char* at = !field.empty() ? field.data() : in.here();
    std::size_t line = in.line_number();
    if (at >= begin && at <= end) line = std::size_t(std::count(begin, at, '\n')) + 1;
    asmmdb_refuse(text, line);
}

// ---------------------------------------------------------------- functional lines

void ASMMDB_PARSE_RBA::parse_lram_data_line(ASMMDB_RBA_INPUT& in) {
    int first = 0, second = 0, ignored = 0;
    // The line has 12 fields: three words, four numbers, a word, two numbers and two words.
    // Numbers that are not used must still be numbers.
    read_words(in, 1, 3);
    in.number(first);
    in.number(second);
    in.number(ignored);
    in.number(ignored);
    read_words(in, 8, 8);
    in.number(ignored);
    in.number(ignored);
    read_words(in, 11, 12);
    if (number_failed(in)) return;
    // Taken before skip_line, which itself fails at the end of the text. That way a complete last
    // line without a line feed still counts.
    const bool cut_short = in.fail();
    skip_line(in);
    // A line cut short by the end of input carries no bit.
    if (cut_short) return;
    const std::string_view kind = m_field[1];
    if (kind == "CRAM") {
        // Must come before the comparison: the first line of a kind sets the block that the later
        // ones are held to.
        begin_rba_bit_context(m_field[2], CRAM);
        if (m_bcm_top.compare(m_field[2]) != 0) refuse(in, m_field[2], "m_bcm_top.compare(bcm_top) == 0");
        m_listener->add_rba_ram_bit(CRAM, c_str(2), c_str(3), c_str(8), first, second, false);
    } else if (kind == "CFF") {
        refuse(in, m_field[1], "Not Yet Implemented");
    } else if (in.good()) {
        fail(428);
    }
}

void ASMMDB_PARSE_RBA::parse_eram_data_line(ASMMDB_RBA_INPUT& in) {
    int first = 0, second = 0, ignored = 0;
    read_words(in, 1, 3);
    in.number(first);
    in.number(second);
    for (int i = 6; i <= 9; ++i) in.number(ignored);
    read_words(in, 10, 13);
    if (number_failed(in)) return;
    skip_line(in);
    // Here the line must end with a line feed, since a cursor at the end of the text is no longer
    // good.
    if (!in.good()) return;
    if (m_field[1].compare("ERAM") != 0) refuse(in, m_field[1], "configuration_address_space.compare(\"ERAM\") == 0");
    begin_rba_bit_context(m_field[2], ERAM);
    if (m_bcm_top.compare(m_field[2]) != 0) refuse(in, m_field[2], "m_bcm_top.compare(bcm_top) == 0");
    m_listener->add_rba_ram_bit(ERAM, c_str(2), c_str(3), c_str(12), first, second, false);
}

void ASMMDB_PARSE_RBA::parse_functional_data_line(ASMMDB_RBA_INPUT& in) {
    // A line with all its fields, shorter than what skip_line passes over,
    // is read in one scan: the cursor ends where word by word ends it.
    const bool whole = in.words_on_line(&m_field[1], 11, 65535);
    // Only the kind is read at first, because a skipped kind needs no further fields.
    if (!whole) read_words(in, 1, 1);
    const std::string_view kind = m_field[1];
    if (is_skipped_kind(kind)) {
        skip_line(in);
        msg_vdebug_impl(MSG_D_LEVEL_2, "Skipping %s bit", std::string(kind).c_str());
        return;
    }
    // No kind means that only white space was left in the text.
    if (kind.empty()) {
        skip_line(in);
        return;
    }
    if (!whole) read_words(in, 2, 11);
    skip_line(in);
    // A line of a known kind has to end with a line feed; at the end of the text without one it is
    // failure 344.
    if (!in.good()) {
        fail(344);
        return;
    }
    // Fields 4 to 7 are words; only the pair a kind uses must be two numbers.
    auto convert = [this](std::string_view a, std::string_view b, int& x, int& y) {
        // Two plain numbers of at most nine digits need no cursor.
        const auto plain = [](std::string_view text, int& value) {
            const bool negative = !text.empty() && text[0] == '-';
            if (!text.empty() && (text[0] == '-' || text[0] == '+')) text.remove_prefix(1);
            // Nine digits give at most 999999999, so the sum below stays within an int. An empty
            // text or a lone sign goes on to the cursor, which fails it.
            if (text.empty() || text.size() > 9) return false;
            int number = 0;
            for (const char c : text) {
                if (c < '0' || c > '9') return false;
                number = number * 10 + (c - '0');
            }
            value = negative ? -number : number;
            return true;
        };
        if (plain(a, x) && plain(b, y)) return true;
        // The slow path joins both fields with blanks: "12" and "0000000007" become "12 0000000007
        // " and read as 12 and 7. A field such as "1x" fails, because the second number then
        // starts at the "x".
        m_convert.assign(a).append(1, ' ').append(b).append(1, ' ');
        ASMMDB_RBA_INPUT numbers(m_convert.data(), m_convert.data() + m_convert.size());
        numbers.number(x);
        numbers.number(y);
        return !numbers.fail();
    };
    const std::string_view block = m_field[2];
    const bool inverted = m_field[9] == "INV";
    int x = 0, y = 0;
    if (kind == "CRAM") {
        begin_rba_bit_context(block, CRAM);
        if (m_bcm_top.compare(block) != 0) refuse(in, block, "m_bcm_top.compare(bcm_top) == 0");
        // CRAM takes its pair from fields 4 and 5, the two CFF kinds take theirs from 6 and 7. The
        // other pair may hold anything.
        if (!convert(m_field[4], m_field[5], x, y)) return fail(356);
        m_listener->add_rba_ram_bit(CRAM, c_str(2), c_str(3), c_str(8), x, y, inverted);
    } else if (kind == "CFF" || kind == "ERAMCFF") {
        const section_t section = kind == "CFF" ? CFF : ERAMCFF;
        begin_rba_bit_context(block, section);
        if (m_bcm_top.compare(block) != 0) refuse(in, block, "m_bcm_top.compare(bcm_top) == 0");
        // Such a line sends no bit, though it may already have begun the context.
        if (m_field[8] == "N/A") return;
        if (!convert(m_field[6], m_field[7], x, y)) return fail(section == CFF ? 371 : 387);
        m_listener->add_rba_cff_bit(section, c_str(2), c_str(3), c_str(8), x, y, inverted);
    } else if (kind == "BORROWED") {
        begin_rba_bit_context(block, BORROWED);
        // No pair is read for a borrowed bit, and -1 stands in both places.
        m_listener->add_rba_cff_bit(BORROWED, c_str(2), c_str(3), c_str(8), -1, -1, inverted);
    } else {
        fail(401);
    }
}

// ---------------------------------------------------------------- full-chip lines

void ASMMDB_PARSE_RBA::parse_fullchip_data_line(ASMMDB_RBA_INPUT& in) {
    read_words(in, 1, 4);
    if (m_field[1].empty()) return;
    // Words fail only at the end of input: a line cut short there carries nothing.
    if (in.fail()) return;
    // The first line names the device through its path in field 4, and later CRAM lines must name
    // the same one.
    if (!m_context_begun) {
        m_device = device_of(in, m_field[4]);
        m_listener->begin_context_rba_block(m_device.c_str());
        m_context_begun = true;
    }
    const std::string_view kind = m_field[1];
    if (kind == "CRAM") {
        // Indexed by field number, so n[7] and n[8] are fields 7 and 8; the listener gets 8 before
        // 7.
        int n[11] = {};
        for (int i = 5; i <= 10; ++i) in.number(n[i]);
        if (number_failed(in)) return;
        const bool cut_short = in.fail();
        skip_line(in);
        if (cut_short) return;
        const std::string device = device_of(in, m_field[4]);
        if (m_device.compare(device) != 0) refuse(in, m_field[4], "m_device.compare(device) == 0");
        m_listener->add_rba_block_cram(c_str(2), c_str(3), n[8], n[7], 0);
    } else if (kind == "CSR") {
        int ignored = 0;
        read_words(in, 5, 8);
        in.number(ignored);
        in.number(ignored);
        if (number_failed(in)) return;
        skip_spaces(in);
        std::vector<int> indexes;
        // Pairs are read on this line only: a blank too many, a word that is
        // no number or the end of input stops the list and fails the line.
        auto number_on_line = [&in](int& value) {
            while (ASMMDB_RBA_INPUT::is_space(in.peek()) && in.peek() != '\n') in.get();
            const int c = in.peek();
            if (c == '\n' || c == ASMMDB_RBA_INPUT::END) return false;
            in.number(value);
            return !in.fail();
        };
        // The rest of the line is a list of pairs of which only the first number is kept: "3 0 7
        // 1" gives 3 and 7. A line that ends right here gives an empty list.
        while (in.peek() != '\n') {
            int index = 0, second = 0;
            if (!number_on_line(index) || !number_on_line(second)) {
                fail(504);
                // The failure may have come from a word that is no number, and skip_line would not
                // move on a failed cursor.
                in.clear_fail();
                skip_line(in);
                return;
            }
            indexes.push_back(index);
            skip_spaces(in);
        }
        skip_line(in);
        m_listener->add_rba_block_cff(c_str(2), c_str(3), indexes);
    } else {
        if (in.good()) fail(504);
        skip_line(in);
    }
}

// ---------------------------------------------------------------- borrowed lines

void ASMMDB_PARSE_RBA::parse_borrowed_data_line(ASMMDB_RBA_INPUT& in) {
    int n[9] = {};
    read_words(in, 1, 4);
    for (int i = 5; i <= 8; ++i) in.number(n[i]);
    read_words(in, 9, 19);
    if (number_failed(in)) return;
    const bool cut_short = in.fail();
    skip_line(in);
    // Done before the test for a short line, so even a line that was cut short begins the context.
    if (!m_context_begun) {
        m_listener->begin_context_rba_borrowed(m_device.c_str());
        m_context_begun = true;
    }
    if (cut_short) return;
    const std::string_view kind = m_field[1];
    if (kind == "CFF") {
        // Field 3 goes before field 2, and field 19 before field 18.
        m_listener->add_rba_cff_borrowed(c_str(3), c_str(2), c_str(4), c_str(9), n[7], n[8], c_str(19), c_str(18));
    } else if (kind == "CRAM") {
        refuse(in, m_field[1], "Not Yet Implemented");
    } else if (in.good()) {
        fail(539);
    }
}

// ---------------------------------------------------------------- interblock lines

void ASMMDB_PARSE_RBA::parse_interblock_data_line(ASMMDB_RBA_INPUT& in) {
    read_words(in, 1, 2);
    // Lines whose second field does not contain "RPI" are dropped before their numbers are read,
    // so those need not be numbers.
    if (m_field[2].find("RPI") == std::string::npos) {
        skip_line(in);
        return;
    }
    int n[8] = {};
    for (int i = 3; i <= 7; ++i) in.number(n[i]);
    read_words(in, 8, 19);
    if (number_failed(in)) return;
    skip_line(in);
    if (!in.good()) return;
    if (!m_context_begun) {
        // The block comes from the constructor and the sizes from the CRAMSIZE section, which must
        // therefore stand before the data.
        m_listener->begin_context_rba_interblock(m_bcm_top.c_str(), m_data, m_add);
        m_context_begun = true;
    }
    if (m_field[1].compare("CRAM") != 0) refuse(in, m_field[1], "configuration_address_space.compare(\"CRAM\") == 0");
    m_listener->add_rba_cram_rpi(m_bcm_top.c_str(), c_str(8), n[3], n[4]);
}

// ---------------------------------------------------------------- the variants

ASMMDB_PARSE_SECTION ASMMDB_PARSE_RBA::cramsize_section() {
    // Shared by the functional and the interblock reader, which both begin contexts with these two
    // sizes.
    return ASMMDB_PARSE_SECTION(
        "CRAMSIZE", &ASMMDB_PARSE_RBA::parse_new_section,
        {{"DATA", &ASMMDB_PARSE_RBA::parse_tag_data}, {"ADD", &ASMMDB_PARSE_RBA::parse_tag_add}});
}

// The size sections only fill members; the contexts are begun by the FUNCTIONAL_DATA, ERAM and
// LRAM lines.
ASMMDB_PARSE_FUNCTIONAL_RBA::ASMMDB_PARSE_FUNCTIONAL_RBA() {
    using R = ASMMDB_PARSE_RBA;
    add_section(cramsize_section());
    add_section(ASMMDB_PARSE_SECTION("ERAMSIZE", &R::parse_new_section,
                                     {{"ERAM_DATA", &R::parse_tag_eram_data}, {"ERAM_ADD", &R::parse_tag_eram_add}}));
    add_section(ASMMDB_PARSE_SECTION("CSRSIZE", &R::parse_new_section, {{"SEGMENT", &R::parse_csr_tag_segment}}));
    add_section(
        ASMMDB_PARSE_SECTION("ERAMCFFSIZE", &R::parse_new_section, {{"SEGMENT", &R::parse_eramcff_tag_segment}}));
    add_section(
        ASMMDB_PARSE_SECTION("ERAMECCSIZE", &R::parse_new_section, {{"SEGMENT", &R::parse_eramecc_tag_segment}}));
    add_section(ASMMDB_PARSE_SECTION("TAGS", &R::parse_section_tags, {{"TAG", &R::parse_tag_tag}}));
    add_section(ASMMDB_PARSE_SECTION("VERSIONS", &R::parse_section_versions, {{"VERSION", &R::parse_tag_version}}));
    add_section(
        ASMMDB_PARSE_SECTION("RDF_VERSIONS", &R::parse_section_rdf_versions, {{"VERSION", &R::parse_tag_rdf_version}}));
    add_section(ASMMDB_PARSE_SECTION("FUNCTIONAL_HEADER", &R::parse_section_functional_header));
    // The key "default" is never looked up: parse_line takes the first function of the section, so
    // a data section should have just one.
    add_section(ASMMDB_PARSE_SECTION("FUNCTIONAL_DATA", &R::parse_section_functional_data,
                                     {{"default", &R::parse_functional_data_line}}));
    add_section(ASMMDB_PARSE_SECTION("ERAM", &R::parse_section_eram_data, {{"default", &R::parse_eram_data_line}}));
    add_section(ASMMDB_PARSE_SECTION("LRAM_HEADER", &R::parse_section_lram_header));
    add_section(ASMMDB_PARSE_SECTION("LRAM", &R::parse_section_lram_data, {{"default", &R::parse_lram_data_line}}));
}

ASMMDB_PARSE_FULLCHIP_RBA::ASMMDB_PARSE_FULLCHIP_RBA() {
    // The empty name switches the reader to text without headers.
    add_section(ASMMDB_PARSE_SECTION("", &ASMMDB_PARSE_RBA::parse_section_fullchip_data,
                                     {{"", &ASMMDB_PARSE_RBA::parse_fullchip_data_line}}));
}

ASMMDB_PARSE_BORROWED_RBA::ASMMDB_PARSE_BORROWED_RBA(std::string device) {
    // Set before any parse, because borrowed lines are not used to find the device and the context
    // is begun with this name.
    m_device = std::move(device);
    add_section(ASMMDB_PARSE_SECTION("BORROWED_HEADER", &ASMMDB_PARSE_RBA::parse_section_borrowed_header));
    add_section(ASMMDB_PARSE_SECTION("BORROWED_DATA", &ASMMDB_PARSE_RBA::parse_section_borrowed_data,
                                     {{"default", &ASMMDB_PARSE_RBA::parse_borrowed_data_line}}));
}

ASMMDB_PARSE_INTERBLOCK_RBA::ASMMDB_PARSE_INTERBLOCK_RBA(std::string bcm_top) {
    m_bcm_top = std::move(bcm_top);
    add_section(cramsize_section());
    add_section(ASMMDB_PARSE_SECTION("INTERBLOCK_DATA", &ASMMDB_PARSE_RBA::parse_section_interblock_data,
                                     {{"default", &ASMMDB_PARSE_RBA::parse_interblock_data_line}}));
}

// Each of these functions returns a new reader that the caller owns.
ASMMDB_IPARSE* ASMMDB_PARSE_RBA_FACTORY::create_parser_rba_functional() { return new ASMMDB_PARSE_FUNCTIONAL_RBA; }
ASMMDB_IPARSE* ASMMDB_PARSE_RBA_FACTORY::create_parser_rba_fullchip() { return new ASMMDB_PARSE_FULLCHIP_RBA; }
ASMMDB_IPARSE* ASMMDB_PARSE_RBA_FACTORY::create_parser_rba_borrow(std::string device) {
    return new ASMMDB_PARSE_BORROWED_RBA(std::move(device));
}
ASMMDB_IPARSE* ASMMDB_PARSE_RBA_FACTORY::create_parser_rba_interblock(std::string bcm_top) {
    return new ASMMDB_PARSE_INTERBLOCK_RBA(std::move(bcm_top));
}
