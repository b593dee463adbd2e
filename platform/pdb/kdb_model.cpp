// Project-database models: paths and the model base.
#include "platform/pdb/kdb_model.h"

#include "platform/msg/msg_internal_error.h"

const std::string& KDB_PATH::get_element(unsigned index) const {
    static const std::string s_empty;
    return index < m_elements.size() ? m_elements[index] : s_empty;
}

void KDB_PATH::set_element(unsigned index, std::string value) {
    if (index >= m_elements.size()) m_elements.resize(static_cast<std::size_t>(index) + 1);
    m_elements[index] = std::move(value);
}

KDB_MODEL::~KDB_MODEL() = default;

void KDB_MODEL::serialize(PDB_SEGMENT&) {
    MSG_INTERNAL_ERROR::report("Project-database models cannot be stored or loaded: no archive service", "PDB",
                               "pdb/kdb_model", __LINE__);
}

const PDB_VIRTUAL_THUNK_INFO* KDB_MODEL::pdb_thunk_info() const {
    MSG_INTERNAL_ERROR::report("KDB_MODEL has no persistence entry: no archive service", "PDB", "pdb/kdb_model",
                               __LINE__);
}
