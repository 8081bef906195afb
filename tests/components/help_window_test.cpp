/*
 * Drives the real help window with the help collection from the build, mostly through clicks, keys
 * and the window system as a user would. The fixture gives each window its own cache folder, so
 * the engine's data and search index start afresh. Contents, keywords and search results arrive
 * later than the call that asks for them, which is why many steps wait for a condition first. A
 * second group of tests runs modal dialogs in nested event loops and checks that the help stays
 * usable beside them. The rest covers finding and copying the collection and the one window that
 * the whole program shares, whose path setting has to be reset after use.
 */
#include "../named_cases.h"
#include "../platform/scoped_environment.h"
#include "components/help_collection.h"
#include "components/help_topics.h"
#include "components/help_window.h"
#include "components/message_dialog.h"
#include "test_files.h"

#include <functional>
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QHelpContentWidget>
#include <QHelpEngine>
#include <QHelpIndexWidget>
#include <QHelpSearchEngine>
#include <QHelpSearchQueryWidget>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBrowser>
#include <QTimer>
#include <QUrl>
#include <QWindow>

namespace cantrevo {
namespace {

using named_cases::PrintTo;
using test::ScopedEnvironment;

// The path is fixed when the tests are compiled, so they read the collection that the same build
// produced.
const QString builtCollection = QStringLiteral(CANTREVO_BUILT_HELP_COLLECTION);

// Every help context number that the window, its dialogs and their messages use.
constexpr int usedContexts[] = {10,  40,  61,  62,  63,  70,  80,  141, 142, 151, 152,
                                250, 300, 303, 304, 305, 306, 307, 308, 309, 310, 311,
                                312, 313, 315, 316, 317, 318, 319, 321, 503, 504, 505};

class HelpWindowTest : public ::testing::Test {
protected:
    // The window gets a folder that does not exist yet inside the temporary one.
    HelpWindowTest() : window_(builtCollection, cache_.filePath("help")) {}

    // The child widgets are found by object name, so renaming one in the window makes this return
    // null.
    QTextBrowser* browser() const { return window_.findChild<QTextBrowser*>(QStringLiteral("browser")); }
    QWidget* currentTab() const {
        return window_.findChild<QTabWidget*>(QStringLiteral("tabs"))->currentWidget();
    }
    // The field belongs to Qt's own query widget, so it is looked up by type; the first line edit
    // found there is taken.
    QLineEdit* searchField() const {
        return window_.helpEngine()->searchEngine()->queryWidget()->findChild<QLineEdit*>();
    }
    QString pageTitle() const { return browser()->documentTitle(); }

    // The folder has to be declared before the window. Members are built in this order and
    // destroyed in reverse, so the folder exists when the window first uses it and is deleted
    // after the window has gone.
    QTemporaryDir cache_;
    HelpWindow window_;
};

TEST_F(HelpWindowTest, TheCollectionBuiltWithTheProgramOpens) {
    ASSERT_TRUE(window_.isReady()) << window_.errorString().toStdString();
    // Exactly one documentation may be registered, under this namespace; the page addresses depend
    // on it being there.
    EXPECT_EQ(window_.helpEngine()->registeredDocumentations(),
              QStringList{QStringLiteral("org.cantrevo.help")});
    EXPECT_FALSE(window_.helpEngine()->fileData(HelpWindow::pageUrl(helpContentsPage)).isEmpty());
}

class HelpContexts : public HelpWindowTest, public ::testing::WithParamInterface<int> {};

// Guards against a context number that is used in the program but has no page, or whose page was
// left out of the collection.
TEST_P(HelpContexts, OpenATopicOfTheirOwnWithATitle) {
    const int context = GetParam();
    const QLatin1String page = helpPageOf(context);
    // The contents page is the answer for unknown numbers, so getting it here means that the
    // context has no topic of its own.
    ASSERT_NE(page, helpContentsPage);
    // The engine returns no data for a page that the collection does not hold, which finds a
    // missing or misspelt file before the window is asked to show it.
    EXPECT_FALSE(window_.helpEngine()->fileData(HelpWindow::pageUrl(page)).isEmpty()) << page.data();
    window_.showContext(context);
    EXPECT_TRUE(window_.isVisible());
    EXPECT_EQ(window_.currentPage(), HelpWindow::pageUrl(page));
    EXPECT_FALSE(pageTitle().trimmed().isEmpty());
    // The text has to be more than 40 characters longer than the title, so a page with just its
    // heading fails.
    EXPECT_GT(browser()->toPlainText().size(), pageTitle().size() + 40);
}

// The number becomes part of the test name, as in Context10, so a number listed twice would give
// two tests of the same name.
INSTANTIATE_TEST_SUITE_P(UsedByTheProgram, HelpContexts, ::testing::ValuesIn(usedContexts),
                         [](const auto& info) { return "Context" + std::to_string(info.param); });

TEST_F(HelpWindowTest, AContextWithoutATopicOpensTheContents) {
    // 11 and 301 lie right beside the used numbers 10 and 300, so a lookup that takes the nearest
    // entry would be caught; 0, -1 and 999 lie outside the range.
    for (const int context : {0, -1, 11, 301, 999}) {
        window_.showContext(context);
        EXPECT_EQ(window_.currentPage(), HelpWindow::pageUrl(helpContentsPage)) << context;
    }
    EXPECT_EQ(pageTitle(), "Cantrevo Help: Contents");
}

TEST_F(HelpWindowTest, ContentsShowTheContentsTabAndTheirTree) {
    QSignalSpy created(window_.helpEngine()->contentModel(), &QHelpContentModel::contentsCreated);
    // Another tab is opened first, so that showContents has to switch back and cannot pass by
    // being the starting state.
    window_.showSearch();
    window_.showContents();
    EXPECT_EQ(currentTab()->objectName(), "contentsTab");
    EXPECT_EQ(window_.currentPage(), HelpWindow::pageUrl(helpContentsPage));
    QHelpContentModel* model = window_.helpEngine()->contentModel();
    // The engine fills the model in the background, and reading the first row before that would
    // give an empty text.
    ASSERT_TRUE(QTest::qWaitFor([&] { return model->rowCount() > 0; }));
    EXPECT_EQ(model->data(model->index(0, 0), Qt::DisplayRole).toString(), "Cantrevo Help: Contents");
    EXPECT_GE(model->rowCount(model->index(0, 0)), 5);
}

TEST_F(HelpWindowTest, AContentsEntryChosenWithTheKeyboardOpensItsPage) {
    window_.showContents();
    QHelpContentWidget* contents = window_.helpEngine()->contentWidget();
    const QUrl page = HelpWindow::pageUrl(QStringLiteral("preferences.html"));
    // The entry has no valid index until the contents have been loaded.
    ASSERT_TRUE(QTest::qWaitFor([&] { return contents->indexOf(page).isValid(); }));
    // Keyboard focus goes to the active window, so the key press below has to wait for that.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window_));
    contents->setFocus();
    contents->setCurrentIndex(contents->indexOf(page));
    QTest::keyClick(contents, Qt::Key_Return);
    EXPECT_EQ(window_.currentPage(), page);
    EXPECT_EQ(pageTitle(), "Preferences");
}

TEST_F(HelpWindowTest, SearchForHelpOnOpensTheSearchWithAnEmptyFocusedField) {
    window_.showSearch();
    // Text from an earlier search is left in the field on purpose. Coming back to the search has
    // to clear it.
    searchField()->setText(QStringLiteral("words of an earlier search"));
    window_.showContents();
    window_.showSearch();
    EXPECT_EQ(currentTab()->objectName(), "searchTab");
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window_));
    // The focus may arrive a little later than the call, so it is waited for and not read at once.
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == searchField(); }));
    EXPECT_EQ(searchField()->text(), "");
}

TEST_F(HelpWindowTest, ASearchFindsThePagesThatHoldItsWord) {
    QHelpSearchEngine* search = window_.helpEngine()->searchEngine();
    // Both spies are connected before the search is shown, since that may start the indexing and a
    // signal sent earlier would be missed.
    QSignalSpy indexed(search, &QHelpSearchEngine::indexingFinished);
    QSignalSpy searched(search, &QHelpSearchEngine::searchingFinished);
    window_.showSearch();
    // The cache folder is new, so there is no index yet. Searching before it is finished could
    // find nothing although the word is there.
    ASSERT_TRUE(indexed.wait(30000));
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window_));
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == searchField(); }));
    QTest::keyClicks(searchField(), QStringLiteral("defunct"));
    QTest::keyClick(searchField(), Qt::Key_Return);
    ASSERT_TRUE(searched.wait(30000));
    QStringList found;
    // The results carry full help addresses; they are reduced to file names so that the check does
    // not depend on the folder inside the collection.
    for (const QHelpSearchResult& result : search->searchResults(0, search->searchResultCount()))
        found.append(QFileInfo(result.url().path()).fileName());
    EXPECT_TRUE(found.contains("msg_remove_missing.html")) << found.join(' ').toStdString();
}

TEST_F(HelpWindowTest, TheIndexOpensThePageOfTheKeywordTyped) {
    window_.showContents();
    // Tab 1 is the index. Changing the order of the tabs would also break the click in
    // indexTabOpensOnAClick.
    window_.findChild<QTabWidget*>(QStringLiteral("tabs"))->setCurrentIndex(1);
    // Like the contents, the keywords load in the background, and a filter typed too early would
    // have nothing to match.
    ASSERT_TRUE(QTest::qWaitFor([&] { return window_.helpEngine()->indexModel()->rowCount() > 0; }));
    auto* filter = window_.findChild<QLineEdit*>(QStringLiteral("indexFilter"));
    // The keyword is not the title of its page: Recent Lists has to lead to the page about the
    // File menu.
    QTest::keyClicks(filter, QStringLiteral("Recent Lists"));
    QTest::keyClick(filter, Qt::Key_Return);
    EXPECT_EQ(window_.currentPage(), HelpWindow::pageUrl(QStringLiteral("file_menu.html")));
}

TEST_F(HelpWindowTest, HowToUseHelpOpensThePageAboutTheHelp) {
    window_.showHelpOnHelp();
    EXPECT_EQ(window_.currentPage(), HelpWindow::pageUrl(helpOnHelpPage));
    EXPECT_EQ(pageTitle(), "Using the help");
}

// Runs steps while dialog runs modally, as the program's commands run their dialogs; the dialog
// is closed afterwards if the steps left it open.
void whileModal(QDialog& dialog, const std::function<void()>& steps) {
    // The timer fires once events are processed, which happens inside exec below. The steps thus
    // run while the dialog is already modal, though they are set up before it opens.
    QTimer::singleShot(0, &dialog, [&] {
        steps();
        if (dialog.isVisible())
            dialog.reject();
    });
    // This returns when the dialog has closed, so whatever follows a call of whileModal runs
    // without the dialog. It also keeps the captured references valid for as long as the steps
    // run.
    dialog.exec();
}

// A window with a text field, which takes keys as a person types them into its window.
class TypingWindow {
public:
    // The window owns the field as its parent and deletes it. The window itself is held by
    // reference and has to outlive this object.
    explicit TypingWindow(QWidget& window) : field_(new QLineEdit(&window)), window_(window) {}
    // Types one letter through the window system, which holds back what a modal window blocks.
    QString typed() {
        field_->setFocus();
        // The window handle exists only after the window has been shown, so typed may not be
        // called before that. The result is "a" when the key arrived and empty when a modal window
        // held it back.
        QTest::keyClick(window_.windowHandle(), Qt::Key_A);
        QString text = field_->text();
        // Emptied again so that a later call cannot report the letter of this one.
        field_->clear();
        return text;
    }

private:
    QLineEdit* field_;
    QWidget& window_;
};

class HelpBesideDialogs : public HelpWindowTest {
protected:
    // Clicks the Index tab as a person does, through the window system; true when it opened.
    bool indexTabOpensOnAClick() {
        auto* tabs = window_.findChild<QTabWidget*>(QStringLiteral("tabs"));
        // Starts from the first tab, so an index tab that is already open does not count as a
        // successful click.
        tabs->setCurrentIndex(0);
        QTabBar* bar = tabs->tabBar();
        // The click goes to the native window and not to the tab bar widget, since events sent
        // straight to a widget would pass by the modal block. The middle of the tab therefore has
        // to be converted to window coordinates.
        QTest::mouseClick(window_.windowHandle(), Qt::LeftButton, {},
                          bar->mapTo(&window_, bar->tabRect(1).center()));
        return currentTab()->objectName() == "indexTab";
    }
};

// Neither window may block the other: the help takes a click, then the dialog behind it takes a
// letter and the Escape key.
TEST_F(HelpBesideDialogs, AModalDialogAndTheHelpItOpenedBothTakeClicksAndKeys) {
    QDialog dialog;
    TypingWindow dialogTyping(dialog);
    whileModal(dialog, [&] {
        window_.showContext(HelpContext::Preferences);
        EXPECT_TRUE(window_.isVisible());
        EXPECT_TRUE(indexTabOpensOnAClick());
        EXPECT_EQ(dialogTyping.typed(), "a");
        // Closes the dialog in the way a user would, so whileModal finds it hidden and does not
        // reject it again.
        QTest::keyClick(dialog.windowHandle(), Qt::Key_Escape);
        EXPECT_FALSE(dialog.isVisible());
    });
    // The dialog has gone: the help blocks no other window.
    QWidget other;
    TypingWindow otherTyping(other);
    other.show();
    EXPECT_TRUE(window_.isVisible());
    EXPECT_EQ(otherTyping.typed(), "a");
    EXPECT_TRUE(indexTabOpensOnAClick());
}

TEST_F(HelpBesideDialogs, AModalDialogThatOpensWhileTheHelpIsShownGivesItBackWithItsHelp) {
    // The help is open before the dialog here, so the modal dialog blocks it until help is asked
    // for from within the dialog.
    window_.showContents();
    QDialog dialog;
    whileModal(dialog, [&] {
        window_.showContext(HelpContext::Search);
        EXPECT_TRUE(indexTabOpensOnAClick());
    });
}

TEST_F(HelpBesideDialogs, OpenedFromAMessageOfADialogStaysUsableWhenTheMessageCloses) {
    QDialog dialog;
    TypingWindow dialogTyping(dialog);
    whileModal(dialog, [&] {
        {
            // The inner block destroys the message before the checks below, so a help window that
            // still depended on it would fail them.
            QDialog message(&dialog);
            whileModal(message, [&] { window_.showContext(HelpContext::ErrorReadingFile); });
        }
        // Lets events that were posted while the message closed take effect before the state is
        // checked.
        QApplication::processEvents();
        EXPECT_TRUE(window_.isVisible());
        EXPECT_TRUE(indexTabOpensOnAClick());
        EXPECT_EQ(dialogTyping.typed(), "a");
    });
    // By now the outer dialog has closed as well, so the help has outlasted both windows it was
    // opened beside.
    EXPECT_TRUE(indexTabOpensOnAClick());
}

TEST_F(HelpBesideDialogs, StaysOnTopBesideADialogThatDoesAndOnlyThere) {
    QDialog dialog(nullptr, Qt::Tool | Qt::WindowStaysOnTopHint);
    whileModal(dialog, [&] {
        window_.showContext(HelpContext::Search);
        EXPECT_TRUE(window_.isVisible());
        // A help window without the flag would open behind the dialog and be covered by it.
        EXPECT_TRUE(window_.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
        EXPECT_TRUE(indexTabOpensOnAClick());
    });
    window_.showContents();
    // Qt hides a window when its flags change, so the help has to be shown again after the flag
    // was dropped.
    EXPECT_TRUE(window_.isVisible());
    EXPECT_FALSE(window_.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
}

// The message does not carry the flag itself, only the dialog it belongs to does. The help has to
// look further up than the window that is active.
TEST_F(HelpBesideDialogs, StaysOnTopBesideADialogOpenedFromOneThatDoes) {
    QDialog onTop(nullptr, Qt::Tool | Qt::WindowStaysOnTopHint);
    whileModal(onTop, [&] {
        QDialog message(&onTop);
        whileModal(message, [&] {
            window_.showContext(HelpContext::ErrorReadingFile);
            EXPECT_TRUE(window_.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
            EXPECT_TRUE(indexTabOpensOnAClick());
        });
    });
}

// One case: the test name, the context to open, the label expected on the marked entry and the
// label of the section above it.
struct MarkedPage {
    const char* name;
    int context;
    const char* entry;
    const char* section;
};

class TheContentsTree : public HelpWindowTest, public ::testing::WithParamInterface<MarkedPage> {};

TEST_P(TheContentsTree, MarksThePageShownInItsOpenedSection) {
    QHelpContentWidget* contents = window_.helpEngine()->contentWidget();
    window_.showContents();
    // Until the tree is loaded there is no entry that could be marked.
    ASSERT_TRUE(QTest::qWaitFor([&] { return contents->model()->rowCount() > 0; }));
    // Another page first, so that the tree has to move.
    window_.showContext(HelpContext::StatusBar);
    window_.showContext(GetParam().context);
    // The current entry, the selection, the opened section and the scroll position are checked one
    // by one, since a tree can have a current entry that is neither selected nor in view.
    const QModelIndex marked = contents->currentIndex();
    EXPECT_EQ(marked.data().toString(), GetParam().entry);
    EXPECT_EQ(marked.parent().data().toString(), GetParam().section);
    EXPECT_TRUE(contents->selectionModel()->isSelected(marked));
    EXPECT_TRUE(contents->isExpanded(marked.parent()));
    EXPECT_TRUE(contents->viewport()->rect().contains(contents->visualRect(marked)));
}

INSTANTIATE_TEST_SUITE_P(
    Pages, TheContentsTree,
    ::testing::Values(MarkedPage{"AMessage", HelpContext::ErrorReadingFile, "Error reading file", "Messages"},
                      MarkedPage{"ADialog", HelpContext::Preferences, "Preferences", "Tools"},
                      MarkedPage{"AListFile", HelpContext::SavePassedList, "Saving the Passed list",
                                 "Lists and list files"},
                      MarkedPage{"AMenu", HelpContext::UtilitiesMenu, "The Utilities menu", "Menus"}),
    named_cases::CaseName());

TEST(HelpWindowWithoutCollection, SaysWhatIsMissing) {
    QTemporaryDir folder;
    // Neither the collection nor the cache folder exists. The window is still built and keeps the
    // reason, which has to name the file looked for.
    HelpWindow window(folder.filePath("missing.qhc"), folder.filePath("cache"));
    EXPECT_FALSE(window.isReady());
    EXPECT_TRUE(window.errorString().contains(folder.filePath("missing.qhc")))
        << window.errorString().toStdString();
    // Both calls have to work without a collection and show the explanation in place of a page.
    window.showContext(HelpContext::Window);
    window.showSearch();
    EXPECT_TRUE(window.isVisible());
    EXPECT_TRUE(window.findChild<QTextBrowser*>()->toPlainText().contains("could not be opened"));
}

TEST(HelpWindowWithoutCollection, SaysSoForAFileThatIsNoCollection) {
    QTemporaryDir folder;
    // The files are present under the right names but hold plain text, so the failure comes from
    // opening them and not from looking for them.
    test::writeFile(folder.filePath("cantrevo.qhc"), "not a help collection");
    test::writeFile(folder.filePath("cantrevo.qch"), "nor pages");
    HelpWindow window(folder.filePath("cantrevo.qhc"), folder.filePath("cache"));
    EXPECT_FALSE(window.isReady());
    // Without a usable collection there is no engine, so callers have to check isReady before they
    // use it.
    EXPECT_EQ(window.helpEngine(), nullptr);
    window.showContext(HelpContext::Window);
    EXPECT_TRUE(window.findChild<QTextBrowser*>()->toPlainText().contains("could not be opened"));
}

// Goes through the sources from the weakest to the strongest, adding one at a time so that each
// has to win over those before it.
TEST(HelpCollectionPath, IsSetByTheProgramThenTheEnvironmentThenFoundBesideTheProgram) {
    QTemporaryDir root;
    test::makeFolder(root.filePath("bin"));
    test::writeFile(root.filePath("share/cantrevo/cantrevo.qhc"));
    const QString bin = root.filePath("bin");
    // Nothing lies beside the program yet, so the shared folder next to bin is used.
    EXPECT_EQ(helpCollectionPath(bin), root.filePath("share/cantrevo/cantrevo.qhc"));
    test::writeFile(root.filePath("bin/cantrevo.qhc"));
    EXPECT_EQ(helpCollectionPath(bin), root.filePath("bin/cantrevo.qhc"));
    {
        // The path does not have to exist: a named collection is returned as it stands. The
        // variable gets its former state back at the end of the block.
        const ScopedEnvironment named(helpCollectionVariable, "/elsewhere/named.qhc");
        EXPECT_EQ(helpCollectionPath(bin), "/elsewhere/named.qhc");
        setHelpCollectionPath(QStringLiteral("/set/by/program.qhc"));
        EXPECT_EQ(helpCollectionPath(bin), "/set/by/program.qhc");
        // An empty path withdraws the setting, and the environment counts again. The setting holds
        // for the whole process, so leaving it would change later tests.
        setHelpCollectionPath({});
        EXPECT_EQ(helpCollectionPath(bin), "/elsewhere/named.qhc");
    }
    // When nothing is found, the place beside the program is returned anyway, which gives a later
    // error message a file to name.
    EXPECT_EQ(helpCollectionPath(root.filePath("deep/nowhere")), root.filePath("deep/nowhere/cantrevo.qhc"));
}

// Works on a private copy of the built collection, so the tests can change its times and
// permissions or delete a part without harming the build.
class HelpCollectionCopy : public ::testing::Test {
protected:
    HelpCollectionCopy() {
        test::makeFolder(folder_.filePath("share"));
        // The two files belong together: the collection file and the file with the pages it refers
        // to.
        for (const char* name : {"cantrevo.qhc", "cantrevo.qch"})
            QFile::copy(QFileInfo(builtCollection).path() + u'/' + name, shipped(name));
    }
    QString shipped(const char* name) const { return folder_.filePath(QStringLiteral("share/") + name); }
    QString cached(const char* name) const { return folder_.filePath(QStringLiteral("cache/") + name); }
    // For copies that have to succeed: any error text fails the test, and the resulting path is
    // returned for further checks.
    QString copy() {
        QString error;
        QString path = helpCollectionCopy(shipped("cantrevo.qhc"), folder_.filePath("cache"), &error);
        EXPECT_EQ(error, "");
        return path;
    }

    QTemporaryDir folder_;
};

TEST_F(HelpCollectionCopy, IsMadeOnceAndKeepsItsSearchIndexWhileThePagesStayTheSame) {
    EXPECT_EQ(copy(), cached("cantrevo.qhc"));
    EXPECT_EQ(QFileInfo(cached("cantrevo.qch")).size(), QFileInfo(shipped("cantrevo.qch")).size());
    // A marker inside the folder of the search index. Whether it is still there tells if the copy
    // was kept or made anew.
    test::writeFile(cached(".cantrevo/fts/made-before"));
    EXPECT_EQ(copy(), cached("cantrevo.qhc"));
    EXPECT_TRUE(QFileInfo::exists(cached(".cantrevo/fts/made-before")));

    QFile pages(shipped("cantrevo.qch"));
    ASSERT_TRUE(pages.open(QIODevice::ReadWrite));
    // The pages are dated one minute ahead, so their time surely differs from the one at the first
    // copy. The content stays the same, so the time alone has to bring about a new copy.
    ASSERT_TRUE(
        pages.setFileTime(QDateTime::currentDateTime().addSecs(60), QFileDevice::FileModificationTime));
    pages.close();
    EXPECT_EQ(copy(), cached("cantrevo.qhc"));
    // The old index goes together with the old pages, since it would describe pages that are no
    // longer there.
    EXPECT_FALSE(QFileInfo::exists(cached(".cantrevo/fts/made-before")));
    // The copy takes over the time of the shipped file and not the time of copying.
    EXPECT_EQ(QFileInfo(cached("cantrevo.qch")).lastModified(),
              QFileInfo(shipped("cantrevo.qch")).lastModified());
    EXPECT_FALSE(QFileInfo::exists(cached("cantrevo.qch.part")));
}

TEST_F(HelpCollectionCopy, OfAReadOnlyCollectionCanBeWrittenByTheEngine) {
    // This is how an installed collection often looks to its user. QFile::copy carries permissions
    // over, so the copy would be read-only too unless it is made writable.
    test::setPermissions(shipped("cantrevo.qhc"), 0444);
    test::setPermissions(shipped("cantrevo.qch"), 0444);
    copy();
    EXPECT_TRUE(QFileInfo(cached("cantrevo.qhc")).permissions() & QFileDevice::WriteOwner);
    QHelpEngine engine(cached("cantrevo.qhc"));
    ASSERT_TRUE(engine.setupData()) << engine.error().toStdString();
    EXPECT_EQ(engine.registeredDocumentations(), QStringList{QStringLiteral("org.cantrevo.help")});
}

// The collection file alone is not enough. The result is an empty path, and the error names the
// missing pages file by its shipped path.
TEST_F(HelpCollectionCopy, WithoutThePagesFileSaysSo) {
    QFile::remove(shipped("cantrevo.qch"));
    QString error;
    EXPECT_EQ(helpCollectionCopy(shipped("cantrevo.qhc"), folder_.filePath("cache"), &error), "");
    EXPECT_EQ(error, "The help file " + shipped("cantrevo.qch") + " is missing");
}

TEST(ProgramHelp, IsOneWindowMadeOnFirstUseFromTheCollectionFound) {
    QTemporaryDir cache;
    // Sends the program's cache into the temporary folder, so the test neither uses nor changes
    // the user's own.
    const ScopedEnvironment cacheHome("XDG_CACHE_HOME", QFile::encodeName(cache.path()).toStdString());
    // Has to come before the first showHelp, because the window is made then from the collection
    // found at that moment.
    setHelpCollectionPath(builtCollection);
    showHelp(HelpContext::Preferences);
    HelpWindow& window = helpWindow();
    EXPECT_TRUE(window.isReady()) << window.errorString().toStdString();
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(window.currentPage(), HelpWindow::pageUrl(QStringLiteral("preferences.html")));
    showHelp(HelpContext::ErrorReadingFile);
    // The addresses are compared: a second request has to reuse the window and change its page.
    EXPECT_EQ(&helpWindow(), &window);
    EXPECT_EQ(window.currentPage(), HelpWindow::pageUrl(QStringLiteral("msg_error_reading_file.html")));
    EXPECT_TRUE(QFileInfo::exists(cache.filePath("Cantrevo/help/cantrevo.qhc")));
    // The window is destroyed while its cache folder still exists, and the next test gets a new
    // one. Clearing the path afterwards undoes the process-wide setting.
    destroyHelpWindow();
    setHelpCollectionPath({});
}

TEST(ProgramHelp, OpensThePageOfAMessagesHelpContextFromItsHelpButton) {
    QTemporaryDir cache;
    const ScopedEnvironment cacheHome("XDG_CACHE_HOME", QFile::encodeName(cache.path()).toStdString());
    setHelpCollectionPath(builtCollection);
    // The context given here belongs to the message, and the Help button has to pass it on; the
    // buttons Yes and No take no part.
    MessageDialog dialog({MessageKind::Confirmation, QStringLiteral("Merge?"),
                          MessageButton::Yes | MessageButton::No, HelpContext::MergeList,
                          MessageButton::Yes});
    dialog.show();
    QTest::mouseClick(dialog.helpButton(), Qt::LeftButton);
    EXPECT_TRUE(helpWindow().isVisible());
    EXPECT_EQ(helpWindow().currentPage(), HelpWindow::pageUrl(QStringLiteral("msg_merge_list.html")));
    // Asking for help is not an answer, so the message has to stay open.
    EXPECT_TRUE(dialog.isVisible());
    destroyHelpWindow();
    setHelpCollectionPath({});
}

} // namespace
} // namespace cantrevo
