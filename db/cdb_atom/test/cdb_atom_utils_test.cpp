// RAM bit positions across word widths, the common legal bits, and the LUT
// mask of an atom at an output port.
#include <gtest/gtest.h>

#include <vector>

#include "db/cdb_atom/cdb_atom_utils.h"
#include "db/cdb_atom/test/cdb_atom_test_atoms.h"

using BITS = CDB_GEN_BIG_ENUM_FLAG<CDB_ATOM_BITS_ENUM, 56>;

TEST(CdbAtomUtils, RamBitsForSide) {
    struct CASE {
        unsigned short bit;
        int first_width;
        int second_width;
        std::vector<unsigned short> expected;
    };
    const std::vector<CASE> cases = {
        {3, 8, 32, {3, 11, 19, 27}},
        {19, 32, 8, {3}},
        {5, 16, 16, {5}},
        {0, 0, 0, {0}},
        {7, 16, 40, {7, 23}},
        {65000, 1000, 1999, {65000}},
        {65534, 1, 2, {65534, 65535}},
        // A negative first width gives no positions.
        {4, -2, 8, {}},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(testing::Message() << c.bit << " " << c.first_width << " " << c.second_width);
        std::vector<unsigned short> result = {99, 98};
        cdb_ram_get_bits_for_side(c.bit, c.first_width, c.second_width, &result);
        EXPECT_EQ(result, c.expected);
    }
}

TEST(CdbAtomUtils, RamBitsForSideInternalErrors) {
    std::vector<unsigned short> result;
    CDB_ATOM_EXPECT_INTERNAL_ERROR(cdb_ram_get_bits_for_side(3, 8, 32, nullptr), "bits");
    CDB_ATOM_EXPECT_INTERNAL_ERROR(cdb_ram_get_bits_for_side(65000, 1000, 3000, &result), "result <= USHRT_MAX");
    CDB_ATOM_EXPECT_INTERNAL_ERROR(cdb_ram_get_bits_for_side(65535, 1, 2, &result), "result <= USHRT_MAX");
    // A zero width that would divide.
    CDB_ATOM_EXPECT_INTERNAL_ERROR(cdb_ram_get_bits_for_side(3, 0, 8, &result), "first_width != 0");
    CDB_ATOM_EXPECT_INTERNAL_ERROR(cdb_ram_get_bits_for_side(3, 8, 0, &result), "second_width != 0");
}

TEST(CdbAtomUtils, CommonLegalBitsAreAddedToTheSet) {
    BITS bits;
    cdb_set_common_legal_bits(&bits);
    for (unsigned b = 0; b < 56; ++b) {
        const bool common = b == 42 || b == 46 || b == 51 || b == 54;
        EXPECT_EQ(bits.test(static_cast<CDB_ATOM_BITS_ENUM>(b)), common) << b;
    }
    EXPECT_EQ(bits.get_word(0), 0u);
    EXPECT_EQ(bits.get_word(1), 0x484400u);

    BITS some = BITS::of(static_cast<CDB_ATOM_BITS_ENUM>(0), static_cast<CDB_ATOM_BITS_ENUM>(42),
                         static_cast<CDB_ATOM_BITS_ENUM>(55));
    cdb_set_common_legal_bits(&some);
    EXPECT_EQ(some.get_word(0), 1u);
    EXPECT_EQ(some.get_word(1), 0x484400u | (1u << 23));

    CDB_ATOM_EXPECT_INTERNAL_ERROR(cdb_set_common_legal_bits(nullptr), "legal_bits");
}

namespace {

// A combinational cell whose LUT mask at an output is that output's slot
// position, so the test sees which terminal was asked.
class MASKED_LUT : public cdb_atom_test::TEST_ATOM {
  public:
    MASKED_LUT(unsigned outputs) : TEST_ATOM(CDB_ATOM_WYVERNEL_LCELL_COMB_ENUM, 0, outputs) {}
    CDB_LUTMASK get_lutmask_at_oterm(const CDB_ATOM_OTERM* oterm) override {
        return CDB_LUTMASK(4, oterm->get_port_index());
    }
};

}  // namespace

TEST(CdbAtomUtils, LutmaskAtPortAsksTheOutputOfThatPort) {
    // The port table orders combout 0, sumout 1, cout 2, shareout 3.
    MASKED_LUT lut(4);
    for (const DB_OUTPUT_PORT_TYPE port : {DB_OPORT_COMBOUT, DB_OPORT_COUT}) {
        CDB_ATOM_OTERM* oterm = lut.create_output_term(port);
        lut.set_output_term_by_type(oterm, port, 0);
    }
    EXPECT_EQ(lut.get_lutmask_at_port(DB_OPORT_COMBOUT), CDB_LUTMASK(4, 0));
    EXPECT_EQ(lut.get_lutmask_at_port(DB_OPORT_COUT), CDB_LUTMASK(4, 2));
    // An empty slot, a port the atom does not implement (number 0xFFFF), and
    // a port numbered beyond a short output array all find no terminal.
    CDB_ATOM_EXPECT_INTERNAL_ERROR(lut.get_lutmask_at_port(DB_OPORT_SUMOUT), "atom_oterm != 0");
    CDB_ATOM_EXPECT_INTERNAL_ERROR(lut.get_lutmask_at_port(DB_OPORT_REGOUT), "atom_oterm != 0");
    MASKED_LUT short_lut(1);
    CDB_ATOM_EXPECT_INTERNAL_ERROR(short_lut.get_lutmask_at_port(DB_OPORT_SHAREOUT), "atom_oterm != 0");
}
