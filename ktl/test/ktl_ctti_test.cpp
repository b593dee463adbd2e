// Type identities: names cut out of the compiler's signature text (g++'s or
// clang's), CRC-32 hashes that match zlib's, one cached identity per class
// from any thread. This test runs in the g++ builds and in the clang fuzz
// build, so the names both compilers spell alike are checked under both.
#include "platform/gen/ktl_ctti.h"

#include <gtest/gtest.h>
#include <zlib.h>
#include <tbb/parallel_for.h>

#include <atomic>
#include <string>
#include <string_view>
#include <vector>

#include "platform/gen/gen_constexpr_crc.h"

// Declared only: an identity needs no complete type. This is the terminal
// class of the atom netlist, named here by its plain global name.
class CDB_ATOM_ITERM;

struct KTL_CTTI_TEST_WIDGET {};

namespace ktl_ctti_test {
struct GADGET {};
template <typename T>
struct BOX {};
struct OUTER {
    struct INNER {};
};
}  // namespace ktl_ctti_test

namespace {

struct HIDDEN {};

std::uint32_t zlib_value(std::string_view text) {
    return static_cast<std::uint32_t>(
        crc32(0L, reinterpret_cast<const Bytef*>(text.data()), static_cast<uInt>(text.size())));
}

struct NAME_CASE {
    const KTL::CTTI::TYPE_INFO& (*type_id)();
    std::string_view expected;
};

TEST(KtlCtti, NamesAreTheCompilersSpellingWithLengthAndHash) {
    const NAME_CASE cases[] = {
        // Spelled alike by g++ and clang: the names archives record as root types.
        {&KTL::CTTI::type_id<CDB_ATOM_ITERM>, "CDB_ATOM_ITERM"},
        {&KTL::CTTI::type_id<KTL_CTTI_TEST_WIDGET>, "KTL_CTTI_TEST_WIDGET"},
        {&KTL::CTTI::type_id<ktl_ctti_test::GADGET>, "ktl_ctti_test::GADGET"},
        {&KTL::CTTI::type_id<ktl_ctti_test::OUTER::INNER>, "ktl_ctti_test::OUTER::INNER"},
        {&KTL::CTTI::type_id<ktl_ctti_test::BOX<int>>, "ktl_ctti_test::BOX<int>"},
        {&KTL::CTTI::type_id<unsigned int>, "unsigned int"},
    // Each compiler's own spelling.
#if defined(__clang__)
        {&KTL::CTTI::type_id<HIDDEN>, "(anonymous namespace)::HIDDEN"},
        {&KTL::CTTI::type_id<ktl_ctti_test::BOX<long>>, "ktl_ctti_test::BOX<long>"},
#else
        {&KTL::CTTI::type_id<HIDDEN>, "{anonymous}::HIDDEN"},
        {&KTL::CTTI::type_id<ktl_ctti_test::BOX<long>>, "ktl_ctti_test::BOX<long int>"},
#endif
    };
    for (const NAME_CASE& c : cases) {
        const KTL::CTTI::TYPE_INFO& info = c.type_id();
        EXPECT_EQ(info.view(), c.expected);
        EXPECT_EQ(info.length, c.expected.size());
        EXPECT_EQ(info.hash, GEN::CONSTEXPR::crc32(c.expected)) << c.expected;
        // The name is not terminated: the signature's closing bracket follows it.
        EXPECT_EQ(info.name[info.length], ']') << c.expected;
    }
    EXPECT_EQ(KTL::CTTI::type_id<CDB_ATOM_ITERM>().length, 14u);
}

TEST(KtlCtti, Crc32MatchesZlib) {
    const std::string high_bytes("\x80\xff\x7f\x00\x01", 5);
    const std::string_view texts[] = {"",
                                      "a",
                                      "123456789",
                                      "CDB_ATOM_NODE",
                                      "CDB_ATOM_ITERM",
                                      "CDB_ATOM_OTERM",
                                      high_bytes,
                                      "The quick brown fox jumps over the lazy dog"};
    for (std::string_view text : texts) {
        EXPECT_EQ(GEN::CONSTEXPR::crc32(text), zlib_value(text)) << text;
    }
    EXPECT_EQ(GEN::CONSTEXPR::crc32(""), 0u);
    EXPECT_EQ(KTL::CTTI::type_id<CDB_ATOM_ITERM>().hash, zlib_value("CDB_ATOM_ITERM"));
}

TEST(KtlCtti, EqualityComparesCharactersWhenPointersDiffer) {
    const KTL::CTTI::TYPE_INFO& widget = KTL::CTTI::type_id<KTL_CTTI_TEST_WIDGET>();
    const std::string copy(widget.view());
    KTL::CTTI::TYPE_INFO same{copy.data(), widget.length, widget.hash};
    EXPECT_EQ(same, widget);
    KTL::CTTI::TYPE_INFO other_hash = same;
    other_hash.hash ^= 1;
    EXPECT_FALSE(other_hash == widget);
    EXPECT_FALSE(KTL::CTTI::type_id<ktl_ctti_test::GADGET>() == widget);
    // Same length and hash but other characters is still another type.
    std::string changed = copy;
    changed[0] = 'X';
    KTL::CTTI::TYPE_INFO forged{changed.data(), widget.length, widget.hash};
    EXPECT_FALSE(forged == widget);
}

TEST(KtlCtti, EveryThreadGetsTheSameCachedIdentity) {
    const KTL::CTTI::TYPE_INFO* first = nullptr;
    std::vector<const KTL::CTTI::TYPE_INFO*> seen(256, nullptr);
    tbb::parallel_for(0, 256, [&](int i) { seen[i] = &KTL::CTTI::type_id<ktl_ctti_test::BOX<long>>(); });
    first = seen[0];
    for (const KTL::CTTI::TYPE_INFO* p : seen) EXPECT_EQ(p, first);
    EXPECT_EQ(first->view(), KTL::CTTI::type_id<ktl_ctti_test::BOX<long>>().view());
}

}  // namespace
