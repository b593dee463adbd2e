// The gate-level simulation corner dialog (see mdb_eda_gls_dlg.h).
#include "sys/mdb/mdb_eda_gls_dlg.h"

#include "platform/gen/gen_string.h"
#include "platform/msg/msg_vdebug_impl.h"
#include "platform/shell/afcq_util.h"
#include "platform/tcl/atcl.h"
#include "sys/mdb/mdb_check.h"
#include "sys/mdb/mdb_guard.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

#include <cstdio>
#include <cstring>

// Lets the user pick one entry of a Tcl list and returns its position in the combo box. Each exec
// refills the combo through Tcl commands before the modal loop starts, and on_run records the
// current position and accepts. The entry function reads only that record, not the result of exec.
#define MDB_SOURCE_UNIT "sys/mdb/mdb_eda_gls_dlg"

MDB_EDA_GLS_DLG::MDB_EDA_GLS_DLG(QWidget* parent) : AFCQ_DIALOG(parent) {
    setWindowTitle(tr("EDA Gate Level Simulation"));
    auto* const row = new QHBoxLayout(this);
    m_label = new QLabel(tr("Timing model:"), this);
    m_corners = new QComboBox(this);
    m_run = new QPushButton(tr("Run"), this);
    MDB_CHECK(m_label != nullptr && m_run != nullptr, "Not enough memory to complete operation");
    row->addWidget(m_label);
    row->addWidget(m_corners, 1);
    row->addWidget(m_run);
    afcq_safe_connect(m_run, SIGNAL(clicked()), this, SLOT(on_run()));
}

MDB_EDA_GLS_DLG::~MDB_EDA_GLS_DLG() = default;

int MDB_EDA_GLS_DLG::exec() {
    on_init_dialog();
    return AFCQ_DIALOG::exec();
}

void MDB_EDA_GLS_DLG::on_init_dialog() {
    m_corners->clear();
    std::string result;
    if (atcl_post("llength $corner_file_list", true, result) != TCL_OK) {
        msg_vdebug_impl(MSG_D_LEVEL_2, "%s", result.c_str());
        return;
    }
    int const count = gen_atoi(result.c_str());
    for (int i = 0; i < count; ++i) {
        result.clear();
        char command[64];
        // The fixed text takes 36 characters and a non-negative int at most 10 digits, so with the
        // terminator 47 of the 64 bytes are used.
        std::snprintf(command, sizeof command, "lindex [lindex $corner_file_list %d] 0", i);
        // A skipped element shifts the later ones: with names A, empty, C the combo holds A at 0
        // and C at 1, and running C yields 1.
        if (atcl_post(command, true, result) != TCL_OK) continue;
        // The name ends at its first zero character, as a C text does.
        std::string const name(result.c_str(), std::strlen(result.c_str()));
        if (!name.empty()) m_corners->addItem(QString::fromStdString(name));
    }
    if (m_corners->count() > 0) m_corners->setCurrentIndex(0);
}

void MDB_EDA_GLS_DLG::on_run() {
    mdb_guard([&] {
        // With nothing listed currentIndex is -1, the same value as for a dialog closed without
        // Run.
        m_chosen = m_corners->currentIndex();
        accept();
    });
}

int mdb_dyn_eda_gls_dlg(QWidget* parent) {
    int chosen = -1;
    mdb_guard([&] {
        MDB_EDA_GLS_DLG dialog(parent);
        dialog.exec();
        chosen = dialog.get_chosen_index();
    });
    return chosen;
}
