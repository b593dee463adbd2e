// The keyed member machinery of cdb_atom_cga_members.h, on a small record
// with members of every kind (the library's records have only some kinds).
#include <gtest/gtest.h>

#include <climits>
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "db/cdb_atom/cdb_atom_cga_members.h"
#include "db/cdb_atom/cdb_atom_check.h"
#include "db/cdb_atom/cdb_atom_hierarchy.h"
#include "db/cdb_atom/cdb_atom_netlist.h"
#include "platform/msg/msg_internal_error.h"
#include "platform/msg/test/msg_expect_internal_error.h"

namespace {

// Builds a record class from macro lists of members and checks the accessors generated from them.
// Each list entry ties a name and a data member to an integer key; the declaring macros expand the
// lists inside the class and the defining macros expand them again after it. The tests then work
// by key and look at the public members directly to see what was stored. Three outcomes are kept
// apart: a key with a member answers true, a key inside its kind's range but without a member
// answers false, and a key outside the range raises an internal error. Vectors add rules on
// length, and pointers add a rule on the class of the object.
enum CGA_FAKE_MODE : int { CGA_FAKE_MODE_OFF = 0, CGA_FAKE_MODE_ON = 3 };

// A vector that claims more elements than an int counts.
struct CGA_HUGE_VECTOR {
    // Gives 2147483648 without allocating anything. The cast comes before the addition, because
    // INT_MAX + 1 in int would overflow.
    std::size_t size() const { return static_cast<std::size_t>(INT_MAX) + 1; }
    // Ignores the request, so the claimed size stays above INT_MAX whatever is asked. Both index
    // operators answer the one stored element for any index.
    void resize(std::size_t) {}
    int& operator[](std::size_t) { return m_element; }
    const int& operator[](std::size_t) const { return m_element; }
    int m_element = 0;
};

}  // namespace

// An entry holds the accessor name, the data member and the key. The name becomes part of the
// typed accessors, as mode does in set_cga_object_enum_mode, while the number is what the keyed
// calls select by.
#define CGA_FAKE_RECORD_BOOL_MEMBERS(X) X(flag, m_flag, 1)
#define CGA_FAKE_RECORD_ENUM_MEMBERS(X) X(mode, m_mode, 3)
// The last argument is the length rule. Key 0 is left without a member on purpose of the false
// answer tested below, and key 1 is the last one under the limit of 2.
#define CGA_FAKE_RECORD_ENUM_VEC_MEMBERS(X) X(modes, m_modes, 1, CDB_ATOM_CGA_FREE_LENGTH)
#define CGA_FAKE_RECORD_FLOAT_MEMBERS(X) X(ratio, m_ratio, 2)
#define CGA_FAKE_RECORD_HDBID_MEMBERS(X) X(name_id, m_name_id, 1)
// Uses the first and the last valid key, 0 and 42 under a limit of 43, and leaves a gap between
// them from which a test takes key 9.
#define CGA_FAKE_RECORD_INT_MEMBERS(X) X(count, m_count, 0) X(last, m_last, 42)
// Mixes one fixed length, 25, with two free ones. Keys 1 and 14 stay unused for the tests of
// missing members, and 15 is the last key under the limit of 16.
#define CGA_FAKE_RECORD_INT_VEC_MEMBERS(X)       \
    X(counters, m_counters, 0, 25)               \
    X(huge, m_huge, 5, CDB_ATOM_CGA_FREE_LENGTH) \
    X(phases, m_phases, 15, CDB_ATOM_CGA_FREE_LENGTH)
// Pointer entries also name the class an object must have to be kept and the type value reported
// for the member. Key 1 has no entry, so it lies in range but has no member.
#define CGA_FAKE_RECORD_OBJPTR_MEMBERS(X)                                    \
    X(level, m_level, 0, CDB_HIERARCHY_BASE, CGA_OBJTYPE_CDB_HIERARCHY_BASE) \
    X(cdb_atom_netlist, m_netlist, 2, CDB_ATOM_NETLIST, CGA_OBJTYPE_CDB_ATOM_NETLIST)
#define CGA_FAKE_RECORD_OBJPTR_VEC_MEMBERS(X) \
    X(children, m_children, 0, CDB_ATOM_CGA_FREE_LENGTH, CDB_HIERARCHY_BASE, CGA_OBJTYPE_CDB_HIERARCHY_BASE)
#define CGA_FAKE_RECORD_STRING_MEMBERS(X) X(text, m_text, 2)
#define CGA_FAKE_RECORD_UINT_MEMBERS(X) X(width, m_width, 28)

// Data members are public so that a test can compare the storage itself and not only what a getter
// returns.
class CGA_FAKE_RECORD : public CGA_OBJECT {
  public:
    void serialize(PDB_SEGMENT&) override {}
    const PDB_VIRTUAL_THUNK_INFO* pdb_thunk_info() const override { return nullptr; }
    const void* pdb_this_ptr() const override { return this; }
    CGA_OBJTYPE_ENUM cga_object_type() const override { return CGA_OBJTYPE_NONE; }

    // Takes the same lists as the defining macros further down. Change a member in its list, and
    // both expansions follow; a list used in only one place would leave a declaration and its
    // definition out of step.
    CDB_ATOM_CGA_DECLARE_BOOL(CGA_FAKE_RECORD, CGA_FAKE_RECORD_BOOL_MEMBERS)
    CDB_ATOM_CGA_DECLARE_ENUM(CGA_FAKE_RECORD, CGA_FAKE_RECORD_ENUM_MEMBERS)
    CDB_ATOM_CGA_DECLARE_ENUM_VEC(CGA_FAKE_RECORD, CGA_FAKE_RECORD_ENUM_VEC_MEMBERS)
    CDB_ATOM_CGA_DECLARE_FLOAT(CGA_FAKE_RECORD, CGA_FAKE_RECORD_FLOAT_MEMBERS)
    CDB_ATOM_CGA_DECLARE_HDBID(CGA_FAKE_RECORD, CGA_FAKE_RECORD_HDBID_MEMBERS)
    CDB_ATOM_CGA_DECLARE_INT(CGA_FAKE_RECORD, CGA_FAKE_RECORD_INT_MEMBERS)
    CDB_ATOM_CGA_DECLARE_INT_VEC(CGA_FAKE_RECORD, CGA_FAKE_RECORD_INT_VEC_MEMBERS)
    CDB_ATOM_CGA_DECLARE_OBJPTR(CGA_FAKE_RECORD, CGA_FAKE_RECORD_OBJPTR_MEMBERS)
    CDB_ATOM_CGA_DECLARE_OBJPTR_VEC(CGA_FAKE_RECORD, CGA_FAKE_RECORD_OBJPTR_VEC_MEMBERS)
    CDB_ATOM_CGA_DECLARE_STRING(CGA_FAKE_RECORD, CGA_FAKE_RECORD_STRING_MEMBERS)
    CDB_ATOM_CGA_DECLARE_UINT(CGA_FAKE_RECORD, CGA_FAKE_RECORD_UINT_MEMBERS)

    unsigned m_flag : 1 = 0;
    // May hold a number that has no enumerator: the enumeration has int as its fixed underlying
    // type, so a value such as -12 can be stored and read back.
    CGA_FAKE_MODE m_mode = CGA_FAKE_MODE_OFF;
    std::vector<CGA_FAKE_MODE> m_modes;
    float m_ratio = 0;
    unsigned m_name_id = 0;
    int m_count = 0;
    int m_last = 0;
    std::vector<int> m_counters;
    CGA_HUGE_VECTOR m_huge;
    std::vector<int> m_phases;
    // The pointers to objects are plain and not owned; the tests store addresses of local objects
    // that are destroyed before the record.
    CDB_HIERARCHY_BASE* m_level = nullptr;
    CDB_ATOM_NETLIST* m_netlist = nullptr;
    std::vector<CDB_HIERARCHY_BASE*> m_children;
    std::string m_text;
    unsigned m_width = 0;
};

// Has to be defined before the defining macros below are expanded. The same text is the default
// unit in expect_internal_error, so the two must be changed together.
#define CDB_ATOM_SOURCE_UNIT "h/cga_fake_record_members_auto"
#define CDB_ATOM_CGA_CLASS CGA_FAKE_RECORD
CDB_ATOM_CGA_DEFINE_BOOL(CGA_FAKE_RECORD_BOOL_MEMBERS)
CDB_ATOM_CGA_DEFINE_ENUM(CGA_FAKE_RECORD_ENUM_MEMBERS)
CDB_ATOM_CGA_DEFINE_ENUM_VEC(CGA_FAKE_RECORD_ENUM_VEC_MEMBERS)
CDB_ATOM_CGA_DEFINE_FLOAT(CGA_FAKE_RECORD_FLOAT_MEMBERS)
CDB_ATOM_CGA_DEFINE_HDBID(CGA_FAKE_RECORD_HDBID_MEMBERS)
CDB_ATOM_CGA_DEFINE_INT(CGA_FAKE_RECORD_INT_MEMBERS)
CDB_ATOM_CGA_DEFINE_INT_VEC(CGA_FAKE_RECORD_INT_VEC_MEMBERS)
CDB_ATOM_CGA_DEFINE_OBJPTR(CGA_FAKE_RECORD_OBJPTR_MEMBERS)
CDB_ATOM_CGA_DEFINE_OBJPTR_VEC(CGA_FAKE_RECORD_OBJPTR_VEC_MEMBERS)
CDB_ATOM_CGA_DEFINE_STRING(CGA_FAKE_RECORD_STRING_MEMBERS)
CDB_ATOM_CGA_DEFINE_UINT(CGA_FAKE_RECORD_UINT_MEMBERS)

namespace {

// The internal error of `call`, with its text, module and unit checked.
void expect_internal_error(const std::function<void()>& call, const std::string& text,
                           const std::string& unit = "h/cga_fake_record_members_auto") {
    MSG_EXPECT_INTERNAL_ERROR_IN(call(), "CDB_ATOM", text, unit.c_str());
}

// Rebuilds the condition text of the range check, so names and spacing must match it exactly. For
// "BOOL" it gives "key >= CGA_OBJECT_BOOL_DATA_BEGIN && key < CGA_OBJECT_BOOL_DATA_MAX".
std::string range_text(const std::string& kind) {
    return "key >= CGA_OBJECT_" + kind + "_DATA_BEGIN && key < CGA_OBJECT_" + kind + "_DATA_MAX";
}

// Lets the tests write keys as numbers, including ones out of range. The type named at the call
// also selects the overload where one function name serves two kinds, as with
// get_cga_objtype_enum.
template <typename KEY>
KEY key_of(int key) {
    return static_cast<KEY>(key);
}

// A hierarchy level that is not an atom hierarchy record.
struct CGA_TEST_LEVEL : CDB_HIERARCHY_BASE {
    void serialize(PDB_SEGMENT&) override {}
    const PDB_VIRTUAL_THUNK_INFO* pdb_thunk_info() const override { return nullptr; }
    const void* pdb_this_ptr() const override { return this; }
};

TEST(CdbAtomCgaMembers, ScalarKeysReachTheirMembersBothWays) {
    CGA_FAKE_RECORD record;
    EXPECT_TRUE(record.set_bool_data(key_of<CGA_OBJECT_BOOL_DATA_ENUM>(1), true));
    // The setter takes a plain integer; 3 is the value of CGA_FAKE_MODE_ON, which is checked on
    // the member below.
    EXPECT_TRUE(record.set_enum_data(key_of<CGA_OBJECT_ENUM_DATA_ENUM>(3), 3));
    // One half has an exact binary form, so the later comparison with == needs no tolerance.
    EXPECT_TRUE(record.set_float_data(key_of<CGA_OBJECT_FLOAT_DATA_ENUM>(2), 0.5f));
    EXPECT_TRUE(record.set_hdbid_data(key_of<CGA_OBJECT_HDBID_DATA_ENUM>(1), 77u));
    EXPECT_TRUE(record.set_int_data(key_of<CGA_OBJECT_INT_DATA_ENUM>(0), -4));
    EXPECT_TRUE(record.set_int_data(key_of<CGA_OBJECT_INT_DATA_ENUM>(42), 9));
    EXPECT_TRUE(record.set_string_data(key_of<CGA_OBJECT_STRING_DATA_ENUM>(2), "init.mif"));
    EXPECT_TRUE(record.set_uint_data(key_of<CGA_OBJECT_UINT_DATA_ENUM>(28), 0xFFFFFFFFu));
    // Looks at the members before any getter runs. A setter and a getter that were both wired to
    // the same wrong member would otherwise agree with each other.
    EXPECT_EQ(record.m_flag, 1u);
    EXPECT_EQ(record.m_mode, CGA_FAKE_MODE_ON);
    EXPECT_EQ(record.m_count, -4);
    EXPECT_EQ(record.m_last, 9);

    bool flag = false;
    KTL_ENUM_BASE mode;
    float ratio = 0;
    unsigned name_id = 0, width = 0;
    int count = 0;
    std::string text;
    EXPECT_TRUE(record.get_bool_data(key_of<CGA_OBJECT_BOOL_DATA_ENUM>(1), &flag));
    EXPECT_TRUE(record.get_enum_data(key_of<CGA_OBJECT_ENUM_DATA_ENUM>(3), &mode));
    EXPECT_TRUE(record.get_float_data(key_of<CGA_OBJECT_FLOAT_DATA_ENUM>(2), &ratio));
    EXPECT_TRUE(record.get_hdbid_data(key_of<CGA_OBJECT_HDBID_DATA_ENUM>(1), &name_id));
    EXPECT_TRUE(record.get_int_data(key_of<CGA_OBJECT_INT_DATA_ENUM>(0), &count));
    EXPECT_TRUE(record.get_string_data(key_of<CGA_OBJECT_STRING_DATA_ENUM>(2), &text));
    EXPECT_TRUE(record.get_uint_data(key_of<CGA_OBJECT_UINT_DATA_ENUM>(28), &width));
    EXPECT_TRUE(flag);
    EXPECT_EQ(mode.get_value(), 3);
    EXPECT_EQ(ratio, 0.5f);
    EXPECT_EQ(name_id, 77u);
    EXPECT_EQ(count, -4);
    EXPECT_EQ(text, "init.mif");
    EXPECT_EQ(width, 0xFFFFFFFFu);

    // The typed accessors answer what they wrote; an enum setter stores any integer.
    record.set_cga_object_enum_mode(-12);
    KTL_ENUM_BASE again;
    // The typed getter hands the value out twice, as its return value and through the holder, and
    // both are checked.
    EXPECT_EQ(record.get_cga_object_enum_mode(&again), -12);
    EXPECT_EQ(again.get_value(), -12);
    EXPECT_EQ(record.get_cga_object_string_text(&text), "init.mif");
}

TEST(CdbAtomCgaMembers, KeysWithoutMemberAnswerFalseAndWriteNothing) {
    CGA_FAKE_RECORD record;
    // The outputs start with recognisable values, so that any write by a call that answers false
    // would show up at the end.
    bool flag = true;
    KTL_ENUM_BASE mode(5);
    int value = 123, size = 456;
    std::string text = "kept";
    CGA_OBJECT* ptr = &record;
    // Starts as a real type because this output is the exception: it is overwritten even though
    // the call answers false.
    CGA_OBJTYPE_ENUM type = CGA_OBJTYPE_CDB_ATOM_LATCH_INFO;
    EXPECT_FALSE(record.get_bool_data(key_of<CGA_OBJECT_BOOL_DATA_ENUM>(0), &flag));
    // Key 9 is the last one inside the range of this kind, whose limit is 10, so it must answer
    // false and not raise an error.
    EXPECT_FALSE(record.set_bool_data(key_of<CGA_OBJECT_BOOL_DATA_ENUM>(9), true));
    EXPECT_FALSE(record.get_enum_data(key_of<CGA_OBJECT_ENUM_DATA_ENUM>(21), &mode));
    EXPECT_FALSE(record.get_int_data(key_of<CGA_OBJECT_INT_DATA_ENUM>(9), &value));
    EXPECT_FALSE(record.get_int_vec_data(key_of<CGA_OBJECT_INT_VEC_DATA_ENUM>(1), 0, &value));
    EXPECT_FALSE(record.size_of_int_vec(key_of<CGA_OBJECT_INT_VEC_DATA_ENUM>(14), &size));
    // Sizing a vector that does not exist is refused in the same way as reading one.
    EXPECT_FALSE(record.init_int_vec(key_of<CGA_OBJECT_INT_VEC_DATA_ENUM>(14), 3));
    EXPECT_FALSE(record.size_of_enum_vec(key_of<CGA_OBJECT_ENUM_VEC_DATA_ENUM>(0), &size));
    EXPECT_FALSE(record.get_string_data(key_of<CGA_OBJECT_STRING_DATA_ENUM>(0), &text));
    EXPECT_FALSE(record.get_objptr_data(key_of<CGA_OBJECT_OBJPTR_DATA_ENUM>(1), &ptr));
    EXPECT_FALSE(record.get_cga_objtype_enum(key_of<CGA_OBJECT_OBJPTR_DATA_ENUM>(1), &type));
    EXPECT_TRUE(flag);
    EXPECT_EQ(mode.get_value(), 5);
    EXPECT_EQ(value, 123);
    EXPECT_EQ(size, 456);
    EXPECT_EQ(text, "kept");
    EXPECT_EQ(ptr, &record);
    // get_cga_objtype_enum writes the -1 of a key without member.
    EXPECT_EQ(type, CGA_OBJTYPE_NONE);
}

TEST(CdbAtomCgaMembers, KeysOutsideTheirKindsRangeAreInternalErrors) {
    CGA_FAKE_RECORD record;
    // These outputs may stay uninitialised, since each call is expected to fail on its key before
    // it reads or writes them.
    bool flag;
    KTL_ENUM_BASE mode;
    float ratio;
    unsigned u;
    int i;
    std::string s;
    CGA_OBJECT* p;
    CGA_OBJTYPE_ENUM t;
    // One row per call: the kind as spelled in the condition text, the first key past the end of
    // its range, and the call with only the key left open.
    const struct {
        const char* kind;
        int max;
        std::function<void(int)> call;
    } cases[] = {
        {"BOOL", 10, [&](int k) { record.get_bool_data(key_of<CGA_OBJECT_BOOL_DATA_ENUM>(k), &flag); }},
        {"BOOL", 10, [&](int k) { record.set_bool_data(key_of<CGA_OBJECT_BOOL_DATA_ENUM>(k), true); }},
        {"ENUM", 22, [&](int k) { record.get_enum_data(key_of<CGA_OBJECT_ENUM_DATA_ENUM>(k), &mode); }},
        {"ENUM_VEC", 2, [&](int k) { record.set_enum_vec_data(key_of<CGA_OBJECT_ENUM_VEC_DATA_ENUM>(k), 0, 1); }},
        {"ENUM_VEC", 2, [&](int k) { record.init_enum_vec(key_of<CGA_OBJECT_ENUM_VEC_DATA_ENUM>(k), 1); }},
        {"FLOAT", 8, [&](int k) { record.get_float_data(key_of<CGA_OBJECT_FLOAT_DATA_ENUM>(k), &ratio); }},
        {"HDBID", 4, [&](int k) { record.set_hdbid_data(key_of<CGA_OBJECT_HDBID_DATA_ENUM>(k), 1); }},
        {"INT", 43, [&](int k) { record.get_int_data(key_of<CGA_OBJECT_INT_DATA_ENUM>(k), &i); }},
        {"INT_VEC", 16, [&](int k) { record.size_of_int_vec(key_of<CGA_OBJECT_INT_VEC_DATA_ENUM>(k), &i); }},
        {"INT_VEC", 16, [&](int k) { record.get_int_vec_data(key_of<CGA_OBJECT_INT_VEC_DATA_ENUM>(k), 0, &i); }},
        {"OBJPTR", 3, [&](int k) { record.set_objptr_data(key_of<CGA_OBJECT_OBJPTR_DATA_ENUM>(k), nullptr); }},
        {"OBJPTR", 3, [&](int k) { record.get_cga_objtype_enum(key_of<CGA_OBJECT_OBJPTR_DATA_ENUM>(k), &t); }},
        {"OBJPTR_VEC", 1,
         [&](int k) { record.get_objptr_vec_data(key_of<CGA_OBJECT_OBJPTR_VEC_DATA_ENUM>(k), 0, &p); }},
        {"OBJPTR_VEC", 1, [&](int k) { record.get_cga_objtype_enum(key_of<CGA_OBJECT_OBJPTR_VEC_DATA_ENUM>(k), &t); }},
        {"STRING", 3, [&](int k) { record.get_string_data(key_of<CGA_OBJECT_STRING_DATA_ENUM>(k), &s); }},
        {"UINT", 29, [&](int k) { record.get_uint_data(key_of<CGA_OBJECT_UINT_DATA_ENUM>(k), &u); }},
    };
    for (const auto& c : cases) {
        // Tries both sides of the range. For "BOOL" these are 10 and -1, while 9 is accepted in
        // the test above.
        for (int key : {c.max, -1}) {
            SCOPED_TRACE(std::string(c.kind) + " key " + std::to_string(key));
            expect_internal_error([&] { c.call(key); }, range_text(c.kind));
        }
    }
}

TEST(CdbAtomCgaMembers, FixedLengthVectorsKeepTheirLength) {
    CGA_FAKE_RECORD record;
    const auto counters = key_of<CGA_OBJECT_INT_VEC_DATA_ENUM>(0);
    // Starts at -1 so that the 0 expected next must have been written by the call.
    int size = -1;
    EXPECT_TRUE(record.size_of_int_vec(counters, &size));
    EXPECT_EQ(size, 0);
    // The 5 is not used: a fixed-length vector is empty until it is initialised and then has the
    // 25 elements from its list entry.
    EXPECT_TRUE(record.init_int_vec(counters, 5));
    EXPECT_TRUE(record.size_of_int_vec(counters, &size));
    EXPECT_EQ(size, 25);
    // Index 24 is the last of the 25 elements, so the value sits where a shortened vector would
    // lose it.
    EXPECT_TRUE(record.set_int_vec_data(counters, 24, 8));
    // A second initialisation, again with another size, neither changes the length nor clears the
    // contents: the 8 is still read back below.
    EXPECT_TRUE(record.init_int_vec(counters, 100));
    EXPECT_EQ(record.size_cga_object_int_vec_counters(), 25);
    int value = 0;
    EXPECT_TRUE(record.get_int_vec_data(counters, 24, &value));
    EXPECT_EQ(value, 8);
}

TEST(CdbAtomCgaMembers, FreeLengthVectorsTakeTheSizeAsked) {
    CGA_FAKE_RECORD record;
    record.m_phases = {11, 12, 13};
    const auto phases = key_of<CGA_OBJECT_INT_VEC_DATA_ENUM>(15);
    // Shrinking from three elements to two cuts off the 13. Growing to four afterwards adds two
    // zeros; the old 13 does not come back.
    EXPECT_TRUE(record.init_int_vec(phases, 2));
    EXPECT_EQ(record.m_phases, (std::vector<int>{11, 12}));
    EXPECT_TRUE(record.init_int_vec(phases, 4));
    EXPECT_EQ(record.m_phases, (std::vector<int>{11, 12, 0, 0}));
    EXPECT_TRUE(record.init_int_vec(phases, 0));
    EXPECT_TRUE(record.m_phases.empty());
    // The size is an int and is checked before use; as an unsigned size, -1 would become an
    // enormous length.
    expect_internal_error([&] { record.init_int_vec(phases, -1); }, "size >= 0");

    // Enumeration vectors store the integer and read it into a value holder.
    const auto modes = key_of<CGA_OBJECT_ENUM_VEC_DATA_ENUM>(1);
    EXPECT_TRUE(record.init_enum_vec(modes, 3));
    EXPECT_TRUE(record.set_enum_vec_data(modes, 2, 3));
    // Starts at 9 so that the 0 read from an element never set can be told from a holder left
    // alone.
    KTL_ENUM_BASE mode(9);
    EXPECT_TRUE(record.get_enum_vec_data(modes, 0, &mode));
    EXPECT_EQ(mode.get_value(), 0);
    EXPECT_TRUE(record.get_enum_vec_data(modes, 2, &mode));
    EXPECT_EQ(mode.get_value(), 3);
    int size = 0;
    EXPECT_TRUE(record.size_of_enum_vec(modes, &size));
    EXPECT_EQ(size, 3);
}

TEST(CdbAtomCgaMembers, SizeAboveIntMaxIsAnInternalError) {
    CGA_FAKE_RECORD record;
    int size = 7;
    // Key 5 selects the oversized vector, whose 2147483648 elements do not fit the int result. The
    // error must come before the output is written, so size is still 7 afterwards.
    expect_internal_error([&] { record.size_of_int_vec(key_of<CGA_OBJECT_INT_VEC_DATA_ENUM>(5), &size); },
                          "this->m_huge.size() <= static_cast<size_t>(INT_MAX)");
    EXPECT_EQ(size, 7);
}

TEST(CdbAtomCgaMembers, PointerMembersKeepOnlyObjectsOfTheirClass) {
    CGA_FAKE_RECORD record;
    CDB_ATOM_NETLIST netlist;
    CDB_ATOM_HIERARCHY hierarchy;
    CGA_TEST_LEVEL level;
    const auto level_key = key_of<CGA_OBJECT_OBJPTR_DATA_ENUM>(0);
    const auto netlist_key = key_of<CGA_OBJECT_OBJPTR_DATA_ENUM>(2);

    EXPECT_TRUE(record.set_objptr_data(netlist_key, &netlist));
    EXPECT_EQ(record.m_netlist, &netlist);
    // An object of another class is not kept, but the call still answers true, which tells only
    // that the key has a member. The earlier pointer is not preserved either: the member becomes
    // null.
    EXPECT_TRUE(record.set_objptr_data(netlist_key, &hierarchy));
    EXPECT_EQ(record.m_netlist, nullptr);
    // Any class derived from the member's class is kept.
    EXPECT_TRUE(record.set_objptr_data(level_key, &hierarchy));
    EXPECT_EQ(record.m_level, &hierarchy);
    EXPECT_TRUE(record.set_objptr_data(level_key, &netlist));
    EXPECT_EQ(record.m_level, nullptr);
    EXPECT_TRUE(record.set_objptr_data(level_key, &level));
    CGA_OBJECT* got = nullptr;
    EXPECT_TRUE(record.get_objptr_data(level_key, &got));
    // Compares as CGA_OBJECT pointers, the type the getter hands out, whatever class the member
    // was declared with.
    EXPECT_EQ(got, static_cast<CGA_OBJECT*>(&level));

    CGA_OBJTYPE_ENUM type = CGA_OBJTYPE_NONE;
    // The type comes from the list entry and not from the object held. The netlist member is null
    // at this point and still reports its type, and the level member reports the base type while
    // it holds a CGA_TEST_LEVEL.
    EXPECT_TRUE(record.get_cga_objtype_enum(netlist_key, &type));
    EXPECT_EQ(type, CGA_OBJTYPE_CDB_ATOM_NETLIST);
    EXPECT_TRUE(record.get_cga_objtype_enum(level_key, &type));
    EXPECT_EQ(type, CGA_OBJTYPE_CDB_HIERARCHY_BASE);

    const auto children = key_of<CGA_OBJECT_OBJPTR_VEC_DATA_ENUM>(0);
    // The vector gets its two elements first, because the setters below write to existing
    // positions.
    EXPECT_TRUE(record.init_objptr_vec(children, 2));
    EXPECT_TRUE(record.set_objptr_vec_data(children, 0, &level));
    // The class rule works for each element: the netlist is no hierarchy level, so position 1
    // becomes null while position 0 keeps its object and the size stays 2.
    EXPECT_TRUE(record.set_objptr_vec_data(children, 1, &netlist));
    EXPECT_EQ(record.m_children, (std::vector<CDB_HIERARCHY_BASE*>{&level, nullptr}));
    int size = 0;
    EXPECT_TRUE(record.size_of_objptr_vec(children, &size));
    EXPECT_EQ(size, 2);
    EXPECT_TRUE(record.get_objptr_vec_data(children, 0, &got));
    EXPECT_EQ(got, static_cast<CGA_OBJECT*>(&level));
    EXPECT_TRUE(record.get_cga_objtype_enum(children, &type));
    EXPECT_EQ(type, CGA_OBJTYPE_CDB_HIERARCHY_BASE);
}

}  // namespace
