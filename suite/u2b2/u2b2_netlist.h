// U2B2_NETLIST: the configuration-translation core's view of the atom
// netlist, as the configuration database reads it.
//
// An ATOM_ROUTE_NETLIST_BRIDGE joins the atom netlist and the routing; it
// carries the ATOM_NETLIST_ABSTRACTION (null when there is none), which
// hands out, for an atom id, a U2B2_AUTO_PTR to the atom's NODE. A NODE
// answers the atom's basic type. The abstraction may make a node for the
// call (owned by the pointer) or lend one it keeps (not owned):
//
//     U2B2_NETLIST::U2B2_AUTO_PTR<U2B2_NETLIST::NODE> node = abstraction->get_node(atom_id);
//     if (node->get_basic_type() == wanted) ...;      // released with `node`
#pragma once

#include <string>
#include <utility>

#include "db/cdb_atom/cdb_atom_fwd.h"
#include "platform/ksym/ksym.h"
#include "platform/msg/msg_internal_error.h"

namespace U2B2_NETLIST {

// A pointer that deletes its object on release when it owns it.
template <typename T>
class U2B2_AUTO_PTR {
  public:
    U2B2_AUTO_PTR() = default;
    U2B2_AUTO_PTR(T* object, bool owned) : m_object(object), m_owned(owned) {}
    U2B2_AUTO_PTR(U2B2_AUTO_PTR&& other)
    noexcept : m_object(std::exchange(other.m_object, nullptr)), m_owned(std::exchange(other.m_owned, false)) {}
    U2B2_AUTO_PTR& operator=(U2B2_AUTO_PTR&& other) noexcept {
        if (this != &other) {
            release();
            m_object = std::exchange(other.m_object, nullptr);
            m_owned = std::exchange(other.m_owned, false);
        }
        return *this;
    }
    U2B2_AUTO_PTR(const U2B2_AUTO_PTR&) = delete;
    U2B2_AUTO_PTR& operator=(const U2B2_AUTO_PTR&) = delete;
    ~U2B2_AUTO_PTR() { release(); }

    T* get() const { return m_object; }
    T* operator->() const { return m_object; }
    T& operator*() const { return *m_object; }
    bool is_owned() const { return m_owned; }

    // Deletes the object when owned (through its virtual destructor); the
    // pointer is null afterwards.
    void release() {
        if (m_owned && m_object != nullptr) delete m_object;
        m_object = nullptr;
        m_owned = false;
    }

  private:
    T* m_object = nullptr;
    bool m_owned = false;
};

class NODE {
  public:
    virtual ~NODE() = default;
    virtual KSYM_SCOPED_SYMBOL<CDB_ATOM_BASIC_TYPE_NAMESPACE> get_basic_type() const = 0;
    // The atom the node stands for; null when it stands for none.
    virtual const CDB_ATOM_NODE* get_atom() const { return nullptr; }
    // The symbol that names the atom's mapping.
    virtual KSYM get_type() const { return KSYM(); }
    // The atom's value of a boolean and of an enumerated parameter, by the
    // suite's parameter id; false and 0 for a parameter the node does not
    // carry.
    virtual bool get_bool_parameter(int /*param_id*/) const { return false; }
    virtual int get_enum_parameter(int /*param_id*/) const { return 0; }
    // The path of the placement block that holds the atom, as the placer
    // names it ("dcm_b0.gclk_cluster_3.clkbuf"); empty when unknown.
    virtual std::string get_place_block_path() const { return std::string(); }
};

class ATOM_NETLIST_ABSTRACTION {
  public:
    virtual ~ATOM_NETLIST_ABSTRACTION() = default;
    virtual U2B2_AUTO_PTR<NODE> get_node(unsigned atom_id) const = 0;
};

class ATOM_ROUTE_NETLIST_BRIDGE {
  public:
    virtual ~ATOM_ROUTE_NETLIST_BRIDGE() = default;
    virtual ATOM_NETLIST_ABSTRACTION* get_atom_netlist() const = 0;
};

}  // namespace U2B2_NETLIST
