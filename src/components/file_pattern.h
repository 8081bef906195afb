#pragma once
// A file name pattern with the wildcards "*" (any run of characters) and "?" (one character),
// matched without regard to case. A pattern ending in ".*" also matches the name without that
// extension, so "*.*" matches every name. An empty pattern matches nothing. Any thread.

#include <cstddef>
#include <string>

#include <QString>

namespace cantrevo {

class FilePattern {
public:
    explicit FilePattern(const QString& pattern);

    // name is in the file system's encoding (UTF-8).
    bool matches(const char* name, std::size_t nameBytes) const;
    bool matches(const QString& name) const;

private:
    bool empty_;
    bool asciiOnly_;
    // Lower case ASCII forms, used for ASCII names while the pattern is ASCII too.
    std::string ascii_;
    std::string asciiWithoutExtension_;
    bool hasWildExtension_;
    QString folded_;
    QString foldedWithoutExtension_;
};

} // namespace cantrevo
