// The translation unit (see u2b2_translation_unit.h).
#include "db/u2b2/u2b2_translation_unit.h"

#include "db/u2b2/u2b2_cfg_db_manager.h"
#include "db/u2b2/u2b2_check.h"
#include "db/u2b2/u2b2_config.h"
#include "platform/dbcm/dbcm_device.h"

// Answers queries about one piece of work by choosing a source on each call: the configuration
// when there is one, otherwise the manager's atom set for the layer. Nothing is cached here, so a
// query sees the source as it stands at that moment. Only the atom queries have this second
// source; the instance type and the BLC routing-element ids come from a configuration alone.
#define U2B2_SOURCE_UNIT "db/u2b2/u2b2_translation_unit"

namespace {
// One shared object, so begin_atoms and end_atoms, which call atoms() separately, get iterators of
// the same set. A local static is also initialized once even when threads race to it.
const U2B2_ATOM_SET& empty_atom_set() {
    static const U2B2_ATOM_SET s_empty;
    return s_empty;
}
}  // namespace

// Null means either no manager or no set for the layer, so callers test the result before use.
const U2B2_ATOM_SET* U2B2_TRANSLATION_UNIT::layer_atoms() const {
    return m_manager != nullptr ? m_manager->get_atoms_on_layer(m_layer) : nullptr;
}

const U2B2_ATOM_SET& U2B2_TRANSLATION_UNIT::atoms() const {
    if (m_config != nullptr) return m_config->get_atoms();
    const U2B2_ATOM_SET* set = layer_atoms();
    return set != nullptr ? *set : empty_atom_set();
}

std::int32_t U2B2_TRANSLATION_UNIT::get_instance_id() const {
    if (m_config != nullptr) return m_config->get_instance_id();
    // A unit of unplaced atoms has no device to find an instance with: an
    // empty layer, and a layer whose lowest atom is located, answer -1 alike
    // (the location is not looked up, so no placement query can fail).
    return -1;
}

// Each pointer is checked before the next step goes through it. The first check also rules out the
// -1 that get_instance_id answers without a configuration.
KSYM_SCOPED_SYMBOL<BCM_NAMESPACE> U2B2_TRANSLATION_UNIT::get_type() const {
    U2B2_CHECK(m_config != nullptr, "m_config != NULL");
    const DBCM_DEVICE* device = m_config->get_dbcm_device();
    U2B2_CHECK(device != nullptr, "device != NULL");
    const DBCM_INTENT_INSTANCE* instance = device->get_intent_instance(get_instance_id());
    U2B2_CHECK(instance != nullptr, "instance != NULL");
    return instance->get_type();
}

bool U2B2_TRANSLATION_UNIT::has_atom(unsigned atom_id) const {
    if (m_config != nullptr) return m_config->has_atom(atom_id);
    const U2B2_ATOM_SET* set = layer_atoms();
    return set != nullptr && set->contains(atom_id);
}

bool U2B2_TRANSLATION_UNIT::has_atoms() const { return !atoms().empty(); }

bool U2B2_TRANSLATION_UNIT::has_blc_re_id(int id) const { return m_config != nullptr && m_config->has_blc_re_id(id); }

// False without a configuration, which is what makes it the guard for the two iterator calls
// below.
bool U2B2_TRANSLATION_UNIT::has_blc_re_ids() const {
    return m_config != nullptr && !m_config->get_blc_re_ids().empty();
}

U2B2_TRANSLATION_UNIT::BLC_RE_ID_ITERATOR U2B2_TRANSLATION_UNIT::begin_blc_re_ids() const {
    if (m_config == nullptr) {
        U2B2_FAIL(
            "This translation unit represents unplaced atoms only. Call has_blc_re_ids before calling "
            "begin_blc_re_ids.");
    }
    return m_config->get_blc_re_ids().begin();
}

U2B2_TRANSLATION_UNIT::BLC_RE_ID_ITERATOR U2B2_TRANSLATION_UNIT::end_blc_re_ids() const {
    if (m_config == nullptr) {
        U2B2_FAIL(
            "This translation unit represents unplaced atoms only. Call has_blc_re_ids before calling "
            "end_blc_re_ids.");
    }
    return m_config->get_blc_re_ids().end();
}
