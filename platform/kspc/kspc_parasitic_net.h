// The parasitic-net interface of the circuit-model engine: what the engine
// reads of one RC network to compute delays and moments from it.
//
// Nodes are numbered from 0; a resistor joins two nodes, a capacitor sits
// on one node (to ground). Values are in the unit the network stores.
//
//     std::vector<KSPC_RESISTOR> rs = net.get_resistors(25);   // at 25 degrees Celsius
//     std::vector<KSPC_CAPACITOR> cs = net.get_capacitors();
#pragma once

#include <cstdint>
#include <vector>

struct KSPC_RESISTOR {
    std::int16_t m_node_1;
    std::int16_t m_node_2;
    float m_value;
};

struct KSPC_CAPACITOR {
    std::int16_t m_node;
    std::int16_t m_unused = 0;
    float m_value;
};

static_assert(sizeof(KSPC_RESISTOR) == 8 && sizeof(KSPC_CAPACITOR) == 8);

class KSPC_PARASITIC_NET {
  public:
    // The resistors at `temperature` degrees Celsius.
    virtual std::vector<KSPC_RESISTOR> get_resistors(int temperature) const = 0;
    virtual std::vector<KSPC_CAPACITOR> get_capacitors() const = 0;
    virtual int get_number_of_nodes() const = 0;
    virtual ~KSPC_PARASITIC_NET() = default;

  protected:
    KSPC_PARASITIC_NET() = default;
    KSPC_PARASITIC_NET(KSPC_PARASITIC_NET const&) = default;
    KSPC_PARASITIC_NET& operator=(KSPC_PARASITIC_NET const&) = default;
};
