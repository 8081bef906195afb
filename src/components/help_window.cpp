#include "components/help_window.h"

#include "components/help_collection.h"
#include "components/help_topics.h"
#include "ui_help_window.h"

#include <algorithm>

#include <QApplication>
#include <QDialog>
#include <QHelpContentModel>
#include <QHelpContentWidget>
#include <QHelpEngine>
#include <QHelpIndexWidget>
#include <QHelpLink>
#include <QHelpSearchEngine>
#include <QHelpSearchQueryWidget>
#include <QHelpSearchResultWidget>
#include <QPointer>
#include <QWindow>

namespace cantrevo {

namespace {

// The namespace and folder the help project gives its pages.
const QString pageRoot = QStringLiteral("qthelp://org.cantrevo.help/doc/");

// The QPointer becomes null by itself when the window is deleted, whoever deletes it, so
// helpWindow() can tell that a new one is needed.
QPointer<HelpWindow>& theHelpWindow() {
    static QPointer<HelpWindow> window;
    return window;
}

// A dialog of the program that stays on top is shown, which would cover a help that does not.
bool aDialogStaysOnTop() {
    const QWidgetList windows = QApplication::topLevelWidgets();
    return std::any_of(windows.begin(), windows.end(), [](const QWidget* window) {
        return qobject_cast<const QDialog*>(window) != nullptr && window->isVisible() &&
               window->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
    });
}

} // namespace

HelpWindow::HelpWindow(const QString& collectionFile, const QString& cacheFolder, QWidget* parent)
    : QWidget(parent), ui_(std::make_unique<Ui::HelpWindow>()) {
    ui_->setupUi(this);
    // The program ends when its main window closes, also while the help is open.
    setAttribute(Qt::WA_QuitOnClose, false);
    ui_->splitter->setSizes({300, 520});
    ui_->splitter->setStretchFactor(1, 1);
    openCollection(collectionFile, cacheFolder);
}

// Defined here, where ui_help_window.h is included, because the unique_ptr needs the complete
// Ui::HelpWindow to delete it.
HelpWindow::~HelpWindow() = default;

void HelpWindow::openCollection(const QString& collectionFile, const QString& cacheFolder) {
    QString error;
    const QString copy = helpCollectionCopy(collectionFile, cacheFolder, &error);
    if (copy.isEmpty())
        return fail(error);
    auto engine = std::make_unique<QHelpEngine>(copy, this);
    engine->setUsesFilterEngine(true);
    if (!engine->setupData())
        return fail(engine->error());
    // A damaged collection may open all the same, as one that holds no pages.
    if (engine->registeredDocumentations().isEmpty())
        return fail(QStringLiteral("The help collection %1 holds no pages").arg(collectionFile));
    engine_ = engine.release();
    ui_->browser->setHelpEngine(engine_);

    QHelpContentWidget* contents = engine_->contentWidget();
    ui_->contentsLayout->addWidget(contents);
    const auto open = [this](const QUrl& url) { ui_->browser->setSource(url); };
    connect(contents, &QHelpContentWidget::linkActivated, this, open);
    // The tree follows the page, whichever way it was reached, also when it is made after the
    // first page was shown. A new page is marked by the address announced: while the browser
    // announces it, source() still names the page before.
    const auto markPage = [contents](const QUrl& page) {
        const QModelIndex item = contents->indexOf(page);
        if (!item.isValid())
            return;
        contents->setCurrentIndex(item);
        // Opens the sections above the entry, so that it can be seen.
        contents->scrollTo(item);
    };
    connect(ui_->browser, &QTextBrowser::sourceChanged, contents, markPage);
    connect(engine_->contentModel(), &QHelpContentModel::contentsCreated, contents,
            [this, contents, markPage] {
                contents->expandToDepth(0);
                markPage(ui_->browser->source());
            });

    QHelpIndexWidget* index = engine_->indexWidget();
    ui_->indexLayout->addWidget(index);
    connect(ui_->indexFilter, &QLineEdit::textChanged, index,
            [index](const QString& text) { index->filterIndices(text); });
    connect(ui_->indexFilter, &QLineEdit::returnPressed, index, &QHelpIndexWidget::activateCurrentItem);
    connect(index, &QHelpIndexWidget::documentActivated, this,
            [open](const QHelpLink& document) { open(document.url); });
    connect(index, &QHelpIndexWidget::documentsActivated, this, [open](const QList<QHelpLink>& documents) {
        if (!documents.isEmpty())
            open(documents.first().url);
    });

    QHelpSearchEngine* search = engine_->searchEngine();
    QHelpSearchQueryWidget* query = search->queryWidget();
    QHelpSearchResultWidget* results = search->resultWidget();
    ui_->searchLayout->addWidget(query);
    ui_->searchLayout->addWidget(results, 1);
    connect(query, &QHelpSearchQueryWidget::search, search,
            [search, query] { search->search(query->searchInput()); });
    connect(results, &QHelpSearchResultWidget::requestShowLink, this, open);
    search->scheduleIndexDocumentation();
}

// The stored text must not be empty, because isReady() takes an empty errorString_ for success.
void HelpWindow::fail(const QString& reason) {
    errorString_ = reason.isEmpty() ? QStringLiteral("unknown error") : reason;
    ui_->browser->setPlainText(QStringLiteral("The help could not be opened.\n\n") + errorString_);
}

QUrl HelpWindow::currentPage() const {
    return ui_->browser->source();
}

QUrl HelpWindow::pageUrl(const QString& page) {
    return QUrl(pageRoot + page);
}

void HelpWindow::showContext(int helpContext) {
    showPage(helpPageOf(helpContext));
}

void HelpWindow::showContents() {
    ui_->tabs->setCurrentWidget(ui_->contentsTab);
    showPage(helpContentsPage);
}

void HelpWindow::showSearch() {
    ui_->tabs->setCurrentWidget(ui_->searchTab);
    if (!engine_) {
        bringUp();
        return;
    }
    // A page already being read stays; the contents page only fills an empty browser.
    if (ui_->browser->source().isEmpty())
        ui_->browser->setSource(pageUrl(helpContentsPage));
    bringUp();
    QHelpSearchQueryWidget* query = engine_->searchEngine()->queryWidget();
    query->setSearchInput(QString());
    // The query widget hands a focus it gets by other means than the mouse to its text field.
    query->setFocus(Qt::OtherFocusReason);
}

void HelpWindow::showHelpOnHelp() {
    showPage(helpOnHelpPage);
}

// Without an engine the browser keeps the text written by fail().
void HelpWindow::showPage(const QString& page) {
    if (engine_)
        ui_->browser->setSource(pageUrl(page));
    bringUp();
}

void HelpWindow::bringUp() {
    // Beside a modal dialog the help is one of the dialog's own windows, which the dialog leaves
    // usable; while a dialog stays on top, so does the help, so that the dialog does not cover it.
    const bool onTop = aDialogStaysOnTop();
    if (windowFlags().testFlag(Qt::WindowStaysOnTopHint) != onTop)
        setWindowFlag(Qt::WindowStaysOnTopHint, onTop);
    create();
    belongToModalDialog();
    show();
    raise();
    activateWindow();
}

void HelpWindow::belongToModalDialog() {
    disconnect(ownerHidden_);
    const QWidget* modal = QApplication::activeModalWidget();
    QWindow* owner = modal != nullptr ? modal->window()->windowHandle() : nullptr;
    windowHandle()->setTransientParent(owner);
    if (owner == nullptr)
        return;
    // When that dialog goes, the help passes to the modal dialog below it, if any, so that a
    // message's help stays usable beside the dialog that showed the message.
    // Queued, so that the dialog has left the application's modal stack when the help looks again.
    ownerHidden_ = connect(
        owner, &QWindow::visibleChanged, this,
        [this](bool visible) {
            if (!visible)
                belongToModalDialog();
        },
        Qt::QueuedConnection);
}

HelpWindow& helpWindow() {
    QPointer<HelpWindow>& window = theHelpWindow();
    if (!window) {
        window = new HelpWindow(helpCollectionPath(), helpCacheFolder());
        // The window has no parent to delete it, so it is removed here while the application
        // object still exists.
        QObject::connect(qApp, &QCoreApplication::aboutToQuit, window, [] { destroyHelpWindow(); });
    }
    return *window;
}

// Harmless when there is no window; references from helpWindow() are invalid afterwards.
void destroyHelpWindow() {
    delete theHelpWindow().data();
}

void showHelp(int helpContext) {
    helpWindow().showContext(helpContext);
}

} // namespace cantrevo
