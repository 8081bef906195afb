#pragma once
// The file dialog that chooses a program to start: Qt's own dialog, since only it can list the
// executable files alone. "Executables" lists them (with the folders), "All Files" every file.
// Main thread only.

#include <memory>

#include <QString>

class QFileDialog;
class QWidget;

namespace cantrevo {

// Opens at start (a file, or a folder); the chosen file must exist.
std::unique_ptr<QFileDialog> programDialog(QWidget* parent, const QString& title, const QString& start);

} // namespace cantrevo
