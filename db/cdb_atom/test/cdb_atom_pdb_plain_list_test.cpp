// A stored netlist that does not own its atoms (a plain list of atoms that
// live elsewhere) is read back only when its atom counts agree with its list.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "db/cdb_atom/cdb_atom_netlist.h"
#include "db/cdb_atom/cdb_atom_pdb.h"
#include "platform/msg/velmora_error.h"
#include "platform/pdb/pdb_archive.h"
#include "platform/pdb/pdb_errc.h"
#include "platform/pdb/pdb_segment.h"
#include "platform/pdb/pdb_thunk.h"
#include "platform/pdb/test/pdb_round_trip.h"

namespace {

// The same transfer function serves the write and the read below.
constexpr PDB_XFR_PTR_FUNC NETLIST_XFR = &pdb_xfr_ptr_func<PDB_SEGMENT_TEMPLATE<PDB_CDB_SEG_BASE>, CDB_ATOM_NETLIST>;

// The bytes of one 64-bit transfer in a stream with transfer kinds: the kind byte, then the value
// with its lowest byte first, nine in all. 1 gives the kind, 01 and seven 00; -1 gives the kind
// and eight FF.
std::vector<std::uint8_t> int64_transfer(std::int64_t value) {
    std::vector<std::uint8_t> out{static_cast<std::uint8_t>(PDB_XFR_INT64)};
    for (int i = 0; i < 8; ++i) out.push_back(static_cast<std::uint8_t>(static_cast<std::uint64_t>(value) >> (8 * i)));
    return out;
}

TEST(CdbAtomPdbPlainList, atom_counts_that_disagree_with_the_list_are_refused) {
    // The netlist is empty, so both true counts are 0 and any other value contradicts the list.
    CDB_ATOM_NETLIST plain;
    plain.set_own_all_nodes(false);
    const std::vector<std::uint8_t> stream = pdb_write_stream(NETLIST_XFR, &plain, true, "plain");
    // The two counts, atoms and non-virtual atoms, follow one another.
    std::vector<std::uint8_t> counts = int64_transfer(0);
    const std::vector<std::uint8_t> second = int64_transfer(0);
    counts.insert(counts.end(), second.begin(), second.end());
    const auto at = std::search(stream.begin(), stream.end(), counts.begin(), counts.end());
    // The pair is found by its content, so it must occur exactly once or the rows would overwrite
    // something else. The second search starts one byte further on and would find an overlapping
    // match too.
    ASSERT_NE(at, stream.end());
    ASSERT_EQ(std::search(at + 1, stream.end(), counts.begin(), counts.end()), stream.end());
    const std::size_t offset = static_cast<std::size_t>(at - stream.begin());

    // The atom count, the non-virtual atom count, what the reader answers.
    struct ROW {
        std::int64_t atoms;
        std::int64_t non_virtual;
        const char* refusal;  // "" when the stream is read
    };
    // The counts are compared as unsigned numbers, so -1 shows up as 2^64 - 1 =
    // 18446744073709551615 in the message.
    const ROW rows[] = {
        {0, 0, ""},
        {1, 0, "it counts 1 atoms and lists 0"},
        {-1, 0, "it counts 18446744073709551615 atoms and lists 0"},
        {0, 1, "it counts 1 non-virtual atoms and has 0"},
        {0, -1, "it counts 18446744073709551615 non-virtual atoms and has 0"},
    };
    for (const ROW& row : rows) {
        SCOPED_TRACE(std::to_string(row.atoms) + " " + std::to_string(row.non_virtual));
        std::vector<std::uint8_t> crafted = stream;
        std::vector<std::uint8_t> poked = int64_transfer(row.atoms);
        const std::vector<std::uint8_t> poked_second = int64_transfer(row.non_virtual);
        poked.insert(poked.end(), poked_second.begin(), poked_second.end());
        // The new pair is 18 bytes long like the old one, so nothing behind it shifts and the
        // counts are the only damage.
        std::copy(poked.begin(), poked.end(), crafted.begin() + static_cast<std::ptrdiff_t>(offset));
        const std::string text =
            pdb_error_if_any([&] { pdb_read_stream<CDB_ATOM_NETLIST>(NETLIST_XFR, crafted, true, "plain"); });
        // An empty refusal marks the row that must read without an error.
        if (*row.refusal == 0) {
            EXPECT_EQ(text, "");
        } else {
            EXPECT_NE(text.find("\"plain\" is corrupt"), std::string::npos) << text;
            EXPECT_NE(text.find(row.refusal), std::string::npos) << text;
        }
    }
}

}  // namespace
