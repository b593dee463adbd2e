// Port strings of atom types, the type conversions and the process-wide
// switches.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "db/cdb_atom/cdb_atom_type_map.h"
#include "db/cdb_atom/test/cdb_atom_test_atoms.h"
#include "platform/cfg/cfg.h"
#include "platform/msg/msg_debug.h"

using namespace cdb_atom_test;

namespace {

// A register whose class is dynamic, with a WYSIWYG port remapping:
// inputs sclr -> aclr, output regout -> dataout.
class DYNAMIC_ATOM : public TEST_ATOM {
  public:
    // The register flag is separate from the atom type, so the tests below can make a register and
    // a non-register of the same type and see what is_ff alone changes.
    DYNAMIC_ATOM(CDB_ATOM_TYPE type, bool is_register) : TEST_ATOM(type), m_is_register(is_register) {}
    bool is_dynamic() const override { return true; }
    bool is_ff() const override { return m_is_register; }
    // Sclr is the one input type that changes; the rest come back as they are. On a WYVERNEL_FF
    // atom this turns the name "sclr" into "clrn", so the name tells whether a lookup came through
    // here.
    DB_INPUT_PORT_TYPE get_wysiwyg_input_type(DB_INPUT_PORT_TYPE type) override {
        return type == DB_IPORT_SCLR ? DB_IPORT_ACLR : type;
    }
    // Regout becomes dataout, for which the WYVERNEL_FF port table has no name. A lookup that came
    // through here would answer an empty string instead of "q".
    DB_OUTPUT_PORT_TYPE get_wysiwyg_output_type(DB_OUTPUT_PORT_TYPE type) override {
        return type == DB_OPORT_REGOUT ? DB_OPORT_DATAOUT : type;
    }

  private:
    bool m_is_register;
};

}  // namespace

// Each row is asked in eight ways: input and output, by enumerator and by symbol, through the
// static functions and through an atom of that type. All of them have to agree.
TEST(CdbAtomPortStrings, StaticFormsAskTheDefinitionOrThePortTable) {
    struct CASE {
        CDB_ATOM_TYPE atom_type;
        DB_INPUT_PORT_TYPE iport;
        const char* iname;
        DB_OUTPUT_PORT_TYPE oport;
        const char* oname;
    };
    const std::vector<CASE> cases = {
        // Fixed types: the port table; a port the type lacks answers "".
        {CDB_ATOM_WYVERNEL_FF_ENUM, DB_IPORT_ACLR, "clrn", DB_OPORT_REGOUT, "q"},
        {CDB_ATOM_WYVERNEL_FF_ENUM, DB_IPORT_CIN, "", DB_OPORT_DATAOUT, ""},
        // A blackbox answers as atom type 1.
        {CDB_ATOM_BLACKBOX_ENUM, DB_IPORT_DATAIN, "datain", DB_OPORT_DATAOUT, "dataout"},
        // Pure dynamic: the type's definition; a port it does not list answers "".
        {CDB_ATOM_GENERIC_DYNAMIC_MACRO_ENUM, DB_IPORT_ENA, "ena", DB_OPORT_DATAOUT, "q"},
        {CDB_ATOM_GENERIC_DYNAMIC_MACRO_ENUM, DB_IPORT_ACLR, "", DB_OPORT_REGOUT, ""},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(std::to_string(c.atom_type));
        EXPECT_STREQ(CDB_ATOM_NODE::static_get_input_port_string(c.atom_type, c.iport), c.iname);
        EXPECT_STREQ(CDB_ATOM_NODE::static_get_output_port_string(c.atom_type, c.oport), c.oname);
        EXPECT_STREQ(CDB_ATOM_NODE::static_get_input_port_string(c.atom_type, dsym_enum_to_symbol(c.iport)), c.iname);
        EXPECT_STREQ(CDB_ATOM_NODE::static_get_output_port_string(c.atom_type, dsym_enum_to_symbol(c.oport)), c.oname);
        TEST_ATOM atom(c.atom_type);
        EXPECT_EQ(atom.get_input_port_string(c.iport), c.iname);
        EXPECT_EQ(atom.get_output_port_string(c.oport), c.oname);
        EXPECT_EQ(atom.get_input_port_string(dsym_enum_to_symbol(c.iport)), c.iname);
        EXPECT_EQ(atom.get_output_port_string(dsym_enum_to_symbol(c.oport)), c.oname);
    }
}

// A port type that exists but that the atom type lacks answers "", as in the test above. A symbol
// that matches no port type at all raises an internal error instead.
TEST(CdbAtomPortStrings, SymbolThatNamesNoPortTypeIsAnInternalError) {
    const KSYM_SCOPED_SYMBOL<DB_INPUT_PORT_TYPE_NAMESPACE> bogus_in("NOT_A_PORT_TYPE");
    const KSYM_SCOPED_SYMBOL<DB_OUTPUT_PORT_TYPE_NAMESPACE> bogus_out("NOT_A_PORT_TYPE");
    CDB_ATOM_EXPECT_INTERNAL_ERROR(CDB_ATOM_NODE::static_get_input_port_string(CDB_ATOM_WYVERNEL_FF_ENUM, bogus_in),
                                   "this->is_initialized()");
    CDB_ATOM_EXPECT_INTERNAL_ERROR(CDB_ATOM_NODE::static_get_output_port_string(CDB_ATOM_WYVERNEL_FF_ENUM, bogus_out),
                                   "this->is_initialized()");
    TEST_ATOM atom(CDB_ATOM_WYVERNEL_FF_ENUM);
    CDB_ATOM_EXPECT_INTERNAL_ERROR(atom.get_input_port_string(bogus_in), "this->is_initialized()");
    CDB_ATOM_EXPECT_INTERNAL_ERROR(atom.get_output_port_string(bogus_out), "this->is_initialized()");
}

TEST(CdbAtomPortStrings, TerminalWysiwygPortNames) {
    // Non-dynamic: through the WYSIWYG port type (the identity in the base).
    TEST_ATOM plain(CDB_ATOM_WYVERNEL_FF_ENUM);
    CDB_ATOM_ITERM plain_in(&plain, DB_IPORT_SCLR);
    CDB_ATOM_OTERM plain_out(&plain, DB_OPORT_REGOUT);
    std::string name;
    EXPECT_EQ(plain_in.get_wysiwyg_port_name(&name), "sclr");
    EXPECT_EQ(plain_out.get_wysiwyg_port_name(&name), "q");

    // Dynamic register: inputs still go through the WYSIWYG type (sclr is
    // remapped to aclr, "clrn"), outputs use the port symbol ("q", not the
    // remapped dataout, which the type lacks).
    DYNAMIC_ATOM reg(CDB_ATOM_WYVERNEL_FF_ENUM, true);
    CDB_ATOM_ITERM reg_in(&reg, DB_IPORT_SCLR);
    CDB_ATOM_OTERM reg_out(&reg, DB_OPORT_REGOUT);
    EXPECT_EQ(reg_in.get_wysiwyg_port_name(&name), "clrn");
    // The same string is passed to every call and was last filled with "q", so this also shows
    // that a call replaces the old content rather than appending to it.
    EXPECT_EQ(name, "clrn");
    EXPECT_EQ(reg_out.get_wysiwyg_port_name(&name), "q");

    // Dynamic non-register: inputs use the port symbol too.
    DYNAMIC_ATOM comb(CDB_ATOM_WYVERNEL_FF_ENUM, false);
    // Type, port and remapping are the same as for reg above, so the answer "sclr" instead of
    // "clrn" comes from is_ff being false.
    CDB_ATOM_ITERM comb_in(&comb, DB_IPORT_SCLR);
    EXPECT_EQ(comb_in.get_wysiwyg_port_name(&name), "sclr");
}

TEST(CdbAtomTypeMap, ConversionsBetweenTypeEnumerations) {
    EXPECT_EQ(cdb_get_atom_basic_type(CDB_ATOM_WYVERNEL_FF_ENUM), CDB_ATOM_BASIC_FF_ENUM);
    EXPECT_EQ(cdb_get_atom_basic_type(CDB_ATOM_BLACKBOX_ENUM), CDB_ATOM_BASIC_BLACKBOX_ENUM);
    EXPECT_EQ(cdb_get_atom_basic_type(CDB_ATOM_GENERIC_DYNAMIC_MACRO_ENUM), CDB_ATOM_BASIC_DYNAMIC_ENUM);

    EXPECT_EQ(cdb_get_atom_type(CDB_WYSIWYG_WYVERNEL_FF_ENUM), CDB_ATOM_WYVERNEL_FF_ENUM);
    EXPECT_EQ(cdb_get_atom_type(CDB_WYSIWYG_BLACKBOX_ENUM), CDB_ATOM_BLACKBOX_ENUM);
    // The maximum of each enumeration is the answer for no matching type. The maximum itself and
    // values past it, here by 7, must give that answer and not be used as a table index.
    EXPECT_EQ(cdb_get_atom_type(CDB_WYSIWYG_MAX_ENUM), CDB_ATOM_MAX_ENUM);
    EXPECT_EQ(cdb_get_atom_type(static_cast<CDB_WYSIWYG_TYPE>(CDB_WYSIWYG_MAX_ENUM + 7)), CDB_ATOM_MAX_ENUM);

    EXPECT_EQ(cdb_get_wys_type(CDB_ATOM_WYVERNEL_FF_ENUM), CDB_WYSIWYG_WYVERNEL_FF_ENUM);
    // The pure dynamic type has no WYSIWYG counterpart, so it does not survive a round trip:
    // converting the maximum back gives CDB_ATOM_MAX_ENUM.
    EXPECT_EQ(cdb_get_wys_type(CDB_ATOM_GENERIC_DYNAMIC_MACRO_ENUM), CDB_WYSIWYG_MAX_ENUM);
    EXPECT_EQ(cdb_get_wys_type(CDB_ATOM_MAX_ENUM), CDB_WYSIWYG_MAX_ENUM);
    EXPECT_EQ(cdb_get_wys_type(static_cast<CDB_ATOM_TYPE>(CDB_ATOM_MAX_ENUM + 7)), CDB_WYSIWYG_MAX_ENUM);
}

// The first call in the process fixes the answer. Expecting true relies on cdb_dont_use_atom_info
// not being on at that point, and the setting made below comes too late to matter.
TEST(CdbAtomSwitches, UsesAtomInfoKeepsItsFirstAnswer) {
    const bool first = cdb_uses_atom_info();
    EXPECT_TRUE(first);
    cfg_set_value("cdb_dont_use_atom_info", "on");
    EXPECT_EQ(cdb_uses_atom_info(), first);
    cfg_clear_value("cdb_dont_use_atom_info");
}

TEST(CdbAtomSwitches, IgnoreRotationsFlagIsSetAndReported) {
    // The flag is process-wide: this holds only while no earlier test leaves it on, and the test
    // itself ends with it off for the same reason.
    EXPECT_FALSE(cdb_atom_ignore_rotations_in_get_lutmask());
    cfg_set_value("msg_debug_level_CDB_ATOM", "2");
    msg_debug_capture_clear();
    cdb_atom_set_ignore_rotations_in_get_lutmask(true);
    EXPECT_TRUE(cdb_atom_ignore_rotations_in_get_lutmask());
    cdb_atom_set_ignore_rotations_in_get_lutmask(false);
    EXPECT_FALSE(cdb_atom_ignore_rotations_in_get_lutmask());
    std::vector<std::string> lines;
    for (const MSG_DEBUG_LINE& line : msg_debug_capture_lines()) {
        if (line.module_tag == "CDB_ATOM" && line.level == MSG_D_LEVEL_2) lines.push_back(line.text);
    }
    // One line for each set call, in call order. The reads between them must print nothing at
    // level 2, or the comparison fails.
    EXPECT_EQ(lines, (std::vector<std::string>{"Ignore LUT rotations in lcell get_lutmask function is ON",
                                               "Ignore LUT rotations in lcell get_lutmask function is OFF"}));
    cfg_clear_value("msg_debug_level_CDB_ATOM");
}
