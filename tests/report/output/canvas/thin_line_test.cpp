/*
 * Checks the pixel arithmetic for thin lines with table tests. LineRuns takes a line's end points,
 * a range of pixel indices along it and a dash list, and returns rectangles one pixel thick, each
 * a run of the line's pixels in one row, or one column for a steep line. The tables pin rounding
 * and partial ranges, and a grid test compares every run against test::LinePixel pixel by pixel.
 * VisibleLinePixels turns a visible rectangle into such an index range, and LineDrawingFor picks
 * how a line is drawn from its slant, the engine type and the transform.
 */
#include "report/output/canvas/thin_line.h"

#include "tests/report/output/canvas/canvas_test_support.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace report::output {
namespace {

// Prints runs as "(x,y wxh) " each, e.g. "(2,3 5x1) ", so a failed comparison shows both lists
// readably.
std::string Describe(const std::vector<QRect>& runs)
{
    std::ostringstream out;
    for (const QRect& r : runs)
        out << '(' << r.x() << ',' << r.y() << ' ' << r.width() << 'x' << r.height() << ") ";
    return out.str();
}

// Every pixel of a line: the whole of it.
LinePixels All(QPoint from, QPoint to)
{
    // A line has as many pixels as its longer side is long, and the end point is not one of them:
    // from 2,3 to 7,3 gives 5 pixels, indices 0 to 4, which is the run QRect(2, 3, 5, 1) over x 2
    // to 6.
    return {0, std::max(std::abs(to.x() - from.x()), std::abs(to.y() - from.y())) - 1};
}

// An empty dash list: the rows drawn with it come out as unbroken runs.
const QList<qreal> kSolid;

TEST(LineRuns, PixelsRoundToTheNearestRowWithHalvesTowardTheStart)
{
    struct Row {
        const char* name;
        QPoint from;
        QPoint to;
        QList<qreal> dashes;
        std::vector<QRect> runs;
    };
    // Worked case from 0,0 to 4,1: pixel i lies ideally at row i/4, so pixels 0 to 2 (rows 0,
    // 0.25, 0.5) round to row 0 and pixel 3 (0.75) to row 1. Drawn from 4,1 the same half goes to
    // row 1, the start's row. In the dashed row the list {18, 6} counts pixels: 0 to 17 drawn, 18
    // to 23 left out, 24 to 29 drawn, split into rows at the half after pixel 15.
    const Row rows[] = {
        {"level", {2, 3}, {7, 3}, kSolid, {QRect(2, 3, 5, 1)}},
        {"upright, upwards", {4, 9}, {4, 2}, kSolid, {QRect(4, 3, 1, 7)}},
        // Pixel 2 lies half way between rows 0 and 1: toward the start.
        {"a half toward the start", {0, 0}, {4, 1}, kSolid, {QRect(0, 0, 3, 1), QRect(3, 1, 1, 1)}},
        {"a half toward the start, drawn leftwards", {4, 1}, {0, 0}, kSolid, {QRect(2, 1, 3, 1), QRect(1, 0, 1, 1)}},
        {"a half toward the start, downwards and left", {4, 0}, {0, 1}, kSolid, {QRect(2, 0, 3, 1), QRect(1, 1, 1, 1)}},
        {"a half toward the start, rising", {0, 5}, {4, 4}, kSolid, {QRect(0, 5, 3, 1), QRect(3, 4, 1, 1)}},
        {"steep, a half toward the start", {0, 0}, {1, 4}, kSolid, {QRect(0, 0, 1, 3), QRect(1, 3, 1, 1)}},
        {"steep, upwards and left", {1, 4}, {0, 0}, kSolid, {QRect(1, 2, 1, 3), QRect(0, 1, 1, 1)}},
        // Pixels 1 and 2 at a third and two thirds of a row: to the nearer row.
        {"thirds to the nearer row", {0, 0}, {3, 1}, kSolid, {QRect(0, 0, 2, 1), QRect(2, 1, 1, 1)}},
        {"two thirds a step", {0, 0}, {3, 2}, kSolid, {QRect(0, 0, 1, 1), QRect(1, 1, 2, 1)}},
        {"a third a step", {0, 0}, {6, 2}, kSolid, {QRect(0, 0, 2, 1), QRect(2, 1, 3, 1), QRect(5, 2, 1, 1)}},
        // Pixels 1 and 3 of four lie half way: both toward the start.
        {"halves at two steps", {0, 0}, {4, 2}, kSolid, {QRect(0, 0, 2, 1), QRect(2, 1, 2, 1)}},
        {"halves at two steps, leftwards", {4, 2}, {0, 0}, kSolid, {QRect(3, 2, 2, 1), QRect(1, 1, 2, 1)}},
        {"diagonal", {0, 0}, {3, 3}, kSolid, {QRect(0, 0, 1, 1), QRect(1, 1, 1, 1), QRect(2, 2, 1, 1)}},
        // Pixel 15 of 30 lies half way, then the dash's gap.
        {"dashed across a step",
         {0, 0},
         {30, 1},
         {18, 6},
         {QRect(0, 0, 16, 1), QRect(16, 1, 2, 1), QRect(24, 1, 6, 1)}},
        {"dotted, steep", {0, 0}, {1, 8}, {3, 3}, {QRect(0, 0, 1, 3), QRect(1, 6, 1, 2)}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const std::vector<QRect> runs = LineRuns(row.from, row.to, All(row.from, row.to), row.dashes);
        EXPECT_EQ(runs, row.runs) << "got " << Describe(runs) << "\nwant " << Describe(row.runs);
    }
}

// A line begun outside what can be seen is walked from its first visible pixel: the pixels
// from there are those of the whole line.
TEST(LineRuns, APartOfTheLineIsThePixelsOfTheWholeThere)
{
    struct Row {
        const char* name;
        QPoint from;
        QPoint to;
        LinePixels pixels;
        std::vector<QRect> runs;
    };
    // Ranges are clamped to the line: {2, 9} on a line of 4 pixels ends at 3, {-5, 0} starts at 0,
    // {3, 2} holds nothing, and a line of no length has no pixels. On 0,0 to 1000,10 pixel i lies
    // at row i/100, so pixel 150 (row 1.5) goes to row 1, and 140 to 160 splits into 140..150 on
    // row 1 and 151..160 on row 2.
    const Row rows[] = {
        {"from the half", {0, 0}, {4, 1}, {2, 3}, {QRect(2, 0, 1, 1), QRect(3, 1, 1, 1)}},
        {"from just past the half", {0, 0}, {4, 1}, {3, 3}, {QRect(3, 1, 1, 1)}},
        // Pixels 50 and 150 of the long line lie half way between rows.
        {"the middle of a long line", {0, 0}, {1000, 10}, {140, 160}, {QRect(140, 1, 11, 1), QRect(151, 2, 10, 1)}},
        {"the middle of a long line, leftwards",
         {1000, 10},
         {0, 0},
         {140, 160},
         {QRect(850, 9, 11, 1), QRect(840, 8, 10, 1)}},
        {"from a half", {0, 0}, {1000, 10}, {150, 152}, {QRect(150, 1, 1, 1), QRect(151, 2, 2, 1)}},
        {"from just past a half", {0, 0}, {1000, 10}, {151, 152}, {QRect(151, 2, 2, 1)}},
        {"from just before a half", {0, 0}, {1000, 10}, {49, 52}, {QRect(49, 0, 2, 1), QRect(51, 1, 2, 1)}},
        {"past its end", {0, 0}, {4, 1}, {2, 9}, {QRect(2, 0, 1, 1), QRect(3, 1, 1, 1)}},
        {"before its start", {0, 0}, {4, 1}, {-5, 0}, {QRect(0, 0, 1, 1)}},
        {"none", {0, 0}, {4, 1}, {3, 2}, {}},
        {"a line of no length", {5, 5}, {5, 5}, {0, 0}, {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const std::vector<QRect> runs = LineRuns(row.from, row.to, row.pixels, kSolid);
        EXPECT_EQ(runs, row.runs) << "got " << Describe(runs) << "\nwant " << Describe(row.runs);
    }
}

// Every line between the points of a small grid, solid and dotted, whole and from each of its
// pixels on: the runs hold exactly its pixels, in the order they are drawn, each run as long as
// the pixels of one row (or column) next to each other allow.
TEST(LineRuns, EveryLineOfAGridHoldsItsPixelsInTheLongestRuns)
{
    // Dots of 3 on and 3 off; the expected pixels below keep index i only when i % 6 < 3.
    const QList<qreal> dotted{3, 3};
    int lines = 0;
    for (int x0 = -6; x0 <= 6; x0 += 2)
        for (int y0 = -5; y0 <= 5; y0 += 5)
            for (int x1 = -9; x1 <= 9; ++x1)
                for (int y1 = -9; y1 <= 9; ++y1) {
                    const QPoint from(x0, y0);
                    const QPoint to(x1, y1);
                    if (from == to)
                        continue;
                    ++lines;
                    // Pixel count as in All; when both sides are equal the line counts as level,
                    // so its runs are checked as rows.
                    const long long count = std::max(std::abs(x1 - x0), std::abs(y1 - y0));
                    const bool xMajor = std::abs(x1 - x0) >= std::abs(y1 - y0);
                    for (const bool dots : {false, true})
                        for (long long first = 0; first < count; ++first) {
                            SCOPED_TRACE(testing::Message() << x0 << ',' << y0 << " to " << x1 << ',' << y1
                                                            << (dots ? " dotted" : "") << " from " << first);
                            std::vector<QPoint> want;
                            for (long long i = first; i < count; ++i)
                                if (!dots || i % 6 < 3)
                                    want.push_back(test::LinePixel(from, to, i));
                            const std::vector<QRect> runs =
                                LineRuns(from, to, {first, count - 1}, dots ? dotted : kSolid);
                            std::vector<QPoint> got;
                            for (std::size_t r = 0; r < runs.size(); ++r) {
                                const QRect& run = runs[r];
                                ASSERT_EQ(xMajor ? run.height() : run.width(), 1) << Describe(runs);
                                // In drawing order: from the run's end nearer the start.
                                const int length = xMajor ? run.width() : run.height();
                                // Forward when the major coordinate grows; a run is then read from
                                // its left or top end, otherwise from its right or bottom end, to
                                // follow the order the pixels are drawn.
                                const bool forward = (xMajor ? x1 - x0 : y1 - y0) > 0;
                                for (int k = 0; k < length; ++k) {
                                    const int at = forward ? k : length - 1 - k;
                                    got.push_back(xMajor ? QPoint(run.x() + at, run.y())
                                                         : QPoint(run.x(), run.y() + at));
                                }
                                // The next run is on another row, or after a gap of the dots.
                                if (r + 1 < runs.size()) {
                                    // The first drawn pixel of the next run; if it lies one step
                                    // along the major axis on the same row as the last pixel, the
                                    // two runs could have been one and would not be the longest.
                                    const QPoint next = xMajor
                                                            ? QPoint(forward ? runs[r + 1].left() : runs[r + 1].right(),
                                                                     runs[r + 1].y())
                                                            : QPoint(runs[r + 1].x(), forward ? runs[r + 1].top()
                                                                                              : runs[r + 1].bottom());
                                    const QPoint last = got.back();
                                    const QPoint step = next - last;
                                    const bool adjacent = xMajor ? step.y() == 0 && std::abs(step.x()) == 1
                                                                 : step.x() == 0 && std::abs(step.y()) == 1;
                                    EXPECT_FALSE(adjacent) << "runs that could be one: " << Describe(runs);
                                }
                            }
                            // Comparing whole lists checks each pixel, its order, and that none is
                            // lost or doubled.
                            ASSERT_EQ(got, want) << Describe(runs);
                        }
                }
    // 7 × 3 starts and 19 × 19 ends, less the 21 pairs where the two meet, give 7,560 lines, so
    // this only guards the loops against running short.
    EXPECT_GT(lines, 2000);
}

TEST(VisibleLinePixels, ThePixelsOverTheVisibleAreaAndOneBeyondEachEdge)
{
    struct Row {
        const char* name;
        QPoint from;
        QPoint to;
        QRectF visible;
        LinePixels pixels;
    };
    // Indices count from the line's start along its major axis: from 100,30 leftwards, x from 10
    // to 30 maps to indices 100 − 31 = 69 to 100 − 9 = 91. A range with first past last, as {101,
    // 99} or {0, -1}, holds no pixel, and last stops at the line's final index 99.
    const Row rows[] = {
        {"all of it", {0, 0}, {100, 30}, QRectF(-10, -10, 200, 200), {0, 99}},
        {"the middle", {0, 0}, {100, 30}, QRectF(10, 0, 20, 50), {9, 31}},
        {"the middle, leftwards", {100, 30}, {0, 0}, QRectF(10, 0, 20, 50), {69, 91}},
        {"edges between pixels", {0, 0}, {100, 30}, QRectF(10.5, 0, 19.7, 50), {9, 32}},
        {"only the rows of a steep line count", {0, 0}, {30, 100}, QRectF(10, 40, 5, 10), {39, 51}},
        {"steep, upwards", {30, 100}, {0, 0}, QRectF(10, 40, 5, 10), {49, 61}},
        {"its end beyond the right edge", {0, 0}, {100, 30}, QRectF(50, 0, 200, 50), {49, 99}},
        {"past its end", {0, 0}, {100, 30}, QRectF(102, 0, 50, 50), {101, 99}},
        {"a pixel beyond its end still meets", {0, 0}, {100, 30}, QRectF(100, 0, 50, 50), {99, 99}},
        {"before its start", {0, 0}, {100, 30}, QRectF(-60, 0, 58, 50), {0, -1}},
        {"a pixel before its start still meets", {0, 0}, {100, 30}, QRectF(-60, 0, 59, 50), {0, 0}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const LinePixels pixels = VisibleLinePixels(row.from, row.to, row.visible);
        EXPECT_EQ(pixels.first, row.pixels.first);
        EXPECT_EQ(pixels.last, row.pixels.last);
    }
}

// Runs are gathered only on a picture of pixels under a shift by whole pixels; a slanted line
// on any other device is one stroke, and a level or upright one is filled run by run.
TEST(LineDrawingFor, GatheredOnlyOnPixelsShiftedByWholePixels)
{
    // A quarter turn: pixels stay whole, yet the table expects runs filled one by one.
    QTransform rotated;
    rotated.rotate(90);
    struct Row {
        const char* name;
        bool slanted;
        std::optional<QPaintEngine::Type> engine;
        QTransform transform;
        LineDrawing way;
    };
    // On a raster engine only a whole-pixel shift gathers runs; a shift of 1e-9 already counts as
    // fractional. On PDF, User and Picture engines a slanted line is one stroke, even scaled on
    // the picture, and a level one is filled run by run, as is every line without an engine.
    const Row rows[] = {
        {"slanted on pixels", true, QPaintEngine::Raster, QTransform(), LineDrawing::Gathered},
        {"level on pixels", false, QPaintEngine::Raster, QTransform(), LineDrawing::Gathered},
        {"shifted by whole pixels", true, QPaintEngine::Raster, QTransform::fromTranslate(3, -4),
         LineDrawing::Gathered},
        {"shifted by half a pixel", true, QPaintEngine::Raster, QTransform::fromTranslate(0.5, 0),
         LineDrawing::EachRun},
        {"shifted a little down", false, QPaintEngine::Raster, QTransform::fromTranslate(0, 1e-9),
         LineDrawing::EachRun},
        {"shifted a little left", true, QPaintEngine::Raster, QTransform::fromTranslate(-1e-9, 2),
         LineDrawing::EachRun},
        {"scaled", true, QPaintEngine::Raster, QTransform::fromScale(2, 2), LineDrawing::EachRun},
        {"scaled by 1 and shifted", true, QPaintEngine::Raster, QTransform(1, 0, 0, 1, 5, 5), LineDrawing::Gathered},
        {"turned", false, QPaintEngine::Raster, rotated, LineDrawing::EachRun},
        {"slanted on a PDF file", true, QPaintEngine::Pdf, QTransform(), LineDrawing::Stroke},
        {"level on a PDF file", false, QPaintEngine::Pdf, QTransform(), LineDrawing::EachRun},
        {"slanted on a printer of our own", true, QPaintEngine::User, QTransform(), LineDrawing::Stroke},
        {"upright on a printer of our own", false, QPaintEngine::User, QTransform(), LineDrawing::EachRun},
        {"slanted on a picture", true, QPaintEngine::Picture, QTransform::fromScale(2, 2), LineDrawing::Stroke},
        {"level on a picture", false, QPaintEngine::Picture, QTransform(), LineDrawing::EachRun},
        {"slanted with no engine", true, std::nullopt, QTransform(), LineDrawing::EachRun},
        {"level with no engine", false, std::nullopt, QTransform(), LineDrawing::EachRun},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(LineDrawingFor(row.slanted, row.engine, row.transform), row.way);
    }
}

}  // namespace
}  // namespace report::output
