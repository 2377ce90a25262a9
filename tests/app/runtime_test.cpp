/*
 * Checks number reading, rounding, narrowing, division and text output, mostly at the edges of
 * their ranges. Tables of inputs and expected results feed the ordinary cases, while separate
 * tests take the inputs that must raise RuntimeError. The locale test changes process-wide state
 * and puts it back.
 */
#include "app/runtime.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>

namespace dovavev {
namespace {

struct NumberCase {
    const char* text;
    double value;
};

class ReadNumberTest : public ::testing::TestWithParam<NumberCase> {};

TEST_P(ReadNumberTest, ReadsTheNumberAtTheStart) {
    EXPECT_DOUBLE_EQ(ReadNumber(GetParam().text), GetParam().value) << '"' << GetParam().text << '"';
}

// Blanks are skipped even between digits, so " -1 500 ,20,3" reads as -1500 and stops at the
// comma. &HFFFF fits sixteen bits and is taken as signed, giving -1, while &H10000 needs more and
// stays 65536. An exponent without digits is dropped, and text with no number at its start gives
// 0.
INSTANTIATE_TEST_SUITE_P(
    Texts, ReadNumberTest,
    ::testing::Values(NumberCase{" -1 500 ,20,3", -1500}, NumberCase{"100,200", 100}, NumberCase{"250", 250},
                      NumberCase{"", 0}, NumberCase{"&H10", 16}, NumberCase{"&hff", 255},
                      NumberCase{"&HFFFF", -1}, NumberCase{"&H10000", 65536}, NumberCase{"&O17", 15},
                      NumberCase{"&X1", 0}, NumberCase{"1e3", 1000}, NumberCase{"1E-2", 0.01},
                      NumberCase{"2d2", 200}, NumberCase{"1e", 1}, NumberCase{".5", 0.5},
                      NumberCase{"1,000", 1}, NumberCase{"1.2.3", 1.2}, NumberCase{"\t+7\n", 7},
                      NumberCase{"--5", 0}, NumberCase{"abc", 0}, NumberCase{"-4800.146", -4800.146},
                      NumberCase{"12abc", 12}, NumberCase{"1e-400", 0}, NumberCase{"\r5", 0}));

TEST(ReadNumber, BeyondDoubleRangeOverflows) {
    EXPECT_THROW(ReadNumber("1e400"), RuntimeError);
    // Nine hex digits, more than 32 bits can hold.
    EXPECT_THROW(ReadNumber("&H123456789"), RuntimeError);
}

TEST(ReadNumber, TakesThePointWhateverTheLocale) {
    const char* previous = std::setlocale(LC_NUMERIC, nullptr);
    // Copied, since a later setlocale call may overwrite the string returned.
    const std::string saved = previous ? previous : "C";
    // Both locales write a decimal comma, so code that followed the locale would misread "2.5".
    if (std::setlocale(LC_NUMERIC, "de_DE.UTF-8") == nullptr) std::setlocale(LC_NUMERIC, "fr_FR.UTF-8");
    EXPECT_DOUBLE_EQ(ReadNumber("2.5"), 2.5);
    EXPECT_EQ(SingleText(2.5f), "2.5");
    // The checks above are EXPECT, not ASSERT, so a failed one still reaches this restore.
    std::setlocale(LC_NUMERIC, saved.c_str());
}

struct RoundingCase {
    double value;
    int expected;
};

class ToIntegerTest : public ::testing::TestWithParam<RoundingCase> {};

TEST_P(ToIntegerTest, RoundsHalfToEven) { EXPECT_EQ(ToInteger(GetParam().value), GetParam().expected); }

// A half goes to the even neighbour, so -32768.5 becomes -32768 and still fits.
INSTANTIATE_TEST_SUITE_P(Values, ToIntegerTest,
                         ::testing::Values(RoundingCase{2.5, 2}, RoundingCase{3.5, 4}, RoundingCase{-2.5, -2},
                                           RoundingCase{-3.5, -4}, RoundingCase{2.4999, 2},
                                           RoundingCase{32767.4, 32767}, RoundingCase{-32768.5, -32768}));

TEST(ToInteger, OutsideSixteenBitsOverflows) {
    // 32767.5 rounds to the even 32768, one past the largest sixteen-bit value.
    for (double value : {32767.5, -32769.0, 1e10, std::nan("")}) {
        EXPECT_THROW(ToInteger(value), RuntimeError) << value;
    }
}

TEST(ToSingle, BeyondSingleRangeOverflows) {
    EXPECT_FLOAT_EQ(ToSingle(-4800.1464), -4800.146f);
    EXPECT_THROW(ToSingle(1e39), RuntimeError);
    EXPECT_THROW(ToSingle(-1e39), RuntimeError);
}

TEST(Divide, ByZeroRaises) {
    EXPECT_DOUBLE_EQ(Divide(90, 4), 22.5);
    try {
        Divide(1, 0);
        FAIL();
    } catch (const RuntimeError& error) {
        EXPECT_EQ(error.kind(), RuntimeError::Kind::DivisionByZero);
    }
    // Zero by zero is a different error from any other division by zero: Overflow.
    try {
        Divide(0, 0);
        FAIL();
    } catch (const RuntimeError& error) {
        EXPECT_EQ(error.kind(), RuntimeError::Kind::Overflow);
    }
}

struct TextCase {
    float value;
    const char* text;
};

class SingleTextTest : public ::testing::TestWithParam<TextCase> {};

TEST_P(SingleTextTest, WritesTheDefaultText) { EXPECT_EQ(SingleText(GetParam().value), GetParam().text); }

// Seven significant digits are kept: 1234567 is written whole, while 12345678 needs eight and
// turns to 1.234568E+07. Negative zero loses its sign.
INSTANTIATE_TEST_SUITE_P(Values, SingleTextTest,
                         ::testing::Values(TextCase{-1500, "-1500"}, TextCase{-4800.1464f, "-4800.146"},
                                           TextCase{0, "0"}, TextCase{-0.0f, "0"}, TextCase{-6480, "-6480"},
                                           TextCase{1234567, "1234567"}, TextCase{12345678, "1.234568E+07"},
                                           TextCase{0.5f, "0.5"}, TextCase{-5.9328f, "-5.9328"},
                                           TextCase{0.00001f, "1E-05"}, TextCase{1e30f, "1E+30"}));

}  // namespace
}  // namespace dovavev

namespace dovavev {
namespace {

TEST(ForTerminalTest, WritesControlBytesOutAndKeepsTheRest) {
    EXPECT_EQ(ForTerminal("a\tb 照片.jpg"), "a\tb 照片.jpg");
    // The length is given so that the closing zero byte counts as the ninth; without it the string
    // would end before that byte. Only the escape byte is rewritten, and the "[2J" after it stays.
    EXPECT_EQ(ForTerminal(std::string("\x1b[2Jx\n\r\x7f\0", 9)), "\\x1b[2Jx\\x0a\\x0d\\x7f\\x00");
}

}  // namespace
}  // namespace dovavev
