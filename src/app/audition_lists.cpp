#include "app/audition_lists.h"

#include "components/message_texts.h"

#include <algorithm>
#include <utility>

#include <QDropEvent>
#include <QListWidget>
#include <QMimeData>
#include <QMouseEvent>
#include <QSet>
#include <QUrl>

namespace cantrevo {

FileList::FileList(QListWidget& widget, QString headerFormat, QObject* parent)
    : QObject(parent), widget_(widget), headerFormat_(std::move(headerFormat)) {
    QAbstractItemModel* model = widget_.model();
    connect(model, &QAbstractItemModel::rowsInserted, this,
            [this](const QModelIndex&, int first, int last) { rowsInserted(first, last); });
    connect(model, &QAbstractItemModel::rowsAboutToBeRemoved, this,
            [this](const QModelIndex&, int first, int last) { rowsAboutToBeRemoved(first, last); });
    connect(model, &QAbstractItemModel::rowsRemoved, this, [this] { emit headerChanged(headerText()); });
    connect(model, &QAbstractItemModel::modelReset, this, [this] {
        rebuildIndex();
        emit headerChanged(headerText());
    });
    connect(model, &QAbstractItemModel::dataChanged, this,
            [this](const QModelIndex&, const QModelIndex&, const QList<int>& roles) {
                if (roles.isEmpty() || roles.contains(Qt::DisplayRole) || roles.contains(Qt::EditRole))
                    rebuildIndex();
            });
    rebuildIndex();
}

int FileList::count() const {
    return widget_.count();
}

QString FileList::entry(int row) const {
    const QListWidgetItem* item = widget_.item(row);
    return item != nullptr ? item->text() : QString();
}

QStringList FileList::entries() const {
    QStringList result;
    result.reserve(count());
    for (int row = 0; row < count(); ++row)
        result.append(widget_.item(row)->text());
    return result;
}

int FileList::selectedRow() const {
    const QModelIndexList rows = widget_.selectionModel()->selectedRows();
    return rows.isEmpty() ? -1 : rows.first().row();
}

QString FileList::headerText() const {
    return headerFormat_.arg(count());
}

bool FileList::add(const QString& path) {
    if (index_.contains(path))
        return false;
    widget_.addItem(path);
    return true;
}

int FileList::merge(const QStringList& paths) {
    // One insertion for all new paths, so that the view lays itself out once.
    QStringList added;
    QSet<QString> taken;
    for (const QString& path : paths) {
        if (index_.contains(path) || taken.contains(path))
            continue;
        taken.insert(path);
        added.append(path);
    }
    if (!added.isEmpty())
        widget_.addItems(added);
    return static_cast<int>(added.size());
}

void FileList::replace(const QStringList& entries) {
    widget_.clear();
    if (!entries.isEmpty())
        widget_.addItems(entries);
}

void FileList::removeAt(int row) {
    if (row >= 0 && row < count())
        widget_.model()->removeRow(row);
}

int FileList::removeIf(const std::function<bool(const QString& entry)>& doomed) {
    int removed = 0;
    int row = count() - 1;
    while (row >= 0) {
        if (!doomed(entry(row))) {
            --row;
            continue;
        }
        const int last = row;
        while (row - 1 >= 0 && doomed(entry(row - 1)))
            --row;
        widget_.model()->removeRows(row, last - row + 1);
        removed += last - row + 1;
        --row;
    }
    return removed;
}

void FileList::clear() {
    widget_.clear();
}

void FileList::rowsInserted(int first, int last) {
    for (int row = first; row <= last; ++row)
        ++index_[entry(row)];
    emit headerChanged(headerText());
}

void FileList::rowsAboutToBeRemoved(int first, int last) {
    for (int row = first; row <= last; ++row)
        forget(entry(row));
}

void FileList::forget(const QString& text) {
    const auto found = index_.find(text);
    if (found != index_.end() && --found.value() == 0)
        index_.erase(found);
}

void FileList::rebuildIndex() {
    index_.clear();
    index_.reserve(count());
    for (int row = 0; row < count(); ++row)
        ++index_[entry(row)];
}

namespace {

// A list takes drags of its own rows and of the other list's; a drop never moves rows away.
void prepareListWidget(QListWidget& widget) {
    widget.setSelectionMode(QAbstractItemView::SingleSelection);
    widget.setDragEnabled(true);
    widget.setDragDropMode(QAbstractItemView::DragDrop);
    widget.setDefaultDropAction(Qt::CopyAction);
    widget.viewport()->setAcceptDrops(true);
    // Rows of one height spare the view measuring every row of a long list.
    widget.setUniformItemSizes(true);
}

// The rows of source's selection, in list order.
QStringList selectedEntries(const FileList& source) {
    QModelIndexList rows = source.widget().selectionModel()->selectedRows();
    std::sort(rows.begin(), rows.end(),
              [](const QModelIndex& a, const QModelIndex& b) { return a.row() < b.row(); });
    QStringList result;
    for (const QModelIndex& index : rows)
        result.append(source.entry(index.row()));
    return result;
}

} // namespace

AuditionLists::AuditionLists(QListWidget& audlist, QListWidget& passedList, QObject* parent)
    : QObject(parent), audition_(audlist, texts::auditionListHeader, this),
      passed_(passedList, texts::passedListHeader, this) {
    for (FileList* list : {&audition_, &passed_}) {
        prepareListWidget(list->widget());
        list->widget().viewport()->installEventFilter(this);
    }
}

void AuditionLists::swap() {
    audition_.clear();
    audition_.merge(passed_.entries());
    passed_.clear();
}

bool AuditionLists::holdsDroppedFiles(const QMimeData& data) {
    return data.hasUrls();
}

int AuditionLists::addDropped(const QMimeData& data) {
    QStringList paths;
    for (const QUrl& url : data.urls()) {
        if (url.isLocalFile())
            paths.append(url.toLocalFile());
    }
    audition_.merge(paths);
    return static_cast<int>(paths.size());
}

FileList* AuditionLists::listOfViewport(QObject* viewport) {
    if (viewport == audition_.widget().viewport())
        return &audition_;
    if (viewport == passed_.widget().viewport())
        return &passed_;
    return nullptr;
}

FileList* AuditionLists::listOfWidget(QObject* widget) {
    if (widget == &audition_.widget())
        return &audition_;
    if (widget == &passed_.widget())
        return &passed_;
    return nullptr;
}

void AuditionLists::changed() {
    if (onChanged)
        onChanged();
}

bool AuditionLists::eventFilter(QObject* watched, QEvent* event) {
    FileList* target = listOfViewport(watched);
    if (target == nullptr)
        return false;
    switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop:
        return dropEvent(*target, event);
    case QEvent::MouseButtonDblClick:
        if (target == &audition_ && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton &&
            audition_.selectedRow() >= 0) {
            passed_.add(audition_.entry(audition_.selectedRow()));
            changed();
        }
        return false;
    default:
        return false;
    }
}

bool AuditionLists::dropEvent(FileList& target, QEvent* event) {
    auto* drop = static_cast<QDropEvent*>(event);
    FileList* source = listOfWidget(drop->source());
    const bool files = source == nullptr && holdsDroppedFiles(*drop->mimeData());
    if (source == nullptr && !files) {
        drop->ignore();
        return true;
    }
    // A copy, so that the list the drag came from keeps its rows.
    drop->setDropAction(Qt::CopyAction);
    drop->accept();
    if (event->type() != QEvent::Drop)
        return true;
    if (files)
        addDropped(*drop->mimeData());
    else if (source != &target)
        target.merge(selectedEntries(*source));
    changed();
    return true;
}

} // namespace cantrevo
