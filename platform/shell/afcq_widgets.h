// The shell's widgets that the dialogs are built from.
//
// - AFCQ_LINE_EDIT_BROWSE_BUTTON: a line edit (`dir_line_edit`) with a
//   browse button. A click either runs the shell's file chooser
//   (AFCQ_NATIVE_FILE_DLG) with the widget's name filters, suggested file
//   name and file mode, puts the choice into the line edit and then emits
//   browse_clicked_signal; or, when
//   the owner took browsing over (set_owner_browses), only emits
//   browse_clicked_signal. The completer lists the entries of the folder
//   being typed (folders only in directory mode), read when the text
//   changes, at most AFCQ_COMPLETER_MAX_ENTRIES of them.
// - AFCQ_CHECKBOX_WITH_HELP: a check box with a help button beside it,
//   shown when the shell's help icons (setting 17) are on; the button shows
//   the box's help topic through the help library (afcq_show_help).
// - AFCQ_TREE_VIEW (set_style), AFCQ_TREE_MODEL (get_level, get_next: a
//   walk over every row in display order, without recursion).
// - AFCQ_TOOL_BAR: a named tool bar of the main frame.
//
//     AFCQ_LINE_EDIT_BROWSE_BUTTON browse(parent);
//     browse.set_name_filters({afcq_create_filter("Archives", {"kar"})});
//     browse.set_file_mode(QFileDialog::AnyFile);
//     QString chosen = browse.dir_line_edit->text();
//
// GUI thread only.
#pragma once

#include <QCheckBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QStandardItemModel>
#include <QStringList>
#include <QToolBar>
#include <QToolButton>
#include <QTreeView>
#include <QWidget>

class QCompleter;
class QStringListModel;

inline constexpr int AFCQ_COMPLETER_MAX_ENTRIES = 1000;

class AFCQ_LINE_EDIT_BROWSE_BUTTON : public QWidget {
    Q_OBJECT

  public:
    explicit AFCQ_LINE_EDIT_BROWSE_BUTTON(QWidget* parent = nullptr);
    ~AFCQ_LINE_EDIT_BROWSE_BUTTON() override;

    QString text() const { return dir_line_edit->text(); }
    void set_text(QString const& text) { dir_line_edit->setText(text); }
    void set_name_filters(QStringList const& filters) { m_filters = filters; }
    QStringList const& get_name_filters() const { return m_filters; }
    void set_suggested_file_name(QString const& name) { m_suggested = name; }
    // The chooser's caption ("Browse" unless set).
    void set_browse_caption(QString const& caption) { m_caption = caption; }
    QString const& get_suggested_file_name() const { return m_suggested; }
    // The chooser's mode, and what the completer offers (folders only for
    // QFileDialog::Directory).
    void set_file_mode(QFileDialog::FileMode mode);
    QFileDialog::FileMode get_file_mode() const { return m_mode; }
    // True: a click only emits browse_clicked_signal; the owner browses.
    void set_owner_browses(bool owner_browses) { m_owner_browses = owner_browses; }
    bool is_owner_browsing() const { return m_owner_browses; }
    QCompleter* completer() const { return m_completer; }
    QToolButton* browse_button() const { return m_button; }

    QLineEdit* dir_line_edit = nullptr;

  Q_SIGNALS:
    void browse_clicked_signal();
    // The line edit's text changed, by typing or by a choice.
    void text_changed(QString const& text);

  private Q_SLOTS:
    void on_browse_clicked();
    void on_text_edited(QString const& text);

  private:
    QToolButton* m_button = nullptr;
    QCompleter* m_completer = nullptr;
    QStringListModel* m_completions = nullptr;
    QStringList m_filters;
    QString m_suggested;
    QString m_caption = "Browse";
    QFileDialog::FileMode m_mode = QFileDialog::AnyFile;
    bool m_owner_browses = false;
};

class AFCQ_CHECKBOX_WITH_HELP : public QWidget {
    Q_OBJECT

  public:
    AFCQ_CHECKBOX_WITH_HELP(QString const& text, QString const& help_topic, QWidget* parent = nullptr);
    ~AFCQ_CHECKBOX_WITH_HELP() override;

    QCheckBox* check_box() const { return m_box; }
    QToolButton* help_button() const { return m_help; }
    bool isChecked() const { return m_box->isChecked(); }
    void setChecked(bool checked) { m_box->setChecked(checked); }
    QString const& get_help_topic() const { return m_topic; }

  Q_SIGNALS:
    void toggled(bool checked);

  private Q_SLOTS:
    void on_help_clicked();

  private:
    QCheckBox* m_box = nullptr;
    QToolButton* m_help = nullptr;
    QString m_topic;
};

class AFCQ_TREE_VIEW : public QTreeView {
    Q_OBJECT

  public:
    enum STYLE { PLAIN = 0, ALTERNATING = 1, FLAT = 2 };
    explicit AFCQ_TREE_VIEW(QWidget* parent = nullptr);
    // `options`: the framework's view options (forms pass 0); kept, not acted on here.
    AFCQ_TREE_VIEW(QWidget* parent, unsigned options);
    ~AFCQ_TREE_VIEW() override;
    unsigned get_options() const { return m_options; }
    // PLAIN: default look; ALTERNATING: alternating row colours; FLAT: no
    // root decoration and no header. Another number is taken as PLAIN.
    void set_style(int style);
    int get_style() const { return m_style; }
    // Hides the columns that the stored settings list for this view (value
    // "<object name> hidden columns" of sub-key CFGQ_TREE_VIEW_SUB_KEY:
    // column numbers separated by ","), and shows every other column.
    // Nothing changes when no value is stored or the view has no name.
    void load_column_visibility_from_registry();

  private:
    int m_style = PLAIN;
    unsigned m_options = 0;
};

// The framework's filter edit: a line edit with two buttons of its own at
// its end, the case button (first) and the clear button (second, which
// empties the text).
class AFCQ_LINE_EDIT_FILTER : public QLineEdit {
    Q_OBJECT

  public:
    explicit AFCQ_LINE_EDIT_FILTER(QWidget* parent = nullptr);
    ~AFCQ_LINE_EDIT_FILTER() override;
    // The edit's own buttons, in order (the case button first).
    const QList<QToolButton*>& get_buttons() const { return m_buttons; }

  private:
    QList<QToolButton*> m_buttons;
};

class AFCQ_TREE_MODEL : public QStandardItemModel {
    Q_OBJECT

  public:
    explicit AFCQ_TREE_MODEL(QObject* parent = nullptr);
    ~AFCQ_TREE_MODEL() override;
    // 0 for a top-level row, 1 for its children, ...; -1 for no row.
    int get_level(QModelIndex const& index) const;
    // The row after `index` in display order (first child, else next
    // sibling, else the next sibling of the nearest ancestor that has one);
    // invalid after the last. An invalid `index` gives the first row.
    QModelIndex get_next(QModelIndex const& index) const;
};

class KUI_MAIN_FRAME_WND;

class AFCQ_TOOL_BAR : public QToolBar {
    Q_OBJECT

  public:
    explicit AFCQ_TOOL_BAR(QString const& name, QWidget* parent = nullptr);
    ~AFCQ_TOOL_BAR() override;
    QString get_name() const { return windowTitle(); }

    // The shell's large-icons setting (the stored CFGQ_AFCQ_TOOLBAR_LARGE_ICONS
    // value until set_large_icons changes it in this process).
    static bool get_large_icon_setting(QWidget* parent);
    // Switches large icons for every tool bar of `frame` at once.
    static void set_large_icons(KUI_MAIN_FRAME_WND* frame, bool on);
};

// The stored value (registry sub-key 59) of the large-icons setting.
inline constexpr const char* CFGQ_AFCQ_TOOLBAR_LARGE_ICONS = "toolbar_large_icons";
inline constexpr int CFGQ_TOOLBAR_SUB_KEY = 59;
// The registry sub-key of the tree views' column visibility.
inline constexpr int CFGQ_TREE_VIEW_SUB_KEY = 61;
