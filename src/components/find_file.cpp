#include "components/find_file.h"

#include "components/file_pattern.h"
#include "components/listable_names.h"
#include "platform/files/file_attributes.h"
#include "platform/files/file_descriptor.h"
#include "platform/shell/mounts.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <deque>
#include <dirent.h>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <vector>

#include <QFile>
#include <QFileInfo>
#include <QSet>

namespace cantrevo {

int SearchRec::Attr() const {
    return entryAttributes(Path);
}

namespace {

bool isDotOrDotDot(const char* name) {
    return name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'));
}

struct FolderIdentity {
    dev_t device = 0;
    ino_t inode = 0;
    bool known = false;
};

QString withTrailingSlash(const QString& folder) {
    return folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
}

} // namespace

// One run of Execute: the pattern, the handlers and the folders still to visit. Each folder is
// read once; its entries are then gone through twice, for its subfolders and for its matches, so
// that the events come in the order of a listing of subfolders followed by a scan.
class FindFile::Walk {
public:
    explicit Walk(FindFile& finder)
        : finder_(finder), pattern_(finder.filter_), onChangeFolder_(finder.OnChangeFolder),
          onFileFound_(finder.OnFileFound) {
        static constexpr std::array<const char*, 3> pseudoFolders = {"/proc", "/sys", "/dev"};
        for (std::size_t i = 0; i < pseudoFolders.size(); ++i) {
            struct stat status {};
            if (::stat(pseudoFolders[i], &status) == 0 && S_ISDIR(status.st_mode))
                pseudoFolders_[i] = {status.st_dev, status.st_ino, true};
        }
    }

    void scanFolder(const QString& folder) {
        const QString listed = withTrailingSlash(folder);
        const FileDescriptor dir(openFolder(listed, true));
        if (!dir.valid())
            return;
        readEntries(dir.get());
        reportMatches(listed);
    }

    void searchTree(const QString& start) {
        barMountPoints(start);
        std::deque<QString> queue;
        queue.push_back(start);
        bool isStart = true;
        while (!queue.empty() && !finder_.aborted_) {
            const QString listed = withTrailingSlash(queue.front());
            const FileDescriptor dir(openFolder(listed, isStart));
            isStart = false;
            if (dir.valid()) {
                readEntries(dir.get());
                queueSubfolders(dir.get(), listed, queue);
                reportMatches(listed);
            }
            queue.pop_front();
        }
    }

private:
    struct Entry {
        std::size_t nameOffset;
        std::size_t nameBytes;
        unsigned char type;
    };

    // The folders below the start where the walk must not go: those that kernel file systems are
    // mounted on and, when the search stays on one file system, those that any other file system
    // is mounted on. Written as the walk writes its paths, which start with the start folder as
    // given, so that a queued folder is looked up as it is.
    void barMountPoints(const QString& start) {
        const QString canonicalStart = QFileInfo(start).canonicalFilePath();
        if (canonicalStart.isEmpty())
            return;
        const QString listedStart = withTrailingSlash(start);
        const qsizetype prefix = canonicalStart == QLatin1String("/") ? 1 : canonicalStart.size() + 1;
        for (const MountPoint& point : mountPoints()) {
            if (point.path == canonicalStart || !pathLiesIn(point.path, canonicalStart))
                continue;
            if (point.kernelFileSystem || finder_.stayOnFileSystem_)
                barred_.insert(listedStart + point.path.mid(prefix));
        }
    }

    // The start folder may be a link to a folder; the folders met on the way may not.
    int openFolder(const QString& folder, bool isStart) const {
        if (finder_.aborted_)
            return -1;
        const int flags = O_RDONLY | O_DIRECTORY | O_CLOEXEC | (isStart ? 0 : O_NOFOLLOW);
        return ::open(QFile::encodeName(folder).constData(), flags);
    }

    // Reads the entries straight from the kernel, in large blocks: the directory stream of the C
    // library would cost three more system calls per folder. A read error ends the listing.
    void readEntries(int fd) {
        entries_.clear();
        names_.clear();
        for (;;) {
            const ssize_t bytes = ::getdents64(fd, block_.data(), block_.size());
            if (bytes <= 0)
                return;
            for (ssize_t at = 0; at < bytes;) {
                const auto* entry = reinterpret_cast<const struct dirent64*>(block_.data() + at);
                const std::size_t nameBytes = std::strlen(entry->d_name);
                entries_.push_back({names_.size(), nameBytes, entry->d_type});
                names_.append(entry->d_name, nameBytes + 1);
                at += entry->d_reclen;
            }
        }
    }

    const char* nameOf(const Entry& entry) const { return names_.data() + entry.nameOffset; }

    // folder + the entry's name, built in one allocation for the usual plain ASCII name.
    QString pathOf(const QString& folder, const Entry& entry) const {
        const char* name = nameOf(entry);
        const auto nameBytes = static_cast<qsizetype>(entry.nameBytes);
        QString path;
        path.reserve(folder.size() + nameBytes);
        path.append(folder);
        if (std::all_of(name, name + nameBytes, [](char c) { return static_cast<unsigned char>(c) < 0x80; }))
            path.append(QLatin1String(name, nameBytes));
        else
            path.append(QString::fromUtf8(name, nameBytes));
        return path;
    }

    SearchRec recordOf(const QString& folder, const Entry& entry) const {
        return {pathOf(folder, entry), folder.size()};
    }

    bool isSubfolder(int dirFd, const Entry& entry) const {
        const char* name = nameOf(entry);
        if (isDotOrDotDot(name))
            return false;
        if (entry.type != DT_DIR && entry.type != DT_UNKNOWN)
            return false;
        const bool maybePseudo =
            std::strcmp(name, "proc") == 0 || std::strcmp(name, "sys") == 0 || std::strcmp(name, "dev") == 0;
        if (entry.type == DT_DIR && !maybePseudo)
            return true;
        struct stat status {};
        if (::fstatat(dirFd, name, &status, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISDIR(status.st_mode))
            return false;
        for (const FolderIdentity& pseudo : pseudoFolders_) {
            if (pseudo.known && pseudo.device == status.st_dev && pseudo.inode == status.st_ino)
                return false;
        }
        return true;
    }

    void queueSubfolders(int dirFd, const QString& folder, std::deque<QString>& queue) {
        for (const Entry& entry : entries_) {
            if (finder_.aborted_)
                return;
            if (!isSubfolder(dirFd, entry))
                continue;
            const SearchRec record = recordOf(folder, entry);
            if (!barred_.isEmpty() && barred_.contains(record.Path))
                continue;
            queue.push_back(record.Path);
            if (onChangeFolder_)
                onChangeFolder_(finder_, folder, record);
        }
    }

    void reportMatches(const QString& folder) {
        for (const Entry& entry : entries_) {
            if (finder_.aborted_)
                return;
            if (!pattern_.matches(nameOf(entry), entry.nameBytes))
                continue;
            const SearchRec record = recordOf(folder, entry);
            if (onChangeFolder_)
                onChangeFolder_(finder_, folder, record);
            if (isDotOrDotDot(nameOf(entry)))
                continue;
            if (finder_.refused_ != nullptr && nameFaultOfBytes(nameOf(entry)) == NameFault::NotText) {
                finder_.refused_->add(record.Path, NameFault::NotText);
                continue;
            }
            finder_.files_.append(record.Path);
            if (onFileFound_)
                onFileFound_(finder_, folder, record.Name());
        }
    }

    FindFile& finder_;
    const FilePattern pattern_;
    // Copies, so that a handler may reassign the finder's handlers while it runs.
    const ChangeFolderEvent onChangeFolder_;
    const FoundFileEvent onFileFound_;
    std::array<FolderIdentity, 3> pseudoFolders_;
    QSet<QString> barred_;
    std::vector<Entry> entries_;
    std::string names_;
    std::vector<char> block_ = std::vector<char>(std::size_t{64} * 1024);
};

FindFile::FindFile(QObject* owner) : QObject(owner) {}

void FindFile::Execute() {
    aborted_ = false;
    files_.clear();
    const NotifyEvent beforeExecute = BeforeExecute;
    if (beforeExecute)
        beforeExecute(*this);
    if (!directory_.isEmpty()) {
        Walk walk(*this);
        if (recurse_)
            walk.searchTree(directory_);
        else
            walk.scanFolder(directory_);
    }
    const NotifyEvent afterExecute = AfterExecute;
    if (afterExecute)
        afterExecute(*this);
}

} // namespace cantrevo
