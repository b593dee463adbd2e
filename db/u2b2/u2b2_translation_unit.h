// U2B2_TRANSLATION_UNIT: the read-only view a translator gets of one piece
// of work.
//
// A unit of a configuration views that node's own atoms and BLC
// routing-element ids (not those of its descendants), its intent instance
// and the instance's type. A unit of unplaced atoms has no configuration and
// views the atom set that the manager keeps for one layer (1 or more).
//
//     U2B2_TRANSLATION_UNIT unit(config, 0, nullptr);
//     for (auto it = unit.begin_atoms(); it != unit.end_atoms(); ++it) translate(*it);  // ascending ids
//     if (unit.has_blc_re_ids())
//         for (auto it = unit.begin_blc_re_ids(); it != unit.end_blc_re_ids(); ++it) route(*it);
//
// The unit owns nothing: the configuration and the manager outlive it. It
// reads them without locking, from any thread, while nobody changes the
// configuration or the layer set. A layer at or beyond the manager's number
// of layers fails inside the manager (get_atoms_on_layer).
#pragma once

#include <cstdint>
#include <unordered_set>

#include "db/u2b2/u2b2_fwd.h"
#include "ktl/ktl_int_set.h"
#include "platform/ksym/ksym.h"

class U2B2_TRANSLATION_UNIT {
  public:
    using ATOM_ITERATOR = U2B2_ATOM_SET::const_iterator;
    using BLC_RE_ID_ITERATOR = std::unordered_set<int>::const_iterator;

    U2B2_TRANSLATION_UNIT(U2B2_CONFIG* config, int layer, const U2B2_CFG_DB_MANAGER* manager)
        : m_config(config), m_manager(manager), m_layer(layer) {}

    // A configuration, or a layer of 1 or more with a manager.
    bool is_valid() const { return m_config != nullptr || (m_layer >= 1 && m_manager != nullptr); }
    U2B2_CONFIG* get_config() const { return m_config; }
    // The configuration's instance; -1 for a unit of unplaced atoms.
    std::int32_t get_instance_id() const;
    // The type of the configuration's intent instance (a unit of a configuration only).
    KSYM_SCOPED_SYMBOL<BCM_NAMESPACE> get_type() const;

    bool has_atom(unsigned atom_id) const;
    bool has_atoms() const;
    ATOM_ITERATOR begin_atoms() const { return atoms().begin(); }
    ATOM_ITERATOR end_atoms() const { return atoms().end(); }

    bool has_blc_re_id(int id) const;
    bool has_blc_re_ids() const;
    // Internal errors for a unit of unplaced atoms: ask has_blc_re_ids first.
    BLC_RE_ID_ITERATOR begin_blc_re_ids() const;
    BLC_RE_ID_ITERATOR end_blc_re_ids() const;

  private:
    // The viewed atom set: the configuration's, else the layer's (an empty
    // set when the manager keeps none for the layer).
    const U2B2_ATOM_SET& atoms() const;
    const U2B2_ATOM_SET* layer_atoms() const;

    U2B2_CONFIG* m_config;
    const U2B2_CFG_DB_MANAGER* m_manager;
    std::int32_t m_layer;
};
