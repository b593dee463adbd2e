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

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "ddb/dspf/dspf_delay.h"
#include "ddb/dspf/dspf_delay_info.h"
#include "ddb/dspf/dspf_delay_scale_factor.h"
#include "ddb/dspf/dspf_fwd.h"
#include "ddb/dspf/dspf_net_sys.h"
#include "ddb/dspf/dspf_sigma_factor.h"
#include "ktl/ktl_hash_lite_sys.h"
#include "platform/cfg/cfg_ini.h"
#include "platform/dev/dev_fwd.h"

class DYGR_ROUTE_INFO;

// "dspf_delays_return_unscaled_delays" (off): the corner's query returns the
// table delay without the mode and element scale factors.
extern CFG_INI_BOOL dspf_delays_return_unscaled_delays;
// "dspf_delays_verbose_debug" (off): level-2 debug lines of the corner's queries.
extern CFG_INI_BOOL dspf_delays_verbose_debug;
// "dspf_delays_use_simple_redtax" (off): the simple redundancy-tax scaling.
extern CFG_INI_BOOL dspf_delays_use_simple_redtax;

class DSPF_DELAY_CORNER {
  public:
    struct MODE {
        std::shared_ptr<DSPF_DELAY_INFO> m_table;
        DSPF_DELAY_SCALE_FACTOR m_scale_factor;
        KTL_HASH_LITE<DEV_ELEMENT_ENUM, DSPF_DELAY_SCALE_FACTOR> m_scale_factors_by_dev_elem;
        DSPF_SIGMA_FACTOR m_sigma_factor;
        // Made by index_scale_factors from the map above, for the gids of the
        // table's range that the routing graph has: per gid from
        // m_first_gid, 0 (no element factor) or 1 + the position of its
        // kind's factor in m_kind_factors.
        unsigned m_first_gid = 0;
        std::vector<std::uint8_t> m_gid_slot;
        std::vector<DSPF_DELAY_SCALE_FACTOR> m_kind_factors;
    };

    DSPF_DELAY_CORNER() = default;
    // Moves keep the index (the modes' nodes move with the map); a copy
    // would point into the other corner's modes, so there is none.
    DSPF_DELAY_CORNER(DSPF_DELAY_CORNER&& other) noexcept { *this = std::move(other); }
    DSPF_DELAY_CORNER& operator=(DSPF_DELAY_CORNER&& other) noexcept {
        m_modes = std::move(other.m_modes);
        m_route_info = other.m_route_info;
        m_indexed_modes = other.m_indexed_modes;
        other.m_modes.clear();
        other.m_indexed_modes.fill(nullptr);
        return *this;
    }
    DSPF_DELAY_CORNER(const DSPF_DELAY_CORNER&) = delete;
    DSPF_DELAY_CORNER& operator=(const DSPF_DELAY_CORNER&) = delete;

    // The record of the edge, scaled by the mode's factor and the factor of
    // the element kind of `gid` (when the mode has one), unless
    // "dspf_delays_return_unscaled_delays" is on. A record whose maximum rise
    // is one of the two sentinels (-3e38, -2.9e38) comes back unscaled. A mode
    // the corner does not hold is an internal error. Defined here: the timing
    // code asks it per routing edge.
    DSPF_DELAY get_routing_delay_by_dygr_index(unsigned gid, int fanout_index, bool assert_on_missing,
                                               DSPF_DATA_MODE mode) const {
        const MODE* data = static_cast<unsigned>(mode) < m_indexed_modes.size() ? m_indexed_modes[mode] : nullptr;
        if (data == nullptr || dspf_delays_verbose_debug.get() || dspf_delays_return_unscaled_delays.get()) [[unlikely]]
            return get_routing_delay_looked_up(gid, fanout_index, assert_on_missing, mode);
        const DSPF_DELAY& stored = data->m_table->get_routing_delay_by_dygr_index(gid, fanout_index, assert_on_missing);
        // One compare on the common path: both sentinels lie below -2.8e38.
        if (const float max_rise = stored.get_max_rise(); max_rise < -2.8e38f) [[unlikely]] {
            if (max_rise == -3e38f || max_rise == -2.9e38f) return stored;
        }
        const DSPF_DELAY_SCALE_FACTOR* element = nullptr;
        const std::size_t at = gid - data->m_first_gid;
        if (at < data->m_gid_slot.size() && data->m_gid_slot[at] != 0)
            element = &data->m_kind_factors[data->m_gid_slot[at] - 1u];
        DSPF_DELAY delay = stored;
        scale_from(delay, stored, data->m_scale_factor, element);
        return delay;
    }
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
    // Readies the scaled query: each mode's element factors indexed by kind,
    // and the routing graph of the current device (which gives a gid's kind)
    // kept. The manager's getters call it once the corner is filled; a
    // corner filled without it answers the same, looking each factor up.
    // After a change of the modes or their factors it is called again.
    void index_scale_factors();

    std::map<DSPF_DATA_MODE, MODE> m_modes;
    // The routing graph of the current device when the factors were indexed.
    const DYGR_ROUTE_INFO* m_route_info = nullptr;

  private:
    // A record scaled by a factor, field by field (multiplying by 1 keeps a
    // value, as DSPF_DELAY::scale_delays_by_scale_factor does).
    static void scale(DSPF_DELAY& delay, const DSPF_DELAY_SCALE_FACTOR& factor) {
        float* values = delay.values();
        const float* factors = factor.values();
        for (int i = 0; i < DSPF_DELAY_SCALE_FACTOR::COUNT; ++i) values[i] *= factors[i];
    }
    // `delay`'s values become those of `stored` scaled by `first` and then by
    // `second` when given, each product rounded as two scalings in turn
    // round it; read from `stored`, not from the fresh copy.
    static void scale_from(DSPF_DELAY& delay, const DSPF_DELAY& stored, const DSPF_DELAY_SCALE_FACTOR& first,
                           const DSPF_DELAY_SCALE_FACTOR* second) {
        float* values = delay.values();
        const float* from = stored.values();
        const float* a = first.values();
        if (second == nullptr) {
            for (int i = 0; i < DSPF_DELAY_SCALE_FACTOR::COUNT; ++i) values[i] = from[i] * a[i];
            return;
        }
        const float* b = second->values();
        for (int i = 0; i < DSPF_DELAY_SCALE_FACTOR::COUNT; ++i) values[i] = from[i] * a[i] * b[i];
    }
    // The scaled query without the index: the mode and the element factor
    // looked up at each call, the debug line of the verbose setting.
    DSPF_DELAY get_routing_delay_looked_up(unsigned gid, int fanout_index, bool assert_on_missing,
                                           DSPF_DATA_MODE mode) const;

    // Per mode value, the indexed mode; null for a mode not held or not
    // indexed.
    std::array<const MODE*, DSPF_DATA_MODE_MAX> m_indexed_modes{};
};
