// Where a text's cell lies and which letters of a long text can show: the steps of laying out
// a text that need no font or painter, only the letters' advances.
#pragma once

#include "report/output/canvas/canvas.h"

#include <QtGlobal>

#include <array>
#include <cstddef>
#include <string_view>

namespace report::output {

// The advance of each code page 1250 byte in one font, in device pixels.
using LetterAdvances = std::array<qreal, 256>;

// The left edge of the cell of a text `width` pixels wide whose point is `anchor` (its left
// edge, right edge or centre by `align`; a centre lies half the width, rounded down, to the
// right of the left edge). The reading order does not move the cell.
[[nodiscard]] long long CellLeft(long long anchor, int width, HorizontalAlign align);

// The letters of a text laid out: [first, end) of the text, the first of them beginning at `x`.
struct LetterSlice {
    std::size_t first = 0;
    std::size_t end = 0;  // first == end: none
    long double x = 0;
    bool operator==(const LetterSlice&) const = default;
};

// The letters of `text`, its cell's left edge at `left`, that meet `windowLeft`..`windowRight`
// widened by `margin` either side (the text's own unturned coordinates). A letter is left out
// at the left when it ends at or before the widened window's left edge, at the right when it
// begins past its right edge. The letters are placed by their advances added one by one from
// `left`, as MeasureDevice adds them.
[[nodiscard]] LetterSlice VisibleLetters(std::string_view text, const LetterAdvances& advances, long double left,
                                         long double windowLeft, long double windowRight, long double margin);

}  // namespace report::output
