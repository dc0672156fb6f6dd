/*
 * Turns an XML report document, given as text or as a file, into a node tree, checks it, and draws
 * its pages. FromFile decodes the bytes and passes them to FromText, which reads the tree, then
 * the header (ReadHeader), then gathers the Page nodes (CollectPages) and limits the text on each
 * page (CheckText); any failure returns null with `error` set. Drawing goes PagePicture or
 * ShownPagePicture → DrawPagePicture → DrawPage, which hands each Item to a PageDrawer one layer
 * at a time. DrawPage and ShownPagePicture dereference the picture cache `images_`, which
 * SetPictureLimit replaces, and the shown page number also decides which pictures are decoded for
 * it.
 */
#include "report/output/xml/rpx_document.h"

#include "report/output/canvas/measure.h"
#include "report/output/canvas/painter_canvas.h"
#include "report/output/canvas/rounding.h"
#include "utility/cp1250.h"

#include <QFile>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace report::output {
namespace {

// Pixels per millimetre of the picture sizes, as the document format fixes it.
constexpr long double kPictureFactor = 3.7795L;
// Upper bound, in pixels, for a graphic's pen width after zoom, so a huge LW value cannot produce
// a giant pen.
constexpr int kMaxPenWidth = 1000;

// Only children with this node name are counted, drawn or indexed; other children of a Page are
// ignored.
const QString kItem = QStringLiteral("Item");

// The trimmed attribute read as a double; a missing, unparsable, infinite or NaN value reads as 0,
// so callers never see a non-finite number.
double Number(const TRpDocnode& node, const char* attribute)
{
    bool ok = false;
    const double value = node.Attribute(QLatin1String(attribute)).trimmed().toDouble(&ok);
    return ok && std::isfinite(value) ? value : 0;
}

// Clamped to ±1e9 before the cast so the conversion cannot overflow int; it truncates toward zero,
// so "2.9" gives 2 and "-2.9" gives -2.
int Integer(const TRpDocnode& node, const char* attribute)
{
    return static_cast<int>(std::clamp(Number(node, attribute), -1e9, 1e9));
}

// Lowercased so that keyword checks such as "bold" or "fill" ignore case.
QString Lower(const TRpDocnode& node, const char* attribute)
{
    return node.Attribute(QLatin1String(attribute)).toLower();
}

// A header length: a number above 0 and up to the limit, or an error.
bool PageLength(const TRpDocnode& header, const char* attribute, const char* missing, double& length, QString& error)
{
    // A missing or blank attribute reports the caller's `missing` text, so an empty Pagewidth
    // reads as "page width missing".
    if (!header.HasAttribute(QLatin1String(attribute)) ||
        header.Attribute(QLatin1String(attribute)).trimmed().isEmpty()) {
        error = QString::fromLatin1(missing);
        return false;
    }
    bool ok = false;
    const QString text = header.Attribute(QLatin1String(attribute)).trimmed();
    length = text.toDouble(&ok);
    // Rejects non-numbers, non-finite values, zero, negatives and anything above kMaxRpxPageMm;
    // the error quotes the trimmed text.
    if (!ok || !std::isfinite(length) || length <= 0 || length > kMaxRpxPageMm) {
        error = QStringLiteral("The page size %1 = \"%2\" is not a length from 0 to %3 mm")
                    .arg(QLatin1String(attribute), text)
                    .arg(kMaxRpxPageMm);
        return false;
    }
    return true;
}

// The area (square millimetres) of the page (`width` x `height`) that the cells of a text item
// cover: its letters each as wide as high, turned about their corner as the canvas turns them.
double TextCellsOnPage(const TRpDocnode& item, double width, double height)
{
    // Points as the font's size, within the canvas's largest pixel size.
    const double high = std::min(std::clamp(Number(item, "Height"), 1.0, 1e6) * 25.4 / 72,
                                 kMaxFontPixels * 25.4 / static_cast<double>(kMeasureDpi));
    // Each letter is counted as a square, and the width counts UTF-16 units. For example, Height
    // 72 points gives 25.4 mm when under the cap, and 10 letters make the cell 254 mm wide.
    const double wide = high * static_cast<double>(item.Text.size());
    const double x = std::clamp(Number(item, "X"), -1e7, 1e7);
    const double y = std::clamp(Number(item, "Y"), -1e7, 1e7);
    // FR is in tenths of a degree, and % keeps the sign, so -900 stays -900; 900 gives π/2.
    const double turn = (Integer(item, "FR") % 3600) * 3.14159265358979323846 / 1800;
    const double c = std::cos(turn);
    const double s = std::sin(turn);
    std::vector<QPointF> cell;
    // The four corners are turned about (x, y) with y pointing down. At 900 (c = 0, s = 1) the
    // corner (wide, 0) lands at (x, y - wide), so the cell extends upward.
    for (const auto& [dx, dy] : {std::pair{0.0, 0.0}, {wide, 0.0}, {wide, high}, {0.0, high}})
        cell.emplace_back(x + dx * c + dy * s, y - dx * s + dy * c);
    // The cell clipped to the page edge by edge: a convex polygon stays one.
    const auto clip = [&cell](auto inside, auto cross) {
        // One pass of polygon clipping against a single half-plane: keep each inside vertex, and
        // add the crossing point wherever an edge changes side.
        std::vector<QPointF> kept;
        for (std::size_t i = 0; i < cell.size(); ++i) {
            const QPointF& a = cell[i];
            const QPointF& b = cell[(i + 1) % cell.size()];
            if (inside(a))
                kept.push_back(a);
            if (inside(a) != inside(b))
                kept.push_back(cross(a, b));
        }
        cell = std::move(kept);
    };
    const auto atX = [](double edge) {
        return [edge](const QPointF& a, const QPointF& b) {
            // Only called when one end is inside and the other is not, so a.x() differs from b.x()
            // and the division has a non-zero divisor; the same holds for y in atY.
            return QPointF(edge, a.y() + (b.y() - a.y()) * (edge - a.x()) / (b.x() - a.x()));
        };
    };
    const auto atY = [](double edge) {
        return [edge](const QPointF& a, const QPointF& b) {
            return QPointF(a.x() + (b.x() - a.x()) * (edge - a.y()) / (b.y() - a.y()), edge);
        };
    };
    clip([](const QPointF& p) { return p.x() >= 0; }, atX(0));
    clip([width](const QPointF& p) { return p.x() <= width; }, atX(width));
    clip([](const QPointF& p) { return p.y() >= 0; }, atY(0));
    clip([height](const QPointF& p) { return p.y() <= height; }, atY(height));
    // Shoelace formula. A cell lying wholly off the page is clipped to no vertices, and its area
    // is 0.
    double twice = 0;
    for (std::size_t i = 0; i < cell.size(); ++i) {
        const QPointF& a = cell[i];
        const QPointF& b = cell[(i + 1) % cell.size()];
        twice += a.x() * b.y() - b.x() * a.y();
    }
    return std::abs(twice) / 2;
}

// Both sides must lie in 1..kMaxRpxPictureSide; the pixel count is multiplied in qint64 so the
// area check cannot overflow int.
bool PictureWithinCaps(const QSize& size)
{
    return size.width() >= 1 && size.height() >= 1 && size.width() <= kMaxRpxPictureSide &&
           size.height() <= kMaxRpxPictureSide &&
           static_cast<qint64>(size.width()) * size.height() <= kMaxRpxPicturePixels;
}

// Draws the items of one page; the positions of a page in millimetres become pixels here.
class PageDrawer {
public:
    // The zoom arrives in percent and is kept as a fraction; factor_ is pixels per mm at the
    // canvas's resolution, about 3.7795 at 96 dpi.
    PageDrawer(Canvas& canvas, double zoom, const QString& search, bool matchCase, bool images,
               TRpXImageCache& pictures, const QSize& pageSize, bool shown)
        : canvas_(canvas), zoom_(zoom / 100.0L), factor_(canvas.Dpi() / 25.4L), search_(search),
          sensitivity_(matchCase ? Qt::CaseSensitive : Qt::CaseInsensitive), images_(images), pictures_(pictures),
          pageSize_(pageSize), shown_(shown)
    {}

    void Draw(const TRpDocnode& item, std::vector<TPageItem>& items)
    {
        const QString type = item.Attribute(QStringLiteral("Type"));
        // Both corners are converted from millimetres, so the right edge is Pixels(X + Width)
        // rather than left + Pixels(Width); neighbouring items then share their rounded edges.
        const QRect box = GdiRect(Pixels(Number(item, "X")), Pixels(Number(item, "Y")),
                                  Pixels(Number(item, "X") + Number(item, "Width")),
                                  Pixels(Number(item, "Y") + Number(item, "Height")));
        if (type == QLatin1String("text"))
            Text(item, box);
        else if (type == QLatin1String("graphic"))
            Graphic(item, box);
        else if (type == QLatin1String("image"))
            Image(item, box);
        // Every item with a CID is reported, including types not drawn here such as "band", with
        // its box, DBR as an integer, CID and text.
        if (item.HasAttribute(QStringLiteral("CID")))
            items.push_back({box, Integer(item, "DBR"), item.Attribute(QStringLiteral("CID")), item.Text,
                             type == QLatin1String("band")});
    }

private:
    // Millimetres × zoom × pixels per mm, rounded half to even and clamped. For example, 10 mm at
    // 100% on 96 dpi gives 37.795, which becomes 38.
    int Pixels(long double mm) const { return ClampCoordinate(RoundHalfEven(mm * zoom_ * factor_)); }

    void Text(const TRpDocnode& item, const QRect& box)
    {
        FontSpec font;
        font.face = utility::QStringToCp1250(item.Attribute(QStringLiteral("Font"), QStringLiteral("Arial")));
        // The font's point value is Height × zoom, clamped to 1..kMaxFontPixels; Height 10 at 150%
        // gives 15.
        font.points = std::clamp(RoundHalfEvenInt(Number(item, "Height") * zoom_), 1, kMaxFontPixels);
        font.color = RpxColor(item.Attribute(QStringLiteral("Color")));
        font.bold = Lower(item, "FW") == QLatin1String("bold");
        const QString decoration = Lower(item, "Dec");
        font.italic = decoration == QLatin1String("italic");
        // Italic needs Dec to be exactly "italic", while underline and strike are matched as
        // substrings, so "underline strike" sets both but not italic.
        font.underline = decoration.contains(QLatin1String("underline"));
        font.strikeOut = decoration.contains(QLatin1String("strike"));
        font.orientation = Integer(item, "FR") % 3600;
        canvas_.SetFont(font);
        canvas_.SetTextAlign(TextAlign{});
        canvas_.SetBackground(Background{false, qRgb(255, 255, 255)});
        const std::string text = utility::QStringToCp1250(item.Text);
        // A matching text gets a red outline with a clear brush at its corner, as wide as the text
        // and as tall as "M". It is drawn before the text, which lies on top.
        if (!search_.isEmpty() && item.Text.contains(search_, sensitivity_)) {
            canvas_.SetPen(Pen{qRgb(255, 0, 0), PenStyle::Solid, 1});
            canvas_.SetBrush(Brush{qRgb(255, 255, 255), BrushStyle::Clear});
            canvas_.Rectangle(GdiRect(box.left(), box.top(), box.left() + canvas_.TextWidth(text),
                                      box.top() + canvas_.TextHeight("M")));
        }
        canvas_.TextOut(box.left(), box.top(), text);
    }

    void Graphic(const TRpDocnode& item, const QRect& box)
    {
        // LW is in millimetres, scaled like positions and kept within 1..kMaxPenWidth pixels.
        const int width = std::clamp(RoundHalfEvenInt(Number(item, "LW") * zoom_ * factor_), 1, kMaxPenWidth);
        const Pen pen{RpxColor(item.Attribute(QStringLiteral("Color"))), PenStyle::Solid, width};
        const Brush brush{RpxColor(item.Attribute(QStringLiteral("BC"))), BrushStyle::Solid};
        const bool fill = Lower(item, "FT") == QLatin1String("fill");
        const Edges e = EdgesOf(box);
        // A filled shape has no outline and a solid BC brush; an unfilled shape has an outline and
        // a clear brush. The line cases restore the pen, because filling would have cleared it.
        canvas_.SetPen(fill ? Pen{pen.color, PenStyle::Clear, 1} : pen);
        canvas_.SetBrush(fill ? brush : Brush{brush.color, BrushStyle::Clear});
        // SP 0 draws a rectangle, 1 an ellipse, 2 the top edge, 3 the left edge, and 7 and 8 the
        // two diagonals; any other value draws nothing.
        switch (Integer(item, "SP")) {
        case 0:
            canvas_.Rectangle(box);
            break;
        case 1:
            canvas_.Ellipse(box);
            break;
        case 2:
            canvas_.SetPen(pen);
            canvas_.Line(e.left, e.top, e.right, e.top);
            break;
        case 3:
            canvas_.SetPen(pen);
            canvas_.Line(e.left, e.top, e.left, e.bottom);
            break;
        case 7:
            canvas_.SetPen(pen);
            canvas_.Line(e.right, e.top, e.left, e.bottom);
            break;
        case 8:
            canvas_.SetPen(pen);
            canvas_.Line(e.left, e.top, e.right, e.bottom);
            break;
        default:
            break;
        }
    }

    void Image(const TRpDocnode& item, const QRect& box)
    {
        // With pictures off, a grey box with a black outline stands in for each image.
        if (!images_) {
            canvas_.SetPen(Pen{qRgb(0, 0, 0), PenStyle::Solid, 1});
            canvas_.SetBrush(Brush{qRgb(0xC0, 0xC0, 0xC0), BrushStyle::Solid});
            canvas_.Rectangle(box);
            return;
        }
        // A picture grows right and down from its corner: one that begins beyond the page
        // cannot be seen, and is not decoded.
        if (box.left() >= pageSize_.width() || box.top() >= pageSize_.height())
            return;
        // The same pageImageBytes_ counter, one per drawer and so per page, goes to every Picture
        // call of that page.
        const QImage picture =
            pictures_.Picture(item, Lower(item, "Cmp") == QLatin1String("lzw"), pageImageBytes_, shown_);
        // A picture that comes back null is replaced by a text notice at the box corner.
        if (picture.isNull()) {
            canvas_.SetBackground(Background{false, qRgb(255, 255, 255)});
            canvas_.SetTextAlign(TextAlign{});
            canvas_.TextOut(box.left(), box.top(), "Image not available");
            return;
        }
        // Drawn at its own resolution (96 pixels per inch when it names none) and the zoom.
        const long double dpi = picture.dotsPerMeterX() > 0 ? picture.dotsPerMeterX() * 0.0254L : 96.0L;
        const long double scale = zoom_ * canvas_.Dpi() / dpi;
        canvas_.DrawPicture(GdiRect(box.left(), box.top(),
                                    ClampCoordinate(box.left() + RoundHalfEven(picture.width() * scale)),
                                    ClampCoordinate(box.top() + RoundHalfEven(picture.height() * scale))),
                            picture);
    }

    Canvas& canvas_;
    long double zoom_;
    long double factor_;
    QString search_;
    Qt::CaseSensitivity sensitivity_;
    bool images_;
    TRpXImageCache& pictures_;
    QSize pageSize_;
    bool shown_;
    std::size_t pageImageBytes_ = 0;
};

}  // namespace

// The last six characters are read as hex RRGGBB, so "#FF0000" is red. A shorter value or a
// non-hex value gives white.
QRgb RpxColor(const QString& value)
{
    if (value.size() < 6)
        return qRgb(255, 255, 255);
    bool ok = false;
    const uint rgb = value.right(6).toUInt(&ok, 16);
    return ok ? qRgb(static_cast<int>((rgb >> 16) & 0xFF), static_cast<int>((rgb >> 8) & 0xFF),
                     static_cast<int>(rgb & 0xFF))
              : qRgb(255, 255, 255);
}

std::unique_ptr<TRpXDocument> TRpXDocument::FromText(const QString& text, QString& error)
{
    std::unique_ptr<TRpXDocument> document(new TRpXDocument);
    std::optional<QString> crowdedPage;
    // When the tree cannot be read, crowdedPage tells the two causes apart: set means a page
    // passed the item cap, unset means the text is not a report document.
    document->root_ = ReadRpxText(text, kMaxRpxPageItems, crowdedPage);
    if (!document->root_) {
        error = !crowdedPage ? QStringLiteral("This is no XML report document")
                             : QStringLiteral("Page %1 has more than %2 items")
                                   .arg(*crowdedPage)
                                   .arg(static_cast<qulonglong>(kMaxRpxPageItems));
        return nullptr;
    }
    if (!document->ReadHeader(error))
        return nullptr;
    document->CollectPages();
    if (!document->CheckText(error))
        return nullptr;
    return document;
}

std::unique_ptr<TRpXDocument> TRpXDocument::FromFile(const std::filesystem::path& fileName, QString& error)
{
    // The path is converted through UTF-16 so names outside ASCII reach QFile intact.
    QFile file(QString::fromStdU16String(fileName.u16string()));
    if (!file.open(QIODevice::ReadOnly)) {
        error = file.errorString();
        return nullptr;
    }
    QString text;
    if (!DecodeRpxBytes(file.readAll(), text, error))
        return nullptr;
    return FromText(text, error);
}

bool TRpXDocument::ReadHeader(QString& error)
{
    // A document without a Header gets the same message as a missing Pagewidth.
    const TRpDocnode* header = root_->Child(QStringLiteral("Header"));
    if (!header) {
        error = QStringLiteral("page width missing");
        return false;
    }
    const TRpDocnode& h = *header;
    // The height is checked only after the width has passed, so the error names the first bad
    // length.
    if (!PageLength(h, "Pagewidth", "page width missing", pageWidth_, error) ||
        !PageLength(h, "Pageheight", "page height missing", pageHeight_, error))
        return false;
    paperName_ = h.Attribute(QStringLiteral("PaperName"), QStringLiteral("Unknown"));
    // An Orientation in the Header wins over one under the root. Any trimmed text other than
    // "portrait" gives 1, and none at all gives 0.
    const TRpDocnode* orientation = h.Child(QStringLiteral("Orientation"));
    if (!orientation)
        orientation = root_->Child(QStringLiteral("Orientation"));
    orientation_ = orientation && orientation->Text.trimmed() != QLatin1String("portrait") ? 1 : 0;
    return true;
}

void TRpXDocument::CollectPages()
{
    // Depth first without recursion: a document may nest as deep as it likes.
    std::vector<const TRpDocnode*> pending{root_.get()};
    while (!pending.empty()) {
        const TRpDocnode* node = pending.back();
        pending.pop_back();
        // The descent stops at a Page, so a Page nested inside another is not collected
        // separately.
        if (node->Name == QLatin1String("Page")) {
            pages_.push_back(node);
            continue;
        }
        // Children are pushed in reverse so they pop in document order, and pages_ keeps that
        // order.
        for (auto child = node->Children.rbegin(); child != node->Children.rend(); ++child)
            pending.push_back(child->get());
    }
}

bool TRpXDocument::CheckText(QString& error) const
{
    const QString type = QStringLiteral("Type");
    for (const TRpDocnode* page : pages_) {
        std::size_t letters = 0;
        std::vector<const TRpDocnode*> texts;
        // Only direct Item children of type text count; letters are UTF-16 units.
        for (const std::unique_ptr<TRpDocnode>& item : page->Children) {
            if (item->Name != kItem || item->Attribute(type) != QLatin1String("text"))
                continue;
            letters += static_cast<std::size_t>(item->Text.size());
            texts.push_back(item.get());
        }
        const auto number = [page] { return page->Attribute(QStringLiteral("Number")).trimmed(); };
        if (letters > kMaxRpxPageLetters) {
            error = QStringLiteral("Page %1 holds more than %2 letters of text")
                        .arg(number())
                        .arg(static_cast<qulonglong>(kMaxRpxPageLetters));
            return false;
        }
        // Each text covers the page once at most: a page of few texts needs no more.
        if (static_cast<double>(texts.size()) * pageWidth_ * pageHeight_ <= kMaxRpxPageTextMm2)
            continue;
        double cells = 0;
        for (const TRpDocnode* item : texts)
            cells += TextCellsOnPage(*item, pageWidth_, pageHeight_);
        if (cells > kMaxRpxPageTextMm2) {
            error = QStringLiteral("Page %1 holds more large text than can be drawn").arg(number());
            return false;
        }
    }
    return true;
}

QSize TRpXDocument::PictureSize(double zoom) const
{
    const auto side = [zoom](double mm) {
        // Millimetres are rounded to pixels first, and then zoomed and rounded again: 210 mm gives
        // 793.695, which rounds to 794, and at 50% that becomes 397.
        return RoundHalfEvenInt(static_cast<long double>(RoundHalfEvenInt(mm * kPictureFactor)) * zoom / 100.0L);
    };
    return {side(pageWidth_), side(pageHeight_)};
}

std::vector<TPageItem> TRpXDocument::DrawPage(int n, double zoom, Canvas& canvas, const QString& search, bool matchCase,
                                              bool images) const
{
    std::vector<TPageItem> items;
    const QString number = QString::number(n);
    // Pages are matched on their trimmed Number text, so " 3 " matches 3 but "03" does not, and
    // the first match wins. An unknown n returns no items and draws nothing.
    const auto page = std::find_if(pages_.begin(), pages_.end(), [&](const TRpDocnode* p) {
        return p->Attribute(QStringLiteral("Number")).trimmed() == number;
    });
    if (page == pages_.end())
        return items;
    // The page's pixel size lets images starting past the page be skipped; the shown flag is set
    // only for shownPage_.
    PageDrawer drawer(canvas, zoom, search, matchCase, images, *images_, PictureSize(zoom), n == shownPage_);
    // Layers are drawn 2, then 1, then 0, so a lower number is painted over a higher one. Items
    // whose LY is anything else are never drawn.
    for (const int layer : {2, 1, 0}) {
        for (const std::unique_ptr<TRpDocnode>& item : (*page)->Children)
            if (item->Name == kItem && Integer(*item, "LY") == layer)
                drawer.Draw(*item, items);
    }
    return items;
}

QImage TRpXDocument::PagePicture(int n, double zoom, std::vector<TPageItem>* items, const QString& search,
                                 bool matchCase, bool images) const
{
    const QSize size = PictureSize(zoom);
    // A size outside the caps yields a null image without allocating or drawing.
    if (!PictureWithinCaps(size))
        return {};
    return DrawPagePicture(QImage(size, QImage::Format_RGB32), n, zoom, items, search, matchCase, images);
}

QImage TRpXDocument::DrawPagePicture(QImage picture, int n, double zoom, std::vector<TPageItem>* items,
                                     const QString& search, bool matchCase, bool images) const
{
    if (picture.isNull())
        return {};
    // 96 pixels per inch whatever the screen has: the picture's own resolution sets the scale.
    const int dotsPerMeter = RoundHalfEvenInt(kMeasureDpi / 0.0254L);
    picture.setDotsPerMeterX(dotsPerMeter);
    picture.setDotsPerMeterY(dotsPerMeter);
    picture.fill(Qt::white);
    {
        // Done painting before the picture is handed on.
        QPainter painter(&picture);
        PainterCanvas canvas(painter, kMeasureDpi, fonts_.get());
        std::vector<TPageItem> drawn = DrawPage(n, zoom, canvas, search, matchCase, images);
        if (items)
            *items = std::move(drawn);
    }
    return picture;
}

QImage TRpXDocument::ShownPagePicture(double zoom, std::vector<TPageItem>* items, const QString& search,
                                      bool matchCase) const
{
    const QSize size = PictureSize(zoom);
    const bool within = PictureWithinCaps(size);
    // The shown page's bytes are reserved (width × height × 4) before drawing, or 0 when over the
    // caps; for example, 794 × 1123 reserves 3,566,648 bytes.
    images_->ReservePagePicture(
        within ? static_cast<std::size_t>(size.width()) * static_cast<std::size_t>(size.height()) * 4 : 0);
    if (!within)
        return {};
    // The shown page is always drawn with its pictures.
    return DrawPagePicture(images_->MakePagePicture(size), shownPage_, zoom, items, search, matchCase, true);
}

void TRpXDocument::SetPictureLimit(std::size_t bytes)
{
    // A fresh cache replaces the old one and drops whatever it held; it is limited per page by
    // kMaxRpxPageImageBytes and in total by `bytes`.
    images_ = std::make_unique<TRpXImageCache>(kMaxRpxPageImageBytes, bytes);
}

void TRpXDocument::SetShownPage(int n)
{
    // The cache is told only when the shown page actually changes; setting the same page again
    // keeps its pictures.
    if (n != shownPage_)
        images_->NewShownPage();
    shownPage_ = n;
}

std::vector<TRpXIndexEntry> TRpXDocument::SearchIndex() const
{
    std::vector<TRpXIndexEntry> index;
    for (const TRpDocnode* page : pages_) {
        // The page number goes through Integer, so "3.7" gives 3 and a non-number gives 0. The X
        // and Y positions stay in unzoomed millimetres.
        const int number = Integer(*page, "Number");
        for (const std::unique_ptr<TRpDocnode>& item : page->Children)
            if (item->Name == kItem && item->Attribute(QStringLiteral("Type")) == QLatin1String("text"))
                index.push_back({item->Text, number, Number(*item, "X"), Number(*item, "Y")});
    }
    return index;
}

}  // namespace report::output
