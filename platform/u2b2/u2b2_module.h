// The configuration-translation core's module framework (stand-in): the
// bases of a family's translator module and their registrar.
//
// A module library defines a registrar (a static object); its constructor
// enrols it in the core's registry. For a family and device the core asks
// every registrar's register_module, which answers null, or a module made by
// U2B2_MODULE::create from the module's translator and configuration creator
// (the module then owns both):
//
//     class MY_REGISTRAR : public U2B2_MODULE_REGISTRAR {
//         U2B2_MODULE* register_module(DEV_FAMILY_ENUM, DEV_DEVICE_ENUM) override { return nullptr; }
//     };
//     static MY_REGISTRAR s_registrar;
//     for (U2B2_MODULE_REGISTRAR* r : U2B2_MODULE_REGISTRAR::get_registrars()) r->register_module(f, d);
//
// The virtual operations of the creator and translator bases are in the
// core's slot order; every default body does nothing (or answers false);
// run_on_empty_blocks answers true: empty blocks are translated too.
// The core's atom cache is a shared pointer, null unless a test or tool sets
// one (u2b2_set_atom_cache). Registry and cache are for one thread at a time.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "ktl/ktl_int_set.h"
#include "platform/dev/dev_fwd.h"
#include "platform/ksym/ksym.h"

class CDB_CHIP_DB_ENTRY_WRAPPER;
class CDB_RE_ROUTING_INCREMENTAL_DB;
class DBCM_CHIP;
class DBCM_DEVICE;
class DBCM_INTENT_INSTANCE;
class U2B2_CFG_DB;
class U2B2_CONFIG;
class U2B2_PORT_MAP_DB;
class U2B2_RE_TO_TREE_ID_CACHE;
namespace U2B2_NETLIST {
class NETLIST;
}

class U2B2_CONFIG_CREATOR_MODULE {
  public:
    virtual ~U2B2_CONFIG_CREATOR_MODULE() = default;
    virtual void create_configs(const DBCM_INTENT_INSTANCE* instance, U2B2_CFG_DB* cfg_db) = 0;
    virtual void create_configs(const DBCM_DEVICE* device, int layer, U2B2_CFG_DB* cfg_db) = 0;
    virtual void populate_config(U2B2_CONFIG* config, CDB_CHIP_DB_ENTRY_WRAPPER* chip_entry,
                                 const DBCM_DEVICE* device) = 0;
    virtual void port_map_power(U2B2_PORT_MAP_DB*, const U2B2_CONFIG*, const DBCM_CHIP*) {}
    virtual void port_map_timing(U2B2_PORT_MAP_DB*, const U2B2_CONFIG*, const DBCM_CHIP*) {}
    virtual void port_map_top_level(U2B2_PORT_MAP_DB*, const U2B2_CONFIG*, const DBCM_CHIP*) {}
    virtual void rpi_map(const U2B2_PORT_MAP_DB*, const U2B2_CONFIG*, DBCM_CHIP*, CDB_CHIP_DB_ENTRY_WRAPPER*) {}
    virtual bool run_on_empty_blocks() const { return true; }
    virtual void initialize_serial_data(CDB_CHIP_DB_ENTRY_WRAPPER*) {}
    virtual void cleanup_serial_data() {}

    // Records the setting of the reconfiguration (RPI) mux at block port
    // `block_port` of `chip`: inverting or not (`scan` is the core's and
    // kept false by the callers). A later setting of the port replaces it.
    void set_rpi_for_bcm_port(bool invert, std::int64_t block_port, DBCM_CHIP* chip, bool scan);
    // Test API: the settings recorded for `chip`, by block port; and their removal.
    static const std::map<std::int64_t, bool>& get_rpi_settings(const DBCM_CHIP* chip);
    static void clear_rpi_settings();

  protected:
    // The core's per-creator state (null until the core sets it).
    void* m_core_data = nullptr;
};

class U2B2_TRANSLATOR_MODULE {
  public:
    virtual ~U2B2_TRANSLATOR_MODULE() = default;
    virtual void group_atoms(KTL_INT_SET_T<unsigned, std::map<unsigned, unsigned long long>>* atoms,
                             U2B2_NETLIST::NETLIST* netlist, const DBCM_DEVICE* device, const U2B2_CFG_DB* cfg_db) = 0;
    virtual void detect_blc_routing(const U2B2_RE_TO_TREE_ID_CACHE*, const CDB_RE_ROUTING_INCREMENTAL_DB*,
                                    const DBCM_DEVICE*, const U2B2_CFG_DB*) {}
    virtual void translate(U2B2_CONFIG* config, DBCM_CHIP* chip) = 0;
    virtual void postfit_work(U2B2_CONFIG*, DBCM_CHIP*) {}
    virtual void initialize_serial_data() {}
    virtual void cleanup_serial_data() {}
    virtual bool set_lax_mode() const { return false; }
    virtual void set_lax_mode(bool) {}
    virtual void set_skip_firmware_read(bool) {}
    virtual bool skip_firmware_read() const { return false; }
};

// A registered module: its BCM type, translator and creator (owned).
class U2B2_MODULE {
  public:
    static U2B2_MODULE* create(KSYM bcm_type, U2B2_TRANSLATOR_MODULE* translator, U2B2_CONFIG_CREATOR_MODULE* creator);
    KSYM get_bcm_type() const { return m_bcm_type; }
    U2B2_TRANSLATOR_MODULE* get_translator() const { return m_translator.get(); }
    U2B2_CONFIG_CREATOR_MODULE* get_creator() const { return m_creator.get(); }
    // The modules made so far, by BCM type (owned by the registry).
    static const std::map<KSYM, std::unique_ptr<U2B2_MODULE>>& get_modules();

  private:
    U2B2_MODULE() = default;
    KSYM m_bcm_type;
    std::unique_ptr<U2B2_TRANSLATOR_MODULE> m_translator;
    std::unique_ptr<U2B2_CONFIG_CREATOR_MODULE> m_creator;
};

class U2B2_MODULE_REGISTRAR {
  public:
    U2B2_MODULE_REGISTRAR();
    virtual ~U2B2_MODULE_REGISTRAR();
    U2B2_MODULE_REGISTRAR(const U2B2_MODULE_REGISTRAR&) = delete;
    U2B2_MODULE_REGISTRAR& operator=(const U2B2_MODULE_REGISTRAR&) = delete;
    virtual U2B2_MODULE* register_module(DEV_FAMILY_ENUM family, DEV_DEVICE_ENUM device) = 0;
    // The live registrars, in construction order.
    static const std::vector<U2B2_MODULE_REGISTRAR*>& get_registrars();
};

// The core's atom cache (its content is the core's; the stand-in holds none).
class U2B2_ATOM_CACHE {};
std::shared_ptr<U2B2_ATOM_CACHE> u2b2_get_atom_cache();
void u2b2_set_atom_cache(std::shared_ptr<U2B2_ATOM_CACHE> cache);
