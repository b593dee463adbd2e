// The delay corner manager's stored form and its unit's load-time state:
// the corner-manager mutex and the flag of "dspf_override_cct_corner".
#include "ddb/dspf/dspf_delay_corner_manager.h"

#include "platform/cfg/cfg.h"
#include "platform/mem/mem_initializer.h"
#include "platform/pdb/pdb_errc.h"
#include "platform/pdb/pdb_stl.h"
#include "platform/pdb/pdb_thunk.h"
#include "platform/thr/thr.h"

namespace {

MEM_INITIALIZER s_mem_initializer("DSPF");
const bool s_override_cct_corner = cfg_is_on("dspf_override_cct_corner", false);

struct MUTEX_OWNER {
    THR_MUTEX* const m_mutex = thr_mutex_create();
    ~MUTEX_OWNER() { thr_mutex_destroy(m_mutex); }
};
MUTEX_OWNER s_corner_manager_mutex;

}  // namespace

THR_MUTEX* const dspf_trd_corner_manager_mutex = s_corner_manager_mutex.m_mutex;

bool dspf_override_cct_corner() { return s_override_cct_corner; }

void DSPF_DELAY_CORNER_MANAGER::operator<<(PDB_SEGMENT_TEMPLATE<PDB_DDB_SEG_BASE>& segment) {
    segment.begin_object(s_thunk, this);
    PDB_XFR_MEMBER(segment, m_velmora_corner_to_ice_corners);
    PDB_XFR_MEMBER(segment, m_velmora_corner_to_scale_factor_ids);
    PDB_XFR_MEMBER(segment, m_velmora_corner_to_scale_factor_ids_by_dev_elem);
    PDB_XFR_MEMBER(segment, m_velmora_corner_to_sigma_factor_ids);
    PDB_XFR_MEMBER(segment, m_scale_factors);
    PDB_XFR_MEMBER(segment, m_velmora_corner_to_scale_factors);
    PDB_XFR_MEMBER(segment, m_velmora_corner_to_scale_factors_by_dev_elem);
    PDB_XFR_MEMBER(segment, m_sigma_factors);
    PDB_XFR_MEMBER(segment, m_velmora_corner_to_sigma_factors);
    PDB_XFR_MEMBER(segment, m_scale_factor_id_to_class);
    PDB_XFR_MEMBER(segment, m_scale_factor_id_to_dev_elem);
    PDB_XFR_MEMBER(segment, m_sigma_factor_id_to_class);
    segment.end_object();
}
