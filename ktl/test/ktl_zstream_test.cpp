// The compressed input streams: every form reads back whole, and a damaged or
// truncated compressed file is a failure, never a shorter valid file.
#include "ktl/ktl_zstream.h"
#include "platform/fio/test/fio_temp_dir.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <boost/iostreams/copy.hpp>
#include <boost/iostreams/filter/bzip2.hpp>
#include <boost/iostreams/filtering_stream.hpp>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

class KtlZstream : public ::testing::Test {
  protected:
    void SetUp() override {
        // The products stay within int (19999 * 7919 is 158372081), and the remainders jump about,
        // 0, 7919, 5831 and so on, so that the text does not compress to almost nothing and a cut
        // or overwrite lands in real data.
        for (int i = 0; i < 20000; ++i) m_text += "line " + std::to_string(i * 7919 % 10007) + "\n";
        // read_all puts line breaks only between lines, so a text without a final break can be
        // compared exactly.
        m_text += "last line without end";
    }
    std::string at(const std::string& name) const { return m_dir.at(name); }

    std::string write_gzip(const std::string& name) const {
        KTL_ZOFSTREAM out;
        EXPECT_TRUE(out.open(at(name), true));
        out << m_text;
        // Buffered output can still fail while closing, so the result is checked before the path
        // is handed on.
        EXPECT_TRUE(out.close());
        return at(name);
    }
    std::string write_bzip2(const std::string& name) const {
        std::ofstream file(at(name), std::ios::binary);
        // Declared after the file it writes to, so it is destroyed first.
        boost::iostreams::filtering_ostream out;
        out.push(boost::iostreams::bzip2_compressor());
        out.push(file);
        out << m_text;
        // The bzip2 filter can write its last block and end marker only once it knows that no more
        // input follows.
        boost::iostreams::close(out);
        return at(name);
    }
    // Reads every line and joins them again; `failed` says how reading ended.
    template <class STREAM>
    static std::string read_all(const std::string& path, bool& opened, bool& failed) {
        STREAM in;
        opened = in.open(path);
        std::string all, line;
        bool first = true;
        while (in.getline(line)) {
            if (!first) all += "\n";
            all += line;
            first = false;
        }
        // Asked after getline has returned false, because that result alone does not tell a proper
        // end from an error.
        failed = in.failed();
        return all;
    }
    // `bytes` cut to `keep` bytes, or with 16 bytes overwritten at `keep`.
    static std::string damaged(std::string bytes, std::size_t keep, bool cut) {
        if (cut) return bytes.substr(0, keep);
        // XOR with a nonzero constant changes each byte it touches, so the damage is certain while
        // the length stays the same.
        for (std::size_t i = keep; i < keep + 16 && i < bytes.size(); ++i)
            bytes[i] = static_cast<char>(bytes[i] ^ 0x5A);
        return bytes;
    }

    FIO_TEMP_DIR m_dir{"ktl_zstream_test"};
    std::string m_text;
};

TEST_F(KtlZstream, EveryFormReadsBackWhole) {
    FIO_TEMP_DIR::write_file(at("plain.txt"), m_text);
    // Both flags start at the opposite of the expected result, so a pass shows that read_all set
    // them.
    bool opened = false, failed = true;
    EXPECT_EQ(read_all<KTL_ZIFSTREAM>(at("plain.txt"), opened, failed), m_text);
    EXPECT_TRUE(opened);
    EXPECT_FALSE(failed);
    EXPECT_EQ(read_all<KTL_ZIFSTREAM>(write_gzip("text.gz"), opened, failed), m_text);
    EXPECT_FALSE(failed);
    EXPECT_EQ(read_all<KTL_BZIP2_IFSTREAM>(write_bzip2("text.bz2"), opened, failed), m_text);
    EXPECT_TRUE(opened);
    EXPECT_FALSE(failed);
}

TEST_F(KtlZstream, DamagedOrTruncatedCompressedFilesFail) {
    const std::string gz = FIO_TEMP_DIR::read_file(write_gzip("good.gz"));
    const std::string bz2 = FIO_TEMP_DIR::read_file(write_bzip2("good.bz2"));
    // The gzip trailer is eight bytes, a checksum and a length, so cutting four leaves the
    // compressed data complete. Only the bzip2 stream is tried on plain text, since KTL_ZIFSTREAM
    // accepts that as a valid form.
    struct CASE {
        const char* what;
        bool bzip2;
        std::string bytes;
    } const cases[] = {
        {"gzip cut in the middle", false, damaged(gz, gz.size() / 2, true)},
        {"gzip without its trailer", false, damaged(gz, gz.size() - 4, true)},
        {"gzip with damaged data", false, damaged(gz, gz.size() / 3, false)},
        {"bzip2 cut in the middle", true, damaged(bz2, bz2.size() / 2, true)},
        {"bzip2 without its end", true, damaged(bz2, bz2.size() - 4, true)},
        {"bzip2 with damaged data", true, damaged(bz2, bz2.size() / 3, false)},
        {"bzip2 over a plain file", true, m_text},
        {"bzip2 over an empty file", true, ""},
    };
    for (const CASE& c : cases) {
        FIO_TEMP_DIR::write_file(at("bad"), c.bytes);
        bool opened = false, failed = false;
        const std::string got = c.bzip2 ? read_all<KTL_BZIP2_IFSTREAM>(at("bad"), opened, failed)
                                        : read_all<KTL_ZIFSTREAM>(at("bad"), opened, failed);
        EXPECT_TRUE(opened) << c.what;
        EXPECT_TRUE(failed) << c.what;
        // This also holds where only the trailer is cut: the last line must not be handed out
        // before the end of the stream has been verified.
        EXPECT_NE(got, m_text) << c.what;
    }
}

TEST_F(KtlZstream, MissingFilesAndDirectoriesDoNotOpen) {
    // On Linux a directory can be opened for reading and fails only at the first read, so open has
    // to reject it explicitly.
    for (const std::string& path : {at("missing"), m_dir.string()}) {
        KTL_ZIFSTREAM z;
        KTL_BZIP2_IFSTREAM b;
        EXPECT_FALSE(z.open(path)) << path;
        EXPECT_FALSE(b.open(path)) << path;
        std::string line;
        EXPECT_FALSE(b.getline(line));
    }
}

}  // namespace

TEST_F(KtlZstream, ALineLongerThanTheLimitStopsTheRead) {
    FIO_TEMP_DIR::write_file(at("lines.txt"), "abc\n" + std::string(100, 'x') + "\nz\n");
    KTL_ZIFSTREAM in;
    ASSERT_TRUE(in.open(at("lines.txt")));
    std::string line;
    // The limit is inclusive: three characters pass with a limit of 3, while 100 fail below with
    // 99.
    EXPECT_TRUE(in.getline(line, 3));
    EXPECT_EQ(line, "abc");
    EXPECT_FALSE(in.getline(line, 99));  // the line spans more than one read block too
    EXPECT_TRUE(line.empty());
    EXPECT_TRUE(in.failed());
    // The failure is final: the short line that follows is not returned even without a limit.
    EXPECT_FALSE(in.getline(line));
}
