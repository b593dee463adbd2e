// The unified device model of a device: its modules (cell types), each with
// a name and traits.
//
//     const UDM_DB* udm = device.get_udm_db();         // null: no model
//     for (const UDM_MODULE& m : udm->iter_modules(false))
//         if (m.has_trait(UDM_MODULE_TRAIT_CELL_TYPE)) names.push_back(m.get_name(UDM_NAME_STYLE{}));
//
// The synthetic database gives one fixed model to the devices carrying device
// trait 44 (DEV_DEVICE_TRAIT_UDM); its modules are listed in udm_db.cpp.
// Models are immutable and shared; everything here is thread-safe.
#pragma once

#include "platform/dev/dev_fwd.h"

#include <cstdint>
#include <string>
#include <vector>

// Module traits (the suite's numbers). 1: the module is a cell type.
enum UDM_MODULE_TRAIT_ENUM : int { UDM_MODULE_TRAIT_CELL_TYPE = 1 };

// How a module's name is written: seven switches (all off: the plain name)
// and the hierarchy and scope separators.
struct UDM_NAME_STYLE {
    bool m_switches[7] = {false, false, false, false, false, false, false};
    char m_hierarchy_separator = '/';
    char m_scope_separator = ':';
};

class UDM_MODULE {
  public:
    UDM_MODULE(std::string name, std::uint64_t traits) : m_name(std::move(name)), m_traits(traits) {}
    bool has_trait(int trait) const { return trait >= 0 && trait < 64 && (m_traits >> trait & 1u) != 0; }
    // The synthetic modules are top-level: every style writes the plain name.
    std::string get_name(const UDM_NAME_STYLE& style) const;

  private:
    std::string m_name;
    std::uint64_t m_traits;
};

class UDM_DB {
  public:
    explicit UDM_DB(std::vector<UDM_MODULE> modules) : m_modules(std::move(modules)) {}
    // The modules in model order; `include_hidden` adds nothing here.
    const std::vector<UDM_MODULE>& iter_modules(bool include_hidden) const;

  private:
    std::vector<UDM_MODULE> m_modules;
};

// The model of a device; null when the device carries no device trait 44.
const UDM_DB* udm_get_device_model(DEV_DEVICE_ENUM device);
