// A stored netlist that does not own its atoms (a plain list of atoms that
// live elsewhere) is read back only when its atom count agrees with its list.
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

namespace {

constexpr PDB_XFR_PTR_FUNC NETLIST_XFR = &pdb_xfr_ptr_func<PDB_SEGMENT_TEMPLATE<PDB_CDB_SEG_BASE>, CDB_ATOM_NETLIST>;

std::vector<std::uint8_t> int64_transfer(std::int64_t value) {
    std::vector<std::uint8_t> out{static_cast<std::uint8_t>(PDB_XFR_INT64)};
    for (int i = 0; i < 8; ++i) out.push_back(static_cast<std::uint8_t>(static_cast<std::uint64_t>(value) >> (8 * i)));
    return out;
}

TEST(CdbAtomPdbPlainList, an_atom_count_that_disagrees_with_the_list_is_refused) {
    CDB_ATOM_NETLIST plain;
    plain.set_own_all_nodes(false);
    PDB_SEGMENT writer(true, "plain");
    void* root = &plain;
    writer.run(NETLIST_XFR, root);
    const std::vector<std::uint8_t> stream = writer.take_payload();
    // The two counts, atoms and non-virtual atoms, follow one another.
    std::vector<std::uint8_t> counts = int64_transfer(0);
    const std::vector<std::uint8_t> second = int64_transfer(0);
    counts.insert(counts.end(), second.begin(), second.end());
    const auto at = std::search(stream.begin(), stream.end(), counts.begin(), counts.end());
    ASSERT_NE(at, stream.end());
    ASSERT_EQ(std::search(at + 1, stream.end(), counts.begin(), counts.end()), stream.end());
    const std::size_t offset = static_cast<std::size_t>(at - stream.begin());

    for (const std::int64_t stored : {std::int64_t(0), std::int64_t(1), std::int64_t(-1)}) {
        SCOPED_TRACE(stored);
        std::vector<std::uint8_t> crafted = stream;
        const std::vector<std::uint8_t> count = int64_transfer(stored);
        std::copy(count.begin(), count.end(), crafted.begin() + static_cast<std::ptrdiff_t>(offset));
        std::string text;
        try {
            PDB_SEGMENT reader(crafted.data(), crafted.size(), true, nullptr, "plain");
            void* read = nullptr;
            reader.run(NETLIST_XFR, read);
            delete static_cast<CDB_ATOM_NETLIST*>(read);
        } catch (const VELMORA_EXCEPTION& e) {
            ASSERT_TRUE(e.get_error().is_a<PDB_ERRC>()) << e.what();
            text = e.get_error().text();
        }
        if (stored == 0) {
            EXPECT_EQ(text, "");
        } else {
            EXPECT_NE(text.find("is corrupt"), std::string::npos) << text;
            const std::string counted = std::to_string(static_cast<std::uint64_t>(stored));
            EXPECT_NE(text.find("it counts " + counted + " atoms and lists 0"), std::string::npos) << text;
        }
    }
}

}  // namespace
