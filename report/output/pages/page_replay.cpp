// Replay of a recorded page onto any canvas, stretched into a target rectangle.
#include "report/output/canvas/rounding.h"
#include "report/output/pages/page_format.h"

#include <algorithm>
#include <type_traits>

namespace report::output {
namespace {

// Visits each page record and draws it on the canvas, mapping page pixels into the target by the
// two scale factors; it counts the pictures that hold bytes but give no image.
class Replayer {
public:
    // The scale factors are the target's size over the page's pixel size. For example, an
    // 800-pixel-wide page in a 400-wide target gives sx_ 0.5. ReplayPage only builds a Replayer
    // once both page sizes are positive, so neither division is by zero.
    Replayer(const Page& page, Canvas& canvas, const QRect& target)
        : canvas_(canvas), target_(NormalizedEdges(target)),
          sx_(static_cast<long double>(target_.right - target_.left) / page.header.pixelWidth),
          sy_(static_cast<long double>(target_.bottom - target_.top) / page.header.pixelHeight)
    {}

    void operator()(const page_record::SetPen& r)
    {
        Pen pen = r.pen;
        // A pen of some width grows with the page, so a line printed from a 96-dpi page keeps
        // its thickness on paper; width 0 stays one pixel, and so do dashed pens, which only
        // one-pixel pens can draw.
        const bool dashed =
            pen.style != PenStyle::Solid && pen.style != PenStyle::InsideFrame && pen.style != PenStyle::Clear;
        if (pen.width >= 1 && !dashed)
            pen.width = std::max(1, RoundHalfEvenInt(pen.width * (sx_ + sy_) / 2));
        canvas_.SetPen(pen);
    }
    void operator()(const page_record::SetBrush& r) { canvas_.SetBrush(r.brush); }
    void operator()(const page_record::SetFont& r) { canvas_.SetFont(r.font); }
    void operator()(const page_record::Text& r)
    {
        canvas_.SetTextAlign(r.align);
        canvas_.SetBackground(r.background);
        canvas_.TextOut(X(r.x), Y(r.y), r.bytes);
    }
    void operator()(const page_record::Fill& r) { canvas_.FillRect(Map(r.rect)); }
    void operator()(const page_record::Rectangle& r) { canvas_.Rectangle(Map(r.rect)); }
    void operator()(const page_record::RoundRect& r)
    {
        // Corner sizes are lengths, so each is scaled by its own axis and not moved by the
        // target's origin.
        canvas_.RoundRect(Map(r.rect), ClampCoordinate(RoundHalfEven(r.cornerWidth * sx_)),
                          ClampCoordinate(RoundHalfEven(r.cornerHeight * sy_)));
    }
    void operator()(const page_record::Ellipse& r) { canvas_.Ellipse(Map(r.rect)); }
    void operator()(const page_record::Line& r) { canvas_.Line(X(r.x0), Y(r.y0), X(r.x1), Y(r.y1)); }
    void operator()(const page_record::Picture& r)
    {
        const QRect box = Map(r.rect);
        const Edges e = NormalizedEdges(box);
        // The image is asked for at the mapped box's size.
        const QImage image = r.picture.ImageFor(QSize(e.right - e.left, e.bottom - e.top));
        // A picture with no decoded bytes is not counted as missing. The box is still handed to
        // DrawPicture even when the image is null.
        if (image.isNull() && r.picture.DecodedBytes() > 0)
            ++missing_;
        canvas_.DrawPicture(box, image);
    }
    void operator()(const page_record::Clip& r)
    {
        const Edges e = NormalizedEdges(Map(r.rect));
        // The record's clip is cut to the target, so no record can draw outside it. Left and top
        // are only raised to the target's; right and bottom are held inside it.
        canvas_.SetClipRect(GdiRect(std::max(e.left, target_.left), std::max(e.top, target_.top),
                                    std::clamp(e.right, target_.left, target_.right),
                                    std::clamp(e.bottom, target_.top, target_.bottom)));
    }
    // Ending a clip goes back to the target's clip, not to no clip at all.
    void operator()(const page_record::NoClip&) { ClipToTarget(); }

    void ClipToTarget() { canvas_.SetClipRect(GdiRect(target_.left, target_.top, target_.right, target_.bottom)); }
    [[nodiscard]] std::size_t Missing() const { return missing_; }
    [[nodiscard]] long double FontScale(const Page& page) const
    {
        // For example, sy_ 0.5, page dpiY 96 and canvas Dpi 96 give 0.5. A canvas Dpi below 1 is
        // taken as 1.
        return sy_ * page.header.dpiY / std::max(1, canvas_.Dpi());
    }

private:
    // Scales first, rounds half-even, adds the target's origin, then clamps to a usable
    // coordinate.
    int X(int x) const { return ClampCoordinate(target_.left + RoundHalfEven(x * sx_)); }
    int Y(int y) const { return ClampCoordinate(target_.top + RoundHalfEven(y * sy_)); }
    QRect Map(const QRect& rect) const
    {
        const Edges e = EdgesOf(rect);
        return GdiRect(X(e.left), Y(e.top), X(e.right), Y(e.bottom));
    }

    Canvas& canvas_;
    Edges target_;
    long double sx_;
    long double sy_;
    std::size_t missing_ = 0;
};

}  // namespace

// Walks every record and skips all but pictures with decoded bytes. Images that come back null are
// counted, and firstMissing keeps the record index of the first of them; the others are kept in
// held.images.
HeldPictures HoldPictures(const Page& page)
{
    HeldPictures held;
    for (std::size_t at = 0; at < page.records.size(); ++at) {
        const auto* record = std::get_if<page_record::Picture>(&page.records[at]);
        if (!record || record->picture.DecodedBytes() == 0)
            continue;
        QImage image = record->picture.Image();
        if (image.isNull()) {
            if (held.missing++ == 0)
                held.firstMissing = at;
        } else {
            held.images.push_back(std::move(image));
        }
    }
    return held;
}

std::size_t ReplayPage(const Page& page, Canvas& canvas, const QRect& target)
{
    // A page without a positive pixel size draws nothing and reports no missing pictures.
    if (page.header.pixelWidth <= 0 || page.header.pixelHeight <= 0)
        return 0;
    const CanvasState saved = canvas.State();
    Replayer replayer(page, canvas, target);
    // A page starts with the settings of a new canvas.
    canvas.SetState(CanvasState{});
    // Set after the reset to new-canvas settings, so the font scale is not lost to it.
    canvas.SetFontScale(replayer.FontScale(page));
    replayer.ClipToTarget();
    for (const PageRecord& record : page.records)
        std::visit(replayer, record);
    // The clip is removed and the caller's saved state restored only after every record is drawn,
    // so the canvas leaves as it came.
    canvas.RemoveClip();
    canvas.SetState(saved);
    return replayer.Missing();
}

}  // namespace report::output
