#pragma once
// Rows of a case table that carry a name: failures print the row by its name, and the test names
// end in it. Bring PrintTo into the test's own namespace (using) so that GoogleTest finds it.

#include <cctype>
#include <concepts>
#include <gtest/gtest.h>
#include <ostream>
#include <string>

namespace cantrevo::named_cases {

template <class Case>
concept NamedCase = requires(const Case& c) {
    { c.name } -> std::convertible_to<const char*>;
};

template <NamedCase Case>
void PrintTo(const Case& c, std::ostream* os) {
    *os << c.name;
}

// The name generator of INSTANTIATE_TEST_SUITE_P for rows that carry a name.
struct CaseName {
    template <class Info>
    std::string operator()(const Info& info) const {
        return info.param.name;
    }
};

// The name generator for rows without a name of their own: the row as GoogleTest prints it, with
// the wildcard and dot characters spelt out and every other run of characters a test name may not
// hold turned into one underscore ("8x1@44100 to 8x2@44100" gives 8x1_44100_to_8x2_44100, "*.WAV"
// gives StarDotWAV).
struct PrintedName {
    static const char* wordFor(char c) {
        switch (c) {
        case '*':
            return "Star";
        case '?':
            return "Question";
        case '.':
            return "Dot";
        default:
            return nullptr;
        }
    }

    template <class Info>
    std::string operator()(const Info& info) const {
        std::string name;
        for (const char c : ::testing::PrintToString(info.param)) {
            if (std::isalnum(static_cast<unsigned char>(c)) != 0)
                name += c;
            else if (const char* word = wordFor(c))
                name += word;
            else if (!name.empty() && name.back() != '_')
                name += '_';
        }
        while (!name.empty() && name.back() == '_')
            name.pop_back();
        return name.empty() ? "Empty" : name;
    }
};

} // namespace cantrevo::named_cases
