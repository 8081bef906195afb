#pragma once
// Rows of a case table that carry a name: failures print the row by its name, and the test names
// end in it. Bring PrintTo into the test's own namespace (using) so that GoogleTest finds it.

#include <concepts>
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

// The name generator of INSTANTIATE_TEST_SUITE_P.
struct CaseName {
    template <class Info>
    std::string operator()(const Info& info) const {
        return info.param.name;
    }
};

} // namespace cantrevo::named_cases
