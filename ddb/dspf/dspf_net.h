// How the rest of the system reads routing-wire circuits: `DSPF_WRAPPER`
// finds the circuit databases (ddb/dspf/dspf_wire_info.h) of a device and
// corner, opens them through the process-wide cache, and answers with a
// `DSPF_NET` view of the circuit that models a routing element.
//
// Model
// -----
// A wrapper reads two databases, which may be one: `m_circuit_wire_info`
// (circuits, templates, gid map, internal buffers, SRAM tables) and
// `m_rcdata_wire_info` (the RC data those circuits index; null for a
// wrapper made for a device alone, which reads topology only). A corner
// database with RC data but no circuits is split: its circuits live in the
// device's common database ("..._dspf_routing_models_common"). Compressed
// circuits ("COMPRESSED_CIRCUITS") come from the common database when it is
// open, else from the wrapper's own; the wrapper holds a count on the
// database that supplied them, so they stay mapped while it lives.
//
// A view is three words (wrapper, stored circuit, circuit id) and comes in
// three shapes: a circuit view; a missing view (this wrapper, no circuit,
// INVALID id); an empty view (no wrapper, no circuit, INVALID id). Readers
// test the id before any query other than `has_internal_loads`. A view
// points into the wrapper and the mapped file: it must not outlive the
// wrapper.
//
//     DSPF_WRAPPER wires(DEV_DEVICE_SYN_J300, "100c");
//     DSPF_NET net = wires.get_dspf_net(gid);
//     if (net.get_circuit_id().valid()) {
//         std::vector<KSPC_RESISTOR> rs = net.get_resistors(85);
//     }
//
// With "dspf_close_database" on (the default) the destructor closes every
// database the constructor opened. Queries are const and may run on many
// threads at once. Broken preconditions are internal errors (module "DSPF").
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "ddb/dspf/dspf_circuit.h"
#include "ddb/dspf/dspf_fwd.h"
#include "ddb/dspf/dspf_net_sys.h"
#include "platform/dev/dev_fwd.h"
#include "platform/kspc/kspc_parasitic_net.h"

class DSPF_WRAPPER;
class DSPF_WIRE_INFO;

class DSPF_NET : public KSPC_PARASITIC_NET {
  public:
    DSPF_NET() = default;
    DSPF_NET(DSPF_WRAPPER const* wrapper, DSPF_CIRCUIT const* circuit, DSPF_CIRCUIT_ID id)
        : m_wrapper(wrapper), m_circuit(circuit), m_circuit_id(id.value()) {}
    DSPF_NET(DSPF_NET const&) = default;
    DSPF_NET& operator=(DSPF_NET const&) = default;

    std::vector<KSPC_RESISTOR> get_resistors(int temperature) const override;
    std::vector<KSPC_CAPACITOR> get_capacitors() const override;
    int get_number_of_nodes() const override;

    DSPF_WRAPPER const* get_wrapper() const { return m_wrapper; }
    DSPF_CIRCUIT const* get_circuit() const { return m_circuit; }
    DSPF_CIRCUIT_ID get_circuit_id() const { return DSPF_CIRCUIT_ID(m_circuit_id); }

    unsigned get_num_dygr_matched_loads() const { return m_circuit->get_num_dygr_matched_loads(); }
    unsigned get_num_non_dygr_matched_loads() const { return m_circuit->get_num_non_dygr_matched_loads(); }
    unsigned get_num_loads() const { return get_num_dygr_matched_loads() + get_num_non_dygr_matched_loads(); }
    unsigned get_num_internal_loads() const { return m_circuit->get_num_internal_loads(); }
    bool has_internal_loads() const { return m_circuit != nullptr && m_circuit->get_num_internal_loads() != 0; }
    unsigned get_total_num_physical_loads() const { return m_circuit->get_template().m_total_num_physical_loads; }
    unsigned get_num_drivers() const { return m_circuit->get_num_drivers(); }

    DSPF_NODE_AND_MODEL get_driver_circuit_node_and_switch_model(int i) const;
    DSPF_NODE_AND_MODEL get_load_circuit_node_and_switch_model(int i) const;
    DSPF_NODE_AND_MODEL get_dygr_matched_load_circuit_node_and_switch_model(int i) const;
    std::uint32_t get_non_dygr_matched_load_gid(int i) const { return m_circuit->get_non_dygr_matched_load_gid(i); }
    DSPF_NODE_AND_MODEL get_non_dygr_matched_load_circuit_node_and_switch_model(int i) const;
    DSPF_SRAM_INDICES get_load_sram_indices(int i) const;

    DSPF_RC_DATA const& get_rc_data() const;
    std::uint32_t get_rc_data_index() const { return m_circuit->m_rc_data_index; }
    bool is_rc_data_for_dspf_net_autofilled() const { return get_rc_data().m_is_autofilled != 0; }
    float get_total_cap() const { return get_rc_data().get_total_cap(); }

  private:
    DSPF_WRAPPER const* m_wrapper = nullptr;
    DSPF_CIRCUIT const* m_circuit = nullptr;
    std::uint32_t m_circuit_id = DSPF_CIRCUIT_ID::INVALID_VALUE;
};

class DSPF_WRAPPER {
  public:
    DSPF_WRAPPER(DEV_DEVICE_ENUM device, char const* extraction_corner);
    explicit DSPF_WRAPPER(char const* path);
    explicit DSPF_WRAPPER(DEV_DEVICE_ENUM device);
    DSPF_WRAPPER(DSPF_WRAPPER const&) = delete;
    DSPF_WRAPPER& operator=(DSPF_WRAPPER const&) = delete;
    ~DSPF_WRAPPER();

    DSPF_NET get_dspf_net(unsigned gid) const;
    DSPF_NET get_compressed_dspf_net(unsigned gid) const;
    DSPF_NET get_rpi_dspf_net(unsigned gid) const;
    bool is_from_mcf(unsigned gid) const;
    DSPF_NET get_non_mcf_dspf_net(unsigned gid) const;
    bool is_internal_buffer_gid(unsigned gid) const;
    void get_internal_buffer_string_representation(unsigned gid, std::string& name) const;
    std::uint32_t get_num_srams() const;
    std::uint32_t get_sram_index(unsigned gid, int ibit) const;
    std::size_t get_num_dspf_nets() const;
    DSPF_NET get_dspf_net_by_index(DSPF_CIRCUIT_ID id) const;
    DSPF_NET get_compressed_dspf_net_by_index(DSPF_CIRCUIT_ID id) const;

    std::string const& get_ddb_path() const { return m_ddb_path; }
    DSPF_WIRE_INFO const* get_circuit_wire_info() const { return m_circuit_wire_info; }
    DSPF_WIRE_INFO const* get_rcdata_wire_info() const { return m_rcdata_wire_info; }
    DSPF_COMPRESSED_CIRCUITS const* get_compressed_circuits() const { return m_compressed_circuits; }

  private:
    friend class DSPF_NET;
    void load_common_ddb_for_device(DEV_DEVICE_ENUM device);
    void open();
    void open_compressed();
    // Closes every database this wrapper holds a count on.
    void close_all();
    bool mcf_flag(DSPF_CIRCUIT_ID id) const;

    std::string m_ddb_path;
    DSPF_WIRE_INFO* m_circuit_wire_info = nullptr;
    DSPF_WIRE_INFO* m_rcdata_wire_info = nullptr;
    DSPF_COMPRESSED_CIRCUITS* m_compressed_circuits = nullptr;
    // The database that holds m_compressed_circuits, on which this wrapper
    // holds a count of its own (null without compressed circuits).
    DSPF_WIRE_INFO* m_compressed_wire_info = nullptr;
};

// The view: the table of virtual operations, then the three fields.
static_assert(sizeof(DSPF_NET) == 32);
