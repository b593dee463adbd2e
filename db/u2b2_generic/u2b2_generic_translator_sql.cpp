#include "db/u2b2_generic/u2b2_generic_translator_sql.h"

#include <vector>

#include "db/cdb_atom/cdb_atom_node.h"
#include "db/u2b2_generic/u2b2_generic_check.h"
#include "ktl/ktl_bool_vector.h"
#include "platform/astr/astr.h"
#include "platform/cga/cga_interface.h"
#include "platform/dbcm/dbcm_chip.h"
#include "platform/dev/dbs_translator.h"
#include "platform/zoltra/zoltra_fmt.h"

#define U2B2_GENERIC_SOURCE_UNIT "db/u2b2_generic/u2b2_generic_translator_sql"

namespace {

// The parameter of kind E named `name`; none when the accessor has none.
template <typename E>
bool find_parameter(const std::string& name, E& out) {
    const KTL_ENUM_TRANSLATOR<E>& translator = ktl_get_translator<E>();
    if (!translator.is_valid_string(name.c_str())) return false;
    out = translator.get_enum(name.c_str());
    return true;
}

}  // namespace

U2B2_GENERIC_TRANSLATOR_SQL::PARAM_QUERY U2B2_GENERIC_TRANSLATOR_SQL::create_param_query(
    const U2B2_GENERIC::SQL_DATABASE& db) {
    return db.create_singular_table_query<std::tuple<std::string, std::string>, std::tuple<std::string>>(
        "atom_bcm_table", {"DISTINCT param_name", "param_type"}, {"atom_type"}, TO(), FROM());
}

U2B2_GENERIC_TRANSLATOR_SQL::SETTING_QUERY U2B2_GENERIC_TRANSLATOR_SQL::create_setting_query(
    const U2B2_GENERIC::SQL_DATABASE& db) {
    return db.create_singular_table_query<std::tuple<KSYM_SCOPED_SYMBOL<BCM_NAMESPACE>, std::string, std::string>,
                                          std::tuple<std::string, std::string, std::string, std::string>>(
        "atom_bcm_table", {"bcm_name", "bcm_type", "bcm_value"},
        {"atom_type", "param_name", "param_type", "param_value"}, TO(), FROM());
}

std::string U2B2_GENERIC_TRANSLATOR_SQL::get_atom_setting_str(const CDB_ATOM_NODE* atom, const std::string& name,
                                                              const std::string& kind) {
    // The name is interned in the parameter namespace, as every parameter name is.
    (void)KSYM::use(KSYM::use_namespace(ksym_get_debug_string(static_cast<KSYM_NAMESPACE_ENUM>(7))), name);
    const CGA_INTERFACE* cga = cga_current_interface();
    if (kind == "enum") {
        CGA_ENUM_DATA_ENUM parameter{};
        KTL_ENUM_BASE value;
        if (find_parameter(name, parameter)) cga->get_enum_data(atom, parameter, &value);
        return astr_get_enum_data_debug_string(parameter, value.get_value());
    }
    if (kind == "int") {
        CGA_INT_DATA_ENUM parameter{};
        int value = 0;
        if (find_parameter(name, parameter)) cga->get_int_data(atom, parameter, &value);
        return std::to_string(value);
    }
    if (kind == "bool") {
        CGA_BOOL_DATA_ENUM parameter{};
        bool value = false;
        if (find_parameter(name, parameter)) cga->get_bool_data(atom, parameter, &value);
        return value ? "TRUE" : "FALSE";
    }
    U2B2_GENERIC_FAIL(ZOLTRA::fmt_sprintf("Type %s not currently supported", kind.c_str()));
}

void U2B2_GENERIC_TRANSLATOR_SQL::translate_atom(const CDB_ATOM_NODE* atom, DBCM_INSTANCE& instance,
                                                 const U2B2_GENERIC::SQL_DATABASE& db,
                                                 const SETTING_QUERY& setting_query, const PARAM_QUERY& param_query) {
    const std::string type_name = DBS_TRANSLATOR().get_debug_string_name(atom->get_atom_type());
    // Running a query rebinds its statement; the wrappers stay the caller's.
    auto& params = const_cast<PARAM_QUERY&>(param_query);
    auto& settings = const_cast<SETTING_QUERY&>(setting_query);
    const std::vector<std::tuple<std::string, std::string>> rows = db.execute_query(params, std::tuple(type_name));
    for (const auto& [param_name, kind] : rows) {
        const std::string value = get_atom_setting_str(atom, param_name, kind);
        for (const auto& [bcm_name, bcm_type, bcm_value] :
             db.execute_query(settings, std::tuple(type_name, param_name, kind, value))) {
            const DBCM_INTENT* intent = instance.get_intent();
            const DBCM_ATTRIBUTE_DEFINITION* definition =
                intent != nullptr ? intent->get_attribute_definition(bcm_name) : nullptr;
            if (definition == nullptr) continue;
            if (definition->is_custom()) {
                instance.set_symbol(bcm_name, KSYM_SCOPED_SYMBOL<BCM_NAMESPACE>(bcm_value));
            } else {
                KTL_BOOL_VECTOR bits;
                bits = bcm_value.c_str();
                instance.set_bitvec(bcm_name, bits);
            }
        }
    }
}
