// The compiler proxy of the debug command: the open project's chip entry and
// the current device with its die information, fetched once and cached.
//
//     ASMDBG_COMPILER_PROXY* proxy = ASMDBG_COMPILER_PROXY::get_instance();
//     const DEV_DEVICE* device = proxy->get_device();      // the current device
//     DEV_DIE_INFO* die = proxy->get_die_info();
//
// The proxy borrows all three: the chip entry belongs to the design database
// and the die information to the device. It is made on first use (not
// under a lock) and never destroyed while the process runs.
#pragma once

#include <string>

class CDB_CHIP_DB_ENTRY;
class DEV_DEVICE;
class DEV_DIE_INFO;

class ASMDBG_COMPILER_PROXY {
  public:
    static ASMDBG_COMPILER_PROXY* get_instance();
    ~ASMDBG_COMPILER_PROXY();
    ASMDBG_COMPILER_PROXY(ASMDBG_COMPILER_PROXY const&) = delete;
    ASMDBG_COMPILER_PROXY& operator=(ASMDBG_COMPILER_PROXY const&) = delete;

    // The current device, fetched on the first call (null when none is current).
    const DEV_DEVICE* get_device();
    // The device's die information, fetched on the first call.
    DEV_DIE_INFO* get_die_info();
    // A copy of the chip's name; the chip entry and its chip must be there.
    std::string get_project_name() const;
    // Whether the current compiler namespace reached compile status 4.
    bool bcm_data_available() const;

    CDB_CHIP_DB_ENTRY* get_chip() const { return m_chip; }
    void set_chip(CDB_CHIP_DB_ENTRY* chip) { m_chip = chip; }
    // Forgets the borrowed chip entry and die information (unload).
    void clear_chip_and_die_info() {
        m_chip = nullptr;
        m_die_info = nullptr;
    }

  private:
    ASMDBG_COMPILER_PROXY() = default;

    CDB_CHIP_DB_ENTRY* m_chip = nullptr;
    const DEV_DEVICE* m_device = nullptr;
    DEV_DIE_INFO* m_die_info = nullptr;
};
