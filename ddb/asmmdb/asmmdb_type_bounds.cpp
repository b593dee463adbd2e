// Bounds: accessors, block-type setters, placed bounds and their hulls, printers.
#include "ddb/asmmdb/asmmdb_type_bounds.h"

#include <algorithm>
#include <ostream>

#include "ddb/asmmdb/asmmdb_check.h"
#include "platform/mem/mem_initializer.h"
#include "platform/zoltra/zoltra_fmt.h"

// The bounds report as the type factory's unit does.
#define ASMMDB_SOURCE_UNIT "ddb/asmmdb/asmmdb_type_factory"

namespace {

// Answers size-checked queries on data and block-type bounds, works out where chain segments lie,
// and merges placed blocks into one covering range per name space. The m_size of a bound says
// which of its fields have meaning, and the accessors test it before they read. A block type's
// bound is set once, by set_bounds_1d or set_bounds_2d. A placed bound is filled first and then
// folded by add_to into a data bound, which starts undefined and grows with each call. The setters
// and add_to also enter the name space in m_nspaces, the set the container printers walk, so a
// bound left out of it would not be printed.
MEM_INITIALIZER s_mem_initializer("ASMMDB");

// Segment numbers and sizes come from the readers' files: a block type has at
// most this many segments per name space.
constexpr int k_MAX_SEGMENTS = 65536;

// Called before parallel segment lists are stored, since the loops that follow index the second
// list by the size of the first. The message prints the first count, then the second.
void check_counts(std::size_t widths, std::size_t other) {
    if (widths != other) {
        ASMMDB_FAIL(ZOLTRA::fmt_sprintf(
                        "Mismatched segment sizes, perhaps functional RBA and attributes.xml are out of sync? %d != %d",
                        int(widths), int(other))
                        .c_str());
    }
}

// Grows the range (start, width) of one direction of `size_code` to cover
// [s, s + w); an undefined range becomes the segment itself.
void extend(int& size, int size_code, std::uint32_t& start, std::uint32_t& width, std::int64_t s, std::int64_t w) {
    // A width of 0 stands for "nothing covered yet", so a zero-width segment cannot open a range.
    // The size is set only while it is 0: for an array bound the data direction sets 2, and the
    // address direction then arrives here with size 2 and its own width still 0.
    if (width == 0) {
        if (size == 0) size = size_code;
        ASMMDB_CHECK(w != 0, "nw != 0");
        start = std::uint32_t(s);
        width = std::uint32_t(w);
        return;
    }
    // Once a range exists, its bound can't change kind: a chain segment is refused by an array
    // bound and the other way round.
    ASMMDB_CHECK(size == size_code, "size == m_size");
    // The width has to grow before the start moves, because the growth is measured from the old
    // start. With [10, 13) and s = 4, the width becomes 3 + 6 = 9 and the start 4, so the end
    // stays at 13.
    if (s < std::int64_t(start)) {
        width += std::uint32_t(std::int64_t(start) - s);
        start = std::uint32_t(s);
    }
    // Measured from the start as just updated. The sums are 64-bit, so a range ending near the top
    // of the 32-bit space does not wrap in the comparison. With start 4, width 9 and a segment [4,
    // 16), 16 > 13 makes the width 12.
    if (s + w > std::int64_t(start) + std::int64_t(width)) width = std::uint32_t(s + w - std::int64_t(start));
}

}  // namespace

// ---------------------------------------------------------------- data bounds

std::uint32_t ASMMDB_TYPE_DBOUND::get_start() const {
    // m_start and m_width serve both kinds of bound, so the size check is what keeps an array's
    // data range from being read as a chain's range.
    ASMMDB_CHECK(get_size() == 1, "get_size() == 1");
    return m_start;
}
std::uint32_t ASMMDB_TYPE_DBOUND::get_width() const {
    ASMMDB_CHECK(get_size() == 1, "get_size() == 1");
    return m_width;
}
int ASMMDB_TYPE_DBOUND::get_nsubsections() const {
    ASMMDB_CHECK(get_size() == 1, "get_size() == 1");
    return static_cast<int>(m_subsections.size());
}
int ASMMDB_TYPE_DBOUND::get_subsection(int index) const {
    ASMMDB_CHECK(get_size() == 1, "get_size() == 1");
    // A negative index turns into a huge unsigned one, so at() throws for it just as for an index
    // past the end.
    return m_subsections.at(static_cast<std::size_t>(index));
}
std::vector<int> ASMMDB_TYPE_DBOUND::get_subsections() const {
    ASMMDB_CHECK(get_size() == 1, "get_size() == 1");
    return m_subsections;
}
std::uint32_t ASMMDB_TYPE_DBOUND::get_data_start() const {
    ASMMDB_CHECK(get_size() == 2, "get_size() == 2");
    return m_start;
}
std::uint32_t ASMMDB_TYPE_DBOUND::get_data_width() const {
    ASMMDB_CHECK(get_size() == 2, "get_size() == 2");
    return m_width;
}
std::uint32_t ASMMDB_TYPE_DBOUND::get_add_start() const {
    ASMMDB_CHECK(get_size() == 2, "get_size() == 2");
    return m_add_start;
}
std::uint32_t ASMMDB_TYPE_DBOUND::get_add_width() const {
    ASMMDB_CHECK(get_size() == 2, "get_size() == 2");
    return m_add_width;
}

// ---------------------------------------------------------------- block-type bounds

std::uint32_t ASMMDB_TYPE_BBOUND::get_start() const {
    // Segments are packed from 0 by set_bounds_1d, so the first start is also the lowest.
    ASMMDB_CHECK(m_size == 1, "m_size == 1");
    return std::uint32_t(m_segment_starts.at(0));
}
std::uint32_t ASMMDB_TYPE_BBOUND::get_width() const {
    ASMMDB_CHECK(m_size == 1, "m_size == 1");
    // Packed segments leave no gaps, so the sum of the widths is the whole extent: widths 4, 0 and
    // 6 give 10.
    std::uint32_t width = 0;
    for (int w : m_segment_widths) width += std::uint32_t(w);
    return width;
}
// Sub-sections belong to data bounds. A block type's bound refuses these three queries whatever
// its size.
int ASMMDB_TYPE_BBOUND::get_nsubsections() const { ASMMDB_FAIL("ERROR"); }
int ASMMDB_TYPE_BBOUND::get_subsection(int) const { ASMMDB_FAIL("ERROR"); }
std::vector<int> ASMMDB_TYPE_BBOUND::get_subsections() const { ASMMDB_FAIL("ERROR"); }
std::uint32_t ASMMDB_TYPE_BBOUND::get_data_start() const {
    ASMMDB_CHECK(m_size == 2, "m_size == 2");
    return m_data_start;
}
std::uint32_t ASMMDB_TYPE_BBOUND::get_data_width() const {
    ASMMDB_CHECK(m_size == 2, "m_size == 2");
    return m_data_width;
}
std::uint32_t ASMMDB_TYPE_BBOUND::get_add_start() const {
    ASMMDB_CHECK(m_size == 2, "m_size == 2");
    return m_add_start;
}
std::uint32_t ASMMDB_TYPE_BBOUND::get_add_width() const {
    ASMMDB_CHECK(m_size == 2, "m_size == 2");
    return m_add_width;
}
int ASMMDB_TYPE_BBOUND::get_nsegments() const {
    ASMMDB_CHECK(m_size == 1, "m_size == 1");
    return static_cast<int>(m_segment_widths.size());
}
int ASMMDB_TYPE_BBOUND::get_segment_widths(unsigned index) const {
    ASMMDB_CHECK(m_size == 1, "m_size == 1");
    return m_segment_widths.at(index);
}
int ASMMDB_TYPE_BBOUND::get_segment_starts(unsigned index) const {
    ASMMDB_CHECK(m_size == 1, "m_size == 1");
    return m_segment_starts.at(index);
}
// The end is inclusive, so a segment of width 0 reports an end one below its start.
int ASMMDB_TYPE_BBOUND::get_segment_ends(unsigned index) const {
    ASMMDB_CHECK(m_size == 1, "m_size == 1");
    return m_segment_ends.at(index);
}

// Every check runs before the bound is changed, so a refused list leaves it undefined. The pairs
// may come in any order, and where two name the same segment the later width wins. {{0, 4}, {2,
// 6}} gives widths 4, 0, 6, starts 0, 4, 4 and ends 3, 3, 9.
void ASMMDB_TYPE_BBOUNDS::set_bounds_1d(IASMMDB::NSPACE_TYPE nspace,
                                        const std::vector<std::pair<int, int>>& partial_widths) {
    ASMMDB_TYPE_BBOUND& b = m_bbounds.at(nspace);
    ASMMDB_CHECK(b.m_size == 0, "m_size == 0");
    ASMMDB_CHECK(b.m_segment_widths.size() == 0, "m_segment_widths.size() == 0");
    ASMMDB_CHECK(partial_widths.size() > 0, "partial_widths.size() > 0");
    int max_segment = -1;
    bool in_range = true;
    for (const auto& [segment, width] : partial_widths) {
        in_range = in_range && segment >= 0 && segment < k_MAX_SEGMENTS;
        max_segment = std::max(max_segment, segment);
    }
    // Only negative numbers leave no segment at all; otherwise the numbers
    // size the widths, and a damaged one must not ask for gigabytes.
    ASMMDB_CHECK(max_segment >= 0, "max_segment >= 0");
    // Catches a bad number hidden among good ones: segments 0 and -3 pass the test on the maximum
    // but stop here, before a negative number can index the widths.
    ASMMDB_CHECK(in_range, "segment >= 0 && segment < 65536");
    b.m_size = 1;
    b.m_segment_widths.assign(std::size_t(max_segment) + 1, 0);
    for (const auto& [segment, width] : partial_widths) b.m_segment_widths[std::size_t(segment)] = width;
    int start = 0;
    for (int width : b.m_segment_widths) {
        b.m_segment_starts.push_back(start);
        b.m_segment_ends.push_back(start + width - 1);
        start += width;
    }
    m_nspaces.insert(nspace);
}

// A bound that already has a size is refused, whether it was set as a chain or as an array.
void ASMMDB_TYPE_BBOUNDS::set_bounds_2d(IASMMDB::NSPACE_TYPE nspace, std::uint32_t data_width,
                                        std::uint32_t add_width) {
    ASMMDB_TYPE_BBOUND& b = m_bbounds.at(nspace);
    ASMMDB_CHECK(b.m_size == 0, "m_size == 0");
    b.m_size = 2;
    b.m_data_start = 0;
    b.m_add_start = 0;
    b.m_data_width = data_width;
    b.m_add_width = add_width;
    m_nspaces.insert(nspace);
}

// ---------------------------------------------------------------- placed bounds

void ASMMDB_TYPE_BBOUND_ND::illegal() { ASMMDB_FAIL("ERROR"); }

// Ends are inclusive, hence the + 1: widths 3, 5 with ends 12, 20 give starts 10, 16.
void ASMMDB_TYPE_BBOUND_1D::set_bounds(const std::vector<int>& segment_widths, const std::vector<int>& segment_ends) {
    ASMMDB_CHECK(segment_widths.size() > 0, "segment_widths.size() > 0");
    check_counts(segment_widths.size(), segment_ends.size());
    m_segment_widths = segment_widths;
    m_segment_ends = segment_ends;
    m_segment_starts.resize(segment_widths.size());
    for (std::size_t i = 0; i < segment_widths.size(); ++i)
        m_segment_starts[i] = segment_ends[i] - segment_widths[i] + 1;
}

// The mirror of the form that takes ends. It has its own name because both take two lists of int,
// which overloading could not tell apart.
void ASMMDB_TYPE_BBOUND_1D::set_bounds_starts(const std::vector<int>& segment_widths,
                                              const std::vector<int>& segment_starts) {
    ASMMDB_CHECK(segment_widths.size() > 0, "segment_widths.size() > 0");
    check_counts(segment_widths.size(), segment_starts.size());
    m_segment_widths = segment_widths;
    m_segment_starts = segment_starts;
    m_segment_ends.resize(segment_widths.size());
    for (std::size_t i = 0; i < segment_widths.size(); ++i)
        m_segment_ends[i] = segment_starts[i] + segment_widths[i] - 1;
}

void ASMMDB_TYPE_BBOUND_1D::set_bounds(const std::vector<int>& segment_widths, const std::vector<int>& segment_starts,
                                       const std::vector<int>& segment_ends) {
    check_counts(segment_widths.size(), segment_starts.size());
    m_segment_widths = segment_widths;
    m_segment_starts = segment_starts;
    m_segment_ends = segment_ends;
}

// The result is a hull, not a union: segments [10, 13) and [4, 6) give start 4 and width 9, the
// gap included. The last argument has no effect, since a chain carries no layout offsets. The name
// space is entered after the loop, so a refused segment does not reach that step.
void ASMMDB_TYPE_BBOUND_1D::add_to(IASMMDB::NSPACE_TYPE nspace, ASMMDB_TYPE_DBOUNDS& dbounds, bool) const {
    ASMMDB_TYPE_DBOUND& t = dbounds.get_settable_dbound(nspace);
    for (std::size_t i = 0; i < m_segment_ends.size(); ++i) {
        extend(t.m_size, 1, t.m_start, t.m_width, m_segment_starts.at(i), m_segment_widths.at(i));
    }
    dbounds.m_nspaces.insert(nspace);
}

std::ostream& ASMMDB_TYPE_BBOUND_1D::write(std::ostream& os) const {
    auto list = [&os](const std::vector<int>& values) {
        for (std::size_t i = 0; i < values.size(); ++i) os << (i == 0 ? "" : ",") << values[i];
    };
    os << "W(";
    list(m_segment_widths);
    os << ") S(";
    list(m_segment_starts);
    return os << ")";
}

// The slow path of grow, taken while either direction is still empty or the bound isn't an array.
// The offsets are signed and may lower a start, so the sums are made in 64 bits. The data
// direction goes first and gives an undefined bound its size.
void ASMMDB_TYPE_BBOUND_2D::grow_first(ASMMDB_TYPE_DBOUND& t, bool sof) const {
    std::int64_t const ds = std::int64_t(m_data_start) + (sof ? m_data_offset : 0);
    std::int64_t const as = std::int64_t(m_add_start) + (sof ? m_add_offset : 0);
    extend(t.m_size, 2, t.m_start, t.m_width, ds, m_data_width);
    extend(t.m_size, 2, t.m_add_start, t.m_add_width, as, m_add_width);
}

// grow leaves the set of name spaces alone, so it is updated here, once the bound has accepted the
// rectangle.
void ASMMDB_TYPE_BBOUND_2D::add_to(IASMMDB::NSPACE_TYPE nspace, ASMMDB_TYPE_DBOUNDS& dbounds, bool sof) const {
    grow(dbounds.get_settable_dbound(nspace), sof);
    dbounds.m_nspaces.insert(nspace);
}

// Starts and offsets are printed apart, while get_data_start and get_add_start return their sum.
std::ostream& ASMMDB_TYPE_BBOUND_2D::write(std::ostream& os) const {
    return os << "W(" << m_data_width << "," << m_add_width << ") S(" << m_data_start << "," << m_add_start << ") O("
              << m_data_offset << "," << m_add_offset << ")";
}

// ---------------------------------------------------------------- printers

std::ostream& operator<<(std::ostream& os, const ASMMDB_ITYPE_DBOUND& bound) {
    // The size picks the accessors that are legal to call. A placed chain bound reports size 1 but
    // refuses get_start, so it has to be printed with write instead. A chain at start 4 of width 8
    // prints as "[s=4 8]".
    switch (int const size = bound.get_size()) {
        case 0:
            return os << "[]";
        case 1:
            os << "[";
            if (bound.get_start() != 0) os << "s=" << bound.get_start() << " ";
            return os << bound.get_width() << "]";
        case 2:
            os << "[";
            if (bound.get_data_start() != 0) os << "ds=" << bound.get_data_start() << " ";
            os << bound.get_data_width() << ", ";
            if (bound.get_add_start() != 0) os << "as=" << bound.get_add_start() << " ";
            return os << bound.get_add_width() << "]";
        default:
            return os << "[ILLEGAL SIZE = " << size << "]";
    }
}

std::ostream& operator<<(std::ostream& os, const ASMMDB_ITYPE_DBOUNDS& bounds) {
    os << "DBOUNDS{\n";
    // The lines come in the order of the name-space values, as the set is sorted, not in the order
    // the bounds were added.
    for (IASMMDB::NSPACE_TYPE nspace : bounds.get_nspaces()) os << nspace << " : " << bounds.get_dbound(nspace) << "\n";
    return os << "}\n";
}

std::ostream& operator<<(std::ostream& os, const ASMMDB_ITYPE_BBOUNDS& bounds) {
    os << "BBOUNDS{\n";
    // A block bound is printed through its data-bound base, so a chain shows its first start and
    // total width, not its segments.
    for (IASMMDB::NSPACE_TYPE nspace : bounds.get_nspaces()) os << nspace << " : " << bounds.get_bbound(nspace) << "\n";
    return os << "}\n";
}
