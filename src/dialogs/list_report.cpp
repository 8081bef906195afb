#include "dialogs/list_report.h"

#include "components/file_helpers.h"
#include "components/message_texts.h"
#include "components/system_info.h"
#include "playback/wave_file.h"

#include <algorithm>

#include <QDateTime>
#include <QPainter>
#include <QPrinter>

namespace cantrevo {

namespace {

// The ruled form and the dated heading are laid out in the pixels of the page they were drawn for:
// the printable part of an A4 sheet at 300 pixels per inch, on which the rules fall between the
// rows. They are scaled from that page to the printable page, so that the rules keep their places
// beside the rows (which are placed in thousandths of the page) on every printer; in the printer's
// own pixels the form would shrink into a corner on anything finer than 300 pixels per inch.
constexpr int formPageWidth = 2400;
constexpr int formPageHeight = 3350;

constexpr int rowX = 30;
constexpr int firstRowY = 75;
constexpr int lineStep = 20;
constexpr int lastLineStep = 25;
constexpr int filesPerPage = 11;

constexpr int ruleYs[] = {240, 515, 805, 1090, 1375, 1670, 1950, 2230, 2510, 2790, 3070};

// The File Details column ends at the vertical rule, the Notes column at the page's edge; text keeps
// this much of the form's width clear of either.
constexpr int columnRuleX = 1150;
constexpr int columnGap = 20;

// Text is set smaller to stay within its column, down to this size; what still does not fit is cut
// short in the middle, keeping the start and the end (a path's file name).
constexpr double smallestPoints = 6.0;

// The printer's canvas as the report uses it: the painter with its font, and the colour the
// background of each text is filled with.
struct Canvas {
    QPainter& painter;
    const QPrinter& printer;
    QColor brush = Qt::white;

    QPoint thousandths(int x, int y) const {
        return {ScaleToPageWidth(printer, x), ScaleToPageHeight(printer, y)};
    }

    QPoint formPoint(int x, int y) const {
        const QRect page = printer.pageRect(QPrinter::DevicePixel).toRect();
        return {static_cast<int>(qint64{x} * page.width() / formPageWidth),
                static_cast<int>(qint64{y} * page.height() / formPageHeight)};
    }

    int formPenWidth(int width) const {
        const QRect page = printer.pageRect(QPrinter::DevicePixel).toRect();
        return std::max(1, static_cast<int>(qint64{width} * page.height() / formPageHeight));
    }

    void setFont(int points, bool boldUnderlined = false) {
        QFont font(QStringLiteral("Arial"));
        font.setPointSize(points);
        font.setBold(boldUnderlined);
        font.setUnderline(boldUnderlined);
        painter.setFont(font);
    }

    // The text with the top left of its cell at at, on the brush colour.
    void textOut(QPoint at, const QString& text) {
        const QFontMetrics metrics = painter.fontMetrics();
        painter.fillRect(QRect(at, QSize(metrics.horizontalAdvance(text), metrics.height())), brush);
        painter.drawText(at + QPoint(0, metrics.ascent()), text);
    }

    // As textOut, but set smaller or cut short where it would reach past rightX; the font is
    // left as it was.
    void textWithin(QPoint at, int rightX, const QString& text) {
        const QFont font = painter.font();
        const int roomPx = rightX - at.x();
        const int widthPx = painter.fontMetrics().horizontalAdvance(text);
        if (widthPx <= roomPx) {
            textOut(at, text);
            return;
        }
        QFont smaller = font;
        smaller.setPointSizeF(std::max(smallestPoints, font.pointSizeF() * roomPx / widthPx));
        painter.setFont(smaller);
        // The scaled advance may round a little wider than the share it was scaled to.
        while (painter.fontMetrics().horizontalAdvance(text) > roomPx &&
               smaller.pointSizeF() > smallestPoints) {
            smaller.setPointSizeF(std::max(smallestPoints, smaller.pointSizeF() - 0.1));
            painter.setFont(smaller);
        }
        // Cut short only what still does not fit: elidedText measures a little differently and
        // would cut a text that just fits.
        const QFontMetrics metrics = painter.fontMetrics();
        textOut(at, metrics.horizontalAdvance(text) <= roomPx
                        ? text
                        : metrics.elidedText(text, Qt::ElideMiddle, roomPx));
        painter.setFont(font);
    }

    // Where the text of the File Details column and of the Notes column must end.
    int detailsRightX() const { return formPoint(columnRuleX - columnGap, 0).x(); }
    int notesRightX() const {
        return printer.pageRect(QPrinter::DevicePixel).toRect().width() - formPoint(columnGap, 0).x();
    }

    void line(QPoint from, QPoint to, int penWidth) {
        painter.setPen(QPen(Qt::black, formPenWidth(penWidth)));
        painter.drawLine(from, to);
    }
};

void printTitleAndHeading(Canvas& canvas, WindowList list) {
    canvas.setFont(14, true);
    canvas.painter.setPen(Qt::yellow);
    canvas.brush = Qt::red;
    canvas.textOut(canvas.thousandths(30, 10), texts::printTitle);

    canvas.setFont(11, true);
    canvas.painter.setPen(Qt::black);
    canvas.brush = Qt::white;
    const QString& heading = list == WindowList::Audition ? texts::auditionListPrint : texts::passedListPrint;
    canvas.textWithin(canvas.formPoint(1230, 30), canvas.notesRightX(),
                      heading + dateTimeText(QDateTime::currentDateTime()));
    canvas.setFont(11);
}

// The four lines of one file from its top at y thousandths. A file that is missing or cannot be
// loaded says so in place of the facts it lacks.
void printEntry(Canvas& canvas, int y, const QString& path, MMWaveFile& wave) {
    canvas.setFont(10);
    canvas.textWithin(canvas.thousandths(rowX, y), canvas.detailsRightX(), path);
    y += lineStep;

    canvas.setFont(9);
    QDateTime modified;
    try {
        modified = GetFileDateTime(path);
    } catch (const EConvertError&) {
        canvas.textWithin(canvas.thousandths(rowX, y), canvas.detailsRightX(), texts::printFileNotFound);
        return;
    }
    canvas.textWithin(canvas.thousandths(rowX, y), canvas.detailsRightX(),
                      texts::printFileDate.arg(dateTimeText(modified), QString::number(GetFileSizeOf(path))));
    y += lineStep;

    try {
        wave.LoadFromFile(path.toStdString());
    } catch (const EMMWaveError& error) {
        canvas.textWithin(canvas.thousandths(rowX, y), canvas.detailsRightX(),
                          texts::printCannotLoad.arg(QString::fromUtf8(error.what())));
        return;
    }
    const MMWave& loaded = wave.Wave();
    canvas.textWithin(canvas.thousandths(rowX, y), canvas.detailsRightX(),
                      texts::printSampleRate.arg(QString::number(loaded.SampleRate()),
                                                 QString::number(loaded.BitLength())));
    y += lineStep;
    canvas.textWithin(canvas.thousandths(rowX, y), canvas.detailsRightX(),
                      loaded.Mode() == mStereo ? texts::printStereo : texts::printMono);
    wave.Wave().CloseFile();
}

// The ruled form with its column heads, in the font of the moment, on the current page.
void printPageGrid(Canvas& canvas) {
    for (const int y : ruleYs)
        canvas.line(canvas.formPoint(30, y), canvas.formPoint(2580, y), 2);
    canvas.line(canvas.formPoint(1150, 150), canvas.formPoint(1150, 3400), 4);
    canvas.textOut(canvas.formPoint(320, 160), texts::printFileDetails);
    canvas.textOut(canvas.formPoint(1730, 160), texts::printNotes);
}

} // namespace

bool printListReport(QPrinter& printer, WindowList list, const QStringList& entries, MMWaveFile& wave) {
    printer.setPageOrientation(QPageLayout::Portrait);
    // The painter ends the document when it goes, also when an exception leaves the loop.
    QPainter painter;
    if (!painter.begin(&printer))
        return false;
    // Nothing reaches the margins, as on a printer that cannot print there.
    painter.setClipRect(QRect(QPoint(0, 0), printer.pageRect(QPrinter::DevicePixel).size().toSize()));
    Canvas canvas{painter, printer};
    printTitleAndHeading(canvas, list);
    printPageGrid(canvas);
    for (qsizetype index = 0; index < entries.size(); ++index) {
        const auto onPage = static_cast<int>(index % filesPerPage);
        if (index > 0 && onPage == 0) {
            if (!printer.newPage())
                return false;
            printPageGrid(canvas);
        }
        printEntry(canvas, firstRowY + onPage * (3 * lineStep + lastLineStep), entries[index], wave);
    }
    return painter.end();
}

} // namespace cantrevo
