/*
 * Builds white images, draws on them through a PainterCanvas at 96 dpi, and turns the result into
 * sets of (x, y) pixels that tests compare. InkOf reads what was drawn; Block, Frame and LinePixel
 * build the sets a test expects; Describe prints either for failure messages. DrawEveryCall is one
 * fixed sequence of canvas calls that any Canvas can be driven with.
 */
#include "tests/report/output/canvas/canvas_test_support.h"

#include "report/output/canvas/painter_canvas.h"
#include "utility/cp1250.h"

#include <QPainter>

#include <algorithm>
#include <cstdlib>

namespace report::output::test {

QImage WhiteImage(int width, int height)
{
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(Qt::white);
    return image;
}

QImage Draw(int width, int height, const std::function<void(Canvas&)>& draw)
{
    QImage image = WhiteImage(width, height);
    {
        // The painter lives in this inner block so it is destroyed, ending its painting on the
        // image, before the image is returned.
        QPainter painter(&image);
        PainterCanvas canvas(painter, 96);
        draw(canvas);
    }
    return image;
}

PixelSet InkOf(const QImage& image)
{
    PixelSet ink;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if ((image.pixel(x, y) & 0xFFFFFFu) != 0xFFFFFFu)
                ink.emplace(x, y);
    return ink;
}

PixelSet Block(int x0, int y0, int x1, int y1)
{
    PixelSet s;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            s.emplace(x, y);
    return s;
}

PixelSet Frame(int x0, int y0, int x1, int y1)
{
    // The block minus the block one pixel inside it: Frame(0, 0, 4, 3) is 12 pixels less the 2 of
    // Block(1, 1, 3, 2), leaving 10.
    PixelSet s = Block(x0, y0, x1, y1);
    for (const auto& p : Block(x0 + 1, y0 + 1, x1 - 1, y1 - 1))
        s.erase(p);
    return s;
}

QPoint LinePixel(QPoint from, QPoint to, long long i)
{
    const long long dx = static_cast<long long>(to.x()) - from.x();
    const long long dy = static_cast<long long>(to.y()) - from.y();
    // On a tie, an exact diagonal, x is taken as the longer axis.
    const bool xMajor = std::llabs(dx) >= std::llabs(dy);
    const long long count = std::max(std::llabs(dx), std::llabs(dy));
    const long long across = std::llabs(xMajor ? dy : dx);
    // i x across / count to the nearest whole number; exactly half stays below.
    long long off = i * across / count;
    // From (0,0) to (4,1): count 4, across 1; i = 2 gives 0 remainder 2, and 4 is not above 4, so
    // 0; i = 3 gives remainder 3, 6 > 4, so 1.
    if (2 * (i * across % count) > count)
        ++off;
    const long long x = xMajor ? i : off;
    const long long y = xMajor ? off : i;
    // Rounding is done on the absolute offsets and the signs applied after, so a line is rounded
    // the same in every direction.
    return {static_cast<int>(from.x() + (dx < 0 ? -x : x)), static_cast<int>(from.y() + (dy < 0 ? -y : y))};
}

std::string Describe(const PixelSet& pixels)
{
    std::string out;
    for (const auto& [x, y] : pixels)
        out += '(' + std::to_string(x) + ',' + std::to_string(y) + ')';
    return out;
}

void DrawEveryCall(Canvas& canvas)
{
    const PenStyle pens[] = {PenStyle::Solid,      PenStyle::Dash,  PenStyle::Dot,        PenStyle::DashDot,
                             PenStyle::DashDotDot, PenStyle::Clear, PenStyle::InsideFrame};
    const BrushStyle brushes[] = {BrushStyle::Solid,    BrushStyle::Clear,     BrushStyle::Horizontal,
                                  BrushStyle::Vertical, BrushStyle::FDiagonal, BrushStyle::BDiagonal,
                                  BrushStyle::Cross,    BrushStyle::DiagCross};
    // i runs on through both loops: pens take 0..6, brushes 7..14, so i - 7 starts the brush
    // columns at x = 5.
    int i = 0;
    for (const PenStyle pen : pens) {
        // Widths cycle 0, 1, 2 over the pen styles.
        canvas.SetPen({qRgb(20 * i, 0, 200), pen, i % 3});
        canvas.Line(5, 5 + 3 * i, 90, 8 + 3 * i);
        canvas.Rectangle(GdiRect(100 + 12 * i, 5, 110 + 12 * i, 20));
        ++i;
    }
    canvas.SetPen({qRgb(0, 0, 0), PenStyle::Solid, 3});
    for (const BrushStyle brush : brushes) {
        canvas.SetBrush({qRgb(0, 20 * i, 0), brush});
        canvas.FillRect(GdiRect(5 + 11 * (i - 7), 40, 15 + 11 * (i - 7), 50));
        canvas.Ellipse(GdiRect(5 + 11 * (i - 7), 55, 15 + 11 * (i - 7), 70));
        ++i;
    }
    canvas.SetPen({qRgb(200, 0, 0), PenStyle::Solid, 1});
    canvas.SetBrush({qRgb(0, 0, 250), BrushStyle::Cross});
    canvas.RoundRect(GdiRect(100, 40, 140, 70), 12, 8);
    canvas.RoundRect(GdiRect(145, 40, 180, 70), 0, 0);

    std::string every;
    // Every byte value 0..255, including the zero byte, goes into one string.
    for (int b = 0; b < 256; ++b)
        every += static_cast<char>(b);
    FontSpec font;
    font.face = "Arial";
    font.points = 7;
    canvas.SetFont(font);
    canvas.SetBackground({false, qRgb(255, 255, 255)});
    canvas.TextOut(2, 80, every);
    canvas.TextOut(2, 95, "");
    font.bold = true;
    font.italic = true;
    font.underline = true;
    font.strikeOut = true;
    font.charset = 238;
    font.color = qRgb(0, 128, 0);
    font.points = 10;
    canvas.SetFont(font);
    canvas.SetTextAlign({HorizontalAlign::Right, false});
    canvas.SetBackground({true, qRgb(255, 255, 0)});
    canvas.TextOut(190, 100, utility::Pl("Zażółć gęślą jaźń"));
    canvas.SetTextAlign({HorizontalAlign::Center, true});
    font.orientation = 900;
    font.face = "Times New Roman";
    canvas.SetFont(font);
    canvas.TextOut(30, 180, "Obr\xf3t");

    QImage picture(3, 2, QImage::Format_ARGB32);
    picture.setPixel(0, 0, qRgba(255, 0, 0, 255));
    picture.setPixel(1, 0, qRgba(0, 255, 0, 128));
    picture.setPixel(2, 0, qRgba(0, 0, 255, 0));
    picture.setPixel(0, 1, qRgba(10, 20, 30, 255));
    picture.setPixel(1, 1, qRgba(200, 100, 50, 64));
    picture.setPixel(2, 1, qRgba(255, 255, 255, 255));
    // The clip is narrower than both the picture and the fill below, so each is drawn partly
    // outside it; after RemoveClip the second picture draws whole.
    canvas.SetClipRect(GdiRect(60, 120, 90, 140));
    canvas.DrawPicture(QRect(50, 115, 29, 16), picture);
    canvas.SetBrush({qRgb(90, 90, 90), BrushStyle::Solid});
    canvas.FillRect(GdiRect(40, 130, 120, 150));
    canvas.RemoveClip();
    canvas.DrawPicture(QRect(100, 120, 6, 4), picture);
    canvas.SetPen({qRgb(0, 0, 0), PenStyle::Dot, 0});
    canvas.Line(100, 190, 100, 150);
}

}  // namespace report::output::test
