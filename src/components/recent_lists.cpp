/*
 * Keeps names_, the numbered keys in the settings and the entries of a menu in step. A change is
 * made in names_ first, and fillMenu() then rebuilds the menu from it, so menu positions and list
 * indexes agree. load() only reads the settings, while add() also saves. A click hands the entry's
 * name to OnClick and leaves the list as it is.
 */
#include "components/recent_lists.h"

#include "components/settings_file.h"
#include "components/settings_keys.h"

#include <QAction>
#include <QMenu>

namespace cantrevo {

namespace {

QString itemKey(int index) {
    return QString::fromLatin1(SettingsKeys::RecentItemFormat).arg(index);
}

// "&1 name" to "&9 name", then "1&0 name"; an ampersand of the name itself is shown as one.
QString entryCaption(int index, const QString& name) {
    const QString number = QString::number(index + 1);
    const QString shortcut = number.left(number.size() - 1) + u'&' + number.right(1);
    return shortcut + u' ' + QString(name).replace(u'&', QLatin1String("&&"));
}

} // namespace

RecentLists::RecentLists(SettingsFile& settings) : settings_(settings) {}

// The entries' handlers capture this object, so they are disconnected before it goes; the menu
// itself may live on.
RecentLists::~RecentLists() {
    clearMenu();
}

void RecentLists::setMenu(QMenu* menu) {
    clearMenu();
    menu_ = menu;
    fillMenu();
}

bool RecentLists::add(const QString& name) {
    if (name.isEmpty())
        return true;
    // Removing before appending moves a held name: with A, B, C, adding A gives B, C, A, and a
    // full list loses nothing.
    names_.removeAll(name);
    names_.append(name);
    while (names_.size() > MaxNames)
        names_.removeFirst();
    fillMenu();
    return save();
}

void RecentLists::load() {
    names_.clear();
    for (int i = 0; i < MaxNames; ++i) {
        const QString name = settings_.readString(itemKey(i));
        if (!name.isEmpty() && !names_.contains(name))
            names_.append(name);
    }
    fillMenu();
}

bool RecentLists::save() {
    QList<std::pair<QString, QString>> items;
    QStringList unused;
    // With three names, Item_0 to Item_2 are written and Item_3 to Item_9 removed, so a shorter
    // list leaves no old names behind.
    for (int i = 0; i < MaxNames; ++i) {
        if (i < names_.size())
            items.append({itemKey(i), names_[i]});
        else
            unused.append(itemKey(i));
    }
    return settings_.writeStrings(items, unused);
}

// Takes out every action of the menu, so the menu cannot hold entries of anyone else.
void RecentLists::clearMenu() {
    if (!menu_)
        return;
    // Later, not at once: the entry being clicked may be among them, with its signal running.
    const QList<QAction*> entries = menu_->actions();
    for (QAction* entry : entries) {
        menu_->removeAction(entry);
        entry->disconnect(menu_);
        entry->deleteLater();
    }
}

void RecentLists::fillMenu() {
    if (!menu_)
        return;
    clearMenu();
    for (int i = 0; i < names_.size(); ++i) {
        // The handler needs its own copy, since OnClick may call add(), which changes names_ while
        // the handler runs.
        const QString name = names_[i];
        QAction* entry = menu_->addAction(entryCaption(i, name));
        entry->setData(name);
        QObject::connect(entry, &QAction::triggered, menu_, [this, name] {
            if (OnClick)
                OnClick(*this, name);
        });
    }
    menu_->menuAction()->setEnabled(!names_.isEmpty());
}

} // namespace cantrevo
