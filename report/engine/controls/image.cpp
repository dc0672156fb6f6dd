/*
 * Decodes picture bytes, refusing oversized ones, and prints and paints the picture controls:
 * TRpImage, which holds its own QImage, and the blob controls TRpBlobPictureControl and
 * TRpDBImage, which read a field of a watched data set. Setters store the value and then call
 * PictureChanged or the parent report's Repaint. Prepare resolves the field index, Unprepare
 * clears it, and Field looks the field up by that index at each use. Print passes an ExportPicture
 * to the run's export filter first, then draws through DrawPictureInBox, then calls the base
 * Print. Paint draws the design view and draws nothing while printing.
 */
#include "report/engine/controls/image.h"

#include "report/engine/model/print_run.h"
#include "report/engine/model/report_model.h"
#include "report/output/canvas/rounding.h"
#include "report/output/device/page_device.h"
#include "report/output/pages/page_format.h"

#include <QBuffer>
#include <QByteArray>
#include <QImageReader>

namespace report::engine {
namespace {

using enum TRpPrintableSize::Index;

// Draws `picture` into the device box `box` of a control `width` x `height` tenths of a
// millimetre: stretched over it, or cut to it at the size it has on a 96-dpi screen, from the
// top left or centred.
void DrawPictureInBox(output::Canvas& canvas, const output::TRpPageDevice& printer, const QImage& picture,
                      const QRect& box, long double width, long double height, bool stretch, bool center)
{
    // A null picture draws nothing and leaves the clip unset.
    if (picture.isNull())
        return;
    if (stretch) {
        canvas.DrawPicture(box, picture);
        return;
    }
    // The clip cuts a picture larger than the box; it is removed again after the one draw.
    canvas.SetClipRect(box);
    const long double tenthsPerPixel = 254.0L / TRpUnitBase::ScreenDPI;
    // Example: a 96-pixel-wide picture becomes 254 × XFactor device pixels, rounded half to even.
    const int pw = output::RoundHalfEvenInt(picture.width() * tenthsPerPixel * printer.XFactor());
    const int ph = output::RoundHalfEvenInt(picture.height() * tenthsPerPixel * printer.YFactor());
    QRect drawn(box.left(), box.top(), pw, ph);
    if (center) {
        // Integer halves toward zero: a picture larger than the control shows its middle.
        drawn.translate((printer.DeviceWidth(width) - pw) / 2, (printer.DeviceHeight(height) - ph) / 2);
    }
    canvas.DrawPicture(drawn, picture);
    canvas.RemoveClip();
}

}  // namespace

QImage DecodePicture(std::string_view bytes)
{
    // An empty blob gives a null image, which every caller treats as no picture.
    if (bytes.empty())
        return {};
    // The bytes are copied into a QByteArray so the buffer reads data that lives for the whole
    // decode.
    QByteArray data(bytes.data(), static_cast<qsizetype>(bytes.size()));
    QBuffer buffer(&data);
    if (!buffer.open(QIODevice::ReadOnly))
        return {};
    QImageReader reader(&buffer);
    // The format comes from the bytes themselves, not from any name.
    reader.setDecideFormatFromContent(true);
    // Refused before any pixel is decoded: a small blob may claim a huge picture.
    const QSize size = reader.size();
    // An unreadable header gives an invalid size and is refused here.
    if (!size.isValid() || size.width() > output::kMaxPictureSide || size.height() > output::kMaxPictureSide ||
        static_cast<long long>(size.width()) * size.height() > kMaxDecodedPixels) {
        return {};
    }
    QImage picture;
    // A failed decode returns a null image, not a partial one.
    if (!reader.read(&picture))
        return {};
    return picture;
}

// ---- TRpImage ----

TRpImage::TRpImage() { SetBounds(0, 0, 105, 105); }

void TRpImage::SetPicture(const QImage& picture)
{
    // No equality check here: each call re-sizes, recomputes opacity and repaints.
    picture_ = picture;
    PictureChanged();
}

void TRpImage::SetAutoSize(bool autoSize)
{
    autoSize_ = autoSize;
    PictureChanged();
}

void TRpImage::SetStretch(bool stretch)
{
    // An unchanged value skips the recomputation and the repaint.
    if (stretch == stretch_)
        return;
    stretch_ = stretch;
    PictureChanged();
}

void TRpImage::SetCenter(bool center)
{
    if (center == center_)
        return;
    center_ = center;
    PictureChanged();
}

void TRpImage::PictureChanged()
{
    // Auto-size takes the picture's pixel size as the bounds while keeping the left and top; an
    // empty picture leaves the bounds as they are.
    if (autoSize_ && picture_.width() > 0 && picture_.height() > 0) {
        SetBounds(Bounds().left(), Bounds().top(), picture_.width(), picture_.height());
    }
    // Opaque only when a picture without alpha covers the whole bounds; this runs after any
    // resize, so an auto-sized picture without alpha is always opaque.
    opaque_ = !picture_.isNull() && !picture_.hasAlphaChannel() && picture_.width() >= Bounds().width() &&
              picture_.height() >= Bounds().height();
    // A control not yet placed in a report only stores the change.
    if (ParentReport() != nullptr)
        ParentReport()->Repaint();
}

output::ExportPicture TRpImage::PictureValue(int ofsX, int ofsY) const
{
    // FitMode and ClipImage keep the struct's defaults for this kind of picture.
    return output::ExportPicture{.pixels = picture_,
                                 .kind = output::PictureClass::Image,
                                 .Stretch = stretch_,
                                 .Tag = Tag,
                                 .Center = center_,
                                 .rect = DeviceRect(ofsX, ofsY)};
}

void TRpImage::Print(int ofsX, int ofsY)
{
    const TRpPrintRun* run = PrintRun();
    output::TRpPageDevice* printer = RpPrinter();
    if (run == nullptr || printer == nullptr)
        return;
    const QRect box = DeviceRect(ofsX, ofsY);
    // Export comes before drawing and happens even with a null picture; neither step checks
    // PrintToDevice.
    if (run->ExportFilter() != nullptr) {
        run->ExportFilter()->ExportControl(PictureValue(ofsX, ofsY), box.left(), box.top());
    }
    if (output::Canvas* canvas = printer->GetCanvas()) {
        // A missing canvas skips only the drawing; the base Print still runs.
        DrawPictureInBox(*canvas, *printer, picture_, box, Size.Native(kWidth), Size.Native(kHeight), stretch_,
                         center_);
    }
    TRpPrintable::Print(ofsX, ofsY);
}

void TRpImage::Paint(output::Canvas& canvas)
{
    if (IsPrinting())
        return;
    const QRect area(0, 0, Bounds().width(), Bounds().height());
    // A dashed one-pixel black outline with a clear brush marks the control's bounds.
    canvas.SetPen(output::Pen{qRgb(0, 0, 0), output::PenStyle::Dash, 1});
    canvas.SetBrush(output::Brush{qRgb(255, 255, 255), output::BrushStyle::Clear});
    canvas.Rectangle(area);
    if (picture_.isNull())
        return;
    const int zoom = Size.Zoom;
    // Zoom is a percentage and the division truncates: 200 pixels at zoom 150 draw 300 wide.
    const int pw = picture_.width() * zoom / 100;
    const int ph = picture_.height() * zoom / 100;
    if (stretch_) {
        canvas.DrawPicture(area, picture_);
    } else if (center_) {
        // A picture larger than the area gets negative offsets and shows its middle.
        canvas.DrawPicture(QRect((area.width() - pw) / 2, (area.height() - ph) / 2, pw, ph), picture_);
    } else {
        canvas.DrawPicture(QRect(0, 0, pw, ph), picture_);
    }
}

// ---- Pictures from a blob field ----

TRpBlobPictureControl::TRpBlobPictureControl() { SetBounds(0, 0, 105, 105); }

TRpBlobPictureControl::~TRpBlobPictureControl()
{
    // Stops watching so the data set does not call back into a destroyed control.
    if (dataSet_ != nullptr)
        dataSet_->StopWatching(*this);
}

void TRpBlobPictureControl::SetDataSet(expr::TRpDataSet* dataSet)
{
    if (dataSet == dataSet_)
        return;
    if (dataSet_ != nullptr)
        dataSet_->StopWatching(*this);
    dataSet_ = dataSet;
    // Resetting the index means no index from the old data set is used before the next Prepare.
    fieldIndex_ = -1;
    // Watching lets the data set call DataSetGone when it goes away.
    if (dataSet_ != nullptr)
        dataSet_->Watch(*this);
}

void TRpBlobPictureControl::DataSetGone(expr::TRpDataSet& dataSet)
{
    // Notices from other data sets are ignored.
    if (&dataSet != dataSet_)
        return;
    // The pointer is cleared without StopWatching, since the data set is the one going away.
    dataSet_ = nullptr;
    fieldIndex_ = -1;
}

void TRpBlobPictureControl::SetStretch(bool stretch)
{
    if (stretch == stretch_)
        return;
    stretch_ = stretch;
    if (ParentReport() != nullptr)
        ParentReport()->Repaint();
}

void TRpBlobPictureControl::SetCenter(bool center)
{
    if (center == center_)
        return;
    center_ = center;
    if (ParentReport() != nullptr)
        ParentReport()->Repaint();
}

void TRpBlobPictureControl::Prepare()
{
    // The base Prepare runs first; the index is resolved from DataField by name, and any negative
    // index makes Field return null.
    TRpPrintable::Prepare();
    fieldIndex_ = dataSet_ != nullptr ? dataSet_->FieldIndex(DataField) : -1;
}

void TRpBlobPictureControl::Unprepare()
{
    // Cleared before the base Unprepare, so no field is looked up once the run is over.
    fieldIndex_ = -1;
    TRpPrintable::Unprepare();
}

expr::TRpField* TRpBlobPictureControl::Field() const
{
    // Fetched by its index each time: a data set may make its field objects anew when it opens.
    return dataSet_ != nullptr && fieldIndex_ >= 0 ? dataSet_->Field(fieldIndex_) : nullptr;
}

QImage TRpBlobPictureControl::BlobPicture() const
{
    const expr::TRpField* field = Field();
    // A field that is not a blob gives a null image, as does a blob that fails to decode.
    if (field == nullptr || field->Kind() != expr::TRpFieldKind::Blob)
        return {};
    return DecodePicture(field->AsBlob());
}

void TRpBlobPictureControl::Paint(output::Canvas& canvas)
{
    if (IsPrinting())
        return;
    const QRect area(0, 0, Bounds().width(), Bounds().height());
    canvas.SetBrush(output::Brush{Color, output::BrushStyle::Solid});
    canvas.FillRect(area);
    // Found by name instead of by prepared index, so the label shows on the design view without a
    // Prepare.
    expr::TRpField* field = dataSet_ != nullptr ? dataSet_->FindField(DataField) : nullptr;
    std::string label(1, '(');
    // Example: a field named Photo gives "(Photo)"; without a field, the control's Name is shown
    // in parentheses.
    label.append(field != nullptr ? field->FieldName() : Name).append(")");
    canvas.SetTextAlign(output::TextAlign{output::HorizontalAlign::Center});
    canvas.SetBackground(output::Background{.opaque = false});
    // Centred horizontally by the alignment at half the width, and vertically by the label's text
    // height.
    canvas.TextOut(area.width() / 2, (area.height() - canvas.TextHeight(label)) / 2, label);
    PaintMarksAndFrame(canvas);
}

// ---- TRpDBImage ----

void TRpDBImage::Print(int ofsX, int ofsY)
{
    const TRpPrintRun* run = PrintRun();
    output::TRpPageDevice* printer = RpPrinter();
    if (run == nullptr || printer == nullptr)
        return;
    const expr::TRpField* field = Field();
    const bool blob = field != nullptr && field->Kind() == expr::TRpFieldKind::Blob;
    // Decoded once here and used for both the export and the drawing.
    const QImage picture = blob ? DecodePicture(field->AsBlob()) : QImage();
    const QRect box = DeviceRect(ofsX, ofsY);
    // Export comes first and also sends a null picture when the field is missing or not a blob.
    if (run->ExportFilter() != nullptr) {
        run->ExportFilter()->ExportControl(output::ExportPicture{.pixels = picture,
                                                                 .kind = output::PictureClass::DBImage,
                                                                 .Stretch = stretch_,
                                                                 .Tag = Tag,
                                                                 .Center = center_,
                                                                 .rect = box},
                                           box.left(), box.top());
    }
    output::Canvas* canvas = printer->GetCanvas();
    // A field that is not a blob leaves the box on the canvas untouched.
    if (canvas != nullptr && blob) {
        canvas->SetBrush(output::Brush{Color, output::BrushStyle::Solid});
        // A stretched control whose blob gives no picture is filled with Color instead; an
        // unstretched one reaches DrawPictureInBox, which draws nothing for a null picture.
        if (stretch_ && (picture.isNull() || picture.width() == 0 || picture.height() == 0)) {
            canvas->FillRect(box);
        } else {
            DrawPictureInBox(*canvas, *printer, picture, box, Size.Native(kWidth), Size.Native(kHeight), stretch_,
                             center_);
        }
    }
    TRpPrintable::Print(ofsX, ofsY);
}

void TRpDBImage::GetExpandedHeight(long double& newHeight)
{
    // Defaults to the current height; with a blob field it becomes the picture's pixel height,
    // which is 0 when the blob does not decode.
    newHeight = Bounds().height();
    const expr::TRpField* field = Field();
    if (field != nullptr && field->Kind() == expr::TRpFieldKind::Blob)
        newHeight = DecodePicture(field->AsBlob()).height();
}

}  // namespace report::engine
