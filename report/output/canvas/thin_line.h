// The pixels of a one-pixel line and how a canvas puts them on a device: steps that need no
// painter, only the line, the area that can be seen and the kind of device.
#pragma once

#include <QList>
#include <QPaintEngine>
#include <QPoint>
#include <QRect>
#include <QRectF>
#include <QTransform>

#include <optional>
#include <vector>

namespace report::output {

// The line from `from` up to, not including, `to` sets one pixel a step along its longer
// (major) axis: pixel i (0 <= i < the longer axis's length) lies i steps from the start on that
// axis, and on the other at the start plus i x the slope, rounded to the nearest pixel with
// halves toward the start. Pixels first..last of them are the ones whose place on the major
// axis lies over `visible` (logical coordinates) or one pixel beyond it; first > last when none.
// The points lie within kCoordinateLimit, as a canvas keeps them, so no product overflows.
struct LinePixels {
    long long first = 0;
    long long last = -1;
    bool operator==(const LinePixels&) const = default;
};
[[nodiscard]] LinePixels VisibleLinePixels(QPoint from, QPoint to, const QRectF& visible);

// Pixels `pixels` of that line as runs, in the order they are drawn: pixels next to each other
// on the major axis with the same place on the other, each run a rectangle one pixel thick.
// `dashes` are the pixels on and off from the line's start, repeated (empty: solid).
[[nodiscard]] std::vector<QRect> LineRuns(QPoint from, QPoint to, LinePixels pixels, const QList<qreal>& dashes);

// How a canvas draws the runs of a one-pixel line.
enum class LineDrawing {
    // One stroke from start to end: a slanted line on a device that is no picture of pixels (a
    // printer, a PDF file), where walking it at its resolution would be thousands of fills and
    // no pixel is seen alone.
    Stroke,
    // Every run filled as the rectangle it is.
    EachRun,
    // All runs filled together and the runs of one pixel set as points: on a picture of pixels
    // under a shift by whole pixels, where this sets the same pixels at a fraction of the cost.
    Gathered,
};
// The way for a line that is `slanted` (neither level nor upright) on a painter whose engine is
// of `engine` (none: the painter has no engine) and whose logical coordinates reach the device
// through `transform`.
[[nodiscard]] LineDrawing LineDrawingFor(bool slanted, std::optional<QPaintEngine::Type> engine,
                                         const QTransform& transform);

}  // namespace report::output
