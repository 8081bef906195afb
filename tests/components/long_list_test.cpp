/*
 * Sends mouse events to a list box that is too narrow for one of its names and checks when a popup
 * with the full text appears, where it lies and when it goes. The events go straight to the
 * widgets, so the form is never shown and the real pointer plays no part. Entering a wide item
 * brings the popup; moving to a narrow item or over the form removes it, while the empty area
 * below the items leaves it. Clicks on the popup act on the item beneath.
 */
#include "../qstring_printer.h"
#include "components/long_list.h"

#include <gtest/gtest.h>
#include <memory>

#include <QApplication>
#include <QFrame>
#include <QMouseEvent>
#include <QScreen>

namespace cantrevo {
namespace {

// A window that counts the mouse moves it gets itself.
class CountingForm : public QWidget {
public:
    int moves = 0;

protected:
    void mouseMoveEvent(QMouseEvent* event) override {
        ++moves;
        QWidget::mouseMoveEvent(event);
    }
};

const QString longText = QStringLiteral("/home/someone/Music/Samples/a rather long name of a wave file.wav");

// The list sits in a panel of the form, so that placing the popup has to go through both.
class LongListTest : public ::testing::Test {
protected:
    // Each widget belongs to the one around it, so form_ deletes the panel and the list, and the
    // raw pointers need no cleanup.
    LongListTest() : panel_(new QFrame(&form_)), list_(new LongListbox(panel_)) {
        form_.resize(600, 400);
        panel_->setGeometry(20, 30, 300, 300);
        list_->setGeometry(15, 10, 150, 200);
        list_->addItems({QStringLiteral("short.wav"), longText, QStringLiteral("kick.wav")});
        list_->Loaded();
    }

    // visualRect is in viewport coordinates, which is why the moves are sent to the viewport and
    // not to the list itself.
    QPoint itemCentre(int row) const { return list_->visualRect(list_->model()->index(row, 0)).center(); }
    void moveOverList(QPoint point) {
        QMouseEvent move(QEvent::MouseMove, point, list_->viewport()->mapToGlobal(point), Qt::NoButton,
                         Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(list_->viewport(), &move);
    }
    void moveOverItem(int row) { moveOverList(itemCentre(row)); }
    void moveOverForm() {
        // Lies inside the 600 by 400 form but right of the panel, which ends at x = 320.
        const QPoint point(500, 350);
        QMouseEvent move(QEvent::MouseMove, point, form_.mapToGlobal(point), Qt::NoButton, Qt::NoButton,
                         Qt::NoModifier);
        QApplication::sendEvent(&form_, &move);
    }
    // Null means that no popup exists. The tests ask right after an event, so a popup has to be
    // gone at once and not merely be marked for later deletion.
    LongEdit* popup() const { return form_.findChild<LongEdit*>(); }
    void clickPopup(QEvent::Type type) {
        const QPoint point = popup()->rect().center();
        // Qt reports the buttons still down after the event, so a release of the only button
        // carries none.
        const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent click(type, point, popup()->mapToGlobal(point), Qt::LeftButton, held, Qt::NoModifier);
        QApplication::sendEvent(popup(), &click);
    }

    CountingForm form_;
    QFrame* panel_;
    LongListbox* list_;
};

TEST_F(LongListTest, AWideItemGetsAPopupWithItsFullTextOverIt) {
    moveOverItem(1);
    LongEdit* shown = popup();
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->text(), longText);
    EXPECT_EQ(shown->cursorPosition(), 0);
    EXPECT_TRUE(shown->isReadOnly());
    EXPECT_EQ(shown->focusPolicy(), Qt::NoFocus);
    EXPECT_EQ(shown->palette().color(QPalette::Base), QColor(0xFF, 0xFF, 0xEA));
    EXPECT_EQ(shown->palette().color(QPalette::Text), QColor(Qt::black));
    // A tool-tip window of its own covering exactly its row, so that the form's edge cuts nothing.
    EXPECT_TRUE(shown->isWindow());
    EXPECT_EQ(shown->windowType(), Qt::ToolTip);
    const QFontMetrics metrics(list_->font());
    const QRect row = list_->visualRect(list_->model()->index(1, 0));
    // The popup starts one pixel right of the row and is 8 pixels wider than the text: a text of
    // 400 pixels gives a width of 408. Its height is that of the row.
    EXPECT_EQ(shown->geometry(), QRect(list_->viewport()->mapToGlobal(row.topLeft()) + QPoint(1, 0),
                                       QSize(metrics.horizontalAdvance(longText) + 8, row.height())));
}

TEST_F(LongListTest, APopupThatWouldLeaveTheScreenIsMovedOntoIt) {
    const QRect screen = list_->screen()->availableGeometry();
    // Puts the left edge of the list, 35 pixels into the form, about 165 pixels from the right
    // edge of the screen, too little for the long name.
    form_.move(screen.right() - 200, screen.top());
    moveOverItem(1);
    ASSERT_NE(popup(), nullptr);
    // The popup is moved left until it fits and keeps its full width.
    EXPECT_EQ(popup()->geometry().right(), screen.right());
    EXPECT_EQ(popup()->width(), QFontMetrics(list_->font()).horizontalAdvance(longText) + 8);
}

TEST_F(LongListTest, OnlyTextWiderThanTheListGetsAPopup) {
    const int textWidth = QFontMetrics(list_->font()).horizontalAdvance(longText);
    // Tests the exact limit: text as wide as the list gets no popup, and one pixel less room
    // brings it.
    list_->resize(textWidth, 200);
    moveOverItem(1);
    EXPECT_EQ(popup(), nullptr);
    list_->resize(textWidth - 1, 200);
    // Goes to another item first, so that item 1 counts as newly entered; staying on the same item
    // would change nothing.
    moveOverItem(0);
    EXPECT_EQ(popup(), nullptr);
    moveOverItem(1);
    EXPECT_NE(popup(), nullptr);
}

TEST_F(LongListTest, ThePopupStaysOnItsItemAndBelowTheItemsAndGoesOverTheForm) {
    moveOverItem(1);
    LongEdit* first = popup();
    ASSERT_NE(first, nullptr);
    moveOverItem(1);
    EXPECT_EQ(popup(), first);
    // Still inside the list, which is 200 pixels high, but below its three rows, so there is no
    // item here.
    moveOverList(QPoint(10, 190));
    EXPECT_EQ(popup(), first);
    // Back onto the same item after the empty area: the item changed, so a new popup comes.
    moveOverItem(1);
    ASSERT_NE(popup(), nullptr);
    moveOverForm();
    EXPECT_EQ(popup(), nullptr);
    // Removing the popup must not swallow the move; the form still gets it.
    EXPECT_EQ(form_.moves, 1);
    moveOverItem(1);
    EXPECT_NE(popup(), nullptr);
    moveOverItem(2);
    EXPECT_EQ(popup(), nullptr);
}

TEST_F(LongListTest, OnlyWhenFocusedShowsNothingOnAnUnfocusedList) {
    list_->setOnlyWhenFocused(true);
    ASSERT_FALSE(list_->hasFocus());
    moveOverItem(1);
    EXPECT_EQ(popup(), nullptr);
}

TEST_F(LongListTest, ClicksOnThePopupActOnTheItemBeneath) {
    int clicks = 0;
    int doubleClicks = 0;
    QObject::connect(list_, &QListWidget::itemClicked, [&](QListWidgetItem* item) {
        ++clicks;
        EXPECT_EQ(item->text(), longText);
    });
    QObject::connect(list_, &QListWidget::itemDoubleClicked, [&](QListWidgetItem*) { ++doubleClicks; });
    moveOverItem(1);
    ASSERT_NE(popup(), nullptr);
    // The popup is looked up anew for each event, so it has to outlast the clicks made on it.
    clickPopup(QEvent::MouseButtonPress);
    clickPopup(QEvent::MouseButtonRelease);
    EXPECT_EQ(list_->currentRow(), 1);
    EXPECT_TRUE(list_->item(1)->isSelected());
    EXPECT_EQ(clicks, 1);
    clickPopup(QEvent::MouseButtonDblClick);
    clickPopup(QEvent::MouseButtonRelease);
    EXPECT_EQ(doubleClicks, 1);
}

TEST_F(LongListTest, TheListTakesItsPopupWithIt) {
    moveOverItem(1);
    ASSERT_NE(popup(), nullptr);
    // Deleting a widget takes it out of its parent, so the form does not delete the list a second
    // time.
    delete list_;
    EXPECT_EQ(popup(), nullptr);
    // A move after that must reach the form without anything calling into the deleted list.
    moveOverForm();
    EXPECT_EQ(form_.moves, 1);
}

} // namespace
} // namespace cantrevo
