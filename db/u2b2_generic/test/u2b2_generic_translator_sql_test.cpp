#include "db/u2b2_generic/u2b2_generic_translator_sql.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <fstream>
#include <memory>
#include <string>

#include "db/cdb_atom/test/cdb_atom_minimal_atom.h"
#include "platform/astr/astr.h"
#include "platform/cga/cga_interface.h"
#include "platform/dbcm/dbcm_chip.h"
#include "platform/fio/test/fio_temp_dir.h"
#include "platform/msg/msg_internal_error.h"
#include "platform/msg/test/msg_expect_internal_error.h"

namespace {

using namespace U2B2_GENERIC;
using BCM = KSYM_SCOPED_SYMBOL<BCM_NAMESPACE>;
constexpr const char* UNIT = "db/u2b2_generic/u2b2_generic_translator_sql";

// An atom of the dynamic type whose parameters live in the built-in store.
class HIP_ATOM final : public cdb_atom_test::TEST_ATOM {
  public:
    HIP_ATOM() : TEST_ATOM(CDB_ATOM_HD_ZOLPE3_HIP_ENUM, 0, 0) {}
    ~HIP_ATOM() override { cga_parameter_store().erase_atom(this); }
};

std::string write_atom_table(const FIO_TEMP_DIR& dir, const std::string& rows) {
    const std::string path = dir.at("atoms.db");
    sqlite3* db = nullptr;
    EXPECT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    const std::string script =
        "create table atom_bcm_table (atom_type text, param_name text, param_type text, param_value text,"
        "  bcm_name text, bcm_type text, bcm_value text);"
        "insert into atom_bcm_table values " +
        rows + ";";
    EXPECT_EQ(sqlite3_exec(db, script.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    sqlite3_close(db);
    return path;
}

// A block "lab" with a custom attribute "mode" and direct attributes "w3"
// (3 bits) and "flag" (1 bit), as one chip instance.
struct LAB {
    LAB() {
        DBCM_DEVICE_BUILDER b;
        id = b.add_node(-1, BCM("lab"), BCM("X1Y1"));
        b.add_custom_attribute(BCM("lab"), BCM("mode"), {BCM("slow"), BCM("fast")}, BCM("slow"));
        b.add_direct_attribute(BCM("lab"), BCM("w3"), 3);
        b.add_direct_attribute(BCM("lab"), BCM("flag"), 1);
        device = b.build();
        chip = std::make_unique<DBCM_CHIP>(device.get());
    }
    std::unique_ptr<DBCM_DEVICE> device;
    std::unique_ptr<DBCM_CHIP> chip;
    std::int32_t id = -1;
};

// The rows of the atom's type and value are applied in order (a later row
// overwrites); Boolean rows need "TRUE"; other types and values set nothing.
TEST(U2b2GenericTranslatorSql, AtomRowsSetTheirAttributesInOrder) {
    FIO_TEMP_DIR dir("u2b2_generic_translator_sql");
    const std::string path =
        write_atom_table(dir,
                         "('HD_ZOLPE3_HIP', 'PM_RX_EQ_BW_SEL', 'enum', 'BW_HIGH', 'mode', 'enum', 'fast'),"
                         "('HD_ZOLPE3_HIP', 'PM_RX_EQ_BW_SEL', 'enum', 'BW_HIGH', 'mode', 'enum', 'slow'),"
                         "('HD_ZOLPE3_HIP', 'PM_RX_EQ_BW_SEL', 'enum', 'BW_LOW', 'w3', 'bitvec', '111'),"
                         "('HD_ZOLPE3_HIP', 'PM_RX_P1202', 'int', '-3', 'w3', 'bitvec', '101'),"
                         "('HD_ZOLPE3_HIP', 'PM_RX_P1201', 'bool', 'True', 'flag', 'bitvec', '1'),"
                         "('HD_ZOLPE3_HIP', 'PM_RX_P1201', 'bool', 'TRUE', 'no_such_attr', 'bitvec', '1'),"
                         "('WYVERNEL_FF', 'PM_RX_P1203', 'uint', '1', 'flag', 'bitvec', '1')");
    SQL_DATABASE db(path, true, 0);
    auto params = U2B2_GENERIC_TRANSLATOR_SQL::create_param_query(db);
    auto settings = U2B2_GENERIC_TRANSLATOR_SQL::create_setting_query(db);

    HIP_ATOM atom;
    CGA_PARAMETER_STORE& store = cga_parameter_store();
    store.set_enum_data(&atom, CGA_ENUM_PM_RX_EQ_BW_SEL, KTL_ENUM_BASE(1));
    store.set_int_data(&atom, CGA_INT_PM_RX_P1202, -3);
    store.set_bool_data(&atom, CGA_BOOL_PM_RX_P1201, true);
    astr_set_enum_data_debug_string(CGA_ENUM_PM_RX_EQ_BW_SEL, 1, "BW_HIGH");
    EXPECT_EQ(U2B2_GENERIC_TRANSLATOR_SQL::get_atom_setting_str(&atom, "PM_RX_EQ_BW_SEL", "enum"), "BW_HIGH");
    EXPECT_EQ(U2B2_GENERIC_TRANSLATOR_SQL::get_atom_setting_str(&atom, "PM_RX_P1202", "int"), "-3");
    EXPECT_EQ(U2B2_GENERIC_TRANSLATOR_SQL::get_atom_setting_str(&atom, "PM_RX_P1201", "bool"), "TRUE");

    LAB lab;
    DBCM_INSTANCE instance = lab.chip->get_instance(lab.id);
    U2B2_GENERIC_TRANSLATOR_SQL::translate_atom(&atom, instance, db, settings, params);
    EXPECT_EQ(instance.get_symbol(BCM("mode")), BCM("slow"));        // the second row wins
    EXPECT_EQ(instance.get_bitvec(BCM("w3")).to_string(), "101");    // bits 0 and 2
    EXPECT_FALSE(instance.direct_attr_exists_and_set(BCM("flag")));  // "True" is no "TRUE"

    // A type without rows asks for nothing; a kind outside the three is the internal error.
    cdb_atom_test::TEST_ATOM ff(CDB_ATOM_WYVERNEL_FF_ENUM, 0, 0);
    LAB other;
    DBCM_INSTANCE untouched = other.chip->get_instance(other.id);
    MSG_EXPECT_INTERNAL_ERROR_IN(U2B2_GENERIC_TRANSLATOR_SQL::translate_atom(&ff, untouched, db, settings, params),
                                 "U2B2_GENERIC", "Type uint not currently supported", UNIT);
    cdb_atom_test::TEST_ATOM lcell(CDB_ATOM_WYVERNEL_LCELL_COMB_ENUM, 0, 0);
    U2B2_GENERIC_TRANSLATOR_SQL::translate_atom(&lcell, untouched, db, settings, params);
    EXPECT_FALSE(untouched.direct_attr_exists_and_set(BCM("flag")));
    astr_clear_enum_data_debug_strings();
}

// A damaged table is the step error of the query, not an atom without rows.
TEST(U2b2GenericTranslatorSql, DamagedTableIsTheStepError) {
    FIO_TEMP_DIR dir("u2b2_generic_translator_sql");
    const std::string path =
        write_atom_table(dir, "('HD_ZOLPE3_HIP', 'PM_RX_P1202', 'int', '0', 'w3', 'bitvec', '101')");
    int page_size = 0;
    {
        sqlite3* raw = nullptr;
        ASSERT_EQ(sqlite3_open(path.c_str(), &raw), SQLITE_OK);
        sqlite3_stmt* stmt = nullptr;
        sqlite3_prepare_v2(raw, "pragma page_size", -1, &stmt, nullptr);
        ASSERT_EQ(sqlite3_step(stmt), SQLITE_ROW);
        page_size = sqlite3_column_int(stmt, 0);
        sqlite3_finalize(stmt);
        sqlite3_close(raw);
    }
    {
        // Page 2 is the table's root: an invalid page type damages it.
        std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
        file.seekp(page_size);
        const std::string junk(16, '\xFF');
        file.write(junk.data(), static_cast<std::streamsize>(junk.size()));
    }
    SQL_DATABASE db(path, true, 0);
    auto params = U2B2_GENERIC_TRANSLATOR_SQL::create_param_query(db);
    auto settings = U2B2_GENERIC_TRANSLATOR_SQL::create_setting_query(db);
    HIP_ATOM atom;
    LAB lab;
    DBCM_INSTANCE instance = lab.chip->get_instance(lab.id);
    try {
        U2B2_GENERIC_TRANSLATOR_SQL::translate_atom(&atom, instance, db, settings, params);
        ADD_FAILURE() << "a damaged table read as no rows";
    } catch (const MSG_INTERNAL_ERROR_EXCEPTION& e) {
        EXPECT_EQ(std::string(e.get_condition_text()).rfind("SQLite step error", 0), 0u) << e.get_condition_text();
    }
}

}  // namespace
