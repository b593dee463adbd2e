// A main frame window for the toolbar dialogs' tests: actions 1 to 6 of the
// shell's enumeration (action 5's text holds mnemonics), one action whose
// status tip names no value, the frame's own "File" toolbar (defaults 1, 2)
// and the custom toolbars "My Tools" (3, a separator, 4, the unknown one)
// and "Custom 1", stored as custom; action 4 is one the frame shows as a
// widget. The shell's settings go to a folder of the test's own.
#pragma once

#include "platform/fio/test/fio_temp_dir.h"
#include "platform/shell/afcq_actions.h"
#include "platform/shell/afcq_widgets.h"
#include "platform/shell/cfgq_registry_key.h"
#include "platform/shell/kui_app.h"

#include <QAction>

#include <map>
#include <memory>

class MDB_TOOLBAR_FIXTURE {
  public:
    MDB_TOOLBAR_FIXTURE() : m_settings("mdb_toolbar_settings") {
        cfgq_set_registry_folder(QString::fromStdString(m_settings.string()));
        for (int value = 1; value <= 6; ++value) {
            auto* const action = new QAction(QString("Action %1").arg(value), frame.get());
            action->setStatusTip(afcq_get_statustip(value));
            actions[value] = action;
        }
        actions[5]->setText("Save && &Close");
        unknown = new QAction("Unknown", frame.get());
        unknown->setStatusTip("Names no command");
        frame->set_default_actions_for_test({{"File", {"AFCQ_ACTION_1", "AFCQ_ACTION_2"}}});
        frame->set_widget_actions_for_test({4});
        auto* const file = new AFCQ_TOOL_BAR("File", frame.get());
        file->addAction(actions[1]);
        file->addAction(actions[2]);
        auto* const tools = new AFCQ_TOOL_BAR("My Tools", frame.get());
        tools->addAction(actions[3]);
        tools->addSeparator();
        tools->addAction(actions[4]);
        tools->addAction(unknown);
        for (AFCQ_TOOL_BAR* const bar : {file, tools, new AFCQ_TOOL_BAR("Custom 1", frame.get())})
            frame->add_tool_bar(bar);
        CFGQ_REGISTRY_KEY(59).set_value("Toolbar Custom", QStringList{"My Tools", "Custom 1"});
        frame->show();
    }
    ~MDB_TOOLBAR_FIXTURE() {
        frame.reset();
        cfgq_set_registry_folder(QString());
    }

    FIO_TEMP_DIR m_settings;
    std::unique_ptr<KUI_MAIN_FRAME_WND> frame = std::make_unique<KUI_MAIN_FRAME_WND>("top.ksf");
    std::map<int, QAction*> actions;
    QAction* unknown = nullptr;
};
