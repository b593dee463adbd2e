/*
 * Turns the parameter values of atoms into attribute settings on a chip's instances, by way of
 * maps held in an atom database. Configurations are made per block and put in a store, atoms are
 * attached to them by location, and the maps are queried into the database; translate then looks
 * up each atom parameter and sets the attribute the map names. An attribute that is already set is
 * kept, so the first value to reach it wins, and the settings for unused locations come after
 * those of the atoms. The constraint solver works on the same instances and is meant to run once
 * they are set.
 */
#include "db/u2b2_generic/u2b2_generic_translator.h"

#include <cstdio>
#include <fstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <variant>

#include "db/cdb_atom/cdb_atom_netlist.h"
#include "db/u2b2/u2b2_cfg_db.h"
#include "db/u2b2/u2b2_cfg_db_manager.h"
#include "db/u2b2/u2b2_config.h"
#include "db/u2b2_generic/u2b2_generic_check.h"
#include "db/u2b2_generic/u2b2_generic_utils.h"
#include "ktl/ktl_int_set.h"
#include "platform/cfg/cfg.h"
#include "platform/cga/cga_translator.h"
#include "platform/dbcm/dbcm_chip.h"
#include "platform/dev/dmgr_utility.h"
#include "platform/khd/cdb_chip_db_entry_wrapper.h"
#include "platform/msg/msg_debug.h"
#include "platform/msg/msg_vdebug_impl.h"
#include "suite/u2b2/u2b2_cdb_netlist.h"

#define U2B2_GENERIC_SOURCE_UNIT "db/u2b2_generic/u2b2_generic_translator"

namespace {

using namespace U2B2_GENERIC;
using namespace DYNAMIC_PARAM_UTILS;

using CGA_PARAM_SYMBOL = KSYM_SCOPED_SYMBOL<CGA_PARAM_NAMESPACE>;

// The checks in initialize_serial_data are made under this unit name instead of the
// U2B2_GENERIC_SOURCE_UNIT of this file.
constexpr const char* PORT_MAPPER_UNIT = "db/u2b2_generic/u2b2_generic_port_mapper";

CGA_PARAM_SYMBOL param_symbol(const CDB_ATOM_DEFINITION_PARAM* param) {
    return CGA_PARAM_SYMBOL(param->get_data().get_symbol());
}

// The value text of an atom's value of one parameter; false for text
// parameters and no parameter.
struct PARAM_TEXTS {
    const CDB_ATOM_DYNAMIC* m_atom;
    CGA_PARAM_SYMBOL m_symbol;
    // A buffer of the caller, reused from one parameter to the next; its text belongs to the
    // current parameter only when the call returned true.
    std::string& m_value;

    bool operator()(CDB_ATOM_DEFINITION_ENUM_PARAM p) const {
        if (p.m_param == nullptr) return false;
        // An enum value is the id of a symbol, so the text for the map is that symbol's name and
        // not the number.
        const auto value = m_atom->get_enum_parameter_value(m_symbol).get_value();
        m_value = KSYM::from_id(static_cast<std::uint32_t>(value)).cname();
        return true;
    }
    bool operator()(CDB_ATOM_DEFINITION_BOOL_PARAM p) const {
        m_value = m_atom->get_bool_parameter_value(m_symbol) ? "True" : "False";
        return true;
    }
    bool operator()(CDB_ATOM_DEFINITION_UINT_PARAM p) const {
        m_value = std::to_string(m_atom->get_uint_parameter_value(m_symbol));
        return true;
    }
    bool operator()(CDB_ATOM_DEFINITION_INT_PARAM p) const {
        m_value = std::to_string(m_atom->get_int_parameter_value(m_symbol));
        return true;
    }
    bool operator()(CDB_ATOM_DEFINITION_BITVEC_PARAM p) const {
        m_value = m_atom->get_bitvec_parameter_value(m_symbol).to_string();
        return true;
    }
    bool operator()(CDB_ATOM_DEFINITION_TIME_PARAM p) const {
        m_value = m_atom->get_time_parameter_value(m_symbol).to_raw_string();
        return true;
    }
    // Text parameters are turned away here, so translate skips them before it checks the type text
    // or asks the map.
    bool operator()(CDB_ATOM_DEFINITION_STRING_PARAM) const { return false; }
};

// The type text of a parameter's kind, as the maps spell it.
struct PARAM_TYPE_TEXT {
    const char* operator()(CDB_ATOM_DEFINITION_ENUM_PARAM) const { return "ENUM"; }
    const char* operator()(CDB_ATOM_DEFINITION_BOOL_PARAM) const { return "BOOL"; }
    const char* operator()(CDB_ATOM_DEFINITION_UINT_PARAM) const { return "UINT"; }
    const char* operator()(CDB_ATOM_DEFINITION_INT_PARAM) const { return "INT"; }
    const char* operator()(CDB_ATOM_DEFINITION_BITVEC_PARAM) const { return "BITVEC"; }
    const char* operator()(CDB_ATOM_DEFINITION_TIME_PARAM) const { return "TIME"; }
    const char* operator()(CDB_ATOM_DEFINITION_STRING_PARAM) const { return ""; }
};

// A parameter of an atom definition, classified, with its symbol and type text.
struct PARAM_ENTRY {
    DYNAMIC_PARAM param;
    CGA_PARAM_SYMBOL symbol;
    std::string type;
};

// The instance of the target configuration and the definition of the
// attribute `name` of its block.
struct TARGET {
    DBCM_INSTANCE* instance = nullptr;
    const DBCM_ATTRIBUTE_DEFINITION* definition = nullptr;
};

// The chip's instance handles of the configurations a call sets, made once
// per configuration (a handle copies its branch).
class INSTANCES {
  public:
    explicit INSTANCES(DBCM_CHIP* chip) : m_chip(chip) {}
    // References to the elements of an unordered_map survive a rehash, so m_last and the instance
    // pointers kept in TARGET stay valid while further configurations are added; they live as long
    // as this object. The configuration must not be null, because null stands for "no last one".
    DBCM_INSTANCE& of(const U2B2_CONFIG* config) {
        if (config != m_last_config) {
            auto it = m_instances.find(config);
            if (it == m_instances.end()) {
                it = m_instances.emplace(config, m_chip->get_instance(config->get_instance_id())).first;
            }
            m_last_config = config;
            m_last = &it->second;
        }
        return *m_last;
    }

  private:
    DBCM_CHIP* m_chip;
    std::unordered_map<const U2B2_CONFIG*, DBCM_INSTANCE> m_instances;
    const U2B2_CONFIG* m_last_config = nullptr;
    DBCM_INSTANCE* m_last = nullptr;
};

// Both members of the result are non-null once the checks have passed, so callers use them without
// testing. An attribute name that the block's intent does not define ends in the second check.
TARGET target_of(INSTANCES& instances, const U2B2_CONFIG* target, KSYM name) {
    TARGET t;
    t.instance = &instances.of(target);
    U2B2_GENERIC_CHECK(t.instance->is_valid(), "instance.is_valid()");
    t.definition = t.instance->get_intent()->get_attribute_definition(name);
    U2B2_GENERIC_CHECK(t.definition != nullptr, "attr_def != nullptr");
    return t;
}

bool verbose_enabled(bool verbose) { return verbose && msg_local_debug_is_enabled("U2B2_GENERIC", MSG_D_LEVEL_2); }

// The target last found for a setting's address, with the path and name it
// was found for: a map stored in memory answers each key with the same
// setting, but a map read per query may reuse one setting object, so a hit
// counts only when path and name are the same.
struct KNOWN_TARGET {
    std::vector<KSYM> elements;
    KSYM name;
    TARGET target;
    bool set = false;  // the attribute is set (nothing unsets one during a call)
};
using KNOWN_TARGETS = std::unordered_map<const FULL_BCM_SETTING*, KNOWN_TARGET>;

// Sets one attribute that the map gives for a parameter value.
void apply_setting(U2B2_CONFIG* config, INSTANCES& instances, const FULL_BCM_SETTING& setting,
                   const DYNAMIC_PARAM& param, const CDB_ATOM_DYNAMIC* atom, bool verbose, KNOWN_TARGETS& targets) {
    const KSYM name = setting.attribute.name;
    // For a new address this creates an entry with a null instance, which the test below takes as
    // "not resolved yet".
    KNOWN_TARGET& known = targets[&setting];
    if (known.target.instance == nullptr || known.name != name ||
        known.elements != setting.attribute.sub_path.m_elements) {
        // The entry is cleared before the lookup: if get_child or a check leaves by an exception,
        // the null instance makes the next call resolve the target again instead of using the old
        // one.
        known.target = TARGET{};
        known.set = false;
        const U2B2_CONFIG* target = config->get_child(setting.attribute.sub_path);
        known.target = target_of(instances, target, name);
        known.elements = setting.attribute.sub_path.m_elements;
        known.name = name;
    }
    const TARGET& t = known.target;
    // A set attribute is never overwritten; once it is known to be set, the
    // setting has nothing more to do.
    if (known.set) return;
    const bool report = verbose_enabled(verbose);
    const auto path = [&setting]() { return setting.attribute.sub_path.to_string("/", true); };
    if (setting.value.has_value()) {
        if (t.definition->is_custom()) {
            if (t.instance->custom_attr_exists_and_set(name)) {
                known.set = true;
                return;
            }
            // The map has to give a symbol for a custom attribute and bits for a direct one;
            // std::get throws std::bad_variant_access on the other kind.
            const BCM_SYMBOL value = std::get<BCM_SYMBOL>(*setting.value);
            if (report) {
                msg_vdebug_impl(MSG_D_LEVEL_2, "Setting BCM attr: bcm_path:'%s' bcm_name:'%s' bcm_value:'%s'",
                                path().c_str(), name.cname(), value.cname());
            }
            t.instance->set_symbol(name, value);
            known.set = t.instance->custom_attr_exists_and_set(name);  // the model may refuse a value
            return;
        }
        if (t.instance->direct_attr_exists_and_set(name)) {
            known.set = true;
            return;
        }
        // This is a copy, so fitting it to the attribute's width leaves the map's setting as it
        // was. With a width of 5, a value of 3 bits gains two false bits and one of 8 bits is cut
        // to 5.
        KTL_BOOL_VECTOR bits = std::get<KTL_BOOL_VECTOR>(*setting.value);
        if (bits.size() != t.definition->get_width()) bits.resize(t.definition->get_width(), false);
        if (verbose_enabled(verbose)) {
            msg_vdebug_impl(MSG_D_LEVEL_2, "Setting BCM attr: bcm_path:'%s' bcm_name:'%s' bcm_value:'%s'",
                            path().c_str(), name.cname(), bits.to_string().c_str());
        }
        t.instance->set_bitvec(name, bits);
        // The state is read back instead of assumed, so a value that did not take effect leaves
        // the attribute open to the next atom that maps to it.
        known.set = t.instance->direct_attr_exists_and_set(name);
        return;
    }
    // The map names only the attribute: a direct one takes the value itself.
    if (t.definition->is_custom()) return;
    if (t.instance->direct_attr_exists_and_set(name)) {
        known.set = true;
        return;
    }
    // The definition's width is handed to the conversion, so the bits need no fitting afterwards,
    // unlike a value from the map.
    const KTL_BOOL_VECTOR bits = std::visit(ATOM_PARAM_VALUE_AS_BOOL_VECTOR{atom, t.definition->get_width()}, param);
    if (report) {
        msg_vdebug_impl(MSG_D_LEVEL_2, "Setting inferring BCM attr: bcm_path:'%s' bcm_name:'%s' bcm_value:'%s'",
                        path().c_str(), name.cname(), bits.to_string().c_str());
    }
    t.instance->set_bitvec(name, bits);
    known.set = t.instance->direct_attr_exists_and_set(name);
}

// Sets one setting of an unused location, without resizing.
void apply_unused_setting(U2B2_CONFIG* config, INSTANCES& instances, const FULL_BCM_SETTING& setting) {
    // No atom stands behind an unused location, so there is no parameter to derive a value from
    // and the map has to give one.
    U2B2_GENERIC_CHECK(setting.value.has_value(), "this->is_initialized()");
    const std::vector<KSYM>& elements = setting.attribute.sub_path.m_elements;
    // This has to come before back(), which is undefined on an empty vector.
    if (elements.empty()) throw std::out_of_range("the unused setting's sub_path is empty");
    const U2B2_CONFIG* target =
        std::string_view(elements.back().cname()).empty() ? config : config->get_child(setting.attribute.sub_path);
    const KSYM name = setting.attribute.name;
    TARGET t = target_of(instances, target, name);
    if (t.definition->is_custom()) {
        if (!t.instance->custom_attr_exists_and_set(name)) {
            t.instance->set_symbol(name, std::get<BCM_SYMBOL>(*setting.value));
        }
    } else if (!t.instance->direct_attr_exists_and_set(name)) {
        t.instance->set_bitvec(name, std::get<KTL_BOOL_VECTOR>(*setting.value));
    }
}

// The file goes to the working directory under the instance's name plus the ending and replaces an
// earlier one. If it cannot be opened, the dump is left out without a message and the caller
// carries on.
void dump_instance(DBCM_CHIP* chip, std::int32_t instance_id, const char* ending) {
    const DBCM_INTENT_INSTANCE* intent = chip->get_device()->get_intent_instance(instance_id);
    U2B2_GENERIC_CHECK(intent != nullptr, "instance");
    std::ofstream out(std::string(intent->get_name().cname()) + ending, std::ios::out | std::ios::trunc);
    if (!out) return;
    chip->write_heir_debug_file(out, instance_id);
}

}  // namespace

namespace U2B2_GENERIC {

// With an accessor given, the maps are queried into its database and nullopt is returned. Without
// one, a new accessor for the chip's device is filled and returned, and the caller has to keep it
// for translate.
std::optional<ATOM_DATABASE_ACCESSOR> initialize_serial_data(
    CDB_CHIP_DB_ENTRY_WRAPPER* chip_entry, MAP_NAMES& map_names, MAP_NAMES& /*unused_names*/, bool skip_missing,
    const std::string& form, std::optional<std::reference_wrapper<ATOM_DATABASE_ACCESSOR>> accessor) {
    U2B2_GENERIC_CHECK_IN(PORT_MAPPER_UNIT, CGA_TRANSLATOR::get_instance() != nullptr, "translator");
    const DEV_DEVICE_ENUM device = DEV_PART_MANAGER().get_device_of((*chip_entry)->get_part_enum());
    ATOM_DATABASE_ACCESSOR made(device);
    ATOM_DATABASE* atom_database = accessor ? accessor->get().get_atom_database() : made.get_atom_database();
    U2B2_GENERIC_CHECK_IN(PORT_MAPPER_UNIT, atom_database != nullptr, "atom_database");
    // The answers are dropped; the queries are made for what they leave in the database, which
    // translate queries again by atom type.
    for (KSYM name : map_names) (void)atom_database->query(name, form, skip_missing);
    if (accessor) return std::nullopt;
    return std::optional<ATOM_DATABASE_ACCESSOR>(std::move(made));
}

// Handles a single tree node and does nothing for one of another type, so the caller has to go
// through the nodes itself.
void create_configs(const DBCM_DEVICE* device, int node_index, U2B2_CFG_DB* store,
                    KSYM_SCOPED_SYMBOL<BCM_NAMESPACE> module_type) {
    const DBCM_TREE* tree = device->get_tree();
    const BCM_SYMBOL type = tree->get_type(node_index);
    if (type != module_type) return;
    const BCM_SYMBOL name = tree->get_symbol(node_index);
    auto config = std::make_unique<U2B2_CONFIG>(module_type, type, device);
    config->create_hier_config(tree->get_branch(node_index));
    // The unique_ptr still owns the configuration while add_config runs, so an exception there
    // frees it; release() follows only once the store has taken it.
    store->add_config(name, config.get(), false);
    (void)config.release();  // the store owns it
}

void group_atoms(const U2B2_ATOM_SET* atom_ids, const U2B2_NETLIST::NETLIST* netlist, const DBCM_DEVICE* device,
                 const U2B2_CFG_DB* store, KSYM_SCOPED_SYMBOL<BCM_NAMESPACE> module_type) {
    for (unsigned atom_id : *atom_ids) {
        const BCM_SYMBOL type = netlist->get_bcm_type(atom_id, true);
        if (type != module_type) continue;
        const std::uint32_t location = netlist->get_location(atom_id, true);
        // A location without an instance drops only this atom, with a debug message. The test
        // comes first because the check below treats a missing instance as an internal error.
        if (device->get_instance_id_at(location) == DBCM_TREE::INVALID) {
            msg_vdebug_impl(MSG_D_LEVEL_2, "Instance id %u does not exists. The element at id %u is %s", atom_id,
                            atom_id, type.cname());
            continue;
        }
        const DBCM_INTENT_INSTANCE* instance = device->get_intent_instance_at(location);
        U2B2_GENERIC_CHECK(instance != nullptr && instance->get_id() != DBCM_TREE::INVALID,
                           "instance.get_instance_id() != DBCM_TREE::INVALID");
        // The store must already hold a configuration under the instance's name, so create_configs
        // has to run for the block before its atoms are grouped.
        store->get_config(instance->get_name())->add_atom(atom_id);
    }
}

// Works in two passes: first the atoms of the configuration, noting which blocks they use, then
// the unused settings of each map in map_names for the blocks not noted. Caches for instances,
// definitions, paths and targets live for one call only.
void translate(U2B2_CONFIG* config, DBCM_CHIP* chip, ATOM_DATABASE_ACCESSOR& accessor, MAP_NAMES map_names) {
    const U2B2_NETLIST::ATOM_ROUTE_NETLIST_BRIDGE* bridge = config->get_netlist_bridge();
    U2B2_GENERIC_CHECK(bridge != nullptr, "bridge != nullptr");
    const U2B2_NETLIST::ATOM_NETLIST_ABSTRACTION* atom_netlist = bridge->get_atom_netlist();
    U2B2_GENERIC_CHECK(atom_netlist != nullptr, "atom_netlist != nullptr");
    const bool verbose = cfg_is_on("u2b2_generic_verbose_debug", false);
    // The lines are only written with the dump on; the setting cannot change
    // during the call, so it is read once here.
    const bool dump_used = cfg_is_on("u2b2_generic_dump_used_blc_loc", false);
    INSTANCES instances(chip);
    // Holds block paths as text, in the form UTILS::get_blc_instance_path gives; the unused
    // settings are matched against it by the same text.
    std::set<std::string> used_locations;
    std::set<std::string> used_lines;
    ATOM_DATABASE* atom_database = accessor.get_atom_database();
    U2B2_GENERIC_CHECK(atom_database != nullptr,
                       "Must initialize ATOM_DATABASE first, call U2B2_GENERIC::initialize_serial_data().");
    const BCM_SYMBOL top_block = config->get_type();

    // The classified parameters of each atom definition met, in definition
    // order (atoms of one type share their definition).
    std::unordered_map<const CDB_ATOM_DEFINITION*, std::vector<PARAM_ENTRY>> definitions;
    const auto params_of = [&definitions](const CDB_ATOM_DEFINITION* definition) -> const std::vector<PARAM_ENTRY>& {
        auto [it, made] = definitions.try_emplace(definition);
        // try_emplace reports true only for a definition not met before, so the parameters are
        // classified once and later atoms get the stored list. The entries are made from pointers
        // to the definition's parameters, so the definition has to outlive the call.
        if (made) {
            for (const CDB_ATOM_DEFINITION_PARAM& param : definition->get_param_definitions()) {
                DYNAMIC_PARAM classified = cast_dynamic_atom_param(&param);
                const char* type = std::visit(PARAM_TYPE_TEXT{}, classified);
                it->second.push_back({classified, param_symbol(&param), type});
            }
        }
        return it->second;
    };
    // Atoms in a row mostly share their map, and many atoms share a block:
    // the map of the last type and the path of each block are kept (neither
    // changes during the call).
    const bool dump_parameters = cfg_is_on("u2b2_generic_dump_atom_parameters", false);
    KSYM last_type;
    const DATABASE* map_db = nullptr;
    QUERY* map_query = nullptr;
    bool have_last = false;
    const U2B2_CFG_DB_MANAGER* manager = nullptr;
    std::unordered_map<std::int32_t, std::string> block_paths;
    KNOWN_TARGETS targets;
    std::string value_text;
    for (unsigned atom_id : config->get_atoms()) {
        const U2B2_NETLIST::U2B2_AUTO_PTR<U2B2_NETLIST::NODE> node = atom_netlist->get_node(atom_id);
        const CDB_ATOM_NODE* atom = node->get_atom();
        const CDB_ATOM_DYNAMIC* dynamic_atom = atom != nullptr ? atom->cast_to_dynamic() : nullptr;
        U2B2_GENERIC_CHECK(dynamic_atom != nullptr, "dynamic_atom");
        if (dump_parameters) debug_dump_atom(dynamic_atom);
        const KSYM type = node->get_type();
        // The flag tells "no type yet" apart from a first type that happens to equal the default
        // symbol. A failed query is remembered too, as null pointers, so a run of atoms without a
        // map costs one query.
        if (!have_last || type != last_type) {
            const DATABASE_AND_QUERY found = atom_database->query(type, "", false);
            map_db = found ? found->first : nullptr;
            map_query = found ? found->second : nullptr;
            last_type = type;
            have_last = true;
        }
        // Such an atom is skipped before its block is recorded, so a block that holds only atoms
        // without a map still counts as unused and gets the unused settings below.
        if (map_query == nullptr) continue;
        // The first path is made in full, so that its checks come before the
        // block's lookup; later ones by the atom's block.
        const std::string* path_of_block = nullptr;
        if (manager == nullptr) {
            std::string first = UTILS::get_blc_instance_path(atom_id);
            manager = U2B2_CFG_DB_MANAGER::get_instance();
            path_of_block =
                &block_paths.try_emplace(manager->get_global_id(atom_id, false), std::move(first)).first->second;
            used_locations.insert(*path_of_block);
        } else {
            // Inserts an empty string for a block not met before, which is filled just below. If
            // three atoms share one global id, the path is made for the first and reused for the
            // other two.
            auto [it, made] = block_paths.try_emplace(manager->get_global_id(atom_id, false));
            if (made) {
                it->second = UTILS::get_blc_instance_path(atom_id);
                used_locations.insert(it->second);
            }
            path_of_block = &it->second;
        }
        const std::string& blc_path = *path_of_block;
        if (dump_used) used_lines.insert(std::to_string(atom_id) + " | " + atom->get_string_hpath() + " | " + blc_path);

        const CDB_ATOM_DEFINITION* definition = dynamic_atom->get_atom_definition();
        // The block has been recorded as used by now, so an atom without a definition, or without
        // any matching parameter, still keeps the unused settings away from it.
        if (definition == nullptr) continue;
        for (const PARAM_ENTRY& entry : params_of(definition)) {
            if (!std::visit(PARAM_TEXTS{dynamic_atom, entry.symbol, value_text}, entry.param)) continue;
            U2B2_GENERIC_CHECK(!entry.type.empty(), "param_type != \"\"");
            const FULL_BCM_SETTING* setting =
                map_query->query_attribute(map_db, top_block, blc_path, entry.symbol, entry.type, value_text);
            // The map has nothing for this block, parameter and value, so the attribute is not
            // touched.
            if (setting == nullptr) continue;
            // The order of get_atoms decides between atoms that map to the same attribute: if the
            // first gives 01 and a later one 10, the attribute stays 01.
            apply_setting(config, instances, *setting, entry.param, dynamic_atom, verbose, targets);
        }
    }

    if (dump_used) {
        // Appending lets the lines of several calls gather in one file, each call closed by an
        // empty line. The lines are sorted as text, so atom 10 comes before atom 2.
        std::ofstream out("used_blc_locations.txt", std::ios::out | std::ios::app);
        if (out) {
            for (const std::string& line : used_lines) out << line << '\n';
            out << '\n';
        }
    }

    // This pass has to follow the whole atom loop: only then is used_locations complete, and an
    // attribute set here earlier would have kept out an atom's value.
    for (KSYM name : map_names) {
        const DATABASE_AND_QUERY pair = atom_database->query(name, "", false);
        if (!pair) continue;
        const UNUSED_SETTINGS* unused = pair->second->query_unused_settings(pair->first, top_block);
        if (unused == nullptr) continue;
        for (const auto& [location, settings] : *unused) {
            if (used_locations.count(location) != 0) continue;
            for (const FULL_BCM_SETTING& setting : settings) apply_unused_setting(config, instances, setting);
        }
    }
}

// The dumps before and after have different endings, so neither overwrites the other and they can
// be compared. With solving switched off both are still written.
void run_constra(U2B2_CONFIG* config, DBCM_CHIP* chip) {
    const std::int32_t instance_id = config->get_instance_id();
    if (cfg_is_on("u2b2_generic_debug", false)) dump_instance(chip, instance_id, ".pre_constra.attr.dump");
    if (!cfg_is_on("disable_solving_constra", false)) {
        const std::unique_ptr<DBCM_CONSTRA_SOLVER> solver = constra_create_s3_solver(chip->get_device());
        U2B2_GENERIC_CHECK(solver != nullptr, "solver");
        std::string error;
        // U2B2_GENERIC_FAIL does not return, so a failed solve reports the solver's text and
        // leaves only the dump made before it.
        if (!solver->solve(chip->get_instance(instance_id), error, false)) U2B2_GENERIC_FAIL(error.c_str());
    }
    if (cfg_is_on("u2b2_generic_debug", false)) dump_instance(chip, instance_id, ".post_constra.attr.dump");
}

namespace detail {

// A netlist that owns all its nodes is asked directly. Otherwise the flattened hierarchy is
// searched from the start, so the cost of a call grows with the number of atoms.
const CDB_ATOM_NODE* get_atom_by_id(const CDB_ATOM_NETLIST* netlist, unsigned atom_id) {
    if (netlist->owns_all_nodes()) return netlist->get_atom_by_id(atom_id);
    for (const CDB_ATOM_NODE* atom : netlist->nodes(CDB_TRAVERSE::FLATTEN)) {
        if (atom->get_id() == atom_id) return atom;
    }
    // The function has no return after this and relies on the failure not coming back; it is
    // reached when the search found no atom with the id.
    U2B2_GENERIC_FAIL("it != netlist->end_node_list()");
}

}  // namespace detail

}  // namespace U2B2_GENERIC
