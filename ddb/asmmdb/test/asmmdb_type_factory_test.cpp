// The type factory: block types, their tables' merge rules, value lookups,
// the printers of records and the operations the plain factory refuses.
#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "ddb/asmmdb/asmmdb.h"
#include "ddb/asmmdb/test/asmmdb_test_model.h"
#include "platform/msg/test/msg_expect_internal_error.h"

namespace {

// Drives a type factory held in a model: the model's helpers add block types, attributes, bits and
// address bits, and the checks read the tables back through the factory's interface types.
// GoogleTest builds a new fixture for each test, so no records carry over from one test to the
// next. SetUp gives the factory's symbol table to the print utilities before a body runs, and
// TearDown withdraws it while the model still exists, so they aren't left pointing at destroyed
// symbols. A repeated add under one name either merges into the first record or raises an internal
// error, which is matched by module and text.
struct FACTORY_FIXTURE : ::testing::Test {
    ASMMDB_TEST_MODEL m_model;
    ASMMDB_TYPE_FACTORY& factory() { return m_model.m_factory; }
    void SetUp() override { db_asmm_util_set_symbols(factory().get_symbols()); }
    void TearDown() override { db_asmm_util_set_symbols(nullptr); }
};

TEST_F(FACTORY_FIXTURE, BlockTypesAreMadeOncePerName) {
    EXPECT_TRUE(factory().get_family().is_null());
    EXPECT_FALSE(factory().is_initialized());
    ASMMDB_TYPE_BLOCK& lab = m_model.block("lab");
    EXPECT_EQ(&m_model.block("lab"), &lab);
    ASMMDB_TYPE_BLOCK& io = m_model.block("io");
    const ASMMDB_ITYPE_BLOCKS& blocks = *factory().get_block_types();
    // The second request for "lab" took no index, so "lab" is 0 and "io" is 1, in the order of
    // first request.
    EXPECT_EQ(blocks.get_nindex(), 2);
    EXPECT_EQ(blocks.get_index(m_model.sym("io")), 1);
    EXPECT_EQ(blocks.get_by_name(m_model.sym("lab")), &lab);
    EXPECT_EQ(blocks.get(1), &io);
    // A miss by name is an ordinary result, -1 or null, which the caller has to check; an index
    // outside 0 to 1 throws instead.
    EXPECT_EQ(blocks.get_index(m_model.sym("none")), -1);
    EXPECT_EQ(blocks.get_by_name(m_model.sym("none")), nullptr);
    EXPECT_THROW(blocks.get(-1), std::out_of_range);
    EXPECT_THROW(blocks.get(2), std::out_of_range);
    EXPECT_EQ(lab.get_attributes_type().get_type(), lab.get_name());
    EXPECT_EQ(lab.get_abits_type().get_type(), lab.get_name());
    EXPECT_FALSE(lab.get_abits_type().get_bbounds().is_defined(IASMMDB::CRAM));

    // A copy of a block type is deep.
    m_model.add_bit(lab, "b0");
    // Taken between the two adds: had it shared its bit table with lab, the count below would be
    // 2.
    ASMMDB_TYPE_BLOCK copy(lab);
    m_model.add_bit(lab, "b1");
    EXPECT_EQ(copy.get_bits_type().get_nindex(), 1);

    // Once this flag is set, add_block refuses a name it already holds as well as a new one, so
    // even a harmless repeat must come earlier.
    factory().m_initialized = true;
    MSG_EXPECT_INTERNAL_ERROR_IN(factory().add_block(m_model.sym("lab")), "ASMMDB", "!m_initialized",
                                 "ddb/asmmdb/asmmdb_type_factory");
    MSG_EXPECT_INTERNAL_ERROR(factory().add_block(m_model.sym("new")), "ASMMDB", "!m_initialized");
}

TEST_F(FACTORY_FIXTURE, SecondAddsMergeIntoTheFirst) {
    ASMMDB_TYPE_BLOCK& lab = m_model.block("lab");
    // The first declaration's value type wins; a missing bcm2bits index is adopted.
    m_model.add_enum_attribute(lab, "mode", {"A", "B", "A"});
    m_model.add_bits_attribute(lab, "mode", 7, 5);
    m_model.add_bit(lab, "b0");
    // The bit starts without an index, takes 3 here and accepts the same 3 again; a differing
    // index would be refused.
    m_model.add_bit(lab, "b0", 3);
    m_model.add_bit(lab, "b0", 3);
    m_model.add_abit(lab, "a0", IASMMDB::CRAM, {2, 1, 4}, {"mode"});
    // Only the attribute names of this add survive: the name space stays CRAM and the position
    // keeps m_a 1, not 9. Names are appended without dropping repeats, so {"mode"} and {"other",
    // "mode"} give mode, other, mode.
    m_model.add_abit(lab, "a0", IASMMDB::ERAM, {1, 9, 9}, {"other", "mode"});

    const ASMMDB_ITYPE_ATTRIBUTES& attributes = lab.get_attributes_type();
    ASSERT_EQ(attributes.get_nindex(), 1);
    const ASMMDB_ITYPE_ATTRIBUTE& mode = attributes.get(0);
    EXPECT_EQ(mode.get_bcm2bits_index(), 5);
    const ASMMDB_ITYPE_AVALUE& values = mode.get_avalue();
    EXPECT_EQ(values.get_type(), ASMMDB_ITYPE_AVALUE::AVALUE_ENUM);
    EXPECT_EQ(values.get_nvalues(), 3);
    // The repeated "A" keeps its own slot, which makes three values, but the lookup answers with
    // the first of them, 0 and not 2.
    EXPECT_EQ(values.get_index(m_model.sym("A")), 0);
    EXPECT_EQ(values.get_index(m_model.sym("B")), 1);
    // "lab" is a symbol the model knows, yet it isn't a value of this enum.
    EXPECT_EQ(values.get_index(m_model.sym("lab")), -1);
    EXPECT_THROW(values.get_value(3), std::out_of_range);
    EXPECT_EQ(lab.get_bits_type().get(0).get_bcm2bits_index(), 3);

    const ASMMDB_ITYPE_ABITS& abits = lab.get_abits_type();
    ASSERT_EQ(abits.get_nindex(), 1);
    const ASMMDB_ITYPE_ABIT& a0 = abits.get(0);
    EXPECT_EQ(a0.get_nspace(), IASMMDB::CRAM);
    EXPECT_EQ(a0.get_bpos().m_a, 1);
    ASSERT_EQ(a0.get_nattributes(), 3);
    EXPECT_EQ(a0.get_attribute(1), m_model.sym("other"));
    EXPECT_EQ(a0.get_attribute(2), m_model.sym("mode"));
    EXPECT_THROW(a0.get_attribute(3), std::out_of_range);

    std::ostringstream printed;
    m_model.add_bits_attribute(lab, "width", 4);
    lab.m_abits.m_bbounds.set_bounds_2d(IASMMDB::CRAM, 8, 2);
    // An attribute prints with its values, repeats included, while the address-bit table prints
    // its bounds and then just the names of its bits, without positions or attributes.
    printed << attributes.get(0) << "|" << attributes.get(1) << "|" << abits;
    EXPECT_EQ(printed.str(),
              "mode : Enum{A B A }|width : Bits{4}|{\ntype = lab\nbbounds = BBOUNDS{\nCRAM : [8, 2]\n}\n\n{\na0\n}}\n");
}

// An address bit keeps its attributes in order whatever the lists it was
// made and merged from, one of them held without a list.
TEST_F(FACTORY_FIXTURE, AddressBitAttributesKeepTheirOrderAcrossMerges) {
    using NAMES = std::vector<std::string>;
    struct CASE {
        NAMES stored, added;
    };
    const CASE cases[] = {
        {{}, {}}, {{}, {"x"}}, {{"x"}, {}}, {{"x"}, {"y"}}, {{"x"}, {"y", "z"}}, {{"x", "y"}, {"z"}}, {{}, {"x", "y"}},
    };
    int n = 0;
    for (const CASE& c : cases) {
        SCOPED_TRACE(n);
        // A new block for each row keeps its address bit "a" from merging with the one of the row
        // before.
        ASMMDB_TYPE_BLOCK& block = m_model.block("b" + std::to_string(n++));
        m_model.add_abit(block, "a", IASMMDB::CRAM, {2, 0, 0}, c.stored);
        m_model.add_abit(block, "a", IASMMDB::CRAM, {2, 0, 0}, c.added);
        NAMES expected = c.stored;
        expected.insert(expected.end(), c.added.begin(), c.added.end());
        const ASMMDB_ITYPE_ABIT& abit = block.get_abits_type().get(0);
        ASSERT_EQ(abit.get_nattributes(), int(expected.size()));
        for (std::size_t i = 0; i < expected.size(); ++i)
            EXPECT_EQ(abit.get_attribute(int(i)), m_model.sym(expected[i]));
        EXPECT_THROW(abit.get_attribute(-1), std::out_of_range);
        // When both lists are empty this asks for index 0, which must throw as well.
        EXPECT_THROW(abit.get_attribute(int(expected.size())), std::out_of_range);
        // A copy of the block holds the same list.
        ASMMDB_TYPE_BLOCK const copy(block);
        ASSERT_EQ(copy.get_abits_type().get(0).get_nattributes(), int(expected.size()));
        if (!expected.empty()) {
            EXPECT_EQ(copy.get_abits_type().get(0).get_attribute(0), m_model.sym(expected[0]));
        }
    }
}

// Every refusal of the factory and its tables, with its text.
TEST_F(FACTORY_FIXTURE, WrongUseIsAnInternalError) {
    ASMMDB_TYPE_BLOCK& lab = m_model.block("lab");
    // The attribute and the bit start with indices 5 and 2, so a later add with another index, or
    // with none, conflicts.
    m_model.add_bits_attribute(lab, "w", 4, 5);
    m_model.add_bit(lab, "b", 2);
    ASMMDB_TYPE_BLOCK& closed = m_model.block("closed");
    ASMMDB_TEST_MODEL::close(closed);
    ASMMDB_TYPE_ATTRIBUTE unknown_kind = ASMMDB_TYPE_ATTRIBUTE::make_bits(m_model.sym("u"), 1, -1);
    // make_bits sets a kind that get_avalue can serve; overwriting it with 3 leads to the refusal.
    unknown_kind.m_value_kind = 3;
    const ASMMDB_TYPE_AVALUE_ENUM enum_values;
    const ASMMDB_TYPE_AVALUE_BITS bit_values(4);
    // The calls are stored as callables so that each one raises its error inside the macro in the
    // loop, not while the array is being built. They capture by reference and must run before the
    // locals above go away.
    struct CASE {
        std::function<void()> run;
        const char* text;
    };
    const CASE cases[] = {
        {[&] { m_model.add_bits_attribute(lab, "w", 4, 6); }, "m_bcm2bits_index == attribute.m_bcm2bits_index"},
        {[&] { m_model.add_bits_attribute(lab, "w", 4); }, "m_bcm2bits_index == attribute.m_bcm2bits_index"},
        {[&] { m_model.add_bit(lab, "b", 3); }, "m_bcm2bits_index == bit.m_bcm2bits_index"},
        {[&] { m_model.add_bit(lab, "b"); }, "m_bcm2bits_index == bit.m_bcm2bits_index"},
        {[&] { m_model.add_bit(closed, "b"); }, "!m_closed"},
        {[&] { m_model.add_bits_attribute(closed, "w", 1); }, "!m_closed"},
        {[&] {
             m_model.add_abit(closed, "a", IASMMDB::CRAM, {1, 0, 0}, {});
         },
         "!m_closed"},
        {[&] { factory().m_blocks.m_collection.addPtr(new ASMMDB_TYPE_BLOCK(m_model.sym("lab"))); }, "Illegal Usage"},
        {[&] { unknown_kind.get_avalue(); }, "Illegal Usage"},
        {[&] { enum_values.get_width(); }, "Illegal Usage"},
        {[&] { bit_values.get_value(0); }, "Illegal Usage"},
        {[&] { bit_values.get_nvalues(); }, "Illegal Usage"},
        {[&] { bit_values.get_index(ASMMDB_SYMBOL(1)); }, "Illegal Usage"},
        {[&] { factory().serialize_read("x", ASMMDB_ITYPE_FACTORY_REGISTRY::ASMM_BIN); }, "Illegal Usage"},
        {[&] { factory().get_parse_listener_cstr(); }, "Illegal Usage"},
        {[&] { factory().get_parse_listener_sym(); }, "Illegal Usage"},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.text);
        MSG_EXPECT_INTERNAL_ERROR_IN(c.run(), "ASMMDB", c.text, "ddb/asmmdb/asmmdb_type_factory");
    }
    // The refused adds changed nothing.
    EXPECT_EQ(lab.get_attributes_type().get(0).get_bcm2bits_index(), 5);
    // The count is still "lab" and "closed": the second "lab" passed straight to the collection
    // was refused, not appended.
    EXPECT_EQ(factory().get_block_types()->get_nindex(), 2);

    // Reports a value type that the printer has no format for. The other overrides only make the
    // class concrete.
    struct ODD_VALUE final : ASMMDB_ITYPE_AVALUE {
        void* get_annotation() const override { return nullptr; }
        void set_annotation(void*) override {}
        AVALUE_TYPE get_type() const override { return AVALUE_TYPE(2); }
        int get_width() const override { return 0; }
        int get_nvalues() const override { return 0; }
        ASMMDB_SYMBOL get_value(int) const override { return {}; }
        int get_index(ASMMDB_SYMBOL) const override { return -1; }
    };
    std::ostringstream os;
    // The expected source differs from the table above because the printer raises this error, not
    // the factory.
    MSG_EXPECT_INTERNAL_ERROR_IN(os << ODD_VALUE(), "ASMMDB", "Illegal Usage", "ddb/asmmdb/asmmdb_util");
}

}  // namespace
