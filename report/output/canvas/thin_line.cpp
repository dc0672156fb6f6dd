#include "report/output/canvas/thin_line.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace report::output {
namespace {

// A line as it is walked: along its major axis one pixel a step, on the other by the slope.
struct Walk {
    bool xMajor = true;
    long long count = 0;  // pixels, the end point left out
    long long major0 = 0;
    long long minor0 = 0;
    long long majorStep = 1;
    long long minorSign = 1;
    long long aMinor = 0;  // the distance covered on the other axis
};

Walk WalkOf(QPoint from, QPoint to)
{
    const long long dx = static_cast<long long>(to.x()) - from.x();
    const long long dy = static_cast<long long>(to.y()) - from.y();
    Walk walk;
    walk.xMajor = std::llabs(dx) >= std::llabs(dy);
    walk.count = std::max(std::llabs(dx), std::llabs(dy));
    walk.major0 = walk.xMajor ? from.x() : from.y();
    walk.minor0 = walk.xMajor ? from.y() : from.x();
    walk.majorStep = (walk.xMajor ? dx : dy) < 0 ? -1 : 1;
    const long long minorDelta = walk.xMajor ? dy : dx;
    walk.minorSign = minorDelta < 0 ? -1 : 1;
    walk.aMinor = std::llabs(minorDelta);
    return walk;
}

// Whether pixel i is drawn by a pen of `pattern` (pixels on and off; `period` their sum).
bool IsOn(const QList<qreal>& pattern, long long period, long long i)
{
    if (period == 0)
        return true;
    long long at = i % period;
    for (qsizetype k = 0; k < pattern.size(); ++k) {
        at -= static_cast<long long>(pattern[k]);
        if (at < 0)
            return k % 2 == 0;
    }
    return false;
}

}  // namespace

LinePixels VisibleLinePixels(QPoint from, QPoint to, const QRectF& visible)
{
    const Walk walk = WalkOf(from, to);
    const long long lo = static_cast<long long>(std::floor(walk.xMajor ? visible.left() : visible.top())) - 1;
    const long long hi = static_cast<long long>(std::ceil(walk.xMajor ? visible.right() : visible.bottom())) + 1;
    // Indices i whose major coordinate major0 + step * i lies within lo..hi.
    LinePixels pixels;
    pixels.first = std::max(walk.majorStep > 0 ? lo - walk.major0 : walk.major0 - hi, 0LL);
    pixels.last = std::min(walk.majorStep > 0 ? hi - walk.major0 : walk.major0 - lo, walk.count - 1);
    return pixels;
}

std::vector<QRect> LineRuns(QPoint from, QPoint to, LinePixels pixels, const QList<qreal>& dashes)
{
    const Walk walk = WalkOf(from, to);
    pixels.first = std::max(pixels.first, 0LL);
    pixels.last = std::min(pixels.last, walk.count - 1);
    std::vector<QRect> runs;
    if (pixels.first > pixels.last)
        return runs;
    long long period = 0;
    for (const qreal part : dashes)
        period += static_cast<long long>(part);
    long long runStart = -1;
    long long runMinor = 0;
    auto flush = [&](long long endExclusive) {
        if (runStart < 0)
            return;
        const long long a = walk.major0 + walk.majorStep * runStart;
        const long long b = walk.major0 + walk.majorStep * (endExclusive - 1);
        const int start = static_cast<int>(std::min(a, b));
        const int length = static_cast<int>(std::llabs(b - a) + 1);
        const int minor = static_cast<int>(runMinor);
        runs.push_back(walk.xMajor ? QRect(start, minor, length, 1) : QRect(minor, start, 1, length));
        runStart = -1;
    };
    // The minor coordinate of pixel i is minor0 + sign x (2 i aMinor + count - 1) / (2 count),
    // rounded down (to nearest, ties toward the start); its quotient and remainder are carried
    // from pixel to pixel.
    const long long divisor = 2 * walk.count;
    const long long numerator = 2 * pixels.first * walk.aMinor + walk.count - 1;
    long long quotient = numerator / divisor;
    long long remainder = numerator % divisor;
    for (long long i = pixels.first; i <= pixels.last; ++i) {
        const long long minor = walk.minor0 + walk.minorSign * quotient;
        remainder += 2 * walk.aMinor;
        for (; remainder >= divisor; remainder -= divisor)
            ++quotient;
        if (!IsOn(dashes, period, i)) {
            flush(i);
            continue;
        }
        if (runStart >= 0 && minor != runMinor)
            flush(i);
        if (runStart < 0) {
            runStart = i;
            runMinor = minor;
        }
    }
    flush(pixels.last + 1);
    return runs;
}

LineDrawing LineDrawingFor(bool slanted, std::optional<QPaintEngine::Type> engine, const QTransform& transform)
{
    if (slanted && engine && *engine != QPaintEngine::Raster)
        return LineDrawing::Stroke;
    const bool wholePixels = transform.type() <= QTransform::TxTranslate &&
                             transform.dx() == std::floor(transform.dx()) &&
                             transform.dy() == std::floor(transform.dy());
    return engine && *engine == QPaintEngine::Raster && wholePixels ? LineDrawing::Gathered : LineDrawing::EachRun;
}

}  // namespace report::output
