#include "components/help_browser_p.h"

#include <QHelpEngineCore>

namespace cantrevo {

HelpBrowser::HelpBrowser(QWidget* parent) : QTextBrowser(parent) {
    setOpenExternalLinks(true);
}

QVariant HelpBrowser::loadResource(int type, const QUrl& name) {
    // The document has already made the names in a page absolute, against the page's own.
    if (engine_ && name.scheme() == QLatin1String("qthelp"))
        return engine_->fileData(name);
    return QTextBrowser::loadResource(type, name);
}

} // namespace cantrevo
