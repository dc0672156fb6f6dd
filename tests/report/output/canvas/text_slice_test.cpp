#include "report/output/canvas/text_slice.h"

#include <gtest/gtest.h>

#include <string>

namespace report::output {
namespace {

// Every letter 10 pixels wide but 'i' (2.5) and 'W' (17.25): sums stay exact.
LetterAdvances Widths()
{
    LetterAdvances advances;
    advances.fill(10);
    advances['i'] = 2.5;
    advances['W'] = 17.25;
    return advances;
}

TEST(CellLeft, TheAnchorIsTheLeftEdgeTheRightEdgeOrTheCentre)
{
    struct Row {
        const char* name;
        long long anchor;
        int width;
        HorizontalAlign align;
        long long left;
    };
    const Row rows[] = {
        {"left", 100, 40, HorizontalAlign::Left, 100},
        {"right", 100, 40, HorizontalAlign::Right, 60},
        {"centred, even width", 100, 40, HorizontalAlign::Center, 80},
        {"centred, odd width: the half rounded down", 100, 41, HorizontalAlign::Center, 80},
        {"centred, one pixel", 100, 1, HorizontalAlign::Center, 100},
        {"right, left of 0", -5, 20, HorizontalAlign::Right, -25},
        {"centred, left of 0, odd width", -5, 21, HorizontalAlign::Center, -15},
        {"empty text", 7, 0, HorizontalAlign::Right, 7},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(CellLeft(row.anchor, row.width, row.align), row.left);
    }
}

// The window's edges, widened by the margin, fall at a letter's edge, a pixel either side of it
// and a whole letter either side: a letter ending at the widened left edge is left out, one
// beginning at the widened right edge is kept.
TEST(VisibleLetters, EachEdgeAtALetterBoundaryAndEitherSide)
{
    const LetterAdvances advances = Widths();
    // Letter k of 2,000 letters of 10 pixels lies over left + 10k .. left + 10k + 10.
    const std::string text(2000, 'a');
    struct Row {
        const char* name;
        long double left;
        long double windowLeft;
        long double windowRight;
        long double margin;
        LetterSlice expected;
    };
    const Row rows[] = {
        // The widened left edge at 100 + 300: letters 0..29 end at or before it.
        {"left edge at the end of letter 29", 100, 405, 1000, 5, {30, 91, 400}},
        {"left edge a pixel before it", 100, 404, 1000, 5, {29, 91, 390}},
        {"left edge a pixel after it", 100, 406, 1000, 5, {30, 91, 400}},
        {"left edge a letter before it", 100, 395, 1000, 5, {29, 91, 390}},
        {"left edge a letter after it", 100, 415, 1000, 5, {31, 91, 410}},
        // The widened right edge at 100 + 700: letter 70 begins there.
        {"right edge at the start of letter 70", 100, 0, 795, 5, {0, 71, 100}},
        {"right edge a pixel before it", 100, 0, 794, 5, {0, 70, 100}},
        {"right edge a pixel after it", 100, 0, 796, 5, {0, 71, 100}},
        {"right edge a letter before it", 100, 0, 785, 5, {0, 70, 100}},
        {"right edge a letter after it", 100, 0, 805, 5, {0, 72, 100}},
        {"both edges within one letter", 100, 412, 413, 0, {31, 32, 410}},
        {"both edges at one boundary", 100, 410, 410, 0, {31, 32, 410}},
        {"the text begins inside the window", 100, 50, 300, 5, {0, 21, 100}},
        {"the widened left edge at the text's start", 100, 105, 300, 5, {0, 21, 100}},
        {"the widened right edge at the text's start", 100, -50, 95, 5, {0, 1, 100}},
        {"the window ends before the text", 100, -50, 94, 5, {0, 0, 100}},
        {"the window begins at the text's end", 100, 20105, 20300, 5, {2000, 2000, 20100}},
        {"the window begins past the text's end", 100, 30000, 30300, 5, {2000, 2000, 20100}},
        {"the last letter ends at the widened left edge", 100, 20104, 20300, 5, {1999, 2000, 20090}},
        {"the text left of 0", -20100, -295, -5, 0, {1980, 2000, -300}},
        {"the window over all of it", 100, -10, 30000, 0, {0, 2000, 100}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(VisibleLetters(text, advances, row.left, row.windowLeft, row.windowRight, row.margin), row.expected);
    }
}

// Letters of other widths: the boundaries fall between whole pixels and the letters are placed
// by the sum of the advances before them.
TEST(VisibleLetters, LettersOfOtherWidthsArePlacedByTheirAdvances)
{
    const LetterAdvances advances = Widths();
    std::string text;
    for (int i = 0; i < 1000; ++i)
        text += "iWa";  // 29.75 pixels a group: i at 0, W at 2.5, a at 19.75
    struct Row {
        const char* name;
        long double windowLeft;
        long double windowRight;
        LetterSlice expected;
    };
    // From a left edge of 0, no margin; group g begins at 29.75 g.
    const Row rows[] = {
        {"left edge at the end of a W", 29.75L * 10 + 19.75L, 2000, {32, 203, 29.75L * 10 + 19.75L}},
        {"left edge just before it", 29.75L * 10 + 19.5L, 2000, {31, 203, 29.75L * 10 + 2.5L}},
        {"left edge at the end of an i", 29.75L * 10 + 2.5L, 2000, {31, 203, 29.75L * 10 + 2.5L}},
        {"left edge just before the end of an i", 29.75L * 10 + 2.25L, 2000, {30, 203, 29.75L * 10}},
        {"right edge at the start of an a", 0, 29.75L * 20 + 19.75L, {0, 63, 0}},
        {"right edge just before it", 0, 29.75L * 20 + 19.5L, {0, 62, 0}},
        {"right edge at the start of a W", 0, 29.75L * 20 + 2.5L, {0, 62, 0}},
        {"right edge just before the start of a W", 0, 29.75L * 20 + 2.25L, {0, 61, 0}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(VisibleLetters(text, advances, 0, row.windowLeft, row.windowRight, 0), row.expected);
    }
}

// The same cuts for every alignment: the cell's left edge is where the letters are counted from,
// whichever edge or centre its point is.
TEST(VisibleLetters, EveryAlignmentCutsFromTheCellsLeftEdge)
{
    const LetterAdvances advances = Widths();
    struct Row {
        const char* name;
        std::size_t letters;
        HorizontalAlign align;
        long long anchor;
    };
    const Row rows[] = {
        {"left", 2000, HorizontalAlign::Left, 100},
        {"right", 2000, HorizontalAlign::Right, 20100},
        {"centred", 2000, HorizontalAlign::Center, 10100},
        {"centred, odd width", 2001, HorizontalAlign::Center, 10105},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const std::string text(row.letters, 'a');
        const long long left = CellLeft(row.anchor, static_cast<int>(row.letters) * 10, row.align);
        EXPECT_EQ(left, 100);
        EXPECT_EQ(VisibleLetters(text, advances, left, 405, 795, 5), (LetterSlice{30, 71, 400}));
        EXPECT_EQ(VisibleLetters(text, advances, left, 404, 794, 5), (LetterSlice{29, 70, 390}));
        EXPECT_EQ(VisibleLetters(text, advances, left, 406, 796, 5), (LetterSlice{30, 71, 400}));
    }
}

}  // namespace
}  // namespace report::output
