// The design-rule-check tests' sample service: one application ("velmora"),
// the snapshot "final" (stage "Finalize") with three rule records, and a
// second rule set ("plan") holding records of the same rules; and the Tcl
// interpreter that provides the package "drc".
//
//   rec:final:1  CDC-50001  enabled, severity raised to critical (rule: high),
//                parameters max_fanout 10 (user), hidden 5 (not user), ratio 0.1 (user)
//   rec:final:2  TMC-20011  no "enable", severity medium, IO_standard "LVDS" (user)
//   rec:final:3  RES-50101  disabled (default enabled), severity high, no parameters
#pragma once

#include "platform/shell/da_drc_service.h"
#include "platform/tcl/atcl.h"

#include <gtest/gtest.h>

#include <QStringList>
#include <QVariant>

// Fills the rule-check service with sample rules and records and gives the tests a base class that
// does this afresh before each test. SetUp first sees that an interpreter provides the package,
// then clears and refills the service; the refill ends by emptying the call log, so drc_calls
// returns what the test itself caused. Service and interpreter outlive a test, so tests rely on
// this clearing and not on a teardown.
inline QString drc_path(QString const& parameter, QString const& below = QString()) {
    return "check_operation_parameters:" + parameter + (below.isEmpty() ? QString() : ":" + below);
}

// The properties of one user parameter: value, default, is_user and more.
inline DRC_PROPERTIES drc_parameter(QString const& name, QVariant const& value, QVariant const& fallback,
                                    bool is_user = true, DRC_PROPERTIES more = {}) {
    // The value sits under the bare path and its attributes below it: for "hidden",
    // check_operation_parameters:hidden is 5 and check_operation_parameters:hidden:is_user is
    // false.
    DRC_PROPERTIES properties{
        {drc_path(name), value}, {drc_path(name, "default"), fallback}, {drc_path(name, "is_user"), is_user}};
    // Keys in `more` are relative, so {"min", 1} for max_fanout lands under
    // check_operation_parameters:max_fanout:min.
    for (auto const& [key, entry] : more) properties.append({drc_path(name, key), entry});
    return properties;
}

inline void drc_build_sample_service() {
    drc_service_clear();
    flow_set_stage_of_snapshot("final", "Finalize");
    drc_service_add_category("cdc", "Clock Domain Crossing", "Transfers between clocks");
    drc_service_add_category("timing", "Timing Closure", "Paths that miss timing");
    // The parentheses matter to the filter test: read as an expression they would form a group,
    // and the name would not match itself.
    drc_service_add_category("reset", "Reset (async)", "Reset structure");
    // This lets the severity editor offer Critical after High; medium has no such entry and offers
    // itself alone.
    drc_service_set_upgrade_severities("high", {"critical"});
    // The key is lower case although the rule is named CDC-50001; the rules test expects the row
    // to find the page all the same.
    drc_service_set_doc_link("cdc-50001", "https://docs.example/cdc-50001.html");
    drc_service_add_rule("rules:CDC-50001", {{"name", "CDC-50001"},
                                             {"short_description", "Unsynchronized crossing"},
                                             {"description", "A signal crosses clocks without a synchronizer"},
                                             {"severity", "high"},
                                             {"category", "cdc"},
                                             {"tags", QStringList{"clock", "timing"}}});
    drc_service_add_rule("rules:TMC-20011", {{"name", "TMC-20011"},
                                             {"short_description", "Missing constraint"},
                                             {"severity", "medium"},
                                             {"category", "timing"},
                                             {"tags", QStringList{"timing"}}});
    drc_service_add_rule("rules:RES-50101", {{"name", "RES-50101"},
                                             {"short_description", "Async reset"},
                                             {"severity", "high"},
                                             {"category", "reset"},
                                             {"tags", QStringList{"reset"}}});
    drc_service_add_rule_set("sets:final_kacv", "velmora");
    drc_service_add_rule_set("sets:plan_kacv", "velmora");

    // Enable, severity, max_fanout and ratio differ from their default or from the rule's value,
    // so populating with defaults visibly changes each.
    DRC_PROPERTIES first{{"rule", "rules:CDC-50001"},
                         {"identifier", "CDC-50001"},
                         {"category", "cdc"},
                         {"enable", true},
                         {"enable:default", false},
                         {"severity", "critical"},
                         {"check_operation_parameters", QStringList{"max_fanout", "hidden", "ratio"}}};
    first += drc_parameter("max_fanout", 10, 30, true,
                           {{"min", 1}, {"max", 100}, {"description", "Largest fanout allowed"}});
    // Not a user parameter: cell and command leave it out, and populating with defaults does not
    // write it.
    first += drc_parameter("hidden", 5, 5, false);
    first += drc_parameter("ratio", 0.1, 0.5);
    drc_service_add_rule_record("rec:final:1", "sets:final_kacv", "velmora", "final", first);

    // With no "enable", the row comes up unchecked even though the default is true: the absent
    // value is not read as the default.
    DRC_PROPERTIES second{{"rule", "rules:TMC-20011"}, {"identifier", "TMC-20011"},
                          {"category", "timing"},      {"enable:default", true},
                          {"severity", "medium"},      {"check_operation_parameters", QStringList{"IO_standard"}}};
    // The mixed case shows in the command: the cell's label IO_Standard is turned back into
    // iO_standard, not IO_standard.
    second += drc_parameter("IO_standard", "LVDS", "LVCMOS");
    drc_service_add_rule_record("rec:final:2", "sets:final_kacv", "velmora", "final", second);

    // Its severity equals the rule's, so the command carries just the enable line for it.
    drc_service_add_rule_record("rec:final:3", "sets:final_kacv", "velmora", "final",
                                {{"rule", "rules:RES-50101"},
                                 {"identifier", "RES-50101"},
                                 {"category", "reset"},
                                 {"enable", false},
                                 {"enable:default", true},
                                 {"severity", "high"}});

    DRC_PROPERTIES planned{{"rule", "rules:CDC-50001"},
                           {"identifier", "CDC-50001"},
                           {"category", "cdc"},
                           {"severity", "high"},
                           {"check_operation_parameters", QStringList{"max_fanout"}}};
    planned += drc_parameter("max_fanout", 20, 30);
    drc_service_add_rule_record("rec:plan:1", "sets:plan_kacv", "velmora", "plan", planned);
    // Must stay last, or the log a test reads could begin with calls from this setup.
    drc_service_clear_calls();
}

// The recorded calls that begin with `prefix`.
inline QStringList drc_calls(QString const& prefix) {
    QStringList calls;
    for (QString const& call : drc_service_calls())
        if (call.startsWith(prefix)) calls.append(call);
    return calls;
}

// Makes the layer's interpreter provide "drc" (one interpreter for the run).
inline void drc_provide_package() {
    // An interpreter already present is reused; Tcl accepts the same package version being
    // provided again.
    Tcl_Interp* interp = atcl_get_interpreter();
    if (interp == nullptr) interp = atcl_create_interpreter();
    // A failure returns from this helper alone, but being fatal within SetUp it keeps the test
    // body from running.
    ASSERT_EQ(atcl_tcl_eval(interp, "package provide drc 1.0", true), TCL_OK);
}

class MdbDaDrc : public ::testing::Test {
  protected:
    void SetUp() override {
        drc_provide_package();
        drc_build_sample_service();
    }
};
