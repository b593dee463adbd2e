// The filtered tree model (see afcq_tree_filter_model.h).
#include "platform/shell/afcq_tree_filter_model.h"

#include <QRegularExpression>

AFCQ_TREE_FILTER_PROXY_MODEL::AFCQ_TREE_FILTER_PROXY_MODEL(QObject* parent) : QSortFilterProxyModel(parent) {}

AFCQ_TREE_FILTER_PROXY_MODEL::~AFCQ_TREE_FILTER_PROXY_MODEL() = default;

QList<int> AFCQ_TREE_FILTER_PROXY_MODEL::get_filter_column_list() const {
    auto const* source = qobject_cast<const AFCQ_TREE_FILTER_MODEL*>(sourceModel());
    return source != nullptr ? source->get_filter_column_list() : QList<int>();
}

void AFCQ_TREE_FILTER_PROXY_MODEL::regexp_filter(const QString& text) {
    if (text.isEmpty()) {
        setFilterRegularExpression(QRegularExpression());
        emit filter_cancel();
        return;
    }
    setFilterRegularExpression(
        QRegularExpression(QRegularExpression::escape(text), QRegularExpression::CaseInsensitiveOption));
    emit filter_done();
}

AFCQ_TREE_FILTER_MODEL::AFCQ_TREE_FILTER_MODEL(QObject* parent)
    : QStandardItemModel(parent), m_proxy(new AFCQ_TREE_FILTER_PROXY_MODEL(this)) {
    m_proxy->setSourceModel(this);
}

AFCQ_TREE_FILTER_MODEL::~AFCQ_TREE_FILTER_MODEL() = default;

void AFCQ_TREE_FILTER_MODEL::set_proxy_model(AFCQ_TREE_FILTER_PROXY_MODEL* proxy) {
    if (proxy == m_proxy) return;
    if (m_owns_proxy) delete m_proxy;
    m_owns_proxy = false;
    m_proxy = proxy;
}

QStandardItem* AFCQ_TREE_FILTER_MODEL::get_item_from_index(const QModelIndex& index) const {
    if (!index.isValid()) return nullptr;
    const QModelIndex source = index.model() == m_proxy ? m_proxy->mapToSource(index) : index;
    if (source.model() != this) return nullptr;
    return itemFromIndex(source);
}
