#pragma once
// Reads back a PDF file the way a person checks a print: its page count, the text of a page line
// by line with the font and colour of each run, and a page rendered as an image (poppler's
// command-line tools).

#include <QColor>
#include <QImage>
#include <QList>
#include <QRect>
#include <QString>
#include <QStringList>

namespace cantrevo::test {

// 0 when the file is no readable PDF.
int pdfPageCount(const QString& pdf);
// The page's text lines (page 1 first), each with its runs of blanks made one blank.
QStringList pdfPageLines(const QString& pdf, int page);
// The page at dotsPerInch in 8-bit grey; a null image when it cannot be rendered.
QImage pdfPageImage(const QString& pdf, int page, int dotsPerInch);
// The page at dotsPerInch in colour; a null image when it cannot be rendered.
QImage pdfPageColourImage(const QString& pdf, int page, int dotsPerInch);

// A run of text as the page shows it: its font's family (without blanks, as the file names it),
// size in whole points, colour and weight, and the box it takes in points from the page's top left.
struct PdfText {
    QString text;
    QString family;
    int points = 0;
    QColor colour;
    bool bold = false;
    QRect box;
};
// The page's text runs, in the order the file gives them; empty when the file cannot be read.
QList<PdfText> pdfPageTexts(const QString& pdf, int page);
// The page size in points, as the file gives it.
QSizeF pdfPageSize(const QString& pdf, int page);

} // namespace cantrevo::test
