#pragma once
// The recently used list files: up to ten names, the oldest first, kept in the settings file as
// "Item_0", "Item_1", ... and shown as the entries of a menu (the "Recent Lists..." sub-menu),
// whose own item is enabled exactly while there are names. Main thread.

#include <functional>

#include <QMenu>
#include <QPointer>
#include <QString>
#include <QStringList>

namespace cantrevo {

class SettingsFile;

class RecentLists {
public:
    using ClickEvent = std::function<void(RecentLists& sender, const QString& name)>;

    static constexpr int MaxNames = 10;

    // The names are kept through settings, which must outlive this object.
    explicit RecentLists(SettingsFile& settings);
    ~RecentLists();
    RecentLists(const RecentLists&) = delete;
    RecentLists& operator=(const RecentLists&) = delete;

    // The menu to fill with the names; its menuAction() is what is enabled and disabled.
    QMenu* menu() const { return menu_; }
    void setMenu(QMenu* menu);

    // Oldest first.
    const QStringList& names() const { return names_; }

    // Appends name as the newest; a name already held (the same text) moves to the end instead
    // of being listed twice, and with more than MaxNames the oldest goes. The menu is refilled
    // and the names saved at once; false when saving failed (the names are changed all the
    // same, see SettingsFile::errorString()).
    bool add(const QString& name);

    // Reads "Item_0" to "Item_9"; empty entries and repeats are skipped.
    void load();
    // Writes the names as "Item_0", "Item_1", ... and removes the numbers no longer used.
    bool save();

    // Called with the name of the entry the user chose.
    ClickEvent OnClick;

private:
    void clearMenu();
    void fillMenu();

    SettingsFile& settings_;
    QPointer<QMenu> menu_;
    QStringList names_;
};

} // namespace cantrevo
