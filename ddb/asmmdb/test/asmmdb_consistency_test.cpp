// The consistency check's comparisons and its three listeners over a small
// model (the scripted block type lab and the device dev9).
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "ddb/asmmdb/asmmdb.h"
#include "ddb/asmmdb/test/asmmdb_test_description.h"
#include "platform/msg/msg.h"
#include "platform/msg/test/msg_expect_internal_error.h"

namespace {

using namespace asmmdb_test;
using NAMES = std::vector<std::string>;

// lab (mode {OFF ON}, width 4, its address bits) and dev9, whose sector 0
// holds the CRAM blocks lab_x1_y1, lab_x1_y2, lab_x2_y1, the spare row
// spare_0 and a block of the unknown type zz_t.
const ASMMDB_TEST_EVENTS k_MODEL = bracket(join({k_ATTRIBUTES,
                                                 k_BITS,
                                                 k_ADDRESS_BITS,
                                                 k_A2B,
                                                 {
                                                     [](L& l) { l.add_device_mapping("dev9", "fam", "icd9", "v1", 1); },
                                                     [](L& l) { l.add_device_bound("icd9", CORE, 0, 0, CRAM, 10, 8); },
                                                     [](L& l) { l.begin_context_rba_block("icd9"); },
                                                     [](L& l) { l.add_rba_block_cram("lab", "lab_x1_y1", 0, 0, 0); },
                                                     [](L& l) { l.add_rba_block_cram("lab", "lab_x1_y2", 1, 0, 0); },
                                                     [](L& l) { l.add_rba_block_cram("lab", "lab_x2_y1", 2, 0, 0); },
                                                     [](L& l) { l.add_rba_block_cram("lab", "spare_0", 3, 0, 1); },
                                                     [](L& l) { l.add_rba_block_cram("zz_t", "z_0", 0, 1, 0); },
                                                     [](L& l) { l.end_context(); },
                                                 }}));

// googletest builds a new fixture object per test, so each test starts with its own factory
// already filled from k_MODEL, and symbols or listeners added by one test do not reach the next.
// The stderr echo is set through a free function and outlives the fixture, which is why it has to
// be put back by hand.
struct AsmmdbConsistency : ::testing::Test {
    void SetUp() override {
        // The setter hands back the previous setting, which TearDown restores; the echo may have
        // been off before the test, so it is not simply switched on again.
        m_echo = msg_set_stderr_echo(false);
        m_factory.reset(asmmdb_create_type_factory());
        asmmdb_test_play(*m_factory->get_parse_listener_cstr(), k_MODEL);
    }
    void TearDown() override {
        // m_factory is a member and is destroyed only after TearDown returns, so the symbols
        // pointer is reset while the factory still exists.
        db_asmm_util_set_symbols(nullptr);
        msg_set_stderr_echo(m_echo);
    }
    // What the events print through `listener`.
    static std::string run(ASMMDB_CONSISTENT& listener, const ASMMDB_TEST_EVENTS& events) {
        ::testing::internal::CaptureStdout();
        // googletest allows one stdout capture at a time, so run() must not be called between
        // another CaptureStdout and its GetCapturedStdout. The listener is built by the caller,
        // hence anything printed during its construction is not part of the result.
        asmmdb_test_play(listener, events);
        return ::testing::internal::GetCapturedStdout();
    }
    std::unique_ptr<ASMMDB_ITYPE_FACTORY> m_factory;
    bool m_echo = true;
};

TEST_F(AsmmdbConsistency, CompareSetsAsMultisets) {
    // One call of compare_sets: the two name lists, whether the similar predicate is passed, and
    // the complete text expected on stdout. As the whole text is compared, the order of the
    // messages and every space count too.
    struct CASE {
        const char* what;
        NAMES source, model;
        bool similar;
        const char* printed;
    };
    // The pair in parentheses gives the sizes of the full lists, not of the differences. With
    // source {a a} and model {a}, one copy is matched, the other is printed as surplus, and the
    // line ends in (2,1). An empty list is reported instead of a difference; when both are empty,
    // the source is the one named as having no names.
    const CASE cases[] = {
        {"both empty", {}, {}, false, "c:S has no names\nc:M has 0 names\n"},
        {"the model's list empty", {"a"}, {}, false, "c:M has no names\nc:S has 1 names\n"},
        {"equal multisets in any order", {"b", "a", "a"}, {"a", "b", "a"}, false, "=(3) c\n"},
        {"a duplicate of the source", {"a", "a"}, {"a"}, false, "\nIn S and not in M = {c:a }\n (2,1) c\n"},
        {"both differences, sorted",
         {"c", "a"},
         {"b"},
         false,
         "\nIn S and not in M = {c:a c:c }\n\nIn M and not in S = {c:b }\n (2,1) c\n"},
        {"a long shared prefix, names equal past it and a name that begins another",
         {"uid_123456789b", "uid_123456789a", "uid_1", "uid_", "uid_12345678", "uid_1"},
         {"uid_1"},
         false,
         "\nIn S and not in M = {c:uid_ c:uid_1 c:uid_12345678 c:uid_123456789a c:uid_123456789b }\n (6,1) c\n"},
        // The two names' hashes agree in the bits a small table of names
        // keeps and in those that choose the first slot.
        {"names of alike hashes",
         {"uid_581138", "uid_84797"},
         {"uid_84797", "uid_581138", "uid_84797"},
         false,
         "\nIn M and not in S = {c:uid_84797 }\n (2,3) c\n"},
        {"a run that agrees up to its second underscore",
         {"ab_c_1", "ab_c_2", "ab_c_3", "ab_d_1", "x_1", "x_2"},
         {"q"},
         true,
         "\nIn S and not in M = {c:ab_c_1  ... c:ab_d_1 c:x_1 c:x_2 }\n\nIn M and not in S = {c:q }\n (6,1) c\n"},
        {"no elision without the predicate",
         {"ab_c_1", "ab_c_2"},
         {"q"},
         false,
         "\nIn S and not in M = {c:ab_c_1 c:ab_c_2 }\n\nIn M and not in S = {c:q }\n (2,1) c\n"},
    };
    // Used only for the attribute_to_string checks after the loop; the comparisons in the loop run
    // on a plain ASMMDB_CONSISTENT with the short labels S and M.
    ASMMDB_CONSISTENT_DBCM listener(*m_factory, "dev9");
    for (const CASE& c : cases) {
        ::testing::internal::CaptureStdout();
        ASMMDB_CONSISTENT base("S", "M", *m_factory);
        // A null predicate turns elision off. With it, ab_c_2 and ab_c_3 each match their left
        // neighbour through "ab_c_" and collapse into one " ... ", while ab_d_1 starts afresh. x_1
        // and x_2 share only one underscore, so both are printed.
        base.compare_sets(c.source, c.model, "c", c.similar ? &ASMMDB_CONSISTENT::similar : nullptr);
        EXPECT_EQ(::testing::internal::GetCapturedStdout(), c.printed) << c.what;
    }
    // Two names are similar when they agree up to and including their second underscore: "lab_x1_"
    // is common to both here, while in the next pair x1 and x2 already differ before it.
    EXPECT_TRUE(ASMMDB_CONSISTENT::similar("lab_x1_y1", "lab_x1_y2"));
    EXPECT_FALSE(ASMMDB_CONSISTENT::similar("lab_x1_y1", "lab_x2_y1"));
    // Equality alone is not enough: with a single underscore there is no second one to close the
    // shared part, so even identical names are not similar.
    EXPECT_FALSE(ASMMDB_CONSISTENT::similar("lab_x1", "lab_x1"));
    EXPECT_FALSE(ASMMDB_CONSISTENT::similar("lab_x1_y1", "labx_1_y1"));
    // The second underscore closes both names' shared part: it is the last
    // byte of one and missing from the other.
    EXPECT_TRUE(ASMMDB_CONSISTENT::similar("__", "__x"));
    EXPECT_TRUE(ASMMDB_CONSISTENT::similar("a_b_", "a_b_c"));
    // "a_b" ends where the other name has its second underscore, so the shared part "a_b" holds
    // only one. The next pair fails because "a_b_" and "a_bc" part at the fourth byte, although
    // both names contain two underscores.
    EXPECT_FALSE(ASMMDB_CONSISTENT::similar("a_b_c", "a_b"));
    EXPECT_FALSE(ASMMDB_CONSISTENT::similar("a_b_c", "a_bc_"));
    EXPECT_EQ(listener.attribute_to_string("d", 4u, ASMMDB_CONSISTENT::NAME_AS_IS), "d (4) ");
    // The values are given as ON, OFF and come out as OFF ON. This fixed order lets attribute
    // texts from two sources be compared without regard to the order in which the values were
    // listed.
    EXPECT_EQ(listener.attribute_to_string("m", {"ON", "OFF"}, ASMMDB_CONSISTENT::NAME_AS_IS), "m {OFF ON }");
    // The vector type is spelled out because bare braces could also initialise the number taken by
    // the numeric form above.
    EXPECT_EQ(listener.attribute_to_string("m", std::vector<const char*>{}, ASMMDB_CONSISTENT::NAME_AS_IS), "m {}");
}

// Many names with shared prefixes, bytes of either sign, lengths around
// the eight bytes after the prefix and names equal in those eight bytes,
// names that end within two bytes after the prefix, or names whose bytes
// take any value, print as the plain sorted multiset differences do.
TEST_F(AsmmdbConsistency, CompareSetsOrdersByBytes) {
    // The seed is fixed and the engine's raw output is used with %, not a standard distribution,
    // whose results may differ between library implementations. The names are therefore the same
    // on every run and platform. One engine serves all four runs, so adding or reordering runs
    // changes the names of the later ones.
    std::mt19937 random(117);
    // The length is passed explicitly; the six bytes lie on both sides of 0x80, where signed and
    // unsigned char comparison disagree. The underscore is among them so that names can reach the
    // second underscore that similar needs.
    const std::string alphabet("\x01_a\x7f\x80\xff", 6);
    const auto name = [&](bool short_names, bool any_byte) {
        // About a quarter of the long names get eight fixed bytes after "uid_", so they are equal
        // in exactly those eight and can be told apart only by what follows. For short names the
        // condition stops before drawing, so no random number is spent on it.
        std::string text = !short_names && random() % 4 == 0 ? "uid_\x80_a_a_a_" : "uid_";
        // Short names get 0 to 2 more bytes, the others 0 to 13. Over six letters the short form
        // has only 1 + 6 + 36 = 43 texts, so 3000 draws repeat heavily and the result depends on
        // counting copies correctly.
        const std::size_t size = random() % (short_names ? 3 : 14);
        for (std::size_t i = 0; i < size; ++i)
            text += any_byte ? char(random() % 256) : alphabet[random() % alphabet.size()];
        return text;
    };
    struct RUN {
        bool similar, short_names, any_byte;
    };
    for (const RUN run :
         {RUN{false, false, false}, RUN{true, false, false}, RUN{false, true, false}, RUN{false, false, true}}) {
        // The predicate is tried only with names from the small alphabet. That alphabet has no dot
        // or space, so the " ... " test in list below can match nothing but an ellipsis that list
        // itself added.
        const bool similar = run.similar, short_names = run.short_names, any_byte = run.any_byte;
        SCOPED_TRACE(short_names ? "short names" : any_byte ? "names of any bytes" : "long names");
        NAMES source, model;
        for (int i = 0; i < 3000; ++i) source.push_back(name(short_names, any_byte));
        for (int i = 0; i < 3000; ++i) model.push_back(name(short_names, any_byte));
        // Sorted copies serve the reference result; source and model stay in random order, since
        // compare_sets must do its own ordering. std::string compares bytes as unsigned, so names
        // with 0x80 and above sort after the ASCII ones.
        NAMES a = source, b = model, only_source, only_model;
        std::sort(a.begin(), a.end());
        std::sort(b.begin(), b.end());
        // std::set_difference needs sorted input and works on multisets: a name held m times on
        // the left and n times on the right is kept max(m - n, 0) times, the same rule
        // compare_sets is held to.
        std::set_difference(a.begin(), a.end(), b.begin(), b.end(), std::back_inserter(only_source));
        std::set_difference(b.begin(), b.end(), a.begin(), a.end(), std::back_inserter(only_model));
        const auto list = [similar](const NAMES& names) {
            std::string text;
            for (std::size_t i = 0; i < names.size(); ++i) {
                // Each name is compared with its direct predecessor in the difference, even if
                // that one was itself elided, so a run continues for as long as neighbours are
                // similar.
                if (similar && i > 0 && ASMMDB_CONSISTENT::similar(names[i - 1], names[i])) {
                    // A run of any length yields one ellipsis: it is added only if the text does
                    // not already end in those five characters. After a printed name this gives
                    // two spaces, as in "c:ab_c_1  ... ".
                    if (text.size() < 5 || text.compare(text.size() - 5, 5, " ... ") != 0) text += " ... ";
                    continue;
                }
                text += "c:" + names[i] + " ";
            }
            return text;
        };
        // More names than a sort by comparison takes.
        ASSERT_GT(only_source.size(), 64u);
        // Both differences must be long enough, since each is sorted and printed separately.
        ASSERT_GT(only_model.size(), 64u);
        const std::string expected = "\nIn S and not in M = {" + list(only_source) + "}\n\nIn M and not in S = {" +
                                     list(only_model) + "}\n (3000,3000) c\n";
        ::testing::internal::CaptureStdout();
        ASMMDB_CONSISTENT base("S", "M", *m_factory);
        base.compare_sets(source, model, "c", similar ? &ASMMDB_CONSISTENT::similar : nullptr);
        // The first two runs share the trace "long names"; the streamed flag tells them apart in a
        // failure.
        EXPECT_EQ(::testing::internal::GetCapturedStdout(), expected) << similar;
    }
}

// Attribute contexts compare where the name resolves; unresolved names line
// up once per context; interblock groups compare with their type's bits;
// spare rows are not among the model's UIDs.
TEST_F(AsmmdbConsistency, TheDbcmListener) {
    // Group labxr (type lab): extra and lab/c0; group plain: no block type.
    const std::string k_INTERBLOCK =
        "\nIn DBCM UIDS and not in ITYPE_DEVICE = {lab:extra }\n"
        "\nIn ITYPE_DEVICE and not in DBCM UIDS = {lab:lab/c1 lab:lab/f0 lab:lab/f1 }\n (2,4) lab\n"
        "<NULL>:ITYPE_DEVICE has no names\n<NULL>:DBCM UIDS has 1 names\n";
    ASMMDB_CONSISTENT_DBCM listener(*m_factory, "dev9");
    const std::string printed = run(listener, {
                                                  [](L& l) { l.begin_parse(); },
                                                  [](L& l) { l.begin_context_bcm_attribute("lab"); },
                                                  [](L& l) {
                                                      // The values come in the opposite order to the
                                                      // model's {OFF ON}. Together with width they still
                                                      // give "=(2) lab", so value order must not matter.
                                                      l.add_bcm_attribute("mode", {"ON", "OFF"}, -1);
                                                  },
                                                  [](L& l) { l.add_bcm_attribute("width", 4, -1); },
                                                  [](L& l) { l.end_context(); },
                                                  [](L& l) { l.begin_context_bcm_attribute("nope"); },
                                                  [](L& l) { l.add_bcm_attribute("ignored", 1, -1); },
                                                  [](L& l) { l.end_context(); },
                                                  [](L& l) { l.begin_context_bcm_attribute("nope"); },
                                                  [](L& l) { l.end_context(); },
                                                  [](L& l) { l.begin_context_rba_interblock("ib", 1, 1); },
                                                  [](L& l) { l.add_rba_cram_rpi("ib", "labxr0:lab/c0", 0, 0); },
                                                  [](L& l) { l.add_rba_cram_rpi("ib", "labxr0:extra", 0, 0); },
                                                  [](L& l) { l.add_rba_cram_rpi("ib", "plain", 0, 0); },
                                                  [](L& l) { l.end_context(); },
                                                  [](L& l) { l.begin_context_rba_block("icd_device_name"); },
                                                  [](L& l) { l.add_rba_block_cram("lab", "lab_x1_y1", 0, 0, 0); },
                                                  [](L& l) { l.add_rba_block_eram("ram", "lab_x3_y1", 0, 0, 0, 0, 0); },
                                                  [](L& l) { l.add_rba_block_cram("lab", "lab_x3_y2", 0, 0, 0); },
                                                  [](L& l) { l.add_rba_block_cram("lab", "u_9", 0, 0, 0); },
                                                  [](L& l) { l.end_context(); },
                                                  [](L& l) { l.end_parse(); },
                                              });
    // lab_x1_y1 is in both lists and drops out before elision. lab_x3_y2 then follows lab_x3_y1
    // and collapses into the ellipsis, whereas lab_x1_y2 is printed in full, its similar neighbour
    // being gone. UIDs are compared across all block types at once, so their label before the
    // colon is empty, and the eram block counts among the four.
    EXPECT_EQ(printed,
              "\n==============================================\nComparing DBCM UIDS to ITYPE_DEVICE\n"
              "=(2) lab\n" +
                  k_INTERBLOCK +
                  // the interblock names stay: the block context's end runs the check again
                  k_INTERBLOCK +
                  "Unknown DBCM Blocks = { nope nope} \n"
                  "\nIn DBCM UIDS and not in ITYPE_DEVICE = {:lab_x3_y1  ... :u_9 }\n"
                  "\nIn ITYPE_DEVICE and not in DBCM UIDS = {:lab_x1_y2 :lab_x2_y1 :z_0 }\n (4,4) \n");
}

TEST_F(AsmmdbConsistency, TheBcm2bitsListener) {
    // Here the collected bit names do not carry over from one context to the next, unlike the
    // interblock names of the DBCM listener: the cram bit context after the first comparison
    // reports no names at all.
    ASMMDB_CONSISTENT_BCM2BITS listener(*m_factory);
    const std::string printed = run(listener, {
                                                  [](L& l) { l.begin_parse(); },
                                                  [](L& l) { l.begin_context_bcm_attribute("lab"); },
                                                  [](L& l) { l.end_context(); },
                                                  [](L& l) { l.begin_context_bcm_bit("lab"); },
                                                  [](L& l) { l.add_bcm_bit("lab/c0", 0); },
                                                  [](L& l) { l.add_bcm_bit("b0", 1); },
                                                  [](L& l) { l.end_context(); },
                                                  [](L& l) { l.begin_context_rba_bit(CRAM, "lab", 4, 2); },
                                                  [](L& l) { l.end_context(); },
                                                  [](L& l) { l.begin_context_bcm_bit("nope"); },
                                                  [](L& l) { l.end_context(); },
                                              });
    // b0 is a known name but not an address bit of lab, so it is reported when added and still
    // takes part in the comparison, giving (2,4). The attribute context prints nothing. The
    // unresolved type nope shows as <NULL> with 0 names on the model's side.
    EXPECT_EQ(printed,
              "\n==============================================\nComparing bcm2bits bit names to ITYPE_ABITS\n"
              "Block:lab Unknown abit: b0\n"
              "\nIn bcm2bits bit names and not in ITYPE_ABITS = {lab:b0 }\n"
              "\nIn ITYPE_ABITS and not in bcm2bits bit names = {lab:lab/c1 lab:lab/f0 lab:lab/f1 }\n (2,4) lab\n"
              "lab:bcm2bits bit names has no names\nlab:ITYPE_ABITS has 4 names\n"
              "<NULL>:bcm2bits bit names has no names\n<NULL>:ITYPE_ABITS has 0 names\n");

    // Events that must end in an internal error, with the text printed before it. A bit outside a
    // context fails for lack of a block type; inside one, a name without a symbol fails.
    struct REFUSAL {
        ASMMDB_TEST_EVENTS events;
        const char* printed;
    };
    const REFUSAL refusals[] = {
        {{[](L& l) { l.add_bcm_bit("b0", 0); }}, "Missing Block Type\n"},
        {{[](L& l) { l.begin_context_bcm_bit("lab"); }, [](L& l) { l.add_bcm_bit("never_named", 0); }},
         "Unknown Name: never_named\n"},
    };
    for (const REFUSAL& r : refusals) {
        // The error leaves the listener in the middle of its events, the second time inside an
        // open context, so each case needs a new one.
        ASMMDB_CONSISTENT_BCM2BITS fresh(*m_factory);
        ::testing::internal::CaptureStdout();
        // The capture is opened and closed outside the macro, so the text printed ahead of the
        // error is still collected and no capture stays open for the next round.
        MSG_EXPECT_INTERNAL_ERROR(asmmdb_test_play(fresh, r.events), "ASMMDB", "Illegal Usage");
        EXPECT_EQ(::testing::internal::GetCapturedStdout(), r.printed);
    }
}

TEST_F(AsmmdbConsistency, TheBlockRbaListenerAndTheDeviceLists) {
    ASMMDB_CONSISTENT_BLOCK_RBA none(*m_factory, "dev9");
    // Even without any block events the summary lists the known type lab; the model's zz_t is not
    // among the block types.
    EXPECT_EQ(run(none, {[](L& l) { l.end_parse(); }}),
              "dev9 has 0 uids, 0 block size mismatches\nBlock types = {lab }\nUnknown Fullchip blocks = { }\n");
    ASMMDB_CONSISTENT_BLOCK_RBA some(*m_factory, "dev9");
    // The unknown types are printed sorted, yy_t before zz_t, though they were added the other way
    // round. ww_t arrives only through an eram event and is left out of that list.
    EXPECT_EQ(run(some, {[](L& l) { l.add_rba_block_cram("zz_t", "a", 0, 0, 0); },
                         [](L& l) { l.add_rba_block_cff("lab", "b", {}); },
                         [](L& l) { l.add_rba_block_cram("yy_t", "c", 0, 0, 0); },
                         [](L& l) { l.add_rba_block_eram("ww_t", "d", 0, 0, 0, 0, 0); }, [](L& l) { l.end_parse(); }}),
              "dev9 has 3 uids, 0 block size mismatches\nBlock types = {lab }\n"
              "Unknown Fullchip blocks = { yy_t zz_t }\n");

    // The UIDs leave the spare row out; a name that is a symbol but no
    // device gives empty lists after its line.
    ::testing::internal::CaptureStdout();
    // The call for dev9 prints nothing: the two lines expected below come from the two calls for
    // lab, one each.
    EXPECT_EQ(none.get_uids("dev9"), (NAMES{"lab_x1_y1", "lab_x1_y2", "lab_x2_y1", "z_0"}));
    EXPECT_EQ(none.get_uids("lab"), NAMES{});
    EXPECT_EQ(none.get_blocks("lab"), NAMES{});
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "Unknown device: lab\nUnknown device: lab\n");
    // Three kinds of bad device name are told apart: a symbol that is no device gives a message
    // and an empty list, a text without a symbol is an internal error, and so is a null pointer.
    MSG_EXPECT_INTERNAL_ERROR(none.get_uids("never_named"), "ASMMDB", "!ds.is_null()");
    MSG_EXPECT_INTERNAL_ERROR(none.get_blocks(nullptr), "ASMMDB", "device != NULL");
}

// The DBCM UIDs compare with the model's UIDs by text, also where the
// model's symbol of a UID is not the symbol its text finds: a name cut at
// another delimiter. Texts the model holds twice count once, and source
// names held twice take one UID.
TEST_F(AsmmdbConsistency, TheDbcmUidsCompareByText) {
    // A separate factory is filled through the symbol listener rather than the C string one,
    // because only this way can the test choose how each UID's text is cut into segments.
    std::unique_ptr<ASMMDB_ITYPE_FACTORY> factory(asmmdb_create_type_factory());
    ASMMDB_ISYMBOLS& symbols = *factory->get_symbols();
    auto& builder = *factory->get_parse_listener_sym();
    const auto sym = [&symbols](const char* name) { return symbols.insert(name); };
    builder.begin_parse();
    // The device devw is tied to icdw, and the bound and the block context below refer to icdw;
    // the DBCM listener is later asked for devw and finds the blocks through this mapping.
    builder.add_device_mapping(sym("devw"), sym("fam"), sym("icdw"), sym("v1"), 1);
    builder.add_device_bound(sym("icdw"), CORE, 0, 0, CRAM, 10, 8);
    builder.begin_context_rba_block(sym("icdw"));
    const ASMMDB_SYMBOL lab = sym("lab");
    // Nine entries with six different texts: a/b, e/f/g and h occur twice each, c/d, k and m_1
    // once. Hence the 6 on the model's side in the cases below. All share one position, as only
    // the names matter here.
    for (const ASMMDB_SYMBOL uid : {
             sym("a/b"),                 // the symbol "a/b" finds
             symbols.insert("a/b", ""),  // the same text, one segment: counts once with the one above
             symbols.insert("c/d", ""),  // one segment, "c/d" finds no symbol
             symbols.insert("e/f/g", ""),
             symbols.insert("e.f/g", "."),  // two symbols of one text, neither found
             sym("h"),
             sym("h"),  // one UID twice
             sym("k"),
             sym("m_1"),
         })
        builder.add_rba_block_cram(lab, uid, 0, 0, 0);
    builder.end_context();
    builder.end_parse();

    struct CASE {
        const char* m_what;
        NAMES m_source;
        const char* m_printed;
    };
    // In the second case both sides have six names, yet they differ, so equal sizes must not pass
    // for equality. The source's second a/b and c/d find no partner left and are printed as
    // surplus; h matches. The last case adds k, which then disappears from the missing names and
    // makes the sizes 7 and 6.
    const CASE k_CASES[] = {
        {"every text once", {"e/f/g", "h", "k", "c/d", "a/b", "m_1"}, "=(6) \n"},
        {"surplus copies, missing texts and a name no UID has",
         {"a/b", "a/b", "c/d", "c/d", "h", "zz"},
         "\nIn DBCM UIDS and not in ITYPE_DEVICE = {:a/b :c/d :zz }\n"
         "\nIn ITYPE_DEVICE and not in DBCM UIDS = {:e/f/g :k :m_1 }\n (6,6) \n"},
        {"no source names", {}, ":DBCM UIDS has no names\n:ITYPE_DEVICE has 6 names\n"},
        {"a list one name longer",
         {"a/b", "a/b", "c/d", "c/d", "h", "zz", "k"},
         "\nIn DBCM UIDS and not in ITYPE_DEVICE = {:a/b :c/d :zz }\n"
         "\nIn ITYPE_DEVICE and not in DBCM UIDS = {:e/f/g :m_1 }\n (7,6) \n"},
    };
    for (const CASE& c : k_CASES) {
        SCOPED_TRACE(c.m_what);
        ASMMDB_CONSISTENT_DBCM listener(*factory, "devw");
        // begin_parse is left out, so the banner that the DBCM listener prints in the earlier test
        // is missing from the expected text. No attribute context is played either, which leaves
        // the list of unknown blocks empty.
        ASMMDB_TEST_EVENTS events = {[](L& l) { l.begin_context_rba_block("icd_device_name"); }};
        // Each event captures its name by value, so the pointer passed on belongs to the event's
        // own copy and stays valid while events is played.
        for (const std::string& name : c.m_source)
            events.push_back([name](L& l) { l.add_rba_block_cram("lab", name.c_str(), 0, 0, 0); });
        events.push_back([](L& l) { l.end_context(); });
        events.push_back([](L& l) { l.end_parse(); });
        EXPECT_EQ(run(listener, events), std::string("Unknown DBCM Blocks = {} \n") + c.m_printed);
    }
    // A list against another model.
    ASMMDB_CONSISTENT_DBCM other(*m_factory, "dev9");
    ASMMDB_TEST_EVENTS events = {[](L& l) { l.begin_context_rba_block("icd_device_name"); }};
    // This reuses the last entry of k_CASES, so a case appended there would change the expected
    // text below. None of its seven names exists in dev9, so both copies of a/b and c/d are
    // printed, and on the other side lab_x1_y2 is now elided after lab_x1_y1.
    for (const std::string& name : std::end(k_CASES)[-1].m_source)
        events.push_back([name](L& l) { l.add_rba_block_cram("lab", name.c_str(), 0, 0, 0); });
    events.push_back([](L& l) { l.end_context(); });
    events.push_back([](L& l) { l.end_parse(); });
    EXPECT_EQ(run(other, events),
              "Unknown DBCM Blocks = {} \n"
              "\nIn DBCM UIDS and not in ITYPE_DEVICE = {:a/b :a/b :c/d :c/d :h :k :zz }\n"
              "\nIn ITYPE_DEVICE and not in DBCM UIDS = {:lab_x1_y1  ... :lab_x2_y1 :z_0 }\n (7,4) \n");
}

}  // namespace
