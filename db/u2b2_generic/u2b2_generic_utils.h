// Small operations the configuration translator's units share: atom
// coordinates relative to their block, the current base device, atom
// parameter kinds and their values as bit vectors. Symbol paths and the
// SQLite conversions are in u2b2_generic_convert.h (included here).
//
//     U2B2_COORD rel = U2B2_GENERIC::UTILS::get_atom_rel_coords(atom_id);
//     KTL_BOOL_VECTOR bits = std::visit(DYNAMIC_PARAM_UTILS::ATOM_PARAM_VALUE_AS_BOOL_VECTOR{atom, 8},
//                                       DYNAMIC_PARAM_UTILS::cast_dynamic_atom_param(definition));
#pragma once

#include <cstdint>
#include <string>
#include <variant>

#include "db/u2b2/u2b2_cfg_db_manager.h"
#include "db/u2b2_generic/u2b2_generic_convert.h"
#include "kgl/kgl_basic_coord.h"
#include "ktl/ktl_bool_vector.h"
#include "platform/dev/cdb_atom_definitions.h"
#include "platform/dev/dev_fwd.h"
#include "platform/ksym/ksym.h"
#include "suite/fam/cdb_atom_dynamic.h"

namespace U2B2_GENERIC {

// The text with every character upper-cased by the C library.
std::string to_upper(std::string&& text);

namespace UTILS {

// The BLC instance path of the atom: the instance names of the contained
// placement blocks from the outermost one down to the atom's own block,
// joined by "/"; "NONE" when the atom's block is not contained in another.
// Exported: the configuration-translation core names locations with it.
std::string get_blc_instance_path(std::uint32_t atom_id);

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

// One debug line (level 2) "<name> : <value>" per parameter definition of
// the atom's definition, in definition order; text parameters are left out.
void debug_dump_atom(const CDB_ATOM_DYNAMIC* atom);

}  // namespace DYNAMIC_PARAM_UTILS
