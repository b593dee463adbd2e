// Plain and gzip streams by file name, written and read back.
#include "ddb/dspf/dspf_file_stream.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

#include "platform/fio/test/fio_temp_dir.h"

namespace {

std::string slurp(std::istream& in) { return std::string(std::istreambuf_iterator<char>(in), {}); }

// The ending is matched by case, so "out.GZ" stays plain, while a name that is nothing but ".gz"
// still counts as gzip.
TEST(DspfFileStream, TheNameChoosesPlainOrGzipAndTextRoundTrips) {
    FIO_TEMP_DIR dir("dspf_file_stream");
    struct CASE {
        char const* name;
        bool gzip;
    };
    std::string const text = "circuit 1: 3 loads\ncircuit 2: 1 load\n";
    for (CASE const c : {CASE{"out.txt", false}, CASE{"out.txt.gz", true}, CASE{"out.GZ", false}, CASE{".gz", true}}) {
        std::string const path = dir.path().string() + "/" + c.name;
        {
            // The inner scope destroys the stream before the file is read back, so that buffered
            // text and the end of the gzip data are on disk.
            auto out = dspf_open_output_file(path, 9);
            ASSERT_TRUE(out) << c.name;
            *out << text;
        }
        std::ifstream raw(path, std::ios::binary);
        // The raw bytes are checked as well, since a round trip alone would also pass if both
        // directions ignored the name.
        std::string const bytes = slurp(raw);
        // gzip files begin with the magic bytes 1f 8b.
        EXPECT_EQ(bytes.size() >= 2 && bytes[0] == '\x1f' && bytes[1] == '\x8b', c.gzip) << c.name;
        auto in = dspf_open_input_file(path);
        ASSERT_TRUE(in) << c.name;
        EXPECT_EQ(slurp(*in), text) << c.name;
    }
}

TEST(DspfFileStream, UnopenableFilesGiveNoStream) {
    FIO_TEMP_DIR dir("dspf_file_stream");
    std::string const missing = dir.path().string() + "/no/such/folder/";
    for (std::string const name : {"a.txt", "a.txt.gz"}) {
        EXPECT_FALSE(dspf_open_output_file(missing + name, 6)) << name;
        EXPECT_FALSE(dspf_open_input_file(missing + name)) << name;
        // Here the folder exists but the file does not: the failed writes above went to the
        // missing folder and created nothing.
        EXPECT_FALSE(dspf_open_input_file(dir.path().string() + "/" + name)) << name;
    }
    EXPECT_FALSE(dspf_open_output_file("", 6));
    EXPECT_FALSE(dspf_open_input_file(""));
    // A folder is no file.
    EXPECT_FALSE(dspf_open_output_file(dir.path().string(), 6));

    // Damaged gzip data fails the stream, not the process.
    std::string const bad = dir.path().string() + "/bad.gz";
    // The temporary stream closes the file at the end of this statement. The space after \x8b also
    // ends the hex escape, which would otherwise take in following hex digits.
    std::ofstream(bad, std::ios::binary) << "\x1f\x8b not really gzip";
    auto in = dspf_open_input_file(bad);
    // Opening succeeds; the damage shows only when data is read.
    ASSERT_TRUE(in);
    std::string line, read;
    while (std::getline(*in, line)) read += line;
    // An ordinary end of file also ends the getline loop, but it does not set bad(), so this tells
    // damage from an empty file.
    EXPECT_TRUE(in->bad());
    EXPECT_TRUE(read.empty());
}

}  // namespace
