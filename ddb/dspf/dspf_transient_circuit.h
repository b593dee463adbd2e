// The build-time form of one extracted circuit, as an extraction front end
// hands it to the circuit-database builder (DSPF_WIRE_INFO::add_dspf_circuit,
// ddb/dspf/dspf_wire_info.h).
//
// Model
// -----
// A `DSPF_TRANSIENT_CIRCUIT` is an ordinary heap object. It names the
// circuit (the routing element's gid for a wire's main circuit, the
// internal-buffer gid for a circuit behind an internal buffer), its drivers
// in order, the RC data it uses (an index that add_dspf_rc_data returned)
// and two tables of loads:
//   - `m_fanouts_hash`: fanout gid -> the load records of that gid, used in
//     the order they were added (one gid may be reached more than once);
//   - `m_internal_loads_hash`: internal-buffer gid -> its one load record.
// The builder consumes every record exactly once: a fanout record passes
// from unused to used, an internal load from unprocessed to processed; the
// builder then checks that nothing was left. Both tables allocate nothing
// until their first insertion, so a circuit without internal loads costs no
// internal-load table.
//
//     DSPF_TRANSIENT_CIRCUIT circuit;
//     circuit.m_gid = wire_gid;
//     circuit.m_drivers.push_back({0, 7, 0});
//     circuit.add_fanout(load_gid, 2, 5, DSPF_SRAM_INDICES(1, 2));
//     circuit.m_rc_data_index = root->add_dspf_rc_data(builder, rc_data);
//
// A record belongs to one builder thread. Asking for the records of a gid
// that has none is an internal error (module "DSPF").
#pragma once

#include <cstdint>
#include <vector>

#include "ddb/dspf/dspf_net_sys.h"
#include "ktl/ktl_hash_lite_sys.h"

class DSPF_TRANSIENT_CIRCUIT {
  public:
    struct DRIVER {
        std::int16_t m_circuit_node;
        std::int16_t m_switch_model;
        std::int16_t m_unused;  // carried for the front end; the database ignores it
    };
    struct FANOUT_INFO {
        std::int16_t m_circuit_node;
        std::int16_t m_switch_model;
        DSPF_SRAM_INDICES m_sram_indices;
        bool m_used = false;
    };
    struct INTERNAL_LOAD_INFO {
        std::int16_t m_circuit_node;
        std::int16_t m_switch_model;
        std::uint32_t m_unused = 0xFFFFFFFFu;
        bool m_processed = false;
    };

    void add_fanout(unsigned fanout_gid, short circuit_node, short switch_model, DSPF_SRAM_INDICES sram_indices);
    unsigned get_total_num_fanouts() const;
    // Whether the gid has a load record not yet used.
    bool fanout_info_exists(unsigned fanout_gid) const;
    std::vector<FANOUT_INFO>& get_fanout_info(unsigned fanout_gid);

    void add_internal_load(unsigned internal_load_gid, short circuit_node, short switch_model);
    // Whether the gid's internal load exists and was processed.
    bool internal_load_info_exists(unsigned internal_load_gid) const;
    INTERNAL_LOAD_INFO& get_internal_load_info(unsigned internal_load_gid);

    std::uint32_t m_gid = 0;
    std::vector<DRIVER> m_drivers;
    KTL_HASH_LITE<unsigned, std::vector<FANOUT_INFO>> m_fanouts_hash;
    KTL_HASH_LITE<unsigned, INTERNAL_LOAD_INFO> m_internal_loads_hash;
    std::uint32_t m_rc_data_index = 0;
    std::uint32_t m_sram_indices_index = 0xFFFFFFFFu;
};
