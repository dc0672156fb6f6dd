/*
 * Paints a recorded page as a preview sheet: a white fill, the page replayed over it, then a black
 * frame and a two-pixel shadow, drawn last so the page's drawing cannot cover them.
 */
#include "report/output/pages/page_paint.h"

#include "report/output/canvas/painter_canvas.h"

namespace report::output {

std::size_t PaintPage(const Page* page, QPainter& painter, const QRect& rect, bool drawEmpty, MeasureDevice* fonts)
{
    if (!page && !drawEmpty)
        return 0;
    std::size_t missing = 0;
    const Edges e = EdgesOf(rect);
    const int w = rect.width();
    const int h = rect.height();
    PainterCanvas canvas(painter, kMeasureDpi, fonts);
    const QRgb white = qRgb(255, 255, 255);
    const QRgb black = qRgb(0, 0, 0);

    canvas.SetPen(Pen{white, PenStyle::Solid, 1});
    canvas.SetBrush(Brush{white, BrushStyle::Solid});
    // For a rect 100 wide at x 0, the fill spans x 1 to 97, inside the frame lines at 0 and 97.
    canvas.Rectangle(GdiRect(e.left + 1, e.top + 1, e.left + w - 3, e.top + h - 3));
    if (page)
        missing = ReplayPage(*page, canvas, rect);

    // The frame is drawn only after the replay, and it is drawn even when there is no page.
    canvas.SetPen(Pen{black, PenStyle::Solid, 1});
    const int right = e.left + w - 3;
    const int bottom = e.top + h - 3;
    canvas.Line(e.left, e.top, e.left, bottom);
    canvas.Line(e.left, bottom, right, bottom);
    canvas.Line(right, bottom, right, e.top);
    canvas.Line(right, e.top, e.left, e.top);
    canvas.SetBrush(Brush{black, BrushStyle::Solid});
    // Both shadow strips start 2 pixels in from the sheet's corner, so the shadow looks offset.
    canvas.Rectangle(GdiRect(e.left + w - 2, e.top + 2, e.right, e.bottom));
    canvas.Rectangle(GdiRect(e.left + 2, e.top + h - 2, e.right, e.bottom));
    return missing;
}

}  // namespace report::output
