// What one page may cost to read and draw, counted from its records as it is read and checked
// before any of it is drawn: a page past a bound is refused like a damaged one.
#pragma once

#include <QRect>

#include <cstdint>
#include <string>

namespace report::output {

struct PageWork {
    std::uint64_t plainBytes = 0;   // the page's bytes, decompressed
    std::uint64_t records = 0;      // every record, of known tags or not
    std::uint64_t textBytes = 0;    // the letters of all its texts
    std::uint64_t pictureArea = 0;  // pixels, each use of a picture counted (see PictureUseArea)
    bool operator==(const PageWork&) const = default;
};

// The bounds, from the largest printout the program makes (a card with every slot in use, 77
// pages): its largest figures, each on some page, are 24,071 bytes, 805 records, 13,970 letters
// of text and 85,376 pixels of pictures drawn. Each bound is some 12 to 3,000 times that, and a
// page within them is read and drawn well within a second: a page's bytes decompress at about
// 12 MB a second, each record costs at most some tens of microseconds to draw, a text is laid out
// only where it shows, and pictures may cover the largest a page may hold (8192 x 8192) four
// times over.
inline constexpr PageWork kMaxPageWork{
    2ULL * 1024 * 1024,    // plain bytes: 87 times the largest page
    10'000,                // records: 12 times
    1024ULL * 1024,        // letters: 75 times
    256ULL * 1024 * 1024,  // picture pixels: 3,144 times
};

// What one use of a `pictureWidth` x `pictureHeight` picture drawn into `rect` counts: the
// larger of the picture's pixels and the part of the page of `pageWidth` x `pageHeight` pixels
// that the rectangle covers. Drawing costs the one or the other.
[[nodiscard]] std::uint64_t PictureUseArea(std::uint64_t pictureWidth, std::uint64_t pictureHeight, const QRect& rect,
                                           int pageWidth, int pageHeight);

// Why `work` is past `bounds` (English, the first bound passed, as "holds ..."); empty when it
// is within all of them.
[[nodiscard]] std::string PageWorkOver(const PageWork& work, const PageWork& bounds = kMaxPageWork);

}  // namespace report::output
