// DCALC_PROPAGATION_MEMO: the values one annotation pass computes again and
// again, kept so that each is computed once.
//
// A pin holds one timing point per path start, and the points of one pin
// often carry the same transition times. Three computations then repeat for
// every such point: the effective capacitance the driver of a cell arc sees
// (an iteration over the arc's tables), the arc's delay and slew from its
// tables at that transition and load, and a net's delay and transition from
// its driver to a receiver (the ramp response of the Elmore model).
// Within a pass both are functions of their keys alone: the loads, PI models
// and receiver data they read change only between passes, when the memo is
// emptied.
//
// Each memo is direct-mapped: a slot keeps the last key hashed to it and its
// value, and a key is compared in full (transitions bit for bit), so a hit
// gives exactly what computing the value again would. The points of one pin
// are handled one after another, so a repeated key finds its slot still
// filled; a key pushed out is computed again. The slots are allocated once
// per memo, few enough to stay in the processor's cache.
//
//     DCALC_PROPAGATION_MEMO memo;
//     DCALC_PROPAGATION_MEMO::CEFF_KEY key = DCALC_PROPAGATION_MEMO::ceff_key(pin, corner, arc, unateness, itt);
//     if (const DCALC_PROPAGATION_MEMO::CEFF_VALUE* hit = memo.find_ceff(key)) use(hit->m_ceff, hit->m_mvs);
//     else memo.store_ceff(key, ceff, mvs);
#pragma once

#include <bit>
#include <cstdint>
#include <memory>

#include "ddb/dcalc/dcalc_timing_data.h"
#include "ddb/dcalc/dcalc_timing_point.h"
#include "tsm/tdb/tdb_shared_ptr.h"

class DCALC_TIMING_DELAY_DATA;
class DCALC_TIMING_EDGE_DATA;

class DCALC_PROPAGATION_MEMO {
  public:
    using TRANSITION_DATA = DCALC_TIMING_DATA<DCALC_TRANSITION_TIME_NS>;
    using CAPACITANCE_DATA = DCALC_TIMING_DATA<DCALC_CAPACITANCE_PF>;
    using MVS = TDB_SHARED_PTR<DCALC_TIMING_POINT::CEFF_MVS>;

    // The effective capacitance of a driver pin in a corner for a cell arc,
    // its unateness and the input transitions.
    struct CEFF_KEY {
        std::int32_t m_pin = -1;
        std::int32_t m_corner = -1;
        std::int32_t m_unateness = 0;
        std::uint32_t m_itt[4] = {};
        const DCALC_TIMING_EDGE_DATA* m_arc = nullptr;
        bool operator==(const CEFF_KEY&) const = default;
    };
    struct CEFF_VALUE {
        CAPACITANCE_DATA m_ceff;
        MVS m_mvs;  // shared by the points that take it; changed only on a private copy
    };

    // A net's delay and transition from `source` to `destination` in a
    // corner, for one (min/max, rise/fall) slot and input transition.
    struct NET_KEY {
        std::int32_t m_net = -1;
        std::int32_t m_source = -1;
        std::int32_t m_destination = -1;
        std::int32_t m_corner = -1;
        std::int32_t m_slot = -1;
        std::uint32_t m_itt = 0;
        bool operator==(const NET_KEY&) const = default;
    };

    // The delay and slew of one table lookup of a cell arc's delay data.
    struct TABLE_KEY {
        const DCALC_TIMING_DELAY_DATA* m_data = nullptr;
        std::int32_t m_min_max = 0;
        std::int32_t m_wave = 0;
        std::uint32_t m_itt = 0;
        std::uint32_t m_load = 0;
        bool operator==(const TABLE_KEY&) const = default;
    };

    static CEFF_KEY ceff_key(std::int32_t pin, int corner, const DCALC_TIMING_EDGE_DATA* arc, int unateness,
                             const TRANSITION_DATA& itt) {
        CEFF_KEY key;
        key.m_pin = pin;
        key.m_corner = corner;
        key.m_unateness = unateness;
        for (int k = 0; k < 4; ++k) key.m_itt[k] = std::bit_cast<std::uint32_t>(itt[k]);
        key.m_arc = arc;
        return key;
    }

    const CEFF_VALUE* find_ceff(const CEFF_KEY& key) const {
        if (!m_ceff) return nullptr;
        const CEFF_SLOT& slot = m_ceff[index(hash(key), CEFF_SLOTS)];
        return slot.m_used && slot.m_key == key ? &slot.m_value : nullptr;
    }
    void store_ceff(const CEFF_KEY& key, const CAPACITANCE_DATA& ceff, const MVS& mvs) {
        if (!m_ceff) m_ceff = std::make_unique<CEFF_SLOT[]>(CEFF_SLOTS);
        CEFF_SLOT& slot = m_ceff[index(hash(key), CEFF_SLOTS)];
        slot.m_key = key;
        slot.m_value.m_ceff = ceff;
        slot.m_value.m_mvs = mvs;
        slot.m_used = true;
    }

    bool find_net(const NET_KEY& key, float& delay, float& transition) const {
        if (!m_net) return false;
        const NET_SLOT& slot = m_net[index(hash(key), NET_SLOTS)];
        if (!slot.m_used || !(slot.m_key == key)) return false;
        delay = slot.m_delay;
        transition = slot.m_transition;
        return true;
    }
    void store_net(const NET_KEY& key, float delay, float transition) {
        if (!m_net) m_net = std::make_unique<NET_SLOT[]>(NET_SLOTS);
        NET_SLOT& slot = m_net[index(hash(key), NET_SLOTS)];
        slot.m_key = key;
        slot.m_delay = delay;
        slot.m_transition = transition;
        slot.m_used = true;
    }

    bool find_table(const TABLE_KEY& key, float& delay, float& slew) const {
        if (!m_table) return false;
        const TABLE_SLOT& slot = m_table[index(hash(key), TABLE_SLOTS)];
        if (!slot.m_used || !(slot.m_key == key)) return false;
        delay = slot.m_delay;
        slew = slot.m_slew;
        return true;
    }
    void store_table(const TABLE_KEY& key, float delay, float slew) {
        if (!m_table) m_table = std::make_unique<TABLE_SLOT[]>(TABLE_SLOTS);
        TABLE_SLOT& slot = m_table[index(hash(key), TABLE_SLOTS)];
        slot.m_key = key;
        slot.m_delay = delay;
        slot.m_slew = slew;
        slot.m_used = true;
    }

    // Forgets every value (the slots stay allocated).
    void clear() {
        if (m_ceff) {
            for (std::size_t i = 0; i < CEFF_SLOTS; ++i) m_ceff[i] = CEFF_SLOT();
        }
        if (m_net) {
            for (std::size_t i = 0; i < NET_SLOTS; ++i) m_net[i].m_used = false;
        }
        if (m_table) {
            for (std::size_t i = 0; i < TABLE_SLOTS; ++i) m_table[i].m_used = false;
        }
    }

  private:
    // The keys of one pin's points come one after another (a few hundred at
    // most): a thousand slots keep them apart and stay in the first-level
    // cache's neighbourhood.
    static constexpr std::size_t CEFF_SLOTS = std::size_t(1) << 9;
    static constexpr std::size_t NET_SLOTS = std::size_t(1) << 10;
    static constexpr std::size_t TABLE_SLOTS = std::size_t(1) << 10;

    struct CEFF_SLOT {
        CEFF_KEY m_key;
        CEFF_VALUE m_value;
        bool m_used = false;
    };
    struct NET_SLOT {
        NET_KEY m_key;
        float m_delay = 0.0f;
        float m_transition = 0.0f;
        bool m_used = false;
    };

    static std::uint64_t mix(std::uint64_t h, std::uint64_t v) {
        h ^= v + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2);
        return h;
    }
    static std::uint64_t finish(std::uint64_t h) {
        h ^= h >> 33;
        h *= 0xff51afd7ed558ccdull;
        h ^= h >> 33;
        h *= 0xc4ceb9fe1a85ec53ull;
        h ^= h >> 33;
        return h;
    }
    static std::uint64_t hash(const CEFF_KEY& key) {
        std::uint64_t h = static_cast<std::uint32_t>(key.m_pin);
        h = mix(h, static_cast<std::uint32_t>(key.m_corner));
        h = mix(h, static_cast<std::uint32_t>(key.m_unateness));
        for (const std::uint32_t v : key.m_itt) h = mix(h, v);
        h = mix(h, reinterpret_cast<std::uintptr_t>(key.m_arc));
        return finish(h);
    }
    static std::uint64_t hash(const TABLE_KEY& key) {
        std::uint64_t h = reinterpret_cast<std::uintptr_t>(key.m_data);
        h = mix(h, static_cast<std::uint32_t>(key.m_min_max * 2 + key.m_wave));
        h = mix(h, key.m_itt);
        h = mix(h, key.m_load);
        return finish(h);
    }
    static std::uint64_t hash(const NET_KEY& key) {
        std::uint64_t h = static_cast<std::uint32_t>(key.m_net);
        h = mix(h, static_cast<std::uint32_t>(key.m_source));
        h = mix(h, static_cast<std::uint32_t>(key.m_destination));
        h = mix(h, static_cast<std::uint32_t>(key.m_corner));
        h = mix(h, static_cast<std::uint32_t>(key.m_slot));
        h = mix(h, key.m_itt);
        return finish(h);
    }
    static std::size_t index(std::uint64_t h, std::size_t slots) { return static_cast<std::size_t>(h) & (slots - 1); }

    std::unique_ptr<CEFF_SLOT[]> m_ceff;
    struct TABLE_SLOT {
        TABLE_KEY m_key;
        float m_delay = 0.0f;
        float m_slew = 0.0f;
        bool m_used = false;
    };
    std::unique_ptr<NET_SLOT[]> m_net;
    std::unique_ptr<TABLE_SLOT[]> m_table;
};
