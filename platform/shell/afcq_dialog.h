// The base of the shell's dialogs: a QDialog made with a parent widget and
// window flags, run modally with exec() and closed with accept() or
// reject(). Dialogs that fill themselves from the project override exec()
// to fill first and then run the modal loop.
#pragma once

#include <QDialog>

class AFCQ_DIALOG : public QDialog {
    Q_OBJECT

  public:
    explicit AFCQ_DIALOG(QWidget* parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());
    ~AFCQ_DIALOG() override;
};
