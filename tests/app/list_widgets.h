#pragma once
// The window's two lists as the list tests use them: two list widgets side by side in a shown
// window, with the lists over them.

#include "app/audition_lists.h"

#include <QHBoxLayout>
#include <QListWidget>
#include <QStringList>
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

} // namespace cantrevo::test
