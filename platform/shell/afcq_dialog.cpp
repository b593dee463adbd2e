// The base of the shell's dialogs (see afcq_dialog.h).
#include "platform/shell/afcq_dialog.h"

AFCQ_DIALOG::AFCQ_DIALOG(QWidget* parent, Qt::WindowFlags flags) : QDialog(parent, flags) {}

AFCQ_DIALOG::~AFCQ_DIALOG() = default;
