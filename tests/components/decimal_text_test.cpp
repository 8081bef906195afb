/*
 * Compares floatToStrDec and generalText with exact strings. The separator comes from the default
 * QLocale, which the whole process shares, so the fixture and both plain tests set a locale first
 * and put the system one back at the end. Table rows run under the C locale, where the separator
 * is a dot.
 */
#include "../named_cases.h"
#include "../qstring_printer.h"
#include "components/decimal_text.h"

#include <gtest/gtest.h>

#include <QLocale>

namespace cantrevo {
namespace {

struct DecimalCase {
    const char* name;
    double seconds;
    const char* text;
};

class DecimalText : public ::testing::TestWithParam<DecimalCase> {
protected:
    void SetUp() override { QLocale::setDefault(QLocale::c()); }
    void TearDown() override { QLocale::setDefault(QLocale::system()); }
};

TEST_P(DecimalText, CutsToThreeDigits) {
    EXPECT_EQ(floatToStrDec(3, GetParam().seconds), QString::fromLatin1(GetParam().text));
}

INSTANTIATE_TEST_SUITE_P(
    Lengths, DecimalText,
    ::testing::Values(DecimalCase{"Milliseconds", 12.345, "12.345"},
                      DecimalCase{"TrailingZerosDropped", 1.5, "1.5"}, DecimalCase{"WholeSeconds", 2.0, "2"},
                      DecimalCase{"Thousand", 1000.0, "1000"}, DecimalCase{"CutNotRounded", 0.33399, "0.333"},
                      // 95.7 in single precision is 95.69999...
                      DecimalCase{"ASinglePrecisionValueKeepsItsError", 95.7F, "95.699"}),
    named_cases::CaseName());

TEST(DecimalTextLocale, UsesTheLocalesSeparator) {
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(floatToStrDec(3, 12.345), QStringLiteral("12,345"));
    // The German locale changes the separator but brings in no group mark: 1234.5 does not become
    // "1.234,5".
    EXPECT_EQ(floatToStrDec(3, 1234.5), QStringLiteral("1234,5"));
    QLocale::setDefault(QLocale::system());
}

TEST(DecimalTextFigures, KeepsAsManyFiguresAfterTheSeparatorAsAsked) {
    QLocale::setDefault(QLocale::c());
    // Extra figures are cut, not rounded, which would give 12.4.
    EXPECT_EQ(floatToStrDec(1, 12.375), QStringLiteral("12.3"));
    // With zero figures the separator stays, unlike the table's whole number 2.0, which gives "2".
    EXPECT_EQ(floatToStrDec(0, 12.375), QStringLiteral("12."));
    EXPECT_EQ(generalText(0.626959247648903), QStringLiteral("0.626959247648903"));
    EXPECT_EQ(generalText(1234567.5), QStringLiteral("1234567.5"));
    QLocale::setDefault(QLocale::system());
}

} // namespace
} // namespace cantrevo
