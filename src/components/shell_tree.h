#pragma once
// A tree of the folders of the shell namespace below one root, enumerated lazily as nodes are expanded.
// Main thread only; the file system is read on that thread.

#include "components/shell_tree_types.h"
#include "platform/shell/shell_namespace.h"

#include <functional>
#include <memory>

#include <QTreeView>

namespace cantrevo {

// An existing folder: the path itself, else its nearest existing parent, else "/"; no trailing "/".
QString NormalizeFolderPath(const QString& path);

class ShellTree : public QTreeView {
    Q_OBJECT
public:
    explicit ShellTree(QWidget* parent = nullptr);
    explicit ShellTree(ShellNamespace::Roots roots, QWidget* parent = nullptr);
    ~ShellTree() override;

    // Ends the setting-up: builds, expands and selects the root. Until then property writes are only
    // stored and directory writes are ignored, so set the properties and OnChange first.
    void Loaded();

    // The selected folder's path; empty without a selection and for items without a path.
    QString Directory() const;
    // Expands down to the folder (or its nearest existing parent) and selects it.
    void setDirectory(const QString& value);
    // Whether the folder is the top of a drive: of a file system listed under "Computer".
    bool isDriveTop(const QString& folder) const { return shell_.isMountPoint(folder); }

    bool RootUsePIDL() const { return rootUsePIDL_; }
    void setRootUsePIDL(bool value);
    Pidls RootPIDL() const { return rootPIDL_; }
    void setRootPIDL(Pidls value);
    QString RootDir() const { return rootDir_; }
    void setRootDir(const QString& value);
    VisOptions Options() const { return options_; }
    void setOptions(VisOptions value);

    // Fires after the selection has moved, so that Directory() already gives the new folder.
    std::function<void(ShellTree& sender, const ShellNode* node)> OnChange;
    // Fires when a folder chosen or expanded turned out to be gone (deleted, or its drive unmounted)
    // and was taken out of the tree, with the path it had.
    std::function<void(ShellTree& sender, const QString& path)> OnFolderGone;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    enum class ReloadMode { Rebuild, RootPidlChanged, RootDirChanged };

    std::optional<ShellItemId> PathToPidl(const QString& path) const;
    void SelectPidl(const ShellItemId& list);
    void Reload(ReloadMode mode);
    void BuildRoot();
    void expandNode(ShellNode* node);
    void nodeExpanded(const QModelIndex& index);
    void currentNodeChanged(const QModelIndex& current, const QModelIndex& previous);
    bool isGone(const ShellNode* node) const;
    // Takes a gone node out of the tree; a selection inside it moves to the node's parent.
    void dropGoneNode(ShellNode* node);
    // A chosen or expanded node that is gone is taken out once the view has finished with the event.
    void dropLaterIfGone(const QModelIndex& index, const QModelIndex& previous);
    void rereadChildren(ShellNode* node);

    QString rootDir_ = QStringLiteral("/");
    Pidls rootPIDL_ = Pidls::PIDL_DESKTOP;
    VisOptions options_ = VisOption::TF_FOLDERS;
    bool rootUsePIDL_ = true;
    bool loading_ = true;
    bool quiet_ = false; // selection moves of the tree's own that the window is not told of
    ShellNamespace shell_;
    std::unique_ptr<ShellTreeModel> model_;
};

} // namespace cantrevo
