#pragma once
// The window's two lists of file paths over its list widgets: adding with exact, case-sensitive
// uniqueness, header texts, deletes, replace and merge, swap, and the moves between the lists by
// double-click and drag and drop, with file drops from the desktop landing in the Audition list.
// Main thread only.

#include "dialogs/main_window_access.h"

#include <functional>

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QPoint>
#include <QString>
#include <QStringList>

class QListWidget;
class QMimeData;
class QMouseEvent;

namespace cantrevo {

// One list over its widget. A hash of the texts lies beside it, kept in step with every change of
// the widget's rows, whoever makes it, so that the unique add costs the same for any length.
class FileList : public QObject {
    Q_OBJECT
public:
    // headerFormat holds "%1" where the count goes.
    FileList(QListWidget& widget, QString headerFormat, QObject* parent = nullptr);

    QListWidget& widget() const { return widget_; }
    int count() const;
    QString entry(int row) const;
    QStringList entries() const;
    bool contains(const QString& path) const { return index_.contains(path); }
    // -1 when nothing is selected.
    int selectedRow() const;
    QString headerText() const;

    // Appends path unless exactly that text (case counts) is listed or it holds a line break, which a
    // list file could not keep; true when it was added.
    bool add(const QString& path);
    // add for each path, first to last; returns how many were added.
    int merge(const QStringList& paths);
    // The list becomes exactly entries, duplicates included.
    void replace(const QStringList& entries);
    // A removal leaves the selected entry selected while it stays, and nothing selected once it goes;
    // it never tells the widget's own selection signals.
    void removeAt(int row);
    // Removes every entry for which doomed holds; returns how many went. Runs of neighbours go at once.
    int removeIf(const std::function<bool(const QString& entry)>& doomed);
    void clear();

signals:
    // The entry count changed, with the header text that shows it.
    void headerChanged(const QString& text);
    // An entry went, the entries after it moving up; several that go together are told from the
    // last to the first, so that each row is the one it was before.
    void entryRemoved(int row);
    // Every entry went at once (the list was cleared or replaced).
    void entriesReplaced();

private:
    void rowsInserted(int first, int last);
    void rowsAboutToBeRemoved(int first, int last);
    void rebuildIndex();
    void removeQuietly(const std::function<void()>& removal);
    void forget(const QString& text);

    QListWidget& widget_;
    QString headerFormat_;
    QHash<QString, int> index_; // each text with the number of rows holding it
};

class AuditionLists : public QObject {
    Q_OBJECT
public:
    AuditionLists(QListWidget& audlist, QListWidget& passedList, QObject* parent = nullptr);

    FileList& audition() { return audition_; }
    FileList& passed() { return passed_; }
    FileList& list(WindowList id) { return id == WindowList::Audition ? audition_ : passed_; }

    bool addToAuditionList(const QString& path) { return audition_.add(path); }
    bool addToPassedList(const QString& path) { return passed_.add(path); }

    // The Passed list's entries replace the Audition list's (each text once) and the Passed list empties.
    void swap();
    // Adds the path of every local file or folder of a drop from the desktop to the Audition list, in
    // the order given; returns how many paths the drop held. Paths whose names a list cannot hold are
    // left out and told in a message.
    int addDropped(const QMimeData& data);
    static bool holdsDroppedFiles(const QMimeData& data);
    // The list a drag of rows came from, named in its data; nullptr for other drags. Other drop
    // targets of the window (the quick-copy image) ask too.
    FileList* sourceOfDrag(const QMimeData& data);

    // Runs after every change made by a person on the lists themselves: a drop, a drag between the
    // lists, a double-click.
    std::function<void()> onChanged;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    FileList* listOfViewport(QObject* viewport);
    bool mouseEvent(FileList& list, QMouseEvent& event);
    void startDrag(FileList& source);
    bool dropEvent(FileList& target, QEvent* event);
    void changed();

    FileList audition_;
    FileList passed_;
    // Names this pair of lists in the drags it starts, so that a drop tells its own drags from others.
    QByteArray dragOrigin_;
    FileList* pressedList_ = nullptr;
    QPoint pressedAt_;
};

} // namespace cantrevo
