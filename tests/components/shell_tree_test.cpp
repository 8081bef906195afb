/*
 * Runs a ShellTree over a temporary folder hierarchy and compares what it shows, which folder it
 * reports and how often it calls back. SetUp writes the folders, makeTree builds the tree and
 * connects its callbacks to changes_ and gone_, and a test then calls Loaded and acts on the tree.
 * Loading itself records one change, so expected counts start from 1. Several tests alter the disk
 * or the mount list behind the tree, then expand, choose or write a folder to make it notice.
 */
#include "../named_cases.h"
#include "../qstring_printer.h"
#include "../shell_test_roots.h"
#include "../temp_folders.h"
#include "components/shell_tree.h"

#include <gtest/gtest.h>
#include <memory>

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

namespace cantrevo {
namespace {

// One OnChange call. directory is taken during the call, so it keeps the value of that moment;
// node is a bare pointer that owns nothing, so follow it only while that node is still in the
// tree.
struct Change {
    QString directory;
    const ShellNode* node;
};

class ShellTreeTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(temp_.isValid());
        // emptydisk and net are both left empty and differ only in their mount kind, which lets a
        // test tell a probed mount from an unprobed one. side and x lie beside the deep a/b/c/d
        // path, to show that a walk leaves them unread.
        makeFolders(base(), {"home/Desktop/Projects", "home/a/b/c/d", "home/a/side/inner", "home/x/y",
                             "home/.cache/z", "disk/samples", "emptydisk", "net"});
        makeFiles(base(), {"home/x/mix.wav", "home/x/y/take.wav"});
    }

    QString base() const { return temp_.path(); }
    // Without an argument this gives the home folder with no trailing slash; home("a/b") gives
    // base() + "/home/a/b".
    QString home(const QString& below = {}) const {
        return base() + QStringLiteral("/home") + (below.isEmpty() ? QString() : u'/' + below);
    }

    // A tree over the test folders whose OnChange calls land in changes_.
    ShellTree& makeTree() {
        ShellNamespace::Roots roots = testRoots(base(), {{QStringLiteral("disk"), MountKind::Fixed, {}},
                                                         {QStringLiteral("emptydisk"), MountKind::Fixed, {}},
                                                         {QStringLiteral("net"), MountKind::Network, {}}});
        // The mount points in unmounted_ are gone from the mounts.
        roots.listMounts = [this, all = roots.listMounts] {
            // The lambda holds its own copy of the first list function, so replacing
            // roots.listMounts does not make it call itself. unmounted_ is read at each call, so a
            // test can take a mount away after the tree was built.
            std::vector<MountInfo> mounts = all();
            std::erase_if(mounts,
                          [&](const MountInfo& mount) { return unmounted_.contains(mount.mountPoint); });
            return mounts;
        };
        tree_ = std::make_unique<ShellTree>(std::move(roots));
        // The callbacks are connected before the caller can run Loaded, so the selection made by
        // loading is recorded as changes_[0].
        tree_->OnChange = [this](ShellTree& sender, const ShellNode* node) {
            EXPECT_EQ(&sender, tree_.get());
            changes_.push_back({sender.Directory(), node});
        };
        tree_->OnFolderGone = [this](ShellTree&, const QString& path) { gone_.append(path); };
        return *tree_;
    }

    QAbstractItemModel& model() const { return *tree_->model(); }
    // Rows are asked for their subfolders when they are first drawn.
    void showAndPaint() {
        // grab() renders the widget without showing a window, which is enough to paint the rows.
        // The fixed size leaves room for the rows the tests use, so visualRect gives a place that
        // can be clicked.
        tree_->resize(500, 800);
        tree_->grab();
    }
    // The tree has one top row, the root. Before Loaded the model is empty and this index is
    // invalid.
    QModelIndex rootIndex() const { return model().index(0, 0); }
    // The child of parent shown with the name, or an invalid index.
    QModelIndex child(const QModelIndex& parent, const QString& name) const {
        for (int row = 0; row < model().rowCount(parent); ++row) {
            const QModelIndex index = model().index(row, 0, parent);
            if (index.data().toString() == name)
                return index;
        }
        return {};
    }
    QStringList childNames(const QModelIndex& parent) const {
        QStringList names;
        for (int row = 0; row < model().rowCount(parent); ++row)
            names.append(model().index(row, 0, parent).data().toString());
        return names;
    }
    // Walks from the root by display names.
    QModelIndex nodeAt(const QStringList& names) const {
        // The root is not named in the list: {"Home", "a"} starts below Desktop, and an empty list
        // gives the root itself.
        QModelIndex index = rootIndex();
        for (const QString& name : names)
            index = child(index, name);
        return index;
    }

    // Declared before tree_, hence destroyed after it: the folders stay on disk for as long as the
    // tree exists.
    QTemporaryDir temp_;
    std::unique_ptr<ShellTree> tree_;
    std::vector<Change> changes_;
    QStringList gone_; // the paths of the folders the tree dropped, in order
    // Full mount point paths, such as base() + "/disk", that the mount list leaves out from the
    // next call on.
    QStringList unmounted_;
};

TEST_F(ShellTreeTest, LoadingBuildsTheDesktopRootAndSelectsItOnce) {
    ShellTree& tree = makeTree();
    EXPECT_EQ(model().rowCount(), 0);
    tree.Loaded();
    ASSERT_EQ(changes_.size(), 1u);
    // Desktop is selected but reports an empty directory, so an empty Directory() does not mean
    // that no node is selected; the node pointer tells the two apart.
    EXPECT_EQ(changes_[0].directory, QString());
    ASSERT_NE(changes_[0].node, nullptr);
    EXPECT_EQ(changes_[0].node->item.displayName, QStringLiteral("Desktop"));
    EXPECT_EQ(rootIndex().data().toString(), QStringLiteral("Desktop"));
    EXPECT_TRUE(tree.isExpanded(rootIndex()));
    // Projects comes from home/Desktop/Projects: what the desktop folder holds is listed after the
    // two fixed entries.
    EXPECT_EQ(childNames(rootIndex()), (QStringList{"Home", "Computer", "Projects"}));
    EXPECT_EQ(tree.currentIndex(), rootIndex());
}

TEST_F(ShellTreeTest, ExpandingEnumeratesOnlyThatNode) {
    ShellTree& tree = makeTree();
    tree.Loaded();
    const QModelIndex homeIndex = nodeAt({"Home"});
    const QModelIndex computerIndex = nodeAt({"Computer"});
    // An unread node claims to have children while its row count is still 0. Without that claim
    // there would be no expand mark to click and no way to have it read.
    EXPECT_TRUE(model().hasChildren(homeIndex));
    EXPECT_EQ(model().rowCount(homeIndex), 0);

    tree.expand(homeIndex);
    // The order ignores case, so Desktop stands between a and x, and .cache is left out under the
    // default options.
    EXPECT_EQ(childNames(homeIndex), (QStringList{"a", "Desktop", "x"}));
    EXPECT_EQ(model().rowCount(computerIndex), 0);
    // Reading goes one level down only: a is now listed, but its own subfolders are not.
    EXPECT_EQ(model().rowCount(child(homeIndex, QStringLiteral("a"))), 0);
    EXPECT_EQ(changes_.size(), 1u);
}

TEST_F(ShellTreeTest, ExpandingAgainReadsTheFolderAgainAndKeepsTheNodesThatStay) {
    ShellTree& tree = makeTree();
    tree.Loaded();
    const QModelIndex homeIndex = nodeAt({"Home"});
    tree.expand(homeIndex);
    // This plain index is used again after Home is reread. It stays usable because a keeps its
    // node and its row 0: both new folders sort after it.
    const QModelIndex a = child(homeIndex, QStringLiteral("a"));
    tree.expand(a);
    makeFolders(home(), {"b-later", "later"});
    ASSERT_TRUE(QDir(home(QStringLiteral("x"))).removeRecursively());
    // Until the folder is expanded again it shows what it held.
    EXPECT_EQ(childNames(homeIndex), (QStringList{"a", "Desktop", "x"}));

    // Expanding a node that is already open does nothing in a QTreeView, so it has to be closed
    // first for the folder to be read again.
    tree.collapse(homeIndex);
    tree.expand(homeIndex);
    EXPECT_EQ(childNames(homeIndex), (QStringList{"a", "b-later", "Desktop", "later"}));
    // The open state and the children of a survive the reread, which shows that its node was kept
    // and not replaced by an equal one.
    EXPECT_TRUE(tree.isExpanded(a));
    EXPECT_EQ(childNames(a), (QStringList{"b", "side"}));
    EXPECT_EQ(changes_.size(), 1u);
    // x disappeared because its parent was reread, and that is not reported. OnFolderGone is for a
    // folder that was itself chosen or expanded and found missing.
    EXPECT_TRUE(gone_.isEmpty());
}

TEST_F(ShellTreeTest, ASelectionInAFolderThatWentMovesToTheFolderReadAgain) {
    ShellTree& tree = makeTree();
    tree.Loaded();
    tree.setDirectory(home(QStringLiteral("x/y")));
    // One change from loading and one from the write; the move to Home below must add exactly one
    // more.
    ASSERT_EQ(changes_.size(), 2u);
    ASSERT_TRUE(QDir(home(QStringLiteral("x"))).removeRecursively());
    const QModelIndex homeIndex = nodeAt({"Home"});
    tree.collapse(homeIndex);
    tree.expand(homeIndex);
    EXPECT_EQ(childNames(homeIndex), (QStringList{"a", "Desktop"}));
    // The selected y went together with x, so the selection climbs to the folder that was reread,
    // the nearest one still shown.
    EXPECT_EQ(tree.Directory(), home());
    ASSERT_EQ(changes_.size(), 3u);
    EXPECT_EQ(changes_[2].directory, home());
}

TEST_F(ShellTreeTest, WritingAFolderMadeSinceItsParentWasReadSelectsIt) {
    ShellTree& tree = makeTree();
    tree.Loaded();
    tree.setDirectory(home(QStringLiteral("a/b/c")));
    // The walk to a/b/c has already read a/b, so its known children lack the new folder. The next
    // write succeeds only if the walk looks at the disk again.
    makeFolders(home(), {"a/b/new"});
    tree.setDirectory(home(QStringLiteral("a/b/new")));
    EXPECT_EQ(tree.Directory(), home(QStringLiteral("a/b/new")));
}

TEST_F(ShellTreeTest, ChoosingAGoneFolderDropsItTellsItsPathAndKeepsTheSelection) {
    ShellTree& tree = makeTree();
    tree.Loaded();
    showAndPaint();
    // Besides setting a selection to keep, this opens Home, so that x is a visible row with a
    // rectangle to click.
    tree.setDirectory(home(QStringLiteral("a")));
    ASSERT_EQ(changes_.size(), 2u);
    ASSERT_TRUE(QDir(home(QStringLiteral("x"))).removeRecursively());
    const QModelIndex x = nodeAt({"Home", "x"});
    // A real click goes through the view's own mouse handling, and visualRect is already in the
    // coordinates of the viewport.
    QTest::mouseClick(tree.viewport(), Qt::LeftButton, {}, tree.visualRect(x).center());
    // The folder may be dropped only once control is back in the event loop, so the test lets
    // events run for up to two seconds.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !gone_.isEmpty(); }, 2000));
    EXPECT_EQ(gone_, QStringList{home(QStringLiteral("x"))});
    EXPECT_EQ(childNames(nodeAt({"Home"})), (QStringList{"a", "Desktop"}));
    EXPECT_EQ(tree.Directory(), home(QStringLiteral("a")));
    // Neither the click on the missing folder nor the return to a is told as a change; the count
    // stays where the write left it.
    EXPECT_EQ(changes_.size(), 2u);
}

TEST_F(ShellTreeTest, ExpandingAGoneFolderDropsItAndASelectionInItMovesToTheParent) {
    ShellTree& tree = makeTree();
    tree.Loaded();
    showAndPaint();
    tree.setDirectory(home(QStringLiteral("a/b")));
    ASSERT_EQ(changes_.size(), 2u);
    const QModelIndex a = nodeAt({"Home", "a"});
    // Closed while the folder still exists, so that the later expand is the step that meets the
    // missing folder.
    tree.collapse(a);
    ASSERT_TRUE(QDir(home(QStringLiteral("a"))).removeRecursively());
    tree.expand(a);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !gone_.isEmpty(); }, 2000));
    EXPECT_EQ(gone_, QStringList{home(QStringLiteral("a"))});
    EXPECT_EQ(childNames(nodeAt({"Home"})), (QStringList{"Desktop", "x"}));
    EXPECT_EQ(tree.Directory(), home());
    // Closing a did not count as a change although the selection lay inside it. Only the move to
    // Home adds the third.
    ASSERT_EQ(changes_.size(), 3u);
    EXPECT_EQ(changes_[2].directory, home());
}

TEST_F(ShellTreeTest, AnUnmountedDriveIsDroppedWhenChosenAndLeavesTheComputerList) {
    ShellTree& tree = makeTree();
    tree.Loaded();
    showAndPaint();
    const QModelIndex computer = nodeAt({"Computer"});
    tree.expand(computer);
    // The four rows are "/" and the three test mounts.
    ASSERT_EQ(model().rowCount(computer), 4);
    // The folder itself stays on disk and only its entry in the mount list goes, so a check that
    // the path exists would not notice that the drive is gone.
    unmounted_.append(base() + QStringLiteral("/disk"));
    tree.setCurrentIndex(child(computer, base() + QStringLiteral("/disk")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !gone_.isEmpty(); }, 2000));
    EXPECT_EQ(gone_, QStringList{base() + QStringLiteral("/disk")});
    EXPECT_EQ(model().rowCount(computer), 3);
    EXPECT_EQ(changes_.size(), 1u);
    // This second mount is not chosen; it leaves the list because Computer is closed and expanded
    // again, which asks for the mounts anew.
    unmounted_.append(base() + QStringLiteral("/emptydisk"));
    tree.collapse(computer);
    tree.expand(computer);
    EXPECT_EQ(childNames(computer), (QStringList{"/", base() + QStringLiteral("/net")}));
}

TEST_F(ShellTreeTest, WritingADeepFolderExpandsOnlyThePathAndSelectsIt) {
    ShellTree& tree = makeTree();
    tree.Loaded();
    tree.setDirectory(home(QStringLiteral("a/b/c/d")));

    // Five levels are walked, from Home down to d, yet the write is told once, with the final
    // folder and not the ones on the way.
    ASSERT_EQ(changes_.size(), 2u);
    EXPECT_EQ(changes_[1].directory, home(QStringLiteral("a/b/c/d")));
    EXPECT_EQ(changes_[1].node->item.displayName, QStringLiteral("d"));
    EXPECT_EQ(tree.Directory(), home(QStringLiteral("a/b/c/d")));
    for (const QStringList& path : {QStringList{"Home"}, QStringList{"Home", "a"},
                                    QStringList{"Home", "a", "b"}, QStringList{"Home", "a", "b", "c"}}) {
        EXPECT_TRUE(tree.isExpanded(nodeAt(path))) << path.join(u'/').toStdString();
    }
    const QModelIndex target = nodeAt({"Home", "a", "b", "c", "d"});
    EXPECT_EQ(tree.currentIndex(), target);
    // The target is selected but not opened; only its ancestors are expanded.
    EXPECT_FALSE(tree.isExpanded(target));
    // Nodes beside the way stay unread.
    EXPECT_EQ(model().rowCount(nodeAt({"Home", "a", "side"})), 0);
    EXPECT_EQ(model().rowCount(nodeAt({"Home", "x"})), 0);
    EXPECT_EQ(model().rowCount(nodeAt({"Computer"})), 0);
    EXPECT_EQ(model().rowCount(nodeAt({"Projects"})), 0);
}

// One row of the fallback table. Both paths go through the same resolve step in the test, so
// selected is also relative to the temporary folder unless it starts with "/".
struct FallbackCase {
    const char* written; // below the temporary folder unless it starts with "/"
    const char* selected;
};

// GoogleTest finds this overload by the argument's type and uses it to print a row. The quotes
// keep the row with the empty path visible, as a bare pair of quotes.
void PrintTo(const FallbackCase& row, std::ostream* out) {
    *out << '"' << row.written << '"';
}

class ShellTreeFallback : public ShellTreeTest, public ::testing::WithParamInterface<FallbackCase> {};

TEST_P(ShellTreeFallback, SelectsTheNearestExistingFolder) {
    // "home/a/b/" gets the temporary folder in front and keeps its slash. An empty text stays
    // empty, since putting the base before it would turn the case into a different one.
    const auto resolve = [&](const char* text) {
        const QString path = QString::fromLatin1(text);
        return path.isEmpty() || path.startsWith(u'/') ? path : base() + u'/' + path;
    };
    ShellTree& tree = makeTree();
    tree.Loaded();
    tree.setDirectory(resolve(GetParam().written));
    EXPECT_EQ(tree.Directory(), resolve(GetParam().selected));
    // In each row the result differs from the empty directory reported after loading, even where
    // it is "/", so a second change is due every time.
    EXPECT_EQ(changes_.size(), 2u);
}

// The rows cover a missing tail, a trailing slash, a file that gives way to its folder, a folder
// below the desktop, one on a mount, and two paths with nothing to hold on to, which end at "/".
INSTANTIATE_TEST_SUITE_P(Table, ShellTreeFallback,
                         ::testing::Values(FallbackCase{"home/a/b/gone/deeper", "home/a/b"},
                                           FallbackCase{"home/a/b/", "home/a/b"},
                                           FallbackCase{"home/x/y/take.wav", "home/x/y"},
                                           FallbackCase{"home/Desktop/Projects", "home/Desktop/Projects"},
                                           FallbackCase{"disk/samples", "disk/samples"},
                                           FallbackCase{"", "/"}, FallbackCase{"/no-such-top-folder/x", "/"}),
                         named_cases::PrintedName());

TEST_F(ShellTreeTest, AFolderRemovedSinceFallsBackToItsExistingParent) {
    ShellTree& tree = makeTree();
    tree.Loaded();
    tree.setDirectory(home(QStringLiteral("a/b/c/d")));
    ASSERT_TRUE(QDir(home(QStringLiteral("a/b/c"))).removeRecursively());
    // The text equals the directory still selected, but the write is not skipped as a repeat: c is
    // gone, so the path now ends at a/b and a third change follows.
    tree.setDirectory(home(QStringLiteral("a/b/c/d")));
    EXPECT_EQ(tree.Directory(), home(QStringLiteral("a/b")));
    EXPECT_EQ(changes_.size(), 3u);
}

TEST_F(ShellTreeTest, WritingTheCurrentFolderAgainDoesNothing) {
    ShellTree& tree = makeTree();
    tree.Loaded();
    tree.setDirectory(home(QStringLiteral("a/b")));
    ASSERT_EQ(changes_.size(), 2u);
    tree.setDirectory(home(QStringLiteral("a/b")));
    // A trailing slash does not make it another folder.
    tree.setDirectory(home(QStringLiteral("a/b/")));
    // Another spelling walks again but finds the node selected already.
    tree.setDirectory(home(QStringLiteral("a/./b")));
    EXPECT_EQ(changes_.size(), 2u);
    EXPECT_EQ(tree.Directory(), home(QStringLiteral("a/b")));
}

TEST_F(ShellTreeTest, WritesBeforeLoadingAreIgnored) {
    ShellTree& tree = makeTree();
    tree.setDirectory(home(QStringLiteral("a")));
    EXPECT_TRUE(changes_.empty());
    EXPECT_EQ(tree.Directory(), QString());
    tree.Loaded();
    EXPECT_EQ(changes_.size(), 1u);
    // The early write is dropped and not kept for later: after loading, the Desktop root is
    // selected and not home/a.
    EXPECT_EQ(tree.Directory(), QString());
}

TEST_F(ShellTreeTest, AFolderRootSelectsNothingOutsideIt) {
    ShellTree& tree = makeTree();
    // With this off the root comes from RootDir and not from one of the special folders.
    tree.setRootUsePIDL(false);
    tree.setRootDir(home(QStringLiteral("a/missing")));
    // The missing last part is cut off as soon as the root is set, before anything is loaded.
    EXPECT_EQ(tree.RootDir(), home(QStringLiteral("a")));
    tree.Loaded();
    EXPECT_EQ(rootIndex().data().toString(), QStringLiteral("a"));
    // A root that is a real folder reports its path, unlike Desktop, whose directory is empty.
    EXPECT_EQ(tree.Directory(), home(QStringLiteral("a")));
    EXPECT_EQ(childNames(rootIndex()), (QStringList{"b", "side"}));

    tree.setDirectory(home(QStringLiteral("x")));
    // Both writes point outside the root. They leave the selection alone and are not told, so the
    // final count of 2 is loading plus the write to a/side/inner.
    tree.setDirectory(home(QStringLiteral("x/y")));
    EXPECT_EQ(tree.Directory(), home(QStringLiteral("a")));
    tree.setDirectory(home(QStringLiteral("a/side/inner")));
    EXPECT_EQ(tree.Directory(), home(QStringLiteral("a/side/inner")));
    EXPECT_EQ(changes_.size(), 2u);
}

// The namespace reaches these folders through home or a mount; a tree rooted at a folder that holds
// them reaches them through the root's own path.
TEST_F(ShellTreeTest, AFolderRootReachesHomeAndMountsBelowIt) {
    ShellTree& tree = makeTree();
    tree.setRootUsePIDL(false);
    tree.setRootDir(base());
    tree.Loaded();
    ASSERT_EQ(tree.Directory(), base());

    tree.setDirectory(home(QStringLiteral("a/b")));
    EXPECT_EQ(tree.Directory(), home(QStringLiteral("a/b")));
    tree.setDirectory(base() + QStringLiteral("/disk/samples"));
    EXPECT_EQ(tree.Directory(), base() + QStringLiteral("/disk/samples"));
    EXPECT_EQ(changes_.size(), 3u);
}

TEST_F(ShellTreeTest, ChangingTheRootFolderKeepsTheSelectionBelowIt) {
    ShellTree& tree = makeTree();
    tree.setRootUsePIDL(false);
    tree.setRootDir(home());
    tree.Loaded();
    tree.setDirectory(home(QStringLiteral("a/b/c")));
    // After loading, a new root takes effect at once, without another call to Loaded.
    tree.setRootDir(home(QStringLiteral("a")));
    EXPECT_EQ(rootIndex().data().toString(), QStringLiteral("a"));
    EXPECT_EQ(tree.Directory(), home(QStringLiteral("a/b/c")));
    // Rebuilt: the root selected, then the old folder selected again.
    EXPECT_EQ(changes_.size(), 4u);
}

TEST_F(ShellTreeTest, CountsTheTopOfEveryMountListedUnderComputerAsADriveTop) {
    ShellTree& tree = makeTree();
    tree.Loaded();
    const QModelIndex computer = nodeAt({"Computer"});
    tree.expand(computer);
    for (int row = 0; row < model().rowCount(computer); ++row) {
        // Each row is selected through its index, so the path tested is the one the tree itself
        // reports, including that of the network mount.
        tree.setCurrentIndex(model().index(row, 0, computer));
        EXPECT_TRUE(tree.isDriveTop(tree.Directory())) << tree.Directory().toStdString();
    }
    // A trailing slash is accepted, but a folder below a mount is not a drive top, and neither is
    // the empty path that Desktop and Computer report.
    EXPECT_TRUE(tree.isDriveTop(base() + QStringLiteral("/disk/")));
    EXPECT_FALSE(tree.isDriveTop(base() + QStringLiteral("/disk/samples")));
    EXPECT_FALSE(tree.isDriveTop(home()));
    EXPECT_FALSE(tree.isDriveTop(QString()));
}

TEST_F(ShellTreeTest, ComputerShowsTheMountsAndDoesNotProbeNetworkOnes) {
    ShellTree& tree = makeTree();
    tree.Loaded();
    const QModelIndex computer = nodeAt({"Computer"});
    tree.expand(computer);
    ASSERT_EQ(model().rowCount(computer), 4);
    EXPECT_EQ(model().index(0, 0, computer).data().toString(), QStringLiteral("/"));
    // Not painted yet, so the empty disk still counts as having children; painting below asks the
    // disk and takes the mark away.
    EXPECT_TRUE(model().hasChildren(child(computer, base() + QStringLiteral("/emptydisk"))));
    showAndPaint();
    EXPECT_TRUE(model().hasChildren(child(computer, base() + QStringLiteral("/disk"))));
    EXPECT_FALSE(model().hasChildren(child(computer, base() + QStringLiteral("/emptydisk"))));
    // The network mount is empty, but only an expansion may read it.
    const QModelIndex net = child(computer, base() + QStringLiteral("/net"));
    EXPECT_TRUE(model().hasChildren(net));
    tree.expand(net);
    // The expansion has read the mount and found nothing, so the mark goes. Reading it does not
    // select it, as the still empty directory shows.
    EXPECT_FALSE(model().hasChildren(net));
    EXPECT_EQ(tree.Directory(), QString());
    tree.setCurrentIndex(computer);
    EXPECT_EQ(tree.Directory(), QString());
}

TEST_F(ShellTreeTest, OptionsChooseFilesAndHiddenFolders) {
    ShellTree& tree = makeTree();
    tree.setOptions(VisOption::TF_FOLDERS | VisOption::TF_NONFOLDERS);
    tree.Loaded();
    tree.expand(nodeAt({"Home"}));
    EXPECT_EQ(childNames(nodeAt({"Home"})), (QStringList{"a", "Desktop", "x"}));
    const QModelIndex x = nodeAt({"Home", "x"});
    tree.expand(x);
    // Folders come before files: by name alone mix.wav would stand before y.
    EXPECT_EQ(childNames(x), (QStringList{"y", "mix.wav"}));
    showAndPaint();
    // y holds a file only: no expand mark, whatever the options.
    EXPECT_FALSE(model().hasChildren(child(x, QStringLiteral("y"))));
    EXPECT_FALSE(model().hasChildren(child(x, QStringLiteral("mix.wav"))));
    tree.setCurrentIndex(child(x, QStringLiteral("mix.wav")));
    // For a file node Directory() is the path of the file itself, not of the folder that holds it.
    EXPECT_EQ(tree.Directory(), home(QStringLiteral("x/mix.wav")));

    const size_t before = changes_.size();
    tree.setOptions(VisOption::TF_FOLDERS | VisOption::TF_HIDDEN);
    // Changing the options after loading rebuilds the tree with its root selected, told as one
    // change. The file selected before is no longer shown under the new options.
    EXPECT_EQ(changes_.size(), before + 1);
    EXPECT_EQ(tree.Directory(), QString());
    tree.expand(nodeAt({"Home"}));
    EXPECT_EQ(childNames(nodeAt({"Home"})), (QStringList{".cache", "a", "Desktop", "x"}));
}

TEST_F(ShellTreeTest, SpecialFolderRootsFallBackToTheDesktop) {
    ShellTree& tree = makeTree();
    tree.setRootPIDL(Pidls::PIDL_DRIVES);
    tree.Loaded();
    EXPECT_EQ(rootIndex().data().toString(), QStringLiteral("Computer"));
    // Computer as the root has its mounts listed right after loading, with no expand call.
    EXPECT_EQ(model().rowCount(rootIndex()), 4);
    // A special folder that the tree cannot show gives the Desktop root. The rebuild adds one
    // change to the one from loading.
    tree.setRootPIDL(Pidls::PIDL_PRINTERS);
    EXPECT_EQ(rootIndex().data().toString(), QStringLiteral("Desktop"));
    EXPECT_EQ(changes_.size(), 2u);
}

// Deeper than any fixed cap on the number of levels.
TEST_F(ShellTreeTest, ReachesFoldersHundredsOfLevelsDown) {
    QString relative = QStringLiteral("deep");
    // Gives 231 levels below home: "deep" and 230 times "d". One-letter names keep this part at 4
    // + 230 * 2 = 464 characters, well under the path limit of the system.
    for (int level = 0; level < 230; ++level)
        relative += QStringLiteral("/d");
    makeFolders(home(), {relative});
    ShellTree& tree = makeTree();
    tree.Loaded();
    tree.setDirectory(home(relative));
    EXPECT_EQ(tree.Directory(), home(relative));
}

TEST(NormalizeFolderPath, EndsOnAnExistingFolderWithoutTrailingSlash) {
    QTemporaryDir temp;
    makeFolders(temp.path(), {"a/b"});
    EXPECT_EQ(NormalizeFolderPath(temp.path() + QStringLiteral("/a/b/")),
              temp.path() + QStringLiteral("/a/b"));
    // Missing parts are dropped one after another, here two of them, until an existing folder is
    // left.
    EXPECT_EQ(NormalizeFolderPath(temp.path() + QStringLiteral("/a/gone/gone/")),
              temp.path() + QStringLiteral("/a"));
    EXPECT_EQ(NormalizeFolderPath(QStringLiteral("/")), QStringLiteral("/"));
    EXPECT_EQ(NormalizeFolderPath(QString()), QStringLiteral("/"));
    // A relative path with no existing part ends at "/", as the null string does, and not at the
    // working directory.
    EXPECT_EQ(NormalizeFolderPath(QStringLiteral("no-such-relative-folder/x")), QStringLiteral("/"));
}

} // namespace
} // namespace cantrevo
