// The filtered tree model (see afcq_tree_filter_model.h).
#include "platform/shell/afcq_tree_filter_model.h"

AFCQ_TREE_FILTER_PROXY_MODEL::AFCQ_TREE_FILTER_PROXY_MODEL(QObject* parent) : QSortFilterProxyModel(parent) {}

AFCQ_TREE_FILTER_PROXY_MODEL::~AFCQ_TREE_FILTER_PROXY_MODEL() = default;

AFCQ_TREE_FILTER_MODEL::AFCQ_TREE_FILTER_MODEL(QObject* parent)
    : QStandardItemModel(parent), m_proxy(new AFCQ_TREE_FILTER_PROXY_MODEL(this)) {
    m_proxy->setSourceModel(this);
}

AFCQ_TREE_FILTER_MODEL::~AFCQ_TREE_FILTER_MODEL() = default;

QStandardItem* AFCQ_TREE_FILTER_MODEL::get_item_from_index(const QModelIndex& index) const {
    if (!index.isValid()) return nullptr;
    const QModelIndex source = index.model() == m_proxy ? m_proxy->mapToSource(index) : index;
    if (source.model() != this) return nullptr;
    return itemFromIndex(source);
}
