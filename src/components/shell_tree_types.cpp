/*
 * Holds the tree's nodes and presents them to Qt views as a one-column item model with a single
 * root row. Each index carries a pointer to its ShellNode, and each node knows its parent and its
 * row, so the two convert without a search. Children are read from the shell namespace on demand
 * by populate and brought up to date by reread, which keeps the nodes still present. Changes to
 * the child lists run between Qt's begin and end calls and renumber the rows before the end call,
 * because views ask for indexes during it.
 */
#include "components/shell_tree_types.h"

#include "components/shell_icons.h"

#include <QSet>

namespace cantrevo {

// A node counts as within itself, so a test against a node about to be removed covers that node as
// well as its descendants.
bool ShellNode::isWithin(const ShellNode* other) const {
    for (const ShellNode* node = this; node != nullptr; node = node->parent_) {
        if (node == other)
            return true;
    }
    return false;
}

ShellTreeModel::ShellTreeModel(const ShellNamespace& shell, QObject* parent)
    : QAbstractItemModel(parent), shell_(shell) {}

ShellTreeModel::~ShellTreeModel() = default;

void ShellTreeModel::setRoot(const ShellItemId& rootId) {
    beginResetModel();
    // Cleared before the old root is destroyed, as it may point into the old tree.
    openNode_ = nullptr;
    root_ = std::make_unique<ShellNode>();
    root_->ItemID = rootId.isEmpty() ? QString() : rootId.last();
    root_->FullID = rootId;
    root_->item = shell_.describe(rootId);
    // The root is marked as having children without a look at the disk; populate settles the real
    // answer.
    root_->hasChildren_ = true;
    endResetModel();
}

ShellNode* ShellTreeModel::nodeOf(const QModelIndex& index) const {
    return index.isValid() ? static_cast<ShellNode*>(index.internalPointer()) : nullptr;
}

// Relies on row_ being current, which renumber sees to after each change. A null node, such as the
// root's parent, gives the invalid index that Qt takes for the top level.
QModelIndex ShellTreeModel::indexOf(const ShellNode* node) const {
    return node == nullptr ? QModelIndex() : createIndex(node->row_, 0, const_cast<ShellNode*>(node));
}

// The child's FullID is the parent's with one item added, so its length tells its depth, which
// ShellTree::SelectPidl counts on. item is moved last because its name is used twice before. The
// row is left to renumber.
std::unique_ptr<ShellNode> ShellTreeModel::makeChild(ShellNode* parent, ShellItem item) const {
    auto child = std::make_unique<ShellNode>();
    child->ItemID = item.item;
    child->FullID = parent->FullID;
    child->FullID.append(item.item);
    child->item = std::move(item);
    child->parent_ = parent;
    return child;
}

void ShellTreeModel::renumber(ShellNode* parent, std::size_t from) {
    for (std::size_t row = from; row < parent->children_.size(); ++row)
        parent->children_[row]->row_ = static_cast<int>(row);
}

void ShellTreeModel::populate(ShellNode* node) {
    if (node == nullptr || node->Populated)
        return;
    // Set before reading, so a folder that cannot be read is not tried again at each fetchMore;
    // reread can still try it later.
    node->Populated = true;
    const ShellEnumFlags flags{options_.testFlag(VisOption::TF_FOLDERS),
                               options_.testFlag(VisOption::TF_NONFOLDERS),
                               options_.testFlag(VisOption::TF_HIDDEN)};
    std::optional<std::vector<ShellItem>> items =
        node->item.isFolder ? shell_.children(node->FullID, flags) : std::vector<ShellItem>{};
    if (!items)
        return;
    const QModelIndex parentIndex = indexOf(node);
    // Qt takes the last row inclusively: 3 items are announced as rows 0 to 2. An empty list would
    // give 0 to -1, so it announces nothing.
    if (!items->empty()) {
        beginInsertRows(parentIndex, 0, static_cast<int>(items->size()) - 1);
        node->children_.reserve(items->size());
        for (ShellItem& item : *items)
            node->children_.push_back(makeChild(node, std::move(item)));
        renumber(node, 0);
        endInsertRows();
    }
    node->hasChildren_ = !node->children_.empty();
}

// Merges the folder's present content into the child list instead of rebuilding it, so children
// that stay keep their nodes, and with them their expansion and selection. Returns false, with
// nothing changed, for a node never populated, an item that is not a folder or a folder that
// cannot be read.
bool ShellTreeModel::reread(ShellNode* node) {
    if (node == nullptr || !node->Populated || !node->item.isFolder)
        return false;
    const ShellEnumFlags flags{options_.testFlag(VisOption::TF_FOLDERS),
                               options_.testFlag(VisOption::TF_NONFOLDERS),
                               options_.testFlag(VisOption::TF_HIDDEN)};
    std::optional<std::vector<ShellItem>> items = shell_.children(node->FullID, flags);
    if (!items)
        return false;
    QSet<QString> present;
    for (const ShellItem& item : *items)
        present.insert(item.item);
    // Runs of neighbours go, and come, at once, so that a folder that changed much costs one pass.
    for (std::size_t end = node->children_.size(); end > 0;) {
        // Works from the end, so a removal does not shift the rows still to be checked. With
        // children a, b, c, d and a folder now holding a, d, e, d is kept, then first = 1 and end
        // = 3 take out b and c together.
        if (present.contains(node->children_[end - 1]->ItemID)) {
            --end;
            continue;
        }
        std::size_t first = end - 1;
        while (first > 0 && !present.contains(node->children_[first - 1]->ItemID))
            --first;
        removeRows(node, first, end);
        end = first;
    }
    // The children that stay are in display order already, so each new item goes where the list
    // holds something else.
    const QModelIndex parentIndex = indexOf(node);
    std::size_t row = 0;
    while (row < items->size()) {
        if (row < node->children_.size() && node->children_[row]->ItemID == (*items)[row].item) {
            ++row;
            continue;
        }
        // The run of new items ends at the one that matches the child now at row. With children b,
        // d and items a, b, c, d, a goes in at row 0 and c at row 2. Past the last child, the rest
        // go in as one run.
        std::size_t end = row + 1;
        while (end < items->size() &&
               (row >= node->children_.size() || node->children_[row]->ItemID != (*items)[end].item))
            ++end;
        std::vector<std::unique_ptr<ShellNode>> added;
        added.reserve(end - row);
        for (std::size_t at = row; at < end; ++at)
            added.push_back(makeChild(node, std::move((*items)[at])));
        beginInsertRows(parentIndex, static_cast<int>(row), static_cast<int>(end) - 1);
        node->children_.insert(node->children_.begin() + static_cast<std::ptrdiff_t>(row),
                               std::make_move_iterator(added.begin()), std::make_move_iterator(added.end()));
        renumber(node, row);
        endInsertRows();
        // Continues after the run, whose items were moved from and must not be compared again.
        row = end;
    }
    node->hasChildren_ = !node->children_.empty();
    return true;
}

// The root cannot be removed this way: it has no parent, and the call does nothing, as it does for
// null.
void ShellTreeModel::remove(ShellNode* node) {
    ShellNode* parent = node == nullptr ? nullptr : node->parent_;
    if (parent == nullptr)
        return;
    const auto row = static_cast<std::size_t>(node->row_);
    removeRows(parent, row, row + 1);
}

// Takes out the rows from first up to, but not including, end. The erase destroys the nodes, so
// openNode_ is dropped if it lies in one of their subtrees; otherwise the next setOpenNode would
// use a dead pointer.
void ShellTreeModel::removeRows(ShellNode* parent, std::size_t first, std::size_t end) {
    for (std::size_t row = first; row < end; ++row) {
        if (openNode_ != nullptr && openNode_->isWithin(parent->children_[row].get()))
            openNode_ = nullptr;
    }
    beginRemoveRows(indexOf(parent), static_cast<int>(first), static_cast<int>(end) - 1);
    parent->children_.erase(parent->children_.begin() + static_cast<std::ptrdiff_t>(first),
                            parent->children_.begin() + static_cast<std::ptrdiff_t>(end));
    renumber(parent, first);
    endRemoveRows();
    parent->hasChildren_ = !parent->children_.empty();
}

void ShellTreeModel::setOpenNode(const ShellNode* node) {
    const ShellNode* previous = openNode_;
    // Stored before the signals, as data() compares with it: the previous node is redrawn closed
    // and the new one open.
    openNode_ = node;
    for (const ShellNode* changed : {previous, node}) {
        if (changed != nullptr) {
            const QModelIndex changedIndex = indexOf(changed);
            emit dataChanged(changedIndex, changedIndex, {Qt::DecorationRole});
        }
    }
}

// The invalid parent has one child, the root at row 0. Other rows are checked against the children
// read so far, so a row not there gives an invalid index.
QModelIndex ShellTreeModel::index(int row, int column, const QModelIndex& parent) const {
    if (column != 0 || row < 0)
        return {};
    if (!parent.isValid())
        return row == 0 && root_ ? createIndex(0, 0, root_.get()) : QModelIndex();
    const ShellNode* node = nodeOf(parent);
    if (row >= static_cast<int>(node->children_.size()))
        return {};
    return createIndex(row, 0, node->children_[row].get());
}

QModelIndex ShellTreeModel::parent(const QModelIndex& child) const {
    const ShellNode* node = nodeOf(child);
    return node == nullptr ? QModelIndex() : indexOf(node->parent_);
}

int ShellTreeModel::rowCount(const QModelIndex& parent) const {
    if (!parent.isValid())
        return root_ ? 1 : 0;
    if (parent.column() != 0)
        return 0;
    return static_cast<int>(nodeOf(parent)->children_.size());
}

int ShellTreeModel::columnCount(const QModelIndex&) const {
    return 1;
}

QVariant ShellTreeModel::data(const QModelIndex& index, int role) const {
    const ShellNode* node = nodeOf(index);
    if (node == nullptr)
        return {};
    switch (role) {
    case Qt::DisplayRole:
        return node->item.displayName;
    case Qt::DecorationRole:
        if (node->item.iconKind == ShellIconKind::File)
            return fileTypeIcon(node->item.fileIconName);
        return shellIcon(node->item.iconKind, node == openNode_);
    default:
        return {};
    }
}

Qt::ItemFlags ShellTreeModel::flags(const QModelIndex& index) const {
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}

// hasChildren_ is an optional, so the test asks whether an answer is known, not what it is; each
// folder is therefore looked up once. Until then hasChildren() answers true, so the picture
// changes, and true is returned, just when the answer turns out to be false.
bool ShellTreeModel::settleChildMark(const QModelIndex& index) {
    ShellNode* node = nodeOf(index);
    if (node == nullptr || node->hasChildren_ || !node->item.isFolder)
        return false;
    node->hasChildren_ = shell_.mayHaveSubFolders(node->FullID, options_.testFlag(VisOption::TF_HIDDEN));
    return !*node->hasChildren_;
}

bool ShellTreeModel::hasChildren(const QModelIndex& parent) const {
    if (!parent.isValid())
        return root_ != nullptr;
    const ShellNode* node = nodeOf(parent);
    if (parent.column() != 0 || !node->item.isFolder)
        return false;
    // An unknown answer counts as true, so that a folder can be expanded before anything is read
    // from it.
    return node->hasChildren_.value_or(true);
}

bool ShellTreeModel::canFetchMore(const QModelIndex& parent) const {
    const ShellNode* node = nodeOf(parent);
    return node != nullptr && !node->Populated;
}

// The view's own way to the children; it shares populate with ShellTree::expandNode, and whichever
// comes second finds Populated set and does nothing.
void ShellTreeModel::fetchMore(const QModelIndex& parent) {
    populate(nodeOf(parent));
}

} // namespace cantrevo
