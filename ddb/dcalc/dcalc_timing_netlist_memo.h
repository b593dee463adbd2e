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
#include "platform/gen/gen_hash_mix.h"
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

    const CEFF_VALUE* find_ceff(const CEFF_KEY& key) const { return m_ceff.find(key); }
    void store_ceff(const CEFF_KEY& key, const CAPACITANCE_DATA& ceff, const MVS& mvs) {
        m_ceff.store(key, CEFF_VALUE{ceff, mvs});
    }

    bool find_net(const NET_KEY& key, float& delay, float& transition) const {
        return m_net.find(key, delay, transition);
    }
    void store_net(const NET_KEY& key, float delay, float transition) { m_net.store(key, {delay, transition}); }

    bool find_table(const TABLE_KEY& key, float& delay, float& slew) const { return m_table.find(key, delay, slew); }
    void store_table(const TABLE_KEY& key, float delay, float slew) { m_table.store(key, {delay, slew}); }

    // Forgets every value (the slots stay allocated).
    void clear() {
        m_ceff.clear();
        m_net.clear();
        m_table.clear();
    }

  private:
    struct FLOAT_PAIR {
        float m_first = 0.0f;
        float m_second = 0.0f;
    };

    // N slots (a power of two) of KEY and VALUE, allocated at the first
    // store; a slot keeps the last key hashed to it.
    template <class KEY, class VALUE, std::size_t N>
    class DIRECT_MAP {
      public:
        const VALUE* find(const KEY& key) const {
            if (!m_slots) return nullptr;
            const SLOT& slot = m_slots[index(key)];
            return slot.m_used && slot.m_key == key ? &slot.m_value : nullptr;
        }
        bool find(const KEY& key, float& first, float& second) const {
            const VALUE* value = find(key);
            if (value == nullptr) return false;
            first = value->m_first;
            second = value->m_second;
            return true;
        }
        void store(const KEY& key, VALUE value) {
            if (!m_slots) m_slots = std::make_unique<SLOT[]>(N);
            SLOT& slot = m_slots[index(key)];
            slot.m_key = key;
            slot.m_value = std::move(value);
            slot.m_used = true;
        }
        void clear() {
            if (!m_slots) return;
            for (std::size_t i = 0; i < N; ++i) m_slots[i] = SLOT{};
        }

      private:
        static_assert((N & (N - 1)) == 0, "N is a power of two");
        struct SLOT {
            KEY m_key;
            VALUE m_value;
            bool m_used = false;
        };
        static std::size_t index(const KEY& key) { return static_cast<std::size_t>(hash(key)) & (N - 1); }
        std::unique_ptr<SLOT[]> m_slots;
    };

    // The keys of one pin's points come one after another (a few hundred at
    // most): a thousand slots keep them apart and stay in the first-level
    // cache's neighbourhood.
    static constexpr std::size_t CEFF_SLOTS = std::size_t(1) << 9;
    static constexpr std::size_t NET_SLOTS = std::size_t(1) << 10;
    static constexpr std::size_t TABLE_SLOTS = std::size_t(1) << 10;

    static std::uint64_t mix(std::uint64_t h, std::uint64_t v) {
        h ^= v + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2);
        return h;
    }
    static std::uint64_t hash(const CEFF_KEY& key) {
        std::uint64_t h = static_cast<std::uint32_t>(key.m_pin);
        h = mix(h, static_cast<std::uint32_t>(key.m_corner));
        h = mix(h, static_cast<std::uint32_t>(key.m_unateness));
        for (const std::uint32_t v : key.m_itt) h = mix(h, v);
        h = mix(h, reinterpret_cast<std::uintptr_t>(key.m_arc));
        return gen_mix64(h);
    }
    static std::uint64_t hash(const TABLE_KEY& key) {
        std::uint64_t h = reinterpret_cast<std::uintptr_t>(key.m_data);
        h = mix(h, static_cast<std::uint32_t>(key.m_min_max * 2 + key.m_wave));
        h = mix(h, key.m_itt);
        h = mix(h, key.m_load);
        return gen_mix64(h);
    }
    static std::uint64_t hash(const NET_KEY& key) {
        std::uint64_t h = static_cast<std::uint32_t>(key.m_net);
        h = mix(h, static_cast<std::uint32_t>(key.m_source));
        h = mix(h, static_cast<std::uint32_t>(key.m_destination));
        h = mix(h, static_cast<std::uint32_t>(key.m_corner));
        h = mix(h, static_cast<std::uint32_t>(key.m_slot));
        h = mix(h, key.m_itt);
        return gen_mix64(h);
    }

    DIRECT_MAP<CEFF_KEY, CEFF_VALUE, CEFF_SLOTS> m_ceff;
    DIRECT_MAP<NET_KEY, FLOAT_PAIR, NET_SLOTS> m_net;
    DIRECT_MAP<TABLE_KEY, FLOAT_PAIR, TABLE_SLOTS> m_table;
};
