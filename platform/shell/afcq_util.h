// The shell's small helpers for dialogs: name filters, icons, checked
// signal connections, the busy cursor and the file chooser.
//
//     afcq_create_filter("Project files", {"kpf", "kar"}); // "Project files (*.kpf *.kar)"
//     afcq_get_icon(468);                                 // the same icon for the same number
//     afcq_safe_connect(button, SIGNAL(clicked()), this, SLOT(on_ok()));
//     AFCQ_WAIT_CURSOR wait;  ...  wait.end();
//
// AFCQ_NATIVE_FILE_DLG shows no dialog here: each exec() takes the next
// answer that a test queued (afcq_queue_file_dialog_answers): a list of
// chosen files accepts (1), an empty one or an empty queue cancels (0); it
// never blocks. Each exec is recorded ("file_dialog <caption>").
//
// GUI thread only.
#pragma once

#include <QFileDialog>
#include <QIcon>
#include <QPixmap>
#include <QMetaObject>
#include <QObject>
#include <QString>
#include <QStringList>

#include <type_traits>
#include <vector>

// "<label> (*.<type> ...)"; a type given as "*.x" or ".x" is taken as "x";
// "*" for no types.
QString afcq_create_filter(QString const& label, QStringList const& file_types);

// A distinct 16x16 icon for each number (the number is drawn in its bits).
QIcon afcq_get_icon(int number);
// The shell's picture of that number (a distinct 48x48 picture of ours,
// the same for the same number).
QPixmap afcq_get_picture(int number);
// The icon of a file type, by its extension ("v", "kar", ".ksf"); case does not matter.
QIcon afcq_get_file_type_icon(QString const& file_type);

// Connects, as QObject::connect; a failed connection is an internal error
// naming both ends.
QMetaObject::Connection afcq_safe_connect(QObject const* sender, const char* signal, QObject const* receiver,
                                          const char* method, Qt::ConnectionType type = Qt::AutoConnection);
// The same for a signal given as a member pointer (the slot a member
// pointer or a functor).
[[noreturn]] void afcq_report_failed_connection(const char* what);
template <typename SENDER, typename SIGNAL, typename RECEIVER, typename SLOT,
          std::enable_if_t<std::is_member_function_pointer_v<SIGNAL>, int> = 0>
QMetaObject::Connection afcq_safe_connect(SENDER const* sender, SIGNAL signal, RECEIVER const* receiver, SLOT slot,
                                          Qt::ConnectionType type = Qt::AutoConnection) {
    QMetaObject::Connection connection = QObject::connect(sender, signal, receiver, slot, type);
    if (!connection) afcq_report_failed_connection("a signal to a slot");
    return connection;
}

// The busy cursor from construction until end() or destruction.
class AFCQ_WAIT_CURSOR {
  public:
    AFCQ_WAIT_CURSOR();
    ~AFCQ_WAIT_CURSOR();
    AFCQ_WAIT_CURSOR(AFCQ_WAIT_CURSOR const&) = delete;
    AFCQ_WAIT_CURSOR& operator=(AFCQ_WAIT_CURSOR const&) = delete;
    void end();

  private:
    bool m_on = true;
};

// Shows `topic` through the help library ("help_service",
// "hlpq_dyn_show_context_impl"). False, with an error message posted naming
// the loader's text, when the library or its function is missing.
bool afcq_show_help(QString const& topic);

class AFCQ_NATIVE_FILE_DLG {
  public:
    AFCQ_NATIVE_FILE_DLG(QWidget* parent, QString caption, QString directory, QString filter);
    void setFileMode(QFileDialog::FileMode mode) { m_mode = mode; }
    void setAcceptMode(QFileDialog::AcceptMode mode) { m_accept = mode; }
    void setNameFilters(QStringList const& filters) { m_filters = filters; }
    void selectFile(QString const& name) { m_selected_name = name; }
    void setWindowIcon(QIcon const& icon) { m_icon = icon; }
    QIcon const& get_window_icon() const { return m_icon; }
    QString const& get_caption() const { return m_caption; }
    QStringList const& get_name_filters() const { return m_filters; }
    QString const& get_selected_name() const { return m_selected_name; }
    // 1 with selectedFiles() set when a queued answer chose files, else 0.
    int exec();
    QStringList selectedFiles() const { return m_selected; }

  private:
    QWidget* m_parent;
    QString m_caption, m_directory, m_selected_name;
    QStringList m_filters, m_selected;
    QIcon m_icon;
    QFileDialog::FileMode m_mode = QFileDialog::AnyFile;
    QFileDialog::AcceptMode m_accept = QFileDialog::AcceptOpen;
};

// Test API: the directory and the proposed file (selectFile) of the last
// chooser run.
QStringList afcq_last_file_dialog_proposal();
// Test API: the answers of the next file choosers, in order.
void afcq_queue_file_dialog_answers(std::vector<QStringList> const& answers);
