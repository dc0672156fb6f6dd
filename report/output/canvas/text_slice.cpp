#include "report/output/canvas/text_slice.h"

#include <algorithm>

namespace report::output {
namespace {

// How many leading letters of `text` end within `width`, their advances added from 0; the
// sum reached by them is left in `sum`.
std::size_t LettersWithin(std::string_view text, const LetterAdvances& advances, long double width, long double& sum)
{
    sum = 0;
    std::size_t count = 0;
    for (const char ch : text) {
        const long double next = sum + advances[static_cast<unsigned char>(ch)];
        if (next > width)
            break;
        sum = next;
        ++count;
    }
    return count;
}

}  // namespace

long long CellLeft(long long anchor, int width, HorizontalAlign align)
{
    switch (align) {
    case HorizontalAlign::Left:
        break;
    case HorizontalAlign::Right:
        return anchor - width;
    case HorizontalAlign::Center:
        return anchor - width / 2;
    }
    return anchor;
}

LetterSlice VisibleLetters(std::string_view text, const LetterAdvances& advances, long double left,
                           long double windowLeft, long double windowRight, long double margin)
{
    const long double from = windowLeft - margin - left;
    const long double to = windowRight + margin - left;
    LetterSlice slice;
    long double before = 0;
    if (from > 0)
        slice.first = LettersWithin(text, advances, from, before);
    slice.x = left + before;
    if (to >= 0) {
        long double unused = 0;
        // The letter that reaches past the right edge still begins within it.
        slice.end = std::min(text.size(), LettersWithin(text, advances, to, unused) + 1);
    }
    slice.end = std::max(slice.end, slice.first);
    return slice;
}

}  // namespace report::output
