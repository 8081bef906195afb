/*
 * Shows the folders below one root in a tree view and keeps its selection and expanded nodes in
 * step with the disk. The property setters store a value and, where the current root depends on
 * it, go through Reload, which rebuilds the root once Loaded() has cleared loading_. setDirectory
 * turns a path into an item list that SelectPidl walks down. The view's signals come back into
 * nodeExpanded and currentNodeChanged, which read folders and call OnChange. The nodes belong to
 * model_, so a ShellNode pointer holds just until its row is removed.
 */
#include "components/shell_tree.h"

#include <algorithm>
#include <optional>

#include <QFileInfo>
#include <QHeaderView>
#include <QPalette>
#include <QPersistentModelIndex>
#include <QScopedValueRollback>
#include <QTimer>

namespace cantrevo {

namespace {

bool isExistingFolder(const QString& path) {
    return !path.isEmpty() && QFileInfo(path).isDir();
}

// level is the place in list of the wanted child's own item and equals the length of node's
// FullID: below a node of 2 items the child is matched by list.at(2). Children not read yet are
// not found, so node is populated first.
ShellNode* FindChildByItem(const ShellNode* node, const ShellItemId& list, qsizetype level) {
    const QString& item = list.at(level);
    for (const auto& child : node->children()) {
        if (child->ItemID == item)
            return child.get();
    }
    return nullptr;
}

} // namespace

QString NormalizeFolderPath(const QString& path) {
    QString folder = path;
    // Each pass drops one name and keeps the slash before it: "/a/gone/x" becomes "/a/gone/", then
    // "/a/", which ends the loop if it exists. Without a slash lastIndexOf gives -1, the text
    // becomes empty and the fallback below gives "/".
    while (folder.size() > 1 && !isExistingFolder(folder)) {
        if (folder.endsWith(u'/'))
            folder.chop(1);
        folder.truncate(folder.lastIndexOf(u'/') + 1);
    }
    if (!isExistingFolder(folder))
        folder = QStringLiteral("/");
    if (folder.size() > 1 && folder.endsWith(u'/'))
        folder.chop(1);
    return folder;
}

ShellTree::ShellTree(QWidget* parent) : ShellTree(ShellNamespace::systemRoots(), parent) {}

ShellTree::ShellTree(ShellNamespace::Roots roots, QWidget* parent)
    : QTreeView(parent), shell_(std::move(roots)), model_(std::make_unique<ShellTreeModel>(shell_)) {
    setModel(model_.get());
    setHeaderHidden(true);
    header()->setStretchLastSection(true);
    setUniformRowHeights(true);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::SingleSelection);
    // The selection stays as visible while another control has the focus.
    QPalette colours = palette();
    colours.setColor(QPalette::Inactive, QPalette::Highlight,
                     colours.color(QPalette::Active, QPalette::Highlight));
    colours.setColor(QPalette::Inactive, QPalette::HighlightedText,
                     colours.color(QPalette::Active, QPalette::HighlightedText));
    setPalette(colours);
    connect(this, &QTreeView::expanded, this, [this](const QModelIndex& index) { nodeExpanded(index); });
    connect(this, &QTreeView::collapsed, this, [this](const QModelIndex& index) {
        // The next expansion reads the folder again.
        if (ShellNode* node = model_->nodeOf(index))
            node->Stale = true;
    });
    // Connected after setModel(), which gives the view a new selection model; a connection to an
    // earlier one would hear nothing.
    connect(selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& current, const QModelIndex& previous) {
                currentNodeChanged(current, previous);
            });
}

ShellTree::~ShellTree() {
    // No change is reported while the tree goes; the view lets go of the model before the model goes.
    OnChange = nullptr;
    setModel(nullptr);
}

void ShellTree::Loaded() {
    // Cleared first, since Reload returns at once while loading_ is set.
    loading_ = false;
    Reload(ReloadMode::Rebuild);
}

QString ShellTree::Directory() const {
    const ShellNode* node = model_->nodeOf(currentIndex());
    return node == nullptr ? QString() : shell_.path(node->FullID);
}

void ShellTree::setDirectory(const QString& value) {
    const QString folder = NormalizeFolderPath(value);
    if (folder == Directory() || loading_)
        return;
    // With a root in place the path is looked up below it, because SelectPidl accepts just a list
    // that begins with the root's FullID.
    const ShellNode* root = model_->rootNode();
    const std::optional<ShellItemId> list =
        root == nullptr ? PathToPidl(folder) : shell_.parsePathBelow(folder, root->FullID);
    if (list)
        SelectPidl(*list);
}

void ShellTree::setRootUsePIDL(bool value) {
    if (value == rootUsePIDL_)
        return;
    rootUsePIDL_ = value;
    Reload(ReloadMode::Rebuild);
}

void ShellTree::setRootPIDL(Pidls value) {
    if (value == rootPIDL_)
        return;
    rootPIDL_ = value;
    // While the root comes from rootDir_ the value is just stored; setRootUsePIDL(true) rebuilds
    // with it later.
    if (rootUsePIDL_)
        Reload(ReloadMode::RootPidlChanged);
}

void ShellTree::setRootDir(const QString& value) {
    const QString folder = NormalizeFolderPath(value);
    if (folder == rootDir_)
        return;
    rootDir_ = folder;
    if (!rootUsePIDL_)
        Reload(ReloadMode::RootDirChanged);
}

void ShellTree::setOptions(VisOptions value) {
    if (value == options_)
        return;
    options_ = value;
    model_->setOptions(value);
    Reload(ReloadMode::Rebuild);
}

std::optional<ShellItemId> ShellTree::PathToPidl(const QString& path) const {
    return shell_.parsePath(NormalizeFolderPath(path));
}

void ShellTree::SelectPidl(const ShellItemId& list) {
    ShellNode* node = model_->rootNode();
    if (node == nullptr)
        return;
    // target and depth count items from the start of the list: with a root of 1 item and a list of
    // 3, two passes lead to the folder. The lengths are compared before first(depth), so it is not
    // asked for more items than list has.
    const qsizetype target = list.size();
    qsizetype depth = node->FullID.size();
    // A path outside the root selects nothing rather than a look-alike below the root.
    if (depth > target || list.first(depth) != node->FullID)
        return;
    while (depth < target) {
        // A node collapsed earlier is reread here too, through the expanded signal. node itself
        // stays valid, as a gone node is taken out by a timer and not during this call.
        expandNode(node);
        ShellNode* child = FindChildByItem(node, list, depth);
        // A folder made since the node was read is found by reading it again.
        if (child == nullptr && model_->reread(node))
            child = FindChildByItem(node, list, depth);
        if (child == nullptr)
            break;
        node = child;
        depth = node->FullID.size();
    }
    // Stopping short leaves the selection alone, though the nodes opened on the way stay expanded.
    if (depth == target)
        setCurrentIndex(model_->indexOf(node));
}

void ShellTree::Reload(ReloadMode mode) {
    if (loading_)
        return;
    // Both are read before BuildRoot, which selects the new root and may overwrite rootDir_.
    const QString selected = Directory();
    const QString rootText = rootDir_;
    BuildRoot();
    // A new root directory tries to get the old selection back. Otherwise the former rootDir_ is
    // applied again: if "/a/b" was deleted, BuildRoot has stored "/a", and setRootDir normalises
    // "/a/b" to the same and returns. Should they differ, the nested Reload runs as RootDirChanged
    // and takes the first branch, so it goes no deeper.
    if (mode == ReloadMode::RootDirChanged)
        setDirectory(selected);
    else if (!rootText.isEmpty())
        setRootDir(rootText);
}

void ShellTree::BuildRoot() {
    shell_.refresh();
    std::optional<ShellItemId> list;
    if (rootUsePIDL_) {
        list = shell_.specialFolderLocation(rootPIDL_);
    } else {
        list = PathToPidl(rootDir_);
        if (!list)
            list = PathToPidl(QStringLiteral("/"));
    }
    const ShellItemId rootId = list.value_or(ShellItemId());
    model_->setRoot(rootId);
    ShellNode* root = model_->rootNode();
    expandNode(root);
    // This move is not muted, so a rebuild reports the new root through OnChange.
    setCurrentIndex(model_->indexOf(root));
    if (!rootUsePIDL_ && !shell_.path(rootId).isEmpty())
        rootDir_ = shell_.path(rootId);
}

void ShellTree::expandNode(ShellNode* node) {
    model_->populate(node);
    expand(model_->indexOf(node));
}

void ShellTree::nodeExpanded(const QModelIndex& index) {
    ShellNode* node = model_->nodeOf(index);
    if (node == nullptr)
        return;
    if (isGone(node)) {
        dropLaterIfGone(index, {});
        return;
    }
    // A collapsed node has its old children reread in place, and populate below then does nothing;
    // a node never read is filled by populate.
    if (node->Stale) {
        node->Stale = false;
        rereadChildren(node);
    }
    model_->populate(node);
    // The view keeps the expand marks of its layout; a node that turned out empty loses its mark.
    if (node->children().empty())
        scheduleDelayedItemsLayout();
}

void ShellTree::rereadChildren(ShellNode* node) {
    // The drives may have changed since they were listed.
    shell_.refresh();
    // The child of node that holds the selection, by its item, which outlasts the child's node.
    std::optional<QString> selectedChild;
    // Climbs from the selected node to the child of node that leads to it. With the selection
    // elsewhere, or on node itself, nothing is remembered.
    for (const ShellNode* on = model_->nodeOf(currentIndex()); on != nullptr; on = on->parent()) {
        if (on->parent() == node) {
            selectedChild = on->ItemID;
            break;
        }
    }
    {
        // Removing rows makes the selection model pick another current row by itself; quiet_ keeps
        // that passing choice from the window. When reread returns false, no row was changed.
        const QScopedValueRollback quiet(quiet_, true);
        if (!model_->reread(node))
            return;
    }
    if (!selectedChild)
        return;
    const auto& children = node->children();
    if (std::any_of(children.begin(), children.end(),
                    [&](const auto& child) { return child->ItemID == *selectedChild; }))
        return;
    // The selection lay in a child that went: it moves to node, and the window is told.
    const QModelIndex nodeIndex = model_->indexOf(node);
    // If the view has already moved to node, setCurrentIndex would raise no signal, so the change
    // is reported directly.
    if (currentIndex() != nodeIndex)
        setCurrentIndex(nodeIndex);
    else
        currentNodeChanged(nodeIndex, {});
}

// The root has no parent and never counts as gone, so dropGoneNode can rely on a parent.
bool ShellTree::isGone(const ShellNode* node) const {
    // A name that is not text gives a path that leads nowhere; the folder may well be there.
    if (node == nullptr || node->parent() == nullptr || !node->item.nameIsText)
        return false;
    return !shell_.exists(node->FullID, node->item.isFolder);
}

void ShellTree::dropGoneNode(ShellNode* node) {
    // Whatever is needed of node is taken first, since model_->remove destroys it with its
    // subtree.
    ShellNode* parent = node->parent();
    const QString path = shell_.path(node->FullID);
    const ShellNode* selected = model_->nodeOf(currentIndex());
    const bool selectionInside = selected != nullptr && selected->isWithin(node);
    {
        const QScopedValueRollback quiet(quiet_, true);
        model_->remove(node);
    }
    // This move is reported; if parent is gone too, currentNodeChanged queues its removal in turn,
    // so the tree climbs step by step.
    if (selectionInside) {
        const QModelIndex parentIndex = model_->indexOf(parent);
        if (currentIndex() != parentIndex)
            setCurrentIndex(parentIndex);
        else
            currentNodeChanged(parentIndex, {});
    }
    if (parent->children().empty())
        scheduleDelayedItemsLayout();
    if (OnFolderGone)
        OnFolderGone(*this, path);
}

void ShellTree::dropLaterIfGone(const QModelIndex& index, const QModelIndex& previous) {
    // Persistent indexes follow row changes until the timer fires and turn invalid if their row
    // goes. With the tree as context, the call is dropped when the tree is destroyed. isGone is
    // asked again, as the folder may have come back meanwhile.
    QTimer::singleShot(0, this,
                       [this, gone = QPersistentModelIndex(index), before = QPersistentModelIndex(previous)] {
                           ShellNode* node = model_->nodeOf(gone);
                           if (!gone.isValid() || !isGone(node))
                               return;
                           // The selection goes back to where it was, as the window last heard of it.
                           ShellNode* previousNode = before.isValid() ? model_->nodeOf(before) : nullptr;
                           if (model_->nodeOf(currentIndex()) == node && previousNode != nullptr &&
                               !previousNode->isWithin(node)) {
                               // currentNodeChanged returns early while quiet_ is set, so the open
                               // icon is moved by hand. dropGoneNode then finds the selection
                               // outside node and reports just the lost folder. A call from
                               // nodeExpanded has no previous node, so there a selection inside
                               // moves to the parent.
                               const QScopedValueRollback quiet(quiet_, true);
                               setCurrentIndex(before);
                               model_->setOpenNode(previousNode);
                           }
                           dropGoneNode(node);
                       });
}

void ShellTree::paintEvent(QPaintEvent* event) {
    // Subfolders are looked for just in rows on screen, so a long list costs disk reads only as it
    // scrolls into view. A lost mark needs a new layout before the base class paints, or the old
    // mark would be drawn.
    bool marksTaken = false;
    const int bottom = viewport()->height();
    for (QModelIndex index = indexAt(QPoint(0, 0)); index.isValid() && visualRect(index).top() < bottom;
         index = indexBelow(index))
        marksTaken |= model_->settleChildMark(index);
    if (marksTaken)
        doItemsLayout();
    QTreeView::paintEvent(event);
}

void ShellTree::currentNodeChanged(const QModelIndex& current, const QModelIndex& previous) {
    if (quiet_)
        return;
    const ShellNode* node = model_->nodeOf(current);
    // A folder chosen that is gone adds nothing: the window is not told of it, and it goes.
    if (node != nullptr && isGone(node)) {
        dropLaterIfGone(current, previous);
        return;
    }
    // node is null when nothing is selected, and OnChange then gets that null.
    model_->setOpenNode(node);
    if (OnChange)
        OnChange(*this, node);
}

} // namespace cantrevo
