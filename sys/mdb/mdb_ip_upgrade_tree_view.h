// The IP upgrade list's tree view: the framework's tree view, except that
// the space bar (with any modifier) does not act on the view but tells the
// dialog (space_key_pressed), which toggles the auto-upgrade choice of the
// current row. Every other key keeps the framework's handling.
//
//     auto* view = new MDB_IP_UPGRADE_TREE_VIEW(parent, 0);
//     connect(view, SIGNAL(space_key_pressed()), dialog, SLOT(on_ip_tree_view_auto_upgrade_toggled()));
#pragma once

#include "platform/shell/afcq_widgets.h"

class MDB_IP_UPGRADE_TREE_VIEW : public AFCQ_TREE_VIEW {
    Q_OBJECT

  public:
    MDB_IP_UPGRADE_TREE_VIEW(QWidget* parent, unsigned options);

  Q_SIGNALS:
    void space_key_pressed();

  protected:
    void keyPressEvent(QKeyEvent* event) override;
};
