// Per-netlist synthesis information, owned by its netlist.
//
// The netlist only resets the atom-set status byte whenever an atom is added
// or removed; the rest of the record (maximum-fanout map, attributes,
// register sets, partition data and the flag manager) is filled by synthesis
// preparation.
#pragma once

#include <cstdint>

#include "db/cdb_atom/cdb_atom_fwd.h"

class CDB_ATOM_NETLIST_SYNTH_INFO {
  public:
    CDB_ATOM_NETLIST_SYNTH_INFO(CDB_ATOM_NETLIST* netlist, bool is_partition, int partition_id,
                                int debug_counter_start_at)
        : m_netlist(netlist),
          m_is_partition(is_partition),
          m_partition_id(partition_id),
          m_debug_counter_start_at(debug_counter_start_at) {}
    CDB_ATOM_NETLIST_SYNTH_INFO(const CDB_ATOM_NETLIST_SYNTH_INFO&) = delete;
    CDB_ATOM_NETLIST_SYNTH_INFO& operator=(const CDB_ATOM_NETLIST_SYNTH_INFO&) = delete;

    CDB_ATOM_NETLIST* get_netlist() const { return m_netlist; }
    bool is_partition() const { return m_is_partition; }
    int get_partition_id() const { return m_partition_id; }
    int get_debug_counter_start_at() const { return m_debug_counter_start_at; }

    // 0 whenever the netlist's atom set changed.
    std::uint8_t get_atom_set_status() const { return m_atom_set_status; }
    void set_atom_set_status(std::uint8_t status) { m_atom_set_status = status; }

  private:
    CDB_ATOM_NETLIST* m_netlist;
    bool m_is_partition;
    int m_partition_id;
    int m_debug_counter_start_at;
    std::uint8_t m_atom_set_status = 0;
};
