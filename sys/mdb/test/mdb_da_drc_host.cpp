// The shell's side of the design-rule-check settings dialog: builds a sample
// design-rule-check service whose values hold what Tcl reads specially
// (braces, a trailing backslash, ": ", "; " and a line break, reals of many
// digits), loads libproject_ui by name, runs mdb_dyn_da_drc_dlg offscreen
// and presses OK.
//
//     mdb_da_drc_host <command file> <expected file>
//
// Writes the returned command to the first file, and to the second a Tcl
// list of what applying it must set: "set_property <record> <name> <value>"
// for each value the service holds that the command carries, then
// "run_checks <folder> <panel> <file>". Exit 0 when the entry returned a
// command, 2 on a usage error, 1 otherwise.
#include "platform/shell/da_drc_service.h"
#include "platform/tcl/atcl.h"
#include "platform/thr/thr.h"

#include <QApplication>
#include <QDialog>
#include <QLocale>
#include <QPushButton>
#include <QTimer>

#include <fstream>
#include <iostream>
#include <string>

namespace {

using DRC_ENTRY = void (*)(QWidget*, QString const&, QStringList const&, QString const&, QString const&, QString const&,
                           std::string&);

const QString s_folder = "/tmp/drc out [1]";
const QString s_panel = "Panel {x";
const QString s_file = "out file.txt";

struct PARAMETER {
    const char* name;
    QVariant value;
};

// The values as the command writes them back.
QString value_text(QVariant const& value) {
    if (value.userType() == QMetaType::Bool) return value.toBool() ? "True" : "False";
    if (value.userType() == QMetaType::Double)
        return QString::number(value.toDouble(), 'g', QLocale::FloatingPointShortest);
    return value.toString();
}

void build_service(Tcl_Obj* expected) {
    drc_service_clear();
    flow_set_stage_of_snapshot("final", "Finalize");
    drc_service_add_rule_set("sets:final_kacv", "velmora");
    PARAMETER const parameters[] = {
        {"braces", QString("{a} b}")},
        {"backslash", QString("C:\\work\\")},
        {"colon", QString("mode: fast")},
        {"entries", QString("one; \ntwo")},
        {"brackets", QString("[exit 1] $x \"q\"")},
        {"real", 1234.567},
        {"big", 999999.999},
        {"flag", true},
        {"count", 42},
    };
    int n = 0;
    for (PARAMETER const& parameter : parameters) {
        QString const rule = QString("rules:R%1").arg(n);
        QString const record = QString("rec:final:%1").arg(n);
        QString const severity = n % 2 == 0 ? "high" : "critical";
        drc_service_add_rule(rule, {{"name", QString("R%1").arg(n)}, {"severity", "high"}});
        QString const path = QString("check_operation_parameters:") + parameter.name;
        drc_service_add_rule_record(record, "sets:final_kacv", "velmora", "final",
                                    {{"rule", rule},
                                     {"enable", n % 3 != 0},
                                     {"severity", severity},
                                     {"check_operation_parameters", QStringList{parameter.name}},
                                     {path, parameter.value},
                                     {path + ":is_user", true}});
        auto expect = [&](QString const& name, QString const& value) {
            Tcl_Obj* const call = Tcl_NewListObj(0, nullptr);
            for (QString const& word : {QString("set_property"), record, name, value})
                Tcl_ListObjAppendElement(nullptr, call, Tcl_NewStringObj(word.toUtf8().constData(), -1));
            Tcl_ListObjAppendElement(nullptr, expected, call);
        };
        expect("enable", n % 3 != 0 ? "true" : "false");
        if (severity != "high") expect("severity", severity);
        expect(path, value_text(parameter.value));
        ++n;
    }
    Tcl_Obj* const run = Tcl_NewListObj(0, nullptr);
    for (QString const& word : {QString("run_checks"), s_folder, s_panel, s_file})
        Tcl_ListObjAppendElement(nullptr, run, Tcl_NewStringObj(word.toUtf8().constData(), -1));
    Tcl_ListObjAppendElement(nullptr, expected, run);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: mdb_da_drc_host <command file> <expected file>\n";
        return 2;
    }
    QApplication app(argc, argv);
    Tcl_Interp* const interp = atcl_create_interpreter();
    if (atcl_tcl_eval(interp, "package provide drc 1.0", true) != TCL_OK) return 1;
    Tcl_Obj* const expected = Tcl_NewListObj(0, nullptr);
    Tcl_IncrRefCount(expected);
    build_service(expected);

    THR_DRL_LIBRARY* const library = thr_drl_load("project_ui");
    if (library == nullptr) {
        std::cerr << thr_drl_get_error() << "\n";
        return 2;
    }
    auto const entry = reinterpret_cast<DRC_ENTRY>(thr_drl_find_function(library, "mdb_dyn_da_drc_dlg"));
    if (entry == nullptr) {
        std::cerr << thr_drl_get_error() << "\n";
        return 2;
    }
    QTimer press;
    press.setInterval(10);
    QObject::connect(&press, &QTimer::timeout, [&press] {
        auto* const dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (dialog == nullptr) return;
        press.stop();
        if (auto* const ok = dialog->findChild<QPushButton*>("m_run")) ok->click();
        if (dialog->isVisible()) dialog->reject();
    });
    press.start();
    std::string command;
    entry(nullptr, "final", {"velmora"}, s_folder, s_panel, s_file, command);
    std::cout << command << "\n";
    std::ofstream(argv[1], std::ios::binary) << command;
    std::ofstream(argv[2], std::ios::binary) << Tcl_GetString(expected);
    Tcl_DecrRefCount(expected);
    thr_drl_unload(library);
    atcl_delete_interpreter(interp);
    return command.empty() ? 1 : 0;
}
