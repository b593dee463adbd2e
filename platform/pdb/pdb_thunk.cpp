// The refusals of the abstract entries.
#include "platform/pdb/pdb_thunk.h"

namespace pdb_thunk_detail {

void abstract_refusal(const PDB_THUNK_INFO* thunk, const char* text) {
    if (thunk == nullptr) MSG_INTERNAL_ERROR::report(text, "PDB", "pdb/pdb_thunk", __LINE__);
    MSG_INTERNAL_ERROR::report(text, thunk->get_module(), thunk->get_file(), thunk->get_line());
}

const PDB_THUNK_INFO* other_entry_of_class(const PDB_THUNK_INFO* leaving) {
    for (const PDB_THUNK_INFO* entry : pdb_find_thunks(leaving->get_type_name())) {
        if (entry != leaving && entry->same_class(*leaving)) return entry;
    }
    return nullptr;
}

}  // namespace pdb_thunk_detail
