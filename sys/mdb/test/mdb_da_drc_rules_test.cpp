// The design-rule-check rules view: its rows, filters, the enable writes,
// the command text and the severity and help editors of its delegate.
#include "sys/mdb/mdb_da_drc_rules_treeview.h"

#include "platform/cfg/cfg.h"
#include "platform/msg/msg_debug.h"
#include "platform/thr/thr.h"
#include "sys/mdb/test/mdb_da_drc_fixture.h"

#include <QComboBox>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <random>
#include <vector>

namespace {

// Checks the rules view from outside: records go into the service, the view is populated from
// them, and the tests compare model cells, filtered proxy rows, the service's recorded calls and
// the Tcl command text. The view reads records when it is populated, so extra ones are added
// first, mostly under the snapshot "extra". Model rows keep the records' order while the proxy
// filters and sorts, so what takes an index from the view gets one mapped through the proxy. Later
// tests drive the delegate's editors the same way, and the last one has the interpreter read
// quoted words back.
QString cell(MDB_DA_DRC_RULES_TREEVIEW& view, int row, int column, int role = Qt::DisplayRole) {
    return view.get_model()->index(row, column).data(role).toString();
}

// Sets one application because populate_rules raises an internal error unless m_apps has exactly
// one entry and the snapshot is not empty. A null snapshot leaves the view unpopulated, so that a
// test can attach a signal spy or change m_apps before the first populate.
std::unique_ptr<MDB_DA_DRC_RULES_TREEVIEW> make_view(char const* snapshot = "final", bool use_default = false) {
    auto view = std::make_unique<MDB_DA_DRC_RULES_TREEVIEW>();
    view->m_apps = QStringList{"velmora"};
    if (snapshot != nullptr) view->populate_rules(snapshot, use_default);
    return view;
}

// One rule record with a rule of its own (`name`), for the filter and
// command cases.
void add_rule_record(QString const& id, QString const& name, DRC_PROPERTIES record, DRC_PROPERTIES rule = {}) {
    rule.prepend({"name", name});
    // One id makes both keys: "s0" gives the rule "rules:s0" and the record "rec:s0", so a test
    // can tell from the id what the command will name.
    drc_service_add_rule("rules:" + id, rule);
    record.prepend({"rule", "rules:" + id});
    // The snapshot "extra" keeps these rows apart from the three sample rows of "final", so row
    // numbers in a test count from its own first record.
    drc_service_add_rule_record("rec:" + id, "sets:final_kacv", "velmora", "extra", record);
}

}  // namespace

using MdbDaDrcRules = MdbDaDrc;

TEST_F(MdbDaDrcRules, PopulatesOneRowPerRecordWithTheRuleAndRecordProperties) {
    // Left unpopulated, so that the spy is in place before the first signal could come.
    auto view = make_view(nullptr);
    QSignalSpy changed(view.get(), SIGNAL(rules_changed()));
    view->populate_rules("none");  // no record: header only, no signal
    EXPECT_EQ(view->get_model()->rowCount(), 0);
    EXPECT_EQ(view->get_model()->columnCount(), 7);
    EXPECT_EQ(changed.count(), 0);
    // The stage column is hidden but still filled: the last cell read below gives "Finalize".
    EXPECT_TRUE(view->isColumnHidden(MDB_DA_DRC_RULES_STAGE));
    EXPECT_FALSE(view->isColumnHidden(MDB_DA_DRC_RULES_TAGS));

    view->populate_rules("final");
    // One signal for the whole populate, not one for each of the three rows.
    EXPECT_EQ(changed.count(), 1);
    ASSERT_EQ(view->get_model()->rowCount(), 3);
    // Column 0 holds the name and, under roles of its own, the record, the rule and the help page;
    // the other columns hold texts, two of them with a tool tip.
    QStringList const first{cell(*view, 0, 0),
                            cell(*view, 0, 0, MDB_DA_DRC_RECORD_ROLE),
                            cell(*view, 0, 0, MDB_DA_DRC_RULE_ROLE),
                            cell(*view, 0, 0, MDB_DA_DRC_HELP_ROLE),
                            cell(*view, 0, 1),
                            cell(*view, 0, 1, Qt::ToolTipRole),
                            cell(*view, 0, 2),
                            cell(*view, 0, 3),
                            cell(*view, 0, 4),
                            cell(*view, 0, 4, Qt::ToolTipRole),
                            cell(*view, 0, 5),
                            cell(*view, 0, 6)};
    // The raw values are dressed up for show: max_fanout becomes Max_Fanout, critical becomes
    // Critical, entries are joined by "; " and a line break, and the category id cdc is replaced
    // by its name. The command has to undo this, which the command tests check.
    EXPECT_EQ(first, (QStringList{"CDC-50001", "rec:final:1", "rules:CDC-50001", "https://docs.example/cdc-50001.html",
                                  "Unsynchronized crossing", "<p>A signal crosses clocks without a synchronizer</p>",
                                  "Max_Fanout: 10; \nRatio: 0.1", "Critical", "Clock Domain Crossing",
                                  "Transfers between clocks", "clock, timing", "Finalize"}));
    // No "enable": unchecked; no "description": no tool tip; hidden parameter left out.
    QStandardItemModel* const model = view->get_model();
    EXPECT_EQ(model->item(0, 0)->checkState(), Qt::Checked);
    EXPECT_EQ(model->item(1, 0)->checkState(), Qt::Unchecked);
    // A record without "enable" still gets a check box, so the user can switch it on.
    EXPECT_TRUE(model->item(1, 0)->isCheckable());
    EXPECT_EQ(cell(*view, 1, 1, Qt::ToolTipRole), "");
    EXPECT_EQ(cell(*view, 1, 2), "IO_Standard: LVDS");
    EXPECT_EQ(cell(*view, 2, 2), "");
    EXPECT_EQ(cell(*view, 2, 0, MDB_DA_DRC_HELP_ROLE), "");
    // Populating again does not add rows.
    view->populate_rules("final");
    EXPECT_EQ(model->rowCount(), 3);
}

TEST_F(MdbDaDrcRules, RecordsWithoutARuleOrWithAMissingRuleGiveNoRowOrEmptyCells) {
    drc_service_add_rule_record("rec:x:1", "sets:final_kacv", "velmora", "x", {{"severity", "low"}});
    drc_service_add_rule_record("rec:x:2", "sets:final_kacv", "velmora", "x",
                                {{"rule", "rules:nowhere"}, {"severity", "low"}, {"enable", true}});
    auto view = make_view("x");
    // Two records, one row: the first names no rule and is skipped, while the second names a rule
    // the service does not know and still gets a row.
    ASSERT_EQ(view->get_model()->rowCount(), 1);
    EXPECT_EQ(cell(*view, 0, 0), "");
    // Not just the name but the record id is empty too, though the severity below still comes from
    // the record itself.
    EXPECT_EQ(cell(*view, 0, 0, MDB_DA_DRC_RECORD_ROLE), "");
    EXPECT_EQ(cell(*view, 0, 3), "Low");
}

TEST_F(MdbDaDrcRules, ConvertsParameterValuesForTheCellAndKeepsRealsWholeForTheCommand) {
    // `shown` is the cell's text with six significant digits, `read_back` the shortest text that
    // gives the same real again. 1234567.25 shows as 1.23457e+06, which read back would be
    // 1234570, so the command needs the second form.
    struct CASE {
        QVariant value;
        QString shown;
        QString read_back;
    } const cases[] = {
        {true, "True", "True"},
        {false, "False", "False"},
        {-42, "-42", "-42"},
        {0.1, "0.1", "0.1"},
        {1234567.0, "1.23457e+06", "1234567"},
        {1234.567, "1234.57", "1234.567"},
        {999999.999, "1e+06", "999999.999"},
        {9571480.0, "9.57148e+06", "9571480"},
        {0.0001, "0.0001", "0.0001"},
        {0.00001, "1e-05", "1e-05"},
        {-0.25, "-0.25", "-0.25"},
        {999999.0, "999999", "999999"},
        {1234567.25, "1.23457e+06", "1234567.25"},
        {QChar('x'), "x", "x"},
        {QString("a b"), "a b", "a b"},
        {QStringList{"one"}, "one", "one"},
        {QVariant(7u), "", ""},
        {QVariant(qlonglong(7)), "", ""},
        {QVariant(), "", ""},
    };
    // The conversion alone comes first, then the same values through a populated view. Types it
    // does not handle, here unsigned, 64-bit and invalid values, give an empty text and not a
    // number.
    for (auto const& c : cases)
        EXPECT_EQ(MDB_DA_DRC_RULES_TREEVIEW::convert_parameter_value_to_string(c.value), c.shown)
            << c.value.toString().toStdString();

    int n = 0;
    for (auto const& c : cases) {
        // One record per case, added in order, so row 3 is case 3 and its label is "P3: ".
        QString const name = QString("p%1").arg(n++);
        DRC_PROPERTIES record{{"check_operation_parameters", QStringList{name}}};
        record += drc_parameter(name, c.value, c.value);
        add_rule_record(name, name, record);
    }
    auto view = make_view("extra");
    ASSERT_EQ(view->get_model()->rowCount(), n);
    for (int row = 0; row < n; ++row) {
        // The display role carries the rounded text and Qt::UserRole the exact one. An empty value
        // still leaves its label and ": " in the cell.
        QString const prefix = QString("P%1: ").arg(row);
        EXPECT_EQ(cell(*view, row, 2), prefix + cases[row].shown) << row;
        EXPECT_EQ(cell(*view, row, 2, Qt::UserRole), prefix + cases[row].read_back) << row;
    }

    // Reals of every magnitude and length, around the bounds of the plain
    // six-digit form and of the exponent-free shortest form too, and random
    // ones of every digit count, show and read back as the conversions write
    // them; rows of a few hundred parameters each.
    std::vector<double> reals;
    // Ten reals per k, 1200 in all. 1e6 - k * 0.5 approaches from below the point where six digits
    // round up to 1e+06, and 1e-4 - k * 1e-9 lies just under 0.0001, where the exponent form
    // begins.
    for (int k = 1; k <= 120; ++k)
        for (double const real : {k * 0.001, k * 0.1 + 0.05, 1.0 / k, k * 1234.5678, -k * 0.37, 1e6 - k * 0.5,
                                  1e-4 * k / 7, 1e-4 - k * 1e-9, 123456.0 + k * 0.1, 0.0})
            reals.push_back(real);
    // The bounds themselves with their neighbours: std::nextafter(1e6, 0.0) is the largest double
    // below a million. Negative zero equals zero in a comparison but carries its own sign.
    for (double const real : {1e-4, -1e-4, 0.0001000000000000001, 1e-4 * (1 - 1e-16), 1e6, -1e6,
                              std::nextafter(1e6, 0.0), -std::nextafter(1e6, 0.0), 100000.0, 999999.5, -0.0})
        reals.push_back(real);
    // A fixed seed, and remainders instead of library distributions, give the same reals on every
    // run, so a failing row can be met again.
    std::mt19937_64 random(91);
    for (int i = 0; i < 3000; ++i) {
        // A mantissa of 1 to 17 digits at a scale from 1e-7 to 1e8, or any
        // bit pattern of a finite real.
        if (i % 3 == 2) {
            double real;
            // Infinities and NaNs have all eleven exponent bits set, about one pattern in 2048, so
            // the loop seldom repeats.
            do {
                std::uint64_t const bits = random();
                // Copying the bytes reads the bits as a double without breaking the aliasing
                // rules, as a pointer cast would.
                std::memcpy(&real, &bits, sizeof real);
            } while (!std::isfinite(real));
            reals.push_back(real);
            continue;
        }
        // 17 significant digits are enough to tell any two doubles apart, so longer mantissas
        // would add nothing.
        int const digits = 1 + static_cast<int>(random() % 17);
        // The first digit is drawn from 1 to 9; a leading zero would make the number shorter than
        // `digits` says.
        double mantissa = 1 + static_cast<double>(random() % 9);
        for (int d = 1; d < digits; ++d) mantissa = mantissa * 10 + static_cast<double>(random() % 10);
        // Subtracting `digits` cancels the mantissa's length, so the draw alone sets the
        // magnitude: mantissa 472 with a draw of 10 gives 10 - 7 - 3 = 0 and the real 472, while a
        // draw of 0 gives 0.0000000472.
        int const scale = static_cast<int>(random() % 16) - 7 - digits;
        double const real = mantissa * std::pow(10.0, scale);
        reals.push_back(i % 2 == 0 ? real : -real);
    }
    std::vector<QString> shown_rows, read_back_rows;
    // 1200 fixed, 11 boundary and 3000 random reals make 4211, so ten rows hold 400 parameters and
    // the eleventh holds the last 211.
    for (std::size_t first = 0, row = 0; first < reals.size(); first += 400, ++row) {
        QStringList names, shown, read_back;
        DRC_PROPERTIES record;
        for (std::size_t i = first; i < std::min(reals.size(), first + 400); ++i) {
            // The size is taken before the append, so each row numbers its parameters from r0.
            QString const name = QString("r%1").arg(names.size());
            names.append(name);
            record += drc_parameter(name, reals[i], reals[i]);
            // The label is the capitalized name, r12 to R12. The shown text comes from the view's
            // own conversion, which the table above has already checked against written-out texts.
            shown.append("R" + name.mid(1) + ": " +
                         MDB_DA_DRC_RULES_TREEVIEW::convert_parameter_value_to_string(reals[i]));
            // This expectation is worked out by Qt directly and not by the view's code, so an
            // error in the view cannot hide in both sides of the comparison.
            read_back.append("R" + name.mid(1) + ": " + QString::number(reals[i], 'g', QLocale::FloatingPointShortest));
        }
        QString const id = QString("reals%1").arg(row, 2, 10, QChar('0'));
        record.prepend({"check_operation_parameters", names});
        record.prepend({"rule", "rules:" + id});
        drc_service_add_rule("rules:" + id, {{"name", id}});
        // Built by hand and not through add_rule_record, because these rows need a snapshot
        // without the "extra" cases already added above.
        drc_service_add_rule_record("rec:" + id, "sets:final_kacv", "velmora", "reals", record);
        shown_rows.push_back(shown.join("; \n"));
        read_back_rows.push_back(read_back.join("; \n"));
    }
    auto real_view = make_view("reals");
    ASSERT_EQ(real_view->get_model()->rowCount(), static_cast<int>(shown_rows.size()));
    for (int row = 0; row < static_cast<int>(shown_rows.size()); ++row) {
        EXPECT_EQ(cell(*real_view, row, 2), shown_rows[static_cast<std::size_t>(row)]) << row;
        EXPECT_EQ(cell(*real_view, row, 2, Qt::UserRole), read_back_rows[static_cast<std::size_t>(row)]) << row;
    }
}

TEST_F(MdbDaDrcRules, UseDefaultShowsAndWritesTheDefaults) {
    auto view = make_view("final", true);
    QStandardItemModel* const model = view->get_model();
    EXPECT_EQ(model->item(0, 0)->checkState(), Qt::Unchecked);
    EXPECT_EQ(cell(*view, 0, 2), "Max_Fanout: 30; \nRatio: 0.5");
    EXPECT_EQ(cell(*view, 0, 3), "High");
    // The third record is disabled but enabled by default, so the defaults can switch a rule on as
    // well as off.
    EXPECT_EQ(model->item(2, 0)->checkState(), Qt::Checked);
    DA::DRC_OBJECT_ID const first("rec:final:1");
    QVariant value;
    // Populating with defaults changes the service too, not just the cells: enable goes from true
    // to false, max_fanout from 10 to 30 and ratio from 0.1 to 0.5, without a click in between.
    ASSERT_TRUE(DA::DRC_SERVICE::get_property(first, "enable", value));
    EXPECT_EQ(value, QVariant(false));
    ASSERT_TRUE(DA::DRC_SERVICE::get_property(first, drc_path("max_fanout"), value));
    EXPECT_EQ(value, QVariant(30));
    ASSERT_TRUE(DA::DRC_SERVICE::get_property(first, drc_path("ratio"), value));
    EXPECT_EQ(value, QVariant(0.5));
    ASSERT_TRUE(DA::DRC_SERVICE::get_property(first, drc_path("hidden"), value));
    EXPECT_EQ(value, QVariant(5));  // not shown, not written
    // Severity has no default entry in the record; the value written is the one of the rule, high
    // in place of critical.
    ASSERT_TRUE(DA::DRC_SERVICE::get_property(first, "severity", value));
    EXPECT_EQ(value.toString(), "high");
    // Every severity is the rule's own now: none is written.
    EXPECT_EQ(QString::fromStdString(view->get_tcl_command()).count("-name severity"), 0);
}

TEST(MdbDaDrcCapitalize, ChangesTheFirstLetterOfEachPart) {
    // Empty parts are dropped, so "max__fanout_" gives two parts and one separator. An empty
    // separator takes the text as one part. Lowering touches just the first letter of each part,
    // so IO_Standard becomes iO_standard, which is why a name does not always come back from its
    // label as it was.
    struct CASE {
        QString text, separator;
        bool lower;
        QString expected;
    } const cases[] = {
        {"max__fanout_", "_", false, "Max_Fanout"},
        {"_io_standard", "_", false, "Io_Standard"},
        {"IO_Standard", "_", true, "iO_standard"},
        {"high", "", false, "High"},
        {"High", "", true, "high"},
        {"", "_", false, ""},
        {"", "", false, ""},
        {"___", "_", false, ""},
    };
    for (auto const& c : cases) {
        // The function changes its argument in place, so it works on a copy and leaves the table
        // as it is.
        QString text = c.text;
        capitalize_first_letter(text, c.separator, c.lower);
        EXPECT_EQ(text, c.expected) << c.text.toStdString();
    }
}

TEST_F(MdbDaDrcRules, FiltersByWholeListValuesByContainedTagsAndByTextPatterns) {
    // The rows are near misses of one another: "highest" contains "high", "pretiming" contains
    // "timing", and clk and out appear in both orders and in both cases.
    struct ROW {
        QString name, severity;
        QStringList tags;
    } const rows[] = {
        {"CLK_SKEW_OUT", "high", {"timing"}},
        {"clk_in", "critical", {"pretiming"}},
        {"out_clk", "highest", {"reset"}},
        {"Clock(out)", "low", {}},
    };
    for (auto const& row : rows)
        add_rule_record(row.name, row.name, {{"severity", row.severity}}, {{"tags", row.tags}});
    auto view = make_view("extra");
    // Names of the rows that pass, sorted so that the checks do not depend on row order. The sort
    // goes by character code, which puts CLK_SKEW_OUT before clk_in.
    auto shown = [&] {
        QStringList names;
        for (int row = 0; row < view->get_proxy()->rowCount(); ++row)
            names.append(view->get_proxy()->index(row, 0).data().toString());
        names.sort();
        return names;
    };
    // List values are compared with the cell's whole text as shown, so they must be capitalized
    // like the cells.
    view->set_rules_list({"High", "Critical"}, MDB_DA_DRC_RULES_SEVERITY);
    EXPECT_EQ(shown(), (QStringList{"CLK_SKEW_OUT", "clk_in"}));  // "Highest" is not "High"
    view->set_rules_list({"high"}, MDB_DA_DRC_RULES_SEVERITY);
    EXPECT_EQ(shown(), QStringList());  // case counts
    // Tags pass by containment, so "pretiming" passes for "timing". The severity list set before
    // no longer applies, as it would let no row through.
    view->set_rules_list({"timing"}, MDB_DA_DRC_RULES_TAGS);
    EXPECT_EQ(shown(), (QStringList{"CLK_SKEW_OUT", "clk_in"}));
    // The star stands for any run of characters. Read as a plain expression, clk*out would mean
    // "cl", some k's and then "out", which CLK_SKEW_OUT does not hold. Case is ignored here,
    // unlike in the lists.
    view->edit_filter("clk*out", MDB_DA_DRC_RULES_NAME);
    EXPECT_EQ(shown(), (QStringList{"CLK_SKEW_OUT"}));
    view->edit_filter("CLOCK(", MDB_DA_DRC_RULES_NAME);  // not a valid expression: nothing passes
    EXPECT_EQ(shown(), QStringList());
    // Drops the list and the text filter together, so all four rows return; an empty text below
    // filters nothing either.
    view->reset_filter();
    EXPECT_EQ(shown().size(), 4);
    view->edit_filter("", MDB_DA_DRC_RULES_NAME);
    EXPECT_EQ(shown().size(), 4);
    // A category name holding parentheses is matched as written.
    drc_service_add_rule_record("rec:final:4", "sets:final_kacv", "velmora", "final", {{"rule", "rules:RES-50101"}});
    auto sample = make_view();
    sample->set_rules_list({"Reset (async)"}, MDB_DA_DRC_RULES_CATEGORY);
    // Both records of RES-50101 pass. The added one holds no category of its own, so its cell
    // takes the rule's.
    EXPECT_EQ(sample->get_proxy()->rowCount(), 2);
}

// The text filter passes what its expression matches, for plain patterns,
// expressions, line breaks and case folding beyond ASCII, with and without case.
TEST_F(MdbDaDrcRules, TextFilterPassesWhatItsExpressionMatches) {
    // Several names lie on an edge of matching: a dot does not match a line break but does match a
    // tab, the Kelvin sign folds to k when case is ignored, and the sharp s does not fold to "ss".
    QStringList const names{"CLK_SKEW_OUT", "clk_in",      "out_clk",     "Clock(out)", "line\nbreak",
                            "tab\there",    "Ka b",        "a.b",         "x+y",        "a-b, c: d",
                            "STRASSE",      "stra\u00dfe", "\u212Aelvin", "\u00c4rger"};
    for (QString const& name : names) add_rule_record(name, name, {});
    auto view = make_view("extra");
    QStringList const patterns{"clk.*out",  "CLK",        "k.*",    ".*_out",      "out.*clk",  ".*",
                               "clk.*.*in", "a.b",        "x+",     "line.*break", "tab.*here", "kelvin",
                               "strasse",   "\u00e4rger", "a-b, c", "ka b",        "K"};
    // Each pattern runs both ways: clk.*out passes CLK_SKEW_OUT when case is ignored and nothing
    // when it counts.
    for (auto const options : {QRegularExpression::CaseInsensitiveOption, QRegularExpression::NoPatternOption}) {
        for (QString const& pattern : patterns) {
            MDB_DA_DRC_MULTIPLE_FILTERS* const proxy = view->get_proxy();
            // Set on the proxy directly, because edit_filter gives the star a meaning of its own
            // and these patterns are meant as expressions.
            proxy->m_text_filter_expression.setPattern(pattern);
            proxy->m_text_filter_expression.setPatternOptions(options);
            proxy->setFilterKeyColumn(MDB_DA_DRC_RULES_NAME);
            // Writing the expression field does not tell the proxy to filter again, so this comes
            // after the settings and before the rows are counted.
            proxy->invalidate();
            QStringList shown, expected;
            for (int row = 0; row < proxy->rowCount(); ++row) shown.append(proxy->index(row, 0).data().toString());
            // A plain match on the original names gives the expected rows, so any shortcut the
            // filter takes must agree with the full expression.
            for (QString const& name : names)
                if (QRegularExpression(pattern, options).match(name).hasMatch()) expected.append(name);
            shown.sort();
            expected.sort();
            EXPECT_EQ(shown, expected) << pattern.toStdString() << " " << int(options);
        }
    }
}

TEST_F(MdbDaDrcRules, SelectAllChangesTheVisibleRowsOnlyAndClicksWriteEnable) {
    auto view = make_view();
    QSignalSpy changed(view.get(), SIGNAL(rules_changed()));
    // Of the sample rows just the third shows High; the first is Critical and the second Medium.
    view->set_rules_list({"High"}, MDB_DA_DRC_RULES_SEVERITY);
    ASSERT_EQ(view->get_proxy()->rowCount(), 1);
    drc_service_clear_calls();
    view->select_deselect_all_rules(true);
    // One call for the one visible row. The hidden second row stays unchecked and nothing is
    // written for it.
    EXPECT_EQ(drc_calls("set_property"), QStringList{"set_property rec:final:3 enable true"});
    EXPECT_EQ(view->get_model()->item(2, 0)->checkState(), Qt::Checked);
    EXPECT_EQ(view->get_model()->item(1, 0)->checkState(), Qt::Unchecked);
    view->set_rules_list({"None"}, MDB_DA_DRC_RULES_SEVERITY);
    view->select_deselect_all_rules(false);
    EXPECT_EQ(changed.count(), 2);  // also with no row visible

    // A click on a Name cell writes its check state; one on another column does nothing.
    view->reset_filter();
    drc_service_clear_calls();
    // treeview_is_clicked writes the state the cell already has, so the state is set first, as a
    // click on the check box would do.
    view->get_model()->item(1, 0)->setCheckState(Qt::Checked);
    // The handler takes an index of the view, which shows the proxy, so the model's index is
    // mapped.
    view->treeview_is_clicked(view->get_proxy()->mapFromSource(view->get_model()->index(1, 0)));
    view->treeview_is_clicked(view->get_proxy()->mapFromSource(view->get_model()->index(1, 3)));
    EXPECT_EQ(drc_calls("set_property"), QStringList{"set_property rec:final:2 enable true"});
    // Two signals came from the select calls and one from the click on the Name cell; the click in
    // column 3 added none.
    EXPECT_EQ(changed.count(), 3);
}

TEST_F(MdbDaDrcRules, ScrollsToTheFirstOfTwoRowsSharingAName) {
    // 200 rows are far more than the 300 pixels hold, so scrolling is needed. Padding to three
    // digits makes the sort by text follow the numbers.
    for (int i = 0; i < 200; ++i) {
        QString const name = QString("r%1").arg(i, 3, 10, QChar('0'));
        add_rule_record(name, name, {});
    }
    // A second record of the rule r050, so two rows share that name; in the model it is row 200,
    // the last.
    drc_service_add_rule_record("rec:dup", "sets:final_kacv", "velmora", "extra", {{"rule", "rules:r050"}});
    auto view = make_view("extra");
    view->resize(400, 300);
    view->show();
    // The layout must be done before row positions mean anything, hence the events are handled
    // first.
    QApplication::processEvents();
    view->sortByColumn(0, Qt::AscendingOrder);
    view->scroll_to("r050");
    // The proxy's sort keeps rows with equal names in model order, so model row 50 comes before
    // row 200 and is the first of the two.
    QModelIndex const first = view->get_proxy()->mapFromSource(view->get_model()->index(50, 0));
    QRect const rect = view->visualRect(first);
    // Centered within one row height, since the middle of the viewport need not fall on the middle
    // of a row.
    EXPECT_NEAR(rect.center().y(), view->viewport()->height() / 2, rect.height());
    // A filtered-out name scrolls nothing.
    view->edit_filter("r1", 0);
    // The filter leaves r100 to r199, still enough to scroll, so a bar at 0 shows that the search
    // moved nothing.
    view->scrollToTop();
    view->scroll_to("r050");
    EXPECT_EQ(view->verticalScrollBar()->value(), 0);
}

TEST_F(MdbDaDrcRules, WritesTheCommandOfEveryRowWithValuesAsOneWordEach) {
    auto sample = make_view();
    sample->set_rules_list({"High"}, MDB_DA_DRC_RULES_SEVERITY);  // filtered-out rows count too
    // The first record writes its severity because critical differs from the rule's high; the
    // other two match their rules and write none. The hidden parameter is missing, and an
    // unchecked row still writes enable false.
    EXPECT_EQ(sample->get_tcl_command(),
              "drc::set_property -object rec:final:1 -name enable -value true; "
              "drc::set_property -object rec:final:1 -name severity -value critical; "
              "drc::set_property -object rec:final:1 -name check_operation_parameters:max_fanout -value {10}; "
              "drc::set_property -object rec:final:1 -name check_operation_parameters:ratio -value {0.1}; "
              "drc::set_property -object rec:final:2 -name enable -value false; "
              "drc::set_property -object rec:final:2 -name check_operation_parameters:iO_standard -value {LVDS}; "
              "drc::set_property -object rec:final:3 -name enable -value false; ");

    // The command follows the cell's text, also one set after populating.
    sample->get_model()->item(1, MDB_DA_DRC_RULES_PARAMETER)->setData("IO_Standard: SSTL", Qt::UserRole);
    // The value comes from the part after ": " in the cell's exact text, the parameter name from
    // the label before it.
    EXPECT_NE(sample->get_tcl_command().find("check_operation_parameters:iO_standard -value {SSTL}; "),
              std::string::npos);

    // A value is split off at the first ": ", and a piece without ": " belongs to the value before
    // it, as in "one; \ntwo". Braces carry a text as it is unless they are unbalanced, or it ends
    // in a backslash or has one before a line break, which Tcl treats specially even within
    // braces; those are escaped character by character. An empty value is written as one space in
    // braces.
    struct CASE {
        QVariant value;
        std::string word;
    } const cases[] = {
        {QString(""), "{ }"},
        {QString("a: b"), "{a: b}"},
        {QString("one; \ntwo"), "{one; \ntwo}"},
        {QString("x; \ny: z"), "{x}"},  // the chunk after "; \n" reads as an entry of its own
        {QString("{a b} [c]"), "{{a b} [c]}"},
        {QString("a{b"), "a\\{b"},
        {QString("end\\"), "end\\\\"},
        {QString("} [exit] {"), "\\}\\ \\[exit\\]\\ \\{"},
        {QString("line\\\nnext"), "line\\\\\\nnext"},
        {true, "{True}"},
    };
    int n = 0;
    for (auto const& c : cases) {
        QString const name = QString("v%1").arg(n++);
        DRC_PROPERTIES record{{"check_operation_parameters", QStringList{name}}};
        record += drc_parameter(name, c.value, c.value);
        add_rule_record(name, name, record);
    }
    auto view = make_view("extra");
    std::string const command = view->get_tcl_command();
    for (int i = 0; i < n; ++i) {
        // The closing "; " is part of the search, so a word with anything after its expected end
        // does not match.
        std::string const expected = "-object rec:v" + std::to_string(i) + " -name check_operation_parameters:v" +
                                     std::to_string(i) + " -value " + cases[i].word + "; ";
        EXPECT_NE(command.find(expected), std::string::npos) << expected << "\n" << command;
    }
}

// A record added again under another snapshot keeps its place in the
// listing order and is listed under its new snapshot only.
TEST_F(MdbDaDrcRules, ListsARecordAddedAgainUnderItsNewSnapshot) {
    // The rule set stays the same and just the snapshot changes, so the listing below must go by
    // the snapshot.
    drc_service_add_rule_record("rec:final:2", "sets:final_kacv", "velmora", "plan", {{"rule", "rules:TMC-20011"}});
    auto records = [](char const* snapshot) {
        auto view = make_view(snapshot);
        QStringList listed;
        for (int row = 0; row < view->get_model()->rowCount(); ++row)
            listed.append(cell(*view, row, MDB_DA_DRC_RULES_NAME, MDB_DA_DRC_RECORD_ROLE));
        return listed;
    };
    EXPECT_EQ(records("final"), (QStringList{"rec:final:1", "rec:final:3"}));
    EXPECT_EQ(records("plan"), (QStringList{"rec:final:2", "rec:plan:1"}));
}

// Severities taking turns row by row keep each its own texts.
TEST_F(MdbDaDrcRules, SeveritiesTakingTurnsShowAndWriteTheirOwnTexts) {
    // Alternating and repeated severities, with a rule severity of high throughout, so a text
    // carried over from a neighboring row would show as a wrong cell or a wrong command line.
    QStringList const severities{"high", "Critical", "high", "Critical", "Critical", "high"};
    for (int i = 0; i < severities.size(); ++i)
        add_rule_record(QString("s%1").arg(i), QString("s%1").arg(i), {{"severity", severities[i]}},
                        {{"severity", "high"}});
    auto view = make_view("extra");
    std::string const command = view->get_tcl_command();
    for (int i = 0; i < severities.size(); ++i) {
        bool const critical = severities[i] == "Critical";
        EXPECT_EQ(cell(*view, i, MDB_DA_DRC_RULES_SEVERITY), critical ? "Critical" : "High") << i;
        // The command uses lower case although cell and record hold "Critical".
        std::string const written = "rec:s" + std::to_string(i) + " -name severity -value critical; ";
        EXPECT_EQ(command.find(written) != std::string::npos, critical) << i << "\n" << command;
    }
}

// A record's name goes in bare only when Tcl reads it as it is.
TEST_F(MdbDaDrcRules, WritesEachRecordNameAsOneWord) {
    // Three forms occur: bare for plain_1 and the accented name, braces around spaces, tabs,
    // brackets, $ or ;, and backslashes where braces fail. A final backslash would escape the
    // closing brace, and a lone { would leave the braces unbalanced.
    struct CASE {
        QString id;
        std::string word;
    } const cases[] = {
        {"plain_1", "rec:plain_1"},       {"a b", "{rec:a b}"},
        {"[exit]", "{rec:[exit]}"},       {"$x;y", "{rec:$x;y}"},
        {"end\\", "rec:end\\\\"},         {"a{b", "rec:a\\{b"},
        {"t\u00e9st", "rec:t\xc3\xa9st"}, {"tab\there", "{rec:tab\there}"},
    };
    for (auto const& c : cases) add_rule_record(c.id, c.id, {{"enable", true}});
    auto view = make_view("extra");
    std::string const command = view->get_tcl_command();
    for (auto const& c : cases) {
        std::string const expected = "drc::set_property -object " + c.word + " -name enable -value true; ";
        EXPECT_NE(command.find(expected), std::string::npos) << expected << "\n" << command;
    }
}

TEST_F(MdbDaDrcRules, AKeptIdReadsEveryLaterWriteSaveAndReset) {
    DA::DRC_OBJECT_ID const kept("rec:final:1");
    QVariant value;
    auto read = [&] {
        EXPECT_TRUE(DA::DRC_SERVICE::get_property(kept, "severity", value));
        return value.toString();
    };
    EXPECT_EQ(read(), "critical");
    EXPECT_EQ(read(), "critical");
    // Written through another id object for the same record; the kept one has already been read
    // twice and must still see the change.
    DA::DRC_SERVICE::set_property(DA::DRC_OBJECT_ID("rec:final:1"), "severity", "low");
    EXPECT_EQ(read(), "low");
    DA::DRC_SERVICE::save_settings("", "", false, false);
    // Saving fixes the state that a reset returns to: low was saved, high is written after it, and
    // the reset brings back low and not the first value, critical.
    DA::DRC_SERVICE::set_property(kept, "severity", "high");
    EXPECT_EQ(read(), "high");
    DA::DRC_SERVICE::reset_rule_set();
    EXPECT_EQ(read(), "low");
    EXPECT_FALSE(DA::DRC_SERVICE::get_property(kept, "no_such_setting", value));
    // Adding a record under an id in use replaces its values, and the kept id reads the new ones.
    drc_service_add_rule_record("rec:final:1", "sets:final_kacv", "velmora", "final", {{"severity", "medium"}});
    EXPECT_EQ(read(), "medium");
    drc_service_clear();
    // Once the service is cleared the id is invalid and reads fail, instead of giving the last
    // value known.
    EXPECT_FALSE(kept.is_valid());
    EXPECT_FALSE(DA::DRC_SERVICE::get_property(kept, "severity", value));
}

TEST_F(MdbDaDrcRules, CommandFollowsCellsAndRowsChangedAfterItWasWritten) {
    auto view = make_view();
    QStandardItemModel* const model = view->get_model();
    std::string const first = view->get_tcl_command();
    ASSERT_NE(first.find("rec:final:2 -name enable -value false; "), std::string::npos);
    // The cells are changed on the model directly, past the delegate and the click handler, so the
    // command must notice it by itself.
    model->item(1, MDB_DA_DRC_RULES_NAME)->setCheckState(Qt::Checked);
    model->item(1, MDB_DA_DRC_RULES_SEVERITY)->setText("Critical");
    std::string const changed = view->get_tcl_command();
    // Critical now differs from the rule's medium, so a severity line appears right after the
    // enable line.
    EXPECT_NE(changed.find("rec:final:2 -name enable -value true; "
                           "drc::set_property -object rec:final:2 -name severity -value critical; "),
              std::string::npos)
        << changed;
    // A removed row writes nothing, a row put back writes again, and the
    // other rows keep their text.
    QList<QStandardItem*> const taken = model->takeRow(0);
    std::string const without = view->get_tcl_command();
    EXPECT_EQ(without.find("rec:final:1 "), std::string::npos);
    // With the first row gone, the command is exactly the earlier text from the second record on.
    EXPECT_EQ(changed.substr(changed.find("drc::set_property -object rec:final:2 ")), without);
    model->appendRow(taken);
    // The row returns at the end, so its lines now come last: the command follows the order of the
    // rows.
    EXPECT_EQ(view->get_tcl_command(),
              without + changed.substr(0, changed.find("drc::set_property -object rec:final:2 ")));
}

TEST_F(MdbDaDrcRules, WritesTheSeverityOnlyWhenItDiffersFromTheRuleOrTheRecord) {
    // The third case is the one to keep in mind: the cell agrees with the rule, but the record
    // still says critical, so High must be written to bring the record back.
    struct CASE {
        QString shown, record;
        bool written;
    } const cases[] = {
        {"Critical", "critical", true},  // raised
        {"High", "high", false},         // the rule's own
        {"High", "critical", true},      // chosen back, record not yet written
    };
    auto view = make_view();
    for (auto const& c : cases) {
        view->get_model()->item(0, MDB_DA_DRC_RULES_SEVERITY)->setText(c.shown);
        DA::DRC_SERVICE::set_property(DA::DRC_OBJECT_ID("rec:final:1"), "severity", c.record);
        // The semicolon ends the searched word, so a longer severity beginning with the same
        // letters would not count.
        bool const written = view->get_tcl_command().find("rec:final:1 -name severity -value " +
                                                          c.shown.toLower().toStdString() + ";") != std::string::npos;
        EXPECT_EQ(written, c.written) << c.shown.toStdString() << " " << c.record.toStdString();
    }
}

TEST_F(MdbDaDrcRules, BadCallsAreInternalErrorsAndAMissingPackageOnlyADebugLine) {
    // No application and two applications are both refused, since the check asks for exactly one.
    for (QStringList const& apps : {QStringList{}, QStringList{"velmora", "other"}}) {
        auto view = make_view(nullptr);
        view->m_apps = apps;
        try {
            view->populate_rules("final");
            ADD_FAILURE() << "no internal error";
        } catch (MSG_INTERNAL_ERROR_EXCEPTION const& error) {
            // The error text quotes the failed condition, so rewording that check in
            // populate_rules breaks this test.
            EXPECT_NE(std::string(error.what()).find("m_apps.size() == 1 && !snapshot.isEmpty()"), std::string::npos);
        }
    }
    auto view = make_view(nullptr);
    EXPECT_THROW(view->populate_rules(""), MSG_INTERNAL_ERROR_EXCEPTION);

    // Kept to be put back at the end, because the other tests of the run share this interpreter.
    Tcl_Interp* const previous = atcl_get_interpreter();
    atcl_set_interpreter(nullptr);
    try {
        // The constructor itself needs an interpreter; the error comes before any call to
        // populate_rules.
        MDB_DA_DRC_RULES_TREEVIEW without;
        ADD_FAILURE() << "no internal error";
    } catch (MSG_INTERNAL_ERROR_EXCEPTION const& error) {
        EXPECT_NE(std::string(error.what()).find("tcl_interp != 0"), std::string::npos);
    }
    // A new interpreter in which nobody has provided "drc". Creating it also makes it the current
    // one, as the view built below could not be constructed otherwise.
    Tcl_Interp* const plain = atcl_create_interpreter();
    // The debug level must be raised before the view is built, or the line looked for would not be
    // written.
    cfg_set_value("msg_debug_level_MDB", "2");
    msg_debug_capture_clear();
    {
        // The inner scope ends the view before its interpreter is deleted.
        MDB_DA_DRC_RULES_TREEVIEW working;
        working.m_apps = QStringList{"velmora"};
        working.populate_rules("final");
        // The missing package does not stop the view: the rows come from the service, not through
        // Tcl.
        EXPECT_EQ(working.get_model()->rowCount(), 3);
    }
    QStringList lines;
    for (MSG_DEBUG_LINE const& line : msg_debug_capture_lines())
        if (line.module_tag == "MDB") lines.append(QString::fromStdString(line.text));
    EXPECT_EQ(lines, QStringList{"unable to load DRC Tcl Package"});
    cfg_set_value("msg_debug_level_MDB", "0");
    atcl_delete_interpreter(plain);
    // Put back after the temporary one is deleted, so that the next test finds the shared
    // interpreter in place.
    atcl_set_interpreter(previous);
}

// ---------------------------------------------------------------- delegate

namespace {

// Holds a populated view and calls its delegate the way the view would. Rows and columns are given
// as in the model, and index() maps them, since the delegate works on the proxy's indexes.
struct DELEGATE_FIXTURE {
    std::unique_ptr<MDB_DA_DRC_RULES_TREEVIEW> view = make_view();
    QStyleOptionViewItem option;
    QAbstractItemDelegate* delegate() const { return view->itemDelegate(); }
    QModelIndex index(int row, int column) const {
        return view->get_proxy()->mapFromSource(view->get_model()->index(row, column));
    }
    // The caller owns the editor although the viewport is its parent. Declared after the fixture,
    // it is destroyed first and leaves its parent, so it is not deleted twice.
    std::unique_ptr<QWidget> editor(int row, int column) const {
        return std::unique_ptr<QWidget>(delegate()->createEditor(view->viewport(), option, index(row, column)));
    }
};

QStringList items(QComboBox const& combo) {
    QStringList texts;
    for (int i = 0; i < combo.count(); ++i) texts.append(combo.itemText(i));
    return texts;
}

}  // namespace

TEST_F(MdbDaDrcRules, SeverityEditorOffersTheDefaultThenTheRaisedOnesAndStoresTheChoice) {
    DELEGATE_FIXTURE f;
    auto editor = f.editor(0, MDB_DA_DRC_RULES_SEVERITY);
    auto* const combo = qobject_cast<QComboBox*>(editor.get());
    ASSERT_NE(combo, nullptr);
    // The rule's own severity comes first, then those it may be raised to; the record's critical
    // is selected, not added.
    EXPECT_EQ(items(*combo), (QStringList{"High", "Critical"}));
    EXPECT_EQ(combo->currentText(), "Critical");  // the record's current one
    auto medium = f.editor(1, MDB_DA_DRC_RULES_SEVERITY);
    EXPECT_EQ(items(*qobject_cast<QComboBox*>(medium.get())), QStringList{"Medium"});

    QSignalSpy changed(f.view.get(), SIGNAL(rules_changed()));
    drc_service_clear_calls();
    // Critical is already the current entry, and storing it still makes one write and one signal.
    combo->setCurrentIndex(1);
    f.delegate()->setModelData(combo, f.view->model(), f.index(0, MDB_DA_DRC_RULES_SEVERITY));
    EXPECT_EQ(cell(*f.view, 0, MDB_DA_DRC_RULES_SEVERITY), "Critical");
    EXPECT_EQ(drc_calls("set_property"), QStringList{"set_property rec:final:1 severity critical"});
    EXPECT_EQ(changed.count(), 1);

    // Severity and description, columns 3 and 1, are the ones with an editor; the name's check box
    // needs none.
    for (int column : {0, 2, 4, 5, 6}) EXPECT_EQ(f.editor(0, column), nullptr) << column;
}

TEST_F(MdbDaDrcRules, HelpButtonSitsAtTheCellsRightEndAndOpensTheRowsPage) {
    THR_DRL_LIBRARY* const library = thr_drl_load("web_page_service");  // keeps its record alive
    ASSERT_NE(library, nullptr) << thr_drl_get_error();
    auto const count = reinterpret_cast<int (*)()>(thr_drl_find_function(library, "web_page_service_url_count"));
    auto const url = reinterpret_cast<const char* (*)(int)>(thr_drl_find_function(library, "web_page_service_url"));

    DELEGATE_FIXTURE f;
    f.option.rect = QRect(10, 20, 300, 40);
    auto editor = f.editor(0, MDB_DA_DRC_RULES_DESCRIPTION);
    auto* const button = qobject_cast<QPushButton*>(editor.get());
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->focusPolicy(), Qt::NoFocus);
    f.delegate()->updateEditorGeometry(button, f.option, f.index(0, 1));
    // QRect counts its last pixel in, so the right edge is 10 + 300 - 1 = 309.
    EXPECT_EQ(button->geometry().right(), f.option.rect.right());
    EXPECT_EQ(button->geometry().top(), 20);
    EXPECT_EQ(button->geometry().width(), button->sizeHint().width());

    // Other tests may have opened pages before, so the checks count from here and not from zero.
    int const before = count();
    // The page follows the selected row, not the row the button was made for: the same button is
    // pressed for row 0 and then for row 2.
    f.view->selectionModel()->select(f.index(0, 0), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    emit button->pressed();
    f.view->selectionModel()->select(f.index(2, 0), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    emit button->pressed();
    f.view->selectionModel()->clearSelection();
    emit button->pressed();  // nothing selected: nothing opened
    ASSERT_EQ(count(), before + 2);
    EXPECT_STREQ(url(before), "https://docs.example/cdc-50001.html");
    // The third rule has no page, yet the press is still recorded, with an empty address.
    EXPECT_STREQ(url(before + 1), "");
    thr_drl_unload(library);
}

TEST_F(MdbDaDrcRules, EveryWordReadsBackAsTheTextItWasMadeFrom) {
    // Random texts over the characters Tcl treats specially, read back by
    // the interpreter as the one argument of a command.
    static char const alphabet[] = "ab {}[]$;\"\\\n\t\r\x01#:é";
    Tcl_Interp* const interp = atcl_get_interpreter();
    // A fixed seed and unsigned arithmetic that wraps at 32 bits give the same 3000 texts on every
    // run.
    std::uint32_t seed = 12345;
    auto next = [&seed] { return seed = seed * 1664525u + 1013904223u; };
    for (int i = 0; i < 3000; ++i) {
        QString text;
        // Lengths run from 0 to 11, so the empty text is covered as well.
        int const length = static_cast<int>(next() % 12);
        for (int k = 0; k < length; ++k) {
            // "é" is two bytes: take it whole.
            std::size_t const at = next() % (sizeof alphabet - 2);
            text += at == sizeof alphabet - 3 ? QString::fromUtf8("é") : QString(QChar(alphabet[at]));
        }
        // Both ways of quoting get the same text: the one that may leave a word bare and the one
        // that prefers braces.
        for (bool bare : {false, true}) {
            std::string const word = bare ? mdb_da_drc_tcl_word(text) : mdb_da_drc_tcl_braced(text);
            // "set" takes a single value, so a text that falls apart into several words is an
            // error, and one that vanishes would merely read the variable and leave the former
            // text in it.
            std::string const script = "set ::drc_word " + word;
            ASSERT_EQ(atcl_tcl_eval(interp, script.c_str(), true), TCL_OK) << word;
            EXPECT_EQ(QString::fromUtf8(Tcl_GetVar(interp, "drc_word", TCL_GLOBAL_ONLY)), text) << word;
        }
    }
}
