#pragma once
// A folder edit: a line edit for a folder path, typed or chosen through the browse button at its end,
// which opens the folder dialog under the edit's dialog title (a new folder can be made there). Tests
// answer the dialog through a chooser. Main thread only.

#include <functional>

#include <QLineEdit>
#include <QString>

class QAction;

namespace cantrevo {

class FolderEdit : public QLineEdit {
    Q_OBJECT
    Q_PROPERTY(QString dialogTitle READ dialogTitle WRITE setDialogTitle)
public:
    explicit FolderEdit(QWidget* parent = nullptr);

    QString dialogTitle() const { return dialogTitle_; }
    void setDialogTitle(const QString& title) { dialogTitle_ = title; }

    // The browse button.
    QAction* browseAction() const { return browseAction_; }
    // Opens the folder dialog at the folder shown; a chosen folder replaces the text.
    void browse();

    // Answers the folder dialog in its place while set: given the edit, the title and the folder
    // shown, it returns the chosen folder, or an empty text for a cancelled dialog. Returns the
    // chooser it replaces.
    using Chooser = std::function<QString(QWidget* parent, const QString& title, const QString& start)>;
    static Chooser setChooser(Chooser chooser);

private:
    QString dialogTitle_;
    QAction* browseAction_;
};

} // namespace cantrevo
