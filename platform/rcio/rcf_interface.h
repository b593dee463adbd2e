// The in-memory model of a routing-constraints file: nets, their steps and
// the routing elements a step may choose from.
//
// Model
// -----
//     RCF_INTERFACE_WRAPPER                       one file's constraints
//       └─ RCF_INTERFACE_ROUTE_CONSTRAINT_NET     one net's route, by name
//            └─ RCF_INTERFACE_ROUTE_CONSTRAINT_STEP      in route order
//                 └─ RCF_INTERFACE_ROUTE_CONSTRAINT_CHOICE   the elements the step may use
//
// A step has one of four types (RCF_INTERFACE_STEP_TYPE):
//   0 any routing       "*": the router picks the route up to the next step;
//                       the step names no element and has no choices;
//   1 routing element   the route passes one of the step's choices;
//   2 branch point      the element where a branch leaves the route (one choice);
//   3 destination       the route's end at an atom input port; no choices.
// Steps form the route's tree: each step but a net's first names the step it
// continues from (get_parent_step), an earlier step of the same net.
// A choice names one routing element of the device: its kind and its four
// location parameters (position 0 x, 1 y, 2 z, 3 index), the numbers of the
// element's name "H_WIRE:X1Y2Z0I7". The kind is asked by position along the
// choice: a choice names exactly one element, so position 0 is its kind and
// every other position answers DEV_ELEMENT_INVALID (no element there).
//
// Ownership: the wrapper owns its nets, a net its steps, a step its choices;
// pointers handed out stay valid until their owner is destroyed (adding more
// objects does not move earlier ones). A wrapper may hold a null net (a net a
// reader could not build); code that walks the nets must allow for it.
// Asking for an object or a location parameter by a position that does not
// exist is an internal error (module "RCF").
//
// Usage:
//     RCF_INTERFACE_WRAPPER rcf;
//     RCF_INTERFACE_ROUTE_CONSTRAINT_NET* net =
//         rcf.add_net(std::make_unique<RCF_INTERFACE_ROUTE_CONSTRAINT_NET>("data[0]"));
//     net->add_step(RCF_STEP_TYPE_ROUTING_ELEMENT)
//         .add_choice(RCF_INTERFACE_ROUTE_CONSTRAINT_CHOICE(DEV_ELEMENT_H_WIRE, 1, 2, 0, 7));
//     net->add_step(RCF_STEP_TYPE_DESTINATION);
//     for (std::size_t i = 0; i < rcf.get_nets_size(); ++i)
//         if (RCF_INTERFACE_ROUTE_CONSTRAINT_NET* n = rcf.get_net(i)) ...
//
// Everything is header-only, so that libraries that find the routing-
// constraints library by name at run time can still walk its objects. One
// wrapper belongs to one thread.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/dev/dev_fwd.h"
#include "platform/msg/msg_internal_error.h"

enum RCF_INTERFACE_STEP_TYPE : int {
    RCF_STEP_TYPE_ANY_ROUTING = 0,
    RCF_STEP_TYPE_ROUTING_ELEMENT = 1,
    RCF_STEP_TYPE_BRANCH_POINT = 2,
    RCF_STEP_TYPE_DESTINATION = 3,
};

// The number of location parameters of a choice (x, y, z, index).
inline constexpr int RCF_INTERFACE_LOCATION_PARAMS = 4;

class RCF_INTERFACE_ROUTE_CONSTRAINT_CHOICE {
  public:
    RCF_INTERFACE_ROUTE_CONSTRAINT_CHOICE() = default;
    RCF_INTERFACE_ROUTE_CONSTRAINT_CHOICE(DEV_ELEMENT_ENUM kind, short x, short y, short z, short index)
        : m_kind(kind), m_location{x, y, z, index} {}

    // The kind of the element at `position` along the choice (see the overview).
    DEV_ELEMENT_ENUM get_element_type(int position) const {
        return position == 0 ? m_kind : static_cast<DEV_ELEMENT_ENUM>(0);
    }
    void set_element_type(DEV_ELEMENT_ENUM kind) { m_kind = kind; }

    // Location parameter `position`: 0 x, 1 y, 2 z, 3 index.
    short get_location_param(int position) const { return m_location[checked(position)]; }
    void set_location_param(int position, short value) { m_location[checked(position)] = value; }

  private:
    static int checked(int position) {
        if (position < 0 || position >= RCF_INTERFACE_LOCATION_PARAMS) {
            MSG_INTERNAL_ERROR::report("position >= 0 && position < RCF_INTERFACE_LOCATION_PARAMS", "RCF",
                                       "platform/rcio/rcf_interface", __LINE__);
        }
        return position;
    }

    DEV_ELEMENT_ENUM m_kind = static_cast<DEV_ELEMENT_ENUM>(0);
    short m_location[RCF_INTERFACE_LOCATION_PARAMS] = {0, 0, 0, 0};
};

class RCF_INTERFACE_ROUTE_CONSTRAINT_STEP {
  public:
    explicit RCF_INTERFACE_ROUTE_CONSTRAINT_STEP(RCF_INTERFACE_STEP_TYPE type) : m_type(type) {}

    RCF_INTERFACE_STEP_TYPE get_step_type() const { return m_type; }
    bool is_step_type(RCF_INTERFACE_STEP_TYPE type) const { return m_type == type; }

    std::size_t get_choices_size() const { return m_choices.size(); }
    RCF_INTERFACE_ROUTE_CONSTRAINT_CHOICE* get_choice(std::size_t i) { return m_choices[checked(i)].get(); }
    const RCF_INTERFACE_ROUTE_CONSTRAINT_CHOICE* get_choice(std::size_t i) const { return m_choices[checked(i)].get(); }
    // Appends a choice; returns the step, so choices can be chained.
    RCF_INTERFACE_ROUTE_CONSTRAINT_STEP& add_choice(const RCF_INTERFACE_ROUTE_CONSTRAINT_CHOICE& choice) {
        m_choices.push_back(std::make_unique<RCF_INTERFACE_ROUTE_CONSTRAINT_CHOICE>(choice));
        return *this;
    }

  private:
    std::size_t checked(std::size_t i) const {
        if (i >= m_choices.size()) {
            MSG_INTERNAL_ERROR::report("i < get_choices_size()", "RCF", "platform/rcio/rcf_interface", __LINE__);
        }
        return i;
    }

    RCF_INTERFACE_STEP_TYPE m_type;
    std::vector<std::unique_ptr<RCF_INTERFACE_ROUTE_CONSTRAINT_CHOICE>> m_choices;

  public:
    // Where a route branches: the position in its net of the step this one
    // continues from; -1 for the net's first step, where the route starts.
    int get_parent_step() const { return m_parent_step; }
    void set_parent_step(int parent) { m_parent_step = parent; }
    // The atom port a destination step names (the net's source when the
    // step is the net's first); "" for other steps.
    const std::string& get_port_name() const { return m_port_name; }
    void set_port_name(std::string name) { m_port_name = std::move(name); }

  private:
    int m_parent_step = -1;
    std::string m_port_name;
};

class RCF_INTERFACE_ROUTE_CONSTRAINT_NET {
  public:
    explicit RCF_INTERFACE_ROUTE_CONSTRAINT_NET(std::string name) : m_name(std::move(name)) {}
    RCF_INTERFACE_ROUTE_CONSTRAINT_NET(const RCF_INTERFACE_ROUTE_CONSTRAINT_NET&) = delete;
    RCF_INTERFACE_ROUTE_CONSTRAINT_NET& operator=(const RCF_INTERFACE_ROUTE_CONSTRAINT_NET&) = delete;

    const std::string& get_name() const { return m_name; }

    std::size_t get_steps_size() const { return m_steps.size(); }
    RCF_INTERFACE_ROUTE_CONSTRAINT_STEP* get_step(std::size_t i) { return m_steps[checked(i)].get(); }
    const RCF_INTERFACE_ROUTE_CONSTRAINT_STEP* get_step(std::size_t i) const { return m_steps[checked(i)].get(); }
    // Appends a step of `type` and returns it.
    RCF_INTERFACE_ROUTE_CONSTRAINT_STEP& add_step(RCF_INTERFACE_STEP_TYPE type) {
        m_steps.push_back(std::make_unique<RCF_INTERFACE_ROUTE_CONSTRAINT_STEP>(type));
        return *m_steps.back();
    }

  private:
    std::size_t checked(std::size_t i) const {
        if (i >= m_steps.size()) {
            MSG_INTERNAL_ERROR::report("i < get_steps_size()", "RCF", "platform/rcio/rcf_interface", __LINE__);
        }
        return i;
    }

    std::string m_name;
    std::vector<std::unique_ptr<RCF_INTERFACE_ROUTE_CONSTRAINT_STEP>> m_steps;
};

class RCF_INTERFACE_WRAPPER {
  public:
    RCF_INTERFACE_WRAPPER() = default;
    RCF_INTERFACE_WRAPPER(const RCF_INTERFACE_WRAPPER&) = delete;
    RCF_INTERFACE_WRAPPER& operator=(const RCF_INTERFACE_WRAPPER&) = delete;

    std::size_t get_nets_size() const { return m_nets.size(); }
    // Net `i`; null when the wrapper holds a null net there.
    RCF_INTERFACE_ROUTE_CONSTRAINT_NET* get_net(std::size_t i) { return m_nets[checked(i)].get(); }
    const RCF_INTERFACE_ROUTE_CONSTRAINT_NET* get_net(std::size_t i) const { return m_nets[checked(i)].get(); }
    // Appends a net (null is kept as a null net) and returns it.
    RCF_INTERFACE_ROUTE_CONSTRAINT_NET* add_net(std::unique_ptr<RCF_INTERFACE_ROUTE_CONSTRAINT_NET> net) {
        m_nets.push_back(std::move(net));
        return m_nets.back().get();
    }

  private:
    std::size_t checked(std::size_t i) const {
        if (i >= m_nets.size()) {
            MSG_INTERNAL_ERROR::report("i < get_nets_size()", "RCF", "platform/rcio/rcf_interface", __LINE__);
        }
        return i;
    }

    std::vector<std::unique_ptr<RCF_INTERFACE_ROUTE_CONSTRAINT_NET>> m_nets;

  public:
    // Drops every net.
    void clear_nets() { m_nets.clear(); }
};
