// EVENT_LOG connects to every netlist and atom event and records each
// delivery as one line ("PRE_FANOUT_ADDED q->d"), so a test compares the
// whole sequence at once. It observes, so it includes the notifier (and the
// signal facility); tests that only build netlists need not.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include <boost/signals2/connection.hpp>

#include "db/cdb_atom/cdb_atom_netlist.h"
#include "db/cdb_atom/cdb_atom_notifier.h"

namespace cdb_atom_test {

// Records every event of both notifiers as text.
class EVENT_LOG {
  public:
    // Both notifiers come from static accessors, so the log hears every netlist and atom in the
    // process, including those a fixture builds while it is connected. The helper must suit the
    // arguments the event delivers, and the text must be kept equal to the event type by hand.
    EVENT_LOG() {
        auto& n = CDB_ATOM_NETLIST::get_notifier();
        auto& a = CDB_ATOM_NODE::get_notifier();
        watch_netlist<CDB_ATOM_NETLIST_OBS::NETLIST_CREATED>(n, "NETLIST_CREATED");
        watch_netlist<CDB_ATOM_NETLIST_OBS::NETLIST_DELETED>(n, "NETLIST_DELETED");
        watch_node<CDB_ATOM_NETLIST_OBS::PRE_NODE_ADDED>(n, "PRE_NODE_ADDED");
        watch_node<CDB_ATOM_NETLIST_OBS::POST_NODE_ADDED>(n, "POST_NODE_ADDED");
        watch_node<CDB_ATOM_NETLIST_OBS::PRE_NODE_REMOVED>(n, "PRE_NODE_REMOVED");
        watch_node<CDB_ATOM_NETLIST_OBS::POST_NODE_REMOVED>(n, "POST_NODE_REMOVED");
        watch_netlist<CDB_ATOM_NETLIST_OBS::PRE_NETLIST_REPLACED>(n, "PRE_NETLIST_REPLACED");
        watch_netlist<CDB_ATOM_NETLIST_OBS::POST_NETLIST_REPLACED>(n, "POST_NETLIST_REPLACED");
        watch_atom<CDB_ATOM_OBS::NODE_CREATED>(a, "NODE_CREATED");
        watch_atom<CDB_ATOM_OBS::NODE_DELETED>(a, "NODE_DELETED");
        watch_fanout<CDB_ATOM_OBS::PRE_FANOUT_ADDED>(a, "PRE_FANOUT_ADDED");
        watch_fanout<CDB_ATOM_OBS::POST_FANOUT_ADDED>(a, "POST_FANOUT_ADDED");
        watch_fanout<CDB_ATOM_OBS::PRE_FANOUT_REMOVED>(a, "PRE_FANOUT_REMOVED");
        watch_fanout<CDB_ATOM_OBS::POST_FANOUT_REMOVED>(a, "POST_FANOUT_REMOVED");
        // Input and output terminal events can share a helper because its handler accepts either
        // terminal type.
        watch_term<CDB_ATOM_OBS::PRE_ITERM_ADDED>(a, "PRE_ITERM_ADDED");
        watch_term<CDB_ATOM_OBS::POST_ITERM_ADDED>(a, "POST_ITERM_ADDED");
        watch_term<CDB_ATOM_OBS::PRE_ITERM_REMOVED>(a, "PRE_ITERM_REMOVED");
        watch_term<CDB_ATOM_OBS::POST_ITERM_REMOVED>(a, "POST_ITERM_REMOVED");
        watch_term<CDB_ATOM_OBS::PRE_OTERM_ADDED>(a, "PRE_OTERM_ADDED");
        watch_term<CDB_ATOM_OBS::POST_OTERM_ADDED>(a, "POST_OTERM_ADDED");
        watch_term<CDB_ATOM_OBS::PRE_OTERM_REMOVED>(a, "PRE_OTERM_REMOVED");
        watch_term<CDB_ATOM_OBS::POST_OTERM_REMOVED>(a, "POST_OTERM_REMOVED");
        watch_atom<CDB_ATOM_OBS::INVERSION_CHANGED>(a, "INVERSION_CHANGED");
    }

    // Names objects in the log lines; unnamed objects print as "?".
    void name(const void* object, std::string text) { m_names.emplace_back(object, std::move(text)); }

    // The swap hands over the lines and leaves the log empty, so the next call returns only later
    // events. Names and connections stay.
    std::vector<std::string> take() {
        std::vector<std::string> lines;
        lines.swap(m_lines);
        return lines;
    }

  private:
    // The first entry with this address wins, so naming an object twice keeps the first text. Only
    // addresses are compared: a new object placed where a named one used to be takes over its
    // name.
    std::string name_of(const void* object) const {
        for (const auto& [o, text] : m_names) {
            if (o == object) return text;
        }
        return "?";
    }
    // The event type is given by the caller and the notifier type is deduced. As the notifier type
    // is a template parameter, the call needs the extra "template" keyword.
    template <typename EVENT, typename NOTIFIER>
    void watch_netlist(NOTIFIER& n, const char* event) {
        // The handler keeps "this", so the log must stay at its address while connected. It also
        // keeps the bare event pointer, which is fine for the string literals passed by the
        // constructor.
        m_connections.emplace_back(n.template get_signal<EVENT>().connect(
            [this, event](const CDB_ATOM_NETLIST& nl) { m_lines.push_back(std::string(event) + " " + name_of(&nl)); }));
    }
    // For events that deliver a netlist and an atom; the line reads "PRE_NODE_ADDED top:a" if
    // those names were given.
    template <typename EVENT, typename NOTIFIER>
    void watch_node(NOTIFIER& n, const char* event) {
        m_connections.emplace_back(n.template get_signal<EVENT>().connect(
            [this, event](const CDB_ATOM_NETLIST& nl, const CDB_ATOM_NODE& atom) {
                m_lines.push_back(std::string(event) + " " + name_of(&nl) + ":" + name_of(&atom));
            }));
    }
    // For events that deliver just an atom. INVERSION_CHANGED is one of them, so its line does not
    // tell which terminal changed.
    template <typename EVENT, typename NOTIFIER>
    void watch_atom(NOTIFIER& n, const char* event) {
        m_connections.emplace_back(n.template get_signal<EVENT>().connect([this, event](const CDB_ATOM_NODE& atom) {
            m_lines.push_back(std::string(event) + " " + name_of(&atom));
        }));
    }
    // For connection events. The two ends are looked up as terminals, so a test has to name the
    // terminals and not only their atoms, or it gets "?->?".
    template <typename EVENT, typename NOTIFIER>
    void watch_fanout(NOTIFIER& n, const char* event) {
        m_connections.emplace_back(
            n.template get_signal<EVENT>().connect([this, event](const CDB_ATOM_OTERM& o, const CDB_ATOM_ITERM& i) {
                m_lines.push_back(std::string(event) + " " + name_of(&o) + "->" + name_of(&i));
            }));
    }
    template <typename EVENT, typename NOTIFIER>
    void watch_term(NOTIFIER& n, const char* event) {
        // The "auto" parameter makes the handler a template, instantiated for the terminal type
        // that the signal delivers.
        m_connections.emplace_back(
            n.template get_signal<EVENT>().connect([this, event](const CDB_ATOM_NODE& atom, const auto& term) {
                m_lines.push_back(std::string(event) + " " + name_of(&atom) + ":" + name_of(&term));
            }));
    }

    // Searched from the front on every event; the objects are not owned and never read through
    // these pointers.
    std::vector<std::pair<const void*, std::string>> m_names;
    std::vector<std::string> m_lines;
    // Scoped connections disconnect when destroyed. Being the last member they go first, so no
    // handler can run after the lines and names it uses are gone.
    std::vector<boost::signals2::scoped_connection> m_connections;
};

}  // namespace cdb_atom_test
