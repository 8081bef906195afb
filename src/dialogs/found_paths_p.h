#pragma once
// The paths a search has found, as the results list shows them. Paths arrive in batches while the
// search runs; each batch is one insertion at the end, so that the list keeps its scroll position
// and costs nothing for the rows it does not show. Main thread only.

#include <QAbstractListModel>
#include <QStringList>

namespace cantrevo {

class FoundPaths : public QAbstractListModel {
public:
    explicit FoundPaths(QObject* parent = nullptr) : QAbstractListModel(parent) {}

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

    const QStringList& paths() const { return paths_; }
    void append(QStringList&& more);
    void clear();

private:
    QStringList paths_;
};

} // namespace cantrevo
