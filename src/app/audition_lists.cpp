#include "app/audition_lists.h"

#include "components/listable_names.h"
#include "components/message_texts.h"
#include "widgets/list_rows.h"

#include <algorithm>
#include <utility>

#include <QApplication>
#include <QDrag>
#include <QDropEvent>
#include <QItemSelectionModel>
#include <QListWidget>
#include <QMimeData>
#include <QMouseEvent>
#include <QPersistentModelIndex>
#include <QSet>
#include <QSignalBlocker>
#include <QTimer>
#include <QUrl>

namespace cantrevo {

FileList::FileList(QListWidget& widget, QString headerFormat, QObject* parent)
    : QObject(parent), widget_(widget), headerFormat_(std::move(headerFormat)) {
    QAbstractItemModel* model = widget_.model();
    connect(model, &QAbstractItemModel::rowsInserted, this,
            [this](const QModelIndex&, int first, int last) { rowsInserted(first, last); });
    // The texts must be read while the rows still exist; rowsRemoved comes too late for that.
    connect(model, &QAbstractItemModel::rowsAboutToBeRemoved, this,
            [this](const QModelIndex&, int first, int last) { rowsAboutToBeRemoved(first, last); });
    connect(model, &QAbstractItemModel::rowsRemoved, this, [this](const QModelIndex&, int first, int last) {
        // Last row first, so that a listener can treat each as a single removal. With rows 2 to 4
        // gone, a next index of 4 lowered as in AuditionEngine::entryRemoved() goes 4, 3, 2, where
        // the old row 5 now stands; counting upwards would leave it at 3.
        for (int row = last; row >= first; --row)
            emit entryRemoved(row);
        emit headerChanged(headerText());
    });
    // QListWidget::clear() resets the model and signals no row removals, so clear() and replace()
    // are noticed here.
    connect(model, &QAbstractItemModel::modelReset, this, [this] {
        rebuildIndex();
        emit entriesReplaced();
        emit headerChanged(headerText());
    });
    connect(model, &QAbstractItemModel::dataChanged, this,
            [this](const QModelIndex&, const QModelIndex&, const QList<int>& roles) {
                // Empty roles mean that anything may have changed. The signal does not carry the
                // old text, so the index is counted anew, but not for changes such as a colour.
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
    if (index_.contains(path) || nameFaultOf(path) != NameFault::None)
        return false;
    widget_.addItem(path);
    return true;
}

int FileList::merge(const QStringList& paths) {
    // One insertion for all new paths, so that the view lays itself out once.
    QStringList added;
    QSet<QString> taken;
    for (const QString& path : paths) {
        if (index_.contains(path) || taken.contains(path) || nameFaultOf(path) != NameFault::None)
            continue;
        taken.insert(path);
        added.append(path);
    }
    if (!added.isEmpty())
        widget_.addItems(added);
    return static_cast<int>(added.size());
}

// Unlike merge(), keeps repeated entries, so index_ has to count texts and not just hold them.
// entriesReplaced goes out from the clear, before the new entries are in.
void FileList::replace(const QStringList& entries) {
    widget_.clear();
    if (!entries.isEmpty())
        widget_.addItems(entries);
}

void FileList::removeAt(int row) {
    if (row >= 0 && row < count())
        removeQuietly([&] { widget_.model()->removeRow(row); });
}

int FileList::removeIf(const std::function<bool(const QString& entry)>& doomed) {
    int removed = 0;
    removeQuietly([&] {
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
            // The entry before the run was just found to stay.
            row -= 2;
        }
    });
    return removed;
}

void FileList::removeQuietly(const std::function<void()>& removal) {
    // The view would move the selection of a removed row on to the next one and tell it as a change
    // of the selection, as if the user had chosen that entry. A selected entry that stays stays
    // selected; once it is gone, nothing is.
    const QSignalBlocker quiet(&widget_);
    QItemSelectionModel& selection = *widget_.selectionModel();
    const QPersistentModelIndex selected = selection.selectedRows().value(0);
    removal();
    if (selected.isValid()) {
        selection.setCurrentIndex(selected, QItemSelectionModel::ClearAndSelect);
    } else {
        selection.clearSelection();
        selection.setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
    }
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
    // A text listed twice stays known until its second copy goes. At zero the key must go too, as
    // add() and merge() ask only whether it exists.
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

// The data of a drag of rows between the lists: the origin of the lists, then the list's number.
const QString rowDragFormat = QStringLiteral("application/x-cantrevo-list-rows");

// How far the lists scroll sideways at the least, and how high their rows are at the least; a row is
// as wide as its whole text and as high as its font needs.
constexpr int horizontalExtentPx = 400;
constexpr int rowHeightPx = 14;

// A list takes drops of its own rows, of the other list's and of files; the lists start their drags
// themselves, so that a drop never moves rows away and names the list it came from.
void prepareListWidget(QListWidget& widget) {
    widget.setSelectionMode(QAbstractItemView::SingleSelection);
    widget.setDragDropMode(QAbstractItemView::DropOnly);
    // Rows of one size, sized for the widest entry, so that the view scrolls as far as that entry
    // without measuring every row of a long list at each change.
    widget.setItemDelegate(new ListRows(widget, horizontalExtentPx, rowHeightPx));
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

// dragOrigin_ joins the process id and this object's address, so that rows dragged from another
// process or another pair of lists are not taken for these.
AuditionLists::AuditionLists(QListWidget& audlist, QListWidget& passedList, QObject* parent)
    : QObject(parent), audition_(audlist, texts::auditionListHeader, this),
      passed_(passedList, texts::passedListHeader, this),
      dragOrigin_(QByteArray::number(QCoreApplication::applicationPid()) + ':' +
                  QByteArray::number(reinterpret_cast<quintptr>(this), 16)) {
    for (FileList* list : {&audition_, &passed_}) {
        prepareListWidget(list->widget());
        list->widget().viewport()->installEventFilter(this);
    }
}

// Goes one way: the passed entries replace the audition entries, which are dropped, and the passed
// list ends empty.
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
    RefusedNames refused;
    int dropped = 0;
    for (const QUrl& url : data.urls()) {
        if (!url.isLocalFile())
            continue;
        ++dropped;
        const QString path = url.toLocalFile();
        // The URL keeps the name's bytes percent-encoded, also where they are not UTF-8 text.
        const QByteArray bytes = QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1());
        if (const NameFault fault = nameFaultOfBytes(bytes); fault != NameFault::None)
            refused.add(path, fault);
        else
            paths.append(path);
    }
    audition_.merge(paths);
    // Told once the drop is over, so that the desktop's side of the drag does not wait on a message.
    if (!refused.isEmpty()) {
        QListWidget* widget = &audition_.widget();
        QTimer::singleShot(0, widget, [widget, refused] { reportRefusedNames(widget->window(), refused); });
    }
    return dropped;
}

FileList* AuditionLists::listOfViewport(QObject* viewport) {
    if (viewport == audition_.widget().viewport())
        return &audition_;
    if (viewport == passed_.widget().viewport())
        return &passed_;
    return nullptr;
}

FileList* AuditionLists::sourceOfDrag(const QMimeData& data) {
    const QList<QByteArray> parts = data.data(rowDragFormat).split('\n');
    if (parts.size() != 2 || parts[0] != dragOrigin_)
        return nullptr;
    return parts[1] == "1" ? &audition_ : (parts[1] == "0" ? &passed_ : nullptr);
}

// The drag carries only the list's number; the drop reads that list's selection when it happens.
// Copying leaves the rows where they are.
void AuditionLists::startDrag(FileList& source) {
    if (source.selectedRow() < 0)
        return;
    auto* data = new QMimeData;
    const QByteArray id = &source == &audition_ ? "1" : "0";
    data->setData(rowDragFormat, dragOrigin_ + '\n' + id);
    // Owned by the list, like the drags of Qt's views; the drag deletes itself when it is over.
    auto* drag = new QDrag(&source.widget());
    drag->setMimeData(data);
    drag->exec(Qt::CopyAction);
}

void AuditionLists::changed() {
    if (onChanged)
        onChanged();
}

// True keeps the event from the widget, false lets it through: drag enter, drag move and drop are
// handled here alone, while presses still select rows.
bool AuditionLists::eventFilter(QObject* watched, QEvent* event) {
    FileList* target = listOfViewport(watched);
    if (target == nullptr)
        return false;
    switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop:
        return dropEvent(*target, event);
    case QEvent::MouseButtonPress:
    case QEvent::MouseMove:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
        return mouseEvent(*target, *static_cast<QMouseEvent*>(event));
    default:
        return false;
    }
}

bool AuditionLists::mouseEvent(FileList& list, QMouseEvent& event) {
    const QPoint at = event.position().toPoint();
    switch (event.type()) {
    case QEvent::MouseButtonPress:
        // A drag starts when the mouse moves far enough with the button held on a row.
        pressedList_ =
            event.button() == Qt::LeftButton && list.widget().indexAt(at).isValid() ? &list : nullptr;
        pressedAt_ = at;
        return false;
    case QEvent::MouseMove:
        if (pressedList_ != &list || !(event.buttons() & Qt::LeftButton) ||
            (at - pressedAt_).manhattanLength() < QApplication::startDragDistance())
            return false;
        // Cleared before startDrag(), whose exec() runs until the drag is over, so that moves
        // arriving meanwhile start no second drag.
        pressedList_ = nullptr;
        startDrag(list);
        return true;
    case QEvent::MouseButtonDblClick:
        if (&list == &audition_ && event.button() == Qt::LeftButton && audition_.selectedRow() >= 0) {
            passed_.add(audition_.entry(audition_.selectedRow()));
            changed();
        }
        return false;
    default:
        pressedList_ = nullptr;
        return false;
    }
}

bool AuditionLists::dropEvent(FileList& target, QEvent* event) {
    // Qt's drag enter and move events derive from QDropEvent, so the cast holds for all three
    // types.
    auto* drop = static_cast<QDropEvent*>(event);
    FileList* source = sourceOfDrag(*drop->mimeData());
    const bool files = source == nullptr && holdsDroppedFiles(*drop->mimeData());
    if (source == nullptr && !files) {
        drop->ignore();
        return true;
    }
    drop->setDropAction(Qt::CopyAction);
    drop->accept();
    if (event->type() != QEvent::Drop)
        return true;
    if (files)
        addDropped(*drop->mimeData());
    else if (source != &target)
        target.merge(selectedEntries(*source));
    // Also runs when nothing was added, as after dropping a row on its own list.
    changed();
    return true;
}

} // namespace cantrevo
