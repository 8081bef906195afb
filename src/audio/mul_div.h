#pragma once
// Integer scaling a·b / c with a 64-bit intermediate. Every conversion between bytes, samples and
// milliseconds goes through MulDivRound. A zero divisor or a quotient that does not fit the
// 32-bit result raises MulDivError. Pure functions, safe from any thread.

#include <cstdint>
#include <stdexcept>

namespace cantrevo {

class MulDivError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// a·b / c rounded to nearest; exact halves go away from zero (for c > 0).
int32_t MulDivRound(int32_t a, int32_t b, int32_t c);

// a·b / c truncated toward zero.
int32_t MulDiv32(int32_t a, int32_t b, int32_t c);

// (a·b + c / 2) / c, unsigned.
uint32_t MulDivRoundU(uint32_t a, uint32_t b, uint32_t c);

} // namespace cantrevo
