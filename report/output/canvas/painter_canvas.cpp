#include "report/output/canvas/painter_canvas.h"

#include "report/output/canvas/rounding.h"
#include "report/output/canvas/thin_line.h"
#include "utility/cp1250.h"

#include <QPaintEngine>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>
#include <vector>

namespace report::output {
namespace {

// Dash patterns of one-pixel pens, in pixels on and off, as the original platform draws them.
QList<qreal> DashPattern(PenStyle style)
{
    switch (style) {
    case PenStyle::Dash:
        return {18, 6};
    case PenStyle::Dot:
        return {3, 3};
    case PenStyle::DashDot:
        return {9, 6, 3, 6};
    case PenStyle::DashDotDot:
        return {9, 3, 3, 3, 3, 3};
    default:
        return {};
    }
}

Qt::BrushStyle QtBrushStyle(BrushStyle style)
{
    switch (style) {
    case BrushStyle::Solid:
        return Qt::SolidPattern;
    case BrushStyle::Clear:
        return Qt::NoBrush;
    case BrushStyle::Horizontal:
        return Qt::HorPattern;
    case BrushStyle::Vertical:
        return Qt::VerPattern;
    case BrushStyle::FDiagonal:
        return Qt::FDiagPattern;
    case BrushStyle::BDiagonal:
        return Qt::BDiagPattern;
    case BrushStyle::Cross:
        return Qt::CrossPattern;
    case BrushStyle::DiagCross:
        return Qt::DiagCrossPattern;
    }
    return Qt::SolidPattern;
}

QColor Opaque(QRgb color) { return QColor(qRed(color), qGreen(color), qBlue(color)); }

// Ink (antialiased edges, rounding) may reach this many device pixels beyond a shape's box.
constexpr qreal kInkMargin = 2;
// Before its font is made a text is bounded by its size: no face draws a character taller or
// wider than this many ems (the widest of this system's faces is about one and a half).
constexpr qreal kBoundEms = 4;
// Texts of up to this many letters are laid out whole, as they always were: a report's lines
// are far shorter. Longer ones are cut to what can show before Qt lays them out.
constexpr std::size_t kLettersLaidOutWhole = 1024;

// A rectangle of the given position and size, its edges kept within kCoordinateLimit.
QRect ClampedRect(long long left, long long top, long long width, long long height)
{
    return GdiRect(ClampCoordinate(left), ClampCoordinate(top), ClampCoordinate(left + width),
                   ClampCoordinate(top + height));
}

}  // namespace

PainterCanvas::PainterCanvas(QPainter& painter, int dpi, MeasureDevice* fonts)
    : painter_(painter), dpi_(dpi > 0 ? dpi : kMeasureDpi),
      measure_(fonts && fonts->Dpi() == dpi_ ? fonts : &ownFonts_.emplace(dpi_)), paintFonts_(dpi_),
      hadClip_(painter.hasClipping()), baseClip_(hadClip_ ? painter.clipRegion() : QRegion())
{
    const QPaintDevice* device = painter.device();
    if (device && device->width() > 0 && device->height() > 0) {
        QRectF area(0, 0, device->width(), device->height());
        if (hadClip_)
            area &= painter.combinedTransform().mapRect(painter.clipBoundingRect());
        deviceArea_ = area;
    }
    UpdateVisible();
    painter_.save();
    painter_.setRenderHint(QPainter::Antialiasing, false);
    painter_.setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter_.setBrushOrigin(0, 0);
}

void PainterCanvas::UpdateVisible()
{
    visible_ = deviceArea_;
    if (visible_ && clip_)
        *visible_ &= painter_.combinedTransform().mapRect(*clip_);
}

bool PainterCanvas::Shows(const QRectF& box, const QTransform& transform)
{
    if (!visible_)
        return true;
    const QTransform toDevice = transform * painter_.combinedTransform();
    const QRectF onDevice = toDevice.mapRect(box).adjusted(-kInkMargin, -kInkMargin, kInkMargin, kInkMargin);
    bool meets = onDevice.intersects(*visible_);
    if (meets && !toDevice.isAffine()) {
        // A perspective: the box's bounds are all that is known.
    } else if (meets && (toDevice.m12() != 0 || toDevice.m21() != 0)) {
        // Turned: the box's bounds may meet the area where its edges do not. Its two edge
        // directions are tried as separating axes too.
        const QPolygonF corners = toDevice.map(QPolygonF(box));
        const QPolygonF area = QPolygonF(*visible_);
        for (int edge = 0; edge < 2 && meets; ++edge) {
            const QPointF along = corners[edge + 1] - corners[edge];
            const QPointF normal(-along.y(), along.x());
            const qreal length = std::hypot(normal.x(), normal.y());
            if (length == 0)
                continue;
            const auto span = [&](const QPolygonF& polygon) {
                qreal low = std::numeric_limits<qreal>::max();
                qreal high = std::numeric_limits<qreal>::lowest();
                for (int i = 0; i < 4; ++i) {
                    const qreal at = QPointF::dotProduct(polygon[i], normal) / length;
                    low = std::min(low, at);
                    high = std::max(high, at);
                }
                return std::pair{low, high};
            };
            const auto [boxLow, boxHigh] = span(corners);
            const auto [areaLow, areaHigh] = span(area);
            meets = boxLow - kInkMargin < areaHigh && areaLow < boxHigh + kInkMargin;
        }
    }
    if (meets)
        return true;
    ++counts_.skipped;
    return false;
}

bool PainterCanvas::ShapeShows(const QRectF& rect)
{
    const qreal reach = GetPen().style == PenStyle::Clear ? 0 : GetPen().width / 2.0 + 1;
    return Shows(rect.adjusted(-reach, -reach, reach, reach));
}

PainterCanvas::~PainterCanvas() { painter_.restore(); }

QBrush PainterCanvas::CurrentBrush() const { return QBrush(Opaque(GetBrush().color), QtBrushStyle(GetBrush().style)); }

QPen PainterCanvas::CosmeticPen() const
{
    QPen pen(Opaque(GetPen().color));
    pen.setWidth(0);
    pen.setCapStyle(Qt::FlatCap);
    pen.setJoinStyle(Qt::MiterJoin);
    const QList<qreal> dashes = DashPattern(GetPen().style);
    if (!dashes.isEmpty())
        pen.setDashPattern(dashes);
    return pen;
}

void PainterCanvas::FillRect(const QRect& rect)
{
    const Edges e = NormalizedEdges(rect);
    if (GetBrush().style == BrushStyle::Clear || e.left == e.right || e.top == e.bottom)
        return;
    const QRect box = GdiRect(e.left, e.top, e.right, e.bottom);
    if (!Shows(box))
        return;
    ++counts_.calls;
    painter_.fillRect(box, CurrentBrush());
}

void PainterCanvas::Rectangle(const QRect& rect) { DrawShape(Shape::Rectangle, rect, 0, 0); }

void PainterCanvas::RoundRect(const QRect& rect, int cornerWidth, int cornerHeight)
{
    DrawShape(Shape::RoundRect, rect, cornerWidth, cornerHeight);
}

void PainterCanvas::Ellipse(const QRect& rect) { DrawShape(Shape::Ellipse, rect, 0, 0); }

void PainterCanvas::DrawShape(Shape shape, const QRect& rect, int cornerWidth, int cornerHeight)
{
    const Edges e = NormalizedEdges(rect);
    const Pen& pen = GetPen();
    const bool noPen = pen.style == PenStyle::Clear;
    // Without a pen the fill leaves out one more column and row.
    const int inset = noPen ? 1 : 0;
    const qreal w = e.right - e.left - inset;
    const qreal h = e.bottom - e.top - inset;
    if (w <= 0 || h <= 0 || !ShapeShows(QRectF(e.left, e.top, w + inset, h + inset)))
        return;
    ++counts_.calls;
    const qreal rx = std::min<qreal>(std::abs(cornerWidth), w) / 2;
    const qreal ry = std::min<qreal>(std::abs(cornerHeight), h) / 2;
    auto path = [&](QRectF box) {
        QPainterPath p;
        if (shape == Shape::Ellipse)
            p.addEllipse(box);
        else if (shape == Shape::RoundRect && rx > 0 && ry > 0)
            p.addRoundedRect(box, rx, ry);
        else
            p.addRect(box);
        return p;
    };
    painter_.save();
    if (GetBrush().style != BrushStyle::Clear)
        painter_.fillPath(path(QRectF(e.left, e.top, w, h)), CurrentBrush());
    if (!noPen) {
        painter_.setBrush(Qt::NoBrush);
        if (pen.width <= 1) {
            painter_.setPen(CosmeticPen());
            // Through the pixel centres of the outermost pixels.
            painter_.drawPath(path(QRectF(e.left + 0.5, e.top + 0.5, w - 1, h - 1)));
        } else {
            QPen wide(Opaque(pen.color), pen.width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
            // The stroke is centred on the pixel centres of the outline; an inside-frame pen
            // keeps all of it within the rectangle.
            const qreal in = pen.style == PenStyle::InsideFrame ? pen.width / 2.0 : 0.5;
            if (w - 2 * in >= 0 && h - 2 * in >= 0) {
                painter_.setPen(wide);
                painter_.drawPath(path(QRectF(e.left + in, e.top + in, w - 2 * in, h - 2 * in)));
            }
        }
    }
    painter_.restore();
}

void PainterCanvas::Line(int x0, int y0, int x1, int y1)
{
    const Pen& pen = GetPen();
    if (pen.style == PenStyle::Clear || (x0 == x1 && y0 == y1))
        return;
    x0 = ClampCoordinate(x0);
    y0 = ClampCoordinate(y0);
    x1 = ClampCoordinate(x1);
    y1 = ClampCoordinate(y1);
    if (!ShapeShows(
            QRectF(QPointF(std::min(x0, x1), std::min(y0, y1)), QPointF(std::max(x0, x1) + 1, std::max(y0, y1) + 1))))
        return;
    ++counts_.calls;
    if (pen.width <= 1) {
        ThinLine(x0, y0, x1, y1);
        return;
    }
    painter_.save();
    painter_.setPen(QPen(Opaque(pen.color), pen.width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter_.drawLine(QPointF(x0 + 0.5, y0 + 0.5), QPointF(x1 + 0.5, y1 + 0.5));
    painter_.restore();
}

// One-pixel lines are set pixel by pixel: Qt's own line leaves out whichever end lies right
// or below, not always the end point. Only the part over the device is walked.
void PainterCanvas::ThinLine(int x0, int y0, int x1, int y1)
{
    const QPoint from(x0, y0);
    const QPoint to(x1, y1);
    const QPaintDevice* device = painter_.device();
    const QRectF visible = painter_.worldTransform().inverted().mapRect(
        QRectF(0, 0, device ? device->width() : 0, device ? device->height() : 0));
    const LinePixels pixels = VisibleLinePixels(from, to, visible);
    if (pixels.first > pixels.last)
        return;
    const QColor color = Opaque(GetPen().color);
    const QPaintEngine* engine = painter_.paintEngine();
    const LineDrawing way = LineDrawingFor(x0 != x1 && y0 != y1, engine ? std::optional(engine->type()) : std::nullopt,
                                           painter_.combinedTransform());
    if (way == LineDrawing::Stroke) {
        painter_.save();
        QPen pen = CosmeticPen();
        pen.setColor(color);
        painter_.setPen(pen);
        painter_.drawLine(QPointF(x0 + 0.5, y0 + 0.5), QPointF(x1 + 0.5, y1 + 0.5));
        painter_.restore();
        return;
    }
    const std::vector<QRect> runs = LineRuns(from, to, pixels, DashPattern(GetPen().style));
    if (way == LineDrawing::EachRun) {
        for (const QRect& run : runs)
            painter_.fillRect(run, color);
        return;
    }
    std::vector<QRect> longer;
    std::vector<QPoint> points;
    for (const QRect& run : runs) {
        if (run.width() == 1 && run.height() == 1)
            points.push_back(run.topLeft());
        else
            longer.push_back(run);
    }
    if (longer.empty() && points.empty())
        return;
    painter_.save();
    painter_.setPen(Qt::NoPen);
    painter_.setBrush(color);
    if (!longer.empty())
        painter_.drawRects(longer.data(), static_cast<int>(longer.size()));
    if (!points.empty()) {
        painter_.setPen(QPen(color, 0));
        painter_.drawPoints(points.data(), static_cast<int>(points.size()));
    }
    painter_.restore();
}

// A text's cell, its lines and the clip of its glyphs, in the font it is drawn with.
struct PainterCanvas::TextCell {
    PaintFonts::Choice made;
    // The painter's turn and scale about the text's point, for the boxes that decide what is
    // drawn.
    QTransform turn;
    // Its logical coordinates to the device's, as the painter was before the text.
    QTransform toDevice;
    bool turned = false;
    bool scaled = false;
    int width = 0;
    int ascent = 0;
    int height = 0;
    long long left = 0;
    QRect cell;
    // Glyph ink is kept to the cell's rows, as the original platform clips it to the font's
    // ascent and descent; sideways a glyph may overhang.
    QRect glyphClip;
    QRect underline;
    QRect strikeOut;
};

namespace {

// The turn (and scale) a text is drawn with about its point (x, y).
QTransform TextTurn(int x, int y, int orientation, long double factor)
{
    QTransform turn;
    const bool turned = orientation % 3600 != 0;
    if (!turned && factor == 1)
        return turn;
    turn.translate(x, y);
    if (turned)
        turn.rotate(-(orientation / 10.0));
    if (factor != 1)
        turn.scale(static_cast<qreal>(factor), static_cast<qreal>(factor));
    turn.translate(-x, -y);
    return turn;
}

}  // namespace

bool PainterCanvas::TextMayShow(long long anchor, int y, std::size_t letters, const QTransform& turn)
{
    // Before the font is made or looked up: from its size alone, a text far away is left out
    // at no cost. A face of bitmaps only may draw a small size larger than asked: below 64
    // pixels the bound takes 64.
    const qreal h = kBoundEms * std::max(FontPixelSize(GetFont(), dpi_, GetFontScale()), 64) + kInkMargin;
    const qreal w = static_cast<qreal>(letters) * h;
    return Shows(QRectF(anchor - w - h, y - h, 2 * (w + h), 3 * h), turn);
}

PainterCanvas::TextCell PainterCanvas::LayOutText(int x, int y, std::string_view text)
{
    const FontSpec& font = GetFont();
    TextCell t;
    // The font it is drawn with: past the paint's bound of fonts, one already made, scaled.
    t.made = paintFonts_.Choose(font, GetFontScale());
    t.turned = font.orientation % 3600 != 0;
    t.scaled = t.made.factor != 1;
    t.turn = TextTurn(x, y, font.orientation, t.made.factor);
    t.toDevice = t.turn * painter_.combinedTransform();
    t.width = measure_->TextWidth(t.made.font, text, t.made.scale);
    t.ascent = measure_->Ascent(t.made.font, t.made.scale);
    t.height = measure_->TextHeight(t.made.font, t.made.scale);
    t.left = CellLeft(ClampCoordinate(x), t.width, GetTextAlign().horizontal);
    t.cell = ClampedRect(t.left, y, t.width, t.height);
    t.glyphClip = ClampedRect(t.left - t.height, y, static_cast<long long>(t.width) + 2LL * t.height, t.height);
    if (font.underline || font.strikeOut) {
        // Qt may put the underline below the cell; the lines are drawn here, inside it.
        const QFontMetricsF& metrics = measure_->Metrics(t.made.font, t.made.scale);
        const int thickness = std::max(1, RoundHalfEvenInt(metrics.lineWidth()));
        const long long baseline = static_cast<long long>(y) + t.ascent;
        if (font.underline) {
            const long long top = std::min(baseline + std::max(1, RoundHalfEvenInt(metrics.underlinePos())),
                                           static_cast<long long>(y) + t.height - thickness);
            t.underline = ClampedRect(t.left, top, t.width, thickness);
        }
        if (font.strikeOut)
            t.strikeOut = ClampedRect(t.left, baseline - RoundHalfEvenInt(metrics.strikeOutPos()), t.width, thickness);
    }
    return t;
}

bool PainterCanvas::CutsGlyphClip(const TextCell& t, const QRect& ink) const
{
    // A turned text far larger than what can be seen: Qt rasterises its glyphs over the whole
    // turned clip. The clip is then cut, on the device, to the visible area and a margin: the
    // same clip where anything can show. Texts of ordinary size keep their clip as it is.
    if (!t.turned || !visible_ || painter_.viewTransformEnabled())
        return false;
    const qreal margin = std::max(visible_->width(), visible_->height());
    return !visible_->adjusted(-margin, -margin, margin, margin).contains(t.toDevice.mapRect(QRectF(ink)));
}

LetterSlice PainterCanvas::ShownLetters(const TextCell& t, std::string_view text)
{
    // A long text is laid out only where it can show: the letters that meet the visible area
    // and a cell's height either side, for overhanging glyphs, placed by their advances.
    if (text.size() <= kLettersLaidOutWhole || !visible_ || !t.toDevice.isInvertible())
        return {0, text.size(), static_cast<long double>(t.left)};
    const QRectF local = t.toDevice.inverted().mapRect(*visible_);
    return VisibleLetters(text, measure_->Advances(t.made.font, t.made.scale), t.left, local.left(), local.right(),
                          t.height);
}

void PainterCanvas::TextOut(int x, int y, std::string_view text)
{
    const FontSpec& font = GetFont();
    y = ClampCoordinate(y);
    if (!TextMayShow(ClampCoordinate(x), y, text.size(), TextTurn(x, y, font.orientation, 1)))
        return;
    const TextCell t = LayOutText(x, y, text);
    const bool opaque = GetBackground().opaque;
    const QRect ink = t.glyphClip.united(opaque ? t.cell : QRect()).united(t.underline).united(t.strikeOut);
    if (!Shows(ink, t.turn))
        return;
    const bool cutClip = CutsGlyphClip(t, ink);
    const LetterSlice slice = ShownLetters(t, text);
    const std::string_view shown = text.substr(slice.first, slice.end - slice.first);
    QString s = utility::Cp1250ToQString(shown);
    if (GetTextAlign().rightToLeft)
        s = QChar(0x202B) + s + QChar(0x202C);  // right-to-left embedding
    ++counts_.calls;
    painter_.save();
    if (t.turned || t.scaled) {
        painter_.translate(x, y);
        if (t.turned)
            painter_.rotate(-(font.orientation / 10.0));
        if (t.scaled)
            painter_.scale(static_cast<qreal>(t.made.factor), static_cast<qreal>(t.made.factor));
        painter_.translate(-x, -y);
    }
    if (opaque)
        painter_.fillRect(t.cell, Opaque(GetBackground().color));
    const QColor color = Opaque(font.color);
    if (!t.underline.isNull())
        painter_.fillRect(t.underline, color);
    if (!t.strikeOut.isNull())
        painter_.fillRect(t.strikeOut, color);
    if (ClipGlyphs(t, cutClip)) {
        counts_.glyphs += static_cast<long long>(shown.size());
        QFont drawn = measure_->Font(t.made.font, t.made.scale);
        // Its lines are filled above, inside the cell.
        drawn.setUnderline(false);
        drawn.setStrikeOut(false);
        painter_.setFont(drawn);
        painter_.setPen(color);
        painter_.drawText(QPointF(static_cast<qreal>(slice.x), static_cast<qreal>(y) + t.ascent), s);
    }
    painter_.restore();
}

bool PainterCanvas::ClipGlyphs(const TextCell& t, bool cutClip)
{
    QRectF clipped;  // the clip's box on the device
    if (cutClip) {
        const QTransform world = painter_.worldTransform();
        QPainterPath cellPath;
        cellPath.addRect(QRectF(t.glyphClip));
        QPainterPath area;
        area.addRect(visible_->adjusted(-2 * kInkMargin, -2 * kInkMargin, 2 * kInkMargin, 2 * kInkMargin));
        const QPainterPath clip = world.map(cellPath).intersected(area);
        painter_.setWorldTransform(QTransform());
        painter_.setClipPath(clip, Qt::IntersectClip);
        painter_.setWorldTransform(world);
        clipped = clip.boundingRect();
    } else {
        painter_.setClipRect(t.glyphClip, Qt::IntersectClip);
        clipped = t.toDevice.mapRect(QRectF(t.glyphClip));
        if (!t.turned && deviceArea_)
            clipped &= *deviceArea_;
    }
    if (clipped.isEmpty())
        return false;
    counts_.largestGlyphClip =
        std::max<long double>(counts_.largestGlyphClip, static_cast<long double>(clipped.width()) * clipped.height());
    return true;
}

void PainterCanvas::DrawPicture(const QRect& rect, const QImage& picture)
{
    const Edges e = EdgesOf(rect);
    if (picture.isNull() || e.right <= e.left || e.bottom <= e.top)
        return;
    const QRect box = GdiRect(e.left, e.top, e.right, e.bottom);
    if (!Shows(box))
        return;
    ++counts_.calls;
    painter_.drawImage(box, picture);
}

void PainterCanvas::SetClipRect(const QRect& rect)
{
    const Edges e = NormalizedEdges(rect);
    const QRect clip = GdiRect(e.left, e.top, e.right, e.bottom);
    clip_ = QRectF(clip);
    UpdateVisible();
    if (hadClip_) {
        painter_.setClipRegion(baseClip_);
        painter_.setClipRect(clip, Qt::IntersectClip);
    } else {
        painter_.setClipRect(clip);
    }
}

void PainterCanvas::RemoveClip()
{
    clip_.reset();
    UpdateVisible();
    if (hadClip_)
        painter_.setClipRegion(baseClip_);
    else
        painter_.setClipping(false);
}

int PainterCanvas::TextWidth(std::string_view text) { return measure_->TextWidth(GetFont(), text, GetFontScale()); }

int PainterCanvas::TextHeight(std::string_view) { return measure_->TextHeight(GetFont(), GetFontScale()); }

}  // namespace report::output
