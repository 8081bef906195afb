/*
 * Puts each question to one poppler tool in a child process and turns what it prints, or the
 * picture it writes, into Qt values. Nothing is kept between calls, so each one runs its tool
 * again and blocks until it ends. A failed run gives empty output, which the parsers turn into 0,
 * an invalid size or an empty list, so a caller gets no separate error.
 */
#include "pdf_pages.h"

#include <QHash>
#include <QProcess>
#include <QRegularExpression>
#include <QSizeF>
#include <QTemporaryDir>
#include <QXmlStreamReader>

namespace cantrevo::test {

namespace {

// The program's standard output; empty when it cannot be run or fails.
QByteArray run(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.start(program, arguments);
    // The wait lasts at most 60 seconds and also returns false when the program never started. The
    // exit status is tested before the exit code, which means nothing after a crash.
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0)
        return {};
    return process.readAllStandardOutput();
}

// Naming a page range makes pdfinfo print the size with its page number, "Page 2 size:", the form
// pdfPageSize looks for.
QString pdfInfo(const QString& pdf, int page) {
    const QString range = QString::number(page);
    return QString::fromUtf8(run(QStringLiteral("pdfinfo"), {"-f", range, "-l", range, pdf}));
}

} // namespace

int pdfPageCount(const QString& pdf) {
    const QRegularExpressionMatch match =
        QRegularExpression(QStringLiteral("^Pages:\\s+(\\d+)$"), QRegularExpression::MultilineOption)
            .match(pdfInfo(pdf, 1));
    return match.hasMatch() ? match.captured(1).toInt() : 0;
}

QSizeF pdfPageSize(const QString& pdf, int page) {
    // For page 2, the line "Page    2 size: 595.276 x 841.89 pts (A4)" gives 595.276 by 841.89;
    // the pattern has no end anchor because a paper name may follow.
    const QRegularExpressionMatch match =
        QRegularExpression(QStringLiteral("^Page\\s+%1 size:\\s+([\\d.]+) x ([\\d.]+) pts").arg(page),
                           QRegularExpression::MultilineOption)
            .match(pdfInfo(pdf, page));
    return match.hasMatch() ? QSizeF(match.captured(1).toDouble(), match.captured(2).toDouble()) : QSizeF();
}

QStringList pdfPageLines(const QString& pdf, int page) {
    const QString range = QString::number(page);
    const QString text =
        QString::fromUtf8(run(QStringLiteral("pdftotext"), {"-raw", "-f", range, "-l", range, pdf, "-"}));
    QStringList lines;
    for (const QString& line : text.split(u'\n')) {
        // Also drops the form feed that pdftotext puts after a page, since it counts as white
        // space.
        const QString simplified = line.simplified();
        if (!simplified.isEmpty())
            lines.append(simplified);
    }
    return lines;
}

namespace {

QImage renderedPage(const QString& pdf, int page, int dotsPerInch, bool grey) {
    // Deleted with its contents on return, so the picture must be loaded before then.
    const QTemporaryDir folder;
    const QString range = QString::number(page);
    const QString stem = folder.filePath(QStringLiteral("page"));
    // With -singlefile the tool adds no page number to the stem, so the file name is known
    // beforehand.
    QStringList arguments{"-r", QString::number(dotsPerInch), "-f", range, "-l", range, "-singlefile", pdf,
                          stem};
    if (grey)
        arguments.prepend(QStringLiteral("-gray"));
    run(QStringLiteral("pdftoppm"), arguments);
    return QImage(stem + (grey ? QStringLiteral(".pgm") : QStringLiteral(".ppm")))
        .convertToFormat(grey ? QImage::Format_Grayscale8 : QImage::Format_RGB32);
}

} // namespace

QImage pdfPageImage(const QString& pdf, int page, int dotsPerInch) {
    return renderedPage(pdf, page, dotsPerInch, true);
}

QImage pdfPageColourImage(const QString& pdf, int page, int dotsPerInch) {
    return renderedPage(pdf, page, dotsPerInch, false);
}

QList<PdfText> pdfPageTexts(const QString& pdf, int page) {
    const QString range = QString::number(page);
    // At zoom 1 the positions and sizes come in points.
    QXmlStreamReader xml(run(QStringLiteral("pdftohtml"),
                             {"-xml", "-i", "-q", "-stdout", "-zoom", "1", "-f", range, "-l", range, pdf}));
    // Font entries by id, with only family, size and colour filled in; each run starts as a copy
    // of its entry.
    QHash<QString, PdfText> fonts;
    QList<PdfText> texts;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        const QXmlStreamAttributes attributes = xml.attributes();
        if (xml.name() == u"fontspec") {
            PdfText& font = fonts[attributes.value(QLatin1String("id")).toString()];
            font.family = attributes.value(QLatin1String("family")).toString();
            font.points = attributes.value(QLatin1String("size")).toInt();
            font.colour = QColor(attributes.value(QLatin1String("color")).toString());
        } else if (xml.name() == u"text") {
            PdfText text = fonts.value(attributes.value(QLatin1String("font")).toString());
            text.box = QRect(attributes.value(QLatin1String("left")).toInt(),
                             attributes.value(QLatin1String("top")).toInt(),
                             attributes.value(QLatin1String("width")).toInt(),
                             attributes.value(QLatin1String("height")).toInt());
            // The run's characters, and the bold mark around them.
            while (!xml.atEnd() &&
                   !(xml.readNext() == QXmlStreamReader::EndElement && xml.name() == u"text")) {
                // One bold part marks the whole run bold, and text split by inner tags is joined
                // again.
                if (xml.isStartElement() && xml.name() == u"b")
                    text.bold = true;
                else if (xml.isCharacters())
                    text.text += xml.text();
            }
            texts.append(text);
        }
    }
    return texts;
}

} // namespace cantrevo::test
