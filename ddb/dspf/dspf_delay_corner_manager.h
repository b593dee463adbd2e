// The delay corner manager's stored data: the maps from the suite's timing
// corners (Velmora corner strings) to extraction corners, scale-factor and
// sigma-factor ids, and the factors themselves, per data mode and element
// kind. Its corner lookups follow with the delay corner; here are its
// stored form and the load-time state of its unit.
//
// `dspf_trd_corner_manager_mutex` is re-entrant (platform/thr/thr.h) and
// guards the process-wide manager, its device and its cache of loaded tables.
#pragma once

#include <string>

#include "ddb/dspf/dspf_delay_scale_factor.h"
#include "ddb/dspf/dspf_sigma_factor.h"
#include "ktl/ktl_hash_lite_sys.h"
#include "platform/dev/dev_fwd.h"
#include "platform/pdb/pdb_fwd.h"
#include "platform/pdb/pdb_object.h"
#include "platform/thr/thr_fwd.h"

extern THR_MUTEX* const dspf_trd_corner_manager_mutex;
// "dspf_override_cct_corner", read once when the library is loaded.
bool dspf_override_cct_corner();

class DSPF_DELAY_CORNER_MANAGER : public PDB_OBJECT {
  public:
    template <class V>
    using BY_NAME = KTL_HASH_LITE<std::string, V>;
    template <class V>
    using BY_KIND = KTL_HASH_LITE<DEV_ELEMENT_ENUM, V>;

    void operator<<(PDB_SEGMENT_TEMPLATE<PDB_DDB_SEG_BASE>& segment);
    static const PDB_CLASS_THUNK<DSPF_DELAY_CORNER_MANAGER> s_thunk;

    BY_NAME<BY_NAME<std::string>> m_velmora_corner_to_ice_corners;
    BY_NAME<BY_NAME<std::string>> m_velmora_corner_to_scale_factor_ids;
    BY_NAME<BY_NAME<BY_KIND<std::string>>> m_velmora_corner_to_scale_factor_ids_by_dev_elem;
    BY_NAME<BY_NAME<std::string>> m_velmora_corner_to_sigma_factor_ids;
    BY_NAME<DSPF_DELAY_SCALE_FACTOR> m_scale_factors;
    BY_NAME<BY_NAME<DSPF_DELAY_SCALE_FACTOR>> m_velmora_corner_to_scale_factors;
    BY_NAME<BY_NAME<BY_KIND<DSPF_DELAY_SCALE_FACTOR>>> m_velmora_corner_to_scale_factors_by_dev_elem;
    BY_NAME<DSPF_SIGMA_FACTOR> m_sigma_factors;
    BY_NAME<BY_NAME<DSPF_SIGMA_FACTOR>> m_velmora_corner_to_sigma_factors;
    BY_NAME<TRD_SCALE_CLASS> m_scale_factor_id_to_class;
    BY_NAME<DEV_ELEMENT_ENUM> m_scale_factor_id_to_dev_elem;
    BY_NAME<TRD_SIGMA_CLASS> m_sigma_factor_id_to_class;
};
