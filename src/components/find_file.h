#pragma once
// Searches one folder, or breadth-first a folder and every folder below it, for names matching a
// pattern. Runs on the calling thread: Execute returns when the search ends or was stopped; the
// handlers run inside it and may run the event loop. Abort is the only call allowed meanwhile.

#include <functional>

#include <QObject>
#include <QString>
#include <QStringList>
#include <QStringView>

namespace cantrevo {

class RefusedNames;

// One folder entry as the search met it.
struct SearchRec {
    QString Path;           // the folder's path followed by the entry's name
    qsizetype nameStart{0}; // where the name begins in Path
    QStringView Name() const { return QStringView(Path).sliced(nameStart); }
    // The entry's attribute bits (FileAttribute), read from the file system when asked for; a
    // symbolic link is not followed.
    int Attr() const;
};

class FindFile : public QObject {
public:
    using NotifyEvent = std::function<void(FindFile& sender)>;
    // directory ends with "/".
    using ChangeFolderEvent =
        std::function<void(FindFile& sender, const QString& directory, const SearchRec& entry)>;
    // foundInDir ends with "/", so foundInDir + foundFileName is the full path, which Files() holds
    // last when the event comes. The name is valid while the handler runs.
    using FoundFileEvent =
        std::function<void(FindFile& sender, const QString& foundInDir, QStringView foundFileName)>;

    explicit FindFile(QObject* owner = nullptr);

    bool Recurse() const { return recurse_; }
    void setRecurse(bool recurse) { recurse_ = recurse; }
    const QString& Directory() const { return directory_; }
    void setDirectory(const QString& directory) { directory_ = directory; }
    // Wildcard pattern ("*", "?"), matched without regard to case; "*.*" matches every name.
    const QString& Filter() const { return filter_; }
    void setFilter(const QString& filter) { filter_ = filter; }
    // Full paths found by the last Execute, in the order found.
    const QStringList& Files() const { return files_; }
    void setFiles(const QStringList& files) { files_ = files; }
    // With it on, a recursive search enters no folder of another file system than its start
    // folder's (the folders other file systems are mounted on are still reported as names).
    bool stayOnFileSystem() const { return stayOnFileSystem_; }
    void setStayOnFileSystem(bool stay) { stayOnFileSystem_ = stay; }
    // Given a tally, matches whose names are not UTF-8 text, which no path of Files() could name
    // again, are left out and told there; without one they are found like any other.
    void setRefusedNames(RefusedNames* refused) { refused_ = refused; }

    // Runs one search. Symbolic links to folders are not followed, and neither /proc, /sys and
    // /dev nor any folder a kernel file system is mounted on (see mountPoints) is entered;
    // folders that cannot be read yield nothing. Handler exceptions pass through, without
    // AfterExecute. Not re-entrant: a handler must not call Execute.
    void Execute();
    // Stops a running search after the entry being reported.
    void Abort() { aborted_ = true; }

    NotifyEvent BeforeExecute;
    NotifyEvent AfterExecute;
    ChangeFolderEvent OnChangeFolder;
    FoundFileEvent OnFileFound;

private:
    class Walk;

    QString directory_;
    bool recurse_ = false;
    bool stayOnFileSystem_ = false;
    QString filter_ = QStringLiteral("*.*");
    bool aborted_ = false;
    QStringList files_;
    RefusedNames* refused_ = nullptr;
};

} // namespace cantrevo
