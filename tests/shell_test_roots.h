#pragma once
// Namespace roots inside a test's temporary folder: home/ with its desktop folder home/Desktop, and mounts
// of the test's own folders besides "/".

#include "platform/shell/shell_namespace.h"

#include <QStringList>

namespace cantrevo {

struct TestMount {
    QString relativePath; // below the temporary folder
    MountKind kind;
    QString label;
};

inline ShellNamespace::Roots testRoots(const QString& base, const std::vector<TestMount>& mounts) {
    const QString home = base + QStringLiteral("/home");
    return {home, home + QStringLiteral("/Desktop"), [base, mounts] {
                std::vector<MountInfo> result(1);
                result[0].mountPoint = QStringLiteral("/");
                for (const TestMount& testMount : mounts) {
                    MountInfo mount;
                    mount.mountPoint = base + u'/' + testMount.relativePath;
                    mount.kind = testMount.kind;
                    mount.label = testMount.label;
                    result.push_back(mount);
                }
                return result;
            }};
}

} // namespace cantrevo
