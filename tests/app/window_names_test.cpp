// Files whose names a list cannot hold, on each way into the window's lists: the list keeps the
// others, one message names the folder and says why, and a saved list names only files that exist.
#include "../named_cases.h"
#include "../qstring_printer.h"
#include "app/list_file.h"
#include "components/shell_tree.h"
#include "list_widgets.h"
#include "test_files.h"
#include "window_fixture.h"

#include <fcntl.h>
#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDropEvent>
#include <QLabel>
#include <QMimeData>
#include <QUrl>

namespace cantrevo {
namespace {

using named_cases::CaseName;
using named_cases::PrintTo;
using test::TwoLists;

// "café.wav" in Latin-1 bytes, which are not UTF-8 text.
const QByteArray latin1Name("caf\xE9.wav");

// The helpers are public because the functions in the table of ways in stand outside the class and
// call them on the fixture.
class WindowNames : public test::WindowTest {
public:
    // A folder of home holding ok.wav, the Latin-1 name and a name with a line break.
    QString folderOfNames() {
        const QString folder = waveFolder(QStringLiteral("names"), {"ok.wav", "new\nline.wav"}, 300);
        // The path is put together as bytes because a QString cannot carry this name intact: the
        // byte E9 opens a three-byte UTF-8 sequence, and the full stop after it cannot continue
        // one.
        const QByteArray path = QFile::encodeName(folder) + '/' + latin1Name;
        const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        // An EXPECT and not an ASSERT, since a fatal assertion needs a function that returns void.
        EXPECT_GE(fd, 0);
        ::close(fd);
        return folder;
    }

    void drop(MainWindow& window, const QList<QUrl>& urls) {
        auto data = std::make_unique<QMimeData>();
        data->setUrls(urls);
        const QPoint at =
            window.findChild<QWidget*>(QStringLiteral("bottompanel"))->mapTo(&window, QPoint(5, 5));
        // The enter event comes before the drop, as in a real drag. Both are handled inside
        // sendEvent, so the data may go when this function returns.
        QDragEnterEvent enter(at, Qt::CopyAction, data.get(), Qt::LeftButton, {});
        QApplication::sendEvent(&window, &enter);
        QDropEvent event(at, Qt::CopyAction, data.get(), Qt::LeftButton, {});
        QApplication::sendEvent(&window, &event);
    }

    QString home() const { return homePath(); }
    // A message told once the event that caused it is over.
    void waitForMessage() {
        // The wait runs the event loop, which gives a message put off during the drop its turn.
        EXPECT_TRUE(QTest::qWaitFor([this] { return !messages_.empty(); }, 2000));
    }

    void openAuditionList(MainWindow& window, const QString& file) {
        // Set before the key press, because the file is asked for while the key is handled. The
        // focus decides which of the two lists F5 fills.
        chosenFile_ = file;
        focus(&window.audList());
        QTest::keyClick(&window.audList(), Qt::Key_F5);
    }
};

struct WayIn {
    const char* name;
    // Gets the fixture as well as the window, since some ways need its drop and file helpers. It
    // must return only when the message has been told, because the test reads messages_ right
    // afterwards.
    std::function<void(WindowNames& test, MainWindow& window, const QString& folder)> bring;
    bool lineBreakToo; // the way in can carry a name with a line break
};

class WindowRefusesNames : public WindowNames, public ::testing::WithParamInterface<WayIn> {};

TEST_P(WindowRefusesNames, KeepsTheOtherFilesAndSaysWhyNamingTheFolder) {
    MainWindow& window = showWindow();
    // Both are emptied so that whatever is found below was caused by the way in under test.
    window.audList().clear();
    messages_.clear();
    const QString folder = folderOfNames();
    GetParam().bring(*this, window, folder);
    EXPECT_EQ(TwoLists::entries(window.audList()), QStringList{folder + QStringLiteral("/ok.wav")});
    // One message covers the whole batch even where two names are refused. The check is fatal
    // because the next line indexes the vector.
    ASSERT_EQ(messages_.size(), 1U);
    const QString& message = messages_[0];
    EXPECT_TRUE(message.contains(QStringLiteral("not UTF-8 text"))) << message.toStdString();
    EXPECT_TRUE(message.contains(folder)) << message.toStdString();
    // Compared in both directions: a way that cannot carry a line break must not mention one
    // either.
    EXPECT_EQ(message.contains(QStringLiteral("line break")), GetParam().lineBreakToo)
        << message.toStdString();
    EXPECT_EQ(window.auditionHeader().text(), QStringLiteral("Audition List (1 Files)"));
}

INSTANTIATE_TEST_SUITE_P(
    Ways, WindowRefusesNames,
    ::testing::Values(WayIn{"ChoosingTheFolder",
                            [](WindowNames&, MainWindow& window, const QString& folder) {
                                window.folderTree().setDirectory(folder);
                            },
                            true},
                      WayIn{"DroppingTheFiles",
                            [](WindowNames& test, MainWindow& window, const QString& folder) {
                                // Percent-encoding turns the odd byte into %E9 and leaves the
                                // slashes alone, so the URL is plain ASCII and still names the
                                // exact file. QUrl::fromLocalFile takes a QString, which would
                                // already have lost that byte.
                                const QString encoded = QString::fromLatin1(
                                    (QFile::encodeName(folder) + '/' + latin1Name).toPercentEncoding("/"));
                                test.drop(window,
                                          {QUrl::fromLocalFile(folder + QStringLiteral("/ok.wav")),
                                           QUrl(QStringLiteral("file://") + encoded),
                                           QUrl::fromLocalFile(folder + QStringLiteral("/new\nline.wav"))});
                                // A drop tells its message only after the event is over; the other
                                // two ways have told theirs by the time they return.
                                test.waitForMessage();
                            },
                            true},
                      WayIn{"OpeningAListFile",
                            [](WindowNames& test, MainWindow& window, const QString& folder) {
                                const QString list = test.home() + QStringLiteral("/names.ALS");
                                const QByteArray base = QFile::encodeName(folder);
                                // Written as raw bytes to get the Latin-1 name into the file. A
                                // name with a line break cannot be listed here, because the break
                                // would end the entry, hence the false below.
                                test::writeFile(list,
                                                base + "/ok.wav\r\n" + base + '/' + latin1Name + "\r\n");
                                test.openAuditionList(window, list);
                            },
                            false}),
    CaseName());

TEST_F(WindowNames, ASavedListNamesOnlyTheFilesItCouldHold) {
    MainWindow& window = showWindow();
    window.audList().clear();
    const QString folder = folderOfNames();
    window.folderTree().setDirectory(folder);
    const QString list = homePath() + QStringLiteral("/kept.ALS");
    // Saves exactly what the list holds, so a refused name that had slipped in as altered text
    // would appear as an extra line.
    writeListFile(list, TwoLists::entries(window.audList()));
    EXPECT_EQ(test::readFile(list), QFile::encodeName(folder) + "/ok.wav\r\n");
}

TEST_F(WindowNames, ChoosingAFolderWhoseNameIsNotTextSaysItCannotBeReadAndKeepsIt) {
    MainWindow& window = showWindow();
    const QString other = waveFolder(QStringLiteral("other"), {"z.wav"}, 300);
    // The lone E9 at the end is an unfinished UTF-8 sequence, so this folder has no faithful text
    // form. It is made with mkdir because that takes the bytes as they are.
    const QByteArray folder = QFile::encodeName(homePath()) + "/caf\xE9";
    ASSERT_EQ(::mkdir(folder.constData(), 0755), 0);
    ShellTree& tree = window.folderTree();
    tree.setDirectory(other);
    const int listed = window.audList().count();
    // Cleared after the move to the other folder, so that the single message counted below belongs
    // to the click.
    messages_.clear();
    QModelIndex row = tree.currentIndex();
    for (int i = 0; i < tree.model()->rowCount(row.parent()); ++i) {
        // Matches only the readable start, as the last byte has no dependable form in the text
        // shown.
        if (row.siblingAtRow(i).data().toString().startsWith(QLatin1String("caf")))
            row = row.siblingAtRow(i);
    }
    ASSERT_TRUE(row.data().toString().startsWith(QLatin1String("caf")));
    QTest::mouseClick(tree.viewport(), Qt::LeftButton, {}, tree.visualRect(row).center());
    ASSERT_EQ(messages_.size(), 1U);
    EXPECT_TRUE(messages_[0].contains(QStringLiteral("not UTF-8 text"))) << messages_[0].toStdString();
    EXPECT_EQ(window.audList().count(), listed);
    // Lets a status text still waiting in the event queue arrive before the check that there is
    // none; a folder that still exists must not be reported as gone.
    QApplication::processEvents();
    EXPECT_EQ(window.statusText(1), QString());
    // The refused folder keeps its row in the tree, unlike an entry dropped for being unreadable.
    EXPECT_TRUE(tree.model()->index(row.row(), 0, row.parent()).isValid());
}

} // namespace
} // namespace cantrevo
