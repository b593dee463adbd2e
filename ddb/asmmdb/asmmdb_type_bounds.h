// Bounds: how much of a configuration name space something occupies.
//
// Data bounds (ASMMDB_TYPE_DBOUND, per name space in ASMMDB_TYPE_DBOUNDS)
// give a sector's extent: a range of a chain space (size 1, with the sizes
// of its global sub-sections) or a rectangle of an array space (size 2: data
// range by address range). Block bounds (ASMMDB_TYPE_BBOUND, per name space
// in ASMMDB_TYPE_BBOUNDS) give a block type's footprint: the widths of its
// chain segments, packed from 0 in segment order, or its data and address
// widths. The placed forms ASMMDB_TYPE_BBOUND_1D and ASMMDB_TYPE_BBOUND_2D
// carry one physical block's positions and grow a set of data bounds to
// their hull (add_to).
//
//     ASMMDB_TYPE_BBOUNDS bounds;
//     bounds.set_bounds_1d(IASMMDB::CFF, {{1, 5}, {0, 3}});  // widths 3, 5; starts 0, 3
//     bounds.set_bounds_2d(IASMMDB::CRAM, 32, 10);
//
// An accessor a bound's size or kind does not have is an internal error;
// an index beyond a vector's end is std::out_of_range, and so is a name
// space value of 14 or more.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <set>
#include <utility>
#include <vector>

#include "ddb/asmmdb/asmmdb_util.h"

class ASMMDB_ITYPE_DBOUND {
  public:
    virtual ~ASMMDB_ITYPE_DBOUND() = default;
    virtual int get_size() const = 0;  // 0 undefined, 1 a chain, 2 an array
    virtual std::uint32_t get_start() const = 0;
    virtual std::uint32_t get_width() const = 0;
    virtual int get_nsubsections() const = 0;
    virtual int get_subsection(int index) const = 0;
    virtual std::vector<int> get_subsections() const = 0;
    virtual std::uint32_t get_data_start() const = 0;
    virtual std::uint32_t get_data_width() const = 0;
    virtual std::uint32_t get_add_start() const = 0;
    virtual std::uint32_t get_add_width() const = 0;
};

using ASMMDB_NSPACES = std::set<IASMMDB::NSPACE_TYPE>;

class ASMMDB_ITYPE_DBOUNDS {
  public:
    virtual ~ASMMDB_ITYPE_DBOUNDS() = default;
    virtual const ASMMDB_NSPACES& get_nspaces() const = 0;
    virtual const ASMMDB_ITYPE_DBOUND& get_dbound(IASMMDB::NSPACE_TYPE nspace) const = 0;
    virtual bool is_defined(IASMMDB::NSPACE_TYPE nspace) const = 0;
};

class ASMMDB_TYPE_DBOUND final : public ASMMDB_ITYPE_DBOUND {
  public:
    int get_size() const override { return m_size; }
    std::uint32_t get_start() const override;
    std::uint32_t get_width() const override;
    int get_nsubsections() const override;
    int get_subsection(int index) const override;
    std::vector<int> get_subsections() const override;
    std::uint32_t get_data_start() const override;
    std::uint32_t get_data_width() const override;
    std::uint32_t get_add_start() const override;
    std::uint32_t get_add_width() const override;

    int m_size = 0;
    std::uint32_t m_start = 0;  // a chain's start, or the data start
    std::uint32_t m_width = 0;  // a chain's width, or the data width
    std::uint32_t m_add_start = 0;
    std::uint32_t m_add_width = 0;
    std::vector<int> m_subsections;
};

class ASMMDB_TYPE_DBOUNDS final : public ASMMDB_ITYPE_DBOUNDS {
  public:
    ASMMDB_TYPE_DBOUNDS() : m_dbounds(14) {}

    const ASMMDB_NSPACES& get_nspaces() const override { return m_nspaces; }
    const ASMMDB_ITYPE_DBOUND& get_dbound(IASMMDB::NSPACE_TYPE nspace) const override { return m_dbounds.at(nspace); }
    bool is_defined(IASMMDB::NSPACE_TYPE nspace) const override { return m_dbounds.at(nspace).get_size() > 0; }

    ASMMDB_TYPE_DBOUND& get_settable_dbound(IASMMDB::NSPACE_TYPE nspace) { return m_dbounds.at(nspace); }

    ASMMDB_NSPACES m_nspaces;
    std::vector<ASMMDB_TYPE_DBOUND> m_dbounds;
};

class ASMMDB_ITYPE_BBOUND : public ASMMDB_ITYPE_DBOUND {
  public:
    virtual int get_nsegments() const = 0;
    virtual int get_segment_widths(unsigned index) const = 0;
    virtual int get_segment_starts(unsigned index) const = 0;
    virtual int get_segment_ends(unsigned index) const = 0;
};

class ASMMDB_ITYPE_BBOUNDS {
  public:
    virtual ~ASMMDB_ITYPE_BBOUNDS() = default;
    virtual const ASMMDB_NSPACES& get_nspaces() const = 0;
    virtual const ASMMDB_ITYPE_BBOUND& get_bbound(IASMMDB::NSPACE_TYPE nspace) const = 0;
    virtual bool is_defined(IASMMDB::NSPACE_TYPE nspace) const = 0;
};

// A block type's bound in one name space.
class ASMMDB_TYPE_BBOUND final : public ASMMDB_ITYPE_BBOUND {
  public:
    int get_size() const override { return m_size; }
    std::uint32_t get_start() const override;
    std::uint32_t get_width() const override;
    int get_nsubsections() const override;
    int get_subsection(int index) const override;
    std::vector<int> get_subsections() const override;
    std::uint32_t get_data_start() const override;
    std::uint32_t get_data_width() const override;
    std::uint32_t get_add_start() const override;
    std::uint32_t get_add_width() const override;
    int get_nsegments() const override;
    int get_segment_widths(unsigned index) const override;
    int get_segment_starts(unsigned index) const override;
    int get_segment_ends(unsigned index) const override;

    int m_size = 0;
    std::vector<int> m_segment_starts;
    std::vector<int> m_segment_widths;
    std::vector<int> m_segment_ends;
    std::uint32_t m_data_start = 0;
    std::uint32_t m_data_width = 0;
    std::uint32_t m_add_start = 0;
    std::uint32_t m_add_width = 0;
};

// A block type's bounds, one per name space.
class ASMMDB_TYPE_BBOUNDS final : public ASMMDB_ITYPE_BBOUNDS {
  public:
    ASMMDB_TYPE_BBOUNDS() : m_bbounds(14) {}

    const ASMMDB_NSPACES& get_nspaces() const override { return m_nspaces; }
    const ASMMDB_ITYPE_BBOUND& get_bbound(IASMMDB::NSPACE_TYPE nspace) const override { return m_bbounds.at(nspace); }
    bool is_defined(IASMMDB::NSPACE_TYPE nspace) const override { return m_bbounds.at(nspace).get_size() > 0; }

    // A chain bound from (segment, width) pairs: the segments are packed from
    // 0 in segment order; a segment no pair names has width 0.
    void set_bounds_1d(IASMMDB::NSPACE_TYPE nspace, const std::vector<std::pair<int, int>>& partial_widths);
    // An array bound of the two widths, starting at 0.
    void set_bounds_2d(IASMMDB::NSPACE_TYPE nspace, std::uint32_t data_width, std::uint32_t add_width);

    ASMMDB_NSPACES m_nspaces;
    std::vector<ASMMDB_TYPE_BBOUND> m_bbounds;
};

// The base of a physical block's placed bounds.
class ASMMDB_TYPE_BBOUND_ND : public ASMMDB_ITYPE_BBOUND {
  public:
    // Grows the data bound of `nspace` in `dbounds` to cover this bound.
    virtual void add_to(IASMMDB::NSPACE_TYPE nspace, ASMMDB_TYPE_DBOUNDS& dbounds, bool sof) const = 0;
    virtual std::ostream& write(std::ostream& os) const = 0;

  protected:
    [[noreturn]] static void illegal();
};

// A placed chain bound: segment i covers start i to end i inclusive.
class ASMMDB_TYPE_BBOUND_1D final : public ASMMDB_TYPE_BBOUND_ND {
  public:
    ASMMDB_TYPE_BBOUND_1D() = default;
    ASMMDB_TYPE_BBOUND_1D(const ASMMDB_TYPE_BBOUND_1D& other) = default;

    // Widths and ends; the starts follow.
    void set_bounds(const std::vector<int>& segment_widths, const std::vector<int>& segment_ends);
    // Widths and starts; the ends follow.
    void set_bounds_starts(const std::vector<int>& segment_widths, const std::vector<int>& segment_starts);
    // All three as given.
    void set_bounds(const std::vector<int>& segment_widths, const std::vector<int>& segment_starts,
                    const std::vector<int>& segment_ends);

    int get_size() const override { return 1; }
    std::uint32_t get_start() const override { illegal(); }
    std::uint32_t get_width() const override { illegal(); }
    int get_nsubsections() const override { illegal(); }
    int get_subsection(int) const override { illegal(); }
    std::vector<int> get_subsections() const override { illegal(); }
    std::uint32_t get_data_start() const override { illegal(); }
    std::uint32_t get_data_width() const override { illegal(); }
    std::uint32_t get_add_start() const override { illegal(); }
    std::uint32_t get_add_width() const override { illegal(); }
    int get_nsegments() const override { return static_cast<int>(m_segment_widths.size()); }
    int get_segment_widths(unsigned index) const override { return m_segment_widths.at(index); }
    int get_segment_starts(unsigned index) const override { return m_segment_starts.at(index); }
    int get_segment_ends(unsigned index) const override { return m_segment_ends.at(index); }

    void add_to(IASMMDB::NSPACE_TYPE nspace, ASMMDB_TYPE_DBOUNDS& dbounds, bool sof) const override;
    // "W(<widths>) S(<starts>)".
    std::ostream& write(std::ostream& os) const override;

    std::vector<int> m_segment_widths;
    std::vector<int> m_segment_starts;
    std::vector<int> m_segment_ends;
};

// A placed array bound, with the offsets a SOF layout adds to its starts.
class ASMMDB_TYPE_BBOUND_2D final : public ASMMDB_TYPE_BBOUND_ND {
  public:
    ASMMDB_TYPE_BBOUND_2D(std::uint32_t data_start, std::uint32_t add_start, std::uint32_t data_width,
                          std::uint32_t add_width)
        : m_data_start(data_start), m_add_start(add_start), m_data_width(data_width), m_add_width(add_width) {}

    int get_size() const override { return 2; }
    std::uint32_t get_start() const override { illegal(); }
    std::uint32_t get_width() const override { illegal(); }
    int get_nsubsections() const override { illegal(); }
    int get_subsection(int) const override { illegal(); }
    std::vector<int> get_subsections() const override { illegal(); }
    std::uint32_t get_data_start() const override { return m_data_start + std::uint32_t(m_data_offset); }
    std::uint32_t get_data_width() const override { return m_data_width; }
    std::uint32_t get_add_start() const override { return m_add_start + std::uint32_t(m_add_offset); }
    std::uint32_t get_add_width() const override { return m_add_width; }
    int get_nsegments() const override { illegal(); }
    int get_segment_widths(unsigned) const override { illegal(); }
    int get_segment_starts(unsigned) const override { illegal(); }
    int get_segment_ends(unsigned) const override { illegal(); }

    void add_to(IASMMDB::NSPACE_TYPE nspace, ASMMDB_TYPE_DBOUNDS& dbounds, bool sof) const override;
    // What add_to does to the name space's bound `t`, leaving the dbounds'
    // set of name spaces to the caller: a hull's scan grows it inline, and
    // only a bound's first place (and every refusal) takes a call.
    void grow(ASMMDB_TYPE_DBOUND& t, bool sof) const {
        if (t.m_size != 2 || t.m_width == 0 || t.m_add_width == 0) return grow_first(t, sof);
        grow_range(t.m_start, t.m_width, std::int64_t(m_data_start) + (sof ? m_data_offset : 0), m_data_width);
        grow_range(t.m_add_start, t.m_add_width, std::int64_t(m_add_start) + (sof ? m_add_offset : 0), m_add_width);
    }
    // "W(<data width>,<address width>) S(<data start>,<address start>) O(<offsets>)".
    std::ostream& write(std::ostream& os) const override;

    std::uint32_t m_data_start;
    std::uint32_t m_add_start;
    std::uint32_t m_data_width;
    std::uint32_t m_add_width;
    std::int32_t m_data_offset = 0;
    std::int32_t m_add_offset = 0;

  private:
    // One set direction of a bound grown to cover [s, s + w).
    static void grow_range(std::uint32_t& start, std::uint32_t& width, std::int64_t s, std::int64_t w) {
        if (s < std::int64_t(start)) {
            width += std::uint32_t(std::int64_t(start) - s);
            start = std::uint32_t(s);
        }
        if (s + w > std::int64_t(start) + std::int64_t(width)) width = std::uint32_t(s + w - std::int64_t(start));
    }
    void grow_first(ASMMDB_TYPE_DBOUND& t, bool sof) const;
};

// "[]", "[<s=start >width]", "[<ds=start >width, <as=start >width]" by size.
std::ostream& operator<<(std::ostream& os, const ASMMDB_ITYPE_DBOUND& bound);
// "DBOUNDS{\n", one "<name space> : <bound>\n" per defined name space, "}\n".
std::ostream& operator<<(std::ostream& os, const ASMMDB_ITYPE_DBOUNDS& bounds);
// The same with "BBOUNDS{\n".
std::ostream& operator<<(std::ostream& os, const ASMMDB_ITYPE_BBOUNDS& bounds);
