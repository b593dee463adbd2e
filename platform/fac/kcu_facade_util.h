// The compiler framework's facade: the running compilation's view of the
// project, as far as the system's libraries use it.
//
// One facade may be current: the one of the compilation that runs. Code that
// needs a project setting asks the facade utility for the current facade and
// reads the setting through the facade's option interface (hdb_option.h):
//
//     KCU_FACADE* facade = KCU_FACADE_UTIL::get_instance().get_facade();   // null when none
//     if (facade != nullptr) {
//         const HDB_DERIVED_OPTION<int>* seed = HDB_DERIVED_OPTION<int>::get_single_option(
//             facade->get_option_interface(), ACF_VARIABLE_SYNTHESIS_SEED, true);
//     }
//
// Whoever starts a compilation, or a test, makes a facade current:
//
//     HDB_OPTION_INTERFACE options;
//     options.set_option(ACF_VARIABLE_SYNTHESIS_SEED, 7);
//     KCU_FACADE facade(&options);
//     KCU_FACADE_UTIL::get_instance().set_facade(&facade);   // until reset or facade is destroyed
//
// The facade does not own its option interface; the utility owns no facade.
// Setting and reading the current facade are thread-safe.
#pragma once

#include "platform/hdb/hdb_fwd.h"

class CMP_FACADE;

class KCU_FACADE {
  public:
    explicit KCU_FACADE(HDB_OPTION_INTERFACE* option_interface = nullptr) : m_option_interface(option_interface) {}
    // A current facade that is destroyed stops being current.
    ~KCU_FACADE();
    KCU_FACADE(const KCU_FACADE&) = delete;
    KCU_FACADE& operator=(const KCU_FACADE&) = delete;

    // The project's assignments; null when none.
    HDB_OPTION_INTERFACE* get_option_interface() const { return m_option_interface; }
    void set_option_interface(HDB_OPTION_INTERFACE* option_interface) { m_option_interface = option_interface; }

    // The compilation's compiler facade (its cap instance and design); null when none. Not owned.
    CMP_FACADE* get_cmp_facade() const { return m_cmp_facade; }
    void set_cmp_facade(CMP_FACADE* cmp_facade) { m_cmp_facade = cmp_facade; }

  private:
    HDB_OPTION_INTERFACE* m_option_interface;
    CMP_FACADE* m_cmp_facade = nullptr;
};

class KCU_FACADE_UTIL {
  public:
    // The process's one utility.
    static KCU_FACADE_UTIL& get_instance();

    // The current facade; null when none is current.
    KCU_FACADE* get_facade() const;
    // Makes `facade` (or none) the current facade.
    void set_facade(KCU_FACADE* facade);

    KCU_FACADE_UTIL(const KCU_FACADE_UTIL&) = delete;
    KCU_FACADE_UTIL& operator=(const KCU_FACADE_UTIL&) = delete;

  private:
    KCU_FACADE_UTIL() = default;
};
