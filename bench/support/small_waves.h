#pragma once
// Folders of many small WAVE files for the list benchmarks: a 44-byte head and 4 frames of silence.

#include "../../tests/audio/wave_fixtures.h"

#include <string>

#include <QStringList>

namespace cantrevo::bench {

// Writes a file for every name into folder, which must exist; the full paths, or none when a file
// cannot be written.
inline QStringList writeSmallWaves(const QString& folder, const QStringList& names) {
    static const fixtures::Bytes wave = fixtures::pcmWave(1, 8000, 16, fixtures::repeat(0, 8));
    QStringList paths;
    for (const QString& name : names) {
        const QString path = folder + u'/' + name;
        fixtures::writeFile(path.toStdString(), wave);
        if (fixtures::readFile(path.toStdString()) != wave)
            return {};
        paths.append(path);
    }
    return paths;
}

} // namespace cantrevo::bench
