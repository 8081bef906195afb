#pragma once
// The nodes of the folder tree and the item model that holds them, filled from the namespace on demand.
// Main thread only.

#include "platform/shell/shell_namespace.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include <QAbstractItemModel>
#include <QFlags>

namespace cantrevo {

enum class VisOption : std::uint8_t { TF_FOLDERS = 0x1, TF_NONFOLDERS = 0x2, TF_HIDDEN = 0x4 };
Q_DECLARE_FLAGS(VisOptions, VisOption)
Q_DECLARE_OPERATORS_FOR_FLAGS(VisOptions)

class ShellNode {
public:
    QString ItemID;     // the item within the parent's folder
    ShellItemId FullID; // the item from the desktop down
    bool Populated = false;
    bool Stale = false; // collapsed since it was read: the next expansion reads it again
    ShellItem item;

    ShellNode* parent() const { return parent_; }
    // Whether this node is other or lies below it.
    bool isWithin(const ShellNode* other) const;
    const std::vector<std::unique_ptr<ShellNode>>& children() const { return children_; }

private:
    friend class ShellTreeModel;
    ShellNode* parent_ = nullptr;
    int row_ = 0;
    std::vector<std::unique_ptr<ShellNode>> children_;
    // Asked of the namespace when the row is first drawn, so that only rows on screen are probed.
    std::optional<bool> hasChildren_;
};

class ShellTreeModel : public QAbstractItemModel {
    Q_OBJECT
public:
    ShellTreeModel(const ShellNamespace& shell, QObject* parent = nullptr);
    ~ShellTreeModel() override;

    // Drops all nodes and makes one root node for the item.
    void setRoot(const ShellItemId& rootId);
    void setOptions(VisOptions options) { options_ = options; }
    ShellNode* rootNode() const { return root_.get(); }
    ShellNode* nodeOf(const QModelIndex& index) const;
    QModelIndex indexOf(const ShellNode* node) const;
    // Enumerates the node's children the first time only; a failed enumeration is not retried.
    void populate(ShellNode* node);
    // Reads a populated node's children again: children that are gone are dropped, new ones are
    // inserted in display order, and those that stay keep their nodes with everything below them.
    // False, and nothing changed, when the folder cannot be read.
    bool reread(ShellNode* node);
    // Takes the node and everything below it out of the tree; not the root.
    void remove(ShellNode* node);
    // The node drawn with its open icon.
    void setOpenNode(const ShellNode* node);
    // Until a node is asked, it may have children. Asks the namespace for the node (once) and tells
    // whether the answer took the mark away.
    bool settleChildMark(const QModelIndex& index);

    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool hasChildren(const QModelIndex& parent = {}) const override;
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;

private:
    std::unique_ptr<ShellNode> makeChild(ShellNode* parent, ShellItem item) const;
    void renumber(ShellNode* parent, std::size_t from);
    // Takes the children in rows first to end (not included) out of the tree.
    void removeRows(ShellNode* parent, std::size_t first, std::size_t end);

    const ShellNamespace& shell_;
    VisOptions options_ = VisOption::TF_FOLDERS;
    std::unique_ptr<ShellNode> root_;
    const ShellNode* openNode_ = nullptr;
};

} // namespace cantrevo
