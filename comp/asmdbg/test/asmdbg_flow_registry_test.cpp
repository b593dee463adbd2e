// The flow registry, the debug environment's history and the small entry
// functions.
#include <gtest/gtest.h>

#include <memory>
#include <typeinfo>

#include "comp/asmdbg/asmdbg_custom_debug_flow.h"
#include "comp/asmdbg/asmdbg_debug_flow_server.h"
#include "comp/asmdbg/asmdbg_fit_dump_flow.h"
#include "comp/asmdbg/test/asmdbg_test_util.h"
#include "platform/ksym/ksym.h"
#include "platform/mem/mem_initializer.h"

namespace {

using asmdbg_test::ASMDBG_TEMP_DIR_TEST;

// A factory that counts the flows it made and its own destruction.
struct COUNTING_FACTORY : ASMDBG_DEBUG_FLOW_FACTORY {
    // The counter belongs to the test and is only pointed to, so it can still be read once the
    // factory is gone. It must outlive the factory.
    explicit COUNTING_FACTORY(int* destroyed) : m_destroyed(destroyed) {}
    ~COUNTING_FACTORY() override { ++*m_destroyed; }
    ASMDBG_DEBUG_FLOW* make_obj() override { return new ASMDBG_CUSTOM_DEBUG_FLOW(); }
    int* m_destroyed;
};

// A factory that makes no flows: the base's bodies.
struct ABSTRACT_FACTORY : ASMDBG_DEBUG_FLOW_FACTORY {
    using ASMDBG_DEBUG_FLOW_FACTORY::make_obj;
    // Passes on to the base body, which reports the internal error. The using declaration above
    // keeps the overload with arguments visible, as this override would otherwise hide it.
    ASMDBG_DEBUG_FLOW* make_obj() override { return ASMDBG_DEBUG_FLOW_FACTORY::make_obj(); }
};

// Looks each name up in three ways, through both forms of make_flow and through
// asmdbg_has_debug_flow, and expects them to agree.
TEST(AsmdbgFlowRegistry, KnowsItsFourNamesExactly) {
    ASMDBG_DEBUG_FLOW_SERVER* const server = ASMDBG_DEBUG_FLOW_SERVER::get_instance();
    struct ROW {
        const char* name;
        const std::type_info* kind;  // null: no flow
    };
    // Each flow has a long and a short name. The rows with a null kind show that the match is
    // case-sensitive and that the empty name finds nothing.
    const ROW rows[] = {{"ASMDBG_CUSTOM_DEBUG_FLOW", &typeid(ASMDBG_CUSTOM_DEBUG_FLOW)},
                        {"custom", &typeid(ASMDBG_CUSTOM_DEBUG_FLOW)},
                        {"ASMDBG_FIT_DUMP_FLOW", &typeid(ASMDBG_FIT_DUMP_FLOW)},
                        {"fit_dump", &typeid(ASMDBG_FIT_DUMP_FLOW)},
                        {"Custom", nullptr},
                        {"FIT_DUMP", nullptr},
                        {"", nullptr}};
    for (ROW const& row : rows) {
        SCOPED_TRACE(row.name);
        // make_flow hands the new flow to the caller, so each one is held here and destroyed at
        // the end of the row.
        std::unique_ptr<ASMDBG_DEBUG_FLOW> const plain(server->make_flow(row.name));
        std::unique_ptr<ASMDBG_DEBUG_FLOW> const with_args(server->make_flow(row.name, {"-x"}));
        EXPECT_EQ(asmdbg_has_debug_flow(row.name), row.kind != nullptr);
        // Unknown names must leave the loop body here, because typeid on a dereferenced null
        // pointer throws.
        if (row.kind == nullptr) {
            EXPECT_EQ(plain, nullptr);
            EXPECT_EQ(with_args, nullptr);
            continue;
        }
        ASSERT_NE(plain, nullptr);
        ASSERT_NE(with_args, nullptr);
        // typeid of the dereferenced pointer gives the class of the object made, not the base
        // class of the pointer.
        EXPECT_EQ(typeid(*plain), *row.kind);
        EXPECT_EQ(typeid(*with_args), *row.kind);
        // Options are asked for without their dash. The flow made without arguments must not have
        // it, so arguments do not carry over between flows.
        EXPECT_TRUE(with_args->get_options().requested("x"));
        EXPECT_FALSE(plain->get_options().requested("x"));
    }
}

TEST(AsmdbgFlowRegistry, RegistersAliasesAndOwnsEachFactoryOnce) {
    // The server is shared by the process and outlives this variable. Both names are therefore
    // given other factories before the test ends, so that no counting factory is left pointing
    // here.
    int destroyed = 0;
    {
        ASMDBG_DEBUG_FLOW_SERVER* const server = ASMDBG_DEBUG_FLOW_SERVER::get_instance();
        auto* const first = new COUNTING_FACTORY(&destroyed);
        ASSERT_TRUE(server->add_dbg_flow_factory(first, "test_counting"));
        auto* const second = new COUNTING_FACTORY(&destroyed);
        EXPECT_FALSE(server->add_dbg_flow_factory(second, "test_counting"));  // stays with us
        delete second;
        // This one destruction is the delete above. The first factory is still registered, so the
        // refused call did not replace it.
        EXPECT_EQ(destroyed, 1);
        // An alias needs an existing source name. A failed call must not leave a half-made entry
        // under the new name, as the next line checks.
        EXPECT_FALSE(server->duplicate_flow_factory("test_unknown", "test_alias"));
        EXPECT_FALSE(server->has_flow("test_alias"));
        // From here two names share one factory, which is what the two forced replacements below
        // take apart.
        EXPECT_TRUE(server->duplicate_flow_factory("test_counting", "test_alias"));
        std::unique_ptr<ASMDBG_DEBUG_FLOW> const flow(server->make_flow("test_alias"));
        EXPECT_NE(flow, nullptr);
        // Replacing one name keeps the factory the alias still uses.
        server->add_force_dbg_flow_factory(new ASMDBG_CUSTOM_DEBUG_FLOW_FACTORY(), "test_counting");
        EXPECT_EQ(destroyed, 1);
        // Replacing the last name releases it.
        server->add_force_dbg_flow_factory(new ASMDBG_CUSTOM_DEBUG_FLOW_FACTORY(), "test_alias");
        // The count goes from 1 to 2 and no further, so the shared factory was destroyed once
        // although it had two names.
        EXPECT_EQ(destroyed, 2);
    }
    ASMDBG_EXPECT_INTERNAL_ERROR(ABSTRACT_FACTORY().make_obj(),
                                 "Should not instanciate Abstract class ASMDBG_DEBUG_FLOW");
    ASMDBG_EXPECT_INTERNAL_ERROR(ABSTRACT_FACTORY().make_obj({"-x"}),
                                 "Should not instanciate Abstract class ASMDBG_DEBUG_FLOW");
}

// Each unit's load-time registrations: its memory scope and the pin-property symbols.
TEST(AsmdbgRegistration, ScopesAndPinPropertySymbols) {
    // A lower bound, so that units can be added without changing this test.
    EXPECT_GE(mem_initializer_count("ASMDBG"), 8u);
    KSYM const properties = KSYM::use_namespace("Properties");
    // Looks the symbols up with get, because use would intern a missing one and the check could
    // not fail.
    for (const char* property : {"adc_noise_tolerant_non_user", "adc_pin_type", "lvds_rx_sw_pre", "lvds_tx_tj_nor"})
        EXPECT_FALSE(KSYM::get(properties, property).is_null()) << property;
    EXPECT_FALSE(KSYM::get(KSYM::use_namespace("adc_pin_type"), "pin_aux").is_null());
    EXPECT_FALSE(KSYM::get(KSYM::use_namespace("lvds_max_ssn_total"), "iobank").is_null());
    // iobank exists in other namespaces, such as lvds_max_ssn_total, but lvds_rx_sw_pre has
    // slew_rate alone. This shows that the members are kept apart by property.
    EXPECT_TRUE(KSYM::get(KSYM::use_namespace("lvds_rx_sw_pre"), "iobank").is_null());
}

// Uses an environment of its own instead of the shared one, so flows of other tests cannot affect
// the counts.
TEST(AsmdbgDebugEnv, KeepsTheHistoryNewestFirst) {
    ASMDBG_DEBUG_ENV env;
    EXPECT_EQ(env.get_current_flow(), nullptr);
    env.pop_flow();  // nothing to pop
    auto* const first = new ASMDBG_CUSTOM_DEBUG_FLOW();
    auto* const second = new ASMDBG_CUSTOM_DEBUG_FLOW();
    env.push_flow(first);
    env.push_flow(second);
    EXPECT_EQ(env.get_flow_count(), 2u);
    EXPECT_EQ(env.get_current_flow(), second);
    env.pop_flow();
    EXPECT_EQ(env.get_current_flow(), first);
    // Brings the history back to two flows, so the clear has more than the current one to drop.
    env.push_flow(new ASMDBG_CUSTOM_DEBUG_FLOW());
    env.clear_flow_history();
    EXPECT_EQ(env.get_flow_count(), 0u);
    EXPECT_EQ(env.get_current_flow(), nullptr);
}

TEST(AsmdbgDebugEnv, ChipPathIsTheProjectFolderWithTheChipsName) {
    ASMDBG_DEBUG_ENV env;
    // The chip's name differs from the project's on purpose: the folder must come from the facade
    // and the file name from the chip entry.
    CMP_FACADE const facade("/work/proj", "top", "top");
    CDB_CHIP_DB_ENTRY const entry("chip_a", "SYN_J300_C1");
    env.establish_chip_path(&facade, &entry);
    EXPECT_EQ(env.m_chip_path.fullpath(), "/work/proj/chip_a");
    // The extension is put on a copy, which leaves the environment's path without a suffix for the
    // next dump.
    FIO_PATH fit(env.m_chip_path);
    EXPECT_EQ(fit.extension("fit", "").fullpath(), "/work/proj/chip_a.fit");
}

TEST_F(ASMDBG_TEMP_DIR_TEST, RunDebugFlowTakesTheNameOffTheList) {
    // The list is passed by reference and comes back without its first word; the remaining words
    // are the options that the flow received.
    std::list<std::string> words{"custom", "-a", "1"};
    asmdbg_run_debug_flow(words);
    EXPECT_EQ(words, (std::list<std::string>{"-a", "1"}));
    ASMDBG_DEBUG_FLOW* const first = ASMDBG_DEBUG_ENV::get_instance()->get_current_flow();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->get_options().option_value("a"), "1");
    std::list<std::string> again{"ASMDBG_CUSTOM_DEBUG_FLOW"};
    asmdbg_run_debug_flow(again);
    // Both flows are kept after their runs, the newest being the current one.
    EXPECT_EQ(ASMDBG_DEBUG_ENV::get_instance()->get_flow_count(), 2u);
    EXPECT_NE(ASMDBG_DEBUG_ENV::get_instance()->get_current_flow(), first);

    std::list<std::string> empty;
    ASMDBG_EXPECT_INTERNAL_ERROR(asmdbg_run_debug_flow(empty), "Missing the name of the debug flow to run !");
    std::list<std::string> unknown{"no_such_flow", "-fit"};
    ASMDBG_EXPECT_INTERNAL_ERROR(asmdbg_run_debug_flow(unknown),
                                 "Could not find a debug flow with the name \"no_such_flow\"");
    // Neither failed call added a flow: a missing or unknown name is reported before the history
    // changes.
    EXPECT_EQ(ASMDBG_DEBUG_ENV::get_instance()->get_flow_count(), 2u);
}

TEST_F(ASMDBG_TEMP_DIR_TEST, SmallEntryFunctions) {
    EXPECT_EQ(asmdbg_concatenate({}), "");
    // Every word gets a space in front, the first one too, and words are not quoted. The text " a
    // b c" could therefore also come from three separate words.
    EXPECT_EQ(asmdbg_concatenate({"a", "b c"}), " a b c");
    asmdbg_dump_ffit_file("out.ffit");
    EXPECT_TRUE(std::filesystem::is_empty(m_dir));
    // The proxy only borrows: unloading forgets, it does not destroy.
    CDB_CHIP_DB_ENTRY entry("chip", "SYN_J300_C1");
    ASMDBG_COMPILER_PROXY* const proxy = ASMDBG_COMPILER_PROXY::get_instance();
    // The proxy is lent a local entry, and the project name it reports is that chip's name.
    proxy->set_chip(&entry);
    EXPECT_EQ(proxy->get_project_name(), "chip");
    asmdbg_unload_project();
    EXPECT_EQ(proxy->get_chip(), nullptr);
    ASMDBG_EXPECT_INTERNAL_ERROR(proxy->get_project_name(), "m_chip != NULL");
    // Reads the entry after the unload to show that its chip is still there.
    EXPECT_EQ(entry.get_chip()->get_name(), "chip");
}

}  // namespace
