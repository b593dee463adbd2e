// KSYM_PATH: a path of symbols (hierarchy levels, scopes), stored as a list
// of symbols each transferred by the symbol service.
//
//     KSYM_PATH path;
//     path.m_elements.push_back(KSYM::use(KSYM::use_namespace("BCM"), "lab"));
//     path.to_string("/", true);                                    // "/lab"
//
// Its persistence entry has class id 0x9968c9d1 in every library that
// registers it; the service's own entry is KSYM_PATH::s_thunk.
#pragma once

#include "platform/ksym/ksym.h"
#include "platform/pdb/pdb_fwd.h"
#include "platform/pdb/pdb_thunk.h"

#include <cstdint>
#include <string>
#include <vector>

class KSYM_PATH {
  public:
    static constexpr std::uint32_t s_class_id = 0x9968c9d1u;

    std::vector<KSYM> m_elements;

    bool operator==(const KSYM_PATH&) const = default;
    // The elements' texts joined by `separator`, with a leading separator when
    // asked; an empty path gives the empty text either way.
    std::string to_string(const char* separator, bool leading_separator) const;
    void operator<<(PDB_SEGMENT_TEMPLATE<PDB_ANY_SEG_BASE>& segment);
    static const PDB_CLASS_THUNK<KSYM_PATH> s_thunk;
};
