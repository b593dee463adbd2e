// CDB_CHIP_DB_ENTRY_WRAPPER: the handle by which the configuration-translation
// core passes a design's chip entry to its modules. It does not own the entry.
//
//     CDB_CHIP_DB_ENTRY entry("top", "SYN_J300_C1");
//     CDB_CHIP_DB_ENTRY_WRAPPER wrapper(&entry);
//     wrapper->get_part_enum();
#pragma once

#include "platform/khd/cdb_chip_db_entry.h"

class CDB_CHIP_DB_ENTRY_WRAPPER {
  public:
    explicit CDB_CHIP_DB_ENTRY_WRAPPER(CDB_CHIP_DB_ENTRY* entry) : m_entry(entry) {}

    CDB_CHIP_DB_ENTRY* get_chip_db_entry() const { return m_entry; }
    CDB_CHIP_DB_ENTRY* operator->() const { return m_entry; }

  private:
    CDB_CHIP_DB_ENTRY* m_entry;
};
