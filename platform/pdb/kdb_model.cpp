// Project-database models: paths and the model base.
#include "platform/pdb/kdb_model.h"

#include "platform/msg/msg_internal_error.h"
#include "platform/pdb/pdb_thunk.h"

namespace {

constexpr const char* KDB_UNIT = "pdb/kdb_model";

// A single decimal digit, or two or more of which the first is not 0.
bool kdb_is_numeric_model_name(const std::string& name) {
    if (name.empty()) return false;
    for (char c : name) {
        if (c < '0' || c > '9') return false;
    }
    return name.size() == 1 || name[0] != '0';
}

}  // namespace

const PDB_CLASS_THUNK<KDB_PATH> KDB_PATH::s_thunk(&KDB_PATH::s_thunk, 0x4B444250u, false, false, typeid(KDB_PATH),
                                                  sizeof(KDB_PATH), "PDB", KDB_UNIT, __LINE__);
const PDB_CLASS_THUNK<KDB_MODEL_HEADER> KDB_MODEL_HEADER::s_thunk(&KDB_MODEL_HEADER::s_thunk, 0x4B444248u, false, false,
                                                                  typeid(KDB_MODEL_HEADER), sizeof(KDB_MODEL_HEADER),
                                                                  "PDB", KDB_UNIT, __LINE__);
const PDB_CLASS_THUNK<KDB_MODEL> KDB_MODEL::s_thunk(&KDB_MODEL::s_thunk, 0x4B44424Du, false, true, typeid(KDB_MODEL),
                                                    sizeof(KDB_MODEL), "PDB", KDB_UNIT, __LINE__);

const std::string& KDB_PATH::get_element(unsigned index) const {
    static const std::string s_empty;
    return index < m_elements.size() ? m_elements[index] : s_empty;
}

void KDB_PATH::set_element(unsigned index, std::string value) {
    if (index == MODEL_NAME_ELEMENT && kdb_is_numeric_model_name(value)) {
        MSG_INTERNAL_ERROR::report("Cannot have numeric model: \"" + value + "\"", "PDB", KDB_UNIT, __LINE__);
    }
    if (index >= m_elements.size()) m_elements.resize(static_cast<std::size_t>(index) + 1);
    m_text_length = m_text_length - m_elements[index].size() + value.size();
    m_elements[index] = std::move(value);
}

void KDB_PATH::clear_right_of(unsigned name_space) {
    for (std::size_t i = std::size_t(name_space) + 1; i < m_elements.size(); ++i) {
        m_text_length -= m_elements[i].size();
        m_elements[i].clear();
    }
}

void KDB_PATH::recount() {
    m_text_length = NAMESPACE_COUNT - 1;
    for (std::string const& element : m_elements) m_text_length += element.size();
}

KDB_MODEL::~KDB_MODEL() = default;

void KDB_PATH::operator<<(PDB_BASE_SEGMENT& segment) {
    segment.begin_object(s_thunk, this);
    PDB_XFR_MEMBER(segment, m_elements);
    segment.end_object();
    recount();
}

void KDB_MODEL_HEADER::operator<<(PDB_BASE_SEGMENT& segment) {
    segment.begin_object(s_thunk, this);
    PDB_XFR_MEMBER(segment, m_path);
    PDB_XFR_MEMBER(segment, m_type);
    PDB_XFR_MEMBER(segment, m_signature);
    PDB_XFR_MEMBER(segment, m_read_only);
    segment.end_object();
}

void KDB_MODEL::serialize(PDB_SEGMENT& segment) { *this << segment; }

const PDB_VIRTUAL_THUNK_INFO* KDB_MODEL::pdb_thunk_info() const { return &s_thunk; }

void KDB_MODEL::operator<<(PDB_BASE_SEGMENT& segment) {
    segment.begin_object(s_thunk, this);
    PDB_XFR_MEMBER(segment, m_header);
    segment.end_object();
}
