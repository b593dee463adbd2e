// The WV dynamic clock mux translator and registrar (see its header).
#include "db/u2b2_clk/clk_wv_dcm_translator_module.h"

#include <cctype>
#include <cstring>
#include <iostream>
#include <new>
#include <string>
#include <vector>

#include "db/cdb_atom/cdb_atom_netlist.h"
#include "db/cdb_atom/cdb_atom_node.h"
#include "db/u2b2/u2b2_cfg_db.h"
#include "db/u2b2/u2b2_config.h"
#include "db/u2b2_clk/clk_wv_dcm_config_creator_module.h"
#include "db/u2b2_clk/u2b2_clk_check.h"
#include "platform/cfg/cfg.h"
#include "platform/dbcm/dbcm_chip.h"
#include "platform/dbcm/dbcm_constra.h"
#include "platform/dbcm/dbcm_device.h"
#include "platform/dev/dev_fwd.h"
#include "platform/dev/dsym.h"
#include "platform/ksym/ksym_property_table.h"
#include "platform/mem/mem_initializer.h"
#include "platform/msg/msg_vdebug_impl.h"
#include "suite/u2b2/u2b2_cdb_netlist.h"

// Assigns atoms to the configurations of the DCM blocks they sit in, then turns the settings
// recorded on those configurations into attributes of the chip model. group_atoms finds the block
// from an atom's location; translate takes one block and runs in a fixed order: recorded settings
// of the block and its subtree, then merge selections or power-down and solver, then defaults.
// Settings are recorded as symbols of the "cc_dcm" namespace and written as BCM symbols, so each
// write converts both name and value. The block-type symbols interned by the constructor drive
// every decision on which instance is handled.
#define U2B2_CLK_SOURCE_UNIT "db/u2b2_clk/clk_wv_dcm_translator_module"

namespace {
MEM_INITIALIZER s_mem_initializer("U2B2_CLK");

KSYM bcm_namespace() { return KSYM::from_id(KSYM_NAMESPACE_BCM); }
KSYM cc_dcm_namespace() { return KSYM::use_namespace("cc_dcm"); }
// Re-interns the same text under the BCM namespace. A "cc_dcm" symbol and its BCM counterpart
// share their text but not their namespace, so code that compares the two has to compare cname().
KSYM as_bcm(KSYM symbol) { return KSYM::use(bcm_namespace(), symbol.cname()); }

std::string instance_path(const DBCM_DEVICE* device, std::int32_t id) { return device->get_path_str(id, '.'); }

// Made zero-filled, then constructed: the registry deletes it with delete.
template <class T>
T* new_zero_filled() {
    void* storage = ::operator new(sizeof(T));
    // Clearing has to come before construction: a memset on the finished object would wipe its
    // virtual table pointer and the members the constructor has set.
    std::memset(storage, 0, sizeof(T));
    return new (storage) T();
}
// Calls `visit` on every configuration of the subtree under `root`, root
// first and children in their order, over an explicit stack.
template <typename VISIT>
void for_each_config(U2B2_CONFIG* root, const VISIT& visit) {
    // Expects a non-null root, since each popped entry is dereferenced. The explicit stack keeps
    // deep hierarchies from using call stack.
    std::vector<U2B2_CONFIG*> stack{root};
    while (!stack.empty()) {
        U2B2_CONFIG* c = stack.back();
        stack.pop_back();
        visit(c);
        const U2B2_CONFIG::CHILDREN& children = c->get_children();
        // Pushed in reverse because the stack pops the last entry first. With root children a and
        // b, and a1 under a, the order is root, a, a1, b. The children are read after the visit,
        // so the walk sees them as the visit left them.
        for (auto it = children.rbegin(); it != children.rend(); ++it) stack.push_back(it->second);
    }
}

}  // namespace

// Interns each name of the type list once, so the predicates below compare symbols instead of
// text. The verbose switch is also read just once here; changing it later has no effect on an
// existing translator.
U2B2_WV_DCM_TRANSLATOR_MODULE::U2B2_WV_DCM_TRANSLATOR_MODULE() {
#define U2B2_WV_DCM_TRANSLATOR_INTERN(name) m_##name = KSYM::use(bcm_namespace(), #name);
    U2B2_WV_DCM_TRANSLATOR_TYPES(U2B2_WV_DCM_TRANSLATOR_INTERN)
#undef U2B2_WV_DCM_TRANSLATOR_INTERN
    m_verbose = cfg_is_on("u2b2_wv_dcm_translator_verbose", false);
}

U2B2_WV_DCM_TRANSLATOR_MODULE::~U2B2_WV_DCM_TRANSLATOR_MODULE() = default;

// The top, middle and bottom predicates name 8, 7 and 16 types, together the 31 tile types. A tile
// type added to the list macro gets a member and passes is_translated_level by itself, but has to
// be added to one of these three by hand to count as a top-level block.
bool U2B2_WV_DCM_TRANSLATOR_MODULE::is_top_dcm_tile_variant(KSYM t) const {
    return t == m_cc_dcm_io_t || t == m_cc_dcm_io_t_lpmux || t == m_cc_dcm_io_t_nowv5 ||
           t == m_cc_dcm_io_t_lpmux_nowv5 || t == m_cc_dcm_h_t || t == m_cc_dcm_h_t_lpmux || t == m_cc_dcm_h_t_hip ||
           t == m_cc_dcm_h_t_lpmux_hip;
}

bool U2B2_WV_DCM_TRANSLATOR_MODULE::is_middle_dcm_tile_variant(KSYM t) const {
    return t == m_cc_dcm_io_m_1 || t == m_cc_dcm_io_m_2 || t == m_cc_dcm_io_m_1_nowv5 || t == m_cc_dcm_io_m_2_nowv5 ||
           t == m_cc_dcm_h_m_1 || t == m_cc_dcm_h_m_2 || t == m_cc_dcm_h_m_hip;
}

bool U2B2_WV_DCM_TRANSLATOR_MODULE::is_bottom_dcm_tile_variant(KSYM t) const {
    return t == m_cc_dcm_io_b_0 || t == m_cc_dcm_io_b_1 || t == m_cc_dcm_io_b_2 || t == m_cc_dcm_io_b_lpmux ||
           t == m_cc_dcm_io_b_lpmux_1 || t == m_cc_dcm_io_b_0_nowv5 || t == m_cc_dcm_io_b_1_nowv5 ||
           t == m_cc_dcm_io_b_2_nowv5 || t == m_cc_dcm_io_b_lpmux_nowv5 || t == m_cc_dcm_io_b_lpmux_1_nowv5 ||
           t == m_cc_dcm_h_b_0 || t == m_cc_dcm_h_b_1 || t == m_cc_dcm_h_b_hip_0 || t == m_cc_dcm_h_b_hip_1 ||
           t == m_cc_dcm_h_b_hip_2 || t == m_cc_dcm_h_b_lpmux;
}

// Decides which blocks may receive atoms in group_atoms and, apart from the extra name test there,
// which ones translate accepts.
bool U2B2_WV_DCM_TRANSLATOR_MODULE::is_top_level_dcm_bcm(KSYM t) const {
    return is_top_dcm_tile_variant(t) || is_middle_dcm_tile_variant(t) || is_bottom_dcm_tile_variant(t) ||
           is_dr_dist_clk_mux(t);
}

// Expands to one comparison per listed type, so sub-blocks such as dcm_gmux pass here though they
// are not top-level blocks. The generic dcm type is in the list for its symbol only and is ruled
// out by the second condition.
bool U2B2_WV_DCM_TRANSLATOR_MODULE::is_translated_level(KSYM t) const {
#define U2B2_WV_DCM_TRANSLATOR_IS(name) \
    if (t == m_##name && t != m_dcm) return true;
    U2B2_WV_DCM_TRANSLATOR_TYPES(U2B2_WV_DCM_TRANSLATOR_IS)
#undef U2B2_WV_DCM_TRANSLATOR_IS
    return false;
}

// Works from location to block type to instance to configuration. Atoms that are missing from the
// netlist, are test atoms, have no location type or sit outside a top-level DCM block are passed
// over silently; a matching location without an instance is an internal error.
void U2B2_WV_DCM_TRANSLATOR_MODULE::group_atoms(KTL_INT_SET_T<unsigned, std::map<unsigned, unsigned long long>>* atoms,
                                                U2B2_NETLIST::NETLIST* netlist, const DBCM_DEVICE* device,
                                                const U2B2_CFG_DB* cfg_db) {
    const CDB_ATOM_NETLIST* cdb = netlist->get_cdb_netlist();
    for (const unsigned atom_id : *atoms) {
        const CDB_ATOM_NODE* atom = cdb->get_atom_by_id(atom_id);
        if (atom == nullptr) continue;
        const std::string type_name = dsym_enum_to_symbol(atom->get_atom_type()).get_symbol().cname();
        if (type_name.find("TE_TEST_ATOM") != std::string::npos) continue;
        // The location kinds of the DCM blocks are the block types in upper case.
        const KSYM location = netlist->get_location_type(atom_id, true).get_symbol();
        if (location.is_null()) continue;
        std::string lower = location.cname();
        // The cast to unsigned char is needed because std::tolower is undefined for negative
        // values other than EOF, which a signed char can produce.
        for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        const KSYM type = KSYM::get(bcm_namespace(), lower);
        // Accepts a location only if its lower-case form is exactly a top-level type name and the
        // original had some upper-case letter. "CC_DCM_IO_T" becomes "cc_dcm_io_t" and passes; a
        // location already spelled "cc_dcm_io_t" is skipped.
        if (type.is_null() || !is_top_level_dcm_bcm(type) || lower != type.cname() ||
            std::string(location.cname()) == lower) {
            continue;
        }
        const DBCM_INTENT_INSTANCE* instance = device->get_intent_instance_at(netlist->get_location(atom_id, true));
        U2B2_CLK_CHECK(instance != nullptr && instance->get_id() != DBCM_TREE::INVALID,
                       "instance.get_instance_id() != DBCM_TREE::INVALID");
        // The configuration is looked up by instance name, so atoms located in the same instance
        // gather in one configuration.
        cfg_db->get_config(instance->get_name())->add_atom(atom_id);
        if (m_verbose) {
            msg_vdebug_impl(MSG_D_LEVEL_2, "::group_atoms: added atom (atom_id=%d type=%s) to %s",
                            static_cast<int>(atom_id), type_name.c_str(), location.cname());
        }
    }
}

// Requires a configuration bound to an instance with an intent; both are checked. Other block
// types return before anything is written.
void U2B2_WV_DCM_TRANSLATOR_MODULE::translate(U2B2_CONFIG* config, DBCM_CHIP* chip) {
    const std::int32_t id = config->get_instance_id();
    U2B2_CLK_CHECK(id != DBCM_TREE::INVALID, "instance_id != DBCM_TREE::INVALID");
    const DBCM_DEVICE* device = chip->get_device();
    const DBCM_INTENT_INSTANCE* intent_instance = device->get_intent_instance(id);
    U2B2_CLK_CHECK(intent_instance != nullptr, "instance_id != DBCM_TREE::INVALID");
    const KSYM type = intent_instance->get_type().get_symbol();
    // The text test also lets through types whose name contains "cc_dcm_h_" but which the
    // predicates do not list.
    if (!is_top_level_dcm_bcm(type) && std::string(type.cname()).find("cc_dcm_h_") == std::string::npos) return;
    const KSYM name = intent_instance->get_name().get_symbol();
    if (m_verbose) {
        msg_vdebug_impl(MSG_D_LEVEL_2, "::translate called on %s (type=%s)", name.cname(),
                        config->get_type().get_symbol().cname());
    }
    DBCM_INSTANCE instance = chip->get_instance(id);
    translate_level(config, chip);
    // Starting from each child matters when the block's own type is not a translated one:
    // translate_level then writes nothing, yet translated levels further down still get their
    // settings.
    for (const auto& [child_name, child] : config->get_children()) translate_hierarchical(child, chip);
    std::ostream* trace = m_verbose ? &std::cout : nullptr;
    if (is_dr_dist_clk_mux(type)) {
        int k = 0;
        for (const char* side : {"top", "bot"}) {
            for (int digit = 0; digit < 2; ++digit) {
                for (int line = 0; line < 4; ++line, ++k) {
                    // Rows run opposite to the loops: top0 reads row 3, top1 row 2, bot0 row 1 and
                    // bot1 row 0. The flags must be final by now, as they are read once per call.
                    const int row = 2 * (std::strcmp(side, "top") == 0 ? 1 : 0) + (1 - digit);
                    const int flag = rclk_2to1_muxing[row][line] ? 1 : 0;
                    const std::string setting =
                        std::string("att_rclkmerge_") + side + std::to_string(digit) + "_rclk" + std::to_string(line);
                    const std::string value = "MUX_IN" + std::to_string(2 * k + flag);
                    const KSYM s = KSYM::use(cc_dcm_namespace(), setting), v = KSYM::use(cc_dcm_namespace(), value);
                    instance.set_symbol(as_bcm(s), as_bcm(v));
                    if (m_verbose) {
                        msg_vdebug_impl(MSG_D_LEVEL_2, "+Attribute: (TRANSLATE) %s.%s -> %s",
                                        instance_path(device, id).c_str(), setting.c_str(), value.c_str());
                    }
                }
            }
        }
    } else {
        const KSYM powerdown = KSYM::use(cc_dcm_namespace(), "powerdown_mode");
        const KSYM_PROPERTY_TABLE* table = config->get_properties();
        // Looks at this block's own table, not its children's. For a type accepted by name alone,
        // translate_level skips the block itself, so this is where its power-down mode gets
        // written.
        if (table->has_value(powerdown)) {
            const KSYM value = table->get_symbol_value(powerdown);
            instance.set_symbol(as_bcm(powerdown), as_bcm(value));
            if (std::string(value.cname()) == "POWERDOWN" && m_verbose) {
                msg_vdebug_impl(MSG_D_LEVEL_2, "\tPowering down %s (type=%s)", name.cname(),
                                config->get_type().get_symbol().cname());
            }
        }
        std::string error;
        // Runs after the recorded settings and the power-down mode are on the instance, so that
        // the solver works from them. Distribution muxes do not come here.
        if (!get_s3_rbc_solver(device)->solve(instance, error, trace)) {
            // Pushes buffered trace output out before the failure is raised, so the solver's steps
            // are not lost behind it.
            if (trace != nullptr) trace->flush();
            MSG_FAIL(error.c_str(), U2B2_CLK_MODULE_TAG, "db/u2b2_clk/clk_translator_utils");
        }
    }
    // Kept last for both kinds of block: a default filled in earlier would already occupy an
    // attribute that the merge selections or the solver still have to decide.
    constra_default_unset_attributes(chip, id, trace);
}

// An instance without an intent, or of a type not in the list, is skipped here without an error,
// unlike in translate.
void U2B2_WV_DCM_TRANSLATOR_MODULE::translate_level(U2B2_CONFIG* config, DBCM_CHIP* chip) {
    const std::int32_t id = config->get_instance_id();
    U2B2_CLK_CHECK(id != DBCM_TREE::INVALID, "instance_id != DBCM_TREE::INVALID");
    const DBCM_INTENT_INSTANCE* intent_instance = chip->get_device()->get_intent_instance(id);
    if (intent_instance != nullptr && is_translated_level(intent_instance->get_type().get_symbol())) {
        set_attributes_from_property_table(config, chip);
    }
}

void U2B2_WV_DCM_TRANSLATOR_MODULE::translate_hierarchical(U2B2_CONFIG* config, DBCM_CHIP* chip) {
    // Each translated level writes its whole subtree, so deeper nodes are written repeatedly. With
    // three nested translated levels, starting at the outermost, the innermost is written three
    // times; the repeats carry equal values and so pass the conflict check.
    for_each_config(config, [&](U2B2_CONFIG* c) { translate_level(c, chip); });
}

// Covers the whole subtree whatever the types below are; the type filter sits in translate_level,
// for the starting configuration alone. Every configuration reached must have an instance id.
void U2B2_WV_DCM_TRANSLATOR_MODULE::set_attributes_from_property_table(U2B2_CONFIG* config, DBCM_CHIP* chip) {
    const KSYM cc_dcm = cc_dcm_namespace();
    for_each_config(config, [&](U2B2_CONFIG* c) {
        const std::int32_t id = c->get_instance_id();
        U2B2_CLK_CHECK(id != DBCM_TREE::INVALID, "instance_id != DBCM_TREE::INVALID");
        DBCM_INSTANCE instance = chip->get_instance(id);
        const KSYM_PROPERTY_TABLE* table = c->get_properties();
        std::vector<KSYM> keys;
        table->get_keys(KSYM_PROPERTY_TABLE::SYMBOL_VALUES, keys);
        for (const KSYM key : keys) {
            // Property tables can hold keys of other namespaces; those are left alone and never
            // reach the model.
            if (key.get_namespace() != cc_dcm) continue;
            const KSYM value = table->get_symbol_value(key);
            const KSYM setting = as_bcm(key), new_value = as_bcm(value);
            if (instance.custom_attr_exists_and_set(setting)) {
                const KSYM present = instance.get_symbol(setting);
                // Compares text because the present value comes from the BCM side and the recorded
                // one from "cc_dcm". An attribute already holding the same text is simply written
                // again; a different text stops the translation rather than overriding the earlier
                // choice.
                if (std::string(present.cname()) != value.cname()) {
                    // Logged whatever the verbose switch says, since the failure text below names
                    // neither the instance nor the two values.
                    msg_vdebug_impl(MSG_D_LEVEL_2, "Found %s.%s %s (CONSTRA) =/= %s (US)\n",
                                    instance_path(chip->get_device(), id).c_str(), key.cname(), present.cname(),
                                    value.cname());
                    U2B2_CLK_FAIL("Conflicting CONSTRA settings");
                }
            }
            if (m_verbose) {
                msg_vdebug_impl(MSG_D_LEVEL_2, "+Attribute:%s.%s -> %s", instance_path(chip->get_device(), id).c_str(),
                                key.cname(), value.cname());
            }
            instance.set_symbol(setting, new_value);
        }
    });
}

// Overwrites every custom attribute in the subtree, set or not, so recorded settings written
// beforehand are lost. That differs from the last step of translate, which concerns unset
// attributes.
void U2B2_WV_DCM_TRANSLATOR_MODULE::set_attributes_to_default_values(U2B2_CONFIG* config, DBCM_CHIP* chip) {
    for_each_config(config, [&](U2B2_CONFIG* c) {
        const std::int32_t id = c->get_instance_id();
        U2B2_CLK_CHECK(id != DBCM_TREE::INVALID, "instance_id != DBCM_TREE::INVALID");
        DBCM_INSTANCE instance = chip->get_instance(id);
        if (instance.is_valid()) {
            for (const auto& [name, definition] : instance.get_intent()->get_attribute_definitions()) {
                if (!definition.is_custom()) continue;
                instance.set_symbol(name, definition.get_default().get_symbol());
                if (m_verbose) {
                    msg_vdebug_impl(MSG_D_LEVEL_2, "=Attribute: %s.%s -> %s",
                                    instance_path(chip->get_device(), id).c_str(), name.cname(),
                                    definition.get_default().get_symbol().cname());
                }
            }
        }
    });
}

// Writes directly, with no conflict check and no namespace conversion: callers pass symbols that
// already belong to the BCM namespace.
void U2B2_WV_DCM_TRANSLATOR_MODULE::set_attribute(DBCM_INSTANCE& instance, KSYM setting, KSYM value) {
    instance.set_symbol(setting, value);
}

// Returns null for families other than the two WV ones, before anything is allocated. The device
// argument plays no part.
U2B2_MODULE* U2B2_WV_DCM_REGISTRAR::register_module(DEV_FAMILY_ENUM family, DEV_DEVICE_ENUM) {
    if (family != DEV_FAMILY_WYVERNEL_II && family != DEV_FAMILY_WYVERNEL) return nullptr;
    auto* translator = new_zero_filled<U2B2_WV_DCM_TRANSLATOR_MODULE>();
    auto* creator = new_zero_filled<U2B2_WV_DCM_CONFIG_CREATOR_MODULE>();
    return U2B2_MODULE::create(KSYM::use(KSYM::from_id(1), "dcm"), translator, creator);
}

namespace {
// Constructed during static initialization. The translator and its symbols come into being when
// register_module is called, not with this object.
U2B2_WV_DCM_REGISTRAR dcm_registrar;
}  // namespace
