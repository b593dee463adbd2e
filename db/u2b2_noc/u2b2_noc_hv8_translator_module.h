// The network-on-chip module's translator and registrar. The registrar
// registers nothing for any family or device in this build. The translator
// sorts atoms into the NoC configurations by the instance at their tile
// (group_atoms) and otherwise only fetches a configuration's instance
// (translate).
//
// Failures are internal errors (module tag "U2B2_NOC"): "cfg_db_manager !=
// nullptr", "atom_cache", "instance_id != DBCM_TREE::INVALID" and "Missing
// NOC config" from group_atoms, "device != nullptr" from translate.
#pragma once

#include "platform/dev/dev_fwd.h"
#include "platform/u2b2/u2b2_module.h"

class U2B2_NOC_HV8_TRANSLATOR_MODULE : public U2B2_TRANSLATOR_MODULE {
  public:
    ~U2B2_NOC_HV8_TRANSLATOR_MODULE() override;

    // Adds each atom of `atoms` (ascending) to the layer store's
    // configuration named after the device's instance at the atom's tile
    // (x, y, 0) of its stored location; `netlist` is not read.
    void group_atoms(KTL_INT_SET_T<unsigned, std::map<unsigned, unsigned long long>>* atoms,
                     U2B2_NETLIST::NETLIST* netlist, const DBCM_DEVICE* device, const U2B2_CFG_DB* cfg_db) override;
    // Fetches the configuration's instance from the chip; writes nothing.
    void translate(U2B2_CONFIG* config, DBCM_CHIP* chip) override;
    void initialize_serial_data() override;
};

class U2B2_NOC_HV8_MODULE_REGISTRAR : public U2B2_MODULE_REGISTRAR {
  public:
    ~U2B2_NOC_HV8_MODULE_REGISTRAR() override;
    // Null for every family and device.
    U2B2_MODULE* register_module(DEV_FAMILY_ENUM family, DEV_DEVICE_ENUM device) override;
};
