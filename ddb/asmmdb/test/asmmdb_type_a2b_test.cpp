// Attribute-to-bit maps, prefixes and masks, aliases, and their refusals.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "ddb/asmmdb/asmmdb.h"
#include "ddb/asmmdb/test/asmmdb_test_model.h"
#include "platform/msg/test/msg_expect_internal_error.h"

namespace {

using BV = IASMMDB::BIT_VALUE;
using BITS = std::vector<bool>;

// A block "lab" with an enumerated two-bit attribute "mode" (OFF, ON), a
// three-bit field "width", and bits b0 to b3, mapped in the builder's order.
struct A2B_FIXTURE : ::testing::Test {
    ASMMDB_TEST_MODEL m_model;
    // Must stay declared after `m_model`: members are initialized in declaration order, and this
    // one calls into the model.
    ASMMDB_TYPE_BLOCK& m_lab = m_model.block("lab");
    // The mappings find attributes and bits by name, so the block's tables are filled first. The
    // order of adding fixes the indexes the tests expect: mode is 0, width is 1, and b0 to b3 are
    // 0 to 3.
    void SetUp() override {
        m_model.add_enum_attribute(m_lab, "mode", {"OFF", "ON"});
        m_model.add_bits_attribute(m_lab, "width", 3);
        for (const char* bit : {"b0", "b1", "b2", "b3"}) m_model.add_bit(m_lab, bit);
        ASMMDB_TEST_MODEL::close(m_lab);
        start_mapping();
    }
    // A fresh attribute-to-bit context with the bits of both attributes named.
    void start_mapping() {
        // The old map is replaced as a whole because `init` insists on an empty one. Values, and
        // any damage a test did to the old map, go with it.
        m_lab.m_a2bs = ASMMDB_TYPE_A2BS(sym("lab"));
        a2bs().init(&m_model.m_factory, m_lab);
        a2bs().add_attribute(sym("mode"), {sym("b0"), sym("b1")});
        // The bits are listed out of order, giving the bit indexes 3, 1, 2, so a mix-up of list
        // position and bit index shows. b1 also belongs to mode, which is the shared bit the alias
        // test looks for.
        a2bs().add_attribute(sym("width"), {sym("b3"), sym("b1"), sym("b2")});
    }
    ASMMDB_TYPE_A2BS& a2bs() { return m_lab.m_a2bs; }
    ASMMDB_SYMBOL sym(const char* name) { return m_model.sym(name); }
    // Gives both attributes their values. Read in the order b0, b1, the pattern of OFF is 0 1 and
    // that of ON is 1 X.
    void map_all() {
        a2bs().add_value_custom(sym("mode"), sym("OFF"), {IASMMDB::BIT_0, IASMMDB::BIT_1});
        a2bs().add_value_custom(sym("mode"), sym("ON"), {IASMMDB::BIT_1, IASMMDB::BIT_X});
        // The indexes run parallel to the bit list of width: b3 carries value bit 2, b1 value bit
        // 0 and b2 value bit 1.
        a2bs().add_value_direct(sym("width"), 3, {2, 0, 1});
    }
};

TEST_F(A2B_FIXTURE, DirectAndCustomMappings) {
    map_all();
    a2bs().close();
    EXPECT_EQ(a2bs().get_nindex(), 2);
    EXPECT_EQ(a2bs().get_index(sym("width")), 1);
    // The lookup goes by attribute name. b0 is a known symbol, but it names a bit, so the answer
    // is -1.
    EXPECT_EQ(a2bs().get_index(sym("b0")), -1);
    const ASMMDB_ITYPE_A2B& mode = a2bs().get(0);
    const ASMMDB_ITYPE_A2B& width = a2bs().get(1);
    EXPECT_THROW(a2bs().get(2), std::out_of_range);
    EXPECT_EQ(width.get_type(), ASMMDB_TYPE_A2B::DIRECT);
    EXPECT_EQ(width.get_vec_indexes(), (std::vector<std::uint32_t>{2, 0, 1}));
    EXPECT_EQ(a2bs().get_bit_names(width), (std::vector<ASMMDB_SYMBOL>{sym("b3"), sym("b1"), sym("b2")}));
    // Compares addresses: the map refers to the attribute in the block's own table, not to a copy.
    EXPECT_EQ(mode.get_attribute(), &m_lab.get_attributes_type().get(0));

    struct CASE {
        BITS bits;
        int index;
        const char* value;  // null: the null symbol
    };
    // ON fits {true, true} as well as {true, false} because its second place is a don't-care.
    // {false, false} fits neither, since OFF needs b1 set and ON needs b0 set; that gives -1 and
    // the null symbol.
    const CASE cases[] = {
        {{false, true}, 0, "OFF"},
        {{true, false}, 1, "ON"},
        {{true, true}, 1, "ON"},
        {{false, false}, -1, nullptr},
    };
    for (const CASE& c : cases) {
        EXPECT_EQ(mode.get_custom_value_index(c.bits), c.index);
        EXPECT_EQ(a2bs().get_custom_value(mode, c.bits), c.value ? sym(c.value) : ASMMDB_SYMBOL());
    }
    EXPECT_EQ(a2bs().get_custom_bit_values(mode, sym("ON")), (std::vector<BV>{IASMMDB::BIT_1, IASMMDB::BIT_X}));

    // A pattern of don't-cares matches every vector and hides the later values.
    a2bs().add_value_custom(sym("mode"), sym("OFF"), {IASMMDB::BIT_ANGLE_0, IASMMDB::BIT_ANGLE_1});
    // {true, false} still fits ON, yet 0 is returned: the lowest value index that matches wins.
    // `mode` was taken before the change and already sees the new pattern.
    for (const CASE& c : cases) EXPECT_EQ(mode.get_custom_value_index(c.bits), 0);

    // A deep copy of the block maps through its own tables.
    ASMMDB_TYPE_BLOCK copy(m_lab);
    // An address is compared again, so a copy whose map still pointed into the original block's
    // table would fail here.
    EXPECT_EQ(copy.m_a2bs.get(0).get_attribute(), &copy.get_attributes_type().get(0));
    EXPECT_EQ(copy.m_a2bs.get_bit_names(copy.m_a2bs.get(1)), a2bs().get_bit_names(width));
}

TEST_F(A2B_FIXTURE, WrongUseIsAnInternalError) {
    // Never initialized; the checks at the end show that lookups in such a map answer 0 and -1
    // without an internal error.
    ASMMDB_TYPE_A2BS empty(sym("lab"));
    struct CASE {
        std::function<void()> run;
        const char* text;
    };
    // Building the table runs nothing. Each callable captures by reference and asks for the map
    // when called, so it works on the fresh one made in the loop.
    const CASE cases[] = {
        {[&] { a2bs().close(); }, "Missing attribute"},
        {[&] { a2bs().init(&m_model.m_factory, m_lab); }, "m_a2bs.size() == 0"},
        {[&] { a2bs().add_attribute(sym("none"), {}); }, "attribute_index != -1"},
        {[&] {
             // mode exists, so the attribute lookup passes and only the second bit name can fail.
             a2bs().add_attribute(sym("mode"), {sym("b0"), sym("none")});
         },
         "bit_index != -1"},
        {[&] {
             // Three indexes do suit the three bits of width, so only the declared width of 4 is
             // wrong.
             a2bs().add_value_direct(sym("width"), 4, {0, 1, 2});
         },
         "avalue.get_width() == width"},
        {[&] {
             // Here the width agrees, and the two indexes fall short of the three bits.
             a2bs().add_value_direct(sym("width"), 3, {0, 1});
         },
         "vec_indexes.size() == a2b.m_bit_indexes.size()"},
        {[&] {
             a2bs().add_value_direct(sym("mode"), 2, {0, 1});
         },
         "Illegal Usage"},
        {[&] { a2bs().add_value_custom(sym("width"), sym("OFF"), {}); },
         "avalue.get_type() == ASMMDB_ITYPE_AVALUE::AVALUE_ENUM"},
        {[&] { a2bs().add_value_custom(sym("mode"), sym("lab"), {}); }, "value_index != -1"},
        {[&] { a2bs().add_value_custom(sym("mode"), sym("ON"), {IASMMDB::BIT_1}); },
         "bit_values.size() == a2b.m_bit_indexes.size()"},
        {[&] {
             // The fresh map names the bits of width but gives it no value, so it is not a custom
             // mapping.
             a2bs().get(1).get_custom_value_index({true, true, true});
         },
         "m_type == ASMMDB_TYPE_A2B::CUSTOM"},
        {[&] {
             // The same misuse through the collection, which has a check of its own with a
             // different text.
             a2bs().get_custom_value(a2bs().get(1), {true, true, true});
         },
         "type_a2b.get_type() == ASMMDB_TYPE_A2B::CUSTOM"},
        {[&] { a2bs().get_custom_bit_values(a2bs().get(1), sym("ON")); },
         "type_a2b.get_type() == ASMMDB_TYPE_A2B::CUSTOM"},
        {[&] {
             // Without the values mode would not be custom yet, and the type check would fail
             // before the size check this case is after.
             map_all();
             a2bs().get_custom_value(a2bs().get(0), {true});
         },
         "type_a2b.get_bit_indexes().size() == bits.size()"},
        {[&] {
             map_all();
             a2bs().get(0).get_custom_value_index({true});
         },
         "m_bit_indexes.size() == bits.size()"},
        {[&] {
             // "lab" is a known symbol but no value of mode, so the search for the value fails.
             map_all();
             a2bs().get_custom_bit_values(a2bs().get(0), sym("lab"));
         },
         "avalue_index != -1"},
        {[&] {
             // Writes to the map's members directly to bring about a state that adding values
             // refuses: the pattern of ON is empty while mode has two bits. `close` must notice
             // it.
             map_all();
             a2bs().m_a2bs[0].m_custom_bit_values[1].clear();  // a value left without its pattern
             a2bs().close();
         },
         "bit_values.size() == a2b.m_bit_indexes.size()"},
        {[&] {
             map_all();
             // Leaves two value indexes for the three bits of width.
             a2bs().m_a2bs[1].m_vec_indexes.pop_back();
             a2bs().close();
         },
         "a2b.m_bit_indexes.size() == a2b.m_vec_indexes.size()"},
        {[&] {
             map_all();
             // A type outside the known ones must reach the final branch of `close` and not pass
             // as complete.
             a2bs().m_a2bs[1].m_type = 7;
             a2bs().close();
         },
         "should not reach here"},
    };
    for (const CASE& c : cases) {
        // All cases fail at the same source line; the trace tells which one it was.
        SCOPED_TRACE(c.text);
        // Needed before each case: earlier ones leave values or damaged members behind, and the
        // first case relies on attributes that have no values yet.
        start_mapping();
        MSG_EXPECT_INTERNAL_ERROR_IN(c.run(), "ASMMDB", c.text, "ddb/asmmdb/asmmdb_type_factory");
    }
    EXPECT_EQ(empty.get_nindex(), 0);
    EXPECT_EQ(empty.get_index(sym("mode")), -1);
}

// Returns the data position (name space, index) of each address bit.
struct TEST_PBLOCK final : ASMMDB_ITYPE_PBLOCK {
    // Echoes the address bit's name space and the index it was called with, so a position printed
    // as "CRAM:2" tells directly which address bit the mask picked.
    ASMMDB_TYPE_DPOS get_bit_dpos(const ASMMDB_ITYPE_SECTOR&, const ASMMDB_ITYPE_ABIT& abit, int index) const override {
        return ASMMDB_TYPE_DPOS::make(abit.get_nspace(), std::uint32_t(index));
    }
    ASMMDB_SYMBOL get_name() const override { return ASMMDB_SYMBOL(); }
    ASMMDB_SYMBOL get_type() const override { return ASMMDB_SYMBOL(); }
    const ASMMDB_NSPACE_SET& get_nspaces() const override { return m_nspaces; }
    const ASMMDB_ITYPE_BBOUND& get_bbound(IASMMDB::NSPACE_TYPE) const override { return m_bound; }
    bool is_spare_row() const override { return false; }
    bool is_dpos_within_block(const ASMMDB_ITYPE_SECTOR&, ASMMDB_TYPE_DPOS) const override { return false; }
    bool is_empty() const override { return false; }
    ASMMDB_NSPACE_SET m_nspaces = 0;
    ASMMDB_TYPE_BBOUND m_bound;
};

TEST(ASMMDB_PREFIXES, GroupBitsUnderWholeSegments) {
    ASMMDB_TEST_MODEL model;
    ASMMDB_TYPE_BLOCK& lab = model.block("lab");
    struct BIT {
        const char* name;
        IASMMDB::NSPACE_TYPE nspace;
        bool borrowed;
    };
    // Indexes 0 to 5 in this order: x, y, z, q, e, w. The last two are there to be left out by the
    // mask, e for its name space and w for being borrowed.
    const BIT bits[] = {{"top/a/x", IASMMDB::CRAM, false}, {"top/a/y", IASMMDB::HIPI, false},
                        {"top/b/z", IASMMDB::CRAM, false}, {"top/ab/q", IASMMDB::CRAM, false},
                        {"top/a/e", IASMMDB::ERAM, false}, {"top/a/w", IASMMDB::CRAM, true}};
    // All six share one position, which does no harm here: the data positions come from the index,
    // not from the address.
    for (const BIT& b : bits) model.add_abit(lab, b.name, b.nspace, {1, 0, 0}, {}, false, b.borrowed);
    const ASMMDB_ISYMBOLS& symbols = *model.m_factory.get_symbols();

    struct CASE {
        int depth;
        std::vector<std::string> prefixes;
    };
    // The last segment of a name is the bit itself and gives no prefix. Depths 0 and 1 drop the
    // one-segment prefix "top", while -1 and 2 keep it.
    for (const CASE& c : {CASE{-1, {"top", "top/a", "top/ab", "top/b"}}, CASE{1, {"top/a", "top/ab", "top/b"}},
                          CASE{0, {"top/a", "top/ab", "top/b"}}, CASE{2, {"top", "top/a", "top/ab", "top/b"}}}) {
        std::unique_ptr<ASMMDB_ITYPE_ABITS_PREFIXES> prefixes(lab.m_abits.create_prefixes(symbols, c.depth));
        EXPECT_EQ(prefixes->get_prefixes(), c.prefixes) << c.depth;
    }
    std::unique_ptr<ASMMDB_ITYPE_ABITS_PREFIXES> owner(lab.m_abits.create_prefixes(symbols, -1));
    const auto& prefixes = static_cast<const ASMMDB_TYPE_ABITS_PREFIXES&>(*owner);
    using MEMBERS = std::vector<ASMMDB_TYPE_ABITS_PREFIXES::ABIT_INDEX>;
    // The member lists run parallel to the sorted prefixes. e (4) and w (5) are members too:
    // grouping looks at names only, and the filter by name space and borrowing is applied by the
    // mask.
    EXPECT_EQ(prefixes.m_members[0], (MEMBERS{0, 1, 2, 3, 4, 5}));  // top
    EXPECT_EQ(prefixes.m_members[1], (MEMBERS{0, 1, 4, 5}));        // top/a: not top/ab/q
    EXPECT_EQ(prefixes.m_members[2], (MEMBERS{3}));                 // top/ab

    // The mask hands out the CRAM and HIPI positions of unborrowed selected bits.
    std::unique_ptr<ASMMDB_ITYPE_ABITS_MASK> mask(owner->create_mask());
    // The physical block is checked before the sector, so each missing part is met by a call of
    // its own.
    MSG_EXPECT_INTERNAL_ERROR_IN(mask->close_prefixes(), "ASMMDB", "m_pblock", "ddb/asmmdb/asmmdb_type_factory");
    ASMMDB_TYPE_SECTOR sector;
    TEST_PBLOCK pblock;
    mask->set_pblock(nullptr, &pblock);
    MSG_EXPECT_INTERNAL_ERROR_IN(mask->close_prefixes(), "ASMMDB", "m_sector", "ddb/asmmdb/asmmdb_type_factory");
    // A default-made sector is enough because the test block ignores it.
    mask->set_pblock(&sector, &pblock);
    // Takes positions until the end marker, a value with all bits set, and returns them as text.
    auto drain = [&mask] {
        std::vector<std::string> texts;
        for (ASMMDB_TYPE_DPOS pos = mask->next_dpos(); pos.m_value != ~std::uint64_t(0); pos = mask->next_dpos()) {
            std::ostringstream os;
            os << pos;
            texts.push_back(os.str());
        }
        return texts;
    };
    mask->clear_prefixes();
    mask->close_prefixes();
    EXPECT_TRUE(drain().empty());
    // Prefix 1 is "top/a" with the members 0, 1, 4 and 5; 4 is in ERAM and 5 is borrowed, which
    // leaves 0 and 1.
    mask->add_prefix(1);
    mask->close_prefixes();
    EXPECT_EQ(drain(), (std::vector<std::string>{"CRAM:0", "HIPI:1"}));
    mask->clear_prefixes();
    EXPECT_TRUE(drain().empty());
    // Selected prefixes add up. "top/ab" brings 3 and "top/b" brings 2, and they come out in index
    // order, not in the order of selection.
    mask->add_prefix(2);
    mask->add_prefix(3);
    mask->close_prefixes();
    EXPECT_EQ(drain(), (std::vector<std::string>{"CRAM:2", "CRAM:3"}));
    // There are four prefixes, so 3 is the last valid index.
    EXPECT_THROW(mask->add_prefix(4), std::out_of_range);
}

TEST_F(A2B_FIXTURE, AliasesOfBitsAndAddresses) {
    map_all();
    m_lab.m_aliases.init(&m_model.m_factory, &m_lab);
    EXPECT_EQ(m_lab.get_aliases_type().get_block(), &m_lab);
    // b1 (index 1) is used by mode (custom) and width (direct, value bit 0).
    std::vector<ASMMDB_ITYPE_ALIASES::BIT> bits = m_lab.m_aliases.get_alias_bits();
    // One entry per use of the shared bit; b0, b2 and b3 have a single user and do not appear.
    ASSERT_EQ(bits.size(), 2u);
    EXPECT_EQ(bits[0].m_bit_index, 1);
    EXPECT_EQ(bits[1].m_bit_index, 1);
    // A set, so the test does not depend on which user is listed first. A custom mapping has no
    // value bit to name and reports -1.
    std::set<std::pair<int, int>> users = {{bits[0].m_attribute_index, bits[0].m_position},
                                           {bits[1].m_attribute_index, bits[1].m_position}};
    EXPECT_EQ(users, (std::set<std::pair<int, int>>{{0, -1}, {1, 0}}));

    // The print operators take no symbol table, so one is set for them beforehand. It belongs to
    // this test's model and is taken away again after printing.
    db_asmm_util_set_symbols(m_model.m_factory.get_symbols());
    std::ostringstream printed;
    printed << a2bs() << "\n" << m_lab.get_aliases_type();
    EXPECT_EQ(printed.str(),
              "{\n"
              "   [0] = { mode [0 1 ] Custom\n[ 0   1  ]\n[ 1   X  ]\n}\n"
              "   [1] = { width [3 1 2 ] Direct\nwidth = 3 vec_indexes = [2 0 1 ]}\n"
              "}\n"
              "{\n"
              "   bit_aliases = {\n"
              "   [b1(1) mode[-1](0)]\n"
              "   [b1(1) width[0](1)]\n"
              "   }\n"
              "   address_aliases = {\n"
              "   }\n"
              "}\n");
    std::ostringstream missing;
    // The fresh map has bits but no values, the state that prints as Missing.
    start_mapping();
    missing << a2bs().m_a2bs[0];
    EXPECT_EQ(missing.str(), "{ mode [0 1 ] Missing }");
    a2bs().m_a2bs[0].m_type = 5;
    MSG_EXPECT_INTERNAL_ERROR_IN(missing << a2bs().m_a2bs[0], "ASMMDB", "should not reach here",
                                 "ddb/asmmdb/asmmdb_util");
    db_asmm_util_set_symbols(nullptr);

    ASMMDB_TYPE_BLOCK& io = m_model.block("io");
    // Set up while the block is still empty; the address bits added afterwards are found all the
    // same, so the aliases are worked out when asked for.
    io.m_aliases.init(&m_model.m_factory, &io);
    // Only p and r collide. q would collide with s, but s is borrowed, and t has the position of p
    // in another name space.
    m_model.add_abit(io, "p", IASMMDB::CRAM, {2, 4, 5}, {});
    m_model.add_abit(io, "q", IASMMDB::CRAM, {2, 4, 6}, {});
    m_model.add_abit(io, "r", IASMMDB::CRAM, {2, 4, 5}, {});
    m_model.add_abit(io, "s", IASMMDB::CRAM, {2, 4, 6}, {}, false, true);  // borrowed: ignored
    m_model.add_abit(io, "t", IASMMDB::HIPI, {2, 4, 5}, {});
    std::vector<ASMMDB_ITYPE_ALIASES::ADDRESS> addresses = io.m_aliases.get_alias_addresses();
    ASSERT_EQ(addresses.size(), 2u);
    EXPECT_EQ(addresses[0].m_abit_index, 0);
    EXPECT_EQ(addresses[1].m_abit_index, 2);
    db_asmm_util_set_symbols(m_model.m_factory.get_symbols());
    std::ostringstream io_printed;
    io_printed << io.get_aliases_type();
    EXPECT_NE(io_printed.str().find("   [ (2,4,5) p(0)]\n   [ (2,4,5) r(2)]\n"), std::string::npos) << io_printed.str();
    db_asmm_util_set_symbols(nullptr);
    // No attribute of this block is mapped, so no bit can be shared.
    EXPECT_TRUE(io.m_aliases.get_alias_bits().empty());

    // Comes last because this one address bit makes the query fail for the whole block, colliding
    // bits included.
    m_model.add_abit(io, "u", IASMMDB::CRAM, {0, 0, 0}, {});
    MSG_EXPECT_INTERNAL_ERROR_IN(io.m_aliases.get_alias_addresses(), "ASMMDB", "m_size == 1", "h/asmmdb_sys");
}

}  // namespace
