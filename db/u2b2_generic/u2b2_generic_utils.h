// Small operations the configuration translator's readers share.
//
//     KSYM_PATH p = U2B2_GENERIC::UTILS::read_path("a//b", "/");   // a, "", b
//     std::string key = UTILS::CONVERT_TO_STRING()(sym);            // the symbol's name
//     unsigned n;  UTILS::CONVERT_FROM_STRING()(" 12x", n);         // 12
//
// read_path and the two conversion objects are inline: the clock and routing
// translators use them with the SQLite classes without linking this library.
#pragma once

#include <cctype>
#include <charconv>
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

#include "db/u2b2/u2b2_cfg_db_manager.h"
#include "kgl/kgl_basic_coord.h"
#include "ktl/ktl_bool_vector.h"
#include "platform/dev/cdb_atom_definitions.h"
#include "platform/dev/dev_fwd.h"
#include "platform/ksym/ksym.h"
#include "platform/ksym/ksym_fwd.h"
#include "platform/ksym/ksym_path.h"
#include "suite/fam/cdb_atom_dynamic.h"

namespace U2B2_GENERIC {

// The text with every character upper-cased by the C library.
std::string to_upper(std::string&& text);

namespace UTILS {

// Splits `text` at every character of `separators` and interns each piece,
// empty ones included, as a configuration-block symbol: "a//b" gives a, "", b
// and the empty text one empty-name symbol.
inline KSYM_PATH read_path(const std::string& text, const std::string& separators) {
    const KSYM bcm = KSYM_SCOPED_SYMBOL<BCM_NAMESPACE>::get_namespace_symbol();
    KSYM_PATH path;
    std::string::size_type start = 0;
    for (;;) {
        const std::string::size_type end = text.find_first_of(separators, start);
        const std::string_view piece(text.data() + start, (end == std::string::npos ? text.size() : end) - start);
        path.m_elements.push_back(KSYM::use(bcm, piece));
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return path;
}

// The atom's stored location less the origin of the placement block that
// holds it (x, y and z), on the atom's layer.
U2B2_COORD get_atom_rel_coords(unsigned atom_id);

// The current device's base device, or the device itself when it has none.
DEV_DEVICE_ENUM get_device_enum();
// The base device of `device`, or `device` when it has none.
DEV_DEVICE_ENUM get_base_device_or_self(DEV_DEVICE_ENUM device);

// x, y and z of the coordinate; the layer is dropped.
inline KGL::BASIC_COORD<3, int> to_kgl_coord(const U2B2_COORD& coord) {
    return KGL::BASIC_COORD<3, int>{{coord.get_x(), coord.get_y(), coord.get_z()}};
}

// A key element as the text that is bound.
struct CONVERT_TO_STRING {
    std::string operator()(const std::string& value) const { return value; }
    std::string operator()(KSYM value) const { return value.cname(); }
};

// The text of a result column as an element of the requested type.
struct CONVERT_FROM_STRING {
    void operator()(std::string_view text, std::string& out) const { out.assign(text); }
    // Decimal after leading blanks, up to the first non-digit; 0 when no
    // number can be read (no digit, or a value past 32 bits).
    void operator()(std::string_view text, unsigned& out) const {
        std::string_view::size_type i = 0;
        while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i])) != 0) ++i;
        out = 0;
        if (std::from_chars(text.data() + i, text.data() + text.size(), out).ec != std::errc()) out = 0;
    }
    // Only the text "true" is true.
    void operator()(std::string_view text, bool& out) const { out = text == "true"; }
    void operator()(std::string_view text, KSYM_PATH& out) const { out = read_path(std::string(text), "/"); }
    void operator()(std::string_view text, KSYM_SCOPED_SYMBOL<BCM_NAMESPACE>& out) const {
        out = KSYM_SCOPED_SYMBOL<BCM_NAMESPACE>(text);
    }
    void operator()(std::string_view text, KSYM_SCOPED_SYMBOL<REGISTER_NAMESPACE>& out) const {
        out = KSYM_SCOPED_SYMBOL<REGISTER_NAMESPACE>(text);
    }
};

}  // namespace UTILS
}  // namespace U2B2_GENERIC

namespace DYNAMIC_PARAM_UTILS {

// An atom parameter definition seen as one kind; null is no parameter.
template <int KIND>
struct DEFINITION_OF_KIND {
    const CDB_ATOM_DEFINITION_PARAM* m_param = nullptr;
};
using CDB_ATOM_DEFINITION_ENUM_PARAM = DEFINITION_OF_KIND<CDB_ATOM_DEFINITION_PARAM::ENUM>;
using CDB_ATOM_DEFINITION_BOOL_PARAM = DEFINITION_OF_KIND<CDB_ATOM_DEFINITION_PARAM::BOOL>;
using CDB_ATOM_DEFINITION_UINT_PARAM = DEFINITION_OF_KIND<CDB_ATOM_DEFINITION_PARAM::UINT>;
using CDB_ATOM_DEFINITION_INT_PARAM = DEFINITION_OF_KIND<CDB_ATOM_DEFINITION_PARAM::INT>;
using CDB_ATOM_DEFINITION_BITVEC_PARAM = DEFINITION_OF_KIND<CDB_ATOM_DEFINITION_PARAM::BITVEC>;
using CDB_ATOM_DEFINITION_TIME_PARAM = DEFINITION_OF_KIND<CDB_ATOM_DEFINITION_PARAM::TIME>;
using CDB_ATOM_DEFINITION_STRING_PARAM = DEFINITION_OF_KIND<CDB_ATOM_DEFINITION_PARAM::STRING>;

// The seven kinds, in this order; the first alternative holding null is "no
// parameter".
using DYNAMIC_PARAM =
    std::variant<CDB_ATOM_DEFINITION_ENUM_PARAM, CDB_ATOM_DEFINITION_BOOL_PARAM, CDB_ATOM_DEFINITION_UINT_PARAM,
                 CDB_ATOM_DEFINITION_INT_PARAM, CDB_ATOM_DEFINITION_BITVEC_PARAM, CDB_ATOM_DEFINITION_TIME_PARAM,
                 CDB_ATOM_DEFINITION_STRING_PARAM>;

// The definition by its data kind; null, or a kind outside 0 to 6, is no
// parameter.
DYNAMIC_PARAM cast_dynamic_atom_param(const CDB_ATOM_DEFINITION_PARAM* param);

// An atom's value of a parameter as a vector of `m_bit_count` bits.
struct ATOM_PARAM_VALUE_AS_BOOL_VECTOR {
    const CDB_ATOM_DYNAMIC* m_atom;
    std::uint64_t m_bit_count;

    KTL_BOOL_VECTOR operator()(CDB_ATOM_DEFINITION_ENUM_PARAM param) const;
    KTL_BOOL_VECTOR operator()(CDB_ATOM_DEFINITION_BOOL_PARAM param) const;
    KTL_BOOL_VECTOR operator()(CDB_ATOM_DEFINITION_UINT_PARAM param) const;
    KTL_BOOL_VECTOR operator()(CDB_ATOM_DEFINITION_INT_PARAM param) const;
    KTL_BOOL_VECTOR operator()(CDB_ATOM_DEFINITION_BITVEC_PARAM param) const;
    KTL_BOOL_VECTOR operator()(CDB_ATOM_DEFINITION_TIME_PARAM param) const;
    KTL_BOOL_VECTOR operator()(CDB_ATOM_DEFINITION_STRING_PARAM param) const;
};

}  // namespace DYNAMIC_PARAM_UTILS
