// The design-rule-check settings dialog with its parameters view and the bulk
// update of a parameter.
#include "sys/mdb/mdb_da_drc_dlg.h"

#include "sys/mdb/mdb_da_bulk_update_parameters_dlg.h"
#include "sys/mdb/test/mdb_as_seen.h"
#include "sys/mdb/test/mdb_da_drc_fixture.h"
#include "sys/mdb/test/mdb_test_env.h"
#include "sys/mdb/test/mdb_test_modal.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QDoubleSpinBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTest>

#include <memory>
#include <tuple>

namespace {

QModelIndex source_index(MDB_DA_DRC_RULES_TREEVIEW& view, int row, int column = 0) {
    // The view shows its proxy, so selections need proxy indexes, while tests count rows in the
    // source model. A row that is filtered out maps to an invalid index.
    return view.get_proxy()->mapFromSource(view.get_model()->index(row, column));
}

// The rules view of `dialog` with row `row` selected (which fills the
// parameters view).
void select_rule(MDB_DA_DRC_DLG& dialog, int row) {
    MDB_DA_DRC_RULES_TREEVIEW& rules = *dialog.get_ui().m_rules_treeview;
    // ClearAndSelect drops the earlier selection, so one rule is selected at a time, and Rows
    // extends the selection over all columns of its row.
    rules.selectionModel()->select(source_index(rules, row),
                                   QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

std::string command_of(MDB_DA_DRC_DLG& dialog) { return dialog.get_ui().m_tcl_command->text().toStdString(); }

// The settings of the sample's rows, as get_tcl_command writes them.
const std::string s_sample_settings =
    "drc::set_property -object rec:final:1 -name enable -value true; "
    "drc::set_property -object rec:final:1 -name severity -value critical; "
    "drc::set_property -object rec:final:1 -name check_operation_parameters:max_fanout -value {10}; "
    "drc::set_property -object rec:final:1 -name check_operation_parameters:ratio -value {0.1}; "
    "drc::set_property -object rec:final:2 -name enable -value false; "
    "drc::set_property -object rec:final:2 -name check_operation_parameters:iO_standard -value {LVDS}; "
    "drc::set_property -object rec:final:3 -name enable -value false; ";

using DRC_ENTRY = void (*)(QWidget*, QString const&, QStringList const&, QString const&, QString const&, QString const&,
                           std::string&);

}  // namespace

using MdbDaDrcDlg = MdbDaDrc;

// ---------------------------------------------------------------- parameters view

TEST_F(MdbDaDrcDlg, ParametersViewPicksTheEditorByTypeWithItsRange) {
    // Eight parameters are listed but seven rows are expected below, since "hidden" is added with
    // false as its fourth argument. The listing order is the row order.
    DRC_PROPERTIES record{{"rule", "rules:CDC-50001"},
                          {"check_operation_parameters",
                           QStringList{"flag", "count", "wide", "real", "text", "list", "other", "hidden"}}};
    record += drc_parameter("flag", true, false);
    // The value lies outside its own range on purpose: 5000 against 10 to 2000. The next two test
    // the same for a parameter without a range and for a real with a maximum alone.
    record += drc_parameter("count", 5000, 1, true, {{"min", 10}, {"max", 2000}});
    record += drc_parameter("wide", 1234567, 1);
    record += drc_parameter("real", 2.5, 1.0, true, {{"max", 2.0}});
    record += drc_parameter("text", QString("LVDS"), QString());
    record += drc_parameter("list", QStringList{"a"}, QStringList{});
    record += drc_parameter("other", QVariant(qlonglong(3)), QVariant(qlonglong(3)));
    record += drc_parameter("hidden", 1, 1, false);
    drc_service_add_rule_record("rec:types", "sets:final_kacv", "velmora", "types", record);

    MDB_DA_DRC_RULES_TREEVIEW rules;
    rules.m_apps = QStringList{"velmora"};
    rules.populate_rules("types");
    MDB_DA_DRC_PARAMETERS_TREEVIEW view;
    // Filling the service and the rules view may log calls as well. Clearing here leaves just
    // those made while the editors are built.
    drc_service_clear_calls();
    // The slot is called directly with a selection of proxy indexes, as the rules view's selection
    // model would pass it.
    view.update_parameter_treeview(QItemSelection(source_index(rules, 0), source_index(rules, 0)), {});
    EXPECT_EQ(drc_calls("set_property"), QStringList());  // building editors writes nothing
    QStandardItemModel* const model = view.get_model();
    ASSERT_EQ(model->rowCount(), 7);
    // The shown text is capitalised, while the name role still holds "count" in lower case. Code
    // that addresses a parameter has to use the roles, not the text.
    EXPECT_EQ(model->index(0, 0).data().toString(), "Flag");
    EXPECT_EQ(model->index(1, 0).data(MDB_DA_DRC_PARAMETER_PATH_ROLE).toString(), drc_path("count"));
    EXPECT_EQ(model->index(1, 0).data(MDB_DA_DRC_PARAMETER_RULE_ROLE).toString(), "rules:CDC-50001");
    EXPECT_EQ(model->index(1, 0).data(MDB_DA_DRC_PARAMETER_RECORD_ROLE).toString(), "rec:types");
    EXPECT_EQ(model->index(1, 0).data(MDB_DA_DRC_PARAMETER_NAME_ROLE).toString(), "count");
    auto widget = [&](int row) { return view.indexWidget(model->index(row, 1)); };
    auto* const flag = qobject_cast<QCheckBox*>(widget(0));
    ASSERT_NE(flag, nullptr);
    EXPECT_TRUE(flag->isChecked());
    auto* const count = qobject_cast<QSpinBox*>(widget(1));
    ASSERT_NE(count, nullptr);
    // The stored 5000 is above the maximum, so the box shows 2000.
    EXPECT_EQ((QList<int>{count->minimum(), count->maximum(), count->value()}), (QList<int>{10, 2000, 2000}));
    auto* const wide = qobject_cast<QSpinBox*>(widget(2));
    ASSERT_NE(wide, nullptr);
    // Without a min and max the box falls back to 0 to 999999, which cuts 1234567 down to 999999.
    EXPECT_EQ((QList<int>{wide->minimum(), wide->maximum(), wide->value()}), (QList<int>{0, 999999, 999999}));
    auto* const real = qobject_cast<QDoubleSpinBox*>(widget(3));
    ASSERT_NE(real, nullptr);
    EXPECT_EQ(real->decimals(), 3);
    EXPECT_DOUBLE_EQ(real->singleStep(), 0.001);
    EXPECT_DOUBLE_EQ(real->value(), 2.0);
    EXPECT_EQ(qobject_cast<QLineEdit*>(widget(4))->text(), "LVDS");
    EXPECT_EQ(qobject_cast<QLineEdit*>(widget(5))->text(), "a");
    // A qlonglong has no editor of its own, so its row is listed with an empty value cell. Callers
    // of indexWidget must expect null.
    EXPECT_EQ(widget(6), nullptr);
    QVariant value;
    ASSERT_TRUE(DA::DRC_SERVICE::get_property(DA::DRC_OBJECT_ID("rec:types"), drc_path("count"), value));
    EXPECT_EQ(value, QVariant(5000));  // shown clamped, not written back

    // Reals are written rounded to three decimals.
    view.setCurrentIndex(model->index(3, 0));
    view.db_spin_box_value_changed(1.23456);
    // Halves round away from zero: -0.0005 is -0.5 thousandths, which becomes -1 and is written as
    // -0.001. In the same way 1.23456 becomes 1.235.
    view.db_spin_box_value_changed(-0.0005);
    EXPECT_EQ(drc_calls("set_property"), (QStringList{"set_property rec:types " + drc_path("real") + " 1.235",
                                                      "set_property rec:types " + drc_path("real") + " -0.001"}));
}

// Each dialog as the user meets it: the settings with a rule chosen (its
// parameters listed), the bulk update as an edit of that rule's parameter
// opens it (the same rule's record in the other rule set listed).
TEST_F(MdbDaDrcDlg, AsSeen) {
    MDB_DA_DRC_DLG dialog(mdb_shell_parent(), "final", {"velmora"}, "/out", "", "");
    auto const& ui = dialog.get_ui();
    // The rule has to be chosen before the dialog is compared, since the parameters view stays
    // empty until then.
    select_rule(dialog, 0);
    mdb_expect_as_seen(dialog, "mdb_da_drc_dlg", QSize(936, 815),
                       {ui.m_snapshot_combobox, ui.m_rules_treeview, ui.m_parameters_treeview, ui.m_reset,
                        ui.m_tcl_command, ui.m_run, ui.m_cancel, ui.m_help_button},
                       {ui.m_rules_treeview, ui.m_parameters_treeview});
    QList<DA::DRC_OBJECT_ID> records;
    // The lookup takes the rule's id and the bare parameter name, whereas the dialog below takes
    // the record's id and the full path. The two forms are not interchangeable.
    ASSERT_TRUE(
        DA::DRC_SERVICE::get_bulk_edit_rules_by_parameter(records, DA::DRC_OBJECT_ID("rules:CDC-50001"), "max_fanout"));
    MDB_DA_BULK_UPDATE_PARAMETERS_DLG bulk(DA::DRC_OBJECT_ID("rec:final:1"), drc_path("max_fanout"), 12, records,
                                           {"velmora"}, mdb_shell_parent());
    auto const& form = bulk.get_ui();
    mdb_expect_as_seen(bulk, "mdb_da_bulk_update_parameters_dlg", QSize(622, 390),
                       {form.m_instruction_label, form.m_filter_cbox, form.m_filter_line_edit,
                        form.m_bulk_updates_rules_treeview, form.m_buttonbox},
                       {form.m_bulk_updates_rules_treeview});
}

TEST_F(MdbDaDrcDlg, TypingOverASpinBoxWritesEachValueAndOffersTheBulkUpdateOnceOnLeaving) {
    MDB_DA_DRC_DLG dialog(nullptr, "final", {"velmora"}, "/out", "", "");
    dialog.show();
    select_rule(dialog, 0);
    MDB_DA_DRC_PARAMETERS_TREEVIEW& view = *dialog.get_ui().m_parameters_treeview;
    ASSERT_EQ(view.get_model()->rowCount(), 2);
    auto* const box = qobject_cast<QSpinBox*>(view.indexWidget(view.get_model()->index(0, 1)));
    ASSERT_NE(box, nullptr);
    // The write goes to the parameter of the current row, so the row is made current before its
    // box is edited.
    view.setCurrentIndex(view.get_model()->index(0, 0));
    QSignalSpy changed(&view, SIGNAL(parameters_changed()));
    drc_service_clear_calls();
    // With the old value selected the first key replaces it. Otherwise the digits would be added
    // to the sample's 10.
    box->selectAll();
    // The other record of the rule (in "plan") is offered; the test checks it and accepts.
    QStringList offered;
    // The handler has to be in place before editingFinished is emitted, because the bulk dialog is
    // modal and the emit does not return until it is closed.
    mdb_when_modal([&](QDialog* modal) {
        auto* const bulk = qobject_cast<MDB_DA_BULK_UPDATE_PARAMETERS_DLG*>(modal);
        ASSERT_NE(bulk, nullptr);
        offered.append(bulk->get_ui().m_instruction_label->text());
        bulk->get_ui().m_bulk_updates_rules_treeview->select_deselect_all_rules(true);
        bulk->get_ui().m_buttonbox->button(QDialogButtonBox::Ok)->click();
    });
    // A spin box reports a change for each key by default, so "12" passes through the values 1 and
    // 12 and gives two writes.
    QTest::keyClicks(box, "12");
    // Emitted by hand to stand for leaving the box. This, not the change of value, is what opens
    // the bulk update, so half-typed numbers such as 1 are not offered to other rules.
    emit box->editingFinished();
    QStringList const path_writes = drc_calls("set_property rec:final:1 " + drc_path("max_fanout"));
    EXPECT_EQ(path_writes, (QStringList{"set_property rec:final:1 " + drc_path("max_fanout") + " 1",
                                        "set_property rec:final:1 " + drc_path("max_fanout") + " 12"}));
    // One lookup for two writes: the offer is made once per edit, with the final value 12.
    EXPECT_EQ(drc_calls("get_bulk_edit_rules_by_parameter"),
              QStringList{"get_bulk_edit_rules_by_parameter rules:CDC-50001 max_fanout"});
    EXPECT_EQ(offered, QStringList{"Choose the rules where the parameter value will be copied (max_fanout = 12)."});
    // The other record gets one write, of 12. The intermediate 1 went to the edited record alone.
    EXPECT_EQ(drc_calls("set_property rec:plan:1"),
              QStringList{"set_property rec:plan:1 " + drc_path("max_fanout") + " 12"});
    EXPECT_EQ(changed.count(), 3);  // two writes and the accepted bulk update
    // The dialog scrolled back to the rule and kept the edit's row; the command shows the value.
    EXPECT_NE(command_of(dialog).find("check_operation_parameters:max_fanout -value {12}"), std::string::npos);

    // Leaving again without a change offers nothing; the next edit takes its value anew.
    emit box->editingFinished();
    EXPECT_EQ(drc_calls("get_bulk_edit_rules_by_parameter").size(), 1);
    // The value held before an edit marks that an edit is under way. It is cleared once the edit
    // has been dealt with, so the second editingFinished finds nothing to offer.
    EXPECT_FALSE(view.has_previous_value());
    EXPECT_EQ(view.get_previous_value(), QVariant(QString()));
}

TEST_F(MdbDaDrcDlg, ACheckBoxRunsTheWholeCycleOnEachClickAndReturnGoesNoFurther) {
    // A rule set of its own with one record and one boolean parameter, so the check box sits in
    // row 0.
    DRC_PROPERTIES record{{"rule", "rules:TMC-20011"}, {"check_operation_parameters", QStringList{"flag"}}};
    record += drc_parameter("flag", false, false);
    drc_service_add_rule_record("rec:flag", "sets:final_kacv", "velmora", "flag", record);
    MDB_DA_DRC_DLG dialog(nullptr, "flag", {"velmora"}, "/out", "", "");
    QSignalSpy accepted(&dialog, SIGNAL(accepted()));
    dialog.show();
    select_rule(dialog, 0);
    MDB_DA_DRC_PARAMETERS_TREEVIEW& view = *dialog.get_ui().m_parameters_treeview;
    auto* const box = qobject_cast<QCheckBox*>(view.indexWidget(view.get_model()->index(0, 1)));
    ASSERT_NE(box, nullptr);
    view.setCurrentIndex(view.get_model()->index(0, 0));
    drc_service_clear_calls();
    box->click();
    box->click();
    EXPECT_EQ(drc_calls("set_property"), (QStringList{"set_property rec:flag " + drc_path("flag") + " true",
                                                      "set_property rec:flag " + drc_path("flag") + " false"}));
    // A check box has no moment of leaving, so each click counts as a finished edit and looks up
    // the other records. The test sets up no handler for a modal dialog and relies on these
    // lookups opening none.
    EXPECT_EQ(drc_calls("get_bulk_edit_rules_by_parameter").size(), 2);

    for (Qt::Key key : {Qt::Key_Return, Qt::Key_Enter}) {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
        // Qt passes a key press that a widget does not accept on to its parent, and a dialog takes
        // Return or Enter as a click on its default button. The view must accept both keys, or
        // confirming a value would close the dialog.
        QApplication::sendEvent(&view, &press);
        EXPECT_TRUE(press.isAccepted());
    }
    EXPECT_EQ(accepted.count(), 0);
    EXPECT_TRUE(dialog.isVisible());
}

// ---------------------------------------------------------------- bulk update

namespace {

// Records of one rule in three rule sets and of another rule in one, all of
// identifier "ID".
void add_bulk_records() {
    // Two more rule sets besides the sample's, one of them for another application. That gives the
    // lookup something to leave out.
    drc_service_add_rule_set("sets:map_kacv", "velmora");
    drc_service_add_rule_set("sets:fit_other", "other");
    drc_service_add_rule("rules:G", {{"name", "GROUPED"}, {"severity", "low"}});
    drc_service_add_rule("rules:S", {{"name", "SINGLE"}, {"severity", "high"}});
    // The tuples hold id, rule set and rule. All five records are added with "velmora", b:5 too,
    // so it is the rule set that keeps b:5 out of a search for that application.
    for (auto const& [id, set, rule] : {std::tuple{"b:1", "sets:final_kacv", "rules:G"},
                                        {"b:2", "sets:plan_kacv", "rules:G"},
                                        {"b:3", "sets:map_kacv", "rules:G"},
                                        {"b:4", "sets:plan_kacv", "rules:S"},
                                        {"b:5", "sets:fit_other", "rules:S"}})
        drc_service_add_rule_record(id, set, "velmora", "bulk",
                                    {{"rule", rule}, {"identifier", "ID"}, {"severity", "low"}, {drc_path("n"), 1}});
}

// The top-level texts of a column, in the order of `model` (the view sorts its own).
QStringList top_level(QAbstractItemModel const* model, int column = 0) {
    QStringList texts;
    for (int row = 0; row < model->rowCount(); ++row) texts.append(model->index(row, column).data().toString());
    return texts;
}

}  // namespace

// Two parts: which pattern the applications turn into, and how the records found are grouped by
// rule.
TEST_F(MdbDaDrcDlg, BulkTreeLooksTheRecordsUpInTheApplicationsRuleSets) {
    struct CASE {
        QStringList apps;
        QString pattern;
    } const cases[] = {
        {{"velmora"}, "*kacv"},      {{"other"}, "*other"},     {{}, "*"},
        {{"velmora", "other"}, "*"}, {{"Velmora"}, "*Velmora"},
    };
    // The application "velmora" has a suffix of its own, any other single one is used as it is,
    // and none or several widen the search to "*". The comparison is case-sensitive: "Velmora"
    // gives "*Velmora", not "*kacv".
    for (auto const& c : cases) {
        drc_service_clear_calls();
        MDB_DA_BULK_UPDATE_RULES_TREEVIEW view;
        view.populate_rules({DA::DRC_OBJECT_ID("rec:final:1")}, drc_path("max_fanout"), DA::DRC_OBJECT_ID(), c.apps);
        EXPECT_EQ(drc_calls("get_objects 8"), QStringList{"get_objects 8 " + c.pattern + "  "})
            << c.pattern.toStdString();
    }

    add_bulk_records();
    MDB_DA_BULK_UPDATE_RULES_TREEVIEW view;
    // b:1 leads to every record sharing its identifier "ID", also those of another rule, so b:4
    // appears without being handed in.
    QList<DA::DRC_OBJECT_ID> const handed{DA::DRC_OBJECT_ID("b:1"), DA::DRC_OBJECT_ID("rec:final:3")};
    view.populate_rules(handed, drc_path("n"), DA::DRC_OBJECT_ID("b:2"), {"velmora"});
    // b:2 is the edited record; b:5 lies in another application's rule set;
    // rec:final:3 has an identifier no other record shares.
    // The group is made when the second record comes and goes to the end.
    QStandardItemModel const* const model = view.get_model();
    // SINGLE comes first because b:4 is met before b:3. Until then b:1 stands alone; b:3 turns it
    // into a group, which is appended behind SINGLE. RES-50101 belongs to the second record handed
    // in and follows.
    EXPECT_EQ(top_level(model), (QStringList{"SINGLE", "GROUPED", "RES-50101"}));
    // The group reads "Multiple Values" although both its records hold 1, so the text says nothing
    // about whether the values differ. The last row is empty as its record has no parameter of
    // this path.
    EXPECT_EQ(top_level(model, 2), (QStringList{"1", "Multiple Values", ""}));
    EXPECT_EQ(top_level(model, 6), (QStringList{"plan_kacv", "final_kacv, map_kacv", "final_kacv"}));
    // SINGLE reads "Low" from its record, although its rule is "high".
    EXPECT_EQ(top_level(model, 3), (QStringList{"Low", "Low", "High"}));
    QModelIndex const group = model->index(1, 0);
    ASSERT_EQ(model->rowCount(group), 2);
    // Members carry their record's id in the user role, while the group row has none. An id is
    // therefore what tells a row that can be written from a heading.
    EXPECT_EQ(model->index(0, 0, group).data(Qt::UserRole).toString(), "b:1");
    EXPECT_EQ(model->index(1, 0, group).data(Qt::UserRole).toString(), "b:3");
    EXPECT_EQ(group.data(Qt::CheckStateRole).toInt(), Qt::Unchecked);
    EXPECT_EQ(group.data(Qt::UserRole), QVariant());

    // A third record joins the group as its last member.
    MDB_DA_BULK_UPDATE_RULES_TREEVIEW three;
    // With an empty id there is no edited record to leave out, so b:2 is listed too and the group
    // has three members.
    three.populate_rules({DA::DRC_OBJECT_ID("b:1")}, drc_path("n"), DA::DRC_OBJECT_ID(), {"velmora"});
    QModelIndex const all = three.get_model()->index(0, 0);
    EXPECT_EQ(three.get_model()->rowCount(all), 3);
    EXPECT_EQ(three.get_model()->index(2, 0, all).data(Qt::UserRole).toString(), "b:3");
}

TEST_F(MdbDaDrcDlg, BulkTreeChecksFollowTheGroupAndOkWritesCheckedRecordsOnly) {
    add_bulk_records();
    MDB_DA_BULK_UPDATE_RULES_TREEVIEW view;
    view.populate_rules({DA::DRC_OBJECT_ID("b:1")}, drc_path("n"), DA::DRC_OBJECT_ID(), {"velmora"});
    // Here b:2 is not left out, so the group already forms at the second record, before SINGLE is
    // added. It is in row 0 and SINGLE in row 1.
    QStandardItem* const group = view.get_model()->item(0, 0);
    // Sets the state as a click on the box would and then tells the view, which carries it between
    // group and members. Setting the state alone, as further down, is the way to change one item
    // by itself.
    auto click = [&](QStandardItem* item, Qt::CheckState state) {
        item->setCheckState(state);
        view.is_clicked(view.get_proxy()->mapFromSource(item->index()));
    };
    click(group->child(0), Qt::Checked);
    // One of three members is checked, so the group is partial; it becomes checked with the third
    // and unchecked when the last one is cleared.
    EXPECT_EQ(group->checkState(), Qt::PartiallyChecked);
    click(group->child(1), Qt::Checked);
    click(group->child(2), Qt::Checked);
    EXPECT_EQ(group->checkState(), Qt::Checked);
    for (int i = 0; i < 3; ++i) click(group->child(i), Qt::Unchecked);
    EXPECT_EQ(group->checkState(), Qt::Unchecked);
    // The other direction: a click on the group sets its members, here the last one as well.
    click(group, Qt::Checked);
    EXPECT_EQ(group->child(2)->checkState(), Qt::Checked);

    // The Stage filter keeps the group by one member and shows only that one;
    // select all reaches the hidden members too, OK writes the visible rows' checked members.
    click(group, Qt::Unchecked);
    // Column 6 is Stage. Case is ignored, so "^MAP" matches "map_kacv", the stage of b:3 alone.
    view.setup_filter("^MAP", 6);  // the group's own "final_kacv, plan_kacv, map_kacv" does not match
    ASSERT_EQ(view.model()->rowCount(), 1);
    EXPECT_EQ(view.model()->rowCount(view.model()->index(0, 0)), 1);
    // Of the three members one is visible, yet all are checked because their group is. SINGLE, a
    // hidden top-level row, is left as it was.
    view.select_deselect_all_rules(true);
    EXPECT_EQ(group->child(0)->checkState(), Qt::Checked);
    EXPECT_EQ(view.get_model()->item(1, 0)->checkState(), Qt::Unchecked);  // SINGLE, filtered out
    // Checks the hidden SINGLE and unchecks b:2, so that the write below has one record to skip
    // for each reason: a hidden top-level row, and a member without a check.
    view.get_model()->item(1, 0)->setCheckState(Qt::Checked);
    group->child(1)->setCheckState(Qt::Unchecked);
    drc_service_clear_calls();
    view.update_parameters(drc_path("n"), 7);
    // b:1 is written although the filter hides it, since its group row is visible and it is
    // checked. What counts is the visibility of the top-level row, not that of the member.
    EXPECT_EQ(drc_calls("set_property"),
              (QStringList{"set_property b:1 " + drc_path("n") + " 7", "set_property b:3 " + drc_path("n") + " 7"}));
    // A pattern hides every group whose "Multiple Values" does not match.
    view.setup_filter("1", 2);
    EXPECT_EQ(top_level(view.model()), QStringList{"SINGLE"});
    view.setup_filter("m*v", 2);
    EXPECT_EQ(top_level(view.model()), QStringList{"GROUPED"});
    view.reset_filter();
    EXPECT_EQ(view.model()->rowCount(), 2);
}

TEST_F(MdbDaDrcDlg, BulkDialogNamesTheParameterAndWritesOnlyOnOk) {
    add_bulk_records();
    // The name is the part of the path after the first colon, up to the next one:
    // "check_operation_parameters:n:extra" gives "n". A path without a colon gives an empty name,
    // hence "()" and "( = 3)".
    struct CASE {
        QString path;
        QVariant value;
        QString title, instruction;
    } const cases[] = {
        {"check_operation_parameters:n:extra", true, "Design Assistant Rule Settings - Bulk Updates Parameter (n)",
         "Choose the rules where the parameter value will be copied (n = true)."},
        {"check_operation_parameters:n", 0.25, "Design Assistant Rule Settings - Bulk Updates Parameter (n)",
         "Choose the rules where the parameter value will be copied (n = 0.25)."},
        {"n", 3, "Design Assistant Rule Settings - Bulk Updates Parameter ()",
         "Choose the rules where the parameter value will be copied ( = 3)."},
    };
    for (auto const& c : cases) {
        MDB_DA_BULK_UPDATE_PARAMETERS_DLG dialog(DA::DRC_OBJECT_ID(), c.path, c.value, {DA::DRC_OBJECT_ID("b:1")},
                                                 {"velmora"}, nullptr);
        EXPECT_EQ(dialog.windowTitle(), c.title);
        EXPECT_EQ(dialog.get_ui().m_instruction_label->text(), c.instruction);
    }

    MDB_DA_BULK_UPDATE_PARAMETERS_DLG dialog(DA::DRC_OBJECT_ID("b:2"), drc_path("n"), 9, {DA::DRC_OBJECT_ID("b:1")},
                                             {"velmora"}, nullptr);
    auto& ui = dialog.get_ui();
    // b:2 is the edited record and is left out. The group of b:1 and b:3 and the row SINGLE
    // remain, the two rows counted below.
    EXPECT_FALSE(dialog.bulk_update_treeview_is_empty());
    QStringList titles;
    for (int i = 0; i < ui.m_filter_cbox->count(); ++i) titles.append(ui.m_filter_cbox->itemText(i));
    EXPECT_EQ(titles, (QStringList{"Name", "Description", "Parameter", "Severity", "Category", "Tags", "Stage"}));
    // The filter works while typing, on Name as the first column: "sin" leaves SINGLE.
    QTest::keyClicks(ui.m_filter_line_edit, "sin");
    EXPECT_EQ(ui.m_bulk_updates_rules_treeview->model()->rowCount(), 1);
    // Choosing another column clears the text and with it the filter, so a pattern meant for names
    // is not applied to stages.
    ui.m_filter_cbox->setCurrentIndex(6);
    EXPECT_EQ(ui.m_filter_line_edit->text(), "");
    EXPECT_EQ(ui.m_bulk_updates_rules_treeview->model()->rowCount(), 2);
    EXPECT_EQ(dialog.get_filter_column(), 6);

    // Closing the window with rows checked writes nothing; OK with none checked writes nothing and accepts.
    ui.m_select_all->click();
    drc_service_clear_calls();
    QCloseEvent close;
    // Sent straight to the dialog, as the window's close button would cause. Records are checked
    // at this point, so a write on closing would show up in the calls.
    QApplication::sendEvent(&dialog, &close);
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    EXPECT_EQ(drc_calls("set_property"), QStringList());
    ui.m_deselect_all->click();
    // The result was Rejected just before, so Accepted here must come from this click.
    ui.m_buttonbox->button(QDialogButtonBox::Ok)->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(drc_calls("set_property"), QStringList());
}

// ---------------------------------------------------------------- settings dialog

TEST_F(MdbDaDrcDlg, StartsPopulatedWithTheStageTheOptionsAndTheCommand) {
    MDB_DA_DRC_DLG dialog(nullptr, "final", {"velmora"}, "/work/drc", "", "");
    auto& ui = dialog.get_ui();
    EXPECT_EQ(dialog.windowTitle(), "Report DRC");
    EXPECT_EQ(ui.m_snapshot_combobox->count(), 1);
    // The snapshot "final" is shown as "Finalize". It is the sole entry and the box is disabled,
    // so the stage is fixed by the caller.
    EXPECT_EQ(ui.m_snapshot_combobox->itemText(0), "Finalize");
    EXPECT_FALSE(ui.m_snapshot_combobox->isEnabled());
    EXPECT_TRUE(ui.m_option_push_button->isChecked());
    EXPECT_EQ(ui.m_option_push_button->toolTip(), "Hide Options");
    QStringList filters;
    for (int i = 0; i < ui.m_filter_cbox->count(); ++i) filters.append(ui.m_filter_cbox->itemText(i));
    // The same columns as in the bulk update except Stage, as all rules here belong to one
    // snapshot.
    EXPECT_EQ(filters, (QStringList{"Name", "Description", "Parameter", "Severity", "Category", "Tags"}));
    EXPECT_EQ(ui.m_filter_cbox->currentIndex(), 0);
    EXPECT_FALSE(ui.m_filter_edit->isHidden());
    EXPECT_TRUE(ui.m_rule_cbox->isHidden());
    EXPECT_EQ(ui.m_rules_treeview->get_model()->rowCount(), 3);
    EXPECT_EQ(ui.m_parameters_treeview->get_model()->rowCount(), 0);
    EXPECT_TRUE(ui.m_report_panel_enable->isChecked());
    EXPECT_TRUE(ui.m_report_panel_name->isEnabled());
    // The caller passed an empty panel name, and the dialog makes one from the snapshot. The empty
    // file name has no such default and leaves its option unchecked.
    EXPECT_EQ(ui.m_report_panel_name->text(), "Design Assistant (final)");
    EXPECT_FALSE(ui.m_output_file_enable->isChecked());
    EXPECT_FALSE(ui.m_output_file_name->isEnabled());
    // The settings end in "; ", so the run command follows directly. There is no -output_file, as
    // that option is off.
    EXPECT_EQ(
        command_of(dialog),
        s_sample_settings + "drc::run_checks -folder_path /work/drc -report_panel {Design Assistant (final)} -waiver");
    EXPECT_EQ(ui.m_tcl_command->toolTip().toStdString(), command_of(dialog));

    // Hiding the options.
    ui.m_option_push_button->click();
    EXPECT_TRUE(ui.m_options_groupbox->isHidden());
    EXPECT_EQ(ui.m_option_push_button->toolTip(), "Show More Options");

    // An empty snapshot leaves the rules and the command empty.
    MDB_DA_DRC_DLG empty(nullptr, "", {"velmora"}, "/work/drc", "", "");
    // No settings and no run command either: without a snapshot the text is empty, not a check
    // with default options.
    EXPECT_EQ(empty.get_ui().m_rules_treeview->get_model()->rowCount(), 0);
    EXPECT_EQ(command_of(empty), "");
}

TEST_F(MdbDaDrcDlg, CommandTakesTheOutputOptionsAsTheyAreSetAndQuotesWhatTclWouldRead) {
    // Panel and file go in braces where Tcl allows it. The unbalanced brace in "a}b" and the final
    // backslash in "c\" would break the closing brace, so these are escaped with backslashes. The
    // folder is braced when it needs it: "/work/drc" stays bare, the one with a blank and brackets
    // gets braces, and an empty one becomes {}. Names are trimmed, and a blank panel name drops
    // the option even when it is checked.
    struct CASE {
        QString folder, panel, file;
        bool panel_on;
        std::string tail;
    } const cases[] = {
        {"/work/drc", "My panel", "out.txt", true,
         "-folder_path /work/drc -report_panel {My panel} -output_file {out.txt} -waiver"},
        {"/work/drc", "  ", "", true, "-folder_path /work/drc -waiver"},
        {"/work/drc", "P", " rpt.txt ", false, "-folder_path /work/drc -output_file {rpt.txt} -waiver"},
        {"/my drc/[x]", "a}b", "c\\", true,
         "-folder_path {/my drc/[x]} -report_panel a\\}b -output_file c\\\\ -waiver"},
        {"", "P", "", true, "-folder_path {} -report_panel {P} -waiver"},
    };
    for (auto const& c : cases) {
        MDB_DA_DRC_DLG dialog(nullptr, "final", {"velmora"}, c.folder, c.panel, c.file);
        // Set after the dialog is built, so the case with false also tests that unchecking
        // rebuilds the command.
        dialog.get_ui().m_report_panel_enable->setChecked(c.panel_on);
        EXPECT_EQ(command_of(dialog), s_sample_settings + "drc::run_checks " + c.tail);
    }
    // Unchecking the output file takes it out at once.
    MDB_DA_DRC_DLG dialog(nullptr, "final", {"velmora"}, "/d", "", "f.txt");
    EXPECT_TRUE(dialog.get_ui().m_output_file_enable->isChecked());
    dialog.get_ui().m_output_file_enable->setChecked(false);
    EXPECT_EQ(command_of(dialog).find("-output_file"), std::string::npos);
    // The name survives being switched off and on. Editing it then updates the command at once,
    // without leaving the field.
    dialog.get_ui().m_output_file_enable->setChecked(true);
    dialog.get_ui().m_output_file_name->dir_line_edit->setText("g.txt");
    EXPECT_NE(command_of(dialog).find("-output_file {g.txt} -waiver"), std::string::npos);
}

TEST_F(MdbDaDrcDlg, ValueListsOfferTheColumnsValuesAndFilterTheRules) {
    MDB_DA_DRC_DLG dialog(nullptr, "final", {"velmora"}, "/d", "", "");
    auto& ui = dialog.get_ui();
    auto values = [&] {
        QStringList texts;
        // The choices are check boxes set as item widgets, so their texts have to be read from the
        // widgets, not from the items.
        for (int i = 0; i < dialog.get_rule_list_widget()->count(); ++i)
            texts.append(qobject_cast<QCheckBox*>(
                             dialog.get_rule_list_widget()->itemWidget(dialog.get_rule_list_widget()->item(i)))
                             ->text());
        return texts;
    };
    // Each column offers the values found in its rows, sorted. The column constants serve as
    // indexes of the filter box too, so the two orders have to agree.
    struct CASE {
        int column;
        QStringList values;
    } const cases[] = {
        {MDB_DA_DRC_RULES_SEVERITY, {"Critical", "High", "Medium"}},
        {MDB_DA_DRC_RULES_CATEGORY, {"Clock Domain Crossing", "Reset (async)", "Timing Closure"}},
        {MDB_DA_DRC_RULES_TAGS, {"clock", "reset", "timing"}},
    };
    for (auto const& c : cases) {
        ui.m_filter_cbox->setCurrentIndex(c.column);
        EXPECT_TRUE(ui.m_filter_edit->isHidden());
        EXPECT_FALSE(ui.m_rule_cbox->isHidden());
        EXPECT_EQ(values(), c.values) << c.column;
        EXPECT_EQ(dialog.get_filter_column(), c.column);
    }
    // Tags: checking two values filters and lists both.
    auto box = [&](int i) {
        return qobject_cast<QCheckBox*>(
            dialog.get_rule_list_widget()->itemWidget(dialog.get_rule_list_widget()->item(i)));
    };
    // The loop above ended on Tags, so boxes 0 and 1 are "clock" and "reset".
    box(0)->setChecked(true);
    box(1)->setChecked(true);
    // Each checked value adds itself and "; ", so the text ends in a separator. Code that splits
    // it has to expect an empty last part.
    EXPECT_EQ(dialog.get_rule_line_edit()->text(), "clock; reset; ");
    EXPECT_EQ(ui.m_rules_treeview->model()->rowCount(), 2);
    box(0)->setChecked(false);
    box(1)->setChecked(false);
    EXPECT_EQ(dialog.get_rule_line_edit()->text(), "");
    // With nothing checked all three rules show again: an empty choice means no filter, not that
    // no rule matches.
    EXPECT_EQ(ui.m_rules_treeview->model()->rowCount(), 3);
    // Back to a text column: the text field shows again.
    ui.m_filter_cbox->setCurrentIndex(0);
    EXPECT_FALSE(ui.m_filter_edit->isHidden());
    EXPECT_TRUE(ui.m_rule_cbox->isHidden());

    // An empty cell contributes an empty value.
    drc_service_add_rule_record("rec:final:5", "sets:final_kacv", "velmora", "final", {{"rule", "rules:RES-50101"}});
    // A new dialog, because the first one was filled before the record was added.
    MDB_DA_DRC_DLG more(nullptr, "final", {"velmora"}, "/d", "", "");
    more.get_ui().m_filter_cbox->setCurrentIndex(MDB_DA_DRC_RULES_SEVERITY);
    QStringList texts;
    for (int i = 0; i < more.get_rule_list_widget()->count(); ++i)
        texts.append(more.get_rule_list_widget()->item(i)->data(Qt::UserRole).toString());
    EXPECT_EQ(texts, (QStringList{"", "Critical", "High", "Medium"}));
}

TEST_F(MdbDaDrcDlg, ParameterEditsAndResetKeepTheFilter) {
    MDB_DA_DRC_DLG dialog(nullptr, "final", {"velmora"}, "/d", "", "");
    auto& ui = dialog.get_ui();
    dialog.show();
    // "cdc" matches "CDC-50001" regardless of case and leaves one rule. It is row 0 of the source
    // model, so it can still be selected under the filter.
    ui.m_filter_edit->setText("cdc");
    ASSERT_EQ(ui.m_rules_treeview->model()->rowCount(), 1);
    select_rule(dialog, 0);
    EXPECT_EQ(ui.m_parameters_label->text(), "Parameters for rule CDC-50001:");
    MDB_DA_DRC_PARAMETERS_TREEVIEW& view = *ui.m_parameters_treeview;
    view.setCurrentIndex(view.get_model()->index(1, 0));
    auto* const ratio = qobject_cast<QDoubleSpinBox*>(view.indexWidget(view.get_model()->index(1, 1)));
    ASSERT_NE(ratio, nullptr);
    // A change from code writes the value like typing does. No editingFinished follows, so no bulk
    // update opens.
    ratio->setValue(0.25);
    // The edit refreshes the rules and the command; the filter text, its column and the one
    // visible row must come through that unchanged.
    EXPECT_EQ(ui.m_filter_edit->text(), "cdc");
    EXPECT_EQ(ui.m_filter_cbox->currentIndex(), 0);
    EXPECT_EQ(ui.m_rules_treeview->model()->rowCount(), 1);
    EXPECT_NE(command_of(dialog).find("check_operation_parameters:ratio -value {0.25}"), std::string::npos);

    // Reset: the defaults, the filter kept, the parameters emptied, the label kept.
    ui.m_reset->click();
    EXPECT_EQ(ui.m_filter_edit->text(), "cdc");
    EXPECT_EQ(ui.m_rules_treeview->model()->rowCount(), 1);
    // Reset rebuilds the rules and the selection is lost, so the parameters view empties. The
    // label still names the last rule.
    EXPECT_EQ(view.get_model()->rowCount(), 0);
    EXPECT_EQ(ui.m_parameters_label->text(), "Parameters for rule CDC-50001:");
    // 0.5 is the rule's default, neither the 0.25 just set nor the sample's 0.1.
    EXPECT_NE(command_of(dialog).find("check_operation_parameters:ratio -value {0.5}"), std::string::npos);
}

TEST_F(MdbDaDrcDlg, EntrySavesAndReturnsTheCommandOnOkAndDropsTheEditsOnCancel) {
    // The entry is looked up by its name and cast to DRC_ENTRY. The compiler can't compare the two
    // signatures, so the alias has to be kept in step with the function by hand.
    auto const entry = mdb_test_entry<DRC_ENTRY>("mdb_dyn_da_drc_dlg");
    ASSERT_NE(entry, nullptr);
    // The cases are OK with the command as built, OK with a command typed over it, and Cancel. A
    // typed command is returned as it stands, and the settings are saved all the same.
    struct CASE {
        bool ok;
        QString typed;
        std::string result;
        QStringList calls;
    } const cases[] = {
        {true,
         "",
         s_sample_settings + "drc::run_checks -folder_path /d -report_panel {Design Assistant (final)} -waiver",
         {"save_settings   false false"}},
        {true, "drc::run_checks -folder_path /x", "drc::run_checks -folder_path /x", {"save_settings   false false"}},
        {false, "", "untouched", {"reset_rule_set", "reset_result_set", "reset_repository"}},
    };
    for (auto const& c : cases) {
        // The service is rebuilt for each case. Otherwise the settings saved by one OK would be
        // the starting point of the next case, and Cancel would have nothing to show.
        drc_build_sample_service();
        // Registered before the entry is called, since the entry runs the dialog modally and
        // returns once it is closed.
        mdb_when_modal([&](QDialog* modal) {
            auto* const dialog = qobject_cast<MDB_DA_DRC_DLG*>(modal);
            ASSERT_NE(dialog, nullptr);
            // Off and then on leaves every rule enabled, which differs from the sample, where the
            // second and third are off. That makes the edits visible in the command and in the
            // saved settings.
            dialog->get_ui().m_rules_treeview->select_deselect_all_rules(false);
            dialog->get_ui().m_rules_treeview->select_deselect_all_rules(true);
            // Typed after the edits, because each edit rebuilds the command and would overwrite
            // the text.
            if (!c.typed.isEmpty()) dialog->get_ui().m_tcl_command->setText(c.typed);
            (c.ok ? dialog->get_ui().m_run : dialog->get_ui().m_cancel)->click();
        });
        // A value the dialog would not produce. Finding it again after Cancel shows that the
        // caller's string was not written.
        std::string command = "untouched";
        entry(nullptr, "final", {"velmora"}, "/d", "", "", command);
        QStringList kept;
        // Filling the dialog and toggling the rules log calls too. Those that save or reset are
        // kept, in their order, which matters for the three resets on Cancel.
        for (QString const& call : drc_service_calls())
            if (call.startsWith("save") || call.startsWith("reset")) kept.append(call);
        EXPECT_EQ(kept, c.calls);
        if (c.ok && c.typed.isEmpty()) {
            std::string expected = c.result;
            // Turns the sample's settings into those with all rules enabled: "-value false" is 12
            // characters long and occurs for the second and third record. The replacement does not
            // contain the searched text, so the loop moves on and ends.
            for (size_t at = 0; (at = expected.find("-value false", at)) != std::string::npos;)
                expected.replace(at, 12, "-value true");
            EXPECT_EQ(command, expected);
        } else {
            EXPECT_EQ(command, c.result);
        }
        // OK kept the edits (all enabled); Cancel dropped them.
        EXPECT_EQ(drc_service_saved_property("rec:final:3", "enable"), QVariant(c.ok));
    }
}
