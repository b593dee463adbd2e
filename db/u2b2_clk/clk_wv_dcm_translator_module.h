// The WV dynamic clock mux translator and the module's registrar.
//
// The translator puts the DCM atoms into the configurations of their blocks
// and writes what the config creator recorded during its walk into the
// configuration model: the "cc_dcm" settings of each configuration's
// property table (and of those below it), the regional-clock merge settings
// of the data-register distribution muxes (from rclk_2to1_muxing) and the
// power-down mode; then the rule-based solver completes the block and every
// setting still unset gets its default.
//
//     translator->group_atoms(&atoms, &netlist, device, cfg_db);
//     translator->translate(config, chip);   // a top-level DCM configuration
//
// U2B2_WV_DCM_REGISTRAR registers the module for the WV families (50 and 15)
// under the BCM type "dcm".
#pragma once

#include "db/u2b2_clk/clk_wv_dcm_config_creator_module.h"
#include "platform/ksym/ksym.h"
#include "platform/u2b2/u2b2_module.h"

class DBCM_INSTANCE;

// The block-type symbols of the translator: the BCM type, the 31 tile
// types, the sub-block types and the three distribution muxes.
// clang-format off
#define U2B2_WV_DCM_TRANSLATOR_TYPES(X) \
    X(dcm) \
    U2B2_WV_DCM_TILE_TYPES(X) \
    X(dcm_gmux) \
    X(dcm_pmux) \
    X(dcm_pmux_2to1) \
    X(dcm_pmux_txrx) \
    X(dcm_rmux) \
    X(burst_cnt) \
    X(switch_mux) \
    X(dr_dist_clk_mux) \
    X(dr_dist_clk_mux_nowv5) \
    X(dr_dist_clk_mux_nowv5_edge) \
    X(dr_mux_3to1) \
    X(dr_mux_2to1)
// clang-format on

class U2B2_WV_DCM_TRANSLATOR_MODULE : public U2B2_TRANSLATOR_MODULE {
  public:
    U2B2_WV_DCM_TRANSLATOR_MODULE();
    ~U2B2_WV_DCM_TRANSLATOR_MODULE() override;

    void group_atoms(KTL_INT_SET_T<unsigned, std::map<unsigned, unsigned long long>>* atoms,
                     U2B2_NETLIST::NETLIST* netlist, const DBCM_DEVICE* device, const U2B2_CFG_DB* cfg_db) override;
    void translate(U2B2_CONFIG* config, DBCM_CHIP* chip) override;

    void translate_level(U2B2_CONFIG* config, DBCM_CHIP* chip);
    void translate_hierarchical(U2B2_CONFIG* config, DBCM_CHIP* chip);
    void set_attributes_from_property_table(U2B2_CONFIG* config, DBCM_CHIP* chip);
    void set_defaults_and_attributes_from_property_table(U2B2_CONFIG* config, DBCM_CHIP* chip) {
        set_attributes_from_property_table(config, chip);
    }
    void translate_dr_dist_clk_mux(U2B2_CONFIG* config, DBCM_CHIP* chip) {
        set_attributes_from_property_table(config, chip);
    }
    void set_attributes_to_default_values(U2B2_CONFIG* config, DBCM_CHIP* chip);
    void set_attribute(DBCM_INSTANCE& instance, KSYM setting, KSYM value);

    bool is_top_dcm_tile_variant(KSYM type) const;
    bool is_middle_dcm_tile_variant(KSYM type) const;
    bool is_bottom_dcm_tile_variant(KSYM type) const;
    bool is_top_level_dcm_bcm(KSYM type) const;

  private:
    bool is_dr_dist_clk_mux(KSYM type) const {
        return type == m_dr_dist_clk_mux || type == m_dr_dist_clk_mux_nowv5 || type == m_dr_dist_clk_mux_nowv5_edge;
    }
    bool is_translated_level(KSYM type) const;

#define U2B2_WV_DCM_TRANSLATOR_MEMBER(name) KSYM m_##name;
    U2B2_WV_DCM_TRANSLATOR_TYPES(U2B2_WV_DCM_TRANSLATOR_MEMBER)
#undef U2B2_WV_DCM_TRANSLATOR_MEMBER
    bool m_verbose = false;
};

class U2B2_WV_DCM_REGISTRAR : public U2B2_MODULE_REGISTRAR {
  public:
    U2B2_MODULE* register_module(DEV_FAMILY_ENUM family, DEV_DEVICE_ENUM device) override;
};
