#pragma once
// The help window: the pages of the help collection beside tabs with their contents, their
// index and a full-text search. The program has one (helpWindow()), made on first use; shown
// while a modal dialog is open it belongs to that dialog, so that both can be used, and it never
// keeps the program running. Main thread.

#include <memory>

#include <QString>
#include <QUrl>
#include <QWidget>

class QHelpEngine;

namespace Ui {
class HelpWindow;
}

namespace cantrevo {

class HelpWindow : public QWidget {
    Q_OBJECT
public:
    // Reads collectionFile through a working copy in cacheFolder (see helpCollectionCopy).
    explicit HelpWindow(const QString& collectionFile, const QString& cacheFolder, QWidget* parent = nullptr);
    ~HelpWindow() override;

    // False when the collection could not be opened; the window then shows why.
    bool isReady() const { return errorString_.isEmpty(); }
    const QString& errorString() const { return errorString_; }

    QHelpEngine* helpEngine() const { return engine_; }
    // The page shown.
    QUrl currentPage() const;
    // The qthelp: address of a page of the collection.
    static QUrl pageUrl(const QString& page);

    // The page of a help context number, or the contents for a number without one.
    void showContext(int helpContext);
    // The contents page with the contents tab.
    void showContents();
    // The search tab with an empty query, ready for typing.
    void showSearch();
    // The page on using the help.
    void showHelpOnHelp();

private:
    void openCollection(const QString& collectionFile, const QString& cacheFolder);
    void fail(const QString& reason);
    void showPage(const QString& page);
    void bringUp();
    // Makes the help one of the windows of the modal dialog now shown, which it then does not block.
    void belongToModalDialog();

    std::unique_ptr<Ui::HelpWindow> ui_;
    QHelpEngine* engine_ = nullptr;
    QString errorString_;
    QMetaObject::Connection ownerHidden_;
};

// The program's help window, made on first use from helpCollectionPath() and helpCacheFolder();
// it lasts until destroyHelpWindow() or the end of the event loop.
HelpWindow& helpWindow();
void destroyHelpWindow();

// F1 and the Help buttons: shows the page of helpContext.
void showHelp(int helpContext);

} // namespace cantrevo
