/*
 * Fills one set of operating conditions from either of two sources, the loaded design's chip entry
 * or the project's assignments. The two readers are independent, and the caller picks their order;
 * the later success replaces all three values.
 */
#include "platform/cut/cut_operating_conditions.h"

#include "platform/dev/dev_operating_conditions.h"
#include "platform/khd/cdb_chip_db_entry.h"

bool CUT_OPERATING_CONDITIONS::read_operating_conditions_from_chip_entry() {
    if (m_facade == nullptr) return false;
    CDB_DB_ENTRIES* entries = CDB_CMP_ENTRY::get_db_entries(m_facade->get_cap_instance());
    CDB_CHIP_DB_ENTRY* chip = entries != nullptr ? entries->get_chip_db_entry() : nullptr;
    if (chip == nullptr) return false;
    // Read into locals first, so that a failed read can't leave the members half changed.
    int voltage = 0, temperature = 0, grade = 0;
    if (!chip->get_operating_conditions(&voltage, &temperature, &grade)) return false;
    m_voltage_mv = voltage;
    m_temperature = temperature;
    m_temperature_grade = grade;
    return true;
}

bool CUT_OPERATING_CONDITIONS::read_and_verify_operating_conditions_from_acf(bool) {
    const CMP_OPERATING_CONDITIONS* assigned =
        m_facade != nullptr ? m_facade->get_assigned_operating_conditions() : nullptr;
    if (assigned == nullptr) return false;
    // The voltage is checked before any member is written.
    if (DEV_OPERATING_CONDITIONS().voltage_mv_to_enum(assigned->m_voltage_mv) == DEV_VOLTAGE_INVALID) {
        return false;
    }
    m_voltage_mv = assigned->m_voltage_mv;
    m_temperature = assigned->m_temperature;
    m_temperature_grade = assigned->m_temperature_grade;
    return true;
}
