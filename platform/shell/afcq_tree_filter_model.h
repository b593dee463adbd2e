// The shell's filtered tree model: a QStandardItemModel that owns the
// sort-and-filter proxy a view shows, and finds the source item of a view
// index.
//
//     AFCQ_TREE_FILTER_MODEL model;
//     view->setModel(model.get_proxy_model());
//     QStandardItem* item = model.get_item_from_index(view->currentIndex());   // null for none
//     model.insert_filter_column(0);                         // columns the text filter reads
//     model.get_proxy_model()->regexp_filter("pll");        // filter_done(); "" gives filter_cancel()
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
    // The filter columns of the source model when it is an
    // AFCQ_TREE_FILTER_MODEL; empty otherwise.
    QList<int> get_filter_column_list() const;

  public Q_SLOTS:
    // The text filter: the text is matched literally, ASCII case ignored,
    // then the rows are filtered again and filter_done is emitted; an empty
    // text removes the filter and emits filter_cancel.
    void regexp_filter(const QString& text);

  Q_SIGNALS:
    void filter_done();
    void filter_cancel();
};

class AFCQ_TREE_FILTER_MODEL : public QStandardItemModel {
    Q_OBJECT

  public:
    explicit AFCQ_TREE_FILTER_MODEL(QObject* parent = nullptr);
    ~AFCQ_TREE_FILTER_MODEL() override;
    // The proxy over this model (its own, owned by it, until another is set).
    AFCQ_TREE_FILTER_PROXY_MODEL* get_proxy_model() const { return m_proxy; }
    // Makes `proxy` the proxy of this model (the caller sets its source);
    // the model's own proxy is deleted.
    void set_proxy_model(AFCQ_TREE_FILTER_PROXY_MODEL* proxy);
    // The columns the text filter reads, in order.
    void clear_filter_column_list() { m_filter_columns.clear(); }
    void insert_filter_column(int column) { m_filter_columns.append(column); }
    const QList<int>& get_filter_column_list() const { return m_filter_columns; }
    // The source item of an index of the proxy (or of this model); null when none.
    QStandardItem* get_item_from_index(const QModelIndex& index) const;

  private:
    AFCQ_TREE_FILTER_PROXY_MODEL* m_proxy = nullptr;
    bool m_owns_proxy = true;
    QList<int> m_filter_columns;
};
