/*
 * Holds a shape's type, pen, brush and round factor, and draws it both on printed pages and on the
 * design view. Each setter repaints the parent report when there is one. Print gives ShapeValue to
 * the run's export filter, then, only when the run prints to the device, draws through DrawShape
 * with a device middle and a corner scaled to the device. Paint draws the same shape through
 * DrawShape in the control's own pixels. DrawShape sets the brush and pen and then draws the one
 * figure that matches the type.
 */
#include "report/engine/controls/shape.h"

#include "report/engine/model/print_run.h"
#include "report/engine/model/report_model.h"
#include "report/output/device/page_device.h"

#include <cmath>

namespace report::engine {

// A new shape is 65 by 65.
TRpShape::TRpShape() { SetBounds(0, 0, 65, 65); }

void TRpShape::SetShape(TRpShapeType shape)
{
    // An unchanged shape skips the repaint; the pen and brush setters repaint at every call.
    if (shape == shape_)
        return;
    shape_ = shape;
    if (ParentReport() != nullptr)
        ParentReport()->Repaint();
}

void TRpShape::SetPen(const output::Pen& pen)
{
    pen_ = pen;
    if (ParentReport() != nullptr)
        ParentReport()->Repaint();
}

void TRpShape::SetBrush(const output::Brush& brush)
{
    brush_ = brush;
    if (ParentReport() != nullptr)
        ParentReport()->Repaint();
}

void TRpShape::SetRoundFactor(float factor)
{
    if (factor == roundFactor_)
        return;
    roundFactor_ = factor;
    if (ParentReport() != nullptr)
        ParentReport()->Repaint();
}

output::ExportShape TRpShape::ShapeValue(int ofsX, int ofsY) const
{
    // The rectangle is in device pixels at the band offsets.
    return output::ExportShape{shape_, DeviceRect(ofsX, ofsY), pen_, brush_};
}

QPoint TRpShape::DeviceMiddle(int ofsX, int ofsY) const
{
    // Requires a device; Print checks for one before calling this.
    const output::TRpPageDevice& printer = *RpPrinter();
    // The middle is found in tenths and converted once, so it is not a rounded device box halved
    // again.
    return {printer.DeviceX(ofsX + Size.Native(TRpPrintableSize::kLeft) + Size.Native(TRpPrintableSize::kWidth) / 2),
            printer.DeviceY(ofsY + Size.Native(TRpPrintableSize::kTop) + Size.Native(TRpPrintableSize::kHeight) / 2)};
}

// Lines use the rectangle's edges and the given middle, so each caller decides where the middle
// is.
void DrawShape(output::Canvas& canvas, const output::ExportShape& shape, QPoint middle, int corner)
{
    const output::Edges e = output::EdgesOf(shape.rect);
    const int mx = middle.x();
    const int my = middle.y();
    // Pen and brush are set before the switch, so every figure uses the shape's own.
    canvas.SetBrush(shape.brush);
    canvas.SetPen(shape.pen);
    switch (shape.shape) {
    case TRpShapeType::rpsRectangle:
        canvas.Rectangle(shape.rect);
        break;
    case TRpShapeType::rpsCircle:
        canvas.Ellipse(shape.rect);
        break;
    case TRpShapeType::rpsVertLine:
        canvas.Line(mx, e.top, mx, e.bottom);
        break;
    case TRpShapeType::rpsHorLine:
        canvas.Line(e.left, my, e.right, my);
        break;
    case TRpShapeType::rpsTopAndBottom:
        canvas.Line(e.left, e.top, e.right, e.top);
        canvas.Line(e.left, e.bottom, e.right, e.bottom);
        break;
    case TRpShapeType::rpsRightAndLeft:
        canvas.Line(e.left, e.top, e.left, e.bottom);
        canvas.Line(e.right, e.top, e.right, e.bottom);
        break;
    case TRpShapeType::rpsRoundRect:
        // One corner value serves as both the width and the height of the rounding.
        canvas.RoundRect(shape.rect, corner, corner);
        break;
    // The left diagonal goes from the top-right corner down to the bottom-left one.
    case TRpShapeType::rpsLeftDiagonal:
        canvas.Line(e.right, e.top, e.left, e.bottom);
        break;
    case TRpShapeType::rpsRightDiagonal:
        canvas.Line(e.left, e.top, e.right, e.bottom);
        break;
    }
}

void TRpShape::Print(int ofsX, int ofsY)
{
    const TRpPrintRun* run = PrintRun();
    output::TRpPageDevice* printer = RpPrinter();
    // A disabled shape is neither exported nor drawn.
    if (run == nullptr || printer == nullptr || !IsEnabled())
        return;
    const output::ExportShape value = ShapeValue(ofsX, ofsY);
    if (run->ExportFilter() != nullptr) {
        run->ExportFilter()->ExportControl(value, value.rect.left(), value.rect.top());
    }
    // Export-only runs end here, after the filter has the shape.
    if (!run->PrintToDevice())
        return;
    output::Canvas* canvas = printer->GetCanvas();
    if (canvas == nullptr)
        return;
    // The corner scales with the device like the rest of the shape.
    const long double corner =
        printer->DeviceWidth(Size.Native(TRpPrintableSize::kWidth)) * static_cast<long double>(roundFactor_);
    DrawShape(*canvas, value, DeviceMiddle(ofsX, ofsY), static_cast<int>(std::trunc(corner)));
}

void TRpShape::Paint(output::Canvas& canvas)
{
    TRpPrintable::Paint(canvas);
    const QRect area(0, 0, Bounds().width(), Bounds().height());
    // On the design view the outer lines sit on the last row and column.
    output::ExportShape view{shape_, area, pen_, brush_};
    // On the design view the corner scales from the width in view pixels.
    const int corner = static_cast<int>(std::trunc(area.width() * roundFactor_));
    if (shape_ == TRpShapeType::rpsTopAndBottom || shape_ == TRpShapeType::rpsRightAndLeft) {
        view.rect = output::GdiRect(0, 0, area.width() - 1, area.height() - 1);
    }
    // The middle is the integer half of the area, truncated for odd sizes.
    DrawShape(canvas, view, QPoint(area.width() / 2, area.height() / 2), corner);
}

}  // namespace report::engine
