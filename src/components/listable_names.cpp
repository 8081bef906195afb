/*
 * Checks whether a path survives being kept as text, and words the refusals. The byte check runs
 * before the line break check, so a path with both faults counts as NotText. Refusals gather by
 * reason in RefusedNames until reportRefusedNames shows them.
 */
#include "components/listable_names.h"

#include "components/message_dialog.h"
#include "components/message_texts.h"

#include <QFile>

namespace cantrevo {

namespace {

bool holdsLineBreak(QStringView text) {
    return text.contains(u'\n') || text.contains(u'\r');
}

// The folders of the paths, each once, in the order first met; a path without "/" counts for itself.
QString foldersOf(const QStringList& paths) {
    QStringList folders;
    for (const QString& path : paths) {
        const qsizetype slash = path.lastIndexOf(u'/');
        // "/a/b" gives "/a"; "/b" needs its own case, as left(0) would be empty.
        const QString folder = slash < 0 ? path : (slash == 0 ? QStringLiteral("/") : path.left(slash));
        if (!folders.contains(folder))
            folders.append(folder);
    }
    return folders.join(u'\n');
}

} // namespace

NameFault nameFaultOfBytes(QByteArrayView bytes) {
    // The same decoding that every file call of the program encodes back through.
    const QString text = QFile::decodeName(bytes.toByteArray());
    // Undecodable bytes become U+FFFD: in UTF-8, FF comes back as EF BF BD and differs.
    if (QFile::encodeName(text) != bytes)
        return NameFault::NotText;
    return nameFaultOf(text);
}

NameFault nameFaultOf(QStringView path) {
    return holdsLineBreak(path) ? NameFault::LineBreak : NameFault::None;
}

void RefusedNames::add(const QString& path, NameFault fault) {
    // None is dropped, so a check's result can be passed unfiltered.
    if (fault == NameFault::NotText)
        notText_.append(path);
    else if (fault == NameFault::LineBreak)
        lineBreaks_.append(path);
}

QString RefusedNames::message() const {
    QStringList paragraphs;
    // The count goes in before the folders, whose names may hold "%1", which a later arg() would
    // replace.
    if (!notText_.isEmpty())
        paragraphs.append(texts::namesNotText.arg(notText_.size()).arg(foldersOf(notText_)));
    if (!lineBreaks_.isEmpty())
        paragraphs.append(texts::namesWithLineBreak.arg(lineBreaks_.size()).arg(foldersOf(lineBreaks_)));
    return paragraphs.join(QStringLiteral("\n\n"));
}

void reportRefusedNames(QWidget* parent, const RefusedNames& refused) {
    if (!refused.isEmpty())
        showMessage(parent, MessageKind::Warning, refused.message(), MessageButton::OK);
}

} // namespace cantrevo
