// A small observer framework: observers attach per event to a callback
// manager, which delivers each event to its observers in attach order.
//
// Model
// -----
// - KTL::OBSERVER_BASE is the part of every observer that the managers know.
//   It records, per manager, how many of that manager's event lists hold it,
//   so that an observer destroyed while attached leaves no dangling entry:
//   its owner's destructor calls detach_from_all_managers().
// - KTL::CALLBACK_MGR_BASE keeps one flat list of observers per event (fixed
//   number of events). An observer is in a list at most once.
// - KTL::CALLBACK_MGR<I> adds the typed delivery: notify(event, &I::op, args)
//   calls op on every observer of the event, converting the OBSERVER_BASE
//   entry back to the I that contains it.
// - A manager that owns its observers destroys each distinct one when it is
//   destroyed; otherwise it only detaches them (they receive no call).
//
//     struct MY_OBSERVER : KTL::OBSERVER_BASE { virtual void changed(int) {} ... };
//     KTL::CALLBACK_MGR<MY_OBSERVER> mgr(3, false);
//     mgr.attach(&observer, 1);
//     mgr.notify(1, &MY_OBSERVER::changed, 42);
//
// Delivery reads the list's bounds once when it begins: an observer attached
// to the same event from inside the delivery is first called by the next
// one. Attach and detach take no lock and must not run concurrently with a
// delivery.
#pragma once

#include <cstddef>
#include <map>
#include <set>
#include <utility>
#include <vector>

#include "platform/msg/msg_internal_error.h"

namespace KTL {

class CALLBACK_MGR_BASE;

class OBSERVER_BASE {
  public:
    OBSERVER_BASE() = default;
    // An observer copy is attached nowhere.
    OBSERVER_BASE(const OBSERVER_BASE&) {}
    OBSERVER_BASE& operator=(const OBSERVER_BASE&) { return *this; }
    ~OBSERVER_BASE() { detach_from_all_managers(); }

    // Detaches this observer from every event of every manager it is in.
    void detach_from_all_managers();

    // Number of event lists of `mgr` that hold this observer (0 when none).
    unsigned get_attach_count(const CALLBACK_MGR_BASE* mgr) const {
        auto it = m_active_callback_mgrs.find(const_cast<CALLBACK_MGR_BASE*>(mgr));
        return it == m_active_callback_mgrs.end() ? 0u : it->second;
    }
    bool is_attached_anywhere() const { return !m_active_callback_mgrs.empty(); }

  private:
    friend class CALLBACK_MGR_BASE;
    std::map<CALLBACK_MGR_BASE*, unsigned> m_active_callback_mgrs;
};

class CALLBACK_MGR_BASE {
  public:
    // Internal checks report `module_tag` (the module that owns the manager).
    CALLBACK_MGR_BASE(unsigned num_events, bool owns_observers, const char* module_tag = "KTL")
        : m_observers(num_events),
          m_num_events(num_events),
          m_owns_observers(owns_observers),
          m_module_tag(module_tag) {}
    CALLBACK_MGR_BASE(const CALLBACK_MGR_BASE&) = delete;
    CALLBACK_MGR_BASE& operator=(const CALLBACK_MGR_BASE&) = delete;
    virtual ~CALLBACK_MGR_BASE() { release_observers(); }

    // Appends `observer` to the list of `e` unless it is there already.
    void attach(OBSERVER_BASE* observer, unsigned e) {
        check_event(e);
        std::vector<OBSERVER_BASE*>& list = m_observers[e];
        for (OBSERVER_BASE* o : list) {
            if (o == observer) return;
        }
        list.push_back(observer);
        ++observer->m_active_callback_mgrs[this];
    }

    // Removes every occurrence of `observer` from the list of `e`, keeping
    // the order of the others. Nothing when it is not there.
    void detach(OBSERVER_BASE* observer, unsigned e) {
        check_event(e);
        std::vector<OBSERVER_BASE*>& list = m_observers[e];
        std::size_t kept = 0;
        for (std::size_t i = 0; i < list.size(); ++i) {
            if (list[i] != observer) list[kept++] = list[i];
        }
        if (kept == list.size()) return;
        list.resize(kept);
        auto i = observer->m_active_callback_mgrs.find(this);
        if (i == observer->m_active_callback_mgrs.end()) {
            MSG_INTERNAL_ERROR::report("i != m_active_callback_mgrs.end()", m_module_tag, "h/ktl_callback_mgr",
                                       __LINE__);
        }
        if (--i->second == 0) observer->m_active_callback_mgrs.erase(i);
    }

    bool has_observers(unsigned e) const {
        check_event(e);
        return !m_observers[e].empty();
    }
    const std::vector<OBSERVER_BASE*>& get_observers(unsigned e) const {
        check_event(e);
        return m_observers[e];
    }
    unsigned get_num_events() const { return m_num_events; }
    const char* get_module_tag() const { return m_module_tag; }

  protected:
    void check_event(unsigned e) const {
        if (!(e < m_num_events)) {
            MSG_INTERNAL_ERROR::report("e < m_num_events", m_module_tag, "h/ktl_callback_mgr", __LINE__);
        }
    }

    // Detaches (or, for an owning manager, destroys) every observer. Derived
    // managers whose observers are of a derived class call this from their
    // own destructor, while the observers can still be destroyed as such.
    void release_observers() {
        if (!m_owns_observers) {
            for (unsigned e = 0; e < m_num_events; ++e) {
                std::vector<OBSERVER_BASE*>& list = m_observers[e];
                while (!list.empty()) detach(list.back(), e);
            }
        } else {
            std::set<OBSERVER_BASE*> distinct;
            for (const auto& list : m_observers) distinct.insert(list.begin(), list.end());
            for (OBSERVER_BASE* o : distinct) destroy_observer(o);
            for (auto& list : m_observers) list.clear();
        }
    }
    // Destroys an owned observer (its destructor detaches it).
    virtual void destroy_observer(OBSERVER_BASE* observer) { delete observer; }

    std::vector<std::vector<OBSERVER_BASE*>> m_observers;
    unsigned m_num_events;
    bool m_owns_observers;
    const char* m_module_tag;
};

inline void OBSERVER_BASE::detach_from_all_managers() {
    while (!m_active_callback_mgrs.empty()) {
        CALLBACK_MGR_BASE* mgr = m_active_callback_mgrs.begin()->first;
        const std::size_t before = m_active_callback_mgrs.size();
        for (unsigned e = 0; e < mgr->get_num_events(); ++e) mgr->detach(this, e);
        if (m_active_callback_mgrs.size() == before) {
            MSG_INTERNAL_ERROR::report("m_active_callback_mgrs.empty()", mgr->get_module_tag(), "h/ktl_callback_mgr",
                                       __LINE__);
        }
    }
}

// I: the observer interface, deriving from OBSERVER_BASE.
template <class I>
class CALLBACK_MGR : public CALLBACK_MGR_BASE {
  public:
    using CALLBACK_MGR_BASE::CALLBACK_MGR_BASE;
    ~CALLBACK_MGR() override { release_observers(); }

    // Calls `op` with `args` on every observer of `e`, in attach order.
    template <class... PARAMS, class... ARGS>
    void notify(unsigned e, void (I::*op)(PARAMS...), ARGS&&... args) const {
        check_event(e);
        // The bounds are read once; an observer attached during the delivery
        // is not called, and one detached during it is passed over safely.
        const std::vector<OBSERVER_BASE*>& list = m_observers[e];
        const std::size_t last = list.size();
        for (std::size_t i = 0; i < last && i < list.size(); ++i) (static_cast<I*>(list[i])->*op)(args...);
    }

  protected:
    void destroy_observer(OBSERVER_BASE* observer) override { delete static_cast<I*>(observer); }
};

}  // namespace KTL
