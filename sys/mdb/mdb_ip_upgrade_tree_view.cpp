// The IP upgrade list's tree view (see mdb_ip_upgrade_tree_view.h).
#include "sys/mdb/mdb_ip_upgrade_tree_view.h"

#include "platform/mem/mem_initializer.h"

#include <QKeyEvent>

namespace {

MEM_INITIALIZER s_mem_initializer("MDB");

}  // namespace

MDB_IP_UPGRADE_TREE_VIEW::MDB_IP_UPGRADE_TREE_VIEW(QWidget* parent, unsigned options)
    : AFCQ_TREE_VIEW(parent, options) {}

void MDB_IP_UPGRADE_TREE_VIEW::keyPressEvent(QKeyEvent* event) {
    // The space bar is the dialog's: the view neither selects nor edits for
    // it, and the event goes no further.
    if (event->key() == Qt::Key_Space) {
        emit space_key_pressed();
        return;
    }
    AFCQ_TREE_VIEW::keyPressEvent(event);
}
