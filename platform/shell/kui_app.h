// The graphical shell's application, main frame, flow runner and project UI
// manager, as the dialogs of the project plug-in use them.
//
// There is no shell behind them here: each request is recorded, in order,
// with the frame manager's (kui_recorded_requests, kui_frame.h), and
// answered as the test said.
//
// - kui_get_app(): the application (null after kui_set_app_available(false));
//   KUI_APP::start_flow records "app_start_flow <flow> <argument> <flags>" and
//   returns at once.
// - kui_get_main_frame_wnd(): the main frame the host registered
//   (kui_set_main_frame_wnd), or null. It is a QMainWindow with the frame
//   window's file name and start_flow, tool bars and a processing menu.
// - KUI_PROCESSING_MENU::run_flow_engine records "run_flow_engine <flow>
//   <definition> <name>=<value>... <flag>" and answers what
//   kui_set_flow_engine_answer set (true by default);
//   emit_run_flow_engine_signal records "emit_run_flow_engine ..." and
//   returns at once.
// - KUI_PRJ_UI_MGR answers from the project manager (platform/acf) and
//   records its close and open operations ("close_project",
//   "open_project <file> <revision>"), which also close and open the project
//   in the project manager.
//
// GUI thread only.
#pragma once

#include "platform/shell/kui_frame.h"

#include <QMainWindow>
#include <QMap>
#include <QSet>
#include <QString>
#include <QStringList>

#include <vector>

class AFCQ_TOOL_BAR;
class KUI_PRJ_UI_MGR;

class KUI_APP {
  public:
    void start_flow(int flow, QString const& argument, bool flag1, bool flag2, bool flag3);
    KUI_PRJ_UI_MGR* get_prj_ui_mgr();
};

KUI_APP* kui_get_app();
// Test API: whether kui_get_app() answers the application.
void kui_set_app_available(bool available);

class KUI_PROCESSING_MENU {
  public:
    bool run_flow_engine(QString const& text1, QString const& flow, QString const& definition, QString const& text2,
                         QStringList const& names, QStringList const& values, bool flag);
    void emit_run_flow_engine_signal(QString const& text1, QString const& flow, QString const& definition,
                                     QString const& text2, QStringList const& names, QStringList const& values,
                                     bool flag);
};
// Test API: what run_flow_engine answers from now on.
void kui_set_flow_engine_answer(bool answer);
// Test API: when on, run_flow_engine also runs the value of
// "parameters:flow_command" as a command line (thr_run, in the current
// folder), its leading "velmora_sh" taken from the suite's executables'
// folder (gen_get_module_path), and answers whether it exited with 0.
void kui_set_flow_engine_runs_commands(bool on);

class KUI_MAIN_FRAME_WND : public QMainWindow, public KUI_FRAME_WND {
    Q_OBJECT

  public:
    explicit KUI_MAIN_FRAME_WND(QString const& file_name, QWidget* parent = nullptr);
    ~KUI_MAIN_FRAME_WND() override;

    // Adds a tool bar (the frame owns it).
    void add_tool_bar(AFCQ_TOOL_BAR* bar);
    void remove_tool_bar(AFCQ_TOOL_BAR* bar);
    std::vector<AFCQ_TOOL_BAR*> const& get_tool_bars() const { return m_bars; }
    KUI_PROCESSING_MENU* get_processing_menu() { return &m_processing; }

    // The stored value name of a tool bar's settings: "Toolbar <title>".
    QString get_toolbar_reg_text(QString const& title) const { return "Toolbar " + title; }
    // Makes a tool bar named `name` holding the actions named (the frame owns
    // it; the caller adds it).
    AFCQ_TOOL_BAR* create_toolbar(QString const& name, QStringList const& action_names);
    // The action names of a tool bar the frame defines itself, by title;
    // empty for any other.
    QStringList get_default_actions(QString const& title) const { return m_default_actions.value(title); }
    // The frame's action categories: category name to action names.
    QMap<QString, QStringList> const& get_action_categories() const { return m_categories; }
    // The actions the frame shows as widgets of its own, and the insertion of
    // such a widget into a tool bar (recorded "insert_widget_action <value> <bar>").
    QSet<int> const& get_widget_actions() const { return m_widget_actions; }
    void insert_widget_action(int value, AFCQ_TOOL_BAR* bar);
    // The frame's MDI area: its central widget when that is one, else null.
    class QMdiArea* get_mdi_area() const;
    // Test API: what the frame defines.
    void set_default_actions_for_test(QMap<QString, QStringList> defaults) { m_default_actions = std::move(defaults); }
    void set_action_categories_for_test(QMap<QString, QStringList> categories) { m_categories = std::move(categories); }
    void set_widget_actions_for_test(QSet<int> values) { m_widget_actions = std::move(values); }
    // Whether the frame is ready for queries of the design database (true
    // unless a test said otherwise).
    bool is_ready() const { return m_ready; }
    void set_ready_for_test(bool ready) { m_ready = ready; }
    // The action that generates the combined simulation script for the
    // project's IP (owned by the frame; triggering it is recorded,
    // "generate_simulator_script").
    QAction* get_generate_simulator_script_action() const { return m_generate_simulator_script_action; }

  private:
    std::vector<AFCQ_TOOL_BAR*> m_bars;
    QMap<QString, QStringList> m_default_actions;
    QMap<QString, QStringList> m_categories;
    QSet<int> m_widget_actions;
    KUI_PROCESSING_MENU m_processing;
    bool m_ready = true;
    QAction* m_generate_simulator_script_action = nullptr;
};

KUI_MAIN_FRAME_WND* kui_get_main_frame_wnd();
// The host's main frame (null for none); the host keeps it alive meanwhile.
void kui_set_main_frame_wnd(KUI_MAIN_FRAME_WND* frame);

// Whether the shell runs in its regression-test mode (off unless a test
// switches it on).
bool tst_is_regtest_mode();
void tst_set_regtest_mode_for_test(bool on);

class KUI_PRJ_UI_MGR {
  public:
    static KUI_PRJ_UI_MGR* get_prj_ui_mgr();

    bool project_is_open() const;
    QString get_project_name() const;
    QString get_current_revision() const;
    QString get_project_dir() const;
    // Closes the open project (recorded).
    void close_project();
    // Starts the creation of a new project (recorded "new_project").
    void start_new_project();
    // Opens project file `project_file` ("<dir>/<name>.kpf") at `revision`
    // (recorded); true when the project manager opened it.
    bool open_project(QString const& project_file, QString const& revision, QString const& text);
};
