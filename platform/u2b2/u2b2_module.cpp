// The module framework stand-in (see u2b2_module.h).
#include "platform/u2b2/u2b2_module.h"

#include <algorithm>
#include <utility>

namespace {
// Holds the framework's process-wide state behind accessor functions: registrars, modules by BCM
// type, the atom cache and the RPI settings. Registrars enter and leave their list by construction
// and destruction, while modules enter their map through create. Nothing here takes a lock.
std::vector<U2B2_MODULE_REGISTRAR*>& registrars() {
    static std::vector<U2B2_MODULE_REGISTRAR*> s_registrars;
    return s_registrars;
}
std::map<KSYM, std::unique_ptr<U2B2_MODULE>>& modules() {
    static std::map<KSYM, std::unique_ptr<U2B2_MODULE>> s_modules;
    return s_modules;
}
std::shared_ptr<U2B2_ATOM_CACHE>& atom_cache() {
    static std::shared_ptr<U2B2_ATOM_CACHE> s_cache;
    return s_cache;
}
}  // namespace

U2B2_MODULE* U2B2_MODULE::create(KSYM bcm_type, U2B2_TRANSLATOR_MODULE* translator,
                                 U2B2_CONFIG_CREATOR_MODULE* creator) {
    std::unique_ptr<U2B2_MODULE> module(new U2B2_MODULE());
    module->m_bcm_type = bcm_type;
    module->m_translator.reset(translator);
    module->m_creator.reset(creator);
    // Taken before the move below, which leaves the local pointer null.
    U2B2_MODULE* made = module.get();
    // A second module of the same type replaces the first and deletes it with its translator and
    // creator, so earlier pointers to them become invalid.
    modules()[bcm_type] = std::move(module);
    return made;
}

const std::map<KSYM, std::unique_ptr<U2B2_MODULE>>& U2B2_MODULE::get_modules() { return modules(); }

// The list is fully built within this constructor, so it outlives a static registrar, whose
// destructor still has to erase from it.
U2B2_MODULE_REGISTRAR::U2B2_MODULE_REGISTRAR() { registrars().push_back(this); }

U2B2_MODULE_REGISTRAR::~U2B2_MODULE_REGISTRAR() {
    std::vector<U2B2_MODULE_REGISTRAR*>& all = registrars();
    all.erase(std::remove(all.begin(), all.end(), this), all.end());
}

const std::vector<U2B2_MODULE_REGISTRAR*>& U2B2_MODULE_REGISTRAR::get_registrars() { return registrars(); }

std::shared_ptr<U2B2_ATOM_CACHE> u2b2_get_atom_cache() { return atom_cache(); }

void u2b2_set_atom_cache(std::shared_ptr<U2B2_ATOM_CACHE> cache) { atom_cache() = std::move(cache); }

namespace {
std::map<const DBCM_CHIP*, std::map<std::int64_t, bool>>& rpi_settings() {
    static auto* const s_settings = new std::map<const DBCM_CHIP*, std::map<std::int64_t, bool>>;  // never destroyed
    return *s_settings;
}
}  // namespace

void U2B2_CONFIG_CREATOR_MODULE::set_rpi_for_bcm_port(bool invert, std::int64_t block_port, DBCM_CHIP* chip, bool) {
    rpi_settings()[chip][block_port] = invert;
}

const std::map<std::int64_t, bool>& U2B2_CONFIG_CREATOR_MODULE::get_rpi_settings(const DBCM_CHIP* chip) {
    // An unknown chip gains an empty map here, so there is always something to refer to; the
    // reference holds until clear_rpi_settings.
    return rpi_settings()[chip];
}

void U2B2_CONFIG_CREATOR_MODULE::clear_rpi_settings() { rpi_settings().clear(); }
