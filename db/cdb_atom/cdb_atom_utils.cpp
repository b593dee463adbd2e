// Small utilities over atoms (cdb_atom_utils.h).
#include "db/cdb_atom/cdb_atom_utils.h"

#include <climits>
#include <cstdint>

#include "db/cdb_atom/cdb_atom_check.h"
#include "platform/mem/mem_initializer.h"

// Converts a RAM data bit's position between two word widths, and marks four atom bits as legal in
// a caller's flag set. The two functions are independent, keep no state between calls and write
// only through their pointer argument.
#define CDB_ATOM_SOURCE_UNIT "db/cdb_atom/cdb_atom_utils"

namespace {
// This unit's memory-accounting scope, opened when the library is loaded.
MEM_INITIALIZER s_mem_initializer("CDB_ATOM");
}  // namespace

namespace {

// Bits 42, 46, 51 and 54: positions 10, 14, 19 and 22 of the second word.
constexpr std::uint32_t COMMON_LEGAL_BITS_WORD_1 = 0x484400u;

}  // namespace

void cdb_ram_get_bits_for_side(unsigned short bit, int first_width, int second_width,
                               std::vector<unsigned short>* result) {
    CDB_ATOM_CHECK(result != nullptr, "bits");
    result->clear();
    if (first_width < second_width) {
        CDB_ATOM_CHECK(first_width != 0, "first_width != 0");
        // Integer division drops a remainder: widths 8 and 20 give 2 positions, so bit 3 yields 3
        // and 11.
        const int count = second_width / first_width;
        // The 64-bit sum cannot wrap, so the range check sees the true position before the
        // narrowing cast.
        std::int64_t position = bit;
        for (int i = 0; i < count; ++i) {
            if (i > 0) {
                position += first_width;
                CDB_ATOM_CHECK(position <= USHRT_MAX, "result <= USHRT_MAX");
            }
            result->push_back(static_cast<unsigned short>(position));
        }
    } else if (first_width == second_width) {
        result->push_back(bit);
    } else {
        CDB_ATOM_CHECK(second_width != 0, "second_width != 0");
        result->push_back(static_cast<unsigned short>(static_cast<int>(bit) % second_width));
    }
}

void cdb_set_common_legal_bits(CDB_GEN_BIG_ENUM_FLAG<CDB_ATOM_BITS_ENUM, 56>* legal_bits) {
    CDB_ATOM_CHECK(legal_bits != nullptr, "legal_bits");
    // Word 1 holds flags 32 to 63, so flag 42 is its bit 10.
    legal_bits->set_word(1, legal_bits->get_word(1) | COMMON_LEGAL_BITS_WORD_1);
}
