/*
 * Fits a picture decoded from a blob field into a control's device box and prints it. FitPicture
 * works out a draw rectangle from the fit mode and a clip that is that rectangle cut to the box;
 * with clipImage the draw rectangle becomes the picture's 96-dpi size instead. TRpGrDBImage::Print
 * builds one ExportPicture through PictureValue, draws its pixels on the page canvas (fitted, or
 * stretched over the box), prints the frame through the base Print, and then passes the same value
 * to the run's export filter.
 */
#include "report/engine/controls/graphic_controls.h"
#include "report/engine/controls/image.h"
#include "report/engine/model/print_run.h"
#include "report/engine/model/report_model.h"
#include "report/output/canvas/rounding.h"
#include "report/output/device/page_device.h"

#include <algorithm>

namespace report::engine {
namespace {

using enum TRpPrintableSize::Index;

// A device extent kept within what a page can hold, so later sums cannot overflow.
int Extent(long double value)
{
    // Clamping before rounding keeps the int conversion in range even when a very thin picture
    // makes a scaled side huge.
    const long double limit = output::kCoordinateLimit;
    return output::RoundHalfEvenInt(std::clamp(value, -limit, limit));
}

}  // namespace

FittedPicture FitPicture(const output::TRpPageDevice& printer, QSize picture, const QRect& box, long double width,
                         long double height, TFitMode mode, bool center, bool clipImage)
{
    const long double pw = picture.width();
    const long double ph = picture.height();
    const output::Edges e = output::EdgesOf(box);
    // Device extents of the box; either may be zero, which the cross-multiplied test below
    // tolerates.
    const int dw = e.right - e.left;
    const int dh = e.bottom - e.top;
    // Narrower than the box in proportion: pw / dw < ph / dh, without dividing by a zero extent.
    const bool narrower = pw * dh < ph * dw;
    QRect fitted = box;
    // Example: a 200x100 picture in a 100x100 box is not narrower (20000 > 10000). fmInsideProp
    // gives height 100*100/200 = 50, moved down (100-50)/2 = 25. fmProportional gives width
    // 200*100/100 = 200, moved (100-200)/2 = -50 when centred.
    switch (mode) {
    case TFitMode::fmInsideProp:
        // The whole picture inside the box, always in its middle.
        if (narrower) {
            // Dividing by ph and pw is safe only because the picture is not empty; Print checks
            // this before calling.
            fitted.setWidth(Extent(pw * dh / ph));
            fitted.translate((dw - fitted.width()) / 2, 0);
        } else {
            fitted.setHeight(Extent(ph * dw / pw));
            fitted.translate(0, (dh - fitted.height()) / 2);
        }
        break;
    case TFitMode::fmKeepWidth:
    case TFitMode::fmKeepHeight:
    case TFitMode::fmProportional: {
        // Proportional covers the box: the picture's shorter side in proportion fills it.
        const bool keepWidth = mode == TFitMode::fmKeepWidth || (mode == TFitMode::fmProportional && narrower);
        if (keepWidth) {
            fitted.setHeight(Extent(ph * dw / pw));
            // Uncentred, the fitted rectangle stays at the box's top-left and runs past the right
            // or bottom, where the clip cuts it.
            if (center)
                fitted.translate(0, (dh - fitted.height()) / 2);
        } else {
            fitted.setWidth(Extent(pw * dh / ph));
            if (center)
                fitted.translate((dw - fitted.width()) / 2, 0);
        }
        break;
    }
    }
    // The draw rectangle may be larger than the box; the clip, which is the intersection, hides
    // whatever falls outside it.
    FittedPicture result{fitted.intersected(box), fitted};
    if (clipImage) {
        // The picture at the size it has on a 96-dpi screen.
        const long double tenthsPerPixel = 254.0L / TRpUnitBase::ScreenDPI;
        // Example: a 96-pixel-wide picture is 254 tenths (one inch) wide, times the device's
        // XFactor.
        const int natW = Extent(pw * tenthsPerPixel * printer.XFactor());
        const int natH = Extent(ph * tenthsPerPixel * printer.YFactor());
        // The natural size starts at the fitted rectangle's corner, not the box's, and is still
        // limited by the fitted clip.
        result.draw = QRect(fitted.left(), fitted.top(), natW, natH);
        if (center) {
            result.draw.moveTopLeft(box.topLeft());
            // Centring uses the control's whole device size, not the fitted one; the halves
            // truncate toward zero, so a picture larger than the control gets a negative offset.
            result.draw.translate((printer.DeviceWidth(width) - natW) / 2, (printer.DeviceHeight(height) - natH) / 2);
        }
    }
    return result;
}

// ---- TRpGrDBImage ----

output::ExportPicture TRpGrDBImage::PictureValue(int ofsX, int ofsY) const
{
    // The blob is decoded at every call; the result is a null image when there is no field or the
    // field is not a blob.
    return output::ExportPicture{.pixels = BlobPicture(),
                                 .kind = output::PictureClass::GrDBImage,
                                 .Stretch = stretch_,
                                 .Tag = Tag,
                                 .Center = center_,
                                 .FitMode = FitMode,
                                 .ClipImage = ClipImage,
                                 .rect = DeviceRect(ofsX, ofsY)};
}

void TRpGrDBImage::Print(int ofsX, int ofsY)
{
    const TRpPrintRun* run = PrintRun();
    output::TRpPageDevice* printer = RpPrinter();
    // With no run or device, neither the frame nor the export happens.
    if (run == nullptr || printer == nullptr)
        return;
    const output::ExportPicture value = PictureValue(ofsX, ofsY);
    const QImage& picture = value.pixels;
    output::Canvas* canvas = printer->GetCanvas();
    // Without a picture, or with an empty one, only the frame prints.
    if (canvas != nullptr && !picture.isNull() && picture.width() > 0 && picture.height() > 0) {
        canvas->SetBrush(output::Brush{Color, output::BrushStyle::Solid});
        if (stretch_) {
            canvas->DrawPicture(value.rect, picture);
        } else {
            const FittedPicture fit = FitPicture(*printer, picture.size(), value.rect, Size.Native(kWidth),
                                                 Size.Native(kHeight), FitMode, center_, ClipImage);
            canvas->SetClipRect(fit.clip);
            canvas->DrawPicture(fit.draw, picture);
            canvas->RemoveClip();
        }
    }
    // The frame is drawn after the picture, so it lies on top of it.
    TRpPrintable::Print(ofsX, ofsY);
    // Export follows drawing and happens even without a picture, with null pixels.
    if (run->ExportFilter() != nullptr) {
        run->ExportFilter()->ExportControl(value, value.rect.left(), value.rect.top());
    }
}

}  // namespace report::engine
