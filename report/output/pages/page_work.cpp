/*
 * Counts the cost of one picture use and names the first page bound that a page's counted work
 * passes. The bounds are checked in this order: plain bytes, records, letters of text, then
 * picture area; the message names only the first one passed.
 */
#include "report/output/pages/page_work.h"

#include "report/output/canvas/canvas.h"

#include <algorithm>

namespace report::output {

std::uint64_t PictureUseArea(std::uint64_t pictureWidth, std::uint64_t pictureHeight, const QRect& rect, int pageWidth,
                             int pageHeight)
{
    const Edges e = NormalizedEdges(rect);
    // Each edge is clamped to 0..size before subtracting. For example, left -50 and right 100 on
    // an 80-wide page count 80 pixels.
    const auto span = [](long long from, long long to, int size) -> std::uint64_t {
        const long long low = std::clamp<long long>(from, 0, size);
        const long long high = std::clamp<long long>(to, 0, size);
        return static_cast<std::uint64_t>(high - low);
    };
    const std::uint64_t onPage = span(e.left, e.right, pageWidth) * span(e.top, e.bottom, pageHeight);
    // For example, a 100x100 picture drawn into a box covering 50x40 of the page counts 10,000,
    // the larger of the two.
    return std::max(pictureWidth * pictureHeight, onPage);
}

std::string PageWorkOver(const PageWork& work, const PageWork& bounds)
{
    const auto over = [](std::uint64_t value, std::uint64_t bound, const char* what, const char* verb) {
        return "holds " + std::to_string(value) + " " + what + ", more than the " + std::to_string(bound) +
               " a page may " + verb;
    };
    if (work.plainBytes > bounds.plainBytes)
        return over(work.plainBytes, bounds.plainBytes, "bytes", "hold");
    if (work.records > bounds.records)
        return over(work.records, bounds.records, "records", "hold");
    if (work.textBytes > bounds.textBytes)
        return over(work.textBytes, bounds.textBytes, "letters of text", "hold");
    if (work.pictureArea > bounds.pictureArea)
        return "draws pictures over " + std::to_string(work.pictureArea) + " pixels, more than the " +
               std::to_string(bounds.pictureArea) + " a page may draw";
    return {};
}

}  // namespace report::output
