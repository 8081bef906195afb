/*
 * Checks FilePattern with a table of pattern, name and expected answer, run as one parameterized
 * test, plus a separate test for a long name. Each row goes through both overloads of matches, the
 * one taking bytes with a length and the one taking a QString, and they must agree. A new rule for
 * wildcards is covered by adding a row.
 */
#include "../named_cases.h"
#include "../qstring_printer.h"
#include "components/file_pattern.h"

#include <gtest/gtest.h>

namespace cantrevo {
namespace {

struct PatternCase {
    const char* pattern;
    const char* name;
    bool matches;
};

// GoogleTest finds this operator through the namespace of PatternCase and uses it to show the row
// when an expectation fails.
std::ostream& operator<<(std::ostream& out, const PatternCase& row) {
    return out << '"' << row.pattern << "\" against \"" << row.name << '"';
}

class Patterns : public ::testing::TestWithParam<PatternCase> {};

TEST_P(Patterns, MatchAsExpected) {
    const PatternCase& row = GetParam();
    const FilePattern pattern(QString::fromUtf8(row.pattern));
    const QByteArray name(row.name);
    // The length is passed explicitly; size() is signed in Qt, hence the cast.
    EXPECT_EQ(pattern.matches(name.constData(), static_cast<std::size_t>(name.size())), row.matches);
    EXPECT_EQ(pattern.matches(QString::fromUtf8(row.name)), row.matches);
}

// "*.*" and "take.*" also accept names without a dot, while brackets stand for themselves. "?"
// takes one character, not one byte: it covers "Ä", which is two bytes in UTF-8.
INSTANTIATE_TEST_SUITE_P(
    Wildcards, Patterns,
    ::testing::Values(PatternCase{"*.WAV", "take.wav", true}, PatternCase{"*.wav", "TAKE.WAV", true},
                      PatternCase{"*.WAV", "take.wave", false}, PatternCase{"*.WAV", "wav", false},
                      PatternCase{"*.WAV", ".wav", true}, PatternCase{"*.*", "README", true},
                      PatternCase{"*.*", "a.b.c", true}, PatternCase{"*.*", ".", true},
                      PatternCase{"*.*", "..", true}, PatternCase{"take.*", "take", true},
                      PatternCase{"take.*", "take.wav", true}, PatternCase{"take.*", "takes", false},
                      PatternCase{"*", "anything at all", true}, PatternCase{"", "a", false},
                      PatternCase{"?.wav", "a.wav", true}, PatternCase{"?.wav", "ab.wav", false},
                      PatternCase{"?.wav", ".wav", false}, PatternCase{"a*b*c", "aXXbYYc", true},
                      PatternCase{"a*b*c", "aXXbYY", false},
                      PatternCase{"*a*a*a*b", "aaaaaaaaaaaaaaaa", false},
                      PatternCase{"**.wav", "x.wav", true}, PatternCase{"[ab].wav", "a.wav", false},
                      PatternCase{"[ab].wav", "[ab].wav", true}, PatternCase{"Ä*", "ärger.wav", true},
                      PatternCase{"*.wav", "Ärger.WAV", true}, PatternCase{"?rger.wav", "Ärger.wav", true},
                      PatternCase{"*S.WAV", "takes.wav", true}),
    named_cases::PrintedName());

// The name has 304 bytes, 300 plus the 4 of ".WAV". The second pattern shows that length alone
// does not make a match.
TEST(Patterns, LongAsciiNamesMatch) {
    const std::string name = std::string(300, 'x') + ".WAV";
    EXPECT_TRUE(FilePattern("*.wav").matches(name.data(), name.size()));
    EXPECT_FALSE(FilePattern("*.txt").matches(name.data(), name.size()));
}

} // namespace
} // namespace cantrevo
