#include "ktl/ktl_md5.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// Digests of the reference vectors, computed with md5sum over the same bytes.
TEST(KtlMd5, DigestsOfKnownBytesInLowerCaseHex) {
    struct CASE {
        std::string bytes;
        char const* hex;
    };
    std::vector<CASE> const cases = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {std::string(1000000, 'a'), "7707d6ae4e027c70eea2a935c2296f21"},
        {std::string("\x00\xff\x01", 3), "afb9b285695ee0ee62aa674ef510e70d"},
    };
    for (CASE const& c : cases) {
        EXPECT_EQ(KTL_MD5::of(c.bytes.data(), c.bytes.size()), c.hex) << c.bytes.size() << " bytes";
        // The same bytes fed in uneven pieces, across the 64-byte blocks.
        KTL_MD5 md5;
        for (std::size_t at = 0, step = 1; at < c.bytes.size(); at += step, step = step * 3 % 97 + 1)
            md5.update(c.bytes.data() + at, std::min(step, c.bytes.size() - at));
        md5.finalize();
        std::string text = "stale";
        md5.hex_digest(text);
        EXPECT_EQ(text, c.hex) << c.bytes.size() << " bytes in pieces";
    }
}

// Once finalised the digest is fixed: more bytes and a second finalize change
// nothing, and reading the digest before finalize finalises.
TEST(KtlMd5, DigestIsFixedOnceFinalised) {
    KTL_MD5 md5;
    md5.update(std::string("abc"));
    EXPECT_EQ(md5.hex_digest(), "900150983cd24fb0d6963f7d28e17f72");
    md5.update(std::string("more"));
    md5.finalize();
    EXPECT_EQ(md5.hex_digest(), "900150983cd24fb0d6963f7d28e17f72");
}

}  // namespace
