// Tests of routing-element locations: names, coordinates, assign, equality,
// clone, path segments and paths, port locations, location data, the
// bitfield, and their stored forms through archives.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <string>
#include <typeinfo>
#include <utility>
#include <vector>

#include "db/cdb_re/cdb_re_loc_sys.h"
#include "platform/dev/db_bit_setting.h"
#include "platform/dev/dev_fwd.h"
#include "platform/msg/test/msg_expect_internal_error.h"
#include "platform/msg/velmora_error.h"
#include "platform/pdb/pdb_archive.h"
#include "platform/pdb/pdb_errc.h"
#include "platform/pdb/pdb_segment.h"
#include "platform/pdb/pdb_thunk.h"
#include "platform/pdb/test/pdb_archive_test_fixture.h"

namespace {

// Passed with the module tag "CDB_RE" by each refusal check below through EXPECT_LOC_ERROR, so a
// change of the unit's path is made in one place.
constexpr const char* LOC_UNIT = "db/cdb_re/cdb_re_loc";

// The statement is a single macro argument. Commas inside it must stand within parentheses,
// because braces do not shield a comma from the preprocessor.
#define EXPECT_LOC_ERROR(statement, text) MSG_EXPECT_INTERNAL_ERROR_IN(statement, "CDB_RE", text, LOC_UNIT)

using SEG = CDB_RE_PHYSICAL_PATH_SEGMENT;
using POINT = std::pair<int, int>;

// Compared through the base class, as holders of locations compare them: the
// left-hand object's class decides.
bool equal(const CDB_RE_LOCATION& left, const CDB_RE_LOCATION& right) { return left == right; }
// Selects the pointer overload of the operator. Paths need this form when contents are compared,
// since their reference overload answers identity.
bool equal_ptr(const CDB_RE_LOCATION& left, const CDB_RE_LOCATION& right) { return left == &right; }

// The twelve getters of a location, in slot order.
struct COORDS {
    // The member order must match the brace lists in coords_of and BASE_COORDS. Two int members
    // swapped in one of them would still compile and would compare the wrong values.
    int segment, gol_row, gol_col, row, col, lab, index;
    // Unsigned, unlike its neighbours: ids above INT_MAX are legal, and "no id" is ~0u instead of
    // -1.
    unsigned global_id;
    int x, y, port_type, port_offset;
    // The defaulted operator compares member by member, so a coordinate added to the struct joins
    // each comparison without further change.
    bool operator==(const COORDS&) const = default;
};
// Reads through a base reference, so the answers are those of the object's own class, including
// base answers for coordinates it does not hold.
COORDS coords_of(const CDB_RE_LOCATION& loc) {
    return {loc.get_segment(),    loc.get_gol_row(),    loc.get_gol_col(),   loc.get_row(),
            loc.get_col(),        loc.get_lab(),        loc.get_index(),     loc.get_global_id(),
            loc.get_physical_x(), loc.get_physical_y(), loc.get_port_type(), loc.get_port_offset()};
}
// What a location answers for a coordinate it does not hold. Two entries break the -1 pattern: the
// global id is ~0u and the port offset is 0.
constexpr COORDS BASE_COORDS{-1, -1, -1, -1, -1, -1, -1, ~0u, -1, -1, -1, 0};

// Sets all twelve coordinates through the setters.
void set_all(CDB_RE_LOCATION& loc) {
    // The twelve values differ from one another, so a setter that wrote into a neighbour's field
    // would show up. expected_after_set_all repeats these numbers, and the two must change
    // together.
    loc.set_segment(10);
    loc.set_gol_row(11);
    loc.set_gol_col(12);
    loc.set_row(13);
    loc.set_col(14);
    loc.set_lab(15);
    loc.set_index(16);
    loc.set_global_id(17u);
    loc.set_physical_x(18);
    loc.set_physical_y(19);
    // Set apart from the running numbers because set_port_type refuses values from
    // DB_MAX_INPUT_PORT_TYPE upward; 3 is accepted.
    loc.set_port_type(3);
    loc.set_port_offset(20);
}

// One row per class: a default object, one built with values, the names of
// both, and which coordinates the class holds.
enum HELD : unsigned {
    // One bit for each member of COORDS, in the same order. A class's mask is the OR of its bits:
    // a row location is H_ROW | H_IDX.
    H_SEG = 1 << 0,
    H_GROW = 1 << 1,
    H_GCOL = 1 << 2,
    H_ROW = 1 << 3,
    H_COL = 1 << 4,
    H_LAB = 1 << 5,
    H_IDX = 1 << 6,
    H_GID = 1 << 7,
    H_X = 1 << 8,
    H_Y = 1 << 9,
    H_PT = 1 << 10,
    H_PO = 1 << 11,
};
// Holds factories instead of finished objects, so that each test gets a fresh object it can change
// without disturbing other users of the shared table.
struct CLASS_ROW {
    const char* label;
    std::function<std::unique_ptr<CDB_RE_LOCATION>()> make_default;
    std::function<std::unique_ptr<CDB_RE_LOCATION>()> make_filled;
    const char* default_name;
    const char* filled_name;
    // Describes what the twelve setters can change, not everything the class stores. A path has
    // mask 0 although it has a start and segments, because none of the twelve getters reports
    // them.
    unsigned held;
};

// T is named by the caller and the argument types are deduced. An empty argument list gives the
// default constructor.
template <class T, class... A>
std::function<std::unique_ptr<CDB_RE_LOCATION>()> maker(A... args) {
    // Captures by value: the returned function lives on in a static table, long after the
    // arguments are gone. Each call makes a new object, handed over as a base pointer that owns
    // it.
    return [=] { return std::unique_ptr<CDB_RE_LOCATION>(new T(args...)); };
}

// A path of two segments that many tests count on: from (2, 3) five to the right to (7, 3), then
// four down to (7, -1). That gives length 9 and the name "X2_Y3 -> X7_Y-1 (2)". Changing a number
// here changes expectations across the tests.
CDB_RE_PHYSICAL_PATH_PROXY sample_proxy() {
    CDB_RE_PHYSICAL_PATH_PROXY proxy;
    proxy.m_start_pos = {2, 3};
    proxy.m_segments.push_back(SEG(SEG::HORIZONTAL, {2, 3}, {7, 3}));
    // Lies on the other layer and runs in the negative direction, so the sample covers both layers
    // and both signs.
    proxy.m_segments.push_back(SEG(SEG::VERTICAL, {7, 3}, {7, -1}));
    return proxy;
}

const std::vector<CLASS_ROW>& class_table() {
    // Built on the first call and shared afterwards. Some rows show rules that are easy to miss: a
    // LAB location takes row, column, index, lab, and its name leaves the lab out, so (1, 2, 3, 4)
    // reads "R1_C2_3". A ZM connect location takes row before column but prints the column as X,
    // so (3, 5, 2) reads "X5Y3S2". The device id 0x80000005 lies above INT_MAX and must print as
    // 2147483653, not as a negative number.
    static const std::vector<CLASS_ROW> table = {
        {"base", maker<CDB_RE_LOCATION>(), maker<CDB_RE_LOCATION>(), "", "", 0},
        {"dedicated", maker<CDB_RE_DEDICATED_LOCATION>(), maker<CDB_RE_DEDICATED_LOCATION>(7), "-1", "7", H_IDX},
        {"row", maker<CDB_RE_ROW_LOCATION>(), maker<CDB_RE_ROW_LOCATION>(4, 7), "R-1_-1", "R4_7", H_ROW | H_IDX},
        {"column", maker<CDB_RE_COLUMN_LOCATION>(), maker<CDB_RE_COLUMN_LOCATION>(4, 7), "C-1_-1", "C4_7",
         H_COL | H_IDX},
        {"lab", maker<CDB_RE_LAB_LOCATION>(), maker<CDB_RE_LAB_LOCATION>(1, 2, 3, 4), "R-1_C-1_-1", "R1_C2_3",
         H_ROW | H_COL | H_IDX | H_LAB},
        {"golrow", maker<CDB_RE_GOLROW_LOCATION>(), maker<CDB_RE_GOLROW_LOCATION>(1, 2), "GR-1_-1", "GR1_2",
         H_GROW | H_IDX},
        {"golcol", maker<CDB_RE_GOLCOL_LOCATION>(), maker<CDB_RE_GOLCOL_LOCATION>(1, 2), "GC-1_-1", "GC1_2",
         H_GCOL | H_IDX},
        {"gol_labcol", maker<CDB_RE_GOL_LABCOL_LOCATION>(), maker<CDB_RE_GOL_LABCOL_LOCATION>(1, 2, 3), "GC-1_C-1_-1",
         "GC1_C2_3", H_GCOL | H_COL | H_IDX},
        {"gol", maker<CDB_RE_GOL_LOCATION>(), maker<CDB_RE_GOL_LOCATION>(1, 2, 3), "GR-1_GC-1_-1", "GR1_GC2_3",
         H_GROW | H_GCOL | H_IDX},
        {"gollab", maker<CDB_RE_GOLLAB_LOCATION>(), maker<CDB_RE_GOLLAB_LOCATION>(1, 2, 3, 4, 5), "GR-1_GC-1_C-1_-1",
         "GR1_GC2_C3_4", H_GROW | H_GCOL | H_COL | H_IDX | H_LAB},
        {"seg_golrow", maker<CDB_RE_SEG_GOLROW_LOCATION>(), maker<CDB_RE_SEG_GOLROW_LOCATION>(1, 2, 3), "SG-1_GR-1_-1",
         "SG1_GR2_3", H_SEG | H_GROW | H_IDX},
        {"seg_gol_labcol", maker<CDB_RE_SEG_GOL_LABCOL_LOCATION>(), maker<CDB_RE_SEG_GOL_LABCOL_LOCATION>(1, 2, 3, 4),
         "SG-1_GC-1_C-1_-1", "SG1_GC2_C3_4", H_SEG | H_GCOL | H_COL | H_IDX},
        {"dev", maker<CDB_RE_DEV_LOCATION>(), maker<CDB_RE_DEV_LOCATION>(0x80000005u), "GLOBAL_ID_4294967295",
         "GLOBAL_ID_2147483653", H_GID},
        {"zm_connect", maker<CDB_RE_ZM_CONNECT_LOCATION>(), maker<CDB_RE_ZM_CONNECT_LOCATION>(3, 5, 2), "X-1Y-1S-1",
         "X5Y3S2", H_ROW | H_COL | H_IDX},
        {"physical", maker<CDB_RE_PHYSICAL_LOCATION>(), maker<CDB_RE_PHYSICAL_LOCATION>(-3, 4), "X-1_Y-1", "X-3_Y4",
         H_X | H_Y},
        {"port", maker<CDB_RE_PHYSICAL_PORT_LOCATION>(), maker<CDB_RE_PHYSICAL_PORT_LOCATION>(3, -7), "PORT-1_OFF0",
         "PORT3_OFF-7", H_PT | H_PO},
        {"path", maker<CDB_RE_PHYSICAL_PATH_LOCATION>(), maker<CDB_RE_PHYSICAL_PATH_LOCATION>(sample_proxy()),
         "X-1_Y-1 -> X-1_Y-1 (0)", "X2_Y3 -> X7_Y-1 (2)", 0},
    };
    return table;
}

// The coordinates a class answers after set_all: what it holds is set, the
// rest keeps the base answers.
COORDS expected_after_set_all(unsigned held) {
    // Begins with the base answers and overwrites what the mask names. For H_ROW | H_IDX the
    // result has row 13 and index 16, and the other ten members stay as in BASE_COORDS.
    COORDS c = BASE_COORDS;
    if (held & H_SEG) c.segment = 10;
    if (held & H_GROW) c.gol_row = 11;
    if (held & H_GCOL) c.gol_col = 12;
    if (held & H_ROW) c.row = 13;
    if (held & H_COL) c.col = 14;
    if (held & H_LAB) c.lab = 15;
    if (held & H_IDX) c.index = 16;
    if (held & H_GID) c.global_id = 17u;
    if (held & H_X) c.x = 18;
    if (held & H_Y) c.y = 19;
    if (held & H_PT) c.port_type = 3;
    if (held & H_PO) c.port_offset = 20;
    return c;
}

// ---------------------------------------------------------------- names, coordinates, clone

TEST(CdbReLocationTest, NamesOfEveryClass) {
    // The objects are temporaries that die at the end of each check, while the name is a text kept
    // per class, so comparing within the one statement is enough.
    for (const CLASS_ROW& row : class_table()) {
        SCOPED_TRACE(row.label);
        EXPECT_EQ(row.make_default()->get_location_name(), row.default_name);
        EXPECT_EQ(row.make_filled()->get_location_name(), row.filled_name);
    }
}

// The returned reference stays valid, but its contents belong to whichever object of the class was
// named last. Code that needs a name for longer must copy it into its own string.
TEST(CdbReLocationTest, NameIsOneTextPerClassRebuiltByEachCall) {
    CDB_RE_ROW_LOCATION a(1, 2);
    CDB_RE_ROW_LOCATION b(3, 4);
    // Bound as a reference on purpose of the check: a copied string would keep "R1_2" and could
    // not show the rewrite that follows.
    const std::string& first = a.get_location_name();
    EXPECT_EQ(first, "R1_2");
    const std::string& second = b.get_location_name();
    EXPECT_EQ(&first, &second);
    EXPECT_EQ(first, "R3_4");
    // Another class keeps its own text.
    CDB_RE_COLUMN_LOCATION c(5, 6);
    // Compares addresses, not contents, to show that the two classes use separate strings.
    EXPECT_NE(&c.get_location_name(), &first);
    EXPECT_EQ(first, "R3_4");
}

TEST(CdbReLocationTest, GettersAndSettersOfEveryClass) {
    for (const CLASS_ROW& row : class_table()) {
        SCOPED_TRACE(row.label);
        std::unique_ptr<CDB_RE_LOCATION> loc = row.make_default();
        // A mask of 0 yields the plain base answers, which is what a default object of nearly each
        // class reports.
        COORDS defaults = expected_after_set_all(0);
        // The one exception in the table: a GOL LAB location answers row 0 where the others answer
        // -1, even before a setter has run.
        if (dynamic_cast<CDB_RE_GOLLAB_LOCATION*>(loc.get()) != nullptr) defaults.row = 0;
        EXPECT_EQ(coords_of(*loc), defaults);
        // Calls all twelve setters even on classes that lack the coordinate. Those calls must be
        // accepted and have no effect, which the comparison below confirms.
        set_all(*loc);
        COORDS expected = expected_after_set_all(row.held);
        // A GOL LAB location has no row: it reads 0 and set_row does nothing.
        if (dynamic_cast<CDB_RE_GOLLAB_LOCATION*>(loc.get()) != nullptr) expected.row = 0;
        EXPECT_EQ(coords_of(*loc), expected);
    }
}

// The typeid comparisons ask for the exact dynamic class. Each of the four casts is tried on each
// class in both its const and non-const form, so a missing or misplaced override is found.
TEST(CdbReLocationTest, CastsAnswerOnlyTheirOwnClass) {
    for (const CLASS_ROW& row : class_table()) {
        SCOPED_TRACE(row.label);
        std::unique_ptr<CDB_RE_LOCATION> loc = row.make_filled();
        const CDB_RE_LOCATION& c = *loc;
        // Gives the expected address for a cast: the object itself if the class matches, null
        // otherwise. Going through const void* lets pointers of different classes be compared.
        auto self_or_null = [&](bool is_class) { return is_class ? static_cast<const void*>(loc.get()) : nullptr; };
        EXPECT_EQ(static_cast<const void*>(loc->cast_to_dev_location()),
                  self_or_null(typeid(*loc) == typeid(CDB_RE_DEV_LOCATION)));
        EXPECT_EQ(static_cast<const void*>(c.cast_to_dev_location()),
                  self_or_null(typeid(*loc) == typeid(CDB_RE_DEV_LOCATION)));
        EXPECT_EQ(static_cast<const void*>(loc->cast_to_physical_location()),
                  self_or_null(typeid(*loc) == typeid(CDB_RE_PHYSICAL_LOCATION)));
        EXPECT_EQ(static_cast<const void*>(c.cast_to_physical_location()),
                  self_or_null(typeid(*loc) == typeid(CDB_RE_PHYSICAL_LOCATION)));
        EXPECT_EQ(static_cast<const void*>(loc->cast_to_physical_port_location()),
                  self_or_null(typeid(*loc) == typeid(CDB_RE_PHYSICAL_PORT_LOCATION)));
        EXPECT_EQ(static_cast<const void*>(c.cast_to_physical_port_location()),
                  self_or_null(typeid(*loc) == typeid(CDB_RE_PHYSICAL_PORT_LOCATION)));
        EXPECT_EQ(static_cast<const void*>(loc->cast_to_physical_path_location()),
                  self_or_null(typeid(*loc) == typeid(CDB_RE_PHYSICAL_PATH_LOCATION)));
        EXPECT_EQ(static_cast<const void*>(c.cast_to_physical_path_location()),
                  self_or_null(typeid(*loc) == typeid(CDB_RE_PHYSICAL_PATH_LOCATION)));
        // The stored form works with untyped addresses, so this must be the start of the object
        // itself. It also holds for the base pointer used here.
        EXPECT_EQ(loc->pdb_this_ptr(), static_cast<const void*>(loc.get()));
    }
}

TEST(CdbReLocationTest, CloneIsAnEqualObjectOfTheSameClass) {
    for (const CLASS_ROW& row : class_table()) {
        SCOPED_TRACE(row.label);
        std::unique_ptr<CDB_RE_LOCATION> loc = row.make_filled();
        // clone returns a raw pointer that the caller owns. Wrapping it at once keeps it from
        // leaking when an assertion below leaves the test.
        std::unique_ptr<CDB_RE_LOCATION> copy(loc->clone(nullptr));
        ASSERT_NE(copy.get(), loc.get());
        EXPECT_EQ(typeid(*copy), typeid(*loc));
        EXPECT_EQ(coords_of(*copy), coords_of(*loc));
        // Uses the pointer form because a path's reference form would answer false for any second
        // object. It is also the check that compares a path's segments, since coords_of sees base
        // answers for a path.
        EXPECT_TRUE(equal_ptr(*loc, *copy));
        EXPECT_EQ(std::string(copy->get_location_name()), row.filled_name);
    }
}

// Tries three ways of duplicating a path (clone, copy constructor, assignment) and then changes
// the original. A duplicate that shared the segment storage would change with it.
TEST(CdbReLocationTest, PathCloneAndCopyOwnTheirSegments) {
    CDB_RE_PHYSICAL_PATH_LOCATION path(sample_proxy());
    path.set_ic_id(42);
    std::unique_ptr<CDB_RE_LOCATION> clone(path.clone(nullptr));
    CDB_RE_PHYSICAL_PATH_LOCATION copy(path);
    CDB_RE_PHYSICAL_PATH_LOCATION assigned;
    assigned = path;
    // Replaces a delta of 5 by a delta of 1 in the original after the copies are made. The
    // segment's points need not lie on the path, because a segment keeps a length and direction,
    // not a position.
    path.set_segment(0, SEG(SEG::HORIZONTAL, {0, 0}, {1, 0}));
    const CDB_RE_PHYSICAL_PATH_LOCATION* const copies[] = {clone->cast_to_physical_path_location(), &copy, &assigned};
    for (const CDB_RE_PHYSICAL_PATH_LOCATION* p : copies) {
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->get_ic_id(), 42u);
        // Still 5, the length from sample_proxy; shared storage would answer 1 here.
        EXPECT_EQ(p->get_path_segment(0).get_segment_delta(), 5u);
        EXPECT_EQ(p->get_end_position(), POINT(7, -1));
    }
    // Confirms that the change did reach the original, without which the checks above would prove
    // nothing.
    EXPECT_FALSE(equal_ptr(path, copy));
}

// ---------------------------------------------------------------- assign

TEST(CdbReLocationTest, AssignCopiesWhatTheTargetHoldsFromTheSourceGetters) {
    // A LAB location into a GOL LAB location: no GOL coordinates in the source.
    CDB_RE_GOLLAB_LOCATION gollab(8, 9, 1, 1, 1);
    // The target starts with GOL row 8 and GOL column 9. Both are overwritten by the source's -1,
    // so assign does not keep old values where the source has none.
    gollab.assign(CDB_RE_LAB_LOCATION(1, 2, 3, 4));
    EXPECT_EQ(gollab.get_gol_row(), -1);
    EXPECT_EQ(gollab.get_gol_col(), -1);
    EXPECT_EQ(gollab.get_col(), 2);
    EXPECT_EQ(gollab.get_index(), 3);
    EXPECT_EQ(gollab.get_lab(), 4);

    // A GOL LAB location answers row 0, which a row location then takes.
    CDB_RE_ROW_LOCATION row(5, 5);
    // The source's arguments are GOL row 1, GOL column 2, column 3, index 4, lab 5. The target
    // takes row 0 and index 4 and ignores the rest.
    row.assign(CDB_RE_GOLLAB_LOCATION(1, 2, 3, 4, 5));
    // The extra parentheses keep the commas of the brace list from splitting the macro's
    // arguments.
    EXPECT_EQ(coords_of(row), (COORDS{-1, -1, -1, 0, -1, -1, 4, ~0u, -1, -1, -1, 0}));

    CDB_RE_DEV_LOCATION dev(3u);
    dev.assign(CDB_RE_ROW_LOCATION(1, 2));
    // A row location has no global id and answers ~0u, which replaces the earlier 3.
    EXPECT_EQ(dev.get_global_id(), ~0u);
    dev.assign(CDB_RE_DEV_LOCATION(9u));
    EXPECT_EQ(dev.get_global_id(), 9u);

    CDB_RE_ZM_CONNECT_LOCATION zm;
    // Column 2 becomes X, row 1 becomes Y and index 3 becomes S; the lab value has no place in the
    // target.
    zm.assign(CDB_RE_LAB_LOCATION(1, 2, 3, 4));
    EXPECT_EQ(zm.get_location_name(), "X2Y1S3");
}

TEST(CdbReLocationTest, PhysicalAndPortCopyOnlyThroughTheirTypedAssign) {
    CDB_RE_PHYSICAL_LOCATION phys(1, 2);
    // Binding to a const reference extends the temporary's life to the end of the test. The static
    // type is now the base class, so the call below picks the generic overload although the object
    // is a physical location.
    const CDB_RE_LOCATION& other_phys = CDB_RE_PHYSICAL_LOCATION(7, 8);
    phys.assign(other_phys);  // the generic form copies nothing
    phys.assign(CDB_RE_ROW_LOCATION(3, 4));
    EXPECT_EQ(phys.get_location_name(), "X1_Y2");
    // The argument's static type is the target's own class here, so overload resolution picks the
    // typed form, which does copy.
    phys.assign(CDB_RE_PHYSICAL_LOCATION(7, 8));
    EXPECT_EQ(phys.get_location_name(), "X7_Y8");

    CDB_RE_PHYSICAL_PORT_LOCATION port(1, 2);
    const CDB_RE_LOCATION& other_port = CDB_RE_PHYSICAL_PORT_LOCATION(5, 6);
    port.assign(other_port);
    EXPECT_EQ(port.get_location_name(), "PORT1_OFF2");
    // A default source is copied like any other: it puts type -1 and offset 0 over the old 1 and
    // 2.
    port.assign(CDB_RE_PHYSICAL_PORT_LOCATION());
    EXPECT_EQ(port.get_port_type(), -1);
    EXPECT_EQ(port.get_port_offset(), 0);
    port.assign(CDB_RE_PHYSICAL_PORT_LOCATION(5, 6));
    EXPECT_EQ(port.get_location_name(), "PORT5_OFF6");

    CDB_RE_PHYSICAL_PATH_LOCATION path;
    // A path has no generic assign to fall back on: it reports an error instead of silently
    // copying nothing as the physical and port classes do.
    EXPECT_LOC_ERROR(path.assign(CDB_RE_ROW_LOCATION(1, 2)), "Unsupported method");
}

// ---------------------------------------------------------------- equality

TEST(CdbReLocationTest, EqualityIsDecidedByTheLeftHandClass) {
    // Equality is not symmetric across classes. A row location looks at row and index alone, so
    // the LAB location with row 4 and index 7 matches it; the LAB location on the left also looks
    // at column 9 and lab 8, for which the row location answers -1.
    const CDB_RE_ROW_LOCATION row(4, 7);
    const CDB_RE_LAB_LOCATION lab(4, 9, 7, 8);
    EXPECT_TRUE(equal(row, lab));
    EXPECT_TRUE(equal_ptr(row, lab));
    EXPECT_FALSE(equal(lab, row));
    EXPECT_FALSE(equal_ptr(lab, row));
    const CDB_RE_LAB_LOCATION bare_lab(4, -1, 7, -1);
    // Column and lab are -1 here, the same as a row location's answers for what it lacks, so even
    // the stricter side finds no difference.
    EXPECT_TRUE(equal(bare_lab, row));
    // A lab of 0 is a real value and differs from the -1 that means none.
    EXPECT_FALSE(equal(CDB_RE_LAB_LOCATION(4, -1, 7, 0), row));
    EXPECT_FALSE(equal(row, CDB_RE_ROW_LOCATION(4, 8)));
    EXPECT_FALSE(equal(row, CDB_RE_ROW_LOCATION(5, 7)));

    // A GOL LAB location reads row 0.
    const CDB_RE_GOLLAB_LOCATION gollab(1, 2, 3, 7, 5);
    EXPECT_TRUE(equal(CDB_RE_ROW_LOCATION(0, 7), gollab));
    // Same class on both sides, with all five values alike; the next check changes the lab alone,
    // which is enough to differ.
    EXPECT_TRUE(equal(gollab, CDB_RE_GOLLAB_LOCATION(1, 2, 3, 7, 5)));
    EXPECT_FALSE(equal(gollab, CDB_RE_GOLLAB_LOCATION(1, 2, 3, 7, 6)));

    // The base compares all twelve getters.
    EXPECT_TRUE(equal(CDB_RE_LOCATION(), CDB_RE_LOCATION()));
    // A row location that was never filled answers exactly the base values, so the base class
    // cannot tell it from a plain location.
    EXPECT_TRUE(equal(CDB_RE_LOCATION(), CDB_RE_ROW_LOCATION()));
    EXPECT_FALSE(equal(CDB_RE_LOCATION(), CDB_RE_ROW_LOCATION(0, -1)));
    // The port type matches at -1, so the offset decides: 1 against the base answer 0.
    EXPECT_FALSE(equal(CDB_RE_LOCATION(), CDB_RE_PHYSICAL_PORT_LOCATION(-1, 1)));

    EXPECT_TRUE(equal(CDB_RE_DEV_LOCATION(5u), CDB_RE_DEV_LOCATION(5u)));
    EXPECT_FALSE(equal(CDB_RE_DEV_LOCATION(5u), CDB_RE_DEV_LOCATION(6u)));
    EXPECT_TRUE(equal(CDB_RE_PHYSICAL_LOCATION(1, 2), CDB_RE_PHYSICAL_LOCATION(1, 2)));
    EXPECT_FALSE(equal(CDB_RE_PHYSICAL_LOCATION(1, 2), CDB_RE_PHYSICAL_LOCATION(1, 3)));
    EXPECT_TRUE(equal(CDB_RE_PHYSICAL_PORT_LOCATION(1, 2), CDB_RE_PHYSICAL_PORT_LOCATION(1, 2)));
    EXPECT_FALSE(equal(CDB_RE_PHYSICAL_PORT_LOCATION(1, 2), CDB_RE_PHYSICAL_PORT_LOCATION(1, 3)));
    // A port location's own type reads -1 as every class without one.
    EXPECT_TRUE(equal(CDB_RE_PHYSICAL_PORT_LOCATION(-1, 0), CDB_RE_ROW_LOCATION(1, 2)));
}

// For a path the two operators mean different things, so swapping one form for the other in
// calling code changes the result.
TEST(CdbReLocationTest, PathEqualityByPointerComparesStartAndSegments) {
    CDB_RE_PHYSICAL_PATH_LOCATION a(sample_proxy());
    CDB_RE_PHYSICAL_PATH_LOCATION b(sample_proxy());
    b.set_ic_id(99);
    EXPECT_FALSE(equal(a, b));  // the reference form is identity
    EXPECT_TRUE(equal(a, a));
    EXPECT_TRUE(equal_ptr(a, b));  // the ic id takes no part

    CDB_RE_PHYSICAL_PATH_LOCATION moved(sample_proxy());
    // The segments stay the same and only the start moves, so the whole path is shifted by one.
    moved.set_start_position({2, 4});
    EXPECT_FALSE(equal_ptr(a, moved));
    CDB_RE_PHYSICAL_PATH_LOCATION other_layer(sample_proxy());
    // The end points equal those of the sample's second segment; only the layer differs.
    other_layer.set_segment(1, SEG(SEG::HORIZONTAL, {7, 3}, {7, -1}));
    EXPECT_FALSE(equal_ptr(a, other_layer));
    CDB_RE_PHYSICAL_PATH_LOCATION shorter(sample_proxy());
    // Resizing drops the old segments, so the first one has to be set again before the comparison.
    // The path then matches the sample up to its first segment and differs in count.
    shorter.set_num_segments(1);
    shorter.set_segment(0, SEG(SEG::HORIZONTAL, {2, 3}, {7, 3}));
    EXPECT_FALSE(equal_ptr(a, shorter));
    // Neither path has segments, and both start at the default position (-1, -1).
    EXPECT_TRUE(equal_ptr(CDB_RE_PHYSICAL_PATH_LOCATION(), CDB_RE_PHYSICAL_PATH_LOCATION()));
    // Another class never equals a path, whatever it answers.
    EXPECT_FALSE(equal_ptr(a, CDB_RE_LOCATION()));
    // ... but the base class compares the getters a path answers.
    EXPECT_TRUE(equal(CDB_RE_LOCATION(), a));
}

TEST(CdbReLocationTest, PointerEqualityRefusesNull) {
    // Typed as a base pointer so that the comparison resolves to the pointer overload.
    const CDB_RE_LOCATION* none = nullptr;
    // The outer parentheses shield the comma from the macro, and the cast to void discards the
    // unused result.
    EXPECT_LOC_ERROR((void)(CDB_RE_ROW_LOCATION(1, 2) == none), "other != 0");
    // The path has its own pointer comparison, so its null check is tried separately.
    EXPECT_LOC_ERROR((void)(CDB_RE_PHYSICAL_PATH_LOCATION() == none), "other != 0");
}

// ---------------------------------------------------------------- port location

TEST(CdbReLocationTest, PortLocationHoldsSixteenBitsWithItsChecks) {
    CDB_RE_PHYSICAL_PORT_LOCATION port;
    // The bound is strict: SHRT_MAX itself, 32767, is refused, which leaves 32766 as the largest
    // offset.
    port.set_port_offset(32766);
    EXPECT_EQ(port.get_port_offset(), 32766);
    EXPECT_LOC_ERROR(port.set_port_offset(32767), "port_offset < SHRT_MAX");
    // There is no matching gap at the lower end: the smallest 16-bit value is accepted.
    port.set_port_offset(-32768);
    EXPECT_EQ(port.get_port_offset(), -32768);

    port.set_port_type(5);
    EXPECT_EQ(port.get_port_type(), 5);
    // -1 means no type and must come back as -1, although the value is held in 16 bits. Compare -2
    // further down, which comes back as 65534.
    port.set_port_type(-1);
    EXPECT_EQ(port.get_port_type(), -1);
    port.set_port_type(DB_MAX_INPUT_PORT_TYPE - 1);
    EXPECT_EQ(port.get_port_type(), DB_MAX_INPUT_PORT_TYPE - 1);
    const char* type_check = "port_type < dsym_get_max_enum<DB_INPUT_PORT_TYPE>()";
    EXPECT_LOC_ERROR(port.set_port_type(DB_MAX_INPUT_PORT_TYPE), type_check);
    // The refused call left the previous type in place.
    EXPECT_EQ(port.get_port_type(), DB_MAX_INPUT_PORT_TYPE - 1);
    // Negative values pass the signed test and are held in 16 bits.
    port.set_port_type(-2);
    EXPECT_EQ(port.get_port_type(), 0xFFFE);

    // The constructor applies the same two checks as the setters, so an out-of-range value cannot
    // enter that way either.
    EXPECT_LOC_ERROR(CDB_RE_PHYSICAL_PORT_LOCATION(DB_MAX_INPUT_PORT_TYPE, 0), type_check);
    EXPECT_LOC_ERROR(CDB_RE_PHYSICAL_PORT_LOCATION(1, 40000), "port_offset < SHRT_MAX");
}

// ---------------------------------------------------------------- path segments and paths

std::uint32_t word_of(const SEG& segment) {
    // Reads the first four bytes of the segment as one word. memcpy avoids reading the object
    // through a pointer of an unrelated type.
    std::uint32_t word;
    std::memcpy(&word, &segment, sizeof word);
    return word;
}

TEST(CdbReLocationTest, SegmentFromStartAndEnd) {
    // The name text holds the signed delta, the layer and the horizontal flag, in that order.
    struct CASE {
        SEG::LAYER layer;
        POINT start, end;
        unsigned delta;
        bool negative, horizontal;
        const char* name;
    };
    // Layer and direction are separate: the third case runs horizontally on the VERTICAL layer. A
    // segment of length 0 has no direction of its own and takes it from the layer, as the two (2,
    // 2) cases show. The longest length is 2^29 - 1 = 536870911, tried in both directions.
    const CASE cases[] = {
        {SEG::HORIZONTAL, {0, 0}, {-5, 0}, 5, true, true, "(-5, 0, 1)"},
        {SEG::VERTICAL, {3, 4}, {3, 10}, 6, false, false, "(6, 1, 0)"},
        {SEG::VERTICAL, {3, 4}, {9, 4}, 6, false, true, "(6, 1, 1)"},
        {SEG::HORIZONTAL, {3, 4}, {3, 0}, 4, true, false, "(-4, 0, 0)"},
        {SEG::VERTICAL, {2, 2}, {2, 2}, 0, false, false, "(0, 1, 0)"},
        {SEG::HORIZONTAL, {2, 2}, {2, 2}, 0, false, true, "(0, 0, 1)"},
        {SEG::HORIZONTAL, {0, 0}, {(1 << 29) - 1, 0}, (1u << 29) - 1, false, true, "(536870911, 0, 1)"},
        {SEG::HORIZONTAL, {INT_MAX, 0}, {INT_MAX - (1 << 29) + 1, 0}, (1u << 29) - 1, true, true, "(-536870911, 0, 1)"},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.name);
        const SEG segment(c.layer, c.start, c.end);
        EXPECT_EQ(segment.get_segment_delta(), c.delta);
        EXPECT_EQ(segment.get_delta_is_negative(), c.negative);
        EXPECT_EQ(segment.get_layer(), c.layer);
        EXPECT_EQ(segment.get_is_horizontal(), c.horizontal);
        EXPECT_EQ(segment.get_name(), c.name);
        // A segment does not store where it starts. Adding its signed delta to the start along the
        // flagged axis must give back the end it was built from.
        EXPECT_EQ(segment.get_end_position(c.start), c.end);
        // The packed layout: length in bits 0 to 28, sign in bit 29, layer in bit 30, horizontal
        // flag in bit 31. The first case gives 5 + 0x20000000 + 0x80000000 = 0xA0000005.
        EXPECT_EQ(word_of(segment),
                  c.delta | (c.negative ? 1u << 29 : 0u) | (unsigned(c.layer) << 30) | (c.horizontal ? 1u << 31 : 0u));
    }
    // The layer's lowest bit is kept.
    EXPECT_EQ(SEG(static_cast<SEG::LAYER>(3), {0, 0}, {0, 1}).get_layer(), SEG::VERTICAL);
    // A default segment has no bit set, so its horizontal flag is off. That differs from a
    // zero-length segment built on the HORIZONTAL layer, which has bit 31 set.
    EXPECT_EQ(word_of(SEG()), 0u);
}

TEST(CdbReLocationTest, SegmentRefusals) {
    // One delta and one direction flag cannot describe a move along both axes.
    EXPECT_LOC_ERROR(SEG(SEG::HORIZONTAL, {0, 0}, {1, 1}), "Can't create diagonal metal segment");
    const char* truncation = "Length truncation in CDB_RE_PHYSICAL_PATH_SEGMENT";
    // 2^29 is one more than the length field can hold.
    EXPECT_LOC_ERROR(SEG(SEG::HORIZONTAL, {0, 0}, {1 << 29, 0}), truncation);
    // The limit applies to the magnitude, so the negative direction stops at the same length.
    EXPECT_LOC_ERROR(SEG(SEG::VERTICAL, {0, 0}, {0, -(1 << 29)}), truncation);
    // The difference of the extremes does not fit an int: it is refused, not wrapped.
    EXPECT_LOC_ERROR(SEG(SEG::HORIZONTAL, {INT_MIN, 0}, {INT_MAX, 0}), truncation);
    // The true difference is -(2^32 - 1). Wrapped to 32 bits it would become 1 and pass as a
    // segment of length 1, so the range has to be checked on the full difference.
    EXPECT_LOC_ERROR(SEG(SEG::VERTICAL, {5, INT_MAX}, {5, INT_MIN}), truncation);
    // The difference is -2147483649, just one below what an int can hold.
    EXPECT_LOC_ERROR(SEG(SEG::HORIZONTAL, {INT_MAX, 0}, {-2, 0}), truncation);
    // A zero-length segment takes its direction from the layer, so the layer must be one of the
    // two known values; 2 is neither.
    EXPECT_LOC_ERROR(SEG(static_cast<SEG::LAYER>(2), {4, 4}, {4, 4}), "layer == VERTICAL");
}

TEST(CdbReLocationTest, PathEndLengthAndSegments) {
    CDB_RE_PHYSICAL_PATH_LOCATION empty;
    // Without segments the end is the start and the length is 0.
    empty.set_start_position({4, -2});
    EXPECT_EQ(empty.get_end_position(), POINT(4, -2));
    EXPECT_EQ(empty.get_length(), 0);
    EXPECT_EQ(empty.get_location_name(), "X4_Y-2 -> X4_Y-2 (0)");
    EXPECT_EQ(empty.get_ic_id(), 0u);
    // Even with a start set, a path answers the physical x and y getters with -1.
    EXPECT_EQ(coords_of(empty), BASE_COORDS);

    CDB_RE_PHYSICAL_PATH_LOCATION path(sample_proxy());
    EXPECT_EQ(path.get_num_segments(), 2);
    // Lengths add up without sign: 5 to the right and 4 down make 9.
    EXPECT_EQ(path.get_length(), 9);
    EXPECT_EQ(path.get_end_position(), POINT(7, -1));

    // The three new segments have length 0 until they are set, so the end falls back to the start
    // at (2, 3).
    path.set_num_segments(3);  // earlier segments are lost
    EXPECT_EQ(path.get_end_position(), POINT(2, 3));
    // Moves the end up by 10 to (2, 13). Segment 1 is never set and adds nothing.
    path.set_segment(0, SEG(SEG::VERTICAL, {0, 0}, {0, 10}));
    // Moves the end left by 3 to (-1, 13), while the length grows by 3 to 13.
    path.set_segment(2, SEG(SEG::HORIZONTAL, {0, 0}, {-3, 0}));
    EXPECT_EQ(path.get_end_position(), POINT(-1, 13));
    EXPECT_EQ(path.get_length(), 13);
    EXPECT_EQ(path.get_location_name(), "X2_Y3 -> X-1_Y13 (3)");

    const char* bounds = "0 <= idx && idx < m_num_segments";
    // 3 equals the count, so it is the first index past the end.
    EXPECT_LOC_ERROR(path.set_segment(3, SEG()), bounds);
    EXPECT_LOC_ERROR(path.set_segment(-1, SEG()), bounds);
    // With no segments there is no valid index, not even 0.
    EXPECT_LOC_ERROR(empty.set_segment(0, SEG()), bounds);
    EXPECT_LOC_ERROR(path.set_num_segments(-1), "num_segments >= 0");
    // The refused negative count left the three segments in place.
    EXPECT_EQ(path.get_num_segments(), 3);
    path.set_num_segments(0);
    EXPECT_EQ(path.get_end_position(), POINT(2, 3));
}

// ---------------------------------------------------------------- location data

TEST(CdbReLocationTest, LocationDataTagsAndNames) {
    // Pointer-based data refers to this object and does not copy it, so it has to outlive the
    // values below.
    CDB_RE_LAB_LOCATION lab(1, 2, 3, 4);
    struct CASE {
        CDB_RE_LOCATION_DATA data;
        CDB_RE_LOCATION_DATA::TYPE type;
        const char* name;
    };
    // Filled through the setters, next to the cases built by constructors further down, so that
    // both ways must lead to the same tag and name.
    CDB_RE_LOCATION_DATA ptr_set, gid_set, phys_set, port_set;
    ptr_set.set_ptr_based_data(&lab);
    gid_set.set_gid_data(0xFFFFFFFFu);
    phys_set.set_phys_data(-1, 2);
    port_set.set_phys_port_data(3, -4);
    // The tag decides how a name is made: decimal id after "GID", x and y for PHYS, type and
    // offset for PHYS_PORT, the pointed-to location's own name for PTR_BASED, and an empty text
    // for NONE.
    const CASE cases[] = {
        {CDB_RE_LOCATION_DATA(), CDB_RE_LOCATION_DATA::NONE, ""},
        {CDB_RE_LOCATION_DATA(7u), CDB_RE_LOCATION_DATA::GID, "GID7"},
        {CDB_RE_LOCATION_DATA(CDB_RE_LOCATION_DATA::PHYS, 5, -6), CDB_RE_LOCATION_DATA::PHYS, "X5_Y-6"},
        {CDB_RE_LOCATION_DATA(CDB_RE_LOCATION_DATA::PHYS_PORT, 5, 6), CDB_RE_LOCATION_DATA::PHYS_PORT, "PORT5_OFF6"},
        {CDB_RE_LOCATION_DATA(&lab), CDB_RE_LOCATION_DATA::PTR_BASED, "R1_C2_3"},
        {ptr_set, CDB_RE_LOCATION_DATA::PTR_BASED, "R1_C2_3"},
        {gid_set, CDB_RE_LOCATION_DATA::GID, "GID4294967295"},
        {phys_set, CDB_RE_LOCATION_DATA::PHYS, "X-1_Y2"},
        {port_set, CDB_RE_LOCATION_DATA::PHYS_PORT, "PORT3_OFF-4"},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.data.get_type(), c.type);
        EXPECT_EQ(c.data.get_location_name(), c.name);
    }
    // The very address that was passed in, which shows that the location was not cloned.
    EXPECT_EQ(ptr_set.get_location(), &lab);
    EXPECT_EQ(gid_set.get_gid(), 0xFFFFFFFFu);
    EXPECT_EQ(port_set.get_port_type(), 3);
    EXPECT_EQ(port_set.get_port_offset(), -4);
    // A new text: a later name of the class does not change it.
    const std::string name = ptr_set.get_location_name();
    (void)CDB_RE_LAB_LOCATION(9, 9, 9, 9).get_location_name();
    EXPECT_EQ(name, "R1_C2_3");
}

TEST(CdbReLocationTest, LocationDataRefusals) {
    const char* create = "Couldn't create CDB_RE_LOCATION_DATA object";
    // The constructor taking a type and two integers fits PHYS and PHYS_PORT, the two kinds that
    // consist of such a pair. The other named kinds and a value such as 5 are refused.
    for (CDB_RE_LOCATION_DATA::TYPE type : {CDB_RE_LOCATION_DATA::NONE, CDB_RE_LOCATION_DATA::PTR_BASED,
                                            CDB_RE_LOCATION_DATA::GID, static_cast<CDB_RE_LOCATION_DATA::TYPE>(5)}) {
        EXPECT_LOC_ERROR(CDB_RE_LOCATION_DATA(type, 1, 2), create);
    }
    // The cast gives the null the pointer type that this constructor takes.
    EXPECT_LOC_ERROR(CDB_RE_LOCATION_DATA(static_cast<CDB_RE_LOCATION*>(nullptr)), "loc != 0");
    CDB_RE_LOCATION_DATA empty;
    EXPECT_LOC_ERROR(empty.set_ptr_based_data(nullptr), "loc != 0");
    // The refused null did not mark the value as filled.
    EXPECT_EQ(empty.get_type(), CDB_RE_LOCATION_DATA::NONE);

    // Filled once: every setter refuses a filled value, whatever fills it.
    CDB_RE_ROW_LOCATION row(1, 2);
    // One entry per way of filling. The first captures the row location by reference, so that
    // object must stay alive while the list is in use.
    const std::vector<std::function<void(CDB_RE_LOCATION_DATA&)>> setters = {
        [&](CDB_RE_LOCATION_DATA& d) { d.set_ptr_based_data(&row); },
        [](CDB_RE_LOCATION_DATA& d) { d.set_gid_data(7u); },
        [](CDB_RE_LOCATION_DATA& d) { d.set_phys_data(1, 2); },
        [](CDB_RE_LOCATION_DATA& d) { d.set_phys_port_data(1, 2); },
    };
    for (const auto& fill : setters) {
        // Covers all 16 pairs, including the same setter twice: a second call is refused even when
        // it would store the same content.
        for (const auto& refill : setters) {
            CDB_RE_LOCATION_DATA data;
            fill(data);
            const CDB_RE_LOCATION_DATA::TYPE type = data.get_type();
            EXPECT_LOC_ERROR(refill(data), "this->get_type() == NONE");
            // The refusal came before any change, so the first tag still stands.
            EXPECT_EQ(data.get_type(), type);
        }
    }
    // A value filled by its constructor counts as filled just like one filled by a setter.
    CDB_RE_LOCATION_DATA built(3u);
    EXPECT_LOC_ERROR(built.set_gid_data(4u), "this->get_type() == NONE");
    EXPECT_EQ(built.get_gid(), 3u);
}

// ---------------------------------------------------------------- bitfield

DB_BIT_SETTING_ARRAY_SHELL settings_of(std::initializer_list<DB_BIT_SETTING> list) {
    // Keeps the order of the list, which the comparisons below rely on, and gives an empty array
    // for an empty list.
    DB_BIT_SETTING_ARRAY_SHELL shell;
    for (const DB_BIT_SETTING& s : list) shell.push_back(s);
    return shell;
}

TEST(CdbReLocationTest, BitfieldSettings) {
    CDB_RE_BITFIELD a;
    CDB_RE_BITFIELD b;
    EXPECT_TRUE(a.get_bit_setting().empty());
    EXPECT_EQ(&a.get_bit_setting(), &b.get_bit_setting());  // one shared empty array

    // Gives the bitfield an array of its own, still without entries but with room for at least
    // one.
    a.alloc_bit_setting_if_needed();
    EXPECT_NE(&a.get_bit_setting(), &b.get_bit_setting());
    EXPECT_TRUE(a.get_bit_setting().empty());
    EXPECT_GE(a.get_bit_setting().capacity(), 1u);
    // Kept as an address to show that a second call finds the array in place and does not replace
    // it.
    const DB_BIT_SETTING_ARRAY_SHELL* held = &a.get_bit_setting();
    a.alloc_bit_setting_if_needed();
    EXPECT_EQ(&a.get_bit_setting(), held);

    DB_BIT_SETTING one(10u, 1);
    a.add_bit_setting(one);
    // The overload for a whole array appends its entries in order and keeps those already there.
    a.add_bit_setting(settings_of({{20u, 0}, {30u, 1}}));
    EXPECT_EQ(a.get_bit_setting(), settings_of({{10u, 1}, {20u, 0}, {30u, 1}}));

    // The argument refers to the target itself. Clearing the target before reading the argument
    // would leave it empty.
    a.set_bit_setting(a.get_bit_setting());  // its own array: unchanged
    EXPECT_EQ(a.get_bit_setting(), settings_of({{10u, 1}, {20u, 0}, {30u, 1}}));
    // The source grows while it is being read, unless its size is taken first: 3 entries must
    // become 6, and an append that moved the storage must not read the old one.
    a.add_bit_setting(a.get_bit_setting());  // its own array appended once
    EXPECT_EQ(a.get_bit_setting().size(), 6u);
    // The last entry is the copy of the third, so the order was kept through the self-append.
    EXPECT_EQ(a.get_bit_setting()[5], DB_BIT_SETTING(30u, 1));

    b.set_bit_setting(settings_of({{7u, 1}}));
    EXPECT_EQ(b.get_bit_setting(), settings_of({{7u, 1}}));
    // Setting an empty array removes the old entry; set replaces where add appends.
    b.set_bit_setting(settings_of({}));
    EXPECT_TRUE(b.get_bit_setting().empty());

    // The copy gets its own array: emptying the original afterwards leaves the copy's six entries
    // alone.
    CDB_RE_BITFIELD copy(a);
    a.set_bit_setting(settings_of({}));
    EXPECT_EQ(copy.get_bit_setting().size(), 6u);
    // Assignment replaces the six entries with the empty contents of b.
    copy = b;
    EXPECT_TRUE(copy.get_bit_setting().empty());
}

// ---------------------------------------------------------------- stored forms

// The entries of the location family, the segment and the bitfield: their
// stored format tags, parents and kinds, registered in table order.
TEST(CdbReLocationPdbTest, EntriesCarryTheTableIdsAndParents) {
    // Holds references, not copies, because the parent check below compares the addresses of the
    // entries.
    struct ROW {
        const char* name;
        const PDB_THUNK_INFO& entry;
        const PDB_THUNK_INFO& parent;
        std::uint32_t class_id;
        bool virtual_base;
    };
    // The base class is its own parent in the table. The segment and the bitfield, which are no
    // locations, also name themselves.
    const PDB_THUNK_INFO& root = CDB_RE_LOCATION::s_thunk;
    // The order of the rows matters: the loop below requires the registered line numbers to rise
    // from row to row, so a new class goes where its registration stands.
    const ROW rows[] = {
        {"CDB_RE_LOCATION", CDB_RE_LOCATION::s_thunk, root, 0x3C71AAA7u, true},
        {"CDB_RE_DEDICATED_LOCATION", CDB_RE_DEDICATED_LOCATION::s_thunk, root, 0x23EDB4F9u, true},
        {"CDB_RE_ROW_LOCATION", CDB_RE_ROW_LOCATION::s_thunk, root, 0x67E81537u, true},
        {"CDB_RE_COLUMN_LOCATION", CDB_RE_COLUMN_LOCATION::s_thunk, root, 0xBCF42339u, true},
        {"CDB_RE_LAB_LOCATION", CDB_RE_LAB_LOCATION::s_thunk, root, 0xDB3FE34Du, true},
        {"CDB_RE_GOLROW_LOCATION", CDB_RE_GOLROW_LOCATION::s_thunk, root, 0xCB3A7F8Bu, true},
        {"CDB_RE_GOLCOL_LOCATION", CDB_RE_GOLCOL_LOCATION::s_thunk, root, 0x91ABC514u, true},
        {"CDB_RE_GOL_LABCOL_LOCATION", CDB_RE_GOL_LABCOL_LOCATION::s_thunk, root, 0xF8AA2B34u, true},
        {"CDB_RE_GOL_LOCATION", CDB_RE_GOL_LOCATION::s_thunk, root, 0x6C717DBEu, true},
        {"CDB_RE_GOLLAB_LOCATION", CDB_RE_GOLLAB_LOCATION::s_thunk, root, 0x4B6A3106u, true},
        {"CDB_RE_SEG_GOLROW_LOCATION", CDB_RE_SEG_GOLROW_LOCATION::s_thunk, root, 0x7AF3F0ABu, true},
        {"CDB_RE_SEG_GOL_LABCOL_LOCATION", CDB_RE_SEG_GOL_LABCOL_LOCATION::s_thunk, root, 0x70770694u, true},
        {"CDB_RE_DEV_LOCATION", CDB_RE_DEV_LOCATION::s_thunk, root, 0x5FF0CEFCu, true},
        {"CDB_RE_ZM_CONNECT_LOCATION", CDB_RE_ZM_CONNECT_LOCATION::s_thunk, root, 0x5D68DA73u, true},
        {"CDB_RE_PHYSICAL_LOCATION", CDB_RE_PHYSICAL_LOCATION::s_thunk, root, 0x87A09E2Cu, true},
        {"CDB_RE_PHYSICAL_PORT_LOCATION", CDB_RE_PHYSICAL_PORT_LOCATION::s_thunk, root, 0x8A61E63Cu, true},
        {"CDB_RE_PHYSICAL_PATH_SEGMENT", CDB_RE_PHYSICAL_PATH_SEGMENT::s_thunk, CDB_RE_PHYSICAL_PATH_SEGMENT::s_thunk,
         0xF6379B99u, false},
        {"CDB_RE_PHYSICAL_PATH_LOCATION", CDB_RE_PHYSICAL_PATH_LOCATION::s_thunk, root, 0xD5E56F3Au, true},
        {"CDB_RE_BITFIELD", CDB_RE_BITFIELD::s_thunk, CDB_RE_BITFIELD::s_thunk, 0x7FF772D3u, false},
    };
    int previous_line = 0;
    for (const ROW& row : rows) {
        SCOPED_TRACE(row.name);
        // Compares addresses, so an equal-looking entry at another place would not pass.
        EXPECT_EQ(row.entry.get_parent(), &row.parent);
        EXPECT_EQ(row.entry.get_class_id(), row.class_id);
        EXPECT_EQ(row.entry.is_polymorphic(), row.virtual_base);
        EXPECT_FALSE(row.entry.is_first());
        EXPECT_TRUE(row.entry.is_instantiable());
        EXPECT_STREQ(row.entry.get_module(), "CDB_RE");
        EXPECT_STREQ(row.entry.get_file(), "db/cdb_re/db_cdb_re__pdb");
        // Strictly greater, so two entries sharing a line would fail too.
        EXPECT_GT(row.entry.get_line(), previous_line);
        previous_line = row.entry.get_line();
    }
    // Every location reports its own class's entry.
    for (const CLASS_ROW& row : class_table()) {
        // Asks through the base pointer. A class that forgot to override the call would report its
        // parent's entry and fail here.
        std::unique_ptr<CDB_RE_LOCATION> loc = row.make_default();
        EXPECT_EQ(loc->pdb_thunk_info()->thunk().get_type(), typeid(*loc)) << row.label;
    }
}

using CDB_SEGMENT = PDB_SEGMENT_TEMPLATE<PDB_CDB_SEG_BASE>;

class CdbReLocationArchiveTest : public PDB_ARCHIVE_TEST_FIXTURE {
  protected:
    CdbReLocationArchiveTest() : PDB_ARCHIVE_TEST_FIXTURE("cdb_re_loc_test") {}

    // Writes the object to an archive, reads it back and hands the new object to the caller. T is
    // the pointer's static type: given a base pointer, the read has to find the real class from
    // the stored data.
    template <class T>
    std::unique_ptr<T> round_trip(T* object, CLW_COMPRESSION_TYPE compression = CLW_COMPRESSION_NONE) {
        PDB_ARCHIVE archive;
        archive.open((m_dir / "loc").string().c_str());
        pdb_write_ptr(archive, "", ".ddb", &pdb_xfr_ptr_func<CDB_SEGMENT, T>, object, 32768, 3, compression);
        // Starts as null, so a read that produced no object is caught by the callers' null
        // assertions.
        T* copy = nullptr;
        // The segment name, the extension and the transfer function must be the same as in the
        // write; the function has to read the fields in the order it wrote them.
        pdb_read_ptr(archive, "", ".ddb", &pdb_xfr_ptr_func<CDB_SEGMENT, T>, copy, nullptr, __FILE__, __LINE__,
                     "CDB_RE");
        // Closed before the copy is used, so the object must not lean on the open archive.
        archive.close();
        return std::unique_ptr<T>(copy);
    }
};

// Every kind of location, filled and default, read back as its own class
// through a base-class root.
TEST_F(CdbReLocationArchiveTest, EveryLocationKindRoundTrips) {
    for (const CLASS_ROW& row : class_table()) {
        // The default objects matter as well: values such as -1, ~0u and a path without segments
        // must survive the trip.
        for (bool filled : {true, false}) {
            SCOPED_TRACE(std::string(row.label) + (filled ? " filled" : " default"));
            std::unique_ptr<CDB_RE_LOCATION> loc = filled ? row.make_filled() : row.make_default();
            // loc.get() is a base pointer, so this also tests that the derived class is restored.
            std::unique_ptr<CDB_RE_LOCATION> copy = round_trip(loc.get(), CLW_COMPRESSION_DEFAULT);
            ASSERT_NE(copy, nullptr);
            EXPECT_EQ(typeid(*copy), typeid(*loc));
            EXPECT_EQ(coords_of(*copy), coords_of(*loc));
            // Covers what coords_of cannot see, namely a path's start and segments.
            EXPECT_TRUE(equal_ptr(*loc, *copy));
            EXPECT_EQ(std::string(copy->get_location_name()), filled ? row.filled_name : row.default_name);
        }
    }
}

TEST_F(CdbReLocationArchiveTest, PathsRoundTripWithTheirSegmentsAndIcId) {
    CDB_RE_PHYSICAL_PATH_LOCATION path(sample_proxy());
    // Checked on its own further down, because path equality does not look at the ic id.
    path.set_ic_id(0xA5A5A5A5u);
    std::unique_ptr<CDB_RE_PHYSICAL_PATH_LOCATION> copy = round_trip(&path);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->get_ic_id(), 0xA5A5A5A5u);
    // An assertion that ends the test on a wrong count, so the loop below does not read past the
    // segments.
    ASSERT_EQ(copy->get_num_segments(), 2);
    for (int i = 0; i < 2; ++i) EXPECT_EQ(copy->get_path_segment(i), path.get_path_segment(i));
    EXPECT_EQ(copy->get_path_segment(1).get_layer(), SEG::VERTICAL);
    EXPECT_TRUE(copy->get_path_segment(1).get_delta_is_negative());
    EXPECT_EQ(copy->get_end_position(), POINT(7, -1));

    CDB_RE_PHYSICAL_PATH_LOCATION empty;
    // The extreme coordinates show that both are stored at full width with their sign.
    empty.set_start_position({INT_MIN, INT_MAX});
    std::unique_ptr<CDB_RE_PHYSICAL_PATH_LOCATION> empty_copy = round_trip(&empty);
    ASSERT_NE(empty_copy, nullptr);
    EXPECT_EQ(empty_copy->get_num_segments(), 0);
    EXPECT_EQ(empty_copy->get_start_position(), POINT(INT_MIN, INT_MAX));
    EXPECT_EQ(empty_copy->get_end_position(), POINT(INT_MIN, INT_MAX));
}

TEST_F(CdbReLocationArchiveTest, BitfieldRoundTripsWithAndWithoutSettings) {
    CDB_RE_BITFIELD none;
    std::unique_ptr<CDB_RE_BITFIELD> none_copy = round_trip(&none);
    ASSERT_NE(none_copy, nullptr);
    EXPECT_TRUE(none_copy->get_bit_setting().empty());
    // Compares addresses: the copy still refers to the shared empty array, so reading did not
    // allocate one.
    EXPECT_EQ(&none_copy->get_bit_setting(), &CDB_RE_BITFIELD().get_bit_setting());  // still no array

    CDB_RE_BITFIELD filled;
    // Uses the largest and smallest address and a value of 0xFF, so a field stored too narrow or
    // with a sign would not come back equal.
    filled.add_bit_setting(settings_of({{0xFFFFFFFFu, 0xFF}, {0u, 0}, {12345u, 1}}));
    std::unique_ptr<CDB_RE_BITFIELD> filled_copy = round_trip(&filled, CLW_COMPRESSION_DEFAULT);
    ASSERT_NE(filled_copy, nullptr);
    EXPECT_EQ(filled_copy->get_bit_setting(), filled.get_bit_setting());
}

// A stream whose stored segment count is not the array's count cannot be
// held by a path: the read is refused as a corrupt archive.
TEST_F(CdbReLocationArchiveTest, PathWithMismatchedSegmentCountsIsRefused) {
    // The path has two segments, so both stored counts are 2 in the bytes produced below.
    CDB_RE_PHYSICAL_PATH_LOCATION path(sample_proxy());
    PDB_SEGMENT writer(true, "path");
    void* root = &path;
    writer.run(&pdb_xfr_ptr_func<CDB_SEGMENT, CDB_RE_PHYSICAL_PATH_LOCATION>, root);
    std::vector<std::uint8_t> bytes = writer.take_payload();

    // "m_num_segments" (a 32-bit integer 2) followed by the array's count (2).
    const std::uint8_t pattern[] = {PDB_XFR_INT32, 2, 0, 0, 0, PDB_XFR_ENUM32, 2, 0, 0, 0};
    auto at = std::search(bytes.begin(), bytes.end(), std::begin(pattern), std::end(pattern));
    // Ends the test if the layout has changed, because the next line would otherwise write past
    // the end of the buffer.
    ASSERT_NE(at, bytes.end());
    // Changes the lowest byte of the first count from 2 to 7 and leaves the array's count at 2, so
    // the two disagree.
    at[1] = 7;

    PDB_SEGMENT reader(bytes.data(), bytes.size(), true, nullptr, "path");
    void* copy = nullptr;
    try {
        reader.run(&pdb_xfr_ptr_func<CDB_SEGMENT, CDB_RE_PHYSICAL_PATH_LOCATION>, copy);
        // Reached just when the read did not throw.
        ADD_FAILURE() << "read a path whose counts differ";
    } catch (const VELMORA_EXCEPTION& e) {
        // Checks the error's category and then its text, which has to quote the altered count 7.
        EXPECT_TRUE(e.get_error().is_a<PDB_ERRC>()) << e.what();
        EXPECT_NE(std::string(e.what()).find("m_num_segments 7"), std::string::npos) << e.what();
    }
    // The failed read must not hand out a partly built path.
    EXPECT_EQ(copy, nullptr);
}

}  // namespace
