// The fake fitter environment (see kcu_fake_fitter_environment.h).
#include "platform/fac/kcu_fake_fitter_environment.h"

#include <memory>
#include <stdexcept>

#include "platform/cmp/cmp_facade.h"
#include "platform/dev/dmgr_utility.h"

namespace {
// Holds the one environment for the three functions below; an empty pointer means none exists.
std::unique_ptr<CMP_FACADE>& kcu_fake_facade() {
    static std::unique_ptr<CMP_FACADE> s_facade;
    return s_facade;
}
}  // namespace

CMP_FACADE* kcu_create_fake_fitter_environment(std::string const& part_name) {
    // Goes before the part lookup, so a throw leaves no environment. Pointers returned by an
    // earlier call dangle from here on.
    kcu_fake_facade().reset();
    DEV_PART_MANAGER const parts;
    DEV_PART_ENUM const part = parts.get_part_enum_by_string(part_name);
    if (part == DEV_PART_INVALID) throw std::invalid_argument("Unknown part: " + part_name);
    auto facade = std::make_unique<CMP_FACADE>("", "fake_fitter", "fake_fitter");
    facade->set_part(part);
    facade->set_device_family(parts.get_family_of(part));
    // Stored only once part and family are set: an exception before this leaves the slot empty.
    kcu_fake_facade() = std::move(facade);
    return kcu_fake_facade().get();
}

void kcu_destroy_fake_fitter_environment() { kcu_fake_facade().reset(); }

CMP_FACADE* kcu_get_fake_fitter_facade() { return kcu_fake_facade().get(); }
