#pragma once
// The help collection compiled in the build tree, read through a cache folder of the test's own for
// as long as the object lives; the help window made meanwhile goes with it.

#include "../platform/scoped_environment.h"
#include "components/help_collection.h"
#include "components/help_window.h"

#include <QFile>
#include <QTemporaryDir>

namespace cantrevo::test {

class BuiltHelp {
public:
    BuiltHelp() : cacheHome_("XDG_CACHE_HOME", QFile::encodeName(cache_.path()).toStdString()) {
        setHelpCollectionPath(QStringLiteral(CANTREVO_BUILT_HELP_COLLECTION));
    }
    ~BuiltHelp() {
        destroyHelpWindow();
        setHelpCollectionPath({});
    }
    BuiltHelp(const BuiltHelp&) = delete;
    BuiltHelp& operator=(const BuiltHelp&) = delete;

private:
    QTemporaryDir cache_;
    ScopedEnvironment cacheHome_;
};

} // namespace cantrevo::test
