// The port-difference viewer of an upgraded IP component.
//
// The report database may hold, in a folder named "IP Ports Diff" of the
// active revision's report, one table per IP component listing how its ports
// changed. Three classes read and show one such table:
// - MDB_IP_PORT_DIFF_RDB_DEALER indexes the folder's tables by name (it only
//   points to them: the tables belong to the report database and stay valid
//   while it keeps that report) and opens a viewer for one of them;
// - MDB_PORT_DIFF_TABLE_MODEL copies the cell texts of one table: its first
//   row is the header, the others are the data rows;
// - MDB_IP_PORT_DIFF_DLG shows the model below a read-only "RTL File:" line.
//   It owns the model and deletes itself (and so the model) when it closes.
//
//     MDB_IP_PORT_DIFF_RDB_DEALER dealer;
//     dealer.load_rdb_port_diff_report(nullptr);          // the active revision's report
//     if (dealer.has_diff_tool_report("u_pll"))
//         dealer.launch_ip_port_diff_dlg("u_pll", "pll.v", parent);   // shown, not modal
//
// A data row shorter than the header has no value in its missing cells, and
// no tooltip when it lacks column 1; cells beyond the header are not shown.
// GUI thread only.
#pragma once

#include <QAbstractTableModel>
#include <QDialog>
#include <QList>
#include <QMap>
#include <QSize>
#include <QString>
#include <QStringList>

class QLineEdit;
class QTableView;
class RDB_REPORT;
class RDB_TABLE_OBJECT;

class MDB_IP_PORT_DIFF_DLG;

class MDB_IP_PORT_DIFF_RDB_DEALER {
  public:
    MDB_IP_PORT_DIFF_RDB_DEALER() = default;

    // Refills the index from `report`, or from the active revision's report
    // (label 1, snapshot 0) when null. No project, report, main folder or
    // "IP Ports Diff" folder leaves it empty.
    void load_rdb_port_diff_report(RDB_REPORT* report);
    bool has_diff_tool_report(const QString& table_name) const;
    // A new viewer of that table, shown and raised (the caller does not own
    // it); null when the index has no such table.
    MDB_IP_PORT_DIFF_DLG* launch_ip_port_diff_dlg(const QString& table_name, const QString& file_name,
                                                  QWidget* parent) const;

  private:
    QMap<QString, const RDB_TABLE_OBJECT*> m_diff_tables;
};

class MDB_PORT_DIFF_TABLE_MODEL : public QAbstractTableModel {
  public:
    MDB_PORT_DIFF_TABLE_MODEL(const RDB_TABLE_OBJECT* table, QObject* parent);
    ~MDB_PORT_DIFF_TABLE_MODEL() override;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    // Copies the table's texts (a null table gives an empty model). Views
    // already attached are not told.
    virtual void load_rdb_table(const RDB_TABLE_OBJECT* table);
    // Every row, header first, as `["a","b"]` lines; the texts unescaped.
    virtual QString toString() const;

  private:
    QList<QStringList> m_rows;
};

class MDB_IP_PORT_DIFF_DLG : public QDialog {
  public:
    // Takes ownership of `model`.
    MDB_IP_PORT_DIFF_DLG(MDB_PORT_DIFF_TABLE_MODEL* model, const QString& file_name, QWidget* parent);
    ~MDB_IP_PORT_DIFF_DLG() override;

    // As wide as the table's columns and frame; as high as the dialog is.
    QSize sizeHint() const override;

    MDB_PORT_DIFF_TABLE_MODEL* model() const { return m_model; }
    QTableView* table_view() const { return m_table; }
    QLineEdit* file_name_edit() const { return m_file_name; }

  private:
    MDB_PORT_DIFF_TABLE_MODEL* m_model;
    QLineEdit* m_file_name = nullptr;
    QTableView* m_table = nullptr;
};
