// Small utilities over atoms: RAM bit positions across word widths and the
// atom bits legal for every atom type.
#pragma once

#include <vector>

#include "db/cdb_atom/cdb_gen_big_enum_flag.h"
#include "platform/dev/dev_fwd.h"

// The bit positions of a RAM's data, seen with word width `second_width`,
// that correspond to bit `bit` seen with word width `first_width`:
//   first < second: every first_width-th position from `bit`, second / first
//                   of them (bit 3, widths 8 and 32: 3, 11, 19, 27);
//   equal widths:   `bit` alone;
//   first > second: bit mod second_width alone (bit 19, widths 32 and 8: 3).
// *result is emptied first. A width used as a divisor must not be zero, and
// no position may exceed 65535 (internal errors otherwise).
void cdb_ram_get_bits_for_side(unsigned short bit, int first_width, int second_width,
                               std::vector<unsigned short>* result);

// Adds the bits legal for every atom type (42, 46, 51, 54) to *legal_bits,
// leaving its other bits as they are.
void cdb_set_common_legal_bits(CDB_GEN_BIG_ENUM_FLAG<CDB_ATOM_BITS_ENUM, 56>* legal_bits);
