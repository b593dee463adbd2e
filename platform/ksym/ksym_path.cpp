/*
 * Transfers a symbol path to or from a persistence segment as one object, and renders it as joined
 * text for display.
 */
#include "platform/ksym/ksym_path.h"

#include <typeinfo>

#include "platform/pdb/pdb_segment.h"
#include "platform/pdb/pdb_stl.h"

const PDB_CLASS_THUNK<KSYM_PATH> KSYM_PATH::s_thunk(&KSYM_PATH::s_thunk, KSYM_PATH::s_class_id, false, false,
                                                    typeid(KSYM_PATH), sizeof(KSYM_PATH), "KSYM",
                                                    "platform/ksym/ksym_path", __LINE__);

void KSYM_PATH::operator<<(PDB_SEGMENT_TEMPLATE<PDB_ANY_SEG_BASE>& segment) {
    segment.begin_object(s_thunk, this);
    PDB_XFR_MEMBER(segment, m_elements);
    segment.end_object();
}

std::string KSYM_PATH::to_string(const char* separator, bool leading_separator) const {
    std::string text;
    // Returns before the leading separator is added, so an empty path gives "" and not "/".
    if (m_elements.empty()) return text;
    text.reserve(256);
    if (leading_separator) text += separator;
    text += m_elements.front().cname();
    // Each later element brings its own separator: a, b with "/" gives "a/b", or "/a/b" with the
    // leading one.
    for (std::size_t i = 1; i < m_elements.size(); ++i) text.append(separator).append(m_elements[i].cname());
    return text;
}
