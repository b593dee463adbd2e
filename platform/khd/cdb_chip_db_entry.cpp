#include "platform/khd/cdb_chip_db_entry.h"

#include "platform/dev/dmgr_utility.h"

CDB_CHIP_DB_ENTRY::CDB_CHIP_DB_ENTRY(std::string chip_name, std::string device_name)
    : m_device_name(std::move(device_name)) {
    DEV_PART_MANAGER const parts;
    DEV_PART_ENUM const part = parts.get_part_enum_by_string(m_device_name);
    m_chip = std::make_unique<HDB_CHIP>(std::move(chip_name), parts.get_device_of(part));
    m_part = part;
}

CDB_CHIP_DB_ENTRY::~CDB_CHIP_DB_ENTRY() = default;
