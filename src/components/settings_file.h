#pragma once
// The program's settings file, a profile file: "[Section]" lines, each followed by "key=value"
// lines, UTF-8. Keys are stored as given (spaces included) and matched, like section names,
// without regard to case; the spaces around a key or a value are not part of it.
// Every call reads or rewrites the file itself, so a write is seen by the next read at once, by
// this object or any other. A write replaces the whole file atomically (a crash or a full disk
// leaves the old file) and keeps every other line, section and key as it was. A pipe or a device
// in the file's place is neither read (every key gives its default) nor replaced.
// Main thread; not safe to share between threads.

#include <utility>

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

namespace cantrevo {

class SettingsFile {
public:
    // The file at path, keys of the given section.
    explicit SettingsFile(QString path = defaultPath(), QString section = QStringLiteral("General"));

    // "Cantrevo.INI" in the user's configuration folder (~/.config/Cantrevo, or under
    // $XDG_CONFIG_HOME).
    static QString defaultPath();

    const QString& path() const { return path_; }
    const QString& section() const { return section_; }

    // The value of key, or defaultValue when the file, the section or the key is missing or the
    // file cannot be read.
    QString readString(const QString& key, const QString& defaultValue = {}) const;
    // Decimal text, or hexadecimal after "0x", "0X" or "$" (up to 32 bits, so "$FFFFFFFF" is -1);
    // anything else, as well as a number out of range, gives defaultValue.
    int readInteger(const QString& key, int defaultValue) const;
    // Bytes kept as base64 text.
    QByteArray readBytes(const QString& key, const QByteArray& defaultValue = {}) const;

    // Each write returns false, with errorString() saying why, when the file is left unchanged:
    // its folder cannot be made or written, the old file cannot be read, the disk is full, or a
    // key or value would not survive as one line (a line break, a key with "=" or opening "[").
    bool writeString(const QString& key, const QString& value);
    // As decimal text.
    bool writeInteger(const QString& key, int value);
    bool writeBytes(const QString& key, const QByteArray& value);
    // Sets several keys and removes others in one rewrite: all of it reaches the file or none.
    bool writeStrings(const QList<std::pair<QString, QString>>& values, const QStringList& removedKeys = {});

    // Why the last write failed.
    const QString& errorString() const { return errorString_; }

private:
    bool fail(const QString& reason);

    QString path_;
    QString section_;
    QString errorString_;
};

} // namespace cantrevo
