// Pin and routing back-annotation of design_db_tool: copies results of the
// last fit back into the project's settings as assignments.
//
// The demotion type says how much is copied ("pin_device", "io", "lc",
// "routing"; "routing" also writes a routing-constraints file through the
// routing-constraints library found by name). The work is the assignment
// library's (asl_*); this unit decides what is asked of it and what the user
// is told, then stores the settings under the settings manager's write lock.
//
//     // the framework's execute step, for --back_annotate=pin_device:
//     KATM_FRAMEWORK::instance()->execute_pin_backannotation_pro(facade);
//     // one back-annotation:
//     katm_back_annotate(facade, "routing", "top.rcf", false);   // writes <project>/top.rcf
//
// Only "pin_device" is carried out unless the setting
// `pro_allow_all_back_annotation` is on.
#pragma once

#include <string>

class CMP_FACADE;

// One back-annotation of `demotion_type` (any case); `rcf_file` names the
// routing-constraints file ("" for the library's default). True when the
// assignments were back-annotated.
bool katm_back_annotate(CMP_FACADE* facade, std::string const& demotion_type, std::string const& rcf_file,
                        bool write_rcf_for_vkm);
