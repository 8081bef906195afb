#pragma once
// The page view of the help window: a text browser that reads qthelp: pages, and the pictures
// and style sheets they name, from the help engine. Main thread.

#include <QTextBrowser>

class QHelpEngineCore;

namespace cantrevo {

class HelpBrowser : public QTextBrowser {
    Q_OBJECT
public:
    explicit HelpBrowser(QWidget* parent = nullptr);

    void setHelpEngine(const QHelpEngineCore* engine) { engine_ = engine; }

    QVariant loadResource(int type, const QUrl& name) override;

private:
    const QHelpEngineCore* engine_ = nullptr;
};

} // namespace cantrevo
