// Change notification of the atom netlist.
//
// Two process-wide notifiers tell observers of every change without the
// netlist knowing who listens:
//
// - CDB_ATOM_NETLIST_NOTIFIER (CDB_ATOM_NETLIST::get_notifier()): netlists
//   created and deleted, atoms added and removed, whole atom sets replaced;
// - CDB_ATOM_NOTIFIER (CDB_ATOM_NODE::get_notifier()): atoms created and
//   deleted, locations, fanouts, input and output terminals, inversions.
//
// Each event is a type (CDB_ATOM_NETLIST_OBS::POST_NODE_ADDED, ...) naming one
// signal of the notifier (the events are declared in cdb_atom_events.h, which
// is all an emitter includes; observers include this header). Observers
// connect with the signal operations:
//
//     auto& sig = CDB_ATOM_NETLIST::get_notifier().get_signal<CDB_ATOM_NETLIST_OBS::POST_NODE_ADDED>();
//     boost::signals2::scoped_connection c = sig.connect(
//         [](const CDB_ATOM_NETLIST& nl, const CDB_ATOM_NODE& atom) { ... });
//
// The changing operation calls the signal synchronously, in its own thread:
// the PRE_ form before the change, the POST_ form after it. An exception that
// a slot throws leaves the emitting operation.
//
// Emission without observers
// --------------------------
// Every signal sits in a DCL_SIGNAL, which keeps beside the facility's signal
// an atomic count of the slots it holds. Emission with a count of zero skips
// the call, and with it the facility's locking (the facility locks its slot
// list on every call, and in empty() too). The count goes up when a slot is
// connected and down when the facility releases the slot (on disconnection,
// on expiry of a tracked object, or when the signal dies), so it never reads
// zero while a slot can still be called: observers cannot tell the skip from
// a call. Connections therefore go through DCL_SIGNAL's own connect
// operations; the facility's signal is not reachable around them.
//
// The atom notifier also has one suppression byte per event (m_suppressed):
// while byte k is non-zero the emitters of event k do not call its signal.
// Nothing in this library sets them; they are left for observers that want
// a stretch of silence.
#pragma once

#include <atomic>
#include <cstddef>
#include <memory>
#include <tuple>
#include <type_traits>
#include <utility>

#include <boost/signals2/signal.hpp>

#include "db/cdb_atom/cdb_atom_events.h"
#include "db/cdb_atom/cdb_atom_fwd.h"

// A signal of the facility with a count of the slots it holds; see above.
template <typename SIGNATURE>
class DCL_SIGNAL;

template <typename... ARGS>
class DCL_SIGNAL<void(ARGS...)> {
  public:
    using SIGNAL = boost::signals2::signal<void(ARGS...)>;
    using slot_type = typename SIGNAL::slot_type;
    using extended_slot_type = typename SIGNAL::extended_slot_type;
    using group_type = typename SIGNAL::group_type;

    DCL_SIGNAL() : m_count(std::make_shared<std::atomic<std::size_t>>(0)) {}
    DCL_SIGNAL(const DCL_SIGNAL&) = delete;
    DCL_SIGNAL& operator=(const DCL_SIGNAL&) = delete;

    boost::signals2::connection connect(const slot_type& slot,
                                        boost::signals2::connect_position position = boost::signals2::at_back) {
        return m_signal.connect(counted(slot), position);
    }
    boost::signals2::connection connect(const group_type& group, const slot_type& slot,
                                        boost::signals2::connect_position position = boost::signals2::at_back) {
        return m_signal.connect(group, counted(slot), position);
    }
    boost::signals2::connection connect_extended(
        const extended_slot_type& slot, boost::signals2::connect_position position = boost::signals2::at_back) {
        return m_signal.connect_extended(counted_extended(slot), position);
    }
    boost::signals2::connection connect_extended(
        const group_type& group, const extended_slot_type& slot,
        boost::signals2::connect_position position = boost::signals2::at_back) {
        return m_signal.connect_extended(group, counted_extended(slot), position);
    }
    void disconnect(const group_type& group) { m_signal.disconnect(group); }
    void disconnect_all_slots() { m_signal.disconnect_all_slots(); }

    // The facility's answers (both lock the slot list).
    bool empty() const { return m_signal.empty(); }
    std::size_t num_slots() const { return m_signal.num_slots(); }

    // Slots held (connected, or disconnected but not yet released); no lock.
    std::size_t held_slots() const noexcept { return m_count->load(std::memory_order_acquire); }
    // The counter itself, for a gate that tests it without the signal; it
    // lives at least as long as the signal.
    const std::atomic<std::size_t>& held_counter() const noexcept { return *m_count; }

    // Calls the connected slots in order; nothing at all when none is held.
    void operator()(ARGS... args) {
        if (held_slots() != 0) m_signal(std::forward<ARGS>(args)...);
    }
    // The facility's call without the count test (for measurements).
    void emit_unconditionally(ARGS... args) { m_signal(std::forward<ARGS>(args)...); }

  private:
    using COUNTER = std::shared_ptr<std::atomic<std::size_t>>;

    // Lives inside the slot function (shared by its copies); the facility
    // destroys the function when it releases the slot.
    struct GUARD {
        explicit GUARD(COUNTER counter) : m_counter(std::move(counter)) {
            m_counter->fetch_add(1, std::memory_order_acq_rel);
        }
        ~GUARD() { m_counter->fetch_sub(1, std::memory_order_acq_rel); }
        GUARD(const GUARD&) = delete;
        GUARD& operator=(const GUARD&) = delete;
        COUNTER m_counter;
    };

    template <typename FUNCTION>
    struct COUNTED_FUNCTION {
        FUNCTION m_function;
        std::shared_ptr<GUARD> m_guard;
        template <typename... CALL_ARGS>
        void operator()(CALL_ARGS&&... args) const {
            m_function(std::forward<CALL_ARGS>(args)...);
        }
    };

    slot_type counted(const slot_type& slot) {
        using FUNCTION = typename slot_type::slot_function_type;
        slot_type result(COUNTED_FUNCTION<FUNCTION>{slot.slot_function(), std::make_shared<GUARD>(m_count)});
        result.track(slot);
        return result;
    }
    extended_slot_type counted_extended(const extended_slot_type& slot) {
        using FUNCTION = typename extended_slot_type::slot_function_type;
        extended_slot_type result(COUNTED_FUNCTION<FUNCTION>{slot.slot_function(), std::make_shared<GUARD>(m_count)});
        result.track(slot);
        return result;
    }

    // The counter is declared first so that it outlives the signal's slots.
    COUNTER m_count;
    SIGNAL m_signal;
};

// ---------------------------------------------------------------- notifiers
namespace DCL_DETAIL {
template <typename EVENTS>
struct SIGNAL_TUPLE;
template <typename... EVENT>
struct SIGNAL_TUPLE<std::tuple<EVENT...>> {
    using TYPE = std::tuple<DCL_SIGNAL<typename EVENT::SIGNATURE>...>;
};
}  // namespace DCL_DETAIL

// The common part of a notifier over the events of OBS: one signal per event.
template <typename OBS>
class DCL_OBSERVABLE_BASE {
  public:
    using EVENTS = typename OBS::EVENTS;
    static constexpr std::size_t event_count = std::tuple_size_v<EVENTS>;

    DCL_OBSERVABLE_BASE() = default;
    DCL_OBSERVABLE_BASE(const DCL_OBSERVABLE_BASE&) = delete;
    DCL_OBSERVABLE_BASE& operator=(const DCL_OBSERVABLE_BASE&) = delete;

    template <typename EVENT>
    DCL_SIGNAL<typename EVENT::SIGNATURE>& get_signal() {
        return std::get<EVENT::index>(m_signals);
    }
    template <typename EVENT>
    const DCL_SIGNAL<typename EVENT::SIGNATURE>& get_signal() const {
        return std::get<EVENT::index>(m_signals);
    }

  protected:
    typename DCL_DETAIL::SIGNAL_TUPLE<EVENTS>::TYPE m_signals;
};

template <typename OBS>
class DCL_OBSERVABLE_INTERFACE;

// Netlist notifier base: the eight netlist signals.
template <>
class DCL_OBSERVABLE_INTERFACE<CDB_ATOM_NETLIST_OBS> : public DCL_OBSERVABLE_BASE<CDB_ATOM_NETLIST_OBS> {
  public:
    virtual ~DCL_OBSERVABLE_INTERFACE() = default;

    template <typename EVENT, typename... ARGS>
    void publish(ARGS&&... args) {
        get_signal<EVENT>()(std::forward<ARGS>(args)...);
    }
};

// Atom notifier base: the gate (a suppression byte and a slot count per
// event, cdb_atom_events.h), a bool signal per event, then the nineteen atom
// signals.
template <>
class DCL_OBSERVABLE_INTERFACE<CDB_ATOM_OBS> : public CDB_ATOM_EVENT_GATE {
  public:
    using EVENTS = CDB_ATOM_OBS::EVENTS;

    DCL_OBSERVABLE_INTERFACE() { bind_gate(std::make_index_sequence<event_count>()); }
    DCL_OBSERVABLE_INTERFACE(const DCL_OBSERVABLE_INTERFACE&) = delete;
    DCL_OBSERVABLE_INTERFACE& operator=(const DCL_OBSERVABLE_INTERFACE&) = delete;
    virtual ~DCL_OBSERVABLE_INTERFACE() = default;

    template <typename EVENT>
    DCL_SIGNAL<typename EVENT::SIGNATURE>& get_signal() {
        return m_signals.get_signal<EVENT>();
    }

    template <typename EVENT, typename... ARGS>
    void publish(ARGS&&... args) {
        if (m_suppressed[EVENT::index] == 0) m_signals.get_signal<EVENT>()(std::forward<ARGS>(args)...);
    }

    boost::signals2::signal<void(bool)> m_bool_signals[event_count];

  private:
    struct SIGNALS : DCL_OBSERVABLE_BASE<CDB_ATOM_OBS> {
        using DCL_OBSERVABLE_BASE<CDB_ATOM_OBS>::get_signal;
        template <std::size_t INDEX>
        const auto& signal_at() const {
            return std::get<INDEX>(m_signals);
        }
    };

    template <std::size_t... INDEX>
    void bind_gate(std::index_sequence<INDEX...>) {
        ((m_held[INDEX] = &m_signals.signal_at<INDEX>().held_counter()), ...);
    }

    SIGNALS m_signals;
};

class CDB_ATOM_NETLIST_NOTIFIER : public DCL_OBSERVABLE_INTERFACE<CDB_ATOM_NETLIST_OBS> {};
class CDB_ATOM_NOTIFIER : public DCL_OBSERVABLE_INTERFACE<CDB_ATOM_OBS> {};
