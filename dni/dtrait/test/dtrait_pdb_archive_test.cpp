// The trait archives of a persistence segment: writing trait values in bulk,
// reading them back onto fresh objects, the stored layout, the header and
// definition checks, and damaged bulk sections.
#include "dni/dtrait/dtrait_pdb_archive.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "dni/dtrait/dtrait_pdb_input_archive.h"
#include "dni/dtrait/dtrait_pdb_output_archive.h"
#include "dni/dtrait/dtrait_serialisation.h"
#include "platform/msg/msg_internal_error.h"
#include "platform/msg/velmora_error.h"
#include "platform/pdb/pdb_segment.h"
#include "platform/pdb/pdb_stl.h"

namespace dtrait_pdb_archive_test {

using DTRAIT::TYPE_ENUM;
using DEFINITION = DTRAIT::DETAIL::DEFINITION;
using SEGMENT = PDB_SEGMENT_TEMPLATE<PDB_ANY_SEG_BASE>;

DTRAIT::TRAIT_TABLE& table() { return DTRAIT::GLOBAL_TRAIT_TABLE_ACCESSOR::get(); }

// The trait part of the test classes, with members that reach the private
// base. Every test uses classes of its own tag, so that the definitions of one
// test (which the process-wide table keeps) never show up in another.
template <typename SELF>
class TRAITED : private DTRAIT::BASIC_ENABLE<SELF> {
    using ENABLE = DTRAIT::BASIC_ENABLE<SELF>;

  public:
    // Permits every write; these tests are about storage and not about the modifiability check.
    void check_is_modifiable_or_die() const {}
    using ENABLE::has_trait_flag;
    using ENABLE::trait_key;
    // Hands out the private trait base, which is what the archive functions take. The conversion
    // compiles here because this is a member of TRAITED.
    ENABLE& enable() { return *this; }

    template <TYPE_ENUM E>
    void set(const DEFINITION& def, typename DTRAIT::TYPE_ENUM_TRAITS<E>::argument_type value) {
        this->template set_trait_value<E>(def, value);
    }
    // Asks the table by key and not through the trait base, so the answer shows what is filed
    // whatever the state of the flag. It is nullopt when the object has no value of its own.
    template <TYPE_ENUM E>
    std::optional<typename DTRAIT::TYPE_ENUM_TRAITS<E>::value_type> stored(const DEFINITION& def) const {
        return table().get_value_impl<E>(def, trait_key());
    }
    // Counts the values over all definitions of the class, which also reveals values that a test
    // did not expect.
    std::size_t value_count() const {
        return table().object_values_impl(KTL::CTTI::type_id<SELF>(), trait_key()).size();
    }
};

// A terminal-like class: the trait part is the object itself.
template <int TAG>
class TERM : public TRAITED<TERM<TAG>> {};

// An atom-like class: the trait part sits behind the virtual-table pointer.
template <int TAG>
class NODE : public TRAITED<NODE<TAG>> {
  public:
    // Puts the virtual-table pointer in front, so that the key of a NODE differs from the address
    // of the object.
    virtual ~NODE() = default;
};

// Finds or creates a definition without a default value. Leaving the last argument out selects
// this overload; a plain value there selects the next one.
template <typename T, TYPE_ENUM E>
DEFINITION definition(const char* name, DTRAIT::DEFINITION_ATTRIBUTES attributes = {}) {
    return table()
        .find_or_create_definition_impl<E>(KTL::CTTI::type_id<T>(), DCL_TRAIT_NAME(3, "ARCHIVE_TEST", name), attributes)
        .first;
}
// The same with a default value and default attributes. Archives store the default along with the
// definition.
template <typename T, TYPE_ENUM E>
DEFINITION definition(const char* name, typename DTRAIT::TYPE_ENUM_TRAITS<E>::argument_type default_value) {
    return table()
        .find_or_create_definition_impl<E>(KTL::CTTI::type_id<T>(), DCL_TRAIT_NAME(3, "ARCHIVE_TEST", name),
                                           DTRAIT::DEFINITION_ATTRIBUTES{}, default_value)
        .first;
}

// ---------------------------------------------------------------- segments

// The body of a segment's root transfer (a segment takes a plain function).
thread_local std::function<void(PDB_BASE_SEGMENT&)> t_body;
// The segment takes a plain function, which cannot capture anything, so the body travels through
// t_body. The root pointer is not used.
void run_body(PDB_BASE_SEGMENT& segment, void*&) { t_body(segment); }

// Writes one segment and returns its bytes. Extensions that the body attaches write their part
// when the run finalises them, after the body has returned, so whatever they refer to must outlive
// the body.
std::vector<std::uint8_t> write_segment(std::function<void(PDB_BASE_SEGMENT&)> body) {
    PDB_SEGMENT writer(true, "trait_archive_test");
    // Has to be set before each run: t_body still holds the function of the previous run, whose
    // captured references may be gone.
    t_body = std::move(body);
    void* root = nullptr;
    writer.run(&run_body, root);
    return writer.take_payload();
}

// The counterpart of write_segment: the body must transfer the same things in the same order as
// the one that wrote the bytes. Errors of the read pass through to the caller.
void read_segment(const std::vector<std::uint8_t>& bytes, std::function<void(PDB_BASE_SEGMENT&)> body) {
    PDB_SEGMENT reader(bytes.data(), bytes.size(), true, nullptr, "trait_archive_test");
    t_body = std::move(body);
    void* root = nullptr;
    reader.run(&run_body, root);
}

// The trait steps of a list of objects, in order.
template <typename... LISTS>
std::function<void(PDB_BASE_SEGMENT&)> steps(LISTS&... lists) {
    // Captures the lists by reference, so they must live until the segment has run. The comma fold
    // visits them from left to right. The archive does not name classes, so a reader must pass its
    // lists in the order in which they were written.
    return [&lists...](PDB_BASE_SEGMENT& segment) {
        (
            [&segment](auto& list) {
                for (auto* object : list) DTRAIT::DETAIL::pdb_trait_step(segment, object->enable());
            }(lists),
            ...);
    };
}

// The owners keep the objects. The position in this list becomes the entry index under which the
// archive stores the values of the object.
template <typename T>
std::vector<T*> pointers(std::vector<std::unique_ptr<T>>& objects) {
    std::vector<T*> result;
    for (auto& object : objects) result.push_back(object.get());
    return result;
}

// Creates n separate objects on the heap; their addresses, and with them their trait keys, stay
// fixed when the vector moves.
template <typename T>
std::vector<std::unique_ptr<T>> make(std::size_t n) {
    std::vector<std::unique_ptr<T>> result;
    for (std::size_t i = 0; i < n; ++i) result.push_back(std::make_unique<T>());
    return result;
}

// An extension whose finalise runs a function (to write or read a bulk
// section by hand).
class BY_HAND final : public PDB_USER_CLASS_INFO_BASE {
  public:
    explicit BY_HAND(std::function<void()> fn) : m_fn(std::move(fn)) {}
    // Called by the segment after the root transfer, which is where the bulk section lies in the
    // stream.
    void finalise() override { m_fn(); }

  private:
    std::function<void()> m_fn;
};
// Its address is what counts: it is the key under which the hand-made extension is attached to a
// segment.
const int s_by_hand_key = 0;

// ---------------------------------------------------------------- a decoder of the stored layout

struct STORED_PAIR {
    // Position of the object among the collected objects of its class.
    std::uint32_t index;
    DTRAIT::VALUE value;
    // Set for values of kind STRING alone; the other kinds have no id.
    std::optional<std::uint32_t> string_id;
    // True for the pair that carried the text itself, which is the first use of its id in the
    // archive.
    bool text_stored = false;
    // Orders by position alone, so that a test can sort pairs whose stored order is not fixed.
    bool operator<(const STORED_PAIR& other) const { return index < other.index; }
};
struct STORED_DEFINITION {
    std::uint32_t category = 0;
    std::string group, basename;
    bool transient = false;
    // The stored number of the value kind. It decides how the default and the values that follow
    // are read.
    std::uint32_t type = 0;
    // Empty when the record says that there is no default; no default bytes follow in that case.
    std::optional<DTRAIT::VALUE> default_value;
    std::vector<STORED_PAIR> pairs;
};
struct STORED_ARCHIVE {
    std::uint32_t version = 0;
    std::vector<std::string> names;
    // One list per collected class, in the order in which the classes were first met. A class
    // without definitions has an empty list.
    std::vector<std::vector<STORED_DEFINITION>> types;
};

// Reads a payload written by a segment whose root transfer held only trait
// steps; `type_count` classes of objects were collected.
STORED_ARCHIVE decode(const std::vector<std::uint8_t>& bytes, std::size_t type_count) {
    // The header is read in the root body and the bulk section later in finalise; both fill this
    // one result, which outlives the run.
    STORED_ARCHIVE archive;
    // Texts by id for the whole archive. It must not be reset between definitions or classes,
    // since a later pair may refer to a text that an earlier definition stored.
    std::map<std::uint32_t, std::string> texts;
    read_segment(bytes, [&](PDB_BASE_SEGMENT& base) {
        SEGMENT& seg = base.as<SEGMENT>();
        seg.xfr_int32(&archive.version);
        archive.names << seg;
        // Reads one value of the given kind. `pair` may be null for a default, because the branch
        // that writes to it is reached by string values alone.
        auto read_value = [&seg, &texts](std::uint32_t type, bool as_default, STORED_PAIR* pair) -> DTRAIT::VALUE {
            switch (type) {
                case 0: {
                    bool v = false;
                    seg.xfr_bool(&v);
                    // in_place_index picks the variant alternative by the number of the kind, so
                    // no conversion between bool, integer and floating types can choose a
                    // different one.
                    return DTRAIT::VALUE(std::in_place_index<0>, v);
                }
                case 1: {
                    std::int32_t v = 0;
                    seg.xfr_int32(&v);
                    return DTRAIT::VALUE(std::in_place_index<1>, v);
                }
                case 2: {
                    std::uint64_t v = 0;
                    seg.xfr_int64(&v);
                    return DTRAIT::VALUE(std::in_place_index<2>, v);
                }
                case 3: {
                    float v = 0;
                    seg.xfr_float(&v);
                    return DTRAIT::VALUE(std::in_place_index<3>, v);
                }
                case 4: {
                    double v = 0;
                    seg.xfr_double(&v);
                    return DTRAIT::VALUE(std::in_place_index<4>, v);
                }
                case 5: {
                    std::string text;
                    // A default stores its text directly. It takes no id and does not enter
                    // `texts`, so the same text used as a value later is stored again.
                    if (as_default) {
                        text << seg;
                        return DTRAIT::VALUE(std::in_place_index<5>, text);
                    }
                    std::uint32_t id = 0;
                    seg.xfr_int32(&id);
                    pair->string_id = id;
                    // An id not met before is followed by its text; a known id stands alone. For
                    // the ids 0, 1, 0 the stream holds two texts.
                    if (!texts.contains(id)) {
                        text << seg;
                        texts[id] = text;
                        pair->text_stored = true;
                    }
                    return DTRAIT::VALUE(std::in_place_index<5>, texts[id]);
                }
                default: {
                    std::vector<unsigned char> bytes;
                    bytes << seg;
                    return DTRAIT::VALUE(std::in_place_index<6>, bytes);
                }
            }
        };
        // read_value is captured by copy because it is a local of the root body, which has
        // returned by the time finalise runs. The segment, `texts` and `archive` still exist then
        // and are captured by reference.
        base.attach_user_class_info(&s_by_hand_key, new BY_HAND([&, read_value, &seg = seg]() {
            // The archive stores no number of classes, so the caller has to know it. A wrong count
            // would misread the bytes that follow.
            for (std::size_t t = 0; t < type_count; ++t) {
                std::uint32_t count = 0;
                seg.xfr_int32(&count);
                // Creates `count` empty records and then fills them in place. The reference stays
                // valid because the outer list does not grow again until this class is done.
                auto& definitions = archive.types.emplace_back(count);
                for (STORED_DEFINITION& d : definitions) {
                    seg.xfr_int32(&d.category);
                    d.group << seg;
                    d.basename << seg;
                    seg.xfr_bool(&d.transient);
                    seg.xfr_int32(&d.type);
                    bool has_default = false;
                    seg.xfr_bool(&has_default);
                    if (has_default) d.default_value = read_value(d.type, true, nullptr);
                    for (;;) {
                        STORED_PAIR pair{};
                        seg.xfr_int32(&pair.index);
                        // The list of pairs has no length. An end mark in the place of an index
                        // closes it, and no value follows the mark.
                        if (pair.index == DTRAIT::DETAIL::serialisation_entry_end) break;
                        pair.value = read_value(d.type, false, &pair);
                        d.pairs.push_back(pair);
                    }
                }
            }
        }));
    });
    return archive;
}

// Writes the header by hand, then `bulk` as the bulk section; the segment's
// root transfer also runs `objects` (trait steps read nothing there).
std::vector<std::uint8_t> craft(std::uint32_t version, std::vector<std::string> names,
                                std::function<void(SEGMENT&)> bulk) {
    // Mutable because the transfer functions take non-const objects even when writing. The
    // arguments are copied into the function, so a crafted segment does not depend on its caller's
    // variables.
    return write_segment([version, names, bulk](PDB_BASE_SEGMENT& base) mutable {
        SEGMENT& seg = base.as<SEGMENT>();
        seg.xfr_int32(&version);
        names << seg;
        // Captures `bulk` by copy: the section is written during finalise, after this body has
        // returned. `seg` refers to the segment itself, which is still there.
        base.attach_user_class_info(&s_by_hand_key, new BY_HAND([bulk, &seg]() { bulk(seg); }));
    });
}

// The value kind names that this build writes; the header tests change a copy of them.
std::vector<std::string> own_names() { return DTRAIT::DETAIL::ARCHIVE_HEADER::current().value_type_names; }

// Writes one definition record of a type by hand.
void put_definition(SEGMENT& seg, std::uint32_t type, const char* basename, std::function<void()> pairs,
                    std::uint32_t category = 3) {
    // Locals, since the transfer functions need something they can modify. The fields must be
    // written in the order in which the reader takes them: category, group, name, transient, kind,
    // default flag, pairs, end mark.
    std::string group = "ARCHIVE_TEST";
    std::string base = basename;
    bool transient = false;
    bool has_default = false;
    seg.xfr_int32(&category);
    group << seg;
    base << seg;
    seg.xfr_bool(&transient);
    seg.xfr_int32(&type);
    seg.xfr_bool(&has_default);
    // The callback writes index and value pairs, or nothing for an empty record. The end mark is
    // added here, so callers must not write it.
    pairs();
    std::uint32_t end = DTRAIT::DETAIL::serialisation_entry_end;
    seg.xfr_int32(&end);
}

// What a failed read reports: the internal error's condition, or the
// persistence error's text.
template <typename F>
std::string failure_of(F&& fn) {
    // Returns an empty text when nothing was thrown. The "PDB: " prefix keeps the two error
    // families apart, so a test can tell which of them reported. Exceptions of other types pass
    // through.
    try {
        fn();
    } catch (const MSG_INTERNAL_ERROR_EXCEPTION& e) {
        return e.get_condition_text();
    } catch (const VELMORA_EXCEPTION& e) {
        return std::string("PDB: ") + e.what();
    }
    return "";
}

// ---------------------------------------------------------------- round trips

TEST(DtraitPdbArchive, EveryValueTypeComesBackOnFreshObjects) {
    using T = TERM<1>;
    using N = NODE<1>;
    const DEFINITION flag = definition<T, TYPE_ENUM::BOOL>("flag");
    const DEFINITION count = definition<T, TYPE_ENUM::INT>("count", -7);
    const DEFINITION mask = definition<T, TYPE_ENUM::LONG>("mask");
    const DEFINITION ratio = definition<T, TYPE_ENUM::FLOAT>("ratio", 0.5f);
    const DEFINITION delay = definition<T, TYPE_ENUM::DOUBLE>("delay");
    const DEFINITION note = definition<T, TYPE_ENUM::STRING>("note", std::string_view("dflt"));
    const unsigned char blob_default[] = {9, 8};
    const DEFINITION blob = definition<T, TYPE_ENUM::BYTE_ARRAY>("blob", std::span<const unsigned char>(blob_default));
    const DEFINITION node_note = definition<N, TYPE_ENUM::STRING>("note");

    auto terms = make<T>(4);
    auto nodes = make<N>(2);
    const unsigned char bytes[] = {0, 1, 255};
    terms[0]->set<TYPE_ENUM::BOOL>(flag, true);
    // The lowest value shows that the sign and all 32 bits survive the trip.
    terms[0]->set<TYPE_ENUM::INT>(count, std::numeric_limits<std::int32_t>::min());
    terms[0]->set<TYPE_ENUM::LONG>(mask, 0xF0F0F0F0F0F0F0F0ull);
    terms[0]->set<TYPE_ENUM::FLOAT>(ratio, -1.25f);
    terms[0]->set<TYPE_ENUM::DOUBLE>(delay, 1e300);
    terms[0]->set<TYPE_ENUM::STRING>(note, "hello");
    terms[0]->set<TYPE_ENUM::BYTE_ARRAY>(blob, std::span<const unsigned char>(bytes));
    terms[1]->set<TYPE_ENUM::BOOL>(flag, false);
    // An empty text is a value of its own and must come back as one, not as "no value" and not as
    // the default "dflt".
    terms[1]->set<TYPE_ENUM::STRING>(note, "");
    terms[1]->set<TYPE_ENUM::BYTE_ARRAY>(blob, std::span<const unsigned char>());
    // A NaN is unequal to itself, which is why the comparison loop leaves the DOUBLE definition
    // out and isnan checks it afterwards.
    terms[3]->set<TYPE_ENUM::DOUBLE>(delay, std::nan(""));
    nodes[1]->set<TYPE_ENUM::STRING>(node_note, "hello");
    // terms[2] and nodes[0] hold no values.

    auto term_list = pointers(terms);
    auto node_list = pointers(nodes);
    const std::vector<std::uint8_t> payload = write_segment(steps(term_list, node_list));

    // Made while the originals are alive, so no fresh object can have the address, and hence the
    // key, of an original. Values can reach them through the archive alone.
    auto fresh_terms = make<T>(4);
    auto fresh_nodes = make<N>(2);
    auto fresh_term_list = pointers(fresh_terms);
    auto fresh_node_list = pointers(fresh_nodes);
    read_segment(payload, steps(fresh_term_list, fresh_node_list));

    for (std::size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(fresh_terms[i]->has_trait_flag()) << "every object read is flagged, with values or without";
        // Catches surplus values that the comparison of the separate definitions would not show.
        EXPECT_EQ(fresh_terms[i]->value_count(), terms[i]->value_count());
        EXPECT_EQ(fresh_terms[i]->stored<TYPE_ENUM::BOOL>(flag), terms[i]->stored<TYPE_ENUM::BOOL>(flag));
        EXPECT_EQ(fresh_terms[i]->stored<TYPE_ENUM::INT>(count), terms[i]->stored<TYPE_ENUM::INT>(count));
        EXPECT_EQ(fresh_terms[i]->stored<TYPE_ENUM::LONG>(mask), terms[i]->stored<TYPE_ENUM::LONG>(mask));
        EXPECT_EQ(fresh_terms[i]->stored<TYPE_ENUM::FLOAT>(ratio), terms[i]->stored<TYPE_ENUM::FLOAT>(ratio));
        EXPECT_EQ(fresh_terms[i]->stored<TYPE_ENUM::STRING>(note), terms[i]->stored<TYPE_ENUM::STRING>(note));
        EXPECT_EQ(fresh_terms[i]->stored<TYPE_ENUM::BYTE_ARRAY>(blob), terms[i]->stored<TYPE_ENUM::BYTE_ARRAY>(blob));
    }
    EXPECT_EQ(fresh_terms[0]->stored<TYPE_ENUM::DOUBLE>(delay), 1e300);
    EXPECT_TRUE(std::isnan(fresh_terms[3]->stored<TYPE_ENUM::DOUBLE>(delay).value()));
    // The loop would also be satisfied if both sides held nothing; this pins down that the empty
    // text and the empty byte array are really present.
    EXPECT_EQ(fresh_terms[1]->stored<TYPE_ENUM::STRING>(note), std::string());
    EXPECT_EQ(fresh_terms[1]->stored<TYPE_ENUM::BYTE_ARRAY>(blob), std::vector<unsigned char>());
    EXPECT_TRUE(fresh_nodes[0]->has_trait_flag());
    EXPECT_EQ(fresh_nodes[0]->value_count(), 0u);
    EXPECT_EQ(fresh_nodes[1]->stored<TYPE_ENUM::STRING>(node_note), "hello");
    // The originals keep theirs.
    EXPECT_EQ(terms[0]->stored<TYPE_ENUM::STRING>(note), "hello");
}

TEST(DtraitPdbArchive, ReadingIntoAnotherClassCreatesTheDefinitionsFromTheArchive) {
    // The archive does not name classes: read into objects of a class whose
    // table knows none of the definitions, which are then made from the archive.
    using W = TERM<2>;
    using R = TERM<3>;
    const DEFINITION count = definition<W, TYPE_ENUM::INT>("count", 11);
    const DEFINITION note = definition<W, TYPE_ENUM::STRING>("note", std::string_view("dflt"));
    const DEFINITION plain = definition<W, TYPE_ENUM::LONG>("plain");
    auto written = make<W>(2);
    written[1]->set<TYPE_ENUM::INT>(count, 42);
    written[1]->set<TYPE_ENUM::STRING>(note, "x");
    auto written_list = pointers(written);
    const auto payload = write_segment(steps(written_list));

    // The test means nothing unless R starts without definitions, so this ends it early if another
    // test has used the class.
    ASSERT_TRUE(table().all_definitions_impl(KTL::CTTI::type_id<R>()).empty());
    auto fresh = make<R>(2);
    auto fresh_list = pointers(fresh);
    read_segment(payload, steps(fresh_list));

    // Taken before the lookups that follow: those would create a missing definition themselves and
    // so hide the loss.
    const auto created = table().all_definitions_impl(KTL::CTTI::type_id<R>());
    ASSERT_EQ(created.size(), 3u);
    const DEFINITION r_count = definition<R, TYPE_ENUM::INT>("count");
    const DEFINITION r_note = definition<R, TYPE_ENUM::STRING>("note");
    const DEFINITION r_plain = definition<R, TYPE_ENUM::LONG>("plain");
    // The lookup named no default, so the 11 can have come from the archive alone.
    EXPECT_EQ(table().default_value_impl<TYPE_ENUM::INT>(r_count), 11);
    EXPECT_EQ(table().default_value_impl<TYPE_ENUM::STRING>(r_note), "dflt");
    // "No default" is carried over as such and does not turn into a default of 0.
    EXPECT_EQ(table().default_value_impl<TYPE_ENUM::LONG>(r_plain), std::nullopt);
    EXPECT_EQ(table().definition_name(r_count), table().definition_name(count));
    EXPECT_EQ(fresh[1]->stored<TYPE_ENUM::INT>(r_count), 42);
    EXPECT_EQ(fresh[1]->stored<TYPE_ENUM::STRING>(r_note), "x");
    EXPECT_EQ(fresh[0]->value_count(), 0u);
    (void)plain;
}

TEST(DtraitPdbArchive, SegmentWithoutTraitObjectsHasNoArchive) {
    // Without a trait step no archive is attached, so neither a header nor a bulk section is
    // written.
    const auto payload = write_segment([](PDB_BASE_SEGMENT&) {});
    EXPECT_EQ(payload.size(), 1u) << "only the end of the stream";
}

// ---------------------------------------------------------------- stored layout

TEST(DtraitPdbArchive, HeaderAndDefinitionRecordsAsStored) {
    using T = TERM<4>;
    using EMPTY = TERM<5>;
    // Transient definitions are left out of the archive; A and C are there to show it.
    DTRAIT::DEFINITION_ATTRIBUTES transient;
    transient.m_transient = true;
    // A (transient), B, C (transient), D: written D then B.
    definition<T, TYPE_ENUM::INT>("A", transient);
    const DEFINITION b = definition<T, TYPE_ENUM::INT>("B");
    definition<T, TYPE_ENUM::INT>("C", transient);
    const DEFINITION d = definition<T, TYPE_ENUM::BOOL>("D");
    auto objects = make<T>(2);
    auto empty = make<EMPTY>(1);  // a class without definitions
    objects[1]->set<TYPE_ENUM::INT>(b, 5);
    auto list = pointers(objects);
    auto empty_list = pointers(empty);
    // The list of the class without definitions goes first, which makes it types[0] and puts T at
    // types[1].
    const STORED_ARCHIVE stored = decode(write_segment(steps(empty_list, list)), 2);

    EXPECT_EQ(stored.version, 3u);
    EXPECT_EQ(stored.names,
              (std::vector<std::string>{"BOOL", "INT", "LONG", "FLOAT", "DOUBLE", "STRING", "BYTE_ARRAY"}));
    ASSERT_EQ(stored.types.size(), 2u);
    EXPECT_TRUE(stored.types[0].empty()) << "a class without definitions stores a count of 0";
    // Ends the test here if the count is wrong, before the records are indexed.
    ASSERT_EQ(stored.types[1].size(), 2u);
    // D comes first although it was created after B. Once transient definitions are left out, the
    // stored order need not be the order of creation.
    EXPECT_EQ(stored.types[1][0].basename, "D");
    EXPECT_EQ(stored.types[1][0].type, 0u);
    EXPECT_TRUE(stored.types[1][0].pairs.empty()) << "no values: the record ends with the end mark at once";
    EXPECT_EQ(stored.types[1][1].basename, "B");
    EXPECT_EQ(stored.types[1][1].group, "ARCHIVE_TEST");
    EXPECT_EQ(stored.types[1][1].category, 3u);
    EXPECT_FALSE(stored.types[1][1].transient);
    ASSERT_EQ(stored.types[1][1].pairs.size(), 1u);
    // The value belongs to objects[1], and the stored index is its position in the list;
    // objects[0] has no value and gets no pair.
    EXPECT_EQ(stored.types[1][1].pairs[0].index, 1u);
    EXPECT_EQ(std::get<1>(stored.types[1][1].pairs[0].value), 5);
    (void)d;
}

TEST(DtraitPdbArchive, SharedTextIsStoredOnceAndDefaultsTakeNoId) {
    using T = TERM<6>;
    const DEFINITION first = definition<T, TYPE_ENUM::STRING>("first", std::string_view("shared"));
    const DEFINITION second = definition<T, TYPE_ENUM::STRING>("second");
    auto objects = make<T>(3);
    // Five values are set but they use three distinct texts, one of which is also the default of
    // `first`.
    objects[0]->set<TYPE_ENUM::STRING>(first, "shared");
    objects[1]->set<TYPE_ENUM::STRING>(first, "");
    objects[2]->set<TYPE_ENUM::STRING>(first, "shared");
    objects[0]->set<TYPE_ENUM::STRING>(second, "shared");
    objects[1]->set<TYPE_ENUM::STRING>(second, "other");
    auto list = pointers(objects);
    const STORED_ARCHIVE stored = decode(write_segment(steps(list)), 1);

    ASSERT_EQ(stored.types.size(), 1u);
    ASSERT_EQ(stored.types[0].size(), 2u);
    const STORED_DEFINITION& a = stored.types[0][0];
    const STORED_DEFINITION& b = stored.types[0][1];
    ASSERT_TRUE(a.default_value.has_value());
    EXPECT_EQ(std::get<5>(*a.default_value), "shared") << "a default is its text, without an id";

    // Ids count from 0 in order of first use over the whole archive; each text is stored once.
    std::map<std::string, std::uint32_t> ids;
    int texts_stored = 0;
    for (const STORED_DEFINITION* def : {&a, &b}) {
        // The order of pairs within a definition is not assumed. The loop rebuilds the numbering
        // from the stream order and checks each pair against it.
        for (const STORED_PAIR& pair : def->pairs) {
            const std::string& text = std::get<5>(pair.value);
            ASSERT_TRUE(pair.string_id.has_value());
            if (pair.text_stored) {
                ++texts_stored;
                // Compared before the new text is entered, so the first new text must have id 0,
                // the next 1 and so on, across both definitions.
                EXPECT_EQ(*pair.string_id, ids.size()) << "a new id is the next one";
                ids[text] = *pair.string_id;
            }
            // A repeated text must carry the id of its first use. For a new text this holds
            // trivially, because it was entered just above.
            EXPECT_EQ(ids.at(text), *pair.string_id);
        }
    }
    EXPECT_EQ(texts_stored, 3) << "\"shared\", \"\" and \"other\"";
    EXPECT_EQ(ids.size(), 3u);

    auto fresh = make<T>(3);
    auto fresh_list = pointers(fresh);
    // Writes a second archive from the same objects and reads it with the real reader, which has
    // to resolve ids whose text came earlier in the stream.
    read_segment(write_segment(steps(list)), steps(fresh_list));
    EXPECT_EQ(fresh[2]->stored<TYPE_ENUM::STRING>(first), "shared");
    EXPECT_EQ(fresh[1]->stored<TYPE_ENUM::STRING>(first), "");
    EXPECT_EQ(fresh[0]->stored<TYPE_ENUM::STRING>(second), "shared");
    EXPECT_EQ(fresh[1]->stored<TYPE_ENUM::STRING>(second), "other");
}

// The writer walks the collected objects when the table holds more values
// than there are objects, else the table's values through the entry index:
// both store the same pairs, and never a value of an object not collected.
TEST(DtraitPdbArchive, BothValueWalksStoreTheSamePairs) {
    using T = TERM<7>;
    const DEFINITION def = definition<T, TYPE_ENUM::LONG>("v");
    struct CASE {
        const char* what;
        int values_elsewhere;  // values on objects that are not collected
        bool collect_twice;    // object 2 collected a second time, at the end
        std::vector<std::uint32_t> expected;
    };
    // Values against collected objects: 2 against 3 walks the table; 2 + 3 = 5 against 3 walks the
    // objects; 2 against 4 (one object listed twice) walks the table, where the entry index knows
    // position 2 alone; 2 + 4 = 6 against 4 walks the objects and meets object 2 at positions 2
    // and 3.
    const CASE cases[] = {
        {"table walk", 0, false, {0, 2}},
        {"object walk", 3, false, {0, 2}},
        {"table walk, duplicate: its first position", 0, true, {0, 2}},
        {"object walk, duplicate: both positions", 4, true, {0, 2, 3}},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.what);
        // Created anew for each case. The objects of the previous case have been destroyed with
        // their values, so the value counts in the table start from none again.
        auto objects = make<T>(3);
        auto elsewhere = make<T>(static_cast<std::size_t>(c.values_elsewhere));
        objects[0]->set<TYPE_ENUM::LONG>(def, 100);
        objects[2]->set<TYPE_ENUM::LONG>(def, 102);
        // 999 is a value that no expected pair has, so a pair of an object that was not collected
        // would show up in the comparison below.
        for (auto& other : elsewhere) other->set<TYPE_ENUM::LONG>(def, 999);
        auto list = pointers(objects);
        if (c.collect_twice) list.push_back(objects[2].get());
        const STORED_ARCHIVE stored = decode(write_segment(steps(list)), 1);
        ASSERT_EQ(stored.types.at(0).size(), 1u);
        std::vector<STORED_PAIR> pairs = stored.types[0][0].pairs;
        // The table walk need not produce the pairs in the order of their indexes, so they are
        // sorted before they are compared.
        std::sort(pairs.begin(), pairs.end());
        std::vector<std::uint32_t> indexes;
        for (const STORED_PAIR& pair : pairs) {
            indexes.push_back(pair.index);
            // Position 0 holds 100; positions 2 and 3 are both object 2 and hold 102.
            EXPECT_EQ(std::get<2>(pair.value), pair.index == 0 ? 100u : 102u);
        }
        EXPECT_EQ(indexes, c.expected);
    }
}

TEST(DtraitPdbArchive, EntryIndexFindsTheFirstPosition) {
    // An empty index still has buckets, so a lookup in it needs no special case.
    EXPECT_EQ(DTRAIT::DETAIL::ENTRY_INDEX(std::vector<std::uint64_t>{}).bucket_count(), 2u);
    const std::vector<std::uint64_t> eight = {1, 2, 3, 4, 5, 6, 7, 8};
    EXPECT_EQ(DTRAIT::DETAIL::ENTRY_INDEX(eight).bucket_count(), 11u);
    // Keys that share a bucket (equal low 32 bits modulo 3), and a repeated key.
    const std::vector<std::uint64_t> keys = {0x100000003ull, 3, 6, 3, 0x200000000ull};
    const DTRAIT::DETAIL::ENTRY_INDEX index(keys);
    // Five keys give five buckets. The low words are 3, 3, 6, 3 and 0, so three keys share bucket
    // 3, 6 goes to bucket 1 and the last key to bucket 0.
    EXPECT_EQ(index.bucket_count(), 5u);
    // Key 3 is at positions 1 and 3; the earlier one is the answer.
    EXPECT_EQ(index.find(3), 1u);
    EXPECT_EQ(index.find(0x100000003ull), 0u);
    EXPECT_EQ(index.find(6), 2u);
    EXPECT_EQ(index.find(0x200000000ull), 4u);
    // Has the low word of the three keys in bucket 3 but another high word, so the whole key has
    // to be compared.
    EXPECT_EQ(index.find(0x300000003ull), std::nullopt);
    // Falls into the same bucket as 0x200000000, which must not be taken for it.
    EXPECT_EQ(index.find(0), std::nullopt);
}

// ---------------------------------------------------------------- definitions that disagree

// Writes objects of W holding one value of `make_written`'s definition and
// reads them into objects of R, whose table already holds `make_existing`'s.
template <typename W, typename R>
std::string read_against(const std::function<DEFINITION()>& make_written, const std::function<void()>& make_existing) {
    // Called for its effect on the table: the definition must exist for W before the archive is
    // written.
    const DEFINITION written_def = make_written();
    (void)written_def;
    // Must run before the read, so that the reader finds a definition of that name in R instead of
    // creating one.
    make_existing();
    // The object holds no value. The definition record is stored regardless, and that record is
    // what the reader compares.
    auto written = make<W>(1);
    auto list = pointers(written);
    const auto payload = write_segment(steps(list));
    auto fresh = make<R>(1);
    auto fresh_list = pointers(fresh);
    // An empty result means that the archive and the existing definition agreed.
    return failure_of([&] { read_segment(payload, steps(fresh_list)); });
}

TEST(DtraitPdbArchive, ExistingDefinitionsMustAgreeWithTheArchive) {
    DTRAIT::DEFINITION_ATTRIBUTES transient;
    transient.m_transient = true;
    // Each comparison uses two class tags of its own: the table keeps definitions, so a reused
    // class would already have a "d" from the comparison before.
    EXPECT_EQ((read_against<TERM<10>, TERM<11>>([] { return definition<TERM<10>, TYPE_ENUM::INT>("d", 5); },
                                                [] { definition<TERM<11>, TYPE_ENUM::INT>("d", 5); })),
              "")
        << "an identical definition is reused";
    // Both sides have a default, 5 in the archive and 6 in the table, so the comparison of the
    // values fails.
    EXPECT_EQ((read_against<TERM<12>, TERM<13>>([] { return definition<TERM<12>, TYPE_ENUM::INT>("d", 5); },
                                                [] { definition<TERM<13>, TYPE_ENUM::INT>("d", 6); })),
              "*default_opt == default_value");
    // The archive has a default and the table has none; this fails before any values are compared.
    EXPECT_EQ((read_against<TERM<14>, TERM<15>>([] { return definition<TERM<14>, TYPE_ENUM::INT>("d", 5); },
                                                [] { definition<TERM<15>, TYPE_ENUM::INT>("d"); })),
              "default_opt");
    // The reverse case: a default in the table that the archive does not know is a disagreement as
    // well.
    EXPECT_EQ((read_against<TERM<16>, TERM<17>>([] { return definition<TERM<16>, TYPE_ENUM::INT>("d"); },
                                                [] { definition<TERM<17>, TYPE_ENUM::INT>("d", 1); })),
              "!table.default_value_impl<value_type::value>(def)");
    // The same name with another kind, INT against LONG, is refused and not converted.
    EXPECT_EQ((read_against<TERM<18>, TERM<19>>([] { return definition<TERM<18>, TYPE_ENUM::INT>("d"); },
                                                [] { definition<TERM<19>, TYPE_ENUM::LONG>("d"); })),
              "def.type() == type");
    // The attributes must match too; here they differ in the transient mark alone.
    EXPECT_EQ((read_against<TERM<20>, TERM<21>>([] { return definition<TERM<20>, TYPE_ENUM::INT>("d"); },
                                                [transient] { definition<TERM<21>, TYPE_ENUM::INT>("d", transient); })),
              "def.attributes() == attributes");
    // An ordinary == on doubles would refuse this pair, because a NaN is unequal to itself.
    EXPECT_EQ(
        (read_against<TERM<22>, TERM<23>>([] { return definition<TERM<22>, TYPE_ENUM::DOUBLE>("d", std::nan("")); },
                                          [] { definition<TERM<23>, TYPE_ENUM::DOUBLE>("d", std::nan("")); })),
        "")
        << "a NaN default matches itself";
}

// ---------------------------------------------------------------- headers

TEST(DtraitPdbArchive, HeaderVersionsAndValueTypeNames) {
    using T = TERM<30>;
    // Replaces the name at position `at`, or appends when `at` lies past the end: position 7 of
    // the seven own names gives a list of eight.
    auto names_with = [](std::size_t at, const char* name) {
        std::vector<std::string> names = own_names();
        if (at < names.size())
            names[at] = name;
        else
            names.push_back(name);
        return names;
    };
    // One name fewer than this build knows, whereas eight names are accepted: an archive may list
    // more kinds than the reader, but not fewer.
    std::vector<std::string> six = own_names();
    six.pop_back();
    struct CASE {
        const char* what;
        std::uint32_t version;
        std::vector<std::string> names;
        bool with_object;
        const char* expected;
    };
    // The first four cases test the header itself. The last three show that an older version is
    // accepted as long as no object asks for its values.
    const CASE cases[] = {
        {"eight names", 3, names_with(7, "EXTRA"), true, ""},
        {"version 4", 4, own_names(), true, "header.version <= ARCHIVE_VERSION"},
        {"second name not INT", 3, names_with(1, "INTEGER"), true,
         "std::equal(value_type_names.begin(), value_type_names.end(), header.value_type_names.begin())"},
        {"six names", 3, six, true, "value_type_names.size() <= header.value_type_names.size()"},
        {"version 2, no trait objects", 2, own_names(), false, ""},
        {"version 2 with a trait object", 2, own_names(), true, "Bulk serialisation not supported in V1"},
        {"version 0 with a trait object", 0, own_names(), true, "Bulk serialisation not supported in V1"},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.what);
        const bool v3 = c.version == 3;
        // The bulk section is written for version 3 alone; the cases with other versions are
        // expected to end without reading one.
        const auto payload = craft(c.version, c.names, [v3](SEGMENT& seg) {
            if (!v3) return;
            std::uint32_t count = 0;  // one class, no definitions
            seg.xfr_int32(&count);
        });
        auto fresh = make<T>(1);
        const std::string failure = failure_of([&] {
            read_segment(payload, [&](PDB_BASE_SEGMENT& segment) {
                if (c.with_object) {
                    // The first trait step creates the input archive, which reads the header, and
                    // then collects the object, so both header errors and the refusal of old
                    // versions surface here.
                    DTRAIT::DETAIL::pdb_trait_step(segment, fresh[0]->enable());
                } else {
                    // A reader made without objects (the header alone).
                    segment.attach_user_class_info(
                        &DTRAIT::DETAIL::PDB_SERIALISATION_THUNK::s_thunk,
                        new DTRAIT::DETAIL::PDB_INPUT_ARCHIVE(nullptr, segment.as<SEGMENT>()));
                }
            });
        });
        EXPECT_EQ(failure, c.expected);
        if (failure.empty() && c.with_object) {
            // The flag is raised even though the archive had no definition, and so no value, for
            // this class.
            EXPECT_TRUE(fresh[0]->has_trait_flag());
        }
    }
}

// ---------------------------------------------------------------- tracker state

TEST(DtraitPdbArchive, TrackersRefuseWorkOnceFinalised) {
    using T = TERM<40>;
    T object;
    const auto type = KTL::CTTI::type_id<T>();
    std::vector<std::string> failures;
    // Uses archives made directly on the segment and finalised by hand, so that calls after
    // finalise can be tried within the same body.
    const auto payload = write_segment([&](PDB_BASE_SEGMENT& segment) {
        DTRAIT::DETAIL::PDB_OUTPUT_ARCHIVE archive(nullptr, segment.as<SEGMENT>());
        archive.tracker().mark_for_bulk_serialisation(type, object.trait_key());
        // Also required before the archive goes out of scope at the end of the body, since
        // destroying an unfinalised one is an internal error.
        archive.finalise();
        // The objects have been written already; one marked now would be lost without notice, so
        // it is refused.
        failures.push_back(
            failure_of([&] { archive.tracker().mark_for_bulk_serialisation(type, object.trait_key()); }));
        failures.push_back(failure_of([&] { archive.finalise(); }));
    });
    // Repeats the steps of the writer on the reading side, header in the constructor and bulk
    // section in finalise, so the stream is consumed exactly as it was written.
    read_segment(payload, [&](PDB_BASE_SEGMENT& segment) {
        DTRAIT::DETAIL::PDB_INPUT_ARCHIVE archive(nullptr, segment.as<SEGMENT>());
        archive.collect(object.enable());
        archive.finalise();
        EXPECT_TRUE(object.has_trait_flag());
        failures.push_back(failure_of([&] { archive.collect(object.enable()); }));
        failures.push_back(failure_of([&] { archive.finalise(); }));
    });
    // Two failures from the writer and two from the reader, all with the same text.
    EXPECT_EQ(failures, std::vector<std::string>(4, "Tracker has already been finalised!"));
}

TEST(DtraitPdbArchiveDeathTest, DestroyingAnUnfinalisedArchiveIsAnInternalError) {
    // Runs the statement in a child process, because the error ends the process instead of
    // reaching a catch block. The test compares what the child prints with the given text.
    EXPECT_DEATH(
        {
            PDB_SEGMENT writer(false, "unfinalised");
            auto* archive = new DTRAIT::DETAIL::PDB_OUTPUT_ARCHIVE(nullptr, writer);
            delete archive;
        },
        "Tracker has not yet been finalised!");
}

// A run that fails leaves its archive unfinalised; the segment releases it
// later, after the error has been caught, without an internal error.
TEST(DtraitPdbArchive, AFailedRunReleasesItsArchiveQuietly) {
    using T = TERM<41>;
    // Declared outside the block, so it is still alive when the writer releases the archive that
    // collected it.
    T object;
    {
        PDB_SEGMENT writer(true, "failed_write");
        // Sets t_body directly and does not use write_segment, because the segment must still
        // exist after the error was caught; its destruction at the end of the block is the point
        // of the test.
        t_body = [&](PDB_BASE_SEGMENT& segment) {
            DTRAIT::DETAIL::pdb_trait_step(segment, object.enable());
            // Fails after the trait step, when the archive is attached but has not been finalised
            // yet.
            pdb_internal_error("a member that cannot be stored");
        };
        void* root = nullptr;
        EXPECT_THROW(writer.run(&run_body, root), VELMORA_EXCEPTION);
    }
    std::vector<T*> list = {&object};
    std::vector<std::uint8_t> payload = write_segment(steps(list));
    // Cutting a single byte would remove just the end of the stream. The second one belongs to the
    // bulk section, so the read fails inside finalise.
    payload.resize(payload.size() - 2);
    {
        PDB_SEGMENT reader(payload.data(), payload.size(), true, nullptr, "failed_read");
        // Declared after the reader and therefore destroyed before it: the reader then releases an
        // archive whose collected object no longer exists.
        T fresh;
        t_body = [&](PDB_BASE_SEGMENT& segment) { DTRAIT::DETAIL::pdb_trait_step(segment, fresh.enable()); };
        void* root = nullptr;
        EXPECT_THROW(reader.run(&run_body, root), VELMORA_EXCEPTION);
        // The values were never handed over, so the object must not claim to have any.
        EXPECT_FALSE(fresh.has_trait_flag());
    }
}

TEST(DtraitPdbArchive, ArchivesRefuseASegmentOfTheOtherDirection) {
    PDB_SEGMENT writer(false, "direction");
    EXPECT_EQ(failure_of([&] { DTRAIT::DETAIL::PDB_INPUT_ARCHIVE archive(nullptr, writer); }), "m_pdb.is_reading()");
    // The shortest stream there is, the end mark alone. The archive is refused for its direction
    // before it would look at the contents.
    const std::vector<std::uint8_t> bytes = {PDB_XFR_END_OF_STREAM};
    PDB_SEGMENT reader(bytes.data(), bytes.size(), false, nullptr, "direction");
    EXPECT_EQ(failure_of([&] { DTRAIT::DETAIL::PDB_OUTPUT_ARCHIVE archive(nullptr, reader); }), "m_pdb.is_writing()");
}

// ---------------------------------------------------------------- damaged bulk sections

// A damaged bulk section fails the read and leaves no value on the objects read.
TEST(DtraitPdbArchive, DamagedBulkSectionsFailWithoutLeavingValues) {
    using T = TERM<50>;
    const auto names = own_names();
    // One class of two objects; one INT definition.
    auto one_int_pair = [](std::uint32_t index) {
        return [index](SEGMENT& seg) {
            std::uint32_t count = 1;
            seg.xfr_int32(&count);
            put_definition(seg, 1, "n", [&seg, index] {
                std::uint32_t i = index;
                std::int32_t value = 7;
                seg.xfr_int32(&i);
                seg.xfr_int32(&value);
            });
        };
    };
    struct CASE {
        const char* what;
        std::function<void(SEGMENT&)> bulk;
        const char* expected;  // the failed check named in the corrupt-archive error, or "PDB: " alone
    };
    // The read uses two objects, so indexes 0 and 1 are valid. Index 2 tests the exact limit,
    // 0x7FFFFFFF one far past it.
    const CASE cases[] = {
        {"entry index at the object count", one_int_pair(2), "index < entries.size()"},
        {"entry index far beyond", one_int_pair(0x7FFFFFFF), "index < entries.size()"},
        {"definition count the stream cannot hold",
         [](SEGMENT& seg) {
             // Claims 1073741808 definitions with no bytes behind them; the read has to end with a
             // stream error.
             std::uint32_t count = 0x3FFFFFF0;
             seg.xfr_int32(&count);
         },
         "PDB: "},
        {"unknown value type",
         [](SEGMENT& seg) {
             std::uint32_t count = 1;
             seg.xfr_int32(&count);
             // Kinds run from 0 to 6. The record has no pairs, so the kind itself must be refused
             // when the record is read.
             put_definition(seg, 9, "bad", [] {});
         },
         "value_type < DTRAIT::TYPE_ENUM_COUNT"},
        {"string id out of order",
         [](SEGMENT& seg) {
             std::uint32_t count = 1;
             seg.xfr_int32(&count);
             put_definition(seg, 5, "s", [&seg] {
                 std::uint32_t index = 0;
                 // The first new text of an archive has id 0, so 5 is neither a known id nor the
                 // next one.
                 std::uint32_t id = 5;
                 std::string text = "x";
                 seg.xfr_int32(&index);
                 seg.xfr_int32(&id);
                 text << seg;
             });
         },
         "id == m_strings.size()"},
        {"byte array longer than the stream",
         [](SEGMENT& seg) {
             std::uint32_t count = 1;
             seg.xfr_int32(&count);
             put_definition(seg, 6, "b", [&seg] {
                 std::uint32_t index = 0;
                 // A length of 1073741822 with no array bytes after it.
                 std::uint32_t size = 0x3FFFFFFE;
                 seg.xfr_int32(&index);
                 seg.xfr_enum32(&size);
             });
         },
         "PDB: "},
        {"values, then a bad index in the next definition",
         [](SEGMENT& seg) {
             // The first definition is sound and gives object 0 a value. The error in the second
             // one must prevent that value from remaining.
             std::uint32_t count = 2;
             seg.xfr_int32(&count);
             put_definition(seg, 1, "good", [&seg] {
                 std::uint32_t index = 0;
                 std::int32_t value = 1;
                 seg.xfr_int32(&index);
                 seg.xfr_int32(&value);
             });
             put_definition(seg, 1, "n", [&seg] {
                 // Index 3 is outside the two collected objects.
                 std::uint32_t index = 3;
                 std::int32_t value = 1;
                 seg.xfr_int32(&index);
                 seg.xfr_int32(&value);
             });
         },
         "index < entries.size()"},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.what);
        const auto payload = craft(3, names, c.bulk);
        auto fresh = make<T>(2);
        auto list = pointers(fresh);
        const std::string failure = failure_of([&] { read_segment(payload, steps(list)); });
        // Every damage is the persistence service's error, never an internal error.
        EXPECT_EQ(failure.substr(0, 5), "PDB: ") << failure;
        // For the cases that expect just "PDB: " this adds nothing to the check before it; for the
        // others it makes sure that the intended check failed and not another.
        EXPECT_NE(failure.find(c.expected), std::string::npos) << failure;
        for (auto& object : fresh) {
            // Neither flag nor value may be left, not even on the object that the sound part of
            // the section named.
            EXPECT_FALSE(object->has_trait_flag());
            EXPECT_EQ(object->value_count(), 0u);
        }
    }
}

// Every cut of a stored archive, and bytes changed at random, fail the read
// with an error (or, for a harmless change, read): never a crash, and never
// values left behind on objects that were not given their flag.
TEST(DtraitPdbArchive, TruncatedAndScrambledArchivesFailCleanly) {
    using T = TERM<51>;
    const DEFINITION n = definition<T, TYPE_ENUM::INT>("n", 3);
    const DEFINITION s = definition<T, TYPE_ENUM::STRING>("s");
    const DEFINITION b = definition<T, TYPE_ENUM::BYTE_ARRAY>("b");
    auto objects = make<T>(3);
    const unsigned char bytes[] = {1, 2, 3, 4};
    for (std::size_t i = 0; i < objects.size(); ++i) {
        objects[i]->set<TYPE_ENUM::INT>(n, static_cast<std::int32_t>(i));
        // "many" is used twice, so the archive holds an id followed by its text as well as an id
        // alone, and the cuts and changes reach both forms.
        objects[i]->set<TYPE_ENUM::STRING>(s, i == 1 ? "one" : "many");
        // Arrays of 1, 2 and 3 bytes, so that the stored lengths differ.
        objects[i]->set<TYPE_ENUM::BYTE_ARRAY>(b, std::span<const unsigned char>(bytes, i + 1));
    }
    auto list = pointers(objects);
    const auto payload = write_segment(steps(list));

    // Reads the damaged bytes onto three new objects. With `must_fail` a successful read is an
    // error of the test; without it success is accepted and ends the check.
    auto read_fails_cleanly = [&](const std::vector<std::uint8_t>& damaged, bool must_fail) {
        auto fresh = make<T>(3);
        auto fresh_list = pointers(fresh);
        const std::string failure = failure_of([&] { read_segment(damaged, steps(fresh_list)); });
        if (must_fail) {
            EXPECT_FALSE(failure.empty());
        }
        // After a successful read the objects may well hold values, so the rule below applies to
        // failed reads alone.
        if (failure.empty()) return;
        // A read that fails once the values are handed over (at the end of
        // the stream) leaves flagged objects, whose owners release their
        // values; an object without its flag must hold none.
        for (auto& object : fresh) {
            // Flag and values go together: a value on an object without the flag would be missed
            // by the object's own reset, which does nothing while the flag is clear.
            if (!object->has_trait_flag()) {
                EXPECT_EQ(object->value_count(), 0u) << failure;
            }
        }
    };
    // Tries each proper prefix, from the empty stream to the one that lacks just the last byte.
    // All of them must fail, since even the longest has lost the end of the stream.
    for (std::size_t cut = 0; cut < payload.size(); ++cut) {
        SCOPED_TRACE(cut);
        read_fails_cleanly(std::vector<std::uint8_t>(payload.begin(), payload.begin() + cut), true);
    }
    // A fixed seed gives the same sequence on each run, so a failing round can be repeated.
    std::mt19937 random(20261221);
    for (int round = 0; round < 300; ++round) {
        std::vector<std::uint8_t> damaged = payload;
        // Changes one byte at a random position. The new value may equal the old one or happen to
        // be valid, which is why these rounds do not demand a failure.
        damaged[random() % damaged.size()] = static_cast<std::uint8_t>(random());
        read_fails_cleanly(damaged, false);
    }
}

}  // namespace dtrait_pdb_archive_test
