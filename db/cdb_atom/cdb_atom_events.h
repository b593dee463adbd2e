// The events of the atom netlist's notifiers, and the emitters' side of the
// atom notifier.
//
// Each event is a type (CDB_ATOM_NETLIST_OBS::POST_NODE_ADDED, ...) naming one
// signal of a notifier (cdb_atom_notifier.h, which observers include to
// connect). An emitter of an atom event needs only this header:
//
//     cdb_atom_emit<CDB_ATOM_OBS::POST_FANOUT_ADDED>(*oterm, *iterm);
//
// The inline part is the test whether anybody can hear the event: the
// event's suppression byte and the atomic count of the slots its signal
// holds (CDB_ATOM_EVENT_GATE). Only when both let it through is the signal
// called, out of line (CDB_ATOM_EMIT<EVENT>::call, one instantiation per
// event beside the notifier), so no emitter compiles the signal facility.
#pragma once

#include <atomic>
#include <cstddef>
#include <tuple>
#include <utility>

#include "db/cdb_atom/cdb_atom_fwd.h"

// ---------------------------------------------------------------- events
// Each event is a type with its element number in the notifier's tuple and
// the signature of its signal.
#define DCL_DECLARE_EVENT(NAME, INDEX, ...)         \
    struct NAME {                                   \
        static constexpr std::size_t index = INDEX; \
        using SIGNATURE = void(__VA_ARGS__);        \
    }

// Netlist events.
struct CDB_ATOM_NETLIST_OBS {
    DCL_DECLARE_EVENT(NETLIST_CREATED, 0, const CDB_ATOM_NETLIST&);
    DCL_DECLARE_EVENT(NETLIST_DELETED, 1, const CDB_ATOM_NETLIST&);
    DCL_DECLARE_EVENT(PRE_NODE_ADDED, 2, const CDB_ATOM_NETLIST&, const CDB_ATOM_NODE&);
    DCL_DECLARE_EVENT(POST_NODE_ADDED, 3, const CDB_ATOM_NETLIST&, const CDB_ATOM_NODE&);
    DCL_DECLARE_EVENT(PRE_NODE_REMOVED, 4, const CDB_ATOM_NETLIST&, const CDB_ATOM_NODE&);
    DCL_DECLARE_EVENT(POST_NODE_REMOVED, 5, const CDB_ATOM_NETLIST&, const CDB_ATOM_NODE&);
    DCL_DECLARE_EVENT(PRE_NETLIST_REPLACED, 6, const CDB_ATOM_NETLIST&);
    DCL_DECLARE_EVENT(POST_NETLIST_REPLACED, 7, const CDB_ATOM_NETLIST&);

    using EVENTS = std::tuple<NETLIST_CREATED, NETLIST_DELETED, PRE_NODE_ADDED, POST_NODE_ADDED, PRE_NODE_REMOVED,
                              POST_NODE_REMOVED, PRE_NETLIST_REPLACED, POST_NETLIST_REPLACED>;
};

// Atom events.
struct CDB_ATOM_OBS {
    DCL_DECLARE_EVENT(NODE_CREATED, 0, const CDB_ATOM_NODE&);
    DCL_DECLARE_EVENT(NODE_DELETED, 1, const CDB_ATOM_NODE&);
    DCL_DECLARE_EVENT(PRE_LOCATION_CHANGED, 2, const CDB_ATOM_NODE&, unsigned, unsigned);
    DCL_DECLARE_EVENT(POST_LOCATION_CHANGED, 3, const CDB_ATOM_NODE&, unsigned, unsigned);
    DCL_DECLARE_EVENT(PRE_FANOUT_ADDED, 4, const CDB_ATOM_OTERM&, const CDB_ATOM_ITERM&);
    DCL_DECLARE_EVENT(POST_FANOUT_ADDED, 5, const CDB_ATOM_OTERM&, const CDB_ATOM_ITERM&);
    DCL_DECLARE_EVENT(PRE_FANOUT_REMOVED, 6, const CDB_ATOM_OTERM&, const CDB_ATOM_ITERM&);
    DCL_DECLARE_EVENT(POST_FANOUT_REMOVED, 7, const CDB_ATOM_OTERM&, const CDB_ATOM_ITERM&);
    DCL_DECLARE_EVENT(PRE_ITERM_ADDED, 8, const CDB_ATOM_NODE&, const CDB_ATOM_ITERM&);
    DCL_DECLARE_EVENT(POST_ITERM_ADDED, 9, const CDB_ATOM_NODE&, const CDB_ATOM_ITERM&);
    DCL_DECLARE_EVENT(PRE_ITERM_REMOVED, 10, const CDB_ATOM_NODE&, const CDB_ATOM_ITERM&);
    DCL_DECLARE_EVENT(POST_ITERM_REMOVED, 11, const CDB_ATOM_NODE&, const CDB_ATOM_ITERM&);
    DCL_DECLARE_EVENT(PRE_OTERM_ADDED, 12, const CDB_ATOM_NODE&, const CDB_ATOM_OTERM&);
    DCL_DECLARE_EVENT(POST_OTERM_ADDED, 13, const CDB_ATOM_NODE&, const CDB_ATOM_OTERM&);
    DCL_DECLARE_EVENT(PRE_OTERM_REMOVED, 14, const CDB_ATOM_NODE&, const CDB_ATOM_OTERM&);
    DCL_DECLARE_EVENT(POST_OTERM_REMOVED, 15, const CDB_ATOM_NODE&, const CDB_ATOM_OTERM&);
    DCL_DECLARE_EVENT(CONSTRAINT_ADDED, 16, const CDB_ATOM_NODE&);
    DCL_DECLARE_EVENT(MODE_CHANGED, 17, const CDB_ATOM_NODE&);
    DCL_DECLARE_EVENT(INVERSION_CHANGED, 18, const CDB_ATOM_NODE&);

    using EVENTS =
        std::tuple<NODE_CREATED, NODE_DELETED, PRE_LOCATION_CHANGED, POST_LOCATION_CHANGED, PRE_FANOUT_ADDED,
                   POST_FANOUT_ADDED, PRE_FANOUT_REMOVED, POST_FANOUT_REMOVED, PRE_ITERM_ADDED, POST_ITERM_ADDED,
                   PRE_ITERM_REMOVED, POST_ITERM_REMOVED, PRE_OTERM_ADDED, POST_OTERM_ADDED, PRE_OTERM_REMOVED,
                   POST_OTERM_REMOVED, CONSTRAINT_ADDED, MODE_CHANGED, INVERSION_CHANGED>;
};

#undef DCL_DECLARE_EVENT

// ---------------------------------------------------------------- the atom notifier's gate
// What an emitter reads before it calls a signal: per atom event a
// suppression byte and the slot count of the event's signal. The atom
// notifier is its gate (it derives from this class) and points each count at
// its signal's counter when it is made; the counters live as long as the
// notifier.
class CDB_ATOM_EVENT_GATE {
  public:
    static constexpr std::size_t event_count = std::tuple_size_v<CDB_ATOM_OBS::EVENTS>;

    CDB_ATOM_EVENT_GATE(const CDB_ATOM_EVENT_GATE&) = delete;
    CDB_ATOM_EVENT_GATE& operator=(const CDB_ATOM_EVENT_GATE&) = delete;

    // Event k is not delivered while m_suppressed[k] is non-zero.
    template <typename EVENT>
    bool is_suppressed() const noexcept {
        return m_suppressed[EVENT::index] != 0;
    }
    // Whether a call of the event's signal can reach a slot: not suppressed,
    // and its signal holds one.
    template <typename EVENT>
    bool is_heard() const noexcept {
        return m_suppressed[EVENT::index] == 0 && m_held[EVENT::index]->load(std::memory_order_acquire) != 0;
    }

    unsigned char m_suppressed[event_count] = {};

  protected:
    CDB_ATOM_EVENT_GATE() = default;
    ~CDB_ATOM_EVENT_GATE() = default;

    const std::atomic<std::size_t>* m_held[event_count] = {};
};

// The atom notifier (CDB_ATOM_NODE::get_notifier()) as its gate.
CDB_ATOM_EVENT_GATE& cdb_atom_event_gate();

// The call of an atom event's signal, out of line (cdb_atom_notifier.cpp
// instantiates it for every atom event).
template <typename EVENT, typename SIGNATURE = typename EVENT::SIGNATURE>
struct CDB_ATOM_EMIT;
template <typename EVENT, typename... ARGS>
struct CDB_ATOM_EMIT<EVENT, void(ARGS...)> {
    static void call(ARGS... args);
};

// Emits an atom event through the atom notifier (skipped while the event is
// suppressed or has no slot).
template <typename EVENT, typename... ARGS>
inline void cdb_atom_emit(ARGS&&... args) {
    if (cdb_atom_event_gate().is_heard<EVENT>()) [[unlikely]] {
        CDB_ATOM_EMIT<EVENT>::call(std::forward<ARGS>(args)...);
    }
}
