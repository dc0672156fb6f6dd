// Texts of more letters than are laid out whole: cut to the letters that can show, and drawn
// where the whole text would draw them.
#include "report/output/canvas/measure.h"
#include "report/output/canvas/painter_canvas.h"
#include "tests/report/output/canvas/canvas_test_support.h"
#include "tests/report/output/canvas/recording_device.h"

#include <QPainter>

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace report::output {
namespace {

// The alphabet over and over, so the letters drawn show where a text was cut.
std::string Alphabet(std::size_t letters)
{
    std::string text;
    for (std::size_t i = 0; i < letters; ++i)
        text += static_cast<char>('a' + i % 26);
    return text;
}

FontSpec Arial(int points)
{
    FontSpec font;
    font.face = "Arial";
    font.points = points;
    return font;
}

// The left edge of the cell of a text `width` wide whose point is `x`.
long long LeftOf(int x, int width, HorizontalAlign align)
{
    if (align == HorizontalAlign::Right)
        return x - width;
    if (align == HorizontalAlign::Center)
        return x - width / 2;
    return x;
}

std::u16string WithoutEmbedding(std::u16string text)
{
    std::erase_if(text, [](char16_t c) { return c == 0x202B || c == 0x202C; });
    return text;
}

enum class Edge { Left, Right };

// A window 400 pixels wide onto a text of 1,500 letters, its left or its right edge (widened by
// the cell's height, as the canvas widens it) put at the boundary after letter k - 1, a 64th of
// a pixel before it or after it. A letter that ends at or before the widened left edge is cut,
// one that begins at or before the widened right edge is drawn; the letters drawn are those,
// whatever the alignment and reading order.
TEST(PainterCanvasLongText, EachEdgeOfTheWindowAtALetterBoundaryAndEitherSide)
{
    struct Row {
        const char* name;
        HorizontalAlign align;
        bool rightToLeft;
        Edge edge;
        int sixtyFourths;   // from the boundary
        std::size_t index;  // the first letter drawn (left edge), one past the last (right edge)
    };
    constexpr std::size_t k = 700;
    const Row rows[] = {
        {"left aligned, left edge at the boundary", HorizontalAlign::Left, false, Edge::Left, 0, k},
        {"left aligned, left edge before it", HorizontalAlign::Left, false, Edge::Left, -1, k - 1},
        {"left aligned, left edge after it", HorizontalAlign::Left, false, Edge::Left, 1, k},
        {"left aligned, right edge at the boundary", HorizontalAlign::Left, false, Edge::Right, 0, k + 1},
        {"left aligned, right edge before it", HorizontalAlign::Left, false, Edge::Right, -1, k},
        {"left aligned, right edge after it", HorizontalAlign::Left, false, Edge::Right, 1, k + 1},
        {"right aligned, left edge at the boundary", HorizontalAlign::Right, false, Edge::Left, 0, k},
        {"right aligned, left edge before it", HorizontalAlign::Right, false, Edge::Left, -1, k - 1},
        {"right aligned, right edge at the boundary", HorizontalAlign::Right, false, Edge::Right, 0, k + 1},
        {"right aligned, right edge before it", HorizontalAlign::Right, false, Edge::Right, -1, k},
        {"centred, left edge at the boundary", HorizontalAlign::Center, false, Edge::Left, 0, k},
        {"centred, left edge before it", HorizontalAlign::Center, false, Edge::Left, -1, k - 1},
        {"centred, right edge at the boundary", HorizontalAlign::Center, false, Edge::Right, 0, k + 1},
        {"centred, right edge before it", HorizontalAlign::Center, false, Edge::Right, -1, k},
        {"right to left, left edge at the boundary", HorizontalAlign::Right, true, Edge::Left, 0, k},
        {"right to left, left edge before it", HorizontalAlign::Right, true, Edge::Left, -1, k - 1},
        {"right to left, right edge at the boundary", HorizontalAlign::Right, true, Edge::Right, 0, k + 1},
        {"right to left, right edge before it", HorizontalAlign::Right, true, Edge::Right, -1, k},
        {"right to left, left aligned, right edge at the boundary", HorizontalAlign::Left, true, Edge::Right, 0, k + 1},
        {"right to left, centred, left edge at the boundary", HorizontalAlign::Center, true, Edge::Left, 0, k},
    };
    const FontSpec font = Arial(10);
    const QSize size(400, 60);
    MeasureDevice fonts;
    for (const std::size_t letters : {std::size_t{1500}, std::size_t{1501}}) {
        const std::string text = Alphabet(letters);
        const int height = fonts.TextHeight(font);
        const int width = fonts.TextWidth(font, text);
        // The advances before each letter, added one by one as the canvas's measuring adds them.
        std::vector<long double> sums{0};
        for (std::size_t i = 0; i < text.size(); ++i)
            sums.push_back(fonts.AdvanceSum(font, text.substr(i, 1), sums.back()));
        ASSERT_EQ(sums.back(), fonts.AdvanceSum(font, text, 0));
        const auto advanceTo = [&](std::size_t n) { return sums[n]; };
        // The boundaries fall on 64ths of a pixel, so every sum below is exact.
        ASSERT_EQ(advanceTo(k) * 64, std::floor(advanceTo(k) * 64));
        for (const Row& row : rows) {
            SCOPED_TRACE(testing::Message() << row.name << ", " << letters << " letters");
            const int x = 1000;
            const long double left = LeftOf(x, width, row.align);
            // The window's edge in the text's coordinates, from its cell's left edge.
            const long double edge = advanceTo(k) + row.sixtyFourths / 64.0L;
            const long double shift =
                row.edge == Edge::Left ? edge + height + left : edge - size.width() - height + left;
            const long double from = shift - height - left;
            const long double to = shift + size.width() + height - left;
            // The letters that end past the widened left edge and begin at or before its right edge.
            std::size_t first = 0;
            std::size_t end = 0;
            for (std::size_t i = 0; i < text.size(); ++i) {
                if (advanceTo(i + 1) <= from)
                    first = i + 1;
                if (advanceTo(i) <= to)
                    end = i + 1;
            }
            EXPECT_EQ(row.edge == Edge::Left ? first : end, row.index);
            ASSERT_LT(first, end);

            test::RecordingDevice device(size, 96);
            QPainter painter(&device);
            painter.translate(-static_cast<qreal>(shift), 0);
            PainterCanvas canvas(painter, 96, &fonts);
            canvas.SetFont(font);
            canvas.SetBackground({false, 0});
            canvas.SetTextAlign({row.align, row.rightToLeft});
            canvas.TextOut(x, 20, text);
            EXPECT_EQ(canvas.Counts().glyphs, static_cast<long long>(end - first));
            const std::string want = text.substr(first, end - first);
            EXPECT_EQ(WithoutEmbedding(device.Text()), std::u16string(want.begin(), want.end()));
        }
    }
}

// Cut or whole, a long text leaves the same pixels in the window: the letters laid out begin
// where the whole text has them, for every alignment and reading order and wherever the window
// cuts it.
TEST(PainterCanvasLongText, TheWindowShowsWhatTheWholeTextDraws)
{
    const std::string text = Alphabet(1100);
    const FontSpec font = Arial(8);
    MeasureDevice fonts;
    const int width = fonts.TextWidth(font, text);
    struct Row {
        const char* name;
        HorizontalAlign align;
        bool rightToLeft;
    };
    const Row rows[] = {
        {"left aligned", HorizontalAlign::Left, false},
        {"right aligned", HorizontalAlign::Right, false},
        {"centred", HorizontalAlign::Center, false},
        {"right to left", HorizontalAlign::Right, true},
        {"right to left, centred", HorizontalAlign::Center, true},
    };
    const QSize window(150, 30);
    constexpr int left = 100;
    // The whole text and some room either side of it.
    const QSize scene(left + width + 200, window.height());
    for (const Row& row : rows) {
        const int x = row.align == HorizontalAlign::Left    ? left
                      : row.align == HorizontalAlign::Right ? left + width
                                                            : left + width / 2;
        ASSERT_EQ(LeftOf(x, width, row.align), left);
        QImage whole = test::WhiteImage(scene.width(), scene.height());
        PaintCounts wholeCounts;
        {
            QPainter painter(&whole);
            PainterCanvas canvas(painter, 96, &fonts);
            canvas.SetFont(font);
            canvas.SetTextAlign({row.align, row.rightToLeft});
            canvas.TextOut(x, 5, text);
            wholeCounts = canvas.Counts();
        }
        ASSERT_EQ(wholeCounts.glyphs, static_cast<long long>(text.size()));
        for (const int at : {left - 60, left + 997, left + width / 2, left + width - 100}) {
            SCOPED_TRACE(testing::Message() << row.name << ", window at " << at);
            QImage part = test::WhiteImage(window.width(), window.height());
            PaintCounts counts;
            {
                QPainter painter(&part);
                painter.translate(-at, 0);
                PainterCanvas canvas(painter, 96, &fonts);
                canvas.SetFont(font);
                canvas.SetTextAlign({row.align, row.rightToLeft});
                canvas.TextOut(x, 5, text);
                counts = canvas.Counts();
            }
            EXPECT_LT(counts.glyphs, 100);
            EXPECT_GT(counts.glyphs, 0);
            EXPECT_EQ(part, whole.copy(QRect(QPoint(at, 0), window)));
        }
    }
}

}  // namespace
}  // namespace report::output
