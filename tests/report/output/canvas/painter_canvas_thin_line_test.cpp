// One-pixel lines through the canvas: the pixels of their runs on a picture of pixels, however
// far outside it they begin and whichever way their runs are filled, and on a device that is no
// picture of pixels one stroke or one fill a run.
#include "report/output/canvas/painter_canvas.h"
#include "tests/report/output/canvas/canvas_test_support.h"
#include "tests/report/output/canvas/recording_device.h"

#include <QPainter>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

namespace report::output {
namespace {

using test::Describe;
using test::InkOf;
using test::PixelSet;

const Pen kBlackPen{qRgb(0, 0, 0), PenStyle::Solid, 1};

// Draws one line on a white image through a painter shifted by `shift`.
QImage DrawLine(QSize size, QPointF shift, const Pen& pen, QPoint from, QPoint to)
{
    QImage image = test::WhiteImage(size.width(), size.height());
    QPainter painter(&image);
    painter.translate(shift);
    PainterCanvas canvas(painter, 96);
    canvas.SetPen(pen);
    canvas.Line(from.x(), from.y(), to.x(), to.y());
    return image;
}

// The pixels of a line from its start up to its end, as the rule gives them, moved by `shift`
// and kept to `size`.
PixelSet PixelsOf(QPoint from, QPoint to, QPoint shift, QSize size)
{
    PixelSet pixels;
    const long long count = std::max(std::llabs(to.x() - from.x()), std::llabs(to.y() - from.y()));
    for (long long i = 0; i < count; ++i) {
        const QPoint p = test::LinePixel(from, to, i) + shift;
        if (p.x() >= 0 && p.y() >= 0 && p.x() < size.width() && p.y() < size.height())
            pixels.insert({p.x(), p.y()});
    }
    return pixels;
}

// Gathered (a painter shifted by whole pixels) or each run filled on its own (any other shift),
// a slanted line sets its pixels rounded to the nearest row, halves toward its start.
TEST(PainterCanvasThinLine, SlantedLinesSetTheirPixelsWithHalvesTowardTheStart)
{
    struct Row {
        const char* name;
        QPoint from;
        QPoint to;
        PixelSet pixels;
    };
    const Row rows[] = {
        {"a half toward the start", {0, 0}, {4, 1}, {{0, 0}, {1, 0}, {2, 0}, {3, 1}}},
        {"a half toward the start, leftwards", {4, 1}, {0, 0}, {{4, 1}, {3, 1}, {2, 1}, {1, 0}}},
        {"halves at two steps", {0, 0}, {4, 2}, {{0, 0}, {1, 0}, {2, 1}, {3, 1}}},
        {"halves at two steps, upwards", {0, 4}, {4, 2}, {{0, 4}, {1, 4}, {2, 3}, {3, 3}}},
        {"steep, a half toward the start", {2, 0}, {3, 4}, {{2, 0}, {2, 1}, {2, 2}, {3, 3}}},
        {"steep, upwards and left", {3, 4}, {2, 0}, {{3, 4}, {3, 3}, {3, 2}, {2, 1}}},
        {"thirds to the nearer row", {0, 0}, {3, 1}, {{0, 0}, {1, 0}, {2, 1}}},
    };
    for (const Row& row : rows)
        for (const qreal shift : {0.0, 1e-9}) {
            SCOPED_TRACE(testing::Message() << row.name << (shift == 0 ? ", gathered" : ", each run"));
            const PixelSet ink = InkOf(DrawLine(QSize(8, 8), QPointF(shift, 0), kBlackPen, row.from, row.to));
            EXPECT_EQ(ink, row.pixels) << "got " << Describe(ink) << "\nwant " << Describe(row.pixels);
        }
}

// Lines that begin and end thousands of pixels outside the image are walked only where they
// cross it: the pixels there are the whole line's, at every slope, gathered or not.
TEST(PainterCanvasThinLine, ALineFromFarOutsideSetsItsOwnPixelsWhereItCrosses)
{
    struct Row {
        const char* name;
        QPoint from;
        QPoint to;
    };
    const Row rows[] = {
        {"shallow, rightwards", {-5000, 2}, {5000, 52}},     {"shallow, leftwards", {6000, -300}, {-4000, 90}},
        {"a half a hundred pixels", {-3000, 0}, {3000, 60}}, {"steep, downwards", {3, -7000}, {70, 9000}},
        {"steep, upwards", {100, 7000}, {10, -5000}},        {"diagonal", {-4000, -4030}, {4000, 3970}},
    };
    const QSize size(120, 60);
    for (const Row& row : rows)
        for (const QPoint shift : {QPoint(0, 0), QPoint(-37, 12), QPoint(1500, -20)}) {
            const PixelSet want = PixelsOf(row.from, row.to, shift, size);
            for (const qreal fraction : {0.0, 1e-9}) {
                SCOPED_TRACE(testing::Message() << row.name << " shifted " << shift.x() << ',' << shift.y()
                                                << (fraction == 0 ? ", gathered" : ", each run"));
                const PixelSet ink =
                    InkOf(DrawLine(size, QPointF(shift) + QPointF(fraction, 0), kBlackPen, row.from, row.to));
                EXPECT_EQ(ink, want) << "got " << Describe(ink) << "\nwant " << Describe(want);
            }
        }
}

// Under a painter that scales or shifts by part of a pixel, each pixel of a line is filled as
// the rectangle it is: a pixel scaled by two covers two by two, which no point set alone would.
TEST(PainterCanvasThinLine, UnderAScaleOrAPartShiftEachPixelIsFilledAsItsRectangle)
{
    struct Row {
        const char* name;
        QTransform transform;
    };
    const Row rows[] = {
        {"scaled by two", QTransform::fromScale(2, 2)},
        {"scaled by three and shifted", QTransform(3, 0, 0, 3, 5, -2)},
        {"stretched", QTransform::fromScale(2, 1)},
        {"shifted by half a pixel", QTransform::fromTranslate(0.5, 0.5)},
        {"shifted by a third of a pixel", QTransform::fromTranslate(7.33, -0.33)},
    };
    const QSize size(64, 64);
    for (const Row& row : rows)
        for (const auto& [from, to] : {std::pair{QPoint(0, 0), QPoint(9, 4)}, std::pair{QPoint(12, 1), QPoint(2, 15)},
                                       std::pair{QPoint(3, 3), QPoint(4, 3)}}) {
            SCOPED_TRACE(testing::Message()
                         << row.name << ", " << from.x() << ',' << from.y() << " to " << to.x() << ',' << to.y());
            QImage drawn = test::WhiteImage(size.width(), size.height());
            {
                QPainter painter(&drawn);
                painter.setTransform(row.transform);
                PainterCanvas canvas(painter, 96);
                canvas.SetPen(kBlackPen);
                canvas.Line(from.x(), from.y(), to.x(), to.y());
            }
            QImage want = test::WhiteImage(size.width(), size.height());
            {
                QPainter painter(&want);
                painter.setTransform(row.transform);
                const int count = std::max(std::abs(to.x() - from.x()), std::abs(to.y() - from.y()));
                for (int i = 0; i < count; ++i)
                    painter.fillRect(QRect(test::LinePixel(from, to, i), QSize(1, 1)), Qt::black);
            }
            EXPECT_FALSE(InkOf(want).empty());
            EXPECT_EQ(InkOf(drawn), InkOf(want))
                << "got " << Describe(InkOf(drawn)) << "\nwant " << Describe(InkOf(want));
        }
}

// On a device that is no picture of pixels (a printer, a PDF file) a slanted line is one stroke,
// and a level or upright line's runs are filled one by one, never gathered into one fill or set
// as points.
TEST(PainterCanvasThinLine, OnADeviceOfNoPixelsRunsAreFilledOneByOne)
{
    struct Row {
        const char* name;
        PenStyle style;
        QPoint from;
        QPoint to;
        std::vector<std::string> calls;
    };
    const Row rows[] = {
        {"slanted", PenStyle::Solid, {0, 0}, {10, 3}, {"lines 0.5,0.5-10.5,3.5"}},
        {"slanted, dotted", PenStyle::Dot, {10, 3}, {0, 40}, {"lines 10.5,3.5-0.5,40.5"}},
        {"level", PenStyle::Solid, {0, 5}, {10, 5}, {"rects 0,5 10x1"}},
        {"upright, upwards", PenStyle::Solid, {4, 9}, {4, 2}, {"rects 4,3 1x7"}},
        {"one pixel", PenStyle::Solid, {5, 5}, {6, 5}, {"rects 5,5 1x1"}},
        {"one pixel upright", PenStyle::Solid, {5, 5}, {5, 4}, {"rects 5,5 1x1"}},
        {"dotted", PenStyle::Dot, {0, 5}, {14, 5}, {"rects 0,5 3x1", "rects 6,5 3x1", "rects 12,5 2x1"}},
        {"dotted, one pixel left at the end",
         PenStyle::Dot,
         {0, 5},
         {13, 5},
         {"rects 0,5 3x1", "rects 6,5 3x1", "rects 12,5 1x1"}},
        {"dash-dot, upright",
         PenStyle::DashDot,
         {3, 0},
         {3, 26},
         {"rects 3,0 1x9", "rects 3,15 1x3", "rects 3,24 1x2"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        test::RecordingDevice device(QSize(64, 64), 96);
        {
            QPainter painter(&device);
            PainterCanvas canvas(painter, 96);
            canvas.SetPen({qRgb(0, 0, 0), row.style, 1});
            canvas.Line(row.from.x(), row.from.y(), row.to.x(), row.to.y());
        }
        EXPECT_EQ(device.Calls(), row.calls);
    }
}

}  // namespace
}  // namespace report::output
