/*
 * Reads PDF pages back by running pdfinfo, pdftotext and pdftoppm, one process for each call, and
 * parsing what they produce. Pages count from 1. A tool that fails shows as an empty result: 0
 * pages, an invalid size, no lines or a null image.
 */
#include "pdf_pages.h"

#include <QProcess>
#include <QRegularExpression>
#include <QSizeF>
#include <QTemporaryDir>

namespace cantrevo::test {

namespace {

// The program's standard output; empty when it cannot be run or fails.
QByteArray run(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.start(program, arguments);
    // Waits up to 60 seconds; a program that could not start fails here too.
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0)
        return {};
    return process.readAllStandardOutput();
}

// Given a page range, pdfinfo numbers its size lines, which pdfPageSize matches.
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
    const QRegularExpressionMatch match =
        QRegularExpression(QStringLiteral("^Page\\s+%1 size:\\s+([\\d.]+) x ([\\d.]+) pts").arg(page),
                           QRegularExpression::MultilineOption)
            .match(pdfInfo(pdf, page));
    // Sizes are in points, 72 to the inch.
    return match.hasMatch() ? QSizeF(match.captured(1).toDouble(), match.captured(2).toDouble()) : QSizeF();
}

QStringList pdfPageLines(const QString& pdf, int page) {
    const QString range = QString::number(page);
    const QString text =
        QString::fromUtf8(run(QStringLiteral("pdftotext"), {"-raw", "-f", range, "-l", range, pdf, "-"}));
    QStringList lines;
    for (const QString& line : text.split(u'\n')) {
        // This also strips the form feed that ends a page.
        const QString simplified = line.simplified();
        if (!simplified.isEmpty())
            lines.append(simplified);
    }
    return lines;
}

QImage pdfPageImage(const QString& pdf, int page, int dotsPerInch) {
    const QTemporaryDir folder;
    const QString range = QString::number(page);
    const QString stem = folder.filePath(QStringLiteral("page"));
    run(QStringLiteral("pdftoppm"),
        {"-gray", "-r", QString::number(dotsPerInch), "-f", range, "-l", range, "-singlefile", pdf, stem});
    // The image is loaded before the temporary folder is removed. At 100 dots per inch, 612 points
    // become 850 pixels.
    return QImage(stem + QStringLiteral(".pgm")).convertToFormat(QImage::Format_Grayscale8);
}

} // namespace cantrevo::test
