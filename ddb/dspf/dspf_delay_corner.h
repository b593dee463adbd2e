// The delay corner: the routing-delay data of one timing corner, one loaded
// table per data mode with the mode's scale and sigma factors and its
// per-element scale factors. The corner manager makes corners
// (DSPF_DELAY_CORNER_MANAGER::get_corner); the settings of the corner's
// queries are made when the library is loaded, in this order.
//
//     DSPF_DELAY_CORNER_MANAGER* m = DSPF_DELAY_CORNER_MANAGER::get_dspf_delay_corner_manager();
//     if (m->check_tblp_corner()) {
//         std::unique_ptr<DSPF_DELAY_CORNER> c = m->get_tblp_corner();
//         DSPF_DELAY d = c->get_routing_delay_by_dygr_index(gid, 0, false, DSPF_DATA_MODE_XTALK);
//     }
#pragma once

#include <map>
#include <memory>

#include "ddb/dspf/dspf_delay.h"
#include "ddb/dspf/dspf_delay_scale_factor.h"
#include "ddb/dspf/dspf_fwd.h"
#include "ddb/dspf/dspf_net_sys.h"
#include "ddb/dspf/dspf_sigma_factor.h"
#include "ktl/ktl_hash_lite_sys.h"
#include "platform/cfg/cfg_ini.h"
#include "platform/dev/dev_fwd.h"

class DSPF_DELAY_CORNER {
  public:
    struct MODE {
        std::shared_ptr<DSPF_DELAY_INFO> m_table;
        DSPF_DELAY_SCALE_FACTOR m_scale_factor;
        KTL_HASH_LITE<DEV_ELEMENT_ENUM, DSPF_DELAY_SCALE_FACTOR> m_scale_factors_by_dev_elem;
        DSPF_SIGMA_FACTOR m_sigma_factor;
    };

    // The record of the edge, scaled by the mode's factor and the factor of
    // the element kind of `gid` (when the mode has one), unless
    // "dspf_delays_return_unscaled_delays" is on. A record whose maximum rise
    // is one of the two sentinels (-3e38, -2.9e38) comes back unscaled. A mode
    // the corner does not hold is an internal error.
    DSPF_DELAY get_routing_delay_by_dygr_index(unsigned gid, int fanout_index, bool assert_on_missing,
                                               DSPF_DATA_MODE mode) const;
    // The table's record as stored.
    DSPF_DELAY get_unscaled_routing_delay_by_dygr_index(unsigned gid, int fanout_index, bool assert_on_missing,
                                                        DSPF_DATA_MODE mode) const;
    // The mode's data; null when the corner does not hold the mode.
    const MODE* get_mode(DSPF_DATA_MODE mode) const;
    // Whether the corner holds a loaded table of `mode` (never the invalid mode).
    bool is_data_mode_supported(DSPF_DATA_MODE mode) const;
    // The redundancy-tax record of the edge, read from the RED_TAX table as
    // get_routing_delay_by_dygr_index reads the other modes (no missing-delay
    // stop). `crosses_repair_region` (may be null) is left as it is.
    DSPF_DELAY get_redtax_by_dygr_index(unsigned gid, int fanout_index, bool* crosses_repair_region) const;
    // The first mode, in mode order, whose loaded table has delays for `gid`
    // and an entry at `fanout_index`; DSPF_DATA_MODE_MAX (invalid) when none
    // has. A gid without routing element is the internal error "re != NULL".
    DSPF_DATA_MODE get_data_mode_by_dygr_index(unsigned gid, int fanout_index) const;

    std::map<DSPF_DATA_MODE, MODE> m_modes;
};

// "dspf_delays_return_unscaled_delays" (off): the corner's query returns the
// table delay without the mode and element scale factors.
extern CFG_INI_BOOL dspf_delays_return_unscaled_delays;
// "dspf_delays_verbose_debug" (off): level-2 debug lines of the corner's queries.
extern CFG_INI_BOOL dspf_delays_verbose_debug;
// "dspf_delays_use_simple_redtax" (off): the simple redundancy-tax scaling.
extern CFG_INI_BOOL dspf_delays_use_simple_redtax;
