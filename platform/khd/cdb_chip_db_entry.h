// The chip entry of a compiled design: the target chip (name and device), the
// device name, families and part the design was compiled for, and the
// design's top-level atom netlist.
//
//     CDB_CHIP_DB_ENTRY entry("top", "SYN_J300_C1");     // chip "top", device of part SYN_J300_C1
//     entry.get_chip()->get_device();                   // DEV_DEVICE_SYN_J300
//     entry.set_user_family_enum(DEV_FAMILY_JADEON);
//     entry.get_atom_netlist();                         // the top partition's netlist, or null
//
//     entry.get_part_enum_for_timing();                 // the part timing analysis uses
//     entry.set_operating_conditions(900, 85, 1);        // what the compilation read
//
// The entry owns its chip; it does not own the netlist (the design database's
// top partition does). One thread uses an entry.
#pragma once

#include "platform/dev/dev_fwd.h"
#include "platform/hdb/hdb_namespace.h"

#include <memory>
#include <string>

class CDB_ATOM_NETLIST;
class CDB_RE_ROUTING;

class CDB_CHIP_DB_ENTRY {
  public:
    // The chip's device is the device of the part named `device_name`
    // (DEV_DEVICE_INVALID when the name is no known part).
    CDB_CHIP_DB_ENTRY(std::string chip_name, std::string device_name);
    ~CDB_CHIP_DB_ENTRY();
    CDB_CHIP_DB_ENTRY(CDB_CHIP_DB_ENTRY const&) = delete;
    CDB_CHIP_DB_ENTRY& operator=(CDB_CHIP_DB_ENTRY const&) = delete;

    HDB_CHIP* get_chip() const { return m_chip.get(); }
    // The device (part) name the design was compiled for.
    const std::string& get_device_name() const { return m_device_name; }

    DEV_FAMILY_ENUM get_user_family_enum() const { return m_user_family; }
    void set_user_family_enum(DEV_FAMILY_ENUM family) { m_user_family = family; }
    DEV_FAMILY_ENUM get_base_family_enum() const { return m_base_family; }
    void set_base_family_enum(DEV_FAMILY_ENUM family) { m_base_family = family; }
    DEV_PART_ENUM get_part_enum() const { return m_part; }
    void set_part_enum(DEV_PART_ENUM part) { m_part = part; }
    // The part whose timing the design is analysed with: the part set for
    // timing, else the compiled part.
    DEV_PART_ENUM get_part_enum_for_timing() const {
        return m_timing_part != DEV_PART_INVALID ? m_timing_part : m_part;
    }
    void set_part_enum_for_timing(DEV_PART_ENUM part) { m_timing_part = part; }

    // The operating conditions loaded into the entry (voltage in millivolts,
    // temperature in degrees Celsius, temperature grade); false, outputs
    // unchanged, while none were loaded.
    bool get_operating_conditions(int* voltage_mv, int* temperature, int* temperature_grade) const {
        if (!m_has_operating_conditions) return false;
        *voltage_mv = m_voltage_mv;
        *temperature = m_temperature;
        *temperature_grade = m_temperature_grade;
        return true;
    }
    void set_operating_conditions(int voltage_mv, int temperature, int temperature_grade) {
        m_voltage_mv = voltage_mv;
        m_temperature = temperature;
        m_temperature_grade = temperature_grade;
        m_has_operating_conditions = true;
    }

    CDB_ATOM_NETLIST* get_atom_netlist() const { return m_netlist; }
    void set_atom_netlist(CDB_ATOM_NETLIST* netlist) { m_netlist = netlist; }
    // The design's routing store (not owned), bound again after a read; null
    // while none is loaded.
    CDB_RE_ROUTING* get_routing() const { return m_routing; }
    void set_routing(CDB_RE_ROUTING* routing) { m_routing = routing; }

  private:
    std::unique_ptr<HDB_CHIP> m_chip;
    CDB_RE_ROUTING* m_routing = nullptr;
    std::string m_device_name;
    DEV_FAMILY_ENUM m_user_family = DEV_FAMILY_INVALID;
    DEV_FAMILY_ENUM m_base_family = DEV_FAMILY_INVALID;
    DEV_PART_ENUM m_part = DEV_PART_INVALID;
    DEV_PART_ENUM m_timing_part = DEV_PART_INVALID;
    bool m_has_operating_conditions = false;
    int m_voltage_mv = 0;
    int m_temperature = 0;
    int m_temperature_grade = 0;
    CDB_ATOM_NETLIST* m_netlist = nullptr;
};
