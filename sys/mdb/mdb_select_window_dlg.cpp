// The Select-window dialog (see mdb_select_window_dlg.h).
#include "sys/mdb/mdb_select_window_dlg.h"

#include "platform/shell/afcq_util.h"
#include "platform/shell/kui_app.h"
#include "sys/mdb/mdb_guard.h"

#include <QMdiSubWindow>
#include <QStandardItemModel>

namespace {

// The state flag of a frame window that activates itself.
constexpr int MDB_SELF_ACTIVATING_STATE = 2;

QStandardItem* mdb_window_row(KUI_FRAME_WND const& frame) {
    auto* const item = new QStandardItem(QString::fromLocal8Bit(frame.get_file_name().toLocal8Bit()));
    item->setEditable(false);
    return item;
}

}  // namespace

// Keeps m_row_windows parallel to the model: entry n is the window behind row n, and null stands
// for the main frame. With a main frame and sub-windows A, null and C, the rows are main, A, C and
// the entries null, A, C. Anything that sorts, inserts or removes rows must do the same to
// m_row_windows.
MDB_SELECT_WINDOW_DLG::MDB_SELECT_WINDOW_DLG(QWidget* parent, QList<QMdiSubWindow*> const& sub_windows)
    : AFCQ_DIALOG(parent), m_sub_windows(sub_windows), m_model(new QStandardItemModel(this)) {
    m_ui.setupUi(this);
    m_ui.listView->setModel(m_model);
    if (KUI_MAIN_FRAME_WND* const main_frame = kui_get_main_frame_wnd()) {
        m_model->appendRow(mdb_window_row(*main_frame));
        m_row_windows.append(nullptr);
        m_has_main_row = true;
    }
    for (QMdiSubWindow* const sub : m_sub_windows) {
        // A null entry, an empty sub-window or one holding another kind of widget ends up null
        // here and gets neither a row nor an entry, so row numbers can differ from positions in
        // m_sub_windows.
        auto const* const frame = sub != nullptr ? dynamic_cast<KUI_FRAME_WND const*>(sub->widget()) : nullptr;
        if (frame == nullptr) continue;
        m_model->appendRow(mdb_window_row(*frame));
        m_row_windows.append(sub);
    }
    if (m_model->rowCount() > 0) m_ui.listView->setCurrentIndex(m_model->index(0, 0));
    afcq_safe_connect(m_ui.ok, SIGNAL(clicked()), this, SLOT(accept()));
    afcq_safe_connect(m_ui.cancel, SIGNAL(clicked()), this, SLOT(reject()));
}

MDB_SELECT_WINDOW_DLG::~MDB_SELECT_WINDOW_DLG() = default;

void MDB_SELECT_WINDOW_DLG::accept() {
    mdb_guard([&] {
        QModelIndex const current = m_ui.listView->currentIndex();
        int const row = current.isValid() ? current.row() : -1;
        // The dialog is accepted before any window is activated, and also when no row is current,
        // in which case row is -1 and nothing is activated.
        AFCQ_DIALOG::accept();
        if (row < 0 || row >= m_row_windows.size()) return;
        KUI_MAIN_FRAME_WND* const main_frame = kui_get_main_frame_wnd();
        QMdiSubWindow* const sub = m_row_windows.at(row);
        if (sub == nullptr) {
            // Row 0 lists the main frame only while there is one.
            if (m_has_main_row && main_frame != nullptr) main_frame->activate_widget(main_frame);
            return;
        }
        auto* const frame = dynamic_cast<KUI_FRAME_WND*>(sub->widget());
        if (frame == nullptr) return;
        // Tests a single bit, so other flags don't matter: state 3 takes the first branch, state 4
        // the second.
        if ((frame->get_state_flags() & MDB_SELF_ACTIVATING_STATE) != 0)
            frame->activate_widget(frame);
        else
            frame->activate_mdi_window(main_frame, sub);
    });
}

void mdb_dyn_select_window_dlg(QWidget* parent, QList<QMdiSubWindow*> const& sub_windows) {
    mdb_guard([&] {
        MDB_SELECT_WINDOW_DLG dialog(parent, sub_windows);
        // The result of exec can be ignored because accept has already activated the chosen
        // window.
        dialog.exec();
    });
}
