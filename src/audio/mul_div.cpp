/*
 * Scales integers by widening them to 64 bits before the multiplication and narrowing only after a
 * range check, so a result that is too large throws instead of wrapping.
 */
#include "audio/mul_div.h"

#include <limits>

namespace cantrevo {

namespace {

void checkDivisor(int64_t c) {
    if (c == 0)
        throw MulDivError("integer scaling by a zero divisor");
}

int32_t checkedInt32(int64_t quotient) {
    // The limit can be passed even with small factors: the lowest int32_t times 1, divided by -1,
    // is 2^31.
    if (quotient < std::numeric_limits<int32_t>::min() || quotient > std::numeric_limits<int32_t>::max())
        throw MulDivError("integer scaling result out of the 32-bit range");
    return static_cast<int32_t>(quotient);
}

} // namespace

int32_t MulDivRound(int32_t a, int32_t b, int32_t c) {
    checkDivisor(c);
    const int64_t product = int64_t{a} * b;
    const int64_t quotient = product / c;
    const int64_t remainder = product % c;
    // Doubling the remainder finds the halves: 7 / 2 has quotient 3 and remainder 1, and 2 / 2
    // adds 1 to give 4. For -7 the same steps give -4.
    return checkedInt32(quotient + (2 * remainder) / c);
}

int32_t MulDiv32(int32_t a, int32_t b, int32_t c) {
    checkDivisor(c);
    return checkedInt32(int64_t{a} * b / c);
}

uint32_t MulDivRoundU(uint32_t a, uint32_t b, uint32_t c) {
    checkDivisor(c);
    // (2^32 - 1)^2 + 2^31 still fits 64 unsigned bits.
    const uint64_t quotient = (uint64_t{a} * b + c / 2) / c;
    if (quotient > std::numeric_limits<uint32_t>::max())
        throw MulDivError("integer scaling result out of the 32-bit range");
    return static_cast<uint32_t>(quotient);
}

} // namespace cantrevo
