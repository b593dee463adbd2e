// The translation core's test utilities (stand-in): a fitter environment
// over a compiler facade, that is, the chip entry of a design compiled for
// the facade's part, which the facade holds while the environment lives.
//
//     U2B2_TEST_UTILS utils;
//     CDB_CHIP_DB_ENTRY* chip = utils.create_fitter_environment(facade);
//     chip->get_part_enum();                  // facade->get_part()
//     utils.destroy_fitter_environment();     // the facade holds no chip entry again
//
// The utilities own the chip entry (not its netlist); destroying them
// destroys the environment. A null facade, or one without a valid part, is
// a std::invalid_argument. The facade must outlive the environment.
#pragma once

#include <memory>

class CDB_CHIP_DB_ENTRY;
class CMP_FACADE;

class U2B2_TEST_UTILS {
  public:
    U2B2_TEST_UTILS();
    ~U2B2_TEST_UTILS();
    U2B2_TEST_UTILS(U2B2_TEST_UTILS const&) = delete;
    U2B2_TEST_UTILS& operator=(U2B2_TEST_UTILS const&) = delete;

    // The chip entry "top" for the facade's part (replacing an environment
    // made before).
    CDB_CHIP_DB_ENTRY* create_fitter_environment(CMP_FACADE* facade);
    // Destroys the chip entry; none is no error.
    void destroy_fitter_environment();

  private:
    CMP_FACADE* m_facade = nullptr;
    std::unique_ptr<CDB_CHIP_DB_ENTRY> m_chip;
};
