#pragma once
// Which file names a list can hold. A list entry is text that names the file again when it is played,
// copied or written to a list file: a name whose bytes are not UTF-8 text would come back as other
// bytes, and a name holding a line break would become two lines of a list file. Such files are
// refused where they would join a list, and the refusals are told in one message. Main thread only.

#include <QByteArrayView>
#include <QString>
#include <QStringList>
#include <QStringView>

class QWidget;

namespace cantrevo {

enum class NameFault { None, NotText, LineBreak };

// For a name or a path as the file system gives its bytes.
NameFault nameFaultOfBytes(QByteArrayView bytes);
// For a path already held as text, which can only show a line break.
NameFault nameFaultOf(QStringView path);

// The files refused on their way into a list, by their folder and the reason.
class RefusedNames {
public:
    // path is the refused file's path as far as it can be shown.
    void add(const QString& path, NameFault fault);
    bool isEmpty() const { return notText_.isEmpty() && lineBreaks_.isEmpty(); }
    qsizetype count() const { return notText_.size() + lineBreaks_.size(); }
    // One paragraph per reason, naming the folders of the files refused for it.
    QString message() const;

private:
    QStringList notText_;
    QStringList lineBreaks_;
};

// Shows the refusals as one warning; nothing when there are none.
void reportRefusedNames(QWidget* parent, const RefusedNames& refused);

} // namespace cantrevo
