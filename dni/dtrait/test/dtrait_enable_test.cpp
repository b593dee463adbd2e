// Trait enablement: the flag, the object key, the value protocol with its
// modifiability checks, removal on destruction, bulk removal and copying.
#include "dni/dtrait/dtrait_enable.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "dni/dtrait/dtrait_type_enum.h"
#include "platform/dtrait/dtrait_trait_table.h"
#include "platform/msg/msg_internal_error.h"

namespace dtrait_enable_test {

using DTRAIT::TYPE_ENUM;
using DEFINITION = DTRAIT::DETAIL::DEFINITION;

// What an atom or terminal class gives its trait base: a modifiability
// check, and members that reach the private base's operations.
template <typename SELF>
class TRAITED : private DTRAIT::BASIC_ENABLE<SELF> {
    using ENABLE = DTRAIT::BASIC_ENABLE<SELF>;

  public:
    // A test clears this to make the check below report; an object starts out writable.
    bool modifiable = true;
    // Mutable because the check is const. Comparing the count before and after a write shows
    // whether that write asked for permission.
    mutable int checks = 0;

    // The call is counted before the switch is tested, so a refused write counts as well.
    void check_is_modifiable_or_die() const {
        ++checks;
        if (!modifiable) MSG_INTERNAL_ERROR::report("is_modifiable()", "CDB_ATOM", "test", __LINE__);
    }

    using ENABLE::bulk_reset_trait_values;
    using ENABLE::has_trait_flag;
    using ENABLE::reset_trait_values;
    using ENABLE::trait_key;

    // `this->template` is needed here and below: the trait base depends on SELF, so without it the
    // compiler would neither look the name up there nor read `<` as the start of template
    // arguments.
    void set_text(const DEFINITION& def, std::string_view text) {
        this->template set_trait_value<TYPE_ENUM::STRING>(def, text);
    }
    void set_long(const DEFINITION& def, std::uint64_t v) { this->template set_trait_value<TYPE_ENUM::LONG>(def, v); }
    // Also serves to provoke a kind mismatch, by storing an INT through a STRING definition.
    void set_int(const DEFINITION& def, std::int32_t v) { this->template set_trait_value<TYPE_ENUM::INT>(def, v); }
    // True when a value was there to remove, so a second call in a row answers false.
    bool reset_text(const DEFINITION& def) { return this->template reset_trait_value<TYPE_ENUM::STRING>(def); }
    std::optional<std::string> text(const DEFINITION& def) const {
        return this->template get_trait_value<TYPE_ENUM::STRING>(def);
    }
    std::optional<std::uint64_t> long_value(const DEFINITION& def) const {
        return this->template get_trait_value<TYPE_ENUM::LONG>(def);
    }
    // Steps from SELF to its TRAITED part; going on to the private trait base is allowed because
    // this is a member of TRAITED. The result is the number of values taken over, for example 2
    // from a master that holds a note and a mask.
    std::size_t copy_from(const SELF& source) {
        return this->copy_trait_values_from(static_cast<const TRAITED&>(source));
    }
};

// A terminal-like class: the trait base is its first part, so its key is its address.
class TERM : public TRAITED<TERM> {};

// An atom-like class: the virtual-table pointer comes first, the trait base after it.
class NODE : public TRAITED<NODE> {
  public:
    // Makes the class polymorphic. Without a virtual function the trait part would move to offset
    // 0 and the `+ sizeof(void*)` in the key test would no longer hold.
    virtual ~NODE() = default;
};

// A class of its own for the permission test, which expects a count of 0 before its first object;
// objects of a shared class could have used up that first check already.
class PERMISSION_PROBE : public TRAITED<PERMISSION_PROBE> {};

DTRAIT::TRAIT_TABLE& table() { return DTRAIT::GLOBAL_TRAIT_TABLE_ACCESSOR::get(); }

// Asking again for the same class, category and name finds the definition made earlier, so several
// tests can share "note" on TERM. Category 7 is passed for a definition whose writes skip the
// modifiability check.
template <typename T, TYPE_ENUM E>
DEFINITION definition(const char* name, std::uint32_t category = 1) {
    return table()
        .find_or_create_definition_impl<E>(KTL::CTTI::type_id<T>(),
                                           DCL_TRAIT_NAME(category, "DTRAIT_ENABLE_TEST", name),
                                           DTRAIT::DEFINITION_ATTRIBUTES{})
        .first;
}

// Needs the class and the key but no object, so it can still be asked after the object has been
// destroyed.
template <typename T>
std::size_t values_in_table(std::uint64_t key) {
    return table().object_values_impl(KTL::CTTI::type_id<T>(), key).size();
}

TEST(DtraitEnable, OneByteKeyedByTheEnablePartsAddress) {
    static_assert(sizeof(DTRAIT::BASIC_ENABLE<TERM>) == 1);
    TERM term;
    NODE node;
    EXPECT_EQ(term.trait_key(), reinterpret_cast<std::uintptr_t>(&term));
    // The key is the address of the trait part, not of the object: a NODE at 0x1000 with 8-byte
    // pointers has the key 0x1008.
    EXPECT_EQ(node.trait_key(), reinterpret_cast<std::uintptr_t>(&node) + sizeof(void*));
    EXPECT_FALSE(term.has_trait_flag());
    EXPECT_FALSE(node.has_trait_flag());
}

TEST(DtraitEnable, PermissionCheckRunsOnFirstConstructionOnly) {
    const auto& type = KTL::CTTI::type_id<PERMISSION_PROBE>();
    EXPECT_EQ(table().permission_check_count(type), 0u);
    auto a = std::make_unique<PERMISSION_PROBE>();
    PERMISSION_PROBE b;
    PERMISSION_PROBE c;
    // Three objects were constructed, yet the check ran once for the class.
    EXPECT_EQ(table().permission_check_count(type), 1u);
}

TEST(DtraitEnable, FlagFollowsSetResetAndReset) {
    const DEFINITION note = definition<TERM, TYPE_ENUM::STRING>("note");
    const DEFINITION mask = definition<TERM, TYPE_ENUM::LONG>("mask");
    TERM term;
    EXPECT_EQ(term.text(note), std::nullopt);
    EXPECT_FALSE(term.has_trait_flag()) << "reading sets nothing";

    term.set_text(note, "first");
    // The second store replaces the first value; it does not add another one, as the count of 1
    // further down confirms.
    term.set_text(note, "second");
    term.set_long(mask, 0xF0F0F0F0F0F0F0F0ull);
    EXPECT_TRUE(term.has_trait_flag());
    EXPECT_EQ(term.text(note), "second");
    EXPECT_EQ(term.long_value(mask), 0xF0F0F0F0F0F0F0F0ull);

    // Removing single values keeps the flag: values may still exist.
    EXPECT_TRUE(term.reset_text(note));
    // Nothing is left to remove, which is answered with false and is not an error.
    EXPECT_FALSE(term.reset_text(note));
    EXPECT_TRUE(term.has_trait_flag());
    EXPECT_EQ(term.text(note), std::nullopt);

    // Counts the mask alone, since the note has already gone. This call, unlike the removal of a
    // single value, clears the flag.
    EXPECT_EQ(term.reset_trait_values(), 1u);
    EXPECT_FALSE(term.has_trait_flag());
    EXPECT_EQ(term.long_value(mask), std::nullopt);
    EXPECT_EQ(term.reset_trait_values(), 0u);
}

TEST(DtraitEnable, ResetWithClearFlagDoesNotAskTheTable) {
    const DEFINITION note = definition<TERM, TYPE_ENUM::STRING>("note");
    TERM term;
    // A value filed directly, behind the flag's back: only a table call could remove it.
    table().set_value_impl<TYPE_ENUM::STRING>(note, term.trait_key(), "stray");
    // The clear flag means "no values", so the call answers 0 without looking for the stray one.
    EXPECT_EQ(term.reset_trait_values(), 0u);
    // Reading does not depend on the flag: the value is found although the flag is still clear.
    EXPECT_EQ(term.text(note), "stray");
    // Values are filed by address, so a stray one left behind would turn up on a later TERM at the
    // same address.
    table().reset_value_impl<TYPE_ENUM::STRING>(note, term.trait_key());
}

TEST(DtraitEnable, DyingObjectsLeaveNoValues) {
    const DEFINITION note = definition<NODE, TYPE_ENUM::STRING>("note");
    std::uint64_t key = 0;
    {
        auto node = std::make_unique<NODE>();
        node->set_text(note, "x");
        // The key has to be noted while the node is alive, because the table is asked again after
        // its destruction.
        key = node->trait_key();
        EXPECT_EQ(values_in_table<NODE>(key), 1u);
    }
    EXPECT_EQ(values_in_table<NODE>(key), 0u);

    // Also when the object's constructor fails after storing a value.
    struct THROWING : TRAITED<THROWING> {
        THROWING(const DEFINITION& def, std::uint64_t& key_out) {
            set_text(def, "half-built");
            // Handed out before the throw; afterwards there is no object left to ask for its key.
            key_out = trait_key();
            // A throwing constructor still runs the destructors of the bases already built, so the
            // trait base can remove the value although the destructor of THROWING itself never
            // runs.
            throw std::runtime_error("constructor fails");
        }
    };
    const DEFINITION half = definition<THROWING, TYPE_ENUM::STRING>("note");
    std::uint64_t throwing_key = 0;
    EXPECT_THROW({ THROWING object(half, throwing_key); }, std::runtime_error);
    EXPECT_EQ(values_in_table<THROWING>(throwing_key), 0u);
}

TEST(DtraitEnable, ModifiabilityCheckGuardsWritesUnlessCategorySeven) {
    const DEFINITION checked = definition<TERM, TYPE_ENUM::STRING>("checked");
    const DEFINITION free_for_all = definition<TERM, TYPE_ENUM::STRING>("unchecked", 7);
    TERM term;
    term.modifiable = false;
    // The check comes before both the flag and the store: after the refusal the flag is clear and
    // the table holds nothing.
    EXPECT_THROW(term.set_text(checked, "no"), MSG_INTERNAL_ERROR_EXCEPTION);
    EXPECT_FALSE(term.has_trait_flag());
    EXPECT_EQ(term.text(checked), std::nullopt);

    const int checks_before = term.checks;
    term.set_text(free_for_all, "yes");
    EXPECT_EQ(term.checks, checks_before) << "category 7 skips the check";
    EXPECT_EQ(term.text(free_for_all), "yes");
    EXPECT_TRUE(term.has_trait_flag());

    // Filed directly in the table, because the object itself would refuse the write. The refused
    // removal that follows then has a value to leave in place.
    table().set_value_impl<TYPE_ENUM::STRING>(checked, term.trait_key(), "kept");
    EXPECT_THROW(term.reset_text(checked), MSG_INTERNAL_ERROR_EXCEPTION);
    EXPECT_EQ(term.text(checked), "kept");
    term.modifiable = true;
    // Two values: "yes" from the unchecked definition and "kept" from the direct store.
    EXPECT_EQ(term.reset_trait_values(), 2u);
}

TEST(DtraitEnable, FlagIsSetEvenWhenTheStoreFails) {
    const DEFINITION note = definition<TERM, TYPE_ENUM::STRING>("note");
    TERM term;
    // An INT store into a STRING definition is refused by the table.
    EXPECT_THROW(term.set_int(note, 3), MSG_INTERNAL_ERROR_EXCEPTION);
    // The flag is raised before the table accepts the value, so it means "may hold values". The
    // reset that follows finds 0 and is still correct.
    EXPECT_TRUE(term.has_trait_flag());
    EXPECT_EQ(term.reset_trait_values(), 0u);
}

TEST(DtraitEnable, BulkResetRemovesTheValuesOfTheListedObjectsInOneCall) {
    const DEFINITION note = definition<NODE, TYPE_ENUM::STRING>("note");
    const DEFINITION mask = definition<NODE, TYPE_ENUM::LONG>("mask");
    std::vector<std::unique_ptr<NODE>> nodes;
    for (int i = 0; i < 40; ++i) {
        nodes.push_back(std::make_unique<NODE>());
        // Objects 3, 7, 11 and so on get no note and, being odd, no mask either. Ten of the forty
        // therefore reach the bulk call with a clear flag.
        if (i % 4 != 3) nodes.back()->set_text(note, std::to_string(i));
        if (i % 2 == 0) nodes.back()->set_long(mask, i);
    }
    NODE outside;
    outside.set_text(note, "stays");

    std::vector<NODE*> list;
    for (auto& n : nodes) list.push_back(n.get());
    // 30 notes and 20 masks.
    EXPECT_EQ(NODE::bulk_reset_trait_values(list), 50u);
    for (NODE* n : list) {
        EXPECT_FALSE(n->has_trait_flag());
        EXPECT_EQ(values_in_table<NODE>(n->trait_key()), 0u);
    }
    EXPECT_EQ(outside.text(note), "stays");
    // An empty list is valid input and removes nothing.
    EXPECT_EQ(NODE::bulk_reset_trait_values({}), 0u);

    // The other forty entries have been emptied already, so what is tested here is the refusal of
    // the null pointer alone.
    list.push_back(nullptr);
    // Caught by hand instead of with EXPECT_THROW, because the condition, module tag and source
    // unit of the error are compared too.
    try {
        NODE::bulk_reset_trait_values(list);
        ADD_FAILURE() << "a null pointer must be refused";
    } catch (const MSG_INTERNAL_ERROR_EXCEPTION& e) {
        EXPECT_EQ(e.get_condition_text(), "ptr != nullptr");
        EXPECT_EQ(e.get_module_tag(), "CDB_ATOM");
        EXPECT_EQ(e.get_source_unit(), "dni/dtrait/dtrait_enable");
    }
}

TEST(DtraitEnable, CopyToACloneMergesAndSetsTheFlag) {
    const DEFINITION note = definition<NODE, TYPE_ENUM::STRING>("note");
    const DEFINITION mask = definition<NODE, TYPE_ENUM::LONG>("mask");
    const DEFINITION other = definition<NODE, TYPE_ENUM::STRING>("other");
    NODE master;
    master.set_text(note, "master");
    master.set_long(mask, 42);
    NODE clone;
    clone.set_text(note, "old");
    clone.set_text(other, "own");

    // Counts the copied values, 2, not what the clone holds afterwards, which is 3: note
    // overwritten, mask added, other untouched.
    EXPECT_EQ(clone.copy_from(master), 2u);
    EXPECT_EQ(clone.text(note), "master");
    EXPECT_EQ(clone.long_value(mask), 42u);
    EXPECT_EQ(clone.text(other), "own");
    EXPECT_EQ(master.text(note), "master") << "the source keeps its values";

    NODE fresh;
    fresh.modifiable = false;
    // A refused copy leaves no trace, neither the flag nor a part of the values.
    EXPECT_THROW(fresh.copy_from(master), MSG_INTERNAL_ERROR_EXCEPTION);
    EXPECT_FALSE(fresh.has_trait_flag());
    EXPECT_EQ(values_in_table<NODE>(fresh.trait_key()), 0u);

    NODE empty_clone;
    NODE bare_master;
    EXPECT_EQ(empty_clone.copy_from(bare_master), 0u);
    // Copying from a master without values raises the flag all the same.
    EXPECT_TRUE(empty_clone.has_trait_flag());
}

TEST(DtraitEnable, ValueKindNames) {
    const char* const expected[] = {"BOOL", "INT", "LONG", "FLOAT", "DOUBLE", "STRING", "BYTE_ARRAY", ""};
    // ASSERT rather than EXPECT, so that a table of another size ends the test before the loop
    // indexes it.
    ASSERT_EQ(DTRAIT::DETAIL::type_enum_to_name.size(), 8u);
    for (std::size_t i = 0; i < 8; ++i) EXPECT_STREQ(DTRAIT::DETAIL::type_enum_to_name[i], expected[i]);
    EXPECT_STREQ(DTRAIT::DETAIL::type_enum_to_name[static_cast<std::size_t>(TYPE_ENUM::BYTE_ARRAY)], "BYTE_ARRAY");
}

}  // namespace dtrait_enable_test
