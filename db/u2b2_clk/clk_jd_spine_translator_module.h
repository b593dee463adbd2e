// The JD spine tap translator and the module's registrar.
//
// CLK_JD_SPINE_MODULE_REGISTRAR exists from load (a static object of this unit). Asked
// to register for family 48 (JD), whatever the device, it creates a
// CLK_JD_SPINE_TRANSLATOR_MODULE and a CLK_JD_SPINE_CONFIG_CREATOR_MODULE (with family 48 and the
// device) with plain new and hands both to U2B2_MODULE::create under the block
// type U2B2_CLK_SYMBOLS::BCM::SPINE_TAP, returning that module; any other family
// gets null and nothing is allocated:
//
//     for (U2B2_MODULE_REGISTRAR* r : U2B2_MODULE_REGISTRAR::get_registrars())
//         r->register_module(DEV_FAMILY_JADEON, device);
//
// The translator keeps the die's routing and placement information (null
// until initialize_serial_data) beside the JD common clock translator. It
// groups the atoms placed in spine taps into their configurations, and
// translates a tap: its 32 clock gates from the gate atoms, and each of its
// 32 planes: a plane whose spine multiplexer element (kind 318, index
// 128 + p at the tap) the routing does not use is powered down with fixed
// selects; a used one is powered up and selects the input through which the
// routing reaches it (the first or second input side, from the plane itself
// or the one below it). The tap ends powered up when a plane is used.
//
// The inherited defaults (lax mode and firmware-read queries false whatever
// their setters were given) are kept.
#pragma once

#include <array>
#include <string>

#include "db/cdb_re/cdb_re_routing_network_view.h"
#include "db/u2b2_clk/clk_jd_common_translator.h"
#include "platform/dev/dev_fwd.h"
#include "platform/u2b2/u2b2_module.h"

class DYGR_PLACE_INFO;
class DYGR_ROUTE_INFO;

class CLK_JD_SPINE_TRANSLATOR_MODULE : public U2B2_TRANSLATOR_MODULE {
  public:
    CLK_JD_SPINE_TRANSLATOR_MODULE();
    ~CLK_JD_SPINE_TRANSLATOR_MODULE() override;

    void group_atoms(KTL_INT_SET_T<unsigned, std::map<unsigned, unsigned long long>>* atoms,
                     U2B2_NETLIST::NETLIST* netlist, const DBCM_DEVICE* device, const U2B2_CFG_DB* cfg_db) override;
    void translate(U2B2_CONFIG* config, DBCM_CHIP* chip) override;
    void initialize_serial_data() override;

    // The selects and power of plane multiplexer `mux` whose spine element
    // is routing-store node `node` of the view.
    void translate_plane(int node, CDB_RE_NETWORK_VIEW<CDB_RE_ROUTING, CDB_RE_ROUTING::DYGR_SUBGRAPH_PRED> view,
                         DBCM_INSTANCE& mux);

  private:
    // translate_plane with the multiplexer's children (MUX_CHILDREN's order),
    // the family test and the definitions of the tap's translation.
    void translate_plane(int node, CDB_RE_NETWORK_VIEW<CDB_RE_ROUTING, CDB_RE_ROUTING::DYGR_SUBGRAPH_PRED> view,
                         DBCM_INSTANCE& mux, DBCM_INSTANCE* children, bool family_28,
                         CLK_JD_COMMON_TRANSLATOR::DEFINITIONS& definitions);

    const DYGR_ROUTE_INFO* m_route_info = nullptr;
    const DYGR_PLACE_INFO* m_place_info = nullptr;
    CLK_JD_COMMON_TRANSLATOR m_common;
    // The block ports of the 32 spine multiplexer elements (kind 318, index
    // 128 + p) as initialize_serial_data finds them: the name (empty for an
    // element the graph named no port then, which is asked for again),
    // whether it holds "SPINE_MUX[" and the number after that prefix's length.
    struct SPINE_MUX_PORT {
        std::string m_name;
        bool m_has_prefix = false;
        int m_plane = 0;
    };
    std::array<SPINE_MUX_PORT, 32> m_spine_mux_ports;
};

class CLK_JD_SPINE_MODULE_REGISTRAR : public U2B2_MODULE_REGISTRAR {
  public:
    ~CLK_JD_SPINE_MODULE_REGISTRAR() override;
    U2B2_MODULE* register_module(DEV_FAMILY_ENUM family, DEV_DEVICE_ENUM device) override;
};
