#include "components/settings_file.h"

#include "platform/files/regular_file.h"
#include "platform/files/whole_file.h"

#include <algorithm>
#include <cerrno>
#include <optional>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace cantrevo {

namespace {

const QString folderName = QStringLiteral("Cantrevo");
const QString fileName = QStringLiteral("Cantrevo.INI");

// What one line of a profile file is. Lines are kept as their bytes, so that a line nobody
// changes is written back exactly, whatever its encoding.
struct ProfileLine {
    // Other covers blank lines, comments and lines that fit neither form; searches pass over them,
    // but they are still written back.
    enum Kind { Section, Key, Other };
    Kind kind = Other;
    QString name; // the section's or the key's name
    QString value;
};

bool isBlank(QChar c) {
    return c == u' ' || c == u'\t';
}

QString trimmedBlanks(QStringView text) {
    qsizetype first = 0;
    qsizetype end = text.size();
    while (first < end && isBlank(text[first]))
        ++first;
    while (end > first && isBlank(text[end - 1]))
        --end;
    return text.sliced(first, end - first).toString();
}

// Splits at the first "=", so a value may hold more of them: " a = b=c " gives the key "a" and the
// value "b=c". A line that starts with "=" has no key and stays Other, and text after the "]" of a
// header is ignored.
ProfileLine parseLine(const QByteArray& raw) {
    QString text = QString::fromUtf8(raw);
    // A byte order mark before the first header would otherwise hide its "[" and with it the whole
    // section.
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    const QString line = trimmedBlanks(text);
    ProfileLine parsed;
    if (line.startsWith(u'[')) {
        const qsizetype close = line.indexOf(u']');
        if (close > 0) {
            parsed.kind = ProfileLine::Section;
            parsed.name = trimmedBlanks(QStringView(line).sliced(1, close - 1));
        }
    } else if (!line.startsWith(u';')) {
        const qsizetype equals = line.indexOf(u'=');
        if (equals > 0) {
            parsed.kind = ProfileLine::Key;
            parsed.name = trimmedBlanks(QStringView(line).first(equals));
            parsed.value = trimmedBlanks(QStringView(line).sliced(equals + 1));
        }
    }
    return parsed;
}

bool sameName(const QString& a, const QString& b) {
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// The lines of a profile file, with the reads and edits the settings need.
class ProfileText {
public:
    explicit ProfileText(const QByteArray& bytes) {
        if (bytes.isEmpty())
            return;
        // The first line decides the line ending that bytes() uses for all lines. The test for
        // more than 0 covers both a file without a line feed and one that starts with it, where
        // there is no byte before to look at.
        const qsizetype firstEnd = bytes.indexOf('\n');
        if (firstEnd > 0 && bytes[firstEnd - 1] == '\r')
            newline_ = "\r\n";
        lines_ = bytes.split('\n');
        if (lines_.last().isEmpty())
            lines_.removeLast(); // the end of the last line, not a line of its own
        for (QByteArray& line : lines_) {
            if (line.endsWith('\r'))
                line.chop(1);
        }
    }

    // Gives nothing for a missing key but an empty string for a key with an empty value, so
    // callers can tell the two apart.
    std::optional<QString> value(const QString& section, const QString& key) const {
        const auto [first, end] = sectionRange(section);
        const qsizetype index = keyIndex(first, end, key);
        if (index < 0)
            return std::nullopt;
        return parseLine(lines_[index]).value;
    }

    void setValue(const QString& section, const QString& key, const QString& value) {
        const QByteArray line = (key + u'=' + value).toUtf8();
        auto [first, end] = sectionRange(section);
        if (first < 0) {
            // A new section is set off from the text above by one blank line, unless there is one
            // already or the file is empty.
            if (!lines_.isEmpty() && !lines_.last().trimmed().isEmpty())
                lines_.append(QByteArray());
            lines_.append((u'[' + section + u']').toUtf8());
            lines_.append(line);
            return;
        }
        const qsizetype index = keyIndex(first, end, key);
        if (index >= 0) {
            // The whole line is replaced, so the key takes the caller's spelling and any blanks
            // around the "=" go.
            lines_[index] = line;
            return;
        }
        // After the section's last line that is not blank, so a blank line before the next
        // section stays where it is.
        qsizetype at = end;
        // With the header at 0, "a=1" at 1, a blank line at 2 and the next header at 3, the search
        // starts at 3 and stops at 2, so the new line lands right below "a=1". In a section
        // without keys it stops at first, just under the header.
        while (at > first && lines_[at - 1].trimmed().isEmpty())
            --at;
        lines_.insert(at, line);
    }

    void remove(const QString& section, const QString& key) {
        const auto [first, end] = sectionRange(section);
        const qsizetype index = keyIndex(first, end, key);
        if (index >= 0)
            lines_.removeAt(index);
    }

    // Each line gets an ending, the last one too, even if the file was read without it.
    QByteArray bytes() const {
        QByteArray out;
        for (const QByteArray& line : lines_)
            out += line + newline_;
        return out;
    }

private:
    // The lines below the first header of section, up to the next header; (-1, -1) when the
    // file has no such section.
    std::pair<qsizetype, qsizetype> sectionRange(const QString& section) const {
        qsizetype first = -1;
        for (qsizetype i = 0; i < lines_.size(); ++i) {
            const ProfileLine line = parseLine(lines_[i]);
            if (line.kind != ProfileLine::Section)
                continue;
            // Any header ends the section, even one of the same name, so keys under a repeated
            // header are not found.
            if (first >= 0)
                return {first, i};
            if (sameName(line.name, section))
                first = i + 1;
        }
        return {first, first < 0 ? -1 : lines_.size()};
    }

    // Gives the first match, so of repeated keys the topmost is the one read, replaced or removed.
    // The test for i >= 0 lets callers pass on the (-1, -1) of a missing section unchecked.
    qsizetype keyIndex(qsizetype first, qsizetype end, const QString& key) const {
        for (qsizetype i = first; i >= 0 && i < end; ++i) {
            const ProfileLine line = parseLine(lines_[i]);
            if (line.kind == ProfileLine::Key && sameName(line.name, key))
                return i;
        }
        return -1;
    }

    QList<QByteArray> lines_;
    QByteArray newline_ = "\n";
};

// The file's bytes; empty for a file that does not exist, nothing for one that cannot be read or
// is no regular file (a pipe would hold the window until a writer came, a device never ends).
std::optional<QByteArray> readProfileBytes(const QString& path, QString* reason = nullptr) {
    const FileDescriptor descriptor = openRegularFile(QFile::encodeName(path).constData());
    if (!descriptor.valid() && errno == ENOENT)
        return QByteArray();
    QFile file;
    if (!descriptor.valid() || !file.open(descriptor.get(), QIODevice::ReadOnly)) {
        if (reason)
            *reason = QString::fromLocal8Bit(openFailureText(errno));
        return std::nullopt;
    }
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        if (reason)
            *reason = file.errorString();
        return std::nullopt;
    }
    return bytes;
}

std::optional<int> parseInteger(const QString& text) {
    bool ok = false;
    qint64 number = 0;
    if (text.startsWith(u'$') || text.startsWith(QLatin1String("0x"), Qt::CaseInsensitive)) {
        const QStringView digits = QStringView(text).sliced(text.startsWith(u'$') ? 1 : 2);
        // A digit string only: toUInt would take a sign or blanks as well.
        const bool hexDigitsOnly =
            !digits.isEmpty() && std::all_of(digits.begin(), digits.end(), [](QChar c) {
                return c.isDigit() || (c.toLower() >= u'a' && c.toLower() <= u'f');
            });
        // ok stays false for a lone "$" or a wrong digit, and toUInt clears it for more than 32
        // bits. The cast keeps the bit pattern: FFFFFFFF is read as 4294967295 and becomes -1.
        const quint32 bits = hexDigitsOnly ? digits.toUInt(&ok, 16) : 0;
        number = static_cast<qint32>(bits);
    } else {
        number = text.toInt(&ok, 10);
    }
    if (!ok)
        return std::nullopt;
    return static_cast<int>(number);
}

// Gives an empty string when the pair can be stored. It refuses what parseLine() would read back
// differently; the first character is tested after trimming because parseLine() trims too, so "
// ;x" would come back as a comment. Blanks at the ends of a value are let through, but reading
// drops them.
QString keyOrValueProblem(const QString& key, const QString& value) {
    const auto hasLineBreak = [](const QString& text) {
        return text.contains(u'\n') || text.contains(u'\r');
    };
    if (trimmedBlanks(key).isEmpty())
        return QStringLiteral("the key is empty");
    if (hasLineBreak(key) || key.contains(u'=') || trimmedBlanks(key).startsWith(u'[') ||
        trimmedBlanks(key).startsWith(u';'))
        return QStringLiteral("the key \"%1\" cannot be stored").arg(key);
    if (hasLineBreak(value))
        return QStringLiteral("the value of \"%1\" holds a line break").arg(key);
    return {};
}

} // namespace

SettingsFile::SettingsFile(QString path, QString section)
    : path_(std::move(path)), section_(std::move(section)) {}

QString SettingsFile::defaultPath() {
    // Fixed names rather than the application's, so that the file is the same whatever the
    // program calls itself.
    const QString configFolder = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    return configFolder + u'/' + folderName + u'/' + fileName;
}

QString SettingsFile::readString(const QString& key, const QString& defaultValue) const {
    const std::optional<QByteArray> bytes = readProfileBytes(path_);
    if (!bytes)
        return defaultValue;
    return ProfileText(*bytes).value(section_, key).value_or(defaultValue);
}

int SettingsFile::readInteger(const QString& key, int defaultValue) const {
    // A missing key arrives as empty text, which is no number, so it gives the default just as
    // malformed text does.
    return parseInteger(readString(key)).value_or(defaultValue);
}

QByteArray SettingsFile::readBytes(const QString& key, const QByteArray& defaultValue) const {
    const QString text = readString(key);
    const auto decoded =
        QByteArray::fromBase64Encoding(text.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    // Empty text decodes without error to no bytes, so it needs its own test for a missing key to
    // give the default. An empty array that was stored therefore reads as the default as well.
    if (text.isEmpty() || !decoded)
        return defaultValue;
    return *decoded;
}

bool SettingsFile::writeString(const QString& key, const QString& value) {
    return writeStrings({{key, value}});
}

bool SettingsFile::writeInteger(const QString& key, int value) {
    return writeString(key, QString::number(value));
}

bool SettingsFile::writeBytes(const QString& key, const QByteArray& value) {
    return writeString(key, QString::fromLatin1(value.toBase64()));
}

bool SettingsFile::writeStrings(const QList<std::pair<QString, QString>>& values,
                                const QStringList& removedKeys) {
    for (const auto& [key, value] : values) {
        const QString problem = keyOrValueProblem(key, value);
        if (!problem.isEmpty())
            return fail(problem);
    }
    QString reason;
    // A file that exists but cannot be read is not replaced: that would lose every other key.
    const std::optional<QByteArray> old = readProfileBytes(path_, &reason);
    if (!old)
        return fail(reason);
    ProfileText text(*old);
    for (const auto& [key, value] : values)
        text.setValue(section_, key, value);
    for (const QString& key : removedKeys)
        text.remove(section_, key);

    const QString folder = QFileInfo(path_).absolutePath();
    if (!QDir().mkpath(folder))
        return fail(QStringLiteral("cannot create the folder %1").arg(folder));
    const WholeFileWrite write = writeWholeFile(path_, text.bytes());
    if (!write.written())
        return fail(write.reason);
    errorString_.clear();
    return true;
}

bool SettingsFile::fail(const QString& reason) {
    // Both texts go into one arg() call, so a "%2" inside the path is not taken for a placeholder.
    // The result is false so that callers can return it directly.
    errorString_ = QStringLiteral("Cannot write the settings file %1: %2").arg(path_, reason);
    return false;
}

} // namespace cantrevo
