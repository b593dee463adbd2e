// The translation core's test utilities (see u2b2_test_utils.h).
#include "platform/u2b2/u2b2_test_utils.h"

#include <stdexcept>
#include <string>

#include "platform/cmp/cmp_facade.h"
#include "platform/dev/dev_family_manager.h"
#include "platform/dev/dstr.h"
#include "platform/khd/cdb_chip_db_entry.h"

U2B2_TEST_UTILS::U2B2_TEST_UTILS() = default;

U2B2_TEST_UTILS::~U2B2_TEST_UTILS() { destroy_fitter_environment(); }

CDB_CHIP_DB_ENTRY* U2B2_TEST_UTILS::create_fitter_environment(CMP_FACADE* facade) {
    // Runs before the checks, so a call that throws leaves no environment at all, not the previous
    // one.
    destroy_fitter_environment();
    if (facade == nullptr) throw std::invalid_argument("No compiler facade for the fitter environment");
    DEV_PART_ENUM const part = facade->get_part();
    if (!dstr_is_valid_dev_part_enum(part)) {
        throw std::invalid_argument("The compiler facade has no valid part: " + std::to_string(static_cast<int>(part)));
    }
    m_chip = std::make_unique<CDB_CHIP_DB_ENTRY>("top", dstr_get_part_string(part));
    m_chip->set_part_enum(part);
    m_chip->set_user_family_enum(facade->get_device_family());
    m_chip->set_base_family_enum(facade->get_device_family());
    m_facade = facade;
    m_facade->set_chip_entry(m_chip.get());
    return m_chip.get();
}

void U2B2_TEST_UTILS::destroy_fitter_environment() {
    // The facade is cleared only while it still holds this chip entry; an entry that someone else
    // set since stays. This has to precede m_chip.reset(), or the facade would be left pointing at
    // a destroyed entry.
    if (m_facade != nullptr && m_facade->get_chip_entry() == m_chip.get()) m_facade->set_chip_entry(nullptr);
    m_facade = nullptr;
    m_chip.reset();
}
