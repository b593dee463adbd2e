// MDB_FILE_SIZES: the sizes of a long list, measured on other threads, are
// the plain status call's, in whatever order the caller asks.
#include "platform/fio/fio_file_system.h"
#include "sys/mdb/mdb_file_sizes.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

TEST(MdbFileSizes, LongAndShortListsGiveThePlainSizesInAnyOrder) {
    std::string dir = (fs::temp_directory_path() / "mdb_file_sizes_XXXXXX").string();
    ASSERT_NE(::mkdtemp(dir.data()), nullptr);
    std::ofstream(dir + "/empty.v");
    std::ofstream(dir + "/ten.v") << "0123456789";
    std::ofstream(dir + "/big.v") << std::string(3000, 'b');
    fs::create_directory(dir + "/folder");
    std::vector<std::string> const kinds = {dir + "/empty.v", dir + "/ten.v",   dir + "/big.v",
                                            dir + "/folder",  dir + "/missing", "relative_missing.v"};
    // Past two chunks, with a last one cut short; and one of a few names.
    for (std::size_t const count : {std::size_t(9000), std::size_t(5)}) {
        std::vector<std::string const*> files;
        for (std::size_t i = 0; i < count; ++i) files.push_back(&kinds[(i * 7 + i / 3) % kinds.size()]);
        for (bool const backwards : {false, true}) {
            MDB_FILE_SIZES sizes(files);
            for (std::size_t k = 0; k < count; ++k) {
                std::size_t const i = backwards ? count - 1 - k : k;
                ASSERT_EQ(sizes.at(i), FIO_FILE_SYSTEM::status(*files[i]).m_size) << *files[i] << " at " << i;
            }
        }
    }
    std::error_code ec;
    fs::remove_all(dir, ec);
}

}  // namespace
