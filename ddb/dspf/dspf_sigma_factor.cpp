// The sigma factor of a routing delay and its classes.
#include "ddb/dspf/dspf_sigma_factor.h"

#include "ddb/dspf/dspf_check.h"
#include "platform/mem/mem_initializer.h"
#include "platform/pdb/pdb_segment.h"
#include "platform/pdb/pdb_thunk.h"
#include "platform/zoltra/zoltra_fmt.h"

#define DSPF_SOURCE_UNIT "ddb/dspf/dspf_sigma_factor"

namespace {
MEM_INITIALIZER s_mem_initializer("DSPF");
}  // namespace

TRD_SIGMA_CLASS get_sigma_class_from_string(const std::string& text) {
    // The whole text must match, case included, so "random" or "RANDOM " falls through to the
    // failure below.
    if (text == "RANDOM") return TRD_SIGMA_CLASS_RANDOM;
    if (text == "SPATIAL") return TRD_SIGMA_CLASS_SPATIAL;
    DSPF_FAIL(ZOLTRA::fmt_sprintf("Invalid sigma class %s", text.c_str()));
}

void DSPF_SIGMA_FACTOR::operator<<(PDB_SEGMENT_TEMPLATE<PDB_DDB_SEG_BASE>& segment) {
    segment.begin_object(s_thunk, this);
    // Sigma is transferred before the number of sigmas, both between begin_object and end_object;
    // a field added to the class needs its own transfer here.
    PDB_XFR_MEMBER(segment, m_sigma);
    PDB_XFR_MEMBER(segment, m_num_sigma);
    segment.end_object();
}
