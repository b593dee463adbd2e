// The logic analyser's mode texts, both ways through the mode translator.
#include <gtest/gtest.h>

#include <string>

#include "db/cdb_atom/cdb_jtag_ela_helper.h"

namespace {

// Turns modes into text and back, expecting the same mode, then expects 0 for texts that match no
// mode exactly.
TEST(CdbJtagElaHelper, ModesRoundTripAndUnknownTextsGiveZero) {
    for (CDB_JTAG_ELA_MODE_ENUM mode : {CDB_JTAG_ELA_MODE_NONE, CDB_JTAG_ELA_MODE_SINGLE, CDB_JTAG_ELA_MODE_CONTINUOUS,
                                        CDB_JTAG_ELA_MODE_SEGMENTED}) {
        const char* text = CDB_JTAG_ELA_HELPER::get_jtag_ela_string(mode);
        EXPECT_EQ(CDB_JTAG_ELA_HELPER::get_jtag_enum_from_string(text), mode) << text;
    }
    // The round trip alone would accept any consistent spelling, so one text is pinned literally.
    EXPECT_EQ(std::string(CDB_JTAG_ELA_HELPER::get_jtag_ela_string(CDB_JTAG_ELA_MODE_CONTINUOUS)), "CONTINUOUS");
    // Matching neither folds case nor trims: the trailing space alone makes "SINGLE " unknown.
    for (const char* text : {"continuous", "SINGLE ", "", "BOGUS"}) {
        EXPECT_EQ(CDB_JTAG_ELA_HELPER::get_jtag_enum_from_string(text), 0) << text;
    }
    EXPECT_EQ(CDB_JTAG_ELA_HELPER::get_jtag_enum_from_string(nullptr), 0);
}

}  // namespace
