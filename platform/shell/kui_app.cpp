// The shell's application, main frame, flow runner and project UI manager
// (see kui_app.h).
#include "platform/shell/kui_app.h"

#include "platform/shell/afcq_actions.h"
#include "platform/shell/afcq_widgets.h"

#include <QAction>
#include <QLabel>
#include <QMdiArea>

#include "platform/acf/acf_manager.h"
#include "platform/genv/gen_env.h"
#include "platform/mem/mem_initializer.h"
#include "platform/thr/thr.h"
#include "platform/shell/afcq_widgets.h"

#include <QFileInfo>

#include <algorithm>
#include <atomic>

namespace {

MEM_INITIALIZER s_mem_initializer("SHELL");

std::atomic<bool> s_app_available{true};
std::atomic<bool> s_flow_engine_answer{true};
std::atomic<bool> s_flow_engine_runs_commands{false};
KUI_MAIN_FRAME_WND* s_main_frame = nullptr;

const char* kui_flag(bool flag) { return flag ? "1" : "0"; }

std::string kui_flow_request(QString const& flow, QString const& definition, QStringList const& names,
                             QStringList const& values, bool flag) {
    std::string request = flow.toStdString() + " " + definition.toStdString();
    for (int i = 0; i < names.size(); ++i)
        request += " " + names[i].toStdString() + "=" + (i < values.size() ? values[i].toStdString() : "");
    return request + " " + kui_flag(flag);
}

}  // namespace

void KUI_APP::start_flow(int flow, QString const& argument, bool flag1, bool flag2, bool flag3) {
    kui_record_request("app_start_flow " + std::to_string(flow) + " " + argument.toStdString() + " " + kui_flag(flag1) +
                       " " + kui_flag(flag2) + " " + kui_flag(flag3));
}

KUI_PRJ_UI_MGR* KUI_APP::get_prj_ui_mgr() { return KUI_PRJ_UI_MGR::get_prj_ui_mgr(); }

KUI_APP* kui_get_app() {
    static KUI_APP s_app;
    return s_app_available.load() ? &s_app : nullptr;
}

void kui_set_app_available(bool available) { s_app_available.store(available); }

void kui_set_flow_engine_runs_commands(bool on) { s_flow_engine_runs_commands.store(on); }

bool KUI_PROCESSING_MENU::run_flow_engine(QString const&, QString const& flow, QString const& definition,
                                          QString const&, QStringList const& names, QStringList const& values,
                                          bool flag) {
    kui_record_request("run_flow_engine " + kui_flow_request(flow, definition, names, values, flag));
    if (!s_flow_engine_runs_commands.load()) return s_flow_engine_answer.load();
    int const at = names.indexOf("parameters:flow_command");
    if (at < 0 || at >= values.size()) return false;
    std::string line = values[at].toLocal8Bit().toStdString();
    std::string const program = "velmora_sh";
    if (line.rfind(program, 0) == 0) {
        std::string const path = gen_get_module_path() + program;
        bool const plain = path.find_first_of(" \t\"\\") == std::string::npos;
        line = (plain ? path : "\"" + path + "\"") + line.substr(program.size());
    }
    return thr_run(line.c_str()) == 0;
}

void KUI_PROCESSING_MENU::emit_run_flow_engine_signal(QString const&, QString const& flow, QString const& definition,
                                                      QString const&, QStringList const& names,
                                                      QStringList const& values, bool flag) {
    kui_record_request("emit_run_flow_engine " + kui_flow_request(flow, definition, names, values, flag));
}

void kui_set_flow_engine_answer(bool answer) { s_flow_engine_answer.store(answer); }

KUI_MAIN_FRAME_WND::KUI_MAIN_FRAME_WND(QString const& file_name, QWidget* parent)
    : QMainWindow(parent),
      KUI_FRAME_WND(file_name),
      m_generate_simulator_script_action(new QAction("Generate Simulator Setup Script for IP...", this)) {
    setWindowTitle(file_name);
    connect(m_generate_simulator_script_action, &QAction::triggered, this,
            [] { kui_record_request("generate_simulator_script"); });
}

KUI_MAIN_FRAME_WND::~KUI_MAIN_FRAME_WND() {
    if (s_main_frame == this) s_main_frame = nullptr;
}

void KUI_MAIN_FRAME_WND::add_tool_bar(AFCQ_TOOL_BAR* bar) {
    if (bar == nullptr || std::find(m_bars.begin(), m_bars.end(), bar) != m_bars.end()) return;
    addToolBar(bar);
    m_bars.push_back(bar);
}

AFCQ_TOOL_BAR* KUI_MAIN_FRAME_WND::create_toolbar(QString const& name, QStringList const& action_names) {
    auto* const bar = new AFCQ_TOOL_BAR(name, this);
    for (QString const& action_name : action_names) {
        int const value = afcq_get_action_enum(action_name);
        if (value == AFCQ_SEPARATOR_ACTION_ENUM) {
            bar->addSeparator();
            continue;
        }
        QString const tip = afcq_get_statustip(value);
        for (QAction* const action : findChildren<QAction*>())
            if (!tip.isEmpty() && action->statusTip() == tip) {
                bar->addAction(action);
                break;
            }
    }
    return bar;
}

void KUI_MAIN_FRAME_WND::insert_widget_action(int value, AFCQ_TOOL_BAR* bar) {
    kui_record_request("insert_widget_action " + std::to_string(value) + " " +
                       (bar != nullptr ? bar->windowTitle().toStdString() : ""));
    if (bar != nullptr) bar->addWidget(new QLabel(afcq_get_menu_text(value)));
}

QMdiArea* KUI_MAIN_FRAME_WND::get_mdi_area() const { return qobject_cast<QMdiArea*>(centralWidget()); }

void KUI_MAIN_FRAME_WND::remove_tool_bar(AFCQ_TOOL_BAR* bar) {
    auto const it = std::find(m_bars.begin(), m_bars.end(), bar);
    if (it == m_bars.end()) return;
    m_bars.erase(it);
    removeToolBar(bar);
    delete bar;
}

KUI_MAIN_FRAME_WND* kui_get_main_frame_wnd() { return s_main_frame; }
void kui_set_main_frame_wnd(KUI_MAIN_FRAME_WND* frame) { s_main_frame = frame; }

KUI_PRJ_UI_MGR* KUI_PRJ_UI_MGR::get_prj_ui_mgr() {
    static KUI_PRJ_UI_MGR s_manager;
    return &s_manager;
}

bool KUI_PRJ_UI_MGR::project_is_open() const {
    ACF_REVISION_MANAGER const* acf = ACF_MANAGER::get_acf_manager();
    return acf != nullptr && acf->is_project_open();
}

QString KUI_PRJ_UI_MGR::get_project_name() const {
    return project_is_open() ? QString::fromStdString(ACF_MANAGER::get_acf_manager()->get_project_name()) : QString();
}

QString KUI_PRJ_UI_MGR::get_current_revision() const {
    return project_is_open() ? QString::fromStdString(ACF_MANAGER::get_acf_manager()->get_active_revision_name())
                             : QString();
}

QString KUI_PRJ_UI_MGR::get_project_dir() const {
    return project_is_open() ? QString::fromStdString(ACF_MANAGER::get_acf_manager()->get_project_path()) : QString();
}

void KUI_PRJ_UI_MGR::start_new_project() { kui_record_request("new_project"); }

void KUI_PRJ_UI_MGR::close_project() {
    kui_record_request("close_project");
    if (ACF_REVISION_MANAGER* acf = ACF_MANAGER::get_acf_manager()) acf->close_project();
}

bool KUI_PRJ_UI_MGR::open_project(QString const& project_file, QString const& revision, QString const&) {
    kui_record_request("open_project " + project_file.toStdString() + " " + revision.toStdString());
    ACF_REVISION_MANAGER* acf = ACF_MANAGER::get_acf_manager();
    if (acf == nullptr) return false;
    QFileInfo const file(project_file);
    return acf->open_project(file.path().toStdString(), file.completeBaseName().toStdString(), revision.toStdString(),
                             false, true, true, true, true, true);
}

namespace {
std::atomic<bool> s_regtest_mode{false};
}  // namespace

bool tst_is_regtest_mode() { return s_regtest_mode.load(); }

void tst_set_regtest_mode_for_test(bool on) { s_regtest_mode.store(on); }
