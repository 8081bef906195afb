/*
 * Matches file names against one wildcard pattern without regard to case. The constructor folds
 * the pattern once into a byte form, if it is pure ASCII, and a QString form. The byte overload of
 * matches compares ASCII with ASCII on the stack and hands other names to the QString overload;
 * both end in the same wildcard loop.
 */
#include "components/file_pattern.h"

#include <algorithm>

namespace cantrevo {

namespace {

// Both texts must already be folded, since characters are compared exactly. Remembering just the
// last star is enough: with "*ab" and "aab", 'b' fails against the second 'a', so the star takes
// one character and "ab" then matches the rest.
template <typename Char>
bool wildcardMatch(const Char* pattern, std::size_t patternLength, const Char* name, std::size_t nameLength) {
    constexpr std::size_t noStar = static_cast<std::size_t>(-1);
    std::size_t p = 0;
    std::size_t n = 0;
    std::size_t lastStar = noStar;
    std::size_t nameAtLastStar = 0;
    while (n < nameLength) {
        // Tested before equality, so that a '*' occurring in the name cannot use up the pattern's
        // star as a literal.
        if (p < patternLength && pattern[p] == Char('*')) {
            lastStar = p++;
            nameAtLastStar = n;
        } else if (p < patternLength && (pattern[p] == Char('?') || pattern[p] == name[n])) {
            ++p;
            ++n;
        } else if (lastStar != noStar) {
            // Let the last star take one more character and try again from there.
            p = lastStar + 1;
            n = ++nameAtLastStar;
        } else {
            return false;
        }
    }
    // Stars left over match an empty run.
    while (p < patternLength && pattern[p] == Char('*'))
        ++p;
    return p == patternLength;
}

char asciiLower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool isAscii(const char* text, std::size_t bytes) {
    return std::all_of(text, text + bytes, [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

bool matchFolded(const QString& pattern, const QString& name) {
    return wildcardMatch(pattern.constData(), static_cast<std::size_t>(pattern.size()), name.constData(),
                         static_cast<std::size_t>(name.size()));
}

} // namespace

FilePattern::FilePattern(const QString& pattern)
    : empty_(pattern.isEmpty()), hasWildExtension_(pattern.endsWith(QLatin1String(".*"))),
      folded_(pattern.toCaseFolded()) {
    // "report.*" becomes "report", which lets the bare name match too.
    if (hasWildExtension_)
        foldedWithoutExtension_ = folded_.chopped(2);
    const QByteArray utf8 = pattern.toUtf8();
    asciiOnly_ = isAscii(utf8.constData(), static_cast<std::size_t>(utf8.size()));
    if (asciiOnly_) {
        ascii_.resize(static_cast<std::size_t>(utf8.size()));
        std::transform(utf8.begin(), utf8.end(), ascii_.begin(), asciiLower);
        if (hasWildExtension_)
            asciiWithoutExtension_ = ascii_.substr(0, ascii_.size() - 2);
    }
}

bool FilePattern::matches(const char* name, std::size_t nameBytes) const {
    if (empty_)
        return false;
    // An ASCII pattern can still match a non-ASCII name, because the Kelvin sign folds to 'k'.
    if (!asciiOnly_ || !isAscii(name, nameBytes))
        return matches(QString::fromUtf8(name, static_cast<qsizetype>(nameBytes)));
    // Names are short: fold into a stack buffer rather than allocate.
    char lowered[256];
    // The name is known to be ASCII here, so Latin-1 decoding keeps it unchanged.
    if (nameBytes > sizeof lowered)
        return matches(QString::fromLatin1(name, static_cast<qsizetype>(nameBytes)));
    std::transform(name, name + nameBytes, lowered, asciiLower);
    return wildcardMatch(ascii_.data(), ascii_.size(), lowered, nameBytes) ||
           (hasWildExtension_ &&
            wildcardMatch(asciiWithoutExtension_.data(), asciiWithoutExtension_.size(), lowered, nameBytes));
}

bool FilePattern::matches(const QString& name) const {
    if (empty_)
        return false;
    const QString folded = name.toCaseFolded();
    return matchFolded(folded_, folded) ||
           (hasWildExtension_ && matchFolded(foldedWithoutExtension_, folded));
}

} // namespace cantrevo
