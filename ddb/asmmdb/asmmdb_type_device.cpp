// Sector ids, device information with its bound growth, and the sector plan.
#include "ddb/asmmdb/asmmdb_type_device.h"

#include <algorithm>
#include <iostream>
#include <ostream>
#include <sstream>
#include <iterator>
#include <tuple>
#include <type_traits>
#include <typeinfo>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include "ddb/asmmdb/asmmdb_check.h"
#include "ddb/asmmdb/asmmdb_type_factory.h"
#include "platform/cfg/cfg.h"
#include "platform/mem/mem_initializer.h"
#include "platform/msg/msg_debug.h"
#include "platform/zoltra/zoltra_fmt.h"

// Turns a block's uid and a bit name into an offset inside a sector, and an offset back into a bit
// name. The device's plan maps modules and uids to sectors and block indexes. A sector's table
// holds the placed blocks, and the add methods fill it by looking each block type up in the
// device's factory, so the device has to be bound first. Closing a sector copies the device's
// declared bounds into it, and the offset arithmetic depends on those widths. The table keeps
// several arrays in step by block index, so the hot lookups can test CRAM blocks without reading
// the block objects.
#define ASMMDB_SOURCE_UNIT "ddb/asmmdb/asmmdb_type_device"

namespace {

MEM_INITIALIZER s_mem_initializer("ASMMDB");

// Counts, grid sides and grids read from a device description are refused
// beyond this, before anything is sized from them.
constexpr std::int64_t k_MAX_COUNT = 65536;
// The most room a capacity hint reserves.
constexpr std::int32_t k_MAX_HINT = 65536;

// The upper end is exclusive: 65535 passes and 65536 is refused. The argument is 64 bits wide so
// that a caller can pass the product of two counts, such as 65535 * 65535, which no int32 holds.
// The text repeats the limit as a literal, so it has to change together with k_MAX_COUNT.
void check_count(std::int64_t count) { ASMMDB_CHECK(count >= 0 && count < k_MAX_COUNT, "count >= 0 && count < 65536"); }

// 1 for the chain spaces, 2 for the array spaces.
int nspace_dimension(IASMMDB::NSPACE_TYPE nspace) {
    switch (nspace) {
        case IASMMDB::OPTION:
        case IASMMDB::SHADOW_OPTION:
        case IASMMDB::CFF:
        case IASMMDB::MCU:
        case IASMMDB::BEADBUS:
        case IASMMDB::IOCSR:
            return 1;
        case IASMMDB::CRAM:
        case IASMMDB::ERAM:
        case IASMMDB::HIPI:
        case IASMMDB::PLMM:
        case IASMMDB::MMR:
        case IASMMDB::PLMM2:
            return 2;
        // BEADBUS2 and BEADBUS3 are not listed above, so declaring a device bound for either one
        // ends here. Bits of those two chains get their positions in the BEADBUS space instead.
        default:
            ASMMDB_FAIL_IN("h/asmmdb_sys", "Should not reach here");
    }
}

// Widens one direction of a bound to `width`: an unset direction starts at 0
// with that width (and gives the bound its dimension); a set one is first
// moved to start at 0, keeping its end.
void grow_width(ASMMDB_TYPE_DBOUND& bound, int dimension, std::uint32_t& start, std::uint32_t& extent,
                std::uint32_t width) {
    // An extent of 0 is what marks a direction as unset, which is why a zero width is refused
    // below: storing it would leave the direction looking as if it had never been declared.
    if (extent == 0) {
        // For an array space the data direction comes first and sets the dimension to 2, so the
        // address direction of the same new bound finds m_size already filled in and keeps it.
        if (bound.m_size == 0) bound.m_size = dimension;
        ASMMDB_CHECK_IN("ddb/asmmdb/asmmdb_type_factory", width != 0, "nw != 0");
        start = 0;
        extent = width;
        return;
    }
    // A bound that already has a width must have been made with the same dimension; a chain bound
    // cannot be widened as an array or the other way round.
    ASMMDB_CHECK_IN("ddb/asmmdb/asmmdb_type_factory", bound.m_size == dimension, "size == m_size");
    // A bound with start 10 and extent 20 ends at 30, so it becomes start 0 with extent 30.
    // Growing it to 25 then leaves 30, and growing it to 40 gives 40: a bound never shrinks here.
    if (start != 0) {
        extent += start;
        start = 0;
    }
    extent = std::max(extent, width);
}

void grow_dbound(ASMMDB_TYPE_DBOUNDS& bounds, IASMMDB::NSPACE_TYPE nspace, std::uint32_t width, std::uint32_t add_width,
                 const std::vector<int>* subsections) {
    // Worked out before the bound is touched, so a space without a known dimension fails with the
    // bounds unchanged.
    int const dimension = nspace_dimension(nspace);
    ASMMDB_TYPE_DBOUND& bound = bounds.get_settable_dbound(nspace);
    grow_width(bound, dimension, bound.m_start, bound.m_width, width);
    if (dimension == 2) grow_width(bound, dimension, bound.m_add_start, bound.m_add_width, add_width);
    // The subsections replace the earlier list rather than joining it, so the last declaration of
    // a chain space counts. Array spaces ignore them, and a null pointer leaves an existing list
    // alone.
    if (dimension == 1 && subsections != nullptr) bound.m_subsections = *subsections;
    // The space joins the set only after its widths have been accepted. ASMMDB_TYPE_SECTOR::close
    // walks this set, so a bound that is not listed in it would not be copied into the sector.
    bounds.m_nspaces.insert(nspace);
}

}  // namespace

// ---------------------------------------------------------------- sector ids

const char* ASMMDB_TYPE_SECTOR_ID::get_sector_type_name() const {
    // Indexed by the numeric value of the sector type, so the order of the names has to follow the
    // enumeration; a type added in the middle there needs its name at the same place here.
    static const char* const s_names[] = {"core", "hssi", "io",  "aib", "uib", "esram", "hbm",
                                          "gpio", "pio",  "sdm", "dib", "ica", "hnoc"};
    // Held as unsigned, so one comparison with the table's size turns away both values past the
    // end and values that would be negative.
    std::uint32_t const value = m_type;
    return value < std::size(s_names) ? s_names[value] : "unknown";
}

// All four parts take part: two sectors at one grid position with different dunmist types are
// different ids. The plan's get_uid depends on this when it searches for a block by its sector.
bool ASMMDB_TYPE_SECTOR_ID::operator==(const ASMMDB_ITYPE_SECTOR_ID& other) const {
    return m_type == other.get_type() && m_x0 == other.get_x0() && m_x1 == other.get_x1() &&
           m_dunmist_type == other.get_dunmist_type();
}

// The caller owns the returned id. No dunmist type is passed, so the constructor's default
// applies.
ASMMDB_ITYPE_SECTOR_ID* create_sector_id(ASMMDB_ITYPE_SECTOR_ID::SECTOR_TYPE type, std::int32_t x0, std::int32_t x1) {
    return new ASMMDB_TYPE_SECTOR_ID(type, x0, x1);
}

// ---------------------------------------------------------------- physical blocks

namespace {

const ASMMDB& root() { return ASMMDB::get_instance(); }

// The coordinates of an address bit's position, read as the size the kind needs.
template <typename ABIT>
const ASMMDB_TYPE_BPOS& bpos_2d(const ABIT& abit) {
    // For an array bit m_a is the data coordinate and m_b the address coordinate, both relative to
    // the block. The size test keeps a chain bit's pair, which means something else, from being
    // read as coordinates.
    const ASMMDB_TYPE_BPOS& pos = abit.get_bpos();
    ASMMDB_CHECK_IN("h/asmmdb_sys", pos.m_size == 2, "m_size == 2");
    return pos;
}

const ASMMDB_TYPE_BPOS& bpos_1d(const ASMMDB_ITYPE_ABIT& abit) {
    // For a chain bit m_a is the segment number and m_b an offset within that segment. Which end
    // the offset counts from depends on the block's kind: see chain_dpos and global_chain_dpos.
    const ASMMDB_TYPE_BPOS& pos = abit.get_bpos();
    ASMMDB_CHECK_IN("h/asmmdb_sys", pos.m_size == 1, "m_size == 1");
    return pos;
}

// `object` as the final class T when it is one, else null: a hot path then
// calls T's members directly (and inline) instead of through the interface.
template <typename T, typename I>
const T* exactly(const I& object) {
    // The type records' addresses first: one load fewer than their names,
    // which are compared only when the addresses differ.
    const std::type_info& type = typeid(object);
    // Only the exact class matches. An object of a class derived from T gives null and takes the
    // interface path, since it may override what T's members do. The match is also what makes the
    // static_cast valid.
    return &type == &typeid(T) || type == typeid(T) ? static_cast<const T*>(&object) : nullptr;
}

// An array bit: its coordinates added to the bound's starts.
template <typename SECTOR, typename ABIT>
ASMMDB_TYPE_DPOS grid_dpos(const SECTOR& sector, const ABIT& abit, const ASMMDB_TYPE_BBOUND_2D& bound) {
    const ASMMDB_TYPE_BPOS& pos = bpos_2d(abit);
    // The additions are made modulo 2^32, so a negative coordinate works as long as the sum is not
    // negative: -3 in a block starting at 100 gives 97. A sum below zero becomes a huge number,
    // which the model's sector reads back as a negative int and refuses.
    return sector.get_dpos_2D(abit.get_nspace(), std::uint32_t(pos.m_a) + bound.get_data_start(),
                              std::uint32_t(pos.m_b) + bound.get_add_start());
}

// A CRAM or HIPI bit of a block of the CRAM kinds; any other space is refused.
template <typename SECTOR, typename ABIT>
ASMMDB_TYPE_DPOS cram_hipi_dpos(const SECTOR& sector, const ABIT& abit, const ASMMDB_TYPE_BBOUND_2D& cram,
                                const ASMMDB_TYPE_BBOUND_2D& hipi) {
    IASMMDB::NSPACE_TYPE const nspace = abit.get_nspace();
    if (nspace != IASMMDB::CRAM && nspace != IASMMDB::HIPI)
        ASMMDB_FAIL(ZOLTRA::fmt_sprintf("Illegal cram nspace = %d\n", int(nspace)).c_str());
    // CRAM and HIPI bits of one block may have different starts, so the bit's own space picks the
    // bound its coordinates are added to.
    return grid_dpos(sector, abit, nspace == IASMMDB::CRAM ? cram : hipi);
}

// A chain bit of the CFF, MCU and option kinds: an offset back from its segment's end.
ASMMDB_TYPE_DPOS chain_dpos(const ASMMDB_ITYPE_SECTOR& sector, const ASMMDB_ITYPE_ABIT& abit,
                            const ASMMDB_ITYPE_BBOUND& bound, const char* range_text, bool nonnegative) {
    const ASMMDB_TYPE_BPOS& pos = bpos_1d(abit);
    int const segment = pos.m_a;
    // Tested before the segment's ends are read, because the getters below take the number as
    // unsigned and a negative one would turn into a very large index.
    ASMMDB_CHECK(segment >= 0 && segment < bound.get_nsegments(), range_text);
    std::int64_t const start = bound.get_segment_starts(unsigned(segment));
    std::int64_t const end = bound.get_segment_ends(unsigned(segment));
    // add_cff stores an end of -1 for a segment that has no place. Callers that pass `nonnegative`
    // refuse a bit in such a segment here, before its address is computed from that marker.
    if (nonnegative) ASMMDB_CHECK(start >= 0 && end >= 0, "start >=0 && end >= 0");
    // The offset is zero or negative. In a segment from 100 to 119 an offset of 0 gives 119 and -4
    // gives 115, while 1 gives 120 and -20 gives 99, both refused by the next check. The sum is
    // made in 64 bits so it cannot overflow an int before that check.
    std::int64_t const address = end + pos.m_b;
    ASMMDB_CHECK(address >= start && address <= end, "address >= start && address <= end");
    return sector.get_dpos_1D(abit.get_nspace(), std::uint32_t(address));
}

// A chain bit of the IOCSR and bead-bus kinds: an offset from its segment's
// start, the segment placed after the global segments before its own.
ASMMDB_TYPE_DPOS global_chain_dpos(const ASMMDB_ITYPE_SECTOR& sector, const ASMMDB_ITYPE_ABIT& abit,
                                   const ASMMDB_TYPE_BBOUND_1D& chain, const std::vector<int>& global_segments,
                                   IASMMDB::NSPACE_TYPE dbound_space, IASMMDB::NSPACE_TYPE result_space,
                                   const char* range_text) {
    const ASMMDB_TYPE_BPOS& pos = bpos_1d(abit);
    int const rdf_segment = pos.m_a;
    // A negative segment is turned into the largest size_t, so at() throws instead of reading
    // before the list. The list of global segments may be shorter than the chain, which is why
    // this lookup has its own bounds test beside the range check that follows.
    int const global = global_segments.at(rdf_segment < 0 ? std::size_t(-1) : std::size_t(rdf_segment));
    ASMMDB_CHECK(rdf_segment >= 0 && rdf_segment < chain.get_nsegments(), range_text);
    const ASMMDB_ITYPE_DBOUND& dbound = sector.get_bounds().get_dbound(dbound_space);
    ASMMDB_CHECK(global < dbound.get_nsubsections(), "dbound.get_nsubsections() > globalsegment");
    std::int64_t base = 0;
    // Adds up the lengths of the global segments in front of this one. With subsections of 100, 50
    // and 80, global segment 2 begins at 150; a block segment starting at 10 within it and a bit
    // offset of 5 then give the address 165.
    for (int i = 0; i < global; ++i) base += dbound.get_subsection(i);
    std::int64_t const start = chain.get_segment_starts(unsigned(rdf_segment));
    std::int64_t const end = chain.get_segment_ends(unsigned(rdf_segment));
    ASMMDB_CHECK(start >= 0 && end >= 0, "start >=0 && end >= 0");
    std::int64_t const global_start = base + start, global_end = base + end;
    std::int64_t const address = global_start + pos.m_b;
    // Both ends are shifted by the same base, so this is the test of the bit's offset against its
    // own segment, written in global addresses. The upper end is inclusive.
    ASMMDB_CHECK(address >= global_start && address <= global_end, "address >= global_start && address <= global_end");
    // The space of the result is passed in apart from the space of the bit: the two additional
    // bead-bus chains hand in BEADBUS here, so that the bits of all three chains share one address
    // range.
    return sector.get_dpos_1D(result_space, std::uint32_t(address));
}

// An array with either side at zero holds no bit, so one zero is enough.
bool zero(std::uint32_t a, std::uint32_t b) { return a == 0 || b == 0; }

}  // namespace

// The HIPI array is given the same starts as the CRAM array and differs only in its widths.
// Emptiness depends on the CRAM widths alone: a block with HIPI widths but no CRAM area still
// counts as empty.
ASMMDB_TYPE_PBLOCK_CRAM::ASMMDB_TYPE_PBLOCK_CRAM(ASMMDB_SYMBOL name, ASMMDB_SYMBOL type, std::uint32_t data_start,
                                                 std::uint32_t add_start, std::uint32_t cram_data_width,
                                                 std::uint32_t cram_add_width, std::uint32_t hipi_data_width,
                                                 std::uint32_t hipi_add_width, bool spare_row)
    : ASMMDB_TYPE_PBLOCK(name, type),
      m_spare_row(spare_row),
      m_cram(data_start, add_start, cram_data_width, cram_add_width),
      m_hipi(data_start, add_start, hipi_data_width, hipi_add_width) {
    m_empty = zero(cram_data_width, cram_add_width);
    // ASMMDB_TYPE_PBLOCKS::append reads this mark before it casts the block down to this class, so
    // it may be set only for blocks that really are of it.
    m_cram_kind = true;
    // Has to run again whenever the CRAM offsets change, as addto_sof_offset does; otherwise the
    // fast path would go on working from the old starts.
    set_cram_starts();
}

const ASMMDB_NSPACE_SET& ASMMDB_TYPE_PBLOCK_CRAM::get_nspaces() const {
    // Either HIPI width is enough for the space to be listed. The same test is written out in
    // process_pblocks, cram_dpos_bitname and pblock_dpos_bitname, which do not call this method,
    // so a change here has to be made there too.
    return m_hipi.m_data_width != 0 || m_hipi.m_add_width != 0 ? root().m_nspaces_cram_hipi : root().m_nspaces_cram;
}

const ASMMDB_ITYPE_BBOUND& ASMMDB_TYPE_PBLOCK_CRAM::get_bbound(IASMMDB::NSPACE_TYPE nspace) const {
    // Gives the HIPI bound even when both its widths are zero and get_nspaces leaves the space
    // out. Callers that care about that difference look at the set or at the widths first.
    if (nspace == IASMMDB::CRAM) return m_cram;
    if (nspace == IASMMDB::HIPI) return m_hipi;
    ASMMDB_FAIL("Should not reach here");
}

ASMMDB_TYPE_DPOS ASMMDB_TYPE_PBLOCK_CRAM::general_bit_dpos(const ASMMDB_ITYPE_SECTOR& sector,
                                                           const ASMMDB_ITYPE_ABIT& abit) const {
    // When both the sector and the bit are exactly the model's classes, the template is
    // instantiated on them and its calls need no virtual dispatch. One foreign class is enough to
    // send both through the interface; the arithmetic is the same.
    const ASMMDB_TYPE_SECTOR* const model_sector = exactly<ASMMDB_TYPE_SECTOR>(sector);
    const ASMMDB_TYPE_ABIT* const model_abit = exactly<ASMMDB_TYPE_ABIT>(abit);
    if (model_sector != nullptr && model_abit != nullptr)
        return cram_hipi_dpos(*model_sector, *model_abit, m_cram, m_hipi);
    return cram_hipi_dpos(sector, abit, m_cram, m_hipi);
}

void ASMMDB_TYPE_PBLOCK_CRAM::refuse_bit_dpos(const ASMMDB_TYPE_SECTOR& sector, const ASMMDB_TYPE_ABIT& abit) const {
    // The whole calculation is repeated for the sake of its failure: the checks on the way, down
    // to those in linear_offset, report which rule the bit breaks.
    cram_hipi_dpos(sector, abit, m_cram, m_hipi);
    // Not reached: every place cram_hipi_dpos gives lies within the widths
    // the fast path tests.
    ASMMDB_FAIL("Illegal Usage");
}

bool ASMMDB_TYPE_PBLOCK_CRAM::is_dpos_within_block(const ASMMDB_ITYPE_SECTOR& sector, ASMMDB_TYPE_DPOS pos) const {
    // A position in another space is simply not in the block, so this answers false where
    // get_bbound would fail. A HIPI array with a zero width holds nothing, because the range test
    // excludes the end.
    switch (pos.get_nspace()) {
        case IASMMDB::CRAM:
            return sector.is_dpos_within_bound_2d(m_cram, pos);
        case IASMMDB::HIPI:
            return sector.is_dpos_within_bound_2d(m_hipi, pos);
        default:
            return false;
    }
}

namespace {

ASMMDB_PBLOCK_PLACE place_of(const ASMMDB_TYPE_BBOUND_2D& bound) {
    // The ends are exclusive: a start of 40 and a width of 8 give 40 and 48, and 47 is the last
    // position inside. A zero width makes start and end equal, which first_inside never accepts
    // and cram_dpos_bitname takes as empty. The field order matters as well, since the vector code
    // loads the four values as one unit.
    return ASMMDB_PBLOCK_PLACE{bound.get_data_start(), bound.get_data_start() + bound.get_data_width(),
                               bound.get_add_start(), bound.get_add_start() + bound.get_add_width()};
}

}  // namespace

void ASMMDB_TYPE_PBLOCK_CRAM::addto_sof_offset(std::int32_t data, std::int32_t add) {
    // The order of the steps matters. The offsets change first, then the starts derived from them,
    // and then the copy in the owning table, which place_of reads from the updated bound. Leaving
    // out the last step would make get_pblock_index search at the old place.
    m_cram.m_data_offset += data;
    m_cram.m_add_offset += add;
    set_cram_starts();
    // The pointer is null until the block is appended to a table; from then on m_place_index is
    // the block's index there. The HIPI bound is not moved by this method, so its copy needs no
    // refresh.
    if (m_places != nullptr) m_places->m_cram[m_place_index] = place_of(m_cram);
}

ASMMDB_TYPE_PBLOCK_CRAM_ERAM::ASMMDB_TYPE_PBLOCK_CRAM_ERAM(ASMMDB_SYMBOL name, ASMMDB_SYMBOL type,
                                                           std::uint32_t cram_data_start, std::uint32_t cram_add_start,
                                                           std::uint32_t cram_data_width, std::uint32_t cram_add_width,
                                                           std::uint32_t eram_data_start, std::uint32_t eram_add_start,
                                                           std::uint32_t eram_data_width, std::uint32_t eram_add_width,
                                                           std::uint32_t hipi_data_width, std::uint32_t hipi_add_width,
                                                           bool spare_row)
    : ASMMDB_TYPE_PBLOCK(name, type),
      m_cram(cram_data_start, cram_add_start, cram_data_width, cram_add_width),
      m_eram(eram_data_start, eram_add_start, eram_data_width, eram_add_width),
      m_hipi(cram_data_start, cram_add_start, hipi_data_width, hipi_add_width),
      m_spare_row(spare_row) {
    // Here both arrays have to exist: a block with a CRAM area but a zero ERAM side is marked
    // empty, and the bound computation then passes over it altogether.
    m_empty = zero(cram_data_width, cram_add_width) || zero(eram_data_width, eram_add_width);
}

const ASMMDB_NSPACE_SET& ASMMDB_TYPE_PBLOCK_CRAM_ERAM::get_nspaces() const { return root().m_nspaces_cram_eram; }

const ASMMDB_ITYPE_BBOUND& ASMMDB_TYPE_PBLOCK_CRAM_ERAM::get_bbound(IASMMDB::NSPACE_TYPE nspace) const {
    if (nspace == IASMMDB::CRAM) return m_cram;
    if (nspace == IASMMDB::ERAM) return m_eram;
    if (nspace == IASMMDB::HIPI) return m_hipi;
    ASMMDB_FAIL("Should not reach here");
}

ASMMDB_TYPE_DPOS ASMMDB_TYPE_PBLOCK_CRAM_ERAM::get_bit_dpos(const ASMMDB_ITYPE_SECTOR& sector,
                                                            const ASMMDB_ITYPE_ABIT& abit, int) const {
    // The cast holds because get_bbound returns one of this class's three 2-D members or fails. A
    // bit in a space the block does not have is therefore refused there, before any coordinate is
    // read.
    return grid_dpos(sector, abit, static_cast<const ASMMDB_TYPE_BBOUND_2D&>(get_bbound(abit.get_nspace())));
}

bool ASMMDB_TYPE_PBLOCK_CRAM_ERAM::is_dpos_within_block(const ASMMDB_ITYPE_SECTOR& sector, ASMMDB_TYPE_DPOS pos) const {
    switch (pos.get_nspace()) {
        case IASMMDB::CRAM:
            return sector.is_dpos_within_bound_2d(m_cram, pos);
        case IASMMDB::ERAM:
            return sector.is_dpos_within_bound_2d(m_eram, pos);
        case IASMMDB::HIPI:
            return sector.is_dpos_within_bound_2d(m_hipi, pos);
        default:
            return false;
    }
}

void ASMMDB_TYPE_PBLOCK_CRAM_ERAM::addto_sof_offset(std::int32_t data, std::int32_t add) {
    // No copy in the table has to follow: append gives blocks of this kind a default place and has
    // get_pblock_index ask the block itself.
    m_cram.m_data_offset += data;
    m_cram.m_add_offset += add;
}

namespace {

// The texts and name-space set of each one-array kind.
struct GRID_KIND {
    const char* bbound_text;
    const char* nspace_text;
    // A function instead of a reference, so the set is fetched from the ASMMDB instance at each
    // call and nothing is tied to the moment this record was built.
    const ASMMDB_NSPACE_SET& (*nspaces)();
};

template <IASMMDB::NSPACE_TYPE NSPACE>
const GRID_KIND& grid_kind() {
    // One record for each space the template is instantiated with, built at the first call. The
    // language makes that first construction of a local static happen once even when several
    // threads arrive together.
    static const GRID_KIND s_kind = [] {
        switch (NSPACE) {
            case IASMMDB::ERAM:
                return GRID_KIND{"Should not reach here", "nspace == IASMMDB::ERAM",
                                 []() -> const ASMMDB_NSPACE_SET& { return root().m_nspaces_eram; }};
            case IASMMDB::PLMM:
                return GRID_KIND{"type == IASMMDB::PLMM", "nspace == IASMMDB::PLMM",
                                 []() -> const ASMMDB_NSPACE_SET& { return root().m_nspaces_plmm; }};
            case IASMMDB::PLMM2:
                return GRID_KIND{"type == IASMMDB::PLMM2", "nspace == IASMMDB::PLMM2",
                                 []() -> const ASMMDB_NSPACE_SET& { return root().m_nspaces_plmm2; }};
            // The default stands for MMR. A new array space needs a case of its own above, or it
            // would silently get MMR's texts and name-space set; it also needs an explicit
            // instantiation below.
            default:
                return GRID_KIND{"type == IASMMDB::MMR", "nspace == IASMMDB::MMR",
                                 []() -> const ASMMDB_NSPACE_SET& { return root().m_nspaces_mmr; }};
        }
    }();
    return s_kind;
}

}  // namespace

template <IASMMDB::NSPACE_TYPE NSPACE>
ASMMDB_TYPE_PBLOCK_GRID<NSPACE>::ASMMDB_TYPE_PBLOCK_GRID(ASMMDB_SYMBOL name, ASMMDB_SYMBOL type,
                                                         std::uint32_t data_start, std::uint32_t add_start,
                                                         std::uint32_t data_width, std::uint32_t add_width,
                                                         bool spare_row)
    : ASMMDB_TYPE_PBLOCK(name, type), m_grid(data_start, add_start, data_width, add_width), m_spare_row(spare_row) {
    m_empty = zero(data_width, add_width);
}

template <IASMMDB::NSPACE_TYPE NSPACE>
const ASMMDB_NSPACE_SET& ASMMDB_TYPE_PBLOCK_GRID<NSPACE>::get_nspaces() const {
    return grid_kind<NSPACE>().nspaces();
}

template <IASMMDB::NSPACE_TYPE NSPACE>
const ASMMDB_ITYPE_BBOUND& ASMMDB_TYPE_PBLOCK_GRID<NSPACE>::get_bbound(IASMMDB::NSPACE_TYPE nspace) const {
    // The block has a single array, so asking for another space is a caller's mistake and fails.
    // Test get_nspaces first when the space is not known to fit.
    ASMMDB_CHECK(nspace == NSPACE, grid_kind<NSPACE>().bbound_text);
    return m_grid;
}

template <IASMMDB::NSPACE_TYPE NSPACE>
ASMMDB_TYPE_DPOS ASMMDB_TYPE_PBLOCK_GRID<NSPACE>::get_bit_dpos(const ASMMDB_ITYPE_SECTOR& sector,
                                                               const ASMMDB_ITYPE_ABIT& abit, int) const {
    ASMMDB_CHECK(abit.get_nspace() == NSPACE, grid_kind<NSPACE>().nspace_text);
    return grid_dpos(sector, abit, m_grid);
}

template <IASMMDB::NSPACE_TYPE NSPACE>
bool ASMMDB_TYPE_PBLOCK_GRID<NSPACE>::is_dpos_within_block(const ASMMDB_ITYPE_SECTOR& sector,
                                                           ASMMDB_TYPE_DPOS pos) const {
    // The space is compared first: the sector's 2-D test takes the space from the position, so
    // coordinates from another array could otherwise fall within this block's range by chance.
    return pos.get_nspace() == NSPACE && sector.is_dpos_within_bound_2d(m_grid, pos);
}

template <IASMMDB::NSPACE_TYPE NSPACE>
void ASMMDB_TYPE_PBLOCK_GRID<NSPACE>::addto_sof_offset(std::int32_t data, std::int32_t add) {
    m_grid.m_data_offset += data;
    m_grid.m_add_offset += add;
}

// The member definitions are in this source file only, so other files can link against just the
// spaces instantiated in these four lines.
template class ASMMDB_TYPE_PBLOCK_GRID<IASMMDB::ERAM>;
template class ASMMDB_TYPE_PBLOCK_GRID<IASMMDB::PLMM>;
template class ASMMDB_TYPE_PBLOCK_GRID<IASMMDB::PLMM2>;
template class ASMMDB_TYPE_PBLOCK_GRID<IASMMDB::MMR>;

ASMMDB_TYPE_PBLOCK_CFF::ASMMDB_TYPE_PBLOCK_CFF(ASMMDB_SYMBOL name, ASMMDB_SYMBOL type,
                                               const std::vector<int>& segment_ends,
                                               const std::vector<int>& segment_widths)
    : ASMMDB_TYPE_PBLOCK(name, type) {
    // set_bounds takes the widths first, while this constructor takes the ends first. Both are
    // vectors of int, so the compiler will not notice if they are swapped.
    m_cff.set_bounds(segment_widths, segment_ends);
}

const ASMMDB_NSPACE_SET& ASMMDB_TYPE_PBLOCK_CFF::get_nspaces() const { return root().m_nspaces_cff; }

const ASMMDB_ITYPE_BBOUND& ASMMDB_TYPE_PBLOCK_CFF::get_bbound(IASMMDB::NSPACE_TYPE nspace) const {
    ASMMDB_CHECK(nspace == IASMMDB::CFF, "type == IASMMDB::CFF");
    return m_cff;
}

ASMMDB_TYPE_DPOS ASMMDB_TYPE_PBLOCK_CFF::get_bit_dpos(const ASMMDB_ITYPE_SECTOR& sector, const ASMMDB_ITYPE_ABIT& abit,
                                                      int) const {
    // Passing true refuses bits in segments without a place, for which add_cff stored an end of
    // -1.
    return chain_dpos(sector, abit, m_cff, "segment >= 0 && segment < (int)m_cff.get_nsegments()", true);
}

bool ASMMDB_TYPE_PBLOCK_CFF::is_dpos_within_block(const ASMMDB_ITYPE_SECTOR& sector, ASMMDB_TYPE_DPOS pos) const {
    // The space is tested first, because the sector's 1-D test reads the device bound of the
    // position's own space and would not notice that the block belongs to another one.
    return pos.get_nspace() == IASMMDB::CFF && sector.is_dpos_within_bound_1d(m_cff, pos);
}

ASMMDB_TYPE_PBLOCK_CFF_MCU::ASMMDB_TYPE_PBLOCK_CFF_MCU(ASMMDB_SYMBOL name, ASMMDB_SYMBOL type,
                                                       const std::vector<int>& cff_ends,
                                                       const std::vector<int>& cff_widths,
                                                       const std::vector<int>& mcu_ends,
                                                       const std::vector<int>& mcu_widths)
    : ASMMDB_TYPE_PBLOCK(name, type) {
    // Widths before ends, in both calls. The two chains may differ in their number of segments,
    // but within one chain both lists must be of equal length; add_mcu pads the widths to make
    // them so.
    m_cff.set_bounds(cff_widths, cff_ends);
    m_mcu.set_bounds(mcu_widths, mcu_ends);
}

const ASMMDB_NSPACE_SET& ASMMDB_TYPE_PBLOCK_CFF_MCU::get_nspaces() const { return root().m_nspaces_cff_mcu; }

const ASMMDB_ITYPE_BBOUND& ASMMDB_TYPE_PBLOCK_CFF_MCU::get_bbound(IASMMDB::NSPACE_TYPE nspace) const {
    if (nspace == IASMMDB::CFF) return m_cff;
    if (nspace == IASMMDB::MCU) return m_mcu;
    ASMMDB_FAIL("Should not reach here");
}

ASMMDB_TYPE_DPOS ASMMDB_TYPE_PBLOCK_CFF_MCU::get_bit_dpos(const ASMMDB_ITYPE_SECTOR& sector,
                                                          const ASMMDB_ITYPE_ABIT& abit, int) const {
    // get_bbound picks the chain by the bit's space and fails for anything but CFF and MCU, so the
    // segment number is checked against the right chain.
    return chain_dpos(sector, abit, get_bbound(abit.get_nspace()),
                      "segment >= 0 && segment < (int)bbound.get_nsegments()", false);
}

bool ASMMDB_TYPE_PBLOCK_CFF_MCU::is_dpos_within_block(const ASMMDB_ITYPE_SECTOR& sector, ASMMDB_TYPE_DPOS pos) const {
    if (pos.get_nspace() == IASMMDB::CFF) return sector.is_dpos_within_bound_1d(m_cff, pos);
    if (pos.get_nspace() == IASMMDB::MCU) return sector.is_dpos_within_bound_1d(m_mcu, pos);
    return false;
}

ASMMDB_TYPE_PBLOCK_OPTION::ASMMDB_TYPE_PBLOCK_OPTION(ASMMDB_SYMBOL name, ASMMDB_SYMBOL type, std::uint32_t width)
    : ASMMDB_TYPE_PBLOCK(name, type) {
    // One segment that starts at 0 and has the width of the type's option bits. The block has no
    // placement of its own, so two option blocks in one sector cover the same addresses.
    m_option.set_bounds_starts({int(width)}, {0});
}

const ASMMDB_NSPACE_SET& ASMMDB_TYPE_PBLOCK_OPTION::get_nspaces() const { return root().m_nspaces_option; }

const ASMMDB_ITYPE_BBOUND& ASMMDB_TYPE_PBLOCK_OPTION::get_bbound(IASMMDB::NSPACE_TYPE nspace) const {
    ASMMDB_CHECK(nspace == IASMMDB::OPTION, "type == IASMMDB::OPTION");
    return m_option;
}

ASMMDB_TYPE_DPOS ASMMDB_TYPE_PBLOCK_OPTION::get_bit_dpos(const ASMMDB_ITYPE_SECTOR& sector,
                                                         const ASMMDB_ITYPE_ABIT& abit, int) const {
    return chain_dpos(sector, abit, m_option, "segment >= 0 && segment < (int)m_option.get_nsegments()", false);
}

bool ASMMDB_TYPE_PBLOCK_OPTION::is_dpos_within_block(const ASMMDB_ITYPE_SECTOR& sector, ASMMDB_TYPE_DPOS pos) const {
    return pos.get_nspace() == IASMMDB::OPTION && sector.is_dpos_within_bound_1d(m_option, pos);
}

ASMMDB_TYPE_PBLOCK_IOCSR::ASMMDB_TYPE_PBLOCK_IOCSR(ASMMDB_SYMBOL name, ASMMDB_SYMBOL type,
                                                   const std::vector<int>& segment_starts,
                                                   const std::vector<int>& segment_widths,
                                                   const std::vector<int>& global_segments)
    : ASMMDB_TYPE_PBLOCK(name, type), m_global_segments(global_segments) {
    // An undefined type arrives here with no widths at all. The block is then kept as an empty
    // one, so that its uid and index exist, while its chain stays without segments.
    if (segment_widths.empty())
        m_empty = true;
    else
        m_iocsr.set_bounds_starts(segment_widths, segment_starts);
}

const ASMMDB_NSPACE_SET& ASMMDB_TYPE_PBLOCK_IOCSR::get_nspaces() const { return root().m_nspaces_iocsr; }

const ASMMDB_ITYPE_BBOUND& ASMMDB_TYPE_PBLOCK_IOCSR::get_bbound(IASMMDB::NSPACE_TYPE nspace) const {
    ASMMDB_CHECK(nspace == IASMMDB::IOCSR, "type == IASMMDB::IOCSR");
    return m_iocsr;
}

ASMMDB_TYPE_DPOS ASMMDB_TYPE_PBLOCK_IOCSR::get_bit_dpos(const ASMMDB_ITYPE_SECTOR& sector,
                                                        const ASMMDB_ITYPE_ABIT& abit, int) const {
    // The block's starts count from the beginning of a global segment and not of the whole chain,
    // so the device bound's subsections are needed to place the bit. The sector's bounds must be
    // there before this is called.
    return global_chain_dpos(sector, abit, m_iocsr, m_global_segments, IASMMDB::IOCSR, abit.get_nspace(),
                             "rdfsegment >= 0 && rdfsegment < (int)m_iocsr.get_nsegments()");
}

bool ASMMDB_TYPE_PBLOCK_IOCSR::is_dpos_within_block(const ASMMDB_ITYPE_SECTOR& sector, ASMMDB_TYPE_DPOS pos) const {
    return pos.get_nspace() == IASMMDB::IOCSR && sector.is_dpos_within_bound_1d(m_iocsr, pos);
}

ASMMDB_TYPE_PBLOCK_BEADBUS::ASMMDB_TYPE_PBLOCK_BEADBUS(ASMMDB_SYMBOL name, ASMMDB_SYMBOL type, const CHAIN& main,
                                                       const CHAIN& chain0, const CHAIN& chain1)
    : ASMMDB_TYPE_PBLOCK(name, type),
      m_global_segments(main.m_global_segments),
      m_global_segments0(chain0.m_global_segments),
      m_global_segments1(chain1.m_global_segments) {
    // With no widths in any of the three chains the type was undefined, and the block stays empty.
    // Past this point the main chain is required: additional chains without it are refused by the
    // next check.
    if (main.m_widths.empty() && chain0.m_widths.empty() && chain1.m_widths.empty()) {
        m_empty = true;
        return;
    }
    ASMMDB_CHECK(!main.m_widths.empty(), "segment_widths.size() > 0");
    m_beadbus.set_bounds_starts(main.m_widths, main.m_starts);
    // The additional chains come with ends already worked out by add_beadbus, since the third
    // chain's ends depend on the second's. The main chain needs only its starts and widths.
    if (!chain0.m_widths.empty()) m_beadbus0.set_bounds(chain0.m_widths, chain0.m_starts, chain0.m_ends);
    if (!chain1.m_widths.empty()) m_beadbus1.set_bounds(chain1.m_widths, chain1.m_starts, chain1.m_ends);
}

const ASMMDB_NSPACE_SET& ASMMDB_TYPE_PBLOCK_BEADBUS::get_nspaces() const {
    // The second chain decides alone: add_beadbus loads the types' widths for both additional
    // chains under one condition, the presence of starts for the second.
    return m_beadbus0.get_nsegments() > 0 ? root().m_nspaces_beadbus_ext : root().m_nspaces_beadbus;
}

const ASMMDB_ITYPE_BBOUND& ASMMDB_TYPE_PBLOCK_BEADBUS::get_bbound(IASMMDB::NSPACE_TYPE nspace) const {
    if (nspace == IASMMDB::BEADBUS) return m_beadbus;
    if (nspace == IASMMDB::BEADBUS2) return m_beadbus0;
    if (nspace == IASMMDB::BEADBUS3) return m_beadbus1;
    ASMMDB_FAIL("Should not reach here");
}

// Each chain has its own segments and its own list of global segments, but all three are measured
// against the BEADBUS device bound and give BEADBUS positions. The space of a position therefore
// does not tell which chain its bit came from.
ASMMDB_TYPE_DPOS ASMMDB_TYPE_PBLOCK_BEADBUS::get_bit_dpos(const ASMMDB_ITYPE_SECTOR& sector,
                                                          const ASMMDB_ITYPE_ABIT& abit, int) const {
    switch (abit.get_nspace()) {
        case IASMMDB::BEADBUS:
            return global_chain_dpos(sector, abit, m_beadbus, m_global_segments, IASMMDB::BEADBUS, IASMMDB::BEADBUS,
                                     "rdfsegment >= 0 && rdfsegment < (int)m_beadbus.get_nsegments()");
        case IASMMDB::BEADBUS2:
            return global_chain_dpos(sector, abit, m_beadbus0, m_global_segments0, IASMMDB::BEADBUS, IASMMDB::BEADBUS,
                                     "rdfsegment >= 0 && rdfsegment < (int)m_beadbus0.get_nsegments()");
        case IASMMDB::BEADBUS3:
            return global_chain_dpos(sector, abit, m_beadbus1, m_global_segments1, IASMMDB::BEADBUS, IASMMDB::BEADBUS,
                                     "rdfsegment >= 0 && rdfsegment < (int)m_beadbus1.get_nsegments()");
        default:
            ASMMDB_FAIL("Should not reach here");
    }
}

bool ASMMDB_TYPE_PBLOCK_BEADBUS::is_dpos_within_block(const ASMMDB_ITYPE_SECTOR& sector, ASMMDB_TYPE_DPOS pos) const {
    // Positions made by this class carry BEADBUS, also for bits of the additional chains, so the
    // other two bead-bus spaces need no test here. All three bounds are tried in turn for the same
    // reason.
    if (pos.get_nspace() != IASMMDB::BEADBUS) return false;
    return sector.is_dpos_within_bound_1d(m_beadbus, pos) || sector.is_dpos_within_bound_1d(m_beadbus0, pos) ||
           sector.is_dpos_within_bound_1d(m_beadbus1, pos);
}

const ASMMDB_NSPACE_SET& ASMMDB_TYPE_PBLOCK_BORROWED_CFF::get_nspaces() const { return root().m_nspaces_cff; }

const ASMMDB_ITYPE_BBOUND& ASMMDB_TYPE_PBLOCK_BORROWED_CFF::get_bbound(IASMMDB::NSPACE_TYPE nspace) const {
    ASMMDB_CHECK(nspace == IASMMDB::CFF, "type == IASMMDB::CFF");
    return m_cff;
}

ASMMDB_TYPE_DPOS ASMMDB_TYPE_PBLOCK_BORROWED_CFF::get_bit_dpos(const ASMMDB_ITYPE_SECTOR& sector,
                                                               const ASMMDB_ITYPE_ABIT&, int abit_index) const {
    // The bit's index selects the stored record and the bit itself is not looked at, so callers
    // have to pass the index. An index of -1 becomes the largest size_t and at() throws.
    return sector.get_dpos_1D(
        IASMMDB::CFF, std::uint32_t(m_bits.at(abit_index < 0 ? std::size_t(-1) : std::size_t(abit_index)).position));
}

void ASMMDB_TYPE_PBLOCK_BORROWED_CFF::add_borrowed_cff_bit(int index, ASMMDB_SYMBOL bit, std::int32_t position,
                                                           ASMMDB_SYMBOL first_tag, ASMMDB_SYMBOL second_tag) {
    // There is one slot for each bit of the block type, chosen by the bit's index. Adding the same
    // bit a second time replaces its earlier record.
    m_bits.at(index < 0 ? std::size_t(-1) : std::size_t(index)) =
        ASMMDB_BORROWED_CFF_BIT{bit, first_tag, position, second_tag};
}

// ---------------------------------------------------------------- statistics

void ASMMDB_TYPE_PBLOCKS_STATISTICS::MAX_VALUE::add(ASMMDB_SYMBOL uid, ASMMDB_SYMBOL type, std::int32_t value) {
    // The comparison is strict, so among equal values the first block added keeps its name in the
    // report.
    if (value > m_value) {
        m_uid = uid;
        m_type = type;
        m_value = value;
    }
}

void ASMMDB_TYPE_PBLOCKS_STATISTICS::MIN_VALUE::add(ASMMDB_SYMBOL uid, ASMMDB_SYMBOL type, std::int32_t value) {
    if (value < m_value) {
        m_uid = uid;
        m_type = type;
        m_value = value;
    }
}

void ASMMDB_TYPE_PBLOCKS_STATISTICS::add_cram(ASMMDB_SYMBOL uid, ASMMDB_SYMBOL type, std::int32_t bdata,
                                              std::int32_t badd) {
    ++n_cram;
    max_cram_bdata.add(uid, type, bdata);
    min_cram_bdata.add(uid, type, bdata);
    max_cram_badd.add(uid, type, badd);
    min_cram_badd.add(uid, type, badd);
}

// Called once for each segment end, so n_cff counts segments and not blocks. The bead-bus and
// IOCSR counts work the same way over their starts, while n_cram goes up once for each block.
void ASMMDB_TYPE_PBLOCKS_STATISTICS::add_cff(ASMMDB_SYMBOL uid, ASMMDB_SYMBOL type, std::int32_t end) {
    ++n_cff;
    max_cff.add(uid, type, end);
    min_cff.add(uid, type, end);
}

void ASMMDB_TYPE_PBLOCKS_STATISTICS::add_iocsr(ASMMDB_SYMBOL uid, ASMMDB_SYMBOL type, std::int32_t start) {
    ++n_iocsr;
    max_iocsr.add(uid, type, start);
    min_iocsr.add(uid, type, start);
}

void ASMMDB_TYPE_PBLOCKS_STATISTICS::add_beadbus(ASMMDB_SYMBOL uid, ASMMDB_SYMBOL type, std::int32_t start) {
    ++n_beadbus;
    max_beadbus.add(uid, type, start);
    min_beadbus.add(uid, type, start);
}

std::ostream& ASMMDB_TYPE_PBLOCKS_STATISTICS::write_debug(std::ostream& os) const {
    os << "n_cram = " << n_cram << "\n"
       << "n_cff  = " << n_cff << "\n"
       << "n_iocsr  = " << n_iocsr << "\n"
       << "n_beadbus  = " << n_beadbus << "\n";
    const VALUE* const values[] = {&min_cff,     &max_cff,        &min_iocsr,      &max_iocsr,     &min_beadbus,
                                   &max_beadbus, &min_cram_bdata, &max_cram_bdata, &min_cram_badd, &max_cram_badd};
    for (const VALUE* v : values)
        os << v->m_label << " = " << v->m_value << " ( uid = " << v->m_uid << " type = " << v->m_type << ")\n";
    return os;
}

// ---------------------------------------------------------------- the tables' room

namespace {

// The room this thread's ended tables gave back, most recent last.
struct PBLOCKS_ROOM_CACHE {
    // Pieces below a page come from the heap's own free lists anyway.
    static constexpr std::size_t k_MIN_BYTES = 4096;
    // Caps the bytes one thread keeps back, 8 MiB in total. A piece that would go beyond this is
    // freed at once.
    static constexpr std::size_t k_MAX_BYTES = std::size_t(8) << 20;
    struct ROOM {
        void* m_room;
        std::size_t m_bytes;
    };
    ~PBLOCKS_ROOM_CACHE();
    std::vector<ROOM> m_rooms;
    // The sum of the sizes in m_rooms, updated with every piece taken or given back. It stays at
    // or below k_MAX_BYTES, and the subtraction in asmmdb_pblocks_room_give needs that in order
    // not to wrap.
    std::size_t m_bytes = 0;
};

// Set when the thread's cache has ended: tables ended later (those of
// thread-local or static objects) free their room directly.
thread_local bool t_room_cache_ended = false;

PBLOCKS_ROOM_CACHE::~PBLOCKS_ROOM_CACHE() {
    // Tables destroyed later on this thread still give their room back; with the mark set they no
    // longer reach for a cache whose list is gone. Being a plain bool, the mark needs no
    // destruction itself and can still be read then.
    t_room_cache_ended = true;
    for (const ROOM& room : m_rooms) ::operator delete(room.m_room);
}

PBLOCKS_ROOM_CACHE& room_cache() {
    // Made at the thread's first use. Callers test t_room_cache_ended before coming here, because
    // a thread_local object must not be used once its destructor has run.
    thread_local PBLOCKS_ROOM_CACHE t_cache;
    return t_cache;
}

}  // namespace

void* asmmdb_pblocks_room_take(std::size_t bytes) {
    if (bytes >= PBLOCKS_ROOM_CACHE::k_MIN_BYTES && !t_room_cache_ended) {
        PBLOCKS_ROOM_CACHE& cache = room_cache();
        // A table grows its arrays through the same sizes as the one before it.
        for (std::size_t i = cache.m_rooms.size(); i-- > 0;) {
            // Only an exact match will do: a request for 8192 bytes does not take a 16384-byte
            // piece, because the owner later gives the room back under the size it asked for. The
            // search starts at the most recent piece.
            if (cache.m_rooms[i].m_bytes != bytes) continue;
            void* const room = cache.m_rooms[i].m_room;
            cache.m_rooms.erase(cache.m_rooms.begin() + std::ptrdiff_t(i));
            // Follows the removal from the list, so the count again equals the sum of the pieces
            // still held.
            cache.m_bytes -= bytes;
            return room;
        }
    }
    return ::operator new(bytes);
}

void asmmdb_pblocks_room_give(void* room, std::size_t bytes) noexcept {
    // A null pointer has no room to keep; listing it would hand null to a later request of the
    // same size.
    if (room == nullptr) return;
    if (bytes >= PBLOCKS_ROOM_CACHE::k_MIN_BYTES && !t_room_cache_ended) {
        PBLOCKS_ROOM_CACHE& cache = room_cache();
        // Written as a subtraction so that a huge size cannot overflow a sum. With 6 MiB held, a 2
        // MiB piece is still kept, while a 3 MiB one goes straight to the heap.
        if (bytes <= PBLOCKS_ROOM_CACHE::k_MAX_BYTES - cache.m_bytes) {
            // Noting the piece may itself need memory. The function is noexcept and runs while
            // tables are being destroyed, so a bad_alloc leaving it would end the process. The
            // byte count goes up only after the push has succeeded.
            try {
                cache.m_rooms.push_back(PBLOCKS_ROOM_CACHE::ROOM{room, bytes});
                cache.m_bytes += bytes;
                return;
            } catch (const std::bad_alloc&) {
                // No room to note it in: freed below.
            }
        }
    }
    ::operator delete(room);
}

// ---------------------------------------------------------------- the table

void ASMMDB_PBLOCK_NAMES::grow() {
    // The sizes are 16, 32, 64 and so on. They have to stay powers of two, since m_mask, the size
    // less one, replaces a division when a slot is chosen.
    std::size_t const nslots = m_slots.empty() ? 16 : 2 * m_slots.size();
    ASMMDB_PBLOCKS_VECTOR<SLOT> old(nslots, SLOT{k_FREE, -1});
    // After the swap `old` holds the previous entries and the member the fresh, free slots. The
    // new array was allocated before this, so running out of memory leaves the old map whole.
    old.swap(m_slots);
    m_mask = std::uint32_t(nslots - 1);
    for (const SLOT& entry : old) {
        if (entry.m_key == k_FREE) continue;
        // An entry's home depends on the mask, so the mask has to be updated before this loop and
        // no entry can keep its old slot. From its home an entry moves on to the next free slot,
        // wrapping around: after slot 31 of 32 comes slot 0. Half the slots or more are free here,
        // so the walk ends.
        std::uint32_t slot = home(entry.m_key);
        while (m_slots[slot].m_key != k_FREE) slot = (slot + 1) & m_mask;
        m_slots[slot] = entry;
    }
}

namespace {

// The process's count of limited warnings, shared by every table.
int& limited_warnings() {
    // A function-local static keeps one count for the whole process: warnings from one table use
    // up the allowance of the next until reset_limited_warnings is called.
    static int s_count = 0;
    return s_count;
}

}  // namespace

// The setting is read once for each table, so changing it later does not affect tables that
// already exist.
ASMMDB_TYPE_PBLOCKS::ASMMDB_TYPE_PBLOCKS() : m_debug_undefined(cfg_is_on("asm_debug_undefined_pblocks", false)) {}

ASMMDB_TYPE_PBLOCKS::~ASMMDB_TYPE_PBLOCKS() {
    m_pblocks.clear();  // in index order, before the pool's chunks go
}

// The CRAM blocks hold a raw pointer to the table's places. Those live on the heap behind
// m_places, so a move hands them over at the same address and the blocks' pointers stay good.
ASMMDB_TYPE_PBLOCKS::ASMMDB_TYPE_PBLOCKS(ASMMDB_TYPE_PBLOCKS&&) noexcept = default;
ASMMDB_TYPE_PBLOCKS& ASMMDB_TYPE_PBLOCKS::operator=(ASMMDB_TYPE_PBLOCKS&&) noexcept = default;

void ASMMDB_TYPE_PBLOCKS::print_limited_warning_message(const std::string& text) const {
    int& count = limited_warnings();
    // The count is compared before it goes up, so with a limit of 10 the counts 0 to 10 each print
    // a message. With the debug setting on, the limit no longer applies. A text that is not
    // printed is not counted.
    if (count <= m_warning_limit || m_debug_undefined) {
        asmmdb_get_iasmmdb()->get_debug_med() << text << "\n";
        ++count;
    }
}

void ASMMDB_TYPE_PBLOCKS::reset_limited_warnings() { limited_warnings() = 0; }

std::vector<int> ASMMDB_TYPE_PBLOCKS::get_index(ASMMDB_SYMBOL uid) const {
    int const named = get_named_index(uid);
    // A uid in the table's own name map has exactly one block, and the plan is not asked.
    // Otherwise the plan may list several blocks for the uid, or none, in which case the result is
    // an empty list.
    if (named != -1) return {named};
    ASMMDB_CHECK(m_device != nullptr && m_device->get_plan() != nullptr, "m_device != NULL");
    return m_device->get_plan()->get_block_index(uid);
}

const ASMMDB_ITYPE_PBLOCK* ASMMDB_TYPE_PBLOCKS::get(int index) const {
    // A negative index becomes the largest size_t, so at() throws for it just as it does for one
    // past the end.
    return m_pblocks.at(index < 0 ? std::size_t(-1) : std::size_t(index));
}

ASMMDB_TYPE_PBLOCK& ASMMDB_TYPE_PBLOCKS::get_settable(int index) {
    return *m_pblocks.at(index < 0 ? std::size_t(-1) : std::size_t(index));
}

namespace {

// A position's (data, address) in the model's sector, worked out once per
// scan and only when a CRAM block asks for it: it is what every such block's
// is_dpos_within_block would work out again.
class GRID_PLACE {
  public:
    GRID_PLACE(const ASMMDB_TYPE_SECTOR& sector, ASMMDB_TYPE_DPOS pos) : m_sector(sector), m_pos(pos) {}

    // Whether a CRAM block can hold the position at all (its spaces are CRAM
    // and HIPI; the all-ones offset is no place).
    bool is_grid() const {
        // Needed before convert is called: the all-ones offset would otherwise go through the
        // division like any other number and come out as ordinary coordinates.
        IASMMDB::NSPACE_TYPE const nspace = m_pos.get_nspace();
        return (nspace == IASMMDB::CRAM || nspace == IASMMDB::HIPI) && m_pos.get_offset() != 0xFFFFFFFFu;
    }
    // The position's (data, address) in the sector (for a position is_grid takes).
    void convert(std::uint32_t& data, std::uint32_t& add) const {
        // Filled through locals, so the sector's call is never handed the address of the caller's
        // variables.
        std::uint32_t d = 0, a = 0;
        m_sector.convert_offset_to_2d(m_pos.get_nspace(), m_pos.get_offset(), d, a);
        data = d;
        add = a;
    }

  private:
    const ASMMDB_TYPE_SECTOR& m_sector;
    ASMMDB_TYPE_DPOS m_pos;
};

}  // namespace

namespace {

// The first of places [begin, end) holding (data, add), else end: the test
// of GRID_PLACE on each, start <= x < end in 32-bit arithmetic.
std::size_t first_inside(const ASMMDB_PBLOCK_PLACE* places, std::size_t begin, std::size_t end, std::uint32_t data,
                         std::uint32_t add) {
#ifdef __SSE2__
    // One place is one vector (data start, data end, address start, address
    // end); with the sign bits flipped a signed compare orders them as
    // unsigned, and the place holds the point when exactly its two ends are
    // above it.
    __m128i const bias = _mm_set1_epi32(std::int32_t(0x80000000u));
    // The macro lists its lanes from high to low, so lanes 0 and 1 hold the data coordinate and
    // lanes 2 and 3 the address. That lines the point up with the start and end pairs of a place.
    __m128i const point = _mm_xor_si128(
        _mm_set_epi32(std::int32_t(add), std::int32_t(add), std::int32_t(data), std::int32_t(data)), bias);
    for (std::size_t i = begin; i < end; ++i) {
        // An unaligned load, since the places need no 16-byte alignment. The cast requires a place
        // to be exactly four 32-bit fields, in the order place_of fills them.
        __m128i const place = _mm_xor_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(&places[i])), bias);
        // 0xA is binary 1010: the ends in lanes 1 and 3 are above the point and the starts in
        // lanes 0 and 2 are not. For data 40 to 48 and address 10 to 20, the point (40, 19) gives
        // 0xA. The point (48, 19) gives 0x8, since 48 is not above 48, so the exclusive end is
        // kept.
        if (_mm_movemask_ps(_mm_castsi128_ps(_mm_cmpgt_epi32(place, point))) == 0xA) return i;
    }
    return end;
#else
    for (std::size_t i = begin; i < end; ++i) {
        const ASMMDB_PBLOCK_PLACE& place = places[i];
        // The same half-open test as in the vector version; the two have to agree, or a lookup
        // would answer differently depending on how the program was built.
        if (place.m_data_start <= data && data < place.m_data_end && place.m_add_start <= add && add < place.m_add_end)
            return i;
    }
    return end;
#endif
}

}  // namespace

std::uint32_t ASMMDB_TYPE_PBLOCKS::get_pblock_index(const ASMMDB_ITYPE_SECTOR& sector, ASMMDB_TYPE_DPOS pos) const {
    // The scan stays linear; in the model's own sector its CRAM blocks are
    // tested directly against the position's place.
    if (const ASMMDB_TYPE_SECTOR* const model_sector = exactly<ASMMDB_TYPE_SECTOR>(sector)) {
        // The CRAM blocks' places are read from the table's copy, side by
        // side; the position's (data, address) is worked out at the first
        // CRAM block met, as that block's own test would.
        GRID_PLACE place(*model_sector, pos);
        // When this is false no CRAM block can hold the position, so the runs below are stepped
        // over without converting it. Blocks of other kinds are still asked.
        bool const grid = place.is_grid();
        // Null only while nothing has been appended, and then the loop has no blocks to visit. For
        // spaces other than CRAM the HIPI list is picked, but it is read only if `grid` is true,
        // that is for HIPI.
        const ASMMDB_PBLOCK_PLACE* const places =
            m_places == nullptr ? nullptr
                                : (pos.get_nspace() == IASMMDB::CRAM ? m_places->m_cram : m_places->m_hipi).data();
        std::size_t const count = m_pblocks.size();
        // The indexes of the blocks that are not of the CRAM kind, in ascending order because
        // append adds them as the table grows. The loop walks this list and the blocks side by
        // side.
        const std::uint32_t* const others = m_other_kinds.data();
        std::size_t const nothers = m_other_kinds.size();
        bool known = false;
        std::uint32_t data = 0, add = 0;
        // With six blocks of which 2 and 3 are of other kinds, the loop searches places 0 and 1,
        // asks block 2, finds an empty run, asks block 3, and then searches places 4 and 5. The
        // blocks are thus tested in index order, and the lowest index wins when several hold the
        // position.
        for (std::size_t i = 0, o = 0; i < count;) {
            // A run of CRAM blocks up to the next block of another kind: no
            // call inside, the place stays in registers, one branch a block.
            std::size_t const run_end = o < nothers ? others[o] : count;
            if (i < run_end && grid) {
                // The conversion fails for a space without widths, so it waits until a CRAM block
                // is really met. A table without such blocks never triggers that failure.
                if (!known) {
                    place.convert(data, add);
                    known = true;
                }
                std::size_t const hit = first_inside(places, i, run_end, data, add);
                if (hit != run_end) return std::uint32_t(hit);
            }
            i = run_end;
            // The last run reached the end of the table, so there is no block of another kind left
            // to ask at this index.
            if (i == count) break;
            if (m_pblocks[i]->is_dpos_within_block(sector, pos)) return std::uint32_t(i);
            ++i;
            ++o;
        }
        // All ones means that no block holds the position; get_bitname_dpos tests for this same
        // value.
        return ~std::uint32_t(0);
    }
    // A sector of another class may convert offsets in its own way, so each block is asked through
    // the interface. The order, and with it the winner, is the same as above.
    for (std::size_t i = 0; i < m_pblocks.size(); ++i)
        if (m_pblocks[i]->is_dpos_within_block(sector, pos)) return std::uint32_t(i);
    return ~std::uint32_t(0);
}

// Flattened: the positions of a CRAM block's bits are worked out inline.
[[gnu::flatten]] ASMMDB_SYMBOL ASMMDB_TYPE_PBLOCKS::get_bitname_dpos(const ASMMDB_ITYPE_SECTOR& sector,
                                                                     ASMMDB_TYPE_DPOS pos) const {
    std::uint32_t const index = get_pblock_index(sector, pos);
    // A position outside every block is a normal case and gives a null symbol. A block found there
    // whose type is unknown is not, and fails below.
    if (index == ~std::uint32_t(0)) return ASMMDB_SYMBOL();
    const ASMMDB_TYPE_PBLOCK& pblock = *m_pblocks[index];
    const ASMMDB_ITYPE_BLOCK* block = find_type(pblock.get_type());
    ASMMDB_CHECK(block != nullptr, "block_type !=NULL");
    const ASMMDB_ITYPE_ABITS& abits = block->get_abits_type();
    // A CRAM block of the model's sector works out its bits' positions inline,
    // by the block's own arithmetic on the sector's limits and steps (a bit
    // outside them takes the general path, which refuses it).
    const ASMMDB_TYPE_SECTOR* const model_sector = exactly<ASMMDB_TYPE_SECTOR>(sector);
    const ASMMDB_TYPE_PBLOCK_CRAM* const cram = exactly<ASMMDB_TYPE_PBLOCK_CRAM>(pblock);
    const ASMMDB_TYPE_ABITS* const model_abits = exactly<ASMMDB_TYPE_ABITS>(abits);
    if (model_sector != nullptr && cram != nullptr && model_abits != nullptr) {
        // There is no index from positions to bits, so the bits' positions are computed one by one
        // and compared with the one searched for. The packed m_value holds the space along with
        // the offset, so one comparison covers both.
        for (int k = 0; k < model_abits->get_nindex(); ++k) {
            const ASMMDB_TYPE_ABIT& abit = model_abits->get(k);
            // The space is compared first and not only for speed: get_bit_dpos refuses a bit whose
            // space the block lacks, and that would end the search with a failure instead of
            // moving on to the next bit.
            if (abit.get_nspace() == pos.get_nspace() &&
                cram->get_bit_dpos(*model_sector, abit, k).m_value == pos.m_value)
                return abit.get_name();
        }
        // The block covers the position but none of its type's bits lies there, which gives the
        // same null symbol as a position outside every block.
        return ASMMDB_SYMBOL();
    }
    for (int k = 0; k < abits.get_nindex(); ++k) {
        const ASMMDB_ITYPE_ABIT& abit = abits.get(k);
        if (abit.get_nspace() == pos.get_nspace() && pblock.get_bit_dpos(sector, abit, -1).m_value == pos.m_value)
            return abit.get_name();
    }
    return ASMMDB_SYMBOL();
}

void ASMMDB_TYPE_PBLOCKS::set_device(const ASMMDB_ITYPE_DEVICE* device) {
    m_device = device;
    ASMMDB_ITYPE_FACTORY* const factory = device->get_type_factory();
    // The model's device keeps the factory it was made with.
    m_fixed_factory = exactly<ASMMDB_TYPE_DEVICE>(*device) != nullptr ? factory : nullptr;
    // Only in this family is a uid taken to name one block. Elsewhere the name map stays unused
    // and get_index goes to the plan. Nothing here switches the flag back on, and check_append
    // reads it at each add, so the device has to be set before the first block.
    if (factory->get_family() != factory->get_symbols()->find("wyvernel")) m_unique_names = false;
}

const ASMMDB_ITYPE_FACTORY* ASMMDB_TYPE_PBLOCKS::type_factory() const {
    return m_fixed_factory != nullptr ? m_fixed_factory : m_device->get_type_factory();
}

const ASMMDB_ITYPE_BLOCK* ASMMDB_TYPE_PBLOCKS::look_up_type(ASMMDB_SYMBOL type) const {
    // The block types come from the device's factory: a table not yet bound
    // to a device has none to look in.
    ASMMDB_CHECK(m_device != nullptr, "m_device != NULL");
    // Adds come in runs of one type: the last type found answers again
    // (a factory never replaces a type it holds).
    const ASMMDB_ITYPE_FACTORY* const factory = type_factory();
    // Both the name and the factory must match: after the table is bound to a device with another
    // factory, the remembered type would belong to the old one.
    if (type == m_found_type_name && factory == m_found_type_factory) return m_found_type;
    const ASMMDB_ITYPE_BLOCK* const block = factory->get_block_types()->get_by_name(type);
    // A failed lookup is not remembered, so a type that is added to the factory later is found at
    // the next try.
    if (block != nullptr) {
        m_found_type_name = type;
        m_found_type_factory = factory;
        m_found_type = block;
    }
    return block;
}

const ASMMDB_ITYPE_BBOUND& ASMMDB_TYPE_PBLOCKS::type_bound(const ASMMDB_ITYPE_BLOCK& block,
                                                           IASMMDB::NSPACE_TYPE nspace) const {
    return block.get_abits_type().get_bbounds().get_bbound(nspace);
}

std::string ASMMDB_TYPE_PBLOCKS::name_of(ASMMDB_SYMBOL symbol) const {
    return m_device->get_type_factory()->get_symbols()->get_name(symbol, "/");
}

void ASMMDB_TYPE_PBLOCKS::warn(const char* prefix, ASMMDB_SYMBOL type, ASMMDB_SYMBOL uid) const {
    print_limited_warning_message(std::string(prefix) + name_of(type) + ":" + name_of(uid));
}

// Inline in add_cram, its only caller.
[[gnu::always_inline]] inline ASMMDB_TYPE_PBLOCK_CRAM* ASMMDB_TYPE_PBLOCKS::make_cram(
    ASMMDB_SYMBOL uid, ASMMDB_SYMBOL type, std::uint32_t data_start, std::uint32_t add_start,
    std::uint32_t cram_data_width, std::uint32_t cram_add_width, std::uint32_t hipi_data_width,
    std::uint32_t hipi_add_width, bool spare_row) {
    // Blocks are placed in chunks that never move once made; the table and its callers hold plain
    // pointers to the blocks. A full chunk is followed by a larger one and is not itself
    // reallocated.
    if (m_cram_chunks.empty() || m_cram_chunk_used == m_cram_chunk_size) [[unlikely]] {
        // The chunk sizes double from 16 up to 4096 blocks, which the ninth chunk reaches; later
        // ones stay at that size.
        std::size_t const size = m_cram_chunk_size == 0 ? 16 : std::min<std::size_t>(2 * m_cram_chunk_size, 4096);
        // Done before the room is taken. With the capacity there, the emplace_back below has
        // nothing left to allocate, so it cannot throw and lose the piece it was just handed.
        m_cram_chunks.reserve(m_cram_chunks.size() + 1);
        m_cram_chunks.emplace_back(static_cast<CRAM_ROOM*>(asmmdb_pblocks_room_take(size * sizeof(CRAM_ROOM))),
                                   CHUNK_GIVER{size});
        m_cram_chunk_size = size;
        m_cram_chunk_used = 0;
    }
    // Constructed in place inside the chunk, so the memory belongs to the chunk and the block's
    // end must only run its destructor.
    auto* const pblock = new (m_cram_chunks.back()[m_cram_chunk_used].m_bytes) ASMMDB_TYPE_PBLOCK_CRAM(
        uid, type, data_start, add_start, cram_data_width, cram_add_width, hipi_data_width, hipi_add_width, spare_row);
    // Counted only after the constructor has returned; if it throws, the slot is used again for
    // the next block.
    ++m_cram_chunk_used;
    // Records that the memory was not obtained by a `new` of its own. A block from a chunk must
    // not be passed to delete.
    pblock->m_pooled = true;
    return pblock;
}

[[gnu::always_inline]] inline void ASMMDB_TYPE_PBLOCKS::check_append(ASMMDB_SYMBOL uid) {
    // A closed table takes no more blocks: ASMMDB_TYPE_SECTOR::close has by then checked the
    // bounds of those it holds.
    ASMMDB_CHECK_IN("ddb/asmmdb/asmmdb_type_factory", !m_closed, "!m_closed");
    if (m_unique_names) {
        // The index stored is the one the block is about to get, so the caller has to push the
        // block before any other is checked. A uid already in the map is refused, since it could
        // then stand for two blocks.
        bool const fresh = m_index.insert(uid.get_index(), int(m_pblocks.size()));
        ASMMDB_CHECK_IN("ddb/asmmdb/asmmdb_type_factory", fresh, "Illegal Usage");
    }
    // The CRAM places' copy: an entry per block, kept by the CRAM blocks.
    if (m_places == nullptr) [[unlikely]]
        m_places = std::make_unique<ASMMDB_PBLOCK_PLACES>();
}

[[gnu::always_inline]] inline const ASMMDB_ITYPE_BLOCK* ASMMDB_TYPE_PBLOCKS::kept_type(
    const ASMMDB_ITYPE_BLOCK* block_type) {
    if (block_type == nullptr) return nullptr;
    // Only types of one factory are kept: the first the table's adds used.
    const ASMMDB_ITYPE_FACTORY* const factory = type_factory();
    // The first type that is found decides which factory the table's kept types belong to, so
    // get_kept_type needs to compare only one factory for the whole table.
    if (m_kept_types_factory == nullptr) m_kept_types_factory = factory;
    // A type from another factory is stored as null. Nothing is lost by this: pblock_dpos_bitname
    // then looks the type up by its name.
    return factory == m_kept_types_factory ? block_type : nullptr;
}

// Inline in add_cram: a CRAM block's name and kind are known without a call.
[[gnu::always_inline]] inline void ASMMDB_TYPE_PBLOCKS::append_cram(ASMMDB_TYPE_PBLOCK_CRAM* cram,
                                                                    const ASMMDB_ITYPE_BLOCK* block_type) {
    // The block has an owner from the first line on, so it is released if the check below refuses
    // it.
    std::unique_ptr<ASMMDB_TYPE_PBLOCK, ASMMDB_TYPE_PBLOCK::DELETER> owned(cram);
    // Runs before any of the parallel arrays grows, so a block that is refused leaves no half-made
    // entry. It also creates m_places, which the next lines use.
    check_append(cram->m_name);
    m_places->m_cram.push_back(place_of(cram->m_cram));
    m_places->m_hipi.push_back(place_of(cram->m_hipi));
    cram->m_places = m_places.get();
    // The block's index equals the current size, so this has to come before the push at the end.
    // It lets addto_sof_offset find the block's entry in the places.
    cram->m_place_index = std::uint32_t(m_pblocks.size());
    // The places, the kind marks, the kept types and the blocks are all indexed by the same
    // number. Each append must therefore add exactly one entry to every one of them.
    m_cram_kinds.push_back(true);
    m_kept_types.push_back(kept_type(block_type));
    m_pblocks.push_back(owned);
}

void ASMMDB_TYPE_PBLOCKS::append(ASMMDB_TYPE_PBLOCK* pblock, const ASMMDB_ITYPE_BLOCK* block_type) {
    // CRAM blocks are known by their mark and not by a cast, so any caller of append may pass one
    // and still get its places filled in.
    if (pblock->is_cram_kind()) return append_cram(static_cast<ASMMDB_TYPE_PBLOCK_CRAM*>(pblock), block_type);
    std::unique_ptr<ASMMDB_TYPE_PBLOCK, ASMMDB_TYPE_PBLOCK::DELETER> owned(pblock);
    check_append(pblock->get_name());
    // Default places only keep the two arrays in step with the block indexes. get_pblock_index
    // does not read them, because the block's index goes on the list of other kinds.
    m_places->m_cram.push_back(ASMMDB_PBLOCK_PLACE());
    m_places->m_hipi.push_back(ASMMDB_PBLOCK_PLACE());
    // Taken from the size before the push, so it is this block's index. The list stays in
    // ascending order by itself, which the search in get_pblock_index relies on.
    m_other_kinds.push_back(std::uint32_t(m_pblocks.size()));
    m_cram_kinds.push_back(false);
    m_kept_types.push_back(kept_type(block_type));
    m_pblocks.push_back(owned);
}

namespace {

// The HIPI widths of a type, 0 and 0 when its bounds do not list HIPI.
std::pair<std::uint32_t, std::uint32_t> hipi_widths(const ASMMDB_ITYPE_BBOUNDS& bounds) {
    // The set is asked first, so get_bbound is called only for a space the type really lists.
    if (bounds.get_nspaces().count(IASMMDB::HIPI) == 0) return {0, 0};
    const ASMMDB_ITYPE_BBOUND& hipi = bounds.get_bbound(IASMMDB::HIPI);
    return {hipi.get_data_width(), hipi.get_add_width()};
}

std::vector<int> segment_widths(const ASMMDB_ITYPE_BBOUND& bound) {
    std::vector<int> widths;
    for (int i = 0; i < bound.get_nsegments(); ++i) widths.push_back(bound.get_segment_widths(unsigned(i)));
    return widths;
}

}  // namespace

void ASMMDB_TYPE_PBLOCKS::add_cram(ASMMDB_SYMBOL uid, ASMMDB_SYMBOL type, std::int32_t data_start,
                                   std::int32_t add_start, std::int32_t spare) {
    // Counted before the type is looked up, so blocks of an undefined type and blocks that end up
    // not being added are in the statistics too.
    m_statistics.add_cram(uid, type, data_start, add_start);
    const ASMMDB_ITYPE_BLOCK* block = find_type(type);
    if (block == nullptr) {
        warn("WARNING: Undefined CRAM", type, uid);
        // An undefined type still gets a block, with zero widths and so marked empty. Its uid is
        // found by name and it takes an index, but it holds no position and adds nothing to the
        // bounds.
        append_cram(make_cram(uid, type, std::uint32_t(data_start), std::uint32_t(add_start), 0, 0, 0, 0, false),
                    nullptr);
        return;
    }
    std::uint32_t dw = 0, aw = 0, hdw = 0, haw = 0;
    const ASMMDB_TYPE_BLOCK* const model_block = exactly<ASMMDB_TYPE_BLOCK>(*block);
    const ASMMDB_TYPE_BBOUNDS* const model_bounds =
        model_block != nullptr ? exactly<ASMMDB_TYPE_BBOUNDS>(model_block->m_abits.get_bbounds()) : nullptr;
    const ASMMDB_TYPE_BBOUND* const model_cram =
        model_bounds != nullptr ? &model_bounds->m_bbounds.at(IASMMDB::CRAM) : nullptr;
    // A CRAM bound that is not 2-D leaves this shortcut and goes through the interface's getters
    // below, whose answer or refusal then applies.
    if (model_cram != nullptr && model_cram->m_size == 2) {
        // The model's own type, read directly: what the interface's getters
        // give for a 2-D CRAM bound (the HIPI one when listed and 2-D too).
        dw = model_cram->m_data_width;
        aw = model_cram->m_add_width;
        // A known type without a CRAM area adds no block at all and gives no warning, unlike an
        // undefined type. No index is used up for it.
        if (zero(dw, aw)) return;
        // An unlisted HIPI space has no widths (as hipi_widths gives it).
        const ASMMDB_TYPE_BBOUND& hipi = model_bounds->m_bbounds.at(IASMMDB::HIPI);
        if (model_bounds->m_nspaces.count(IASMMDB::HIPI) != 0) {
            if (hipi.m_size == 2) {
                hdw = hipi.m_data_width;
                haw = hipi.m_add_width;
            } else {
                std::tie(hdw, haw) = hipi_widths(*model_bounds);
            }
        }
    } else {
        const ASMMDB_ITYPE_BBOUNDS& bounds = block->get_abits_type().get_bbounds();
        const ASMMDB_ITYPE_BBOUND& cram = bounds.get_bbound(IASMMDB::CRAM);
        dw = cram.get_data_width();
        aw = cram.get_add_width();
        if (zero(dw, aw)) return;
        std::tie(hdw, haw) = hipi_widths(bounds);
    }
    // Only the value 1 marks a spare row; any other number, negative ones included, means an
    // ordinary block. The type is handed on so that later lookups of the block's bits need no
    // search by name.
    append_cram(make_cram(uid, type, std::uint32_t(data_start), std::uint32_t(add_start), dw, aw, hdw, haw, spare == 1),
                block);
}

void ASMMDB_TYPE_PBLOCKS::add_eram(ASMMDB_SYMBOL uid, ASMMDB_SYMBOL type, std::int32_t cram_data_start,
                                   std::int32_t cram_add_start, std::int32_t eram_data_start,
                                   std::int32_t eram_add_start, std::int32_t spare) {
    m_statistics.add_cram(uid, type, cram_data_start, cram_add_start);
    const ASMMDB_ITYPE_BLOCK* block = find_type(type);
    if (block == nullptr) return;  // silent, unlike the other kinds
    const ASMMDB_ITYPE_BBOUNDS& bounds = block->get_abits_type().get_bbounds();
    const ASMMDB_ITYPE_BBOUND& cram = bounds.get_bbound(IASMMDB::CRAM);
    const ASMMDB_ITYPE_BBOUND& eram = bounds.get_bbound(IASMMDB::ERAM);
    std::uint32_t const cdw = cram.get_data_width(), caw = cram.get_add_width();
    std::uint32_t const edw = eram.get_data_width(), eaw = eram.get_add_width();
    auto const [hdw, haw] = hipi_widths(bounds);
    // Only the CRAM widths keep the block out. One with a CRAM area and a zero ERAM side is
    // appended and marked empty by its constructor.
    if (zero(cdw, caw)) return;
    append(new ASMMDB_TYPE_PBLOCK_CRAM_ERAM(uid, type, std::uint32_t(cram_data_start), std::uint32_t(cram_add_start),
                                            cdw, caw, std::uint32_t(eram_data_start), std::uint32_t(eram_add_start),
                                            edw, eaw, hdw, haw, spare == 1));
}

namespace {

// The result and `made` together tell three cases apart: false with an empty block for an unknown
// type, true with a block for a known one, and true with null when the type has no area in this
// space. The caller owns the block.
template <typename KIND>
bool add_grid(ASMMDB_TYPE_PBLOCKS& table, const ASMMDB_ITYPE_BLOCK* block, IASMMDB::NSPACE_TYPE nspace,
              ASMMDB_SYMBOL uid, ASMMDB_SYMBOL type, std::int32_t data_start, std::int32_t add_start,
              std::int32_t spare, bool need_defined, KIND** made) {
    // With `need_defined` a type that exists but does not list the space is treated like an
    // undefined one, with a warning and an empty block. ERAM passes false, so such a type goes on
    // to get_bbound instead.
    bool const known = block != nullptr && (!need_defined || block->get_abits_type().get_bbounds().is_defined(nspace));
    if (!known) {
        *made = new KIND(uid, type, std::uint32_t(data_start), std::uint32_t(add_start), 0, 0, false);
        return false;
    }
    const ASMMDB_ITYPE_BBOUND& bound = block->get_abits_type().get_bbounds().get_bbound(nspace);
    std::uint32_t const dw = bound.get_data_width(), aw = bound.get_add_width();
    *made = zero(dw, aw) ? nullptr
                         : new KIND(uid, type, std::uint32_t(data_start), std::uint32_t(add_start), dw, aw, spare == 1);
    (void)table;
    return true;
}

}  // namespace

// Expands inside a member function and uses its parameters by name, so the calling method has to
// call them uid, type, data_start, add_start and spare. The warning comes before the append, and
// nothing is appended when the type has no area.
#define ASMMDB_ADD_GRID(KIND, NSPACE, PREFIX, NEED_DEFINED)                                                          \
    do {                                                                                                             \
        KIND* made = nullptr;                                                                                        \
        if (!add_grid(*this, find_type(type), NSPACE, uid, type, data_start, add_start, spare, NEED_DEFINED, &made)) \
            warn(PREFIX, type, uid);                                                                                 \
        if (made != nullptr) append(made);                                                                           \
    } while (false)

void ASMMDB_TYPE_PBLOCKS::add_eram(ASMMDB_SYMBOL uid, ASMMDB_SYMBOL type, std::int32_t data_start,
                                   std::int32_t add_start, std::int32_t spare) {
    ASMMDB_ADD_GRID(ASMMDB_TYPE_PBLOCK_ERAM, IASMMDB::ERAM, "WARNING: Undefined ERAM", false);
}

void ASMMDB_TYPE_PBLOCKS::add_plmm(ASMMDB_SYMBOL uid, ASMMDB_SYMBOL type, std::int32_t data_start,
                                   std::int32_t add_start, std::int32_t spare) {
    ASMMDB_ADD_GRID(ASMMDB_TYPE_PBLOCK_PLMM, IASMMDB::PLMM, "WARNING: Undefined PLMM ", true);
}

void ASMMDB_TYPE_PBLOCKS::add_plmm2(ASMMDB_SYMBOL uid, ASMMDB_SYMBOL type, std::int32_t data_start,
                                    std::int32_t add_start, std::int32_t spare) {
    ASMMDB_ADD_GRID(ASMMDB_TYPE_PBLOCK_PLMM2, IASMMDB::PLMM2, "WARNING: Undefined PLMM2 ", true);
}

void ASMMDB_TYPE_PBLOCKS::add_mmr(ASMMDB_SYMBOL uid, ASMMDB_SYMBOL type, std::int32_t data_start,
                                  std::int32_t add_start, std::int32_t spare) {
    ASMMDB_ADD_GRID(ASMMDB_TYPE_PBLOCK_MMR, IASMMDB::MMR, "WARNING: Undefined MMR ", true);
}

#undef ASMMDB_ADD_GRID

// The ends are taken by value because the list may be padded below without touching the caller's.
void ASMMDB_TYPE_PBLOCKS::add_cff(ASMMDB_SYMBOL uid, ASMMDB_SYMBOL type, std::vector<int> ends) {
    for (int end : ends) m_statistics.add_cff(uid, type, end);
    const ASMMDB_ITYPE_BLOCK* block = find_type(type);
    // Unlike CRAM, a CFF block of an undefined type is not added, so its uid stays unknown to the
    // table. Its ends have been counted in the statistics all the same.
    if (block == nullptr) {
        warn("WARNING: Undefined CFF ", type, uid);
        return;
    }
    ASMMDB_CHECK(!ends.empty(), "segment_ends.size() > 0");
    const ASMMDB_ITYPE_BBOUND& bound = type_bound(*block, IASMMDB::CFF);
    int const n = bound.get_nsegments();
    if (n == 0)
        ASMMDB_FAIL(ZOLTRA::fmt_sprintf("No segments specified in functional rba\nuid = %s type = %s\n", name_of(uid),
                                        name_of(type))
                        .c_str());
    // The description may leave out trailing segments, but only those of zero width. For widths 32
    // and 0 and the single end 500, the list becomes 500 and -1; for widths 32 and 8 the second
    // end is really missing and the add fails.
    while (int(ends.size()) < n) {
        if (bound.get_segment_widths(unsigned(ends.size())) != 0)
            ASMMDB_FAIL(ZOLTRA::fmt_sprintf("Segments Widths do not match Ends (func rba not compatible with "
                                            "attributes.xml)\nuid = %s type = %s\nfunc rba size = %d full chip size = "
                                            "%d\n",
                                            name_of(uid), name_of(type), n, int(ends.size()))
                            .c_str());
        ends.push_back(-1);
    }
    std::vector<int> kept_ends, kept_widths;
    // Runs over the type's segments, so surplus ends in the description are dropped and the two
    // lists handed to the block have the same length.
    for (int i = 0; i < n; ++i) {
        int const w = bound.get_segment_widths(unsigned(i));
        // An end of -1 says that the segment has no place, which is acceptable only while it also
        // has no bits.
        if (w != 0 && ends[std::size_t(i)] == -1)
            ASMMDB_FAIL(ZOLTRA::fmt_sprintf("Segment %d does not have a BINDEX in attributes.xml\nuid = %s type = "
                                            "%s\nfunc rba has segment size = %d\n",
                                            i, name_of(uid), name_of(type), w)
                            .c_str());
        kept_ends.push_back(ends[std::size_t(i)]);
        kept_widths.push_back(w);
    }
    append(new ASMMDB_TYPE_PBLOCK_CFF(uid, type, kept_ends, kept_widths));
}

void ASMMDB_TYPE_PBLOCKS::add_mcu(ASMMDB_SYMBOL uid, ASMMDB_SYMBOL type, const std::vector<int>& cff_ends,
                                  const std::vector<int>& mcu_ends) {
    const ASMMDB_ITYPE_BLOCK* block = find_type(type);
    if (block == nullptr) {
        warn("WARNING: Undefined MCU ", type, uid);
        return;
    }
    ASMMDB_CHECK(!cff_ends.empty(), "cff_segment_ends.size() > 0");
    ASMMDB_CHECK(!mcu_ends.empty(), "mcu_segment_ends.size() > 0");
    // Goes the other way round from add_cff: here the list of ends may be longer than the type's
    // segments, and the widths are filled up with zeros. Two segments and three ends give the two
    // widths followed by 0. Fewer ends than segments is an error, and so is a type without
    // segments.
    auto widths_for = [&](IASMMDB::NSPACE_TYPE nspace, const std::vector<int>& ends, const char* section) {
        const ASMMDB_ITYPE_BBOUND& bound = type_bound(*block, nspace);
        int const n = bound.get_nsegments();
        if (n == 0 || n > int(ends.size()))
            ASMMDB_FAIL(ZOLTRA::fmt_sprintf("Segments Widths do not match Ends (func rba not compatible with "
                                            "attributes.xml[%s])\nuid = %s type = %s\nfunc rba size = %d full chip "
                                            "size = %d\n",
                                            section, name_of(uid), name_of(type), n, int(ends.size()))
                            .c_str());
        std::vector<int> widths(ends.size(), 0);
        for (int i = 0; i < n; ++i) widths[std::size_t(i)] = bound.get_segment_widths(unsigned(i));
        return widths;
    };
    // Both lists are worked out before the block is made, so a mismatch in either chain leaves the
    // table as it was.
    std::vector<int> const cff_widths = widths_for(IASMMDB::CFF, cff_ends, "CFF");
    std::vector<int> const mcu_widths = widths_for(IASMMDB::MCU, mcu_ends, "MCU");
    append(new ASMMDB_TYPE_PBLOCK_CFF_MCU(uid, type, cff_ends, cff_widths, mcu_ends, mcu_widths));
}

void ASMMDB_TYPE_PBLOCKS::add_iocsr(ASMMDB_SYMBOL uid, ASMMDB_SYMBOL type, const std::vector<int>& starts,
                                    const std::vector<int>& global_segments) {
    // A negative start is left out of the statistics, where it would otherwise become the minimum.
    // It stays in the list that goes to the block.
    for (int start : starts)
        if (start >= 0) m_statistics.add_iocsr(uid, type, start);
    const ASMMDB_ITYPE_BLOCK* block = find_type(type);
    if (block == nullptr) {
        warn("WARNING: Undefined IOCSR ", type, uid);
        // The empty width list is what makes the constructor mark the block as empty. The starts
        // are passed along but not used in that case.
        append(new ASMMDB_TYPE_PBLOCK_IOCSR(uid, type, starts, {}, global_segments));
        return;
    }
    ASMMDB_CHECK(!starts.empty(), "segment_starts.size() > 0");
    const ASMMDB_ITYPE_BBOUND& bound = type_bound(*block, IASMMDB::IOCSR);
    // A type that is known but has no bits in this space is only reported and adds no block.
    // Having a bound but no segments is a different case, which fails below.
    if (bound.get_size() == 0) {
        std::cout << " Warning: No bits found in block_bits_info pb file for block " << type << "\n";
        return;
    }
    if (bound.get_nsegments() == 0)
        ASMMDB_FAIL(ZOLTRA::fmt_sprintf("No segments specified in functional rba\nuid = %s type = %s\n", name_of(uid),
                                        name_of(type))
                        .c_str());
    std::vector<int> const widths = segment_widths(bound);
    // Each segment of the type needs its start, with no padding as for CFF: the block's
    // constructor takes the two lists pairwise.
    ASMMDB_CHECK(widths.size() == starts.size(), "segment_widths.size() == segment_starts.size()");
    append(new ASMMDB_TYPE_PBLOCK_IOCSR(uid, type, starts, widths, global_segments));
}

void ASMMDB_TYPE_PBLOCKS::add_beadbus(ASMMDB_SYMBOL uid, ASMMDB_SYMBOL type, const std::vector<int>& starts,
                                      const std::vector<int>& global_segments, const std::vector<int>& starts0,
                                      const std::vector<int>& global_segments0, const std::vector<int>& starts1,
                                      const std::vector<int>& global_segments1) {
    for (int start : starts) m_statistics.add_beadbus(uid, type, start);
    // Only the starts and global segments are known so far; the widths and ends are filled in once
    // the type has been found. For an undefined type they stay empty, and the block's constructor
    // then marks it as empty.
    ASMMDB_TYPE_PBLOCK_BEADBUS::CHAIN main{starts, {}, {}, global_segments};
    ASMMDB_TYPE_PBLOCK_BEADBUS::CHAIN chain0{starts0, {}, {}, global_segments0};
    ASMMDB_TYPE_PBLOCK_BEADBUS::CHAIN chain1{starts1, {}, {}, global_segments1};
    const ASMMDB_ITYPE_BLOCK* block = find_type(type);
    if (block == nullptr) {
        warn("WARNING: Undefined BEADBUS", type, uid);
        append(new ASMMDB_TYPE_PBLOCK_BEADBUS(uid, type, main, chain0, chain1));
        return;
    }
    ASMMDB_CHECK(!starts.empty(), "segment_starts.size() > 0");
    const ASMMDB_ITYPE_BBOUND& bound = type_bound(*block, IASMMDB::BEADBUS);
    if (bound.get_nsegments() == 0)
        ASMMDB_FAIL(ZOLTRA::fmt_sprintf("No segments specified in functional rba\nuid = %s type = %s\n", name_of(uid),
                                        name_of(type))
                        .c_str());
    main.m_widths = segment_widths(bound);
    ASMMDB_CHECK(main.m_widths.size() == starts.size(), "segment_widths.size() == segment_starts.size()");
    // The starts of the second chain decide for both additional chains. If only the third has
    // starts, its widths stay empty and the size check below refuses the block.
    if (!starts0.empty()) {
        chain0.m_widths = segment_widths(type_bound(*block, IASMMDB::BEADBUS2));
        chain1.m_widths = segment_widths(type_bound(*block, IASMMDB::BEADBUS3));
    }
    // The sizes before any end: the ends read the start lists (and the third
    // chain the second's) at the widths' indexes.
    ASMMDB_CHECK(chain0.m_widths.size() == starts0.size(),
                 "bbus0_segment_widths.size() == beadbus0_segment_starts.size()");
    ASMMDB_CHECK(chain1.m_widths.size() == starts1.size(),
                 "bbus1_segment_widths.size() == beadbus1_segment_starts.size()");
    if (!starts0.empty()) {
        // The loop for the third chain reads the second chain's starts and widths at its own
        // indexes, so it may not have more segments than the second.
        ASMMDB_CHECK(chain1.m_widths.size() <= chain0.m_widths.size(),
                     "bbus1_segment_widths.size() <= bbus0_segment_widths.size()");
        for (std::size_t i = 0; i < chain0.m_widths.size(); ++i)
            chain0.m_ends.push_back(starts0[i] + chain0.m_widths[i]);
        // An end in the third chain is counted from the end of the second chain's segment with the
        // same index. With start 10 and width 20 the second ends at 30; a third-chain start of 5
        // and width of 8 then give 30 + 5 + 8 = 43.
        for (std::size_t i = 0; i < chain1.m_widths.size(); ++i)
            chain1.m_ends.push_back(starts0[i] + chain0.m_widths[i] + starts1[i] + chain1.m_widths[i]);
    }
    ASMMDB_CHECK(chain0.m_widths.size() == chain0.m_ends.size(),
                 "bbus0_segment_widths.size() == bbus0_segment_ends.size()");
    ASMMDB_CHECK(chain1.m_widths.size() == chain1.m_ends.size(),
                 "bbus1_segment_widths.size() == bbus1_segment_ends.size()");
    append(new ASMMDB_TYPE_PBLOCK_BEADBUS(uid, type, main, chain0, chain1));
}

void ASMMDB_TYPE_PBLOCKS::add_option(ASMMDB_SYMBOL uid, ASMMDB_SYMBOL type) {
    const ASMMDB_ITYPE_BLOCK* block = find_type(type);
    if (block == nullptr) {
        warn("WARNING: Undefined OPTION ", type, uid);
        return;
    }
    const ASMMDB_ITYPE_BBOUND& bbound = type_bound(*block, IASMMDB::OPTION);
    // The block's constructor takes a single width, so a type with several option segments cannot
    // be represented and is refused.
    ASMMDB_CHECK(bbound.get_nsegments() == 1, "bbound.get_nsegments() == 1");
    append(new ASMMDB_TYPE_PBLOCK_OPTION(uid, type, std::uint32_t(bbound.get_segment_widths(0))));
}

void ASMMDB_TYPE_PBLOCKS::add_borrowed(ASMMDB_SYMBOL uid, ASMMDB_SYMBOL type, ASMMDB_SYMBOL bit, std::int32_t position,
                                       ASMMDB_SYMBOL first_tag, ASMMDB_SYMBOL second_tag) {
    const ASMMDB_ITYPE_BLOCK* block = find_type(type);
    // An undefined type is an error here and not a warning, since the bit's index within the type
    // is needed to store it.
    ASMMDB_CHECK(block != nullptr, "block != NULL");
    const ASMMDB_ITYPE_ABITS& abits = block->get_abits_type();
    int const k = abits.get_index(bit);
    // The unknown name is written to the error stream before the failure, whose own text does not
    // say which bit was meant.
    if (k < 0) {
        std::cerr << "Unknown Bit Name: " << bit << "\n";
        ASMMDB_FAIL_IN("ddb/asmmdb/asmmdb_type_factory", "Illegal Usage");
    }
    ASMMDB_TYPE_PBLOCK_BORROWED_CFF* borrowed = nullptr;
    int const named = get_named_index(uid);
    if (named != -1) {
        // The uid may name a block of another kind, which keeps no borrowed bits.
        borrowed = dynamic_cast<ASMMDB_TYPE_PBLOCK_BORROWED_CFF*>(m_pblocks[std::size_t(named)]);
        ASMMDB_CHECK_IN("ddb/asmmdb/asmmdb_type_factory", borrowed != nullptr, "Illegal Usage");
    } else {
        // Without the name map (every family but wyvernel) consecutive bits of
        // one uid share the block just made for it; a later run makes another.
        if (!m_pblocks.empty()) {
            auto* last = dynamic_cast<ASMMDB_TYPE_PBLOCK_BORROWED_CFF*>(m_pblocks.back());
            // The type is compared too, so the same uid under another type starts a new block.
            if (last != nullptr && last->get_name() == uid && last->get_type() == type) borrowed = last;
        }
        if (borrowed == nullptr) {
            // Sized by the type's number of bits, so that the index k found above has a slot in
            // the block's list.
            borrowed = new ASMMDB_TYPE_PBLOCK_BORROWED_CFF(uid, type, std::size_t(abits.get_nindex()));
            append(borrowed);
        }
    }
    ASMMDB_CHECK(m_device != nullptr, "m_device != NULL");
    // The block may have been appended just above. The plain pointer is still good then, since the
    // table owns the block and does not copy it.
    borrowed->add_borrowed_cff_bit(k, bit, position, first_tag, second_tag);
}

// ---------------------------------------------------------------- bound computation

ASMMDB_TYPE_DBOUNDS ASMMDB_TYPE_COMPUTE_BOUNDS::process_pblocks(const ASMMDB_TYPE_PBLOCKS& pblocks, bool sof) const {
    ASMMDB_TYPE_DBOUNDS bounds;
    // The CRAM blocks grow these two in place; their spaces join the set
    // once, at the end (the set orders its members whenever they come).
    ASMMDB_TYPE_DBOUND& cram_bound = bounds.get_settable_dbound(IASMMDB::CRAM);
    // Both references are used throughout the loop, so nothing called in it may move the entries
    // of `bounds`.
    ASMMDB_TYPE_DBOUND& hipi_bound = bounds.get_settable_dbound(IASMMDB::HIPI);
    bool cram_grown = false, hipi_grown = false;
    for (int i = 0; i < pblocks.get_nindex(); ++i) {
        if (const ASMMDB_TYPE_PBLOCK_CRAM* const cram = pblocks.get_cram(i)) {
            // A CRAM block, read through its own class: what the general
            // steps below do with its spaces (CRAM, then HIPI when it has
            // HIPI bits), without a call through the interface each.
            if (cram->is_empty() || (sof && cram->m_spare_row)) continue;
            cram->get_cram().grow(cram_bound, sof);
            // Noted even when every CRAM block has the same place; what matters is that at least
            // one block counted. Without one the CRAM space stays out of the set, although its
            // entry was fetched above.
            cram_grown = true;
            const ASMMDB_TYPE_BBOUND_2D& hipi = cram->get_hipi();
            if (hipi.m_data_width != 0 || hipi.m_add_width != 0) {
                hipi.grow(hipi_bound, sof);
                hipi_grown = true;
            }
            continue;
        }
        const ASMMDB_ITYPE_PBLOCK& pblock = *pblocks.get(i);
        // Blocks of undefined types are in the table only for their uid and index, and must not
        // stretch a bound with their zero-width place.
        if (pblock.is_empty()) continue;
        add_other_pblock(pblock, bounds, sof);
    }
    if (cram_grown) bounds.m_nspaces.insert(IASMMDB::CRAM);
    if (hipi_grown) bounds.m_nspaces.insert(IASMMDB::HIPI);
    return bounds;
}

void ASMMDB_TYPE_COMPUTE_BOUNDS::add_other_pblock(const ASMMDB_ITYPE_PBLOCK& pblock, ASMMDB_TYPE_DBOUNDS& bounds,
                                                  bool sof) const {
    // A block's spaces and spare mark hold for all of its name spaces.
    ASMMDB_NSPACE_SET const nspaces = pblock.get_nspaces();
    // Spare rows are left out only for the SOF bounds; with `sof` false they count like any other
    // block.
    bool const skipped_spare = sof && pblock.is_spare_row();
    // The block's name spaces in ascending order, from the set's bits.
    for (std::uint32_t rest = nspaces & ((1u << 14) - 1); rest != 0; rest &= rest - 1) {
        // Takes the lowest set bit, and the loop's step clears it: the set with bits 0 and 2 is
        // visited as space 0 and then space 2.
        auto const n = std::uint32_t(__builtin_ctz(rest));
        auto const nspace = IASMMDB::NSPACE_TYPE(n);
        // The chain of the block type named soc_sdm does not count for the IOCSR bound. The type
        // is recognised by its printed name, so the comparison depends on how a symbol is written
        // to a stream.
        if (nspace == IASMMDB::IOCSR) {
            std::ostringstream type;
            type << pblock.get_type();
            if (type.str() == "soc_sdm") continue;
        }
        if (skipped_spare) continue;
        // A borrowed block's bound is no placed one (size 0): its bits lie in other blocks.
        const ASMMDB_ITYPE_BBOUND& placed = pblock.get_bbound(nspace);
        if (placed.get_size() == 0) continue;
        // The cast assumes that every bound a block returns is built on ASMMDB_TYPE_BBOUND_ND. A
        // new block kind with a different bound class would break this without a compiler error.
        static_cast<const ASMMDB_TYPE_BBOUND_ND&>(placed).add_to(nspace, bounds, sof);
    }
}

ASMMDB_TYPE_DBOUND ASMMDB_TYPE_COMPUTE_BOUNDS::process_pblocks(IASMMDB::NSPACE_TYPE nspace,
                                                               const ASMMDB_TYPE_PBLOCKS& pblocks, bool sof) const {
    ASMMDB_TYPE_DBOUNDS bounds;
    for (int i = 0; i < pblocks.get_nindex(); ++i) {
        const ASMMDB_ITYPE_PBLOCK& pblock = *pblocks.get(i);
        // The set has to be asked before get_bbound, because most kinds fail when asked for a
        // space they do not have.
        if (pblock.is_empty() || !asmmdb_nspace_set_has(pblock.get_nspaces(), nspace)) continue;
        if (sof && pblock.is_spare_row()) continue;
        const ASMMDB_ITYPE_BBOUND& placed = pblock.get_bbound(nspace);
        if (placed.get_size() == 0) continue;
        static_cast<const ASMMDB_TYPE_BBOUND_ND&>(placed).add_to(nspace, bounds, sof);
    }
    const ASMMDB_TYPE_DBOUND& bound = static_cast<const ASMMDB_TYPE_DBOUND&>(bounds.get_dbound(nspace));
    ASMMDB_TYPE_DBOUND copy;
    switch (bound.get_size()) {
        // No block counted for this space. The caller gets a default bound, whose size tells it
        // that nothing was found.
        case 0:
            return copy;
        case 1:
        case 2:
            return bound;
        default:
            ASMMDB_FAIL("Illegal size");
    }
}

void ASMMDB_TYPE_COMPUTE_BOUNDS::verify_width(const std::string& section, const char* field, std::uint32_t inferred,
                                              std::uint32_t declared) const {
    // Only an excess is an error, since some block would then lie outside the sector. For a
    // declared width of 100, an inferred 101 fails, 100 passes silently and 99 leaves a warning.
    if (inferred > declared)
        ASMMDB_FAIL(ZOLTRA::fmt_sprintf("Inferred %s (%d) Greater than specified width (%d) for section %s", field,
                                        inferred, declared, section)
                        .c_str());
    if (inferred < declared)
        asmmdb_get_iasmmdb()->get_debug_min()
            << "WARNING: " << section << ":" << field << " has inferred value = " << inferred << " < " << declared
            << " (actual value)\n";
}

void ASMMDB_TYPE_COMPUTE_BOUNDS::verify_start(const std::string& section, const char* field,
                                              std::uint32_t inferred) const {
    // A start above 0 just means that the first positions are unused, so it is reported and
    // nothing more.
    if (inferred != 0)
        asmmdb_get_iasmmdb()->get_debug_min() << "WARNING: " << section << ":" << field
                                              << " has inferred value = " << inferred << " > 0 (actual value) \n";
}

void ASMMDB_TYPE_COMPUTE_BOUNDS::verify_dbound(const std::string& section, const ASMMDB_ITYPE_DBOUND& inferred,
                                               const ASMMDB_ITYPE_DBOUND& declared) const {
    // The declared bound decides which getters are used; the inferred one is read with the same
    // ones, so it has to have the same dimension. The subsections of a chain are not compared.
    switch (declared.get_size()) {
        case 1:
            verify_width(section, "width", inferred.get_width(), declared.get_width());
            verify_start(section, "start", inferred.get_start());
            return;
        case 2:
            verify_width(section, "data_width", inferred.get_data_width(), declared.get_data_width());
            verify_start(section, "data_start", inferred.get_data_start());
            verify_width(section, "add_width", inferred.get_add_width(), declared.get_add_width());
            verify_start(section, "add_start", inferred.get_add_start());
            return;
        default:
            ASMMDB_FAIL("Unknown size");
    }
}

void ASMMDB_TYPE_COMPUTE_BOUNDS::verify_all(const ASMMDB_TYPE_DBOUNDS& inferred,
                                            const ASMMDB_ITYPE_DBOUNDS& declared) const {
    // Only the declared spaces are visited. A space that blocks use but the device does not
    // declare goes unnoticed here.
    for (IASMMDB::NSPACE_TYPE nspace : declared.get_nspaces()) {
        std::ostringstream section;
        section << nspace;
        const ASMMDB_ITYPE_DBOUND& found = inferred.get_dbound(nspace);
        // Without blocks in a space there is nothing to compare, so a missing inference is a note
        // and not an error.
        if (found.get_size() == 0)
            asmmdb_get_iasmmdb()->get_debug_min()
                << "Unable to infer information about section: " << section.str() << " (Skipping size checks)\n";
        else
            verify_dbound(section.str(), found, declared.get_dbound(nspace));
    }
}

void ASMMDB_TYPE_COMPUTE_BOUNDS::verify_dbounds(const ASMMDB_TYPE_PBLOCKS& pblocks,
                                                const ASMMDB_ITYPE_DBOUNDS& declared) const {
    MSG_HACK_WARNING("ASMMDB", ASMMDB_SOURCE_UNIT, "the assembler team", 100391, "Account for CRC bits");
    ASMMDB_TYPE_DBOUNDS inferred = process_pblocks(pblocks, false);
    // The CRC bits: 32 more data positions beside the blocks' CRAM.
    const ASMMDB_ITYPE_DBOUND& cram = inferred.get_dbound(IASMMDB::CRAM);
    // The start is the same and only the data width differs: an inferred width of 1000 is offered
    // as 1032. Adding it to the same CRAM bound then widens that bound before the comparison.
    ASMMDB_TYPE_BBOUND_2D const crc(cram.get_data_start(), cram.get_add_start(), cram.get_data_width() + 32,
                                    cram.get_add_width());
    crc.add_to(IASMMDB::CRAM, inferred, false);
    verify_all(inferred, declared);
}

void ASMMDB_TYPE_COMPUTE_BOUNDS_NEW::verify_dbounds(const ASMMDB_TYPE_PBLOCKS& pblocks,
                                                    const ASMMDB_ITYPE_DBOUNDS& declared) const {
    // Compares the blocks alone, without the additional CRC positions. The plan's constructor
    // gives a verifier of this class to each of its sectors.
    verify_all(process_pblocks(pblocks, false), declared);
}

// ---------------------------------------------------------------- sectors

ASMMDB_TYPE_SECTOR::ASMMDB_TYPE_SECTOR() : m_badd_major(asmmdb_get_type_factory_registry()->is_badd_major()) {}

std::uint32_t ASMMDB_TYPE_SECTOR::linear_offset(std::int64_t data, std::int64_t add, std::uint32_t data_width,
                                                std::uint32_t add_width) const {
    // A position negative as an int would wrap onto another bit's place.
    ASMMDB_CHECK(data >= 0 && data < std::int64_t(data_width), "((int)data) < data_width");
    // The parameters are 64 bits wide, so both the negative test and the comparison with a full
    // 32-bit width are exact.
    ASMMDB_CHECK(add >= 0 && add < std::int64_t(add_width), "((int)add) < add_width");
    std::uint32_t const d = std::uint32_t(data), a = std::uint32_t(add);
    // With a data width of 100 and an address width of 50, data 3 and address 2 give 3 + 2 * 100 =
    // 203 when the address is the major direction and 3 * 50 + 2 = 152 when it is not.
    // convert_offset_to_2d and the steps set in close have to follow the same two layouts.
    return m_badd_major ? d + a * data_width : d * add_width + a;
}

ASMMDB_TYPE_DPOS ASMMDB_TYPE_SECTOR::get_dpos_2D(IASMMDB::NSPACE_TYPE nspace, std::uint32_t data,
                                                 std::uint32_t add) const {
    // Every placed bit's position comes through here: the array spaces' SOF
    // widths, copied at close, are read first; other spaces take the checks.
    if (nspace < k_SOF_SPACES && (m_sof_arrays >> nspace & 1u) != 0)
        return ASMMDB_TYPE_DPOS::make(nspace, linear_offset(std::int32_t(data), std::int32_t(add), m_sof_widths[nspace],
                                                            m_sof_add_widths[nspace]));
    // Reached for spaces without an entry in the copied widths, which includes every space before
    // the sector is closed. at() throws for a space outside the bounds' list, and a chain space is
    // refused by the size check.
    const ASMMDB_TYPE_DBOUND& bound = m_sof_bounds.m_dbounds.at(nspace);
    ASMMDB_CHECK_IN("ddb/asmmdb/asmmdb_type_factory", bound.m_size == 2, "get_size() == 2");
    // The casts turn a coordinate of 2^31 or more into a negative number, which linear_offset
    // refuses; that is how a sum that wrapped below zero is caught.
    return ASMMDB_TYPE_DPOS::make(
        nspace, linear_offset(std::int32_t(data), std::int32_t(add), bound.m_width, bound.m_add_width));
}

ASMMDB_TYPE_DPOS ASMMDB_TYPE_SECTOR::get_dpos_2D_offset(IASMMDB::NSPACE_TYPE nspace, bool data_fast,
                                                        std::uint32_t offset) const {
    // When the offset already counts in the sector's own order it is used as it stands, without a
    // look at the widths, so it is not range-checked on this path.
    if (data_fast == m_badd_major) return ASMMDB_TYPE_DPOS::make(nspace, offset);
    const ASMMDB_ITYPE_DBOUND& bound = m_sof_bounds.get_dbound(nspace);
    std::uint32_t const dw = bound.get_data_width(), aw = bound.get_add_width();
    // Both widths are used as divisors below, and a space without a bound would have zeros here.
    ASMMDB_CHECK(dw != 0 && aw != 0, "data_width != 0 && add_width != 0");
    // Takes the offset apart in the caller's order and puts it together in the sector's. With
    // widths 100 and 50, offset 203 counted data-first is data 3 and address 2, which becomes 152
    // in a sector that counts addresses first.
    std::uint32_t const data = data_fast ? offset % dw : offset / aw;
    std::uint32_t const add = data_fast ? offset / dw : offset % aw;
    return ASMMDB_TYPE_DPOS::make(nspace, linear_offset(std::int32_t(data), std::int32_t(add), dw, aw));
}

void ASMMDB_TYPE_SECTOR::convert_offset_to_2d(IASMMDB::NSPACE_TYPE nspace, std::uint32_t offset, std::uint32_t& data,
                                              std::uint32_t& add) const {
    const ASMMDB_ITYPE_DBOUND& bound = m_sof_bounds.get_dbound(nspace);
    std::uint32_t const dw = bound.get_data_width(), aw = bound.get_add_width();
    ASMMDB_CHECK(dw != 0 && aw != 0, "data_width != 0 && add_width != 0");
    // Undoes linear_offset: with widths 100 and 50, offset 203 gives data 3 and address 2 in the
    // address-major layout, and offset 152 gives the same pair in the other. An offset beyond the
    // grid is not refused; its major coordinate merely comes out too large.
    data = m_badd_major ? offset % dw : offset / aw;
    add = m_badd_major ? offset / dw : offset % aw;
}

bool ASMMDB_TYPE_SECTOR::is_dpos_within_bound_2d(ASMMDB_TYPE_BBOUND_2D bound, ASMMDB_TYPE_DPOS pos) const {
    // The all-ones offset stands for no place. Without this line it would be divided like any
    // other offset and could fall into a block.
    if (pos.get_offset() == 0xFFFFFFFFu) return false;
    std::uint32_t data = 0, add = 0;
    convert_offset_to_2d(pos.get_nspace(), pos.get_offset(), data, add);
    // The starts are inside and the ends outside, the same test first_inside makes on the table's
    // copy of the places.
    return bound.get_data_start() <= data && data < bound.get_data_start() + bound.get_data_width() &&
           bound.get_add_start() <= add && add < bound.get_add_start() + bound.get_add_width();
}

bool ASMMDB_TYPE_SECTOR::is_dpos_within_bound_1d(ASMMDB_TYPE_BBOUND_1D bound, ASMMDB_TYPE_DPOS pos) const {
    IASMMDB::NSPACE_TYPE const nspace = pos.get_nspace();
    std::int64_t const offset = pos.get_offset();
    const ASMMDB_ITYPE_DBOUND& dbound = m_bounds.get_dbound(nspace);
    if (nspace == IASMMDB::BEADBUS || nspace == IASMMDB::IOCSR) {
        // A chained space: inside when some global segment ends at or after the offset.
        std::int64_t sum = 0;
        for (int i = 0; i < dbound.get_nsubsections(); ++i) {
            sum += dbound.get_subsection(i);
            if (sum >= offset) return true;
        }
        return false;
    }
    for (int i = 0; i < bound.get_nsegments(); ++i) {
        int const end = bound.get_segment_ends(unsigned(i));
        int const start = bound.get_segment_starts(unsigned(i));
        if (end == -1) return false;
        // Both ends of a segment are inside, unlike in the 2-D test, where the end is the first
        // position outside.
        if (start <= offset && offset <= end) return true;
    }
    return false;
}

// What get_dpos_bitname answers for block `q`: true with `result` set when
// the search ends there, false to go on to the uid's next block.
bool ASMMDB_TYPE_SECTOR::block_dpos_bitname(int q, ASMMDB_SYMBOL uid, ASMMDB_SYMBOL bit,
                                            ASMMDB_TYPE_DPOS& result) const {
    if (q == -1)
        ASMMDB_FAIL(
            ZOLTRA::fmt_sprintf("Invalid UID = %s", m_device->get_type_factory()->get_symbols()->get_name(uid, "/"))
                .c_str());
    // A CRAM block whose type its add kept is read from the table's copy of
    // its places, without reading the block.
    const ASMMDB_PBLOCK_PLACE* hipi = nullptr;
    if (const ASMMDB_PBLOCK_PLACE* const cram = m_pblocks.get_cram_places(q, hipi)) {
        // The copied places are enough only together with the block's type. If the type was not
        // kept, or was kept from a factory other than the device's present one, the block itself
        // is read below.
        if (const ASMMDB_ITYPE_BLOCK* const block = m_pblocks.get_kept_type(q, m_device->get_type_factory()))
            return cram_dpos_bitname(*block, *cram, *hipi, bit, result);
    }
    const ASMMDB_ITYPE_PBLOCK& pblock = *m_pblocks.get(q);
    // A CRAM block of the model's tables is read through its own class.
    if (const ASMMDB_TYPE_PBLOCK_CRAM* const cram = exactly<ASMMDB_TYPE_PBLOCK_CRAM>(pblock))
        return pblock_dpos_bitname(*this, q, *cram, bit, result);
    return pblock_dpos_bitname(*this, q, pblock, bit, result);
}

bool ASMMDB_TYPE_SECTOR::cram_dpos_bitname(const ASMMDB_ITYPE_BLOCK& block, const ASMMDB_PBLOCK_PLACE& cram,
                                           const ASMMDB_PBLOCK_PLACE& hipi, ASMMDB_SYMBOL bit,
                                           ASMMDB_TYPE_DPOS& result) const {
    // As pblock_dpos_bitname reads an ASMMDB_TYPE_PBLOCK_CRAM: empty (a zero
    // width) goes on, its spaces are CRAM and HIPI when it has HIPI bits.
    if (cram.m_data_end == cram.m_data_start || cram.m_add_end == cram.m_add_start) return false;
    const ASMMDB_ITYPE_ABITS& abits = block.get_abits_type();
    const ASMMDB_TYPE_ABITS* const model_abits = exactly<ASMMDB_TYPE_ABITS>(abits);
    int const a = model_abits != nullptr ? model_abits->get_index(bit) : abits.get_index(bit);
    // The answer if the search ends without a place, for an unknown bit name or a borrowed bit. It
    // is set before either test so that each early return leaves it behind.
    result = ASMMDB_TYPE_DPOS{14};
    // An unknown name ends the search: true stops the caller from going on to the uid's next
    // block.
    if (a == -1) return true;
    const ASMMDB_TYPE_ABIT& abit = model_abits != nullptr ? model_abits->get(a) : abits.get(a);
    IASMMDB::NSPACE_TYPE const nspace = abit.get_nspace();
    bool const has_hipi = hipi.m_data_end != hipi.m_data_start || hipi.m_add_end != hipi.m_add_start;
    // The type may list bits in spaces this block does not hold. False sends the caller on to the
    // uid's next block, which may hold that space.
    if (!(nspace == IASMMDB::CRAM || (has_hipi && nspace == IASMMDB::HIPI))) return false;
    // A borrowed bit has no place in this block's own arrays, so the search ends with the answer
    // set above.
    if (!abit.is_borrowed()) {
        const ASMMDB_TYPE_BPOS& pos = bpos_2d(abit);
        const ASMMDB_PBLOCK_PLACE& place = nspace == IASMMDB::CRAM ? cram : hipi;
        // The place's starts are the starts of the block's bound, so this is the sum grid_dpos
        // would make. It stays right after a block is moved only because addto_sof_offset
        // refreshes the copy.
        result = get_dpos_2D(nspace, std::uint32_t(pos.m_a) + place.m_data_start,
                             std::uint32_t(pos.m_b) + place.m_add_start);
    }
    return true;
}

template <typename PBLOCK>
bool ASMMDB_TYPE_SECTOR::pblock_dpos_bitname(const ASMMDB_TYPE_SECTOR& sector, int q, const PBLOCK& pblock,
                                             ASMMDB_SYMBOL bit, ASMMDB_TYPE_DPOS& result) {
    if (pblock.is_empty()) return false;
    ASMMDB_ITYPE_FACTORY* const factory = sector.m_device->get_type_factory();
    // The type the add found, when the table kept it from this factory.
    const ASMMDB_ITYPE_BLOCK* block = sector.m_pblocks.get_kept_type(q, factory);
    // Null means that the type was undefined when the block was added, or came from another
    // factory. The lookup by name gets a second chance here, and only if that fails too is it an
    // error.
    if (block == nullptr) block = factory->get_block_types()->get_by_name(pblock.get_type());
    ASMMDB_CHECK(block != nullptr, "block_type != NULL");
    const ASMMDB_ITYPE_ABITS& abits = block->get_abits_type();
    // The model's own bit table is read through its class.
    const ASMMDB_TYPE_ABITS* const model_abits = exactly<ASMMDB_TYPE_ABITS>(abits);
    int const a = model_abits != nullptr ? model_abits->get_index(bit) : abits.get_index(bit);
    result = ASMMDB_TYPE_DPOS{14};
    if (a == -1) return true;
    const ASMMDB_TYPE_ABIT& abit = model_abits != nullptr ? model_abits->get(a) : abits.get(a);
    IASMMDB::NSPACE_TYPE const nspace = abit.get_nspace();
    // Decided while compiling: for a CRAM block the two widths answer what a virtual get_nspaces
    // call would. The condition has to match ASMMDB_TYPE_PBLOCK_CRAM::get_nspaces.
    if constexpr (std::is_same_v<PBLOCK, ASMMDB_TYPE_PBLOCK_CRAM>) {
        // What the block's get_nspaces holds: CRAM, and HIPI when it has HIPI bits.
        bool const hipi = pblock.get_hipi().m_data_width != 0 || pblock.get_hipi().m_add_width != 0;
        if (!(nspace == IASMMDB::CRAM || (hipi && nspace == IASMMDB::HIPI))) return false;
    } else {
        if (!asmmdb_nspace_set_has(pblock.get_nspaces(), nspace)) return false;
    }
    // The index passed to get_bit_dpos is the bit's index in its type, which the borrowed CFF kind
    // needs to find its record.
    if (!abit.is_borrowed()) {
        if constexpr (std::is_same_v<PBLOCK, ASMMDB_TYPE_PBLOCK_CRAM>)
            result = cram_hipi_dpos(sector, abit, pblock.get_cram(), pblock.get_hipi());
        else
            result = pblock.get_bit_dpos(sector, abit, a);
    }
    return true;
}

// Flattened: the lookups and the CRAM arithmetic are inlined into this hot path.
[[gnu::flatten]] ASMMDB_TYPE_DPOS ASMMDB_TYPE_SECTOR::get_dpos_bitname(ASMMDB_SYMBOL uid, ASMMDB_SYMBOL bit) const {
    ASMMDB_TYPE_DPOS result{14};
    // A uid in the table's name map has that one block: no list is built for it.
    int const named = m_pblocks.get_named_index(uid);
    if (named != -1) {
        // The return value does not matter here: there is no next block to go on to, and on false
        // the result still holds the value it began with or was reset to.
        block_dpos_bitname(named, uid, bit, result);
        return result;
    }
    // The uid's blocks are asked in the plan's order, and the first that ends the search decides.
    // A block that lacks the bit's space only passes the question on.
    for (int q : m_pblocks.get_index(uid))
        if (block_dpos_bitname(q, uid, bit, result)) return result;
    return ASMMDB_TYPE_DPOS{14};
}

void ASMMDB_TYPE_SECTOR::close() {
    ASMMDB_CHECK(m_device != nullptr, "m_device != NULL");
    // Comes before the bounds are verified, so the set of blocks that is checked is the final one.
    m_pblocks.close();
    // A module missing from the plan has index -1, which get_dbounds turns into an index far past
    // its list, so at() throws.
    const ASMMDB_ITYPE_DBOUNDS& device_bounds =
        m_device->get_info()->get_dbounds(m_device->get_plan()->get_index(m_module));
    for (IASMMDB::NSPACE_TYPE nspace : device_bounds.get_nspaces()) {
        const ASMMDB_ITYPE_DBOUND& from = device_bounds.get_dbound(nspace);
        ASMMDB_TYPE_DBOUND& to = m_bounds.get_settable_dbound(nspace);
        // Reset first, so nothing from an earlier close remains when the device's bound now has
        // another dimension.
        to = ASMMDB_TYPE_DBOUND();
        switch (from.get_size()) {
            case 0:
                break;
            case 1:
                to.m_size = 1;
                to.m_start = from.get_start();
                to.m_width = from.get_width();
                // The lengths of the global segments; without them the positions of IOCSR and
                // bead-bus bits could not be worked out. Array bounds have none.
                to.m_subsections = from.get_subsections();
                break;
            case 2:
                to.m_size = 2;
                to.m_start = from.get_data_start();
                to.m_width = from.get_data_width();
                to.m_add_start = from.get_add_start();
                to.m_add_width = from.get_add_width();
                break;
            default:
                ASMMDB_FAIL_IN("ddb/asmmdb/asmmdb_type_factory", "Illegal size");
        }
        // A space declared with size 0 joins the set as well, with its bound left unset.
        m_bounds.m_nspaces.insert(nspace);
    }
    // Needs m_bounds complete and the blocks final, and is passed over when no verifier was given.
    // If it fails, the SOF widths copied below are not set.
    if (m_compute_bounds != nullptr) m_compute_bounds->verify_dbounds(m_pblocks, m_bounds);
    m_sof_bounds = m_bounds;
    // Cleared before being filled again, so a space that is no longer an array does not keep its
    // old widths and limits.
    m_sof_arrays = 0;
    for (ARRAY_PLACE& array : m_arrays) array = ARRAY_PLACE();
    for (std::uint32_t n = 0; n < k_SOF_SPACES && n < m_sof_bounds.m_dbounds.size(); ++n) {
        const ASMMDB_TYPE_DBOUND& bound = m_sof_bounds.m_dbounds[n];
        // Chain spaces keep a zero bit in m_sof_arrays, and get_dpos_2D sends them to its slower
        // path, where the size check refuses them.
        if (bound.m_size != 2) continue;
        m_sof_arrays |= 1u << n;
        m_sof_widths[n] = bound.m_width;
        m_sof_add_widths[n] = bound.m_add_width;
        // A coordinate at 2^31 or above is negative as an int32, which
        // linear_offset refuses.
        constexpr std::uint32_t k_INT32_END = std::uint32_t(1) << 31;
        ARRAY_PLACE& array = m_arrays[n];
        array.m_data_limit = std::min(bound.m_width, k_INT32_END);
        array.m_add_limit = std::min(bound.m_add_width, k_INT32_END);
        // The steps make an offset the sum data * data_step + add * add_step. For widths 100 and
        // 50 they are 1 and 100 in the address-major layout and 50 and 1 in the other, so data 3
        // and address 2 again give 203 and 152, as in linear_offset.
        array.m_data_step = m_badd_major ? 1u : bound.m_add_width;
        array.m_add_step = m_badd_major ? bound.m_width : 1u;
    }
}

// ---------------------------------------------------------------- device information

ASMMDB_TYPE_DEVICE_INFO::ASMMDB_TYPE_DEVICE_INFO(ASMMDB_SYMBOL name, ASMMDB_SYMBOL family, ASMMDB_SYMBOL icd_device,
                                                 ASMMDB_SYMBOL icd_version, std::int32_t count)
    : m_name(name), m_family(family), m_icd_device(icd_device), m_icd_version(icd_version) {
    // Runs before the resize, so a negative count never reaches the conversion to size_t, where it
    // would ask for an enormous list.
    check_count(count);
    m_dbounds.resize(std::size_t(count));
}

const ASMMDB_ITYPE_DBOUNDS& ASMMDB_TYPE_DEVICE_INFO::get_dbounds(std::int32_t index) const {
    // A negative index, such as the -1 the plan returns for an unknown module, becomes a huge
    // size_t and makes at() throw.
    return m_dbounds.at(std::size_t(index));
}

void ASMMDB_TYPE_DEVICE_INFO::add_dbound(ASMMDB_ITYPE_SECTOR_ID::SECTOR_TYPE, std::int32_t, std::int32_t,
                                         IASMMDB::NSPACE_TYPE nspace, std::uint32_t width, std::uint32_t add_width) {
    // The sector type and position are ignored by this overload, which grows the bounds at index 0
    // whatever they say. It therefore throws when the information was made for a count of 0.
    // Passing null keeps the subsections a chain already has.
    grow_dbound(m_dbounds.at(0), nspace, width, add_width, nullptr);
}

void ASMMDB_TYPE_DEVICE_INFO::add_dbound(std::int32_t index, IASMMDB::NSPACE_TYPE nspace, std::uint32_t width,
                                         std::uint32_t add_width, const std::vector<int>& subsections) {
    grow_dbound(m_dbounds.at(std::size_t(index)), nspace, width, add_width, &subsections);
}

ASMMDB_TYPE_DEVICE_INFO* db_asmm_create_type_device_info(ASMMDB_SYMBOL name, ASMMDB_SYMBOL family,
                                                         ASMMDB_SYMBOL icd_device, ASMMDB_SYMBOL icd_version,
                                                         std::int32_t count) {
    return new ASMMDB_TYPE_DEVICE_INFO(name, family, icd_device, icd_version, count);
}

// ---------------------------------------------------------------- device

ASMMDB_TYPE_DEVICE::ASMMDB_TYPE_DEVICE() = default;

ASMMDB_TYPE_DEVICE::ASMMDB_TYPE_DEVICE(ASMMDB_ITYPE_FACTORY* factory, ASMMDB_ITYPE_DEVICE_INFO_SETTABLE* info)
    : m_info(info), m_type_factory(factory) {}

ASMMDB_TYPE_DEVICE::~ASMMDB_TYPE_DEVICE() = default;

ASMMDB_SYMBOL ASMMDB_TYPE_DEVICE::get_name() const { return m_info->get_name(); }

void ASMMDB_TYPE_DEVICE::set_settable_plan(ASMMDB_TYPE_SECTOR_PLAN* plan) {
    // The device takes the plan over and destroys the one it had, so references into the old plan
    // end here. Null only drops it.
    m_plan.reset(plan);
    if (plan == nullptr) return;
    ASMMDB_TYPE_SECTORS& sectors = plan->get_settable_sector_types();
    // The sectors and their tables keep a pointer to this device, so it must outlive them and stay
    // at its address. The tables need it before blocks are added: it gives them the factory for
    // their types and settles whether uids are unique.
    for (int i = 0; i < sectors.get_nindex(); ++i) {
        sectors.get_settable(i).set_device(this);
        sectors.get_settable(i).get_settable_pblocks().set_device(this);
    }
}

std::ostream& operator<<(std::ostream& os, const ASMMDB_ITYPE_DEVICE& device) {
    os << "Name = " << device.get_type_factory()->get_symbols()->get_name(device.get_name(), "/") << "\n";
    // A device can be printed before it has a plan; then only its name appears.
    if (device.get_plan() == nullptr) return os;
    const ASMMDB_TYPE_SECTORS& sectors = device.get_plan()->get_sector_types();
    for (int i = 0; i < sectors.get_nindex(); ++i) {
        const ASMMDB_TYPE_SECTOR& sector = sectors.get(i);
        os << "sector type: " << sector.get_module() << "\n";
        os << "PBLOCKS:\n";
        static_cast<const ASMMDB_TYPE_PBLOCKS&>(sector.get_pblocks()).write_debug(os) << "\n";
        os << "Device Bounds:\n" << sector.get_bounds() << "\n";
        os << "Sof Bounds:\n" << sector.get_sof_bounds() << "\n";
    }
    return os;
}

ASMMDB_ITYPE_DEVICE_SETTABLE* db_asmm_create_type_device(ASMMDB_ITYPE_FACTORY* factory,
                                                         ASMMDB_ITYPE_DEVICE_INFO_SETTABLE* info) {
    return new ASMMDB_TYPE_DEVICE(factory, info);
}

// ---------------------------------------------------------------- sector plan

const ASMMDB_TYPE_SECTOR_ID ASMMDB_TYPE_SECTOR_PLAN::k_core_0_0(ASMMDB_ITYPE_SECTOR_ID::CORE, 0, 0);

ASMMDB_TYPE_SECTOR_PLAN::ASMMDB_TYPE_SECTOR_PLAN(const std::vector<ASMMDB_SYMBOL>& modules)
    : m_modules(modules),
      m_grid_sizes(ASMMDB_ITYPE_SECTOR_ID::MAX_TYPE, {0, 0}),
      m_sectors(modules.size()),
      m_position_index(ASMMDB_ITYPE_SECTOR_ID::MAX_TYPE),
      m_dunmist_types(ASMMDB_ITYPE_SECTOR_ID::MAX_TYPE),
      m_instance_names(ASMMDB_ITYPE_SECTOR_ID::MAX_TYPE) {
    // The grids above start with one empty entry for each sector type, so positions of a type
    // cannot be registered until set_bounds has sized its grid.
    m_module_map.reserve(modules.size());
    m_module_sector_ids.reserve(modules.size());
    // A repeated module keeps its last position.
    for (std::size_t i = 0; i < modules.size(); ++i) {
        // For the modules A, B, A the map ends with A at 2 and B at 1. Sector 0 still exists under
        // the same module, but a lookup by module no longer leads to it.
        m_module_map[modules[i].get_index()] = std::int32_t(i);
        m_sectors.set_module(int(i), modules[i]);
        // A sector's close uses this to compare its blocks with the device's declared bounds. Each
        // sector gets an object of its own.
        m_sectors.set_compute_bounds(int(i), new ASMMDB_TYPE_COMPUTE_BOUNDS_NEW);
    }
}

std::pair<std::int32_t, std::int32_t> ASMMDB_TYPE_SECTOR_PLAN::get_bounds(SECTOR_TYPE type) const {
    return m_grid_sizes.at(type);
}

std::int32_t ASMMDB_TYPE_SECTOR_PLAN::get_index(ASMMDB_SYMBOL module) const {
    auto const it = m_module_map.find(module.get_index());
    // -1 for a module that is not in the plan; callers that use the result as an index have to
    // expect it.
    return it == m_module_map.end() ? -1 : it->second;
}

const ASMMDB_TYPE_SECTOR_PLAN::SYMBOL_MAP& ASMMDB_TYPE_SECTOR_PLAN::position_index(SECTOR_TYPE type, std::int32_t x0,
                                                                                   std::int32_t x1) const {
    // Each level uses at(), so an unsized grid, a position outside it and a negative coordinate,
    // which becomes a huge size_t, all throw.
    return m_position_index.at(type).at(std::size_t(x0)).at(std::size_t(x1));
}

std::int32_t ASMMDB_TYPE_SECTOR_PLAN::get_index(SECTOR_TYPE type, std::int32_t x0, std::int32_t x1,
                                                ASMMDB_SYMBOL dunmist_type) const {
    const SYMBOL_MAP& index = position_index(type, x0, x1);
    auto const it = index.find(dunmist_type.get_index());
    if (it != index.end()) return it->second;
    if (index.size() == 1 && dunmist_type.is_null()) return index.begin()->second;
    return -1;
}

void ASMMDB_TYPE_SECTOR_PLAN::set_bounds(SECTOR_TYPE type, std::int32_t nx0, std::int32_t nx1) {
    std::size_t const kind = type;
    // The sizes come from the device description: refuse a damaged one
    // before making its grids.
    check_count(nx0);
    check_count(nx1);
    // Each side alone may be in range while the grid is not: 300 by 300 is 90000 and is refused.
    // The product is made in 64 bits, as two sides near the limit would overflow an int.
    check_count(std::int64_t(nx0) * std::int64_t(nx1));
    // This at() also covers the plain indexing below, since all the lists by sector type are made
    // with the same length.
    m_grid_sizes.at(kind) = {nx0, nx1};
    // Assigning throws away whatever was registered for this type before, so set_bounds has to
    // come before the calls that register modules and instances at its positions.
    m_position_index[kind].assign(std::size_t(nx0), std::vector<SYMBOL_MAP>(std::size_t(nx1)));
    m_dunmist_types[kind].assign(std::size_t(nx0), std::vector<std::vector<ASMMDB_SYMBOL>>(std::size_t(nx1)));
    m_instance_names[kind].assign(std::size_t(nx0), std::vector<NAME_MAP>(std::size_t(nx1)));
    m_sector_set.insert(type);
}

void ASMMDB_TYPE_SECTOR_PLAN::set_sector_id_module_map(SECTOR_TYPE type, std::int32_t x0, std::int32_t x1,
                                                       ASMMDB_SYMBOL module, ASMMDB_SYMBOL dunmist_type) {
    auto id = std::make_unique<ASMMDB_TYPE_SECTOR_ID>(type, x0, x1, dunmist_type);
    auto const module_it = m_module_map.find(module.get_index());
    // A module outside the plan has no index to store at the position. Its id is still recorded at
    // the end, so get_sector_ids finds it although get_index does not.
    if (module_it != m_module_map.end()) {
        std::vector<ASMMDB_SYMBOL>& dunmist_types = m_dunmist_types.at(type).at(std::size_t(x0)).at(std::size_t(x1));
        SYMBOL_MAP& index = m_position_index.at(type).at(std::size_t(x0)).at(std::size_t(x1));
        // Unlike the index below, this list takes each registration, so a dunmist type registered
        // twice at one position is in it twice.
        dunmist_types.push_back(dunmist_type);
        index.emplace(dunmist_type.get_index(), module_it->second);  // the first registration wins
    }
    m_module_sector_ids[module.get_index()].push_back(std::move(id));
}

void ASMMDB_TYPE_SECTOR_PLAN::set_sector_instances(SECTOR_TYPE type, std::int32_t x0, std::int32_t x1,
                                                   ASMMDB_SYMBOL instance_name, ASMMDB_SYMBOL dunmist_type) {
    NAME_MAP& names = m_instance_names.at(type).at(std::size_t(x0)).at(std::size_t(x1));
    names.emplace(dunmist_type.get_index(), instance_name);  // the first wins
    // The two directions treat repeats differently: the position keeps the first name given to it,
    // while an instance name registered again is moved to its newest position.
    m_instance_map.insert_or_assign(instance_name.get_index(), ASMMDB_TYPE_SECTOR_ID(type, x0, x1, dunmist_type));
}

void ASMMDB_TYPE_SECTOR_PLAN::set_uidmap(ASMMDB_SYMBOL uid, IASMMDB::NSPACE_TYPE nspace, std::int32_t block_index,
                                         ASMMDB_SYMBOL block_name, SECTOR_TYPE type, std::int32_t x0, std::int32_t x1,
                                         ASMMDB_SYMBOL dunmist_type) {
    // A uid may have several blocks in different sectors. They stay in the order of registration,
    // which choose_block and get_block_index rely on.
    m_uid_map[uid.get_index()].emplace_back(ASMMDB_TYPE_SECTOR_ID(type, x0, x1, dunmist_type), nspace, block_name,
                                            block_index);
}

void ASMMDB_TYPE_SECTOR_PLAN::set_block_ninstances(std::int32_t count) {
    // Only a hint: the count is clamped, so -5 reserves nothing and a million reserves room for
    // 65536. The map still grows beyond that when more uids arrive.
    m_uid_map.reserve(std::size_t(std::clamp(count, 0, k_MAX_HINT)));
}

void ASMMDB_TYPE_SECTOR_PLAN::set_ninstances(std::int32_t count) {
    m_instance_map.reserve(std::size_t(std::clamp(count, 0, k_MAX_HINT)));
}

const ASMMDB_SECTOR_BLOCK_ID* ASMMDB_TYPE_SECTOR_PLAN::choose_block(ASMMDB_SYMBOL uid, SECTOR_TYPE type,
                                                                    bool& known) const {
    auto const it = m_uid_map.find(uid.get_index());
    known = it != m_uid_map.end();
    // The two outcomes are kept apart through `known`: get_block_id gives the uid itself back for
    // an unknown one, but a null symbol for a known one without blocks.
    if (!known || it->second.empty()) return nullptr;
    for (const ASMMDB_SECTOR_BLOCK_ID& block : it->second) {
        const ASMMDB_TYPE_SECTOR_ID& id = block.m_sector_id;
        // Prefers the first block of the requested type with both coordinates away from 0. Given
        // core (0, 0) and core (2, 3), a request for core takes the second; given only core (0,
        // 5), nothing qualifies and the first entry is used, whatever its type.
        if (id.get_type() == type && id.get_x0() != 0 && id.get_x1() != 0) return &block;
    }
    return &it->second.front();
}

// The two coordinates are part of the signature but are not used; only the uid and the sector type
// decide.
ASMMDB_SYMBOL ASMMDB_TYPE_SECTOR_PLAN::get_block_id(ASMMDB_SYMBOL uid, SECTOR_TYPE type, std::int32_t,
                                                    std::int32_t) const {
    bool known = false;
    const ASMMDB_SECTOR_BLOCK_ID* block = choose_block(uid, type, known);
    if (!known) return uid;
    return block != nullptr ? block->m_block_name : ASMMDB_SYMBOL();
}

const ASMMDB_TYPE_SECTOR_ID& ASMMDB_TYPE_SECTOR_PLAN::get_sector_id(ASMMDB_SYMBOL uid, SECTOR_TYPE type, std::int32_t,
                                                                    std::int32_t) const {
    bool known = false;
    const ASMMDB_SECTOR_BLOCK_ID* block = choose_block(uid, type, known);
    // The reference points into the plan's own list for the uid, so registering another block for
    // that uid may invalidate it. The fallback is a static object and stays good.
    return block != nullptr ? block->m_sector_id : k_core_0_0;
}

std::vector<std::int32_t> ASMMDB_TYPE_SECTOR_PLAN::get_block_index(ASMMDB_SYMBOL uid) const {
    std::vector<std::int32_t> indexes;
    auto const it = m_uid_map.find(uid.get_index());
    if (it != m_uid_map.end())
        for (const ASMMDB_SECTOR_BLOCK_ID& block : it->second) indexes.push_back(block.m_block_index);
    // Empty for an unknown uid. ASMMDB_TYPE_SECTOR::get_dpos_bitname then has no block to ask and
    // answers that there is no position.
    return indexes;
}

ASMMDB_SYMBOL ASMMDB_TYPE_SECTOR_PLAN::get_uid(const ASMMDB_ITYPE_SECTOR_ID& sector_id, ASMMDB_SYMBOL block_name,
                                               std::int32_t block_index) const {
    // There is no index in this direction, so each call walks the whole map; keep it out of loops
    // over many blocks. If several uids have an identical entry, the one met first in the map's
    // order is returned.
    for (const auto& [uid, blocks] : m_uid_map) {
        for (const ASMMDB_SECTOR_BLOCK_ID& block : blocks) {
            if (block.m_sector_id == sector_id && block.m_block_name == block_name &&
                block.m_block_index == block_index)
                return ASMMDB_SYMBOL(uid);
        }
    }
    return ASMMDB_SYMBOL();
}

const ASMMDB_TYPE_SECTOR_ID& ASMMDB_TYPE_SECTOR_PLAN::get_sector_id_from_instance(ASMMDB_SYMBOL instance_name) const {
    auto const it = m_instance_map.find(instance_name.get_index());
    // An unknown name gives core (0, 0), which a caller cannot tell from an instance that really
    // sits there.
    return it == m_instance_map.end() ? k_core_0_0 : it->second;
}

ASMMDB_SYMBOL ASMMDB_TYPE_SECTOR_PLAN::get_sector_instance_name(SECTOR_TYPE type, std::int32_t x0, std::int32_t x1,
                                                                ASMMDB_SYMBOL dunmist_type) const {
    const NAME_MAP& names = m_instance_names.at(type).at(std::size_t(x0)).at(std::size_t(x1));
    auto const it = names.find(dunmist_type.get_index());
    return it == names.end() ? ASMMDB_SYMBOL() : it->second;
}

const ASMMDB_TYPE_SECTOR_PLAN::SECTOR_IDS* ASMMDB_TYPE_SECTOR_PLAN::get_sector_ids(ASMMDB_SYMBOL module) const {
    auto const it = m_module_sector_ids.find(module.get_index());
    // Null for a module never registered. Otherwise the plan keeps ownership of the list and of
    // the ids in it, so the pointer must not outlive the plan.
    return it == m_module_sector_ids.end() ? nullptr : &it->second;
}

const std::vector<ASMMDB_SYMBOL>& ASMMDB_TYPE_SECTOR_PLAN::get_dunmist_types(SECTOR_TYPE type, std::int32_t x0,
                                                                             std::int32_t x1) const {
    // In order of registration, and empty for a position inside the grid that nothing was
    // registered at; outside the grid at() throws.
    return m_dunmist_types.at(type).at(std::size_t(x0)).at(std::size_t(x1));
}

ASMMDB_TYPE_SECTOR_PLAN* db_asmm_create_type_sector_plan(const std::vector<ASMMDB_SYMBOL>& modules) {
    // The caller owns the plan until it is handed to ASMMDB_TYPE_DEVICE::set_settable_plan.
    return new ASMMDB_TYPE_SECTOR_PLAN(modules);
}
