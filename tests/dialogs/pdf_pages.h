#pragma once
// Reads back a PDF file the way a person checks a print: its page count, the text of a page line
// by line, and a page rendered as a grey image (poppler's command-line tools).

#include <QImage>
#include <QString>
#include <QStringList>

namespace cantrevo::test {

// 0 when the file is no readable PDF.
int pdfPageCount(const QString& pdf);
// The page's text lines (page 1 first), each with its runs of blanks made one blank.
QStringList pdfPageLines(const QString& pdf, int page);
// The page at dotsPerInch in 8-bit grey; a null image when it cannot be rendered.
QImage pdfPageImage(const QString& pdf, int page, int dotsPerInch);
// The page size in points, as the file gives it.
QSizeF pdfPageSize(const QString& pdf, int page);

} // namespace cantrevo::test
