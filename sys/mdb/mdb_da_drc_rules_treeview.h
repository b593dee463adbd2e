// The design-rule-check rules tree view: one flat row per rule record of one
// snapshot of the design-rule-check service (platform/shell/da_drc_service.h),
// with its rule's name and enable box, description, user-visible check
// parameters, severity, category, tags and stage. Every change is written at
// once into the service's working settings, and the rows turn into the Tcl
// text that applies the shown settings (get_tcl_command).
//
//     auto* view = new MDB_DA_DRC_RULES_TREEVIEW(parent);   // requires package "drc"
//     view->m_apps = {"velmora"};
//     view->populate_rules("final");                         // rules_changed() when rows came
//     std::string command = view->get_tcl_command();         // UTF-8
//
// The words of the command: a value in braces when braces keep it whole
// (balanced braces, no trailing backslash, no backslash-newline), otherwise
// backslash-escaped as one word; ids and names bare when they hold no
// character Tcl treats specially (mdb_da_drc_tcl_word), otherwise the same.
//
// The Parameter cell's user-role copy is the text the command reads: the
// entries joined with "; \n", each "Name: value", reals in the shortest form
// that reads back to the same value (the display keeps six significant
// digits). A chunk of it (between "; \n") without ": " belongs to the value before it.
//
// GUI thread only.
#pragma once

#include "platform/shell/afcq_tree_filter_model.h"
#include "platform/shell/afcq_widgets.h"
#include "sys/mdb/mdb_own_roles_item.h"

#include <QItemDelegate>
#include <QRegularExpression>
#include <QSortFilterProxyModel>
#include <QStandardItem>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>
#include <string>
#include <vector>

class QComboBox;

struct MDB_DA_DRC_COLUMN_STRUCT {
    QString header;
    QString long_help_text;
    QString short_help_text;
    QString key;
    bool visible = true;
};

// The seven columns of the rules view.
extern std::vector<MDB_DA_DRC_COLUMN_STRUCT> const mdb_da_drc_rules_column_info;

enum MDB_DA_DRC_RULES_COLUMN {
    MDB_DA_DRC_RULES_NAME = 0,
    MDB_DA_DRC_RULES_DESCRIPTION = 1,
    MDB_DA_DRC_RULES_PARAMETER = 2,
    MDB_DA_DRC_RULES_SEVERITY = 3,
    MDB_DA_DRC_RULES_CATEGORY = 4,
    MDB_DA_DRC_RULES_TAGS = 5,
    MDB_DA_DRC_RULES_STAGE = 6,
};

// Roles of the Name cell: the record id, the rule id and the help address.
inline constexpr int MDB_DA_DRC_RECORD_ROLE = Qt::UserRole;
inline constexpr int MDB_DA_DRC_RULE_ROLE = Qt::UserRole + 1;
inline constexpr int MDB_DA_DRC_HELP_ROLE = Qt::UserRole + 3;

// Changes the first letter of each `separator`-separated part of `text` (empty
// parts dropped) to lower or upper case; with an empty separator, the first
// letter of the whole text.
void capitalize_first_letter(QString& text, QString const& separator, bool lower);

// A text as one Tcl word: braced when braces keep it whole, backslash-escaped
// otherwise ("{ }" is not produced here: an empty text gives "{}").
std::string mdb_da_drc_tcl_braced(QString const& text);
// A text as one Tcl word, bare when it holds no character Tcl treats
// specially, otherwise as mdb_da_drc_tcl_braced.
std::string mdb_da_drc_tcl_word(QString const& text);

class MDB_DA_DRC_RULES_TREEVIEW_MODEL : public AFCQ_TREE_FILTER_MODEL {
    Q_OBJECT

  public:
    // The view shows a filter of its own: the framework's proxy is let go of
    // this model, so that it does not map every row inserted.
    MDB_DA_DRC_RULES_TREEVIEW_MODEL() { get_proxy_model()->setSourceModel(nullptr); }
    ~MDB_DA_DRC_RULES_TREEVIEW_MODEL() override;
    // A reset of the whole model, for a change made with its signals blocked.
    void begin_reset() { beginResetModel(); }
    void end_reset() { endResetModel(); }
};

// A cell of the columns after Name: it keeps its text and one more role (its
// tool tip, or the Parameter cell's user-role text) itself.
class MDB_DA_DRC_RULES_ITEM : public MDB_OWN_ROLES_ITEM_OF<2> {
  public:
    explicit MDB_DA_DRC_RULES_ITEM(QString const& text) : MDB_OWN_ROLES_ITEM_OF<2>(QStandardItem(), {}) {
        setText(text);
    }
    // A copy of `prototype` keeping `roles` itself (see MDB_OWN_ROLES_ITEM).
    MDB_DA_DRC_RULES_ITEM(QStandardItem const& prototype, std::initializer_list<int> roles)
        : MDB_OWN_ROLES_ITEM_OF<2>(prototype, roles) {}
    ~MDB_DA_DRC_RULES_ITEM() override;
};

// The Name cell: it keeps its text, check state, record, rule and help
// address itself.
class MDB_DA_DRC_RULES_NAME_ITEM : public MDB_OWN_ROLES_ITEM_OF<5> {
  public:
    MDB_DA_DRC_RULES_NAME_ITEM(QStandardItem const& prototype, std::initializer_list<int> roles)
        : MDB_OWN_ROLES_ITEM_OF<5>(prototype, roles) {}
    ~MDB_DA_DRC_RULES_NAME_ITEM() override;
};

class MDB_DA_DRC_MULTIPLE_FILTERS : public QSortFilterProxyModel {
    Q_OBJECT

  public:
    MDB_DA_DRC_MULTIPLE_FILTERS() = default;
    ~MDB_DA_DRC_MULTIPLE_FILTERS() override;

    QRegularExpression m_list_filter_expression;
    QRegularExpression m_text_filter_expression;

  protected:
    bool filterAcceptsRow(int source_row, QModelIndex const& source_parent) const override;

  private:
    // The text filter's pattern read as plain parts joined by ".*" (what a
    // typed "*" becomes) when it is only that: made again when the pattern
    // or its options change.
    struct PLAIN_PATTERN {
        QString pattern;
        QRegularExpression::PatternOptions options;
        bool made = false;
        bool plain = false;
        std::vector<QString> parts;
    };
    // Whether `text` matches the text filter (1) or not (0) by its plain
    // parts; -1 when the expression must decide.
    int plain_match(QString const& text) const;
    mutable PLAIN_PATTERN m_plain;
};

class MDB_DA_DRC_RULES_TREEVIEW : public AFCQ_TREE_VIEW {
    Q_OBJECT

  public:
    explicit MDB_DA_DRC_RULES_TREEVIEW(QWidget* parent = nullptr);
    ~MDB_DA_DRC_RULES_TREEVIEW() override;

    std::string get_tcl_command() const;
    void setup_header();
    void reset_model();
    void resize_all_columns_to_content();
    static QString convert_parameter_value_to_string(QVariant const& value);

    MDB_DA_DRC_RULES_TREEVIEW_MODEL* get_model() { return &m_model; }
    MDB_DA_DRC_MULTIPLE_FILTERS* get_proxy() const { return m_proxy; }

    QStringList m_apps;

  Q_SIGNALS:
    void rules_changed();

  public Q_SLOTS:
    void populate_rules(QString const& snapshot, bool use_default = false);
    void treeview_is_clicked(QModelIndex const& index);
    void select_deselect_all_rules(bool select);
    void set_rules_list(QStringList const& rule, int column);
    void edit_filter(QString const& filter_string, int column);
    void reset_filter();
    void scroll_to(QString const& rule_name);
    void emit_rule_changed();

  private Q_SLOTS:
    void row_cells_changed(QModelIndex const& top_left, QModelIndex const& bottom_right);
    void rows_changed();

  private:
    // The command pieces of each row, made with the rows and made again for
    // a row whose cells changed since (see get_tcl_command).
    struct ROW_COMMANDS;

    // Before the model: it outlives the model's last signal.
    std::unique_ptr<ROW_COMMANDS> m_commands;
    MDB_DA_DRC_RULES_TREEVIEW_MODEL m_model;
    MDB_DA_DRC_MULTIPLE_FILTERS* m_proxy = nullptr;
};

class MDB_DA_DRC_RULES_TREEVIEW_ITEM_DELEGATE : public QItemDelegate {
    Q_OBJECT

  public:
    explicit MDB_DA_DRC_RULES_TREEVIEW_ITEM_DELEGATE(MDB_DA_DRC_RULES_TREEVIEW* parent);
    ~MDB_DA_DRC_RULES_TREEVIEW_ITEM_DELEGATE() override;

    QWidget* createEditor(QWidget* parent, QStyleOptionViewItem const& option, QModelIndex const& index) const override;
    void setEditorData(QWidget* editor, QModelIndex const& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, QModelIndex const& index) const override;
    void updateEditorGeometry(QWidget* editor, QStyleOptionViewItem const& option,
                              QModelIndex const& index) const override;

  private Q_SLOTS:
    void open_help_document();
    void fill_combobox_list(QModelIndex const& index, QComboBox* combo_box, int column_index) const;

  private:
    MDB_DA_DRC_RULES_TREEVIEW* m_treeview;
};
