#include "db/u2b2_generic/u2b2_generic_query_impl.h"

#include <algorithm>
#include <cctype>
#include <locale>
#include <string>
#include <unordered_map>
#include <utility>

#include "db/u2b2_generic/u2b2_generic_check.h"
#include "db/u2b2_generic/u2b2_generic_convert.h"
#include "db/u2b2_generic/u2b2_generic_sql_database.h"
#include "platform/cfg/cfg.h"
#include "platform/msg/msg_debug.h"
#include "platform/msg/msg_vdebug_impl.h"
#include "platform/zoltra/zoltra_fmt.h"

#define U2B2_GENERIC_SOURCE_UNIT "db/u2b2_generic/u2b2_generic_query_impl"

namespace U2B2_GENERIC {
namespace {

// Read once at load; a later change of the setting does not reach here.
const bool s_verbose_msgs = cfg_is_on("u2b2_generic_verbose_debug", false);

const std::unordered_map<std::string, std::string> default_type_map = {
    {"ENUM", "enum"}, {"BITVEC", "bitvec"}, {"INT", "bitvec"}, {"UINT", "bitvec"}};

template <class... ARGS>
void debug_text(const char* format, ARGS... args) {
    if (s_verbose_msgs && msg_vdebug_is_enabled(MSG_D_LEVEL_2)) {
        msg_local_vdebug_no_checking_impl(U2B2_GENERIC_MODULE_TAG, MSG_D_LEVEL_2, format, args...);
    }
}

std::string upper(const std::string& text) {
    std::string out = text;
    const std::locale locale;
    for (char& c : out) c = std::toupper(c, locale);
    return out;
}

std::string lower(const std::string& text) {
    std::string out = text;
    const std::locale locale;
    for (char& c : out) c = std::tolower(c, locale);
    return out;
}

std::string default_bcm_value(const std::string& type, const std::string& value) {
    return upper(type) == "ENUM" ? value : std::string();
}

const std::string& default_bcm_type(const std::string& type) {
    const std::string key = upper(type);
    const auto it = default_type_map.find(key);
    if (it == default_type_map.end()) {
        U2B2_GENERIC_FAIL(
            ZOLTRA::fmt_sprintf("Cannot deduce default BCM type mapping for atom parameter type '%s'.", key.c_str()));
    }
    return it->second;
}

PATH_AND_NAME infer_bcm_name(const KSYM_PATH& path, const std::string& name, std::uint32_t index) {
    return PATH_AND_NAME(path, name + "[" + std::to_string(index) + "]");
}

FULL_BCM_SETTING make_bcm_setting(const KSYM_PATH& path, const std::string& bcm_name, const std::string& bcm_type,
                                  const std::string& bcm_value) {
    U2B2_GENERIC_CHECK(!bcm_name.empty(), "!bcm_name.empty()");
    U2B2_GENERIC_CHECK(!bcm_type.empty(), "!bcm_type.empty()");
    FULL_BCM_SETTING setting(PATH_AND_NAME(path, bcm_name));
    if (bcm_value.empty()) return setting;
    if (bcm_type == "enum") {
        setting.value.emplace(std::in_place_index<0>, BCM_SYMBOL(bcm_value));
    } else if (bcm_type == "bitvec") {
        KTL_BOOL_VECTOR bits;
        bits = bcm_value.c_str();
        setting.value.emplace(std::in_place_index<1>, std::move(bits));
    } else {
        U2B2_GENERIC_FAIL(ZOLTRA::fmt_sprintf("Invalid bcm attribute type '%s'", bcm_type.c_str()));
    }
    return setting;
}

void param_debug_msg(const DATABASE_IMPL_CDFI* db, KSYM top_block, const std::string& blc_path, KSYM atom_param,
                     const std::string& type, const std::string& value, const char* reason) {
    debug_text(
        "SQL DB parameter query -- atom:'%s' top_block:'%s' blc_path:'%s' atom_param:'%s' atom_param_type:'%s' "
        "atom_param_value:'%s' -- %s",
        db->m_name.c_str(), top_block.cname(), blc_path.c_str(), atom_param.cname(), type.c_str(), value.c_str(),
        reason);
}

void port_debug_msg(const DATABASE_IMPL_CDFI* db, KSYM top_block, const std::string& blc_path, KSYM atom_port,
                    std::uint16_t index, const char* reason) {
    debug_text("SQL DB port query -- atom:'%s' top_block:'%s' blc_path:'%s' atom_port:'%s' index:'%s' -- %s",
               db->m_name.c_str(), top_block.cname(), blc_path.c_str(), atom_port.cname(),
               std::to_string(index).c_str(), reason);
}

void register_debug_msg(const DATABASE_IMPL_CDFI* db, KSYM top_block, const std::string& blc_path, KSYM atom_port,
                        std::uint16_t index, const char* reason) {
    debug_text("SQL DB register query -- atom:'%s' top_block:'%s' blc_path:'%s' atom_port:'%s' index:'%s' -- %s",
               db->m_name.c_str(), top_block.cname(), blc_path.c_str(), atom_port.cname(),
               std::to_string(index).c_str(), reason);
}

void top_cell_debug_msg(const DATABASE_IMPL_CDFI* db, KSYM top_block, const char* reason) {
    debug_text("SQL DB top-cell query -- atom:'%s' top_block:'%s' -- %s", db->m_name.c_str(), top_block.cname(),
               reason);
}

const DATABASE_IMPL_IOSS* ioss_of(const DATABASE* db) {
    const DATABASE_IMPL_IOSS* impl = db != nullptr ? db->dynamic_cast_to_DATABASE_IMPL_IOSS() : nullptr;
    U2B2_GENERIC_CHECK(impl != nullptr, "db_impl");
    return impl;
}

const DATABASE_IMPL_CDFI* cdfi_of(const DATABASE* db) {
    const DATABASE_IMPL_CDFI* impl = db != nullptr ? db->dynamic_cast_to_DATABASE_IMPL_CDFI() : nullptr;
    U2B2_GENERIC_CHECK(impl != nullptr, "db_impl");
    return impl;
}

// One select with its keys bound, every row appended; the statement lives
// for this call only.
template <class RESULT, class KEYS>
void run_select(const DATABASE_IMPL_CDFI* db, const char* table, const std::vector<std::string>& columns,
                const std::vector<std::string>& key_columns, const KEYS& keys, std::vector<RESULT>& out) {
    U2B2_GENERIC_CHECK(db->m_sql_db != nullptr, "m_sql_db");
    auto select = db->m_sql_db->create_singular_table_query<RESULT, KEYS>(
        table, columns, key_columns, UTILS::CONVERT_TO_STRING(), UTILS::CONVERT_FROM_STRING());
    std::vector<RESULT> rows = db->m_sql_db->execute_query(select, keys);
    out.insert(out.end(), std::make_move_iterator(rows.begin()), std::make_move_iterator(rows.end()));
}

// The answer slots of the SQLite form, one per operation and thread.
thread_local FULL_BCM_SETTING t_attribute_slot;
thread_local PATH_AND_NAME t_port_slot;
thread_local REGISTER_INFO t_register_slot;
thread_local std::vector<KSYM_PATH> t_blocks_slot;
thread_local UNUSED_SETTINGS t_unused_slot;

}  // namespace

// ---------------------------------------------------------------- the archive form

const FULL_BCM_SETTING* QUERY_IMPL_IOSS::query_attribute(const DATABASE* db, const KSYM& top_block,
                                                         const std::string& blc_path, const KSYM& atom_param,
                                                         const std::string& /*atom_param_type*/,
                                                         std::string& atom_param_value) {
    const DATABASE_IMPL_IOSS* impl = ioss_of(db);
    const auto top = impl->m_attributes.find(top_block);
    if (top == impl->m_attributes.end()) {
        debug_text("JSON PDB -- Failed to find top_block '%s' in map", top_block.cname());
        return nullptr;
    }
    const auto location = top->second.find(blc_path);
    if (location == top->second.end()) {
        debug_text("JSON PDB -- Failed to find blc_path '%s' in map", blc_path.c_str());
        return nullptr;
    }
    const auto param = location->second.find(atom_param);
    if (param == location->second.end()) {
        debug_text("JSON PDB -- Failed to find atom_param '%s' in map for blc_path:'%s'", atom_param.cname(),
                   blc_path.c_str());
        return nullptr;
    }
    const auto value = param->second.find(atom_param_value);
    if (value != param->second.end()) {
        debug_text("JSON PDB -- Found atom_param:'%s' with atom_param_value:'%s'", atom_param.cname(),
                   atom_param_value.c_str());
        return &value->second;
    }
    const auto empty = param->second.find(std::string());
    if (empty != param->second.end()) {
        debug_text("JSON PDB -- Found atom_param:'%s' by using empty atom_param_value", atom_param.cname());
        return &empty->second;
    }
    debug_text("JSON PDB -- Failed to find key '%s' in map", atom_param_value.c_str());
    return nullptr;
}

const PATH_AND_NAME* QUERY_IMPL_IOSS::query_port(const DATABASE* db, const KSYM& top_block, const std::string& blc_path,
                                                 const KSYM& atom_port, std::uint16_t index,
                                                 U2B2_PORT_MAP_TYPE_ENUM type) {
    const DATABASE_IMPL_IOSS* impl = ioss_of(db);
    const char* const missing = "JSON PDB -- Failed to find key '%s' in map";
    const auto top = impl->m_ports.find(top_block);
    if (top == impl->m_ports.end()) {
        debug_text(missing, top_block.cname());
        return nullptr;
    }
    const auto location = top->second.find(blc_path);
    if (location == top->second.end()) {
        debug_text(missing, blc_path.c_str());
        return nullptr;
    }
    const auto port = location->second.find(atom_port);
    if (port == location->second.end()) {
        debug_text(missing, atom_port.cname());
        return nullptr;
    }
    const auto bit = port->second.find(index);
    if (bit == port->second.end()) {
        debug_text("JSON PDB -- Failed to find key '%u' in map", static_cast<unsigned>(index));
        return nullptr;
    }
    const auto kind = bit->second.find(type);
    if (kind == bit->second.end()) {
        debug_text(missing, type == U2B2_PORT_MAP_TYPE_TIMING ? "timing" : "top_level");
        return nullptr;
    }
    debug_text("JSON PDB -- Found atom_port:'%s'", atom_port.cname());
    return &kind->second;
}

const REGISTER_INFO* QUERY_IMPL_IOSS::query_register(const DATABASE* db, const KSYM& /*top_block*/,
                                                     const std::string& /*blc_path*/, const KSYM& /*atom_port*/,
                                                     std::uint16_t /*index*/) {
    ioss_of(db);
    return nullptr;
}

const std::vector<KSYM_PATH>* QUERY_IMPL_IOSS::query_blocks(const DATABASE* db, const KSYM& top_block) {
    const DATABASE_IMPL_IOSS* impl = ioss_of(db);
    const auto it = impl->m_blocks.find(top_block);
    if (it == impl->m_blocks.end()) {
        debug_text("JSON PDB -- Failed to find key '%s' in blocks map", top_block.cname());
        return nullptr;
    }
    debug_text("JSON PDB -- Found blocks for '%s'", top_block.cname());
    return &it->second;
}

const UNUSED_SETTINGS* QUERY_IMPL_IOSS::query_unused_settings(const DATABASE* db, const KSYM& top_block) {
    const DATABASE_IMPL_IOSS* impl = ioss_of(db);
    const auto it = impl->m_unused_attributes.find(top_block);
    if (it == impl->m_unused_attributes.end()) {
        debug_text("JSON PDB -- Failed to find key '%s' in unused map", top_block.cname());
        return nullptr;
    }
    debug_text("JSON PDB -- Found unused for '%s'", top_block.cname());
    return &it->second;
}

// ---------------------------------------------------------------- the SQLite form: selects

void QUERY_IMPL_CDFI::find_param_mappings_by_name(const DATABASE_IMPL_CDFI* db, const KSYM& atom_param,
                                                  std::vector<PARAM_ROW>& out) const {
    run_select(db, "atom_bcm_table", {"param_type", "param_value", "bcm_name", "bcm_type", "bcm_value"},
               {"param_accessor"}, std::tuple<std::string>(atom_param.cname()), out);
}

void QUERY_IMPL_CDFI::find_port_mappings_by_name(const DATABASE_IMPL_CDFI* db, const KSYM& atom_port,
                                                 std::vector<PORT_ROW>& out) const {
    run_select(db, "timing_port_map_table", {"atom_index", "map_entire_range", "bcm_name"}, {"atom_port_accessor"},
               std::tuple<std::string>(atom_port.cname()), out);
}

void QUERY_IMPL_CDFI::find_register_info_by_name(const DATABASE_IMPL_CDFI* db, const KSYM& atom_port,
                                                 std::vector<REGISTER_ROW>& out) const {
    run_select(db, "timing_port_map_table",
               {"atom_index", "register_map_type", "register_name", "sta_name", "data_clk_port_accessor",
                "data_clk_port_index", "data_clk_register_name"},
               {"atom_port_accessor"}, std::tuple<std::string>(atom_port.cname()), out);
}

void QUERY_IMPL_CDFI::find_bcm_blc(const DATABASE_IMPL_CDFI* db, const KSYM& top_block,
                                   std::vector<BCM_BLC_ROW>& out) const {
    run_select(db, "blc_bcm_alignment_table", {"bcm_path", "blc_path"}, {"top_level_bcm"},
               std::tuple<std::string>(top_block.cname()), out);
}

KSYM_PATH QUERY_IMPL_CDFI::find_bcm_path(const DATABASE_IMPL_CDFI* db, const KSYM& top_block,
                                         const std::string& blc_path) const {
    std::vector<std::tuple<KSYM_PATH>> bcm_path_data;
    run_select(db, "blc_bcm_alignment_table", {"bcm_path"}, {"top_level_bcm", "blc_path"},
               std::tuple<std::string, std::string>(top_block.cname(), blc_path), bcm_path_data);
    if (bcm_path_data.empty()) {
        U2B2_GENERIC_FAIL(ZOLTRA::fmt_sprintf("No mapping found for blc path '%s' in top-cell '%s'.", blc_path.c_str(),
                                              top_block.cname()));
    }
    U2B2_GENERIC_CHECK(bcm_path_data.size() == 1, "bcm_path_data.size() == 1");
    return std::get<0>(bcm_path_data.front());
}

// ---------------------------------------------------------------- the SQLite form: answers

const FULL_BCM_SETTING* QUERY_IMPL_CDFI::query_attribute(const DATABASE* db, const KSYM& top_block,
                                                         const std::string& blc_path, const KSYM& atom_param,
                                                         const std::string& atom_param_type,
                                                         std::string& atom_param_value) {
    const DATABASE_IMPL_CDFI* impl = cdfi_of(db);
    const KSYM_PATH path = find_bcm_path(impl, top_block, blc_path);
    std::vector<PARAM_ROW> mapping_data;
    find_param_mappings_by_name(impl, atom_param, mapping_data);
    const auto reason = [&](const char* text) {
        param_debug_msg(impl, top_block, blc_path, atom_param, atom_param_type, atom_param_value, text);
    };
    const auto could_not_map = [&]() {
        U2B2_GENERIC_FAIL(ZOLTRA::fmt_sprintf("Could not map parameter '%s' of type '%s' with value '%s'.",
                                              atom_param.cname(), atom_param_type.c_str(), atom_param_value.c_str()));
    };

    FULL_BCM_SETTING setting;
    const char* why = nullptr;
    if (mapping_data.empty()) {
        if (m_skip_missing) {
            reason("skipping due to 'skip_missing'");
            return nullptr;
        }
        setting = make_bcm_setting(path, lower(atom_param.cname()), default_bcm_type(atom_param_type),
                                   default_bcm_value(atom_param_type, atom_param_value));
        why = "inferring name, type, value";
    } else {
        const auto row = std::find_if(mapping_data.begin(), mapping_data.end(),
                                      [&](const PARAM_ROW& r) { return std::get<1>(r) == atom_param_value; });
        if (row != mapping_data.end()) {
            const auto& [type, value, bcm_name, bcm_type, bcm_value] = *row;
            if (!bcm_name.empty() && !bcm_type.empty() && bcm_value.empty()) {
                reason("skipping due to empty bcm value");
                return nullptr;
            }
            if (bcm_name.empty() || bcm_type.empty()) could_not_map();
            setting = make_bcm_setting(path, bcm_name, bcm_type, bcm_value);
            why = "using DB as-is";
        } else {
            U2B2_GENERIC_CHECK(mapping_data.size() == 1, "mapping_data.size() == 1");
            const auto& [type, value, bcm_name, bcm_type, bcm_value] = mapping_data.front();
            if (bcm_name.empty() && bcm_type.empty() && bcm_value.empty()) {
                reason("skipping due to empty bcm name");
                return nullptr;
            }
            if (value.empty() && bcm_value.empty() && !bcm_name.empty() &&
                bcm_type == default_bcm_type(atom_param_type)) {
                setting =
                    make_bcm_setting(path, bcm_name, bcm_type, default_bcm_value(atom_param_type, atom_param_value));
                why = "inferring valid value only";
            } else {
                could_not_map();
            }
        }
    }
    t_attribute_slot = std::move(setting);
    reason(why);
    return &t_attribute_slot;
}

const PATH_AND_NAME* QUERY_IMPL_CDFI::query_port(const DATABASE* db, const KSYM& top_block, const std::string& blc_path,
                                                 const KSYM& atom_port, std::uint16_t index,
                                                 U2B2_PORT_MAP_TYPE_ENUM type) {
    const DATABASE_IMPL_CDFI* impl = cdfi_of(db);
    U2B2_GENERIC_CHECK(type == U2B2_PORT_MAP_TYPE_TIMING, "type == U2B2_PORT_MAP_TYPE_TIMING");
    const KSYM_PATH path = find_bcm_path(impl, top_block, blc_path);
    std::vector<PORT_ROW> rows;
    find_port_mappings_by_name(impl, atom_port, rows);
    const auto reason = [&](const char* text) { port_debug_msg(impl, top_block, blc_path, atom_port, index, text); };
    if (rows.empty()) {
        if (m_skip_missing) {
            reason("skipping due to 'skip_missing'");
            return nullptr;
        }
        U2B2_GENERIC_FAIL(ZOLTRA::fmt_sprintf("Could not find mapping for port '%s' with index '%u'.",
                                              atom_port.cname(), static_cast<unsigned>(index)));
    }
    PATH_AND_NAME item;
    const char* why = nullptr;
    const auto row = std::find_if(rows.begin(), rows.end(), [&](const PORT_ROW& r) { return std::get<0>(r) == index; });
    if (row != rows.end()) {
        const auto& [atom_index, map_entire_range, bcm_name] = *row;
        if (bcm_name.empty()) {
            reason("skipping due to empty bcm name");
            return nullptr;
        }
        if (!map_entire_range) {
            item = PATH_AND_NAME(path, bcm_name);
            why = "using DB as-is";
        } else {
            item = infer_bcm_name(path, bcm_name, index);
            why = "inferring because map_entire_range";
        }
    } else if (m_skip_missing) {
        reason("skipping due to skip_missing (per-index)");
        return nullptr;
    } else {
        const auto& [atom_index, map_entire_range, bcm_name] = rows.front();
        if (!map_entire_range) {
            U2B2_GENERIC_FAIL(ZOLTRA::fmt_sprintf(
                "Cannot map port '%s' because the index '%u' has no mapping and db_map_entire_range is false.",
                atom_port.cname(), static_cast<unsigned>(index)));
        }
        if (bcm_name.empty()) {
            reason("skipping due to empty bcm name (based on zero index)");
            return nullptr;
        }
        item = infer_bcm_name(path, bcm_name, index);
        why = "inferring because map_entire_range (based on zero index)";
    }
    t_port_slot = std::move(item);
    reason(why);
    return &t_port_slot;
}

const REGISTER_INFO* QUERY_IMPL_CDFI::query_register(const DATABASE* db, const KSYM& top_block,
                                                     const std::string& blc_path, const KSYM& atom_port,
                                                     std::uint16_t index) {
    const DATABASE_IMPL_CDFI* impl = cdfi_of(db);
    const KSYM_PATH path = find_bcm_path(impl, top_block, blc_path);
    std::vector<REGISTER_ROW> rows;
    find_register_info_by_name(impl, atom_port, rows);
    const auto reason = [&](const char* text) {
        register_debug_msg(impl, top_block, blc_path, atom_port, index, text);
    };
    if (rows.empty()) {
        reason("skip register mapping because port not in DB");
        return nullptr;
    }
    const auto row =
        std::find_if(rows.begin(), rows.end(), [&](const REGISTER_ROW& r) { return std::get<0>(r) == index; });
    if (row == rows.end()) {
        reason("skip register mapping because index not in DB");
        return nullptr;
    }
    const auto& [atom_index, map_type, register_name, sta_name, accessor, data_index, data_name] = *row;
    if (map_type == 0 || register_name.empty() || sta_name.empty()) {
        reason("skip register mapping because marked dont-map");
        return nullptr;
    }
    if (map_type != 1 && map_type != 2) {
        U2B2_GENERIC_FAIL(
            ZOLTRA::fmt_sprintf("Cannot map port '%s' because the index '%u' has an invalid register_map_type: '%u'.",
                                atom_port.cname(), static_cast<unsigned>(index), map_type));
    }
    t_register_slot.register_map_type = map_type;
    t_register_slot.register_name = PATH_AND_NAME(path, register_name);
    t_register_slot.sta_name = sta_name;
    t_register_slot.data_clk_port_accessor = accessor;
    t_register_slot.data_clk_port_index = data_index;
    t_register_slot.data_clk_register_name = PATH_AND_NAME(path, data_name);
    reason("found register mapping");
    return &t_register_slot;
}

const std::vector<KSYM_PATH>* QUERY_IMPL_CDFI::query_blocks(const DATABASE* db, const KSYM& top_block) {
    const DATABASE_IMPL_CDFI* impl = cdfi_of(db);
    std::vector<BCM_BLC_ROW> rows;
    find_bcm_blc(impl, top_block, rows);
    t_blocks_slot.clear();
    for (BCM_BLC_ROW& row : rows) t_blocks_slot.push_back(std::move(std::get<0>(row)));
    if (t_blocks_slot.empty()) {
        top_cell_debug_msg(impl, top_block, "blocks query is empty");
        return nullptr;
    }
    top_cell_debug_msg(impl, top_block, "blocks query found");
    return &t_blocks_slot;
}

const UNUSED_SETTINGS* QUERY_IMPL_CDFI::query_unused_settings(const DATABASE* db, const KSYM& top_block) {
    const DATABASE_IMPL_CDFI* impl = cdfi_of(db);
    std::vector<std::tuple<std::string, std::string, std::string>> settings;
    run_select(impl, "blk_bcm_table", {"bcm_name", "bcm_type", "bcm_value_off"}, {}, std::tuple<>(), settings);
    if (settings.empty()) {
        top_cell_debug_msg(impl, top_block, "skipping unused because empty DB");
        return nullptr;
    }
    std::vector<BCM_BLC_ROW> rows;
    find_bcm_blc(impl, top_block, rows);
    t_unused_slot.clear();
    for (const auto& [bcm_path, blc_path] : rows) {
        std::vector<FULL_BCM_SETTING> unused;
        unused.reserve(settings.size());
        for (const auto& [name, type, value_off] : settings) {
            unused.push_back(make_bcm_setting(bcm_path, name, type, value_off));
        }
        t_unused_slot[blc_path] = std::move(unused);
    }
    if (t_unused_slot.empty()) {
        top_cell_debug_msg(impl, top_block, "unused query is empty");
        return nullptr;
    }
    top_cell_debug_msg(impl, top_block, "unused query found");
    return &t_unused_slot;
}

}  // namespace U2B2_GENERIC
