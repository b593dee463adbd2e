// The shell's filtered tree model: a QStandardItemModel that owns the
// sort-and-filter proxy a view shows, and finds the source item of a view
// index.
//
//     AFCQ_TREE_FILTER_MODEL model;
//     view->setModel(model.get_proxy_model());
//     QStandardItem* item = model.get_item_from_index(view->currentIndex());   // null for none
//
// GUI thread only.
#pragma once

#include <QSortFilterProxyModel>
#include <QStandardItemModel>

class AFCQ_TREE_FILTER_PROXY_MODEL : public QSortFilterProxyModel {
    Q_OBJECT

  public:
    explicit AFCQ_TREE_FILTER_PROXY_MODEL(QObject* parent = nullptr);
    ~AFCQ_TREE_FILTER_PROXY_MODEL() override;
};

class AFCQ_TREE_FILTER_MODEL : public QStandardItemModel {
    Q_OBJECT

  public:
    explicit AFCQ_TREE_FILTER_MODEL(QObject* parent = nullptr);
    ~AFCQ_TREE_FILTER_MODEL() override;
    // The proxy over this model (owned by it).
    AFCQ_TREE_FILTER_PROXY_MODEL* get_proxy_model() const { return m_proxy; }
    // The source item of an index of the proxy (or of this model); null when none.
    QStandardItem* get_item_from_index(const QModelIndex& index) const;

  private:
    AFCQ_TREE_FILTER_PROXY_MODEL* m_proxy = nullptr;
};
