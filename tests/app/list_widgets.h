#pragma once
// The window's two lists as the list tests use them: two list widgets side by side in a shown
// window, with the lists over them.

#include "../qstring_printer.h"
#include "app/audition_lists.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDrag>
#include <QDropEvent>
#include <QHBoxLayout>
#include <QListWidget>
#include <QMimeData>
#include <QStringList>
#include <QTest>
#include <QUrl>
#include <QWidget>

namespace cantrevo::test {

class TwoLists {
public:
    TwoLists() {
        auto* layout = new QHBoxLayout(&window);
        layout->addWidget(audlist);
        layout->addWidget(passedList);
        window.resize(600, 300);
    }

    void show() {
        window.show();
        window.activateWindow();
    }

    static QStringList entries(const QListWidget& widget) {
        QStringList result;
        for (int row = 0; row < widget.count(); ++row)
            result.append(widget.item(row)->text());
        return result;
    }

    QWidget window;
    QListWidget* audlist = new QListWidget;
    QListWidget* passedList = new QListWidget;
    AuditionLists lists{*audlist, *passedList};
};

inline QPoint rowCentre(const QListWidget& list, int row) {
    return list.visualItemRect(list.item(row)).center();
}

// Press, release, press and release, as the mouse gives a double-click.
inline void doubleClick(QListWidget& list, int row) {
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, rowCentre(list, row));
    QTest::mouseDClick(list.viewport(), Qt::LeftButton, {}, rowCentre(list, row));
}

// What the desktop's drag loop does where the mouse lets go of a drag: enter, move, drop.
inline void deliverDrop(QWidget& target, const QMimeData& data) {
    const QPointF at = target.rect().center();
    QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&target, &enter);
    ASSERT_TRUE(enter.isAccepted());
    // A move after an accepted enter starts out accepted, as the desktop's drags do.
    QDragMoveEvent move(at.toPoint(), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    move.setDropAction(enter.dropAction());
    move.accept();
    QApplication::sendEvent(&target, &move);
    ASSERT_TRUE(move.isAccepted());
    QDropEvent drop(at, Qt::CopyAction, &data, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(&target, &drop);
    EXPECT_TRUE(drop.isAccepted());
    EXPECT_EQ(drop.dropAction(), Qt::CopyAction);
}

// Drags a row of source onto target as a person does with the mouse: press on the row, move past
// the drag distance with the button held, let go over target. The desktop's drag loop is stood in
// for by handing the drag's own data to the place under the mouse.
inline void dragRow(QListWidget& source, int row, QWidget& target) {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    const QPoint start = rowCentre(source, row);
    QTest::mousePress(source.viewport(), Qt::LeftButton, {}, start);
    QTest::mouseMove(source.viewport(), start + QPoint(QApplication::startDragDistance() + 2, 0));
    const auto* drag = source.findChild<QDrag*>();
    ASSERT_NE(drag, nullptr) << "no drag started";
    deliverDrop(target, *drag->mimeData());
    QTest::mouseRelease(&target, Qt::LeftButton);
}

// Files dragged from a file manager and dropped on target.
inline void dropFiles(QWidget& target, const QList<QUrl>& urls) {
    QMimeData data;
    data.setUrls(urls);
    deliverDrop(target, data);
}

} // namespace cantrevo::test
