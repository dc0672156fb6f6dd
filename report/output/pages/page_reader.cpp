// The checked page reader: every length is compared with the bytes it claims before use.
#include "report/output/codec/deflate.h"
#include "report/output/pages/page_format.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <string>
#include <utility>

namespace report::output {
namespace {

// A bounded little-endian cursor: each read checks what is left and fails without moving.
class Cursor {
public:
    // The cursor only views the bytes, so whatever holds them must outlive it and every cursor
    // made from it. Reading starts at offset 0.
    explicit Cursor(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

    // This never wraps below zero, because pos_ only moves forward by amounts that were first
    // checked against Left().
    [[nodiscard]] std::size_t Left() const { return bytes_.size() - pos_; }
    [[nodiscard]] std::size_t Pos() const { return pos_; }
    bool U16(std::uint16_t& v) { return Get(2, v); }
    bool U32(std::uint32_t& v) { return Get(4, v); }
    // The four bytes are read as unsigned and then converted, so 0xFFFFFFFF comes back as -1.
    // Callers range-check the result where it matters.
    bool I32(int& v)
    {
        std::uint32_t u = 0;
        if (!Get(4, u))
            return false;
        v = static_cast<int>(u);
        return true;
    }
    // When n is more than what is left, out and the position both stay as they were.
    bool Bytes(std::size_t n, std::string& out)
    {
        if (n > Left())
            return false;
        out.assign(reinterpret_cast<const char*>(bytes_.data() + pos_), n);
        pos_ += n;
        return true;
    }
    // The next n bytes as a cursor of their own.
    bool Sub(std::size_t n, Cursor& out)
    {
        if (n > Left())
            return false;
        out = Cursor(bytes_.subspan(pos_, n));
        pos_ += n;
        return true;
    }
    // Returns what is left without moving, which lets a caller keep a view of trailing bytes such
    // as inline pixels.
    [[nodiscard]] std::span<const std::uint8_t> Rest() const { return bytes_.subspan(pos_); }

private:
    // Bytes are assembled low byte first, so the bytes 0x34 0x12 give 0x1234. The length check
    // comes before any change, so a failed read leaves both v and pos_ untouched.
    bool Get(int n, std::uint32_t& v)
    {
        if (static_cast<std::size_t>(n) > Left())
            return false;
        v = 0;
        for (int i = 0; i < n; ++i)
            v |= static_cast<std::uint32_t>(bytes_[pos_ + static_cast<std::size_t>(i)]) << (8 * i);
        pos_ += static_cast<std::size_t>(n);
        return true;
    }
    // This goes through the 32-bit read and narrows the result. With n of 2 no high bits are set,
    // so nothing is lost.
    bool Get(int n, std::uint16_t& v)
    {
        std::uint32_t u = 0;
        if (!Get(n, u))
            return false;
        v = static_cast<std::uint16_t>(u);
        return true;
    }

    std::span<const std::uint8_t> bytes_;
    std::size_t pos_ = 0;
};

// Why a page that has cost `work` so far is refused; empty while it is within the bounds.
std::string OverBounds(const PageWork& work)
{
    // The reason is prefixed so that it reads on from "Record at byte N (tag T) " in ReadPage's
    // message.
    const std::string over = PageWorkOver(work);
    return over.empty() ? over : "makes a page that " + over;
}

// Both ends of the range are accepted. The argument is a long long, so an int passed in is widened
// before it is compared.
bool InRange(long long v) { return v >= -kCoordinateLimit && v <= kCoordinateLimit; }

// Only the low 24 bits are kept and the top byte is forced to 0xFF. For example, 0x12FF0000
// becomes 0xFFFF0000, so alpha is always opaque whatever the file holds.
QRgb ColorOf(std::uint32_t v) { return 0xFF000000u | (v & 0xFFFFFFu); }

std::string SizeText(std::uint32_t width, std::uint32_t height)
{
    return std::to_string(width) + " x " + std::to_string(height);
}

std::string Mib(std::uint64_t bytes)
{
    constexpr std::uint64_t kMib = 1024 * 1024;
    // The result is rounded up, so 1 byte shows as "1 MiB" and 1048577 bytes show as "2 MiB".
    return std::to_string((bytes + kMib - 1) / kMib) + " MiB";
}

// A PictureData record: its fields and bytes as the page holds them, made a picture when a
// record first draws it.
struct StoredData {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    PictureCoding coding = PictureCoding::Raw;
    // Points into the page's own bytes, so it is only valid while those bytes are.
    std::span<const std::uint8_t> data;
    // Stays empty until a PictureUse first draws this record. Later uses copy this value instead
    // of building it again.
    std::optional<PagePicture> picture;
};

// What the records of one page share while it is read.
struct PageState {
    Page& page;
    // Set from the header. PictureData and PictureUse records are only read when this is 2 or
    // more.
    std::uint16_t major;
    const PictureBudget& budget;
    std::vector<StoredData> pictures;     // PictureData records so far, by number
    // Kept so that Raw can turn a pointer into the pixels back into an offset from the page's
    // first byte.
    std::span<const std::uint8_t> whole;  // the page

    // Raw pixels of `rows` (rows of 4 x width bytes `stride` apart) read again from where the
    // page is kept when there is such a place, copied otherwise.
    PagePicture Raw(std::uint32_t width, std::uint32_t height, std::span<const std::uint8_t> rows, std::uint64_t stride)
    {
        // With a source, only the offset of the rows and the stride are recorded, and no pixel is
        // copied here; copiedBytes is not raised on this path.
        if (budget.source) {
            const auto offset = static_cast<std::uint64_t>(rows.data() - whole.data());
            return PagePicture::InPage(width, height, offset, stride, budget.source, budget.memory);
        }
        // Each pixel takes 4 bytes. Here width is widened before it is multiplied.
        const std::size_t rowBytes = std::size_t{width} * 4;
        page.copiedBytes += rowBytes * height;
        // Rows that lie back to back are taken as one block of rowBytes * height bytes.
        if (stride == rowBytes)
            return PagePicture::Stored(width, height, PictureCoding::Raw, rows.first(rowBytes * height), budget.memory);
        // Padding between rows is dropped. For example, with width 3 and stride 16, rowBytes is
        // 12, and 4 bytes after each row are skipped.
        std::vector<std::uint8_t> packed(rowBytes * height);
        for (std::uint32_t y = 0; y < height; ++y)
            std::memcpy(packed.data() + rowBytes * y, rows.data() + stride * y, rowBytes);
        return PagePicture::Stored(width, height, PictureCoding::Raw, packed, budget.memory);
    }

    // Counts a picture drawn for the first time against the page's budget; an error text
    // when it would pass it.
    std::string Charge(std::uint64_t bytes)
    {
        // The room left is computed as pageBytes minus what is already charged, rather than by
        // adding bytes to the total, so the sum cannot overflow. The min keeps that subtraction
        // from wrapping. For example, with a 64 MiB budget, 60 MiB charged and 8 MiB asked, 8 MiB
        // is more than the 4 MiB left, so the message reports 68 MiB.
        if (bytes > budget.pageBytes - std::min(page.pictureBytes, budget.pageBytes))
            return "draws pictures of " + Mib(page.pictureBytes + bytes) + " decoded, more than the " +
                   Mib(budget.pageBytes) + " a page may hold";
        page.pictureBytes += bytes;
        return {};
    }
};

// Reads the fields of one record; returns an error text, empty when the record is good.
class RecordReader {
public:
    // A new reader is made for each record with its own payload cursor. PageState carries
    // everything that has to persist from one record to the next.
    RecordReader(Cursor payload, PageState& state) : c_(payload), page_(state.page), state_(state) {}

    // The switch picks the reader for the tag. Bytes after the fields that a record's reader takes
    // are not looked at, so a longer payload is accepted.
    std::string Read(std::uint16_t tag)
    {
        namespace pr = page_record;
        switch (static_cast<PageTag>(tag)) {
        case PageTag::Pen:
            return ReadPen();
        case PageTag::Brush:
            return ReadBrush();
        case PageTag::Font:
            return ReadFont();
        case PageTag::Text:
            return ReadText();
        case PageTag::Fill:
            return ReadRectRecord<pr::Fill>();
        case PageTag::Rectangle:
            return ReadRectRecord<pr::Rectangle>();
        case PageTag::Ellipse:
            return ReadRectRecord<pr::Ellipse>();
        case PageTag::Clip:
            return ReadRectRecord<pr::Clip>();
        case PageTag::RoundRect:
            return ReadRoundRect();
        case PageTag::Line:
            return ReadLine();
        case PageTag::Picture:
            return ReadPicture();
        case PageTag::NoClip:
            page_.records.emplace_back(pr::NoClip{});
            return {};
        case PageTag::PictureData:
            // For a major version below 2 these tags are skipped in the same way as unknown tags.
            return state_.major >= 2 ? ReadPictureData() : std::string();
        case PageTag::PictureUse:
            return state_.major >= 2 ? ReadPictureUse() : std::string();
        }
        return {};  // a tag of a later minor version: skipped
    }

private:
    static std::string Short() { return "is shorter than its fields"; }
    static std::string Beyond() { return "has a coordinate beyond 16777216 pixels"; }

    // Counts a use of a picture in the page's work; an error text when that takes the page
    // past its bounds.
    std::string Draws(std::uint64_t width, std::uint64_t height, const QRect& rect)
    {
        page_.work.pictureArea +=
            PictureUseArea(width, height, rect, page_.header.pixelWidth, page_.header.pixelHeight);
        return OverBounds(page_.work);
    }

    bool Rect(QRect& rect, std::string& error)
    {
        int l = 0, t = 0, r = 0, b = 0;
        // All four edges are read before any range check, so a short payload always reports
        // Short() rather than Beyond().
        if (!c_.I32(l) || !c_.I32(t) || !c_.I32(r) || !c_.I32(b)) {
            error = Short();
            return false;
        }
        if (!InRange(l) || !InRange(t) || !InRange(r) || !InRange(b)) {
            error = Beyond();
            return false;
        }
        rect = GdiRect(l, t, r, b);
        return true;
    }

    // Serves every record type that consists only of a rect field, which is all that T needs to
    // have.
    template <typename T>
    std::string ReadRectRecord()
    {
        T record;
        std::string error;
        if (!Rect(record.rect, error))
            return error;
        page_.records.emplace_back(std::move(record));
        return {};
    }

    std::string ReadPen()
    {
        std::uint32_t color = 0;
        std::uint16_t style = 0;
        int width = 0;
        // The payload holds color, style and width, which makes 10 bytes in all.
        if (!c_.U32(color) || !c_.U16(style) || !c_.I32(width))
            return Short();
        // The style is checked before the cast, so the PenStyle stored always names a value below
        // kPenStyleCount.
        if (style >= kPenStyleCount)
            return "has an unknown pen style " + std::to_string(style);
        if (!InRange(width))
            return Beyond();
        page_.records.emplace_back(page_record::SetPen{{ColorOf(color), static_cast<PenStyle>(style), width}});
        return {};
    }

    std::string ReadBrush()
    {
        std::uint32_t color = 0;
        std::uint16_t style = 0;
        if (!c_.U32(color) || !c_.U16(style))
            return Short();
        if (style >= kBrushStyleCount)
            return "has an unknown brush style " + std::to_string(style);
        page_.records.emplace_back(page_record::SetBrush{{ColorOf(color), static_cast<BrushStyle>(style)}});
        return {};
    }

    std::string ReadFont()
    {
        FontSpec f;
        std::uint32_t color = 0;
        std::uint16_t styles = 0, charset = 0, faceLength = 0;
        // The fixed fields take 18 bytes, and faceLength bytes of face name follow them.
        if (!c_.I32(f.points) || !c_.I32(f.orientation) || !c_.U32(color) || !c_.U16(styles) || !c_.U16(charset) ||
            !c_.U16(faceLength))
            return Short();
        if (!InRange(f.points))
            return "has a font size beyond 16777216 points";
        if (!c_.Bytes(faceLength, f.face))
            return "has a face name that runs past the record";
        f.color = ColorOf(color);
        // The style bits are 1 for bold, 2 for italic, 4 for underline and 8 for strike-out. Any
        // other bit is ignored.
        f.bold = (styles & 1) != 0;
        f.italic = (styles & 2) != 0;
        f.underline = (styles & 4) != 0;
        f.strikeOut = (styles & 8) != 0;
        f.charset = charset;
        page_.records.emplace_back(page_record::SetFont{std::move(f)});
        return {};
    }

    std::string ReadText()
    {
        page_record::Text t;
        std::uint16_t align = 0, background = 0;
        std::uint32_t color = 0, count = 0;
        // The fixed part is 20 bytes, followed by count bytes of text.
        if (!c_.I32(t.x) || !c_.I32(t.y) || !c_.U16(align) || !c_.U16(background) || !c_.U32(color) || !c_.U32(count))
            return Short();
        if (!InRange(t.x) || !InRange(t.y))
            return Beyond();
        // The low two bits give the horizontal alignment, and the value 3 is refused. Bit 0x100
        // separately sets right-to-left.
        if ((align & 3) == 3)
            return "has an unknown text alignment";
        // 0 means no background and 1 means a background filled with the color.
        if (background > 1)
            return "has an unknown background mode";
        if (!c_.Bytes(count, t.bytes))
            return "has a text count that runs past the record";
        // Text bytes add to the page's work, and ReadPage tests that against the bounds after this
        // record.
        page_.work.textBytes += count;
        t.align.horizontal = static_cast<HorizontalAlign>(align & 3);
        t.align.rightToLeft = (align & 0x100) != 0;
        t.background = {background == 1, ColorOf(color)};
        page_.records.emplace_back(std::move(t));
        return {};
    }

    std::string ReadRoundRect()
    {
        page_record::RoundRect r;
        std::string error;
        // The rectangle comes first, and the two corner sizes follow it.
        if (!Rect(r.rect, error))
            return error;
        if (!c_.I32(r.cornerWidth) || !c_.I32(r.cornerHeight))
            return Short();
        if (!InRange(r.cornerWidth) || !InRange(r.cornerHeight))
            return Beyond();
        page_.records.emplace_back(r);
        return {};
    }

    std::string ReadLine()
    {
        page_record::Line l;
        if (!c_.I32(l.x0) || !c_.I32(l.y0) || !c_.I32(l.x1) || !c_.I32(l.y1))
            return Short();
        if (!InRange(l.x0) || !InRange(l.y0) || !InRange(l.x1) || !InRange(l.y1))
            return Beyond();
        page_.records.emplace_back(l);
        return {};
    }

    std::string ReadPicture()
    {
        page_record::Picture p;
        std::string error;
        if (!Rect(p.rect, error))
            return error;
        // The pixels come inline, straight after these three fields, and the stride is counted in
        // bytes.
        std::uint32_t width = 0, height = 0, stride = 0;
        if (!c_.U32(width) || !c_.U32(height) || !c_.U32(stride))
            return Short();
        if (width > kMaxPictureSide || height > kMaxPictureSide)
            return "has a picture larger than 16384 pixels a side";
        const std::uint64_t rowBytes = std::uint64_t{width} * 4;
        // The stride check is only made when there are rows, so a picture of height 0 passes with
        // any stride.
        if (height > 0 && stride < rowBytes)
            return "has a picture row stride shorter than its width";
        // The last row needs only its pixels, not the whole stride.
        const std::uint64_t needed = height == 0 ? 0 : std::uint64_t{stride} * (height - 1) + rowBytes;
        if (needed > c_.Left())
            return "has picture pixels that run past the record";
        // The budget is charged with the decoded size, rowBytes * height, whatever the stride is.
        // This happens before the area is counted or any pixel is touched.
        if (std::string over = state_.Charge(rowBytes * height); !over.empty())
            return over;
        if (std::string over = Draws(width, height, p.rect); !over.empty())
            return over;
        // Decoded when first drawn and counted in the document's memory, as stored pictures are.
        if (width > 0 && height > 0)
            p.picture = state_.Raw(width, height, c_.Rest(), stride);
        page_.records.emplace_back(std::move(p));
        return {};
    }

    std::string ReadPictureData()
    {
        std::uint32_t width = 0, height = 0, count = 0;
        std::uint16_t coding = 0;
        // The fixed fields are 14 bytes, followed by count bytes of pixel data.
        if (!c_.U32(width) || !c_.U32(height) || !c_.U16(coding) || !c_.U32(count))
            return Short();
        if (width > kMaxPictureSide || height > kMaxPictureSide)
            return "has a picture larger than 16384 pixels a side";
        if (coding != static_cast<std::uint16_t>(PictureCoding::Raw) &&
            coding != static_cast<std::uint16_t>(PictureCoding::Deflated))
            return "has an unknown picture coding " + std::to_string(coding);
        // This is an empty placeholder, which Sub replaces with the record's data bytes.
        Cursor data(std::span<const std::uint8_t>{});
        if (!c_.Sub(count, data))
            return "has picture pixels that run past the record";
        const bool deflated = coding == static_cast<std::uint16_t>(PictureCoding::Deflated);
        const std::uint64_t plain = std::uint64_t{width} * height * 4;
        // Raw data must match exactly, so a 2 x 2 picture needs 16 bytes.
        if (!deflated && count != plain)
            return "has " + std::to_string(count) + " bytes of pixels for a " + SizeText(width, height) + " picture";
        // A few bytes cannot claim a huge picture.
        if (deflated && plain > MostInflatedSize(count))
            return "has compressed pixels that do not decode to a " + SizeText(width, height) + " picture";
        // Nothing is decoded or charged here. That waits until the first PictureUse of this
        // number.
        state_.pictures.push_back({width, height, static_cast<PictureCoding>(coding), data.Rest(), std::nullopt});
        return {};
    }

    std::string ReadPictureUse()
    {
        page_record::Picture p;
        std::string error;
        if (!Rect(p.rect, error))
            return error;
        std::uint32_t number = 0;
        if (!c_.U32(number))
            return Short();
        // Numbers count PictureData records from 0, in the order they appeared earlier in this
        // page. A forward reference is therefore refused.
        if (number >= state_.pictures.size())
            return "refers to picture " + std::to_string(number) + ", which the page does not hold before it";
        StoredData& stored = state_.pictures[number];
        if (std::string over = Draws(stored.width, stored.height, p.rect); !over.empty())
            return over;
        // Only the first use charges the budget and builds the picture. Later uses take the stored
        // value as it is.
        if (!stored.picture) {
            // Checked from the sizes before any memory is taken; decoded when drawn.
            if (std::string over = state_.Charge(std::uint64_t{stored.width} * stored.height * 4); !over.empty())
                return over;
            stored.picture = stored.coding == PictureCoding::Raw
                                 ? state_.Raw(stored.width, stored.height, stored.data, std::uint64_t{stored.width} * 4)
                                 : Compressed(stored);
        }
        // Each use gets a copy of the same PagePicture value.
        p.picture = *stored.picture;
        page_.records.emplace_back(std::move(p));
        return {};
    }

    PagePicture Compressed(const StoredData& stored)
    {
        // The compressed bytes are counted as copied at their stored size, not at their decoded
        // size.
        page_.copiedBytes += stored.data.size();
        return PagePicture::Stored(stored.width, stored.height, stored.coding, stored.data, state_.budget.memory);
    }

    Cursor c_;
    Page& page_;
    PageState& state_;
};

std::string ReadHeader(Cursor& c, std::size_t size, PageHeader& h, std::uint16_t& headerSize, std::uint16_t& major)
{
    // The magic is read first, so bytes from another format get the "Not a page" message rather
    // than a size error.
    std::string magic;
    std::uint16_t minor = 0, flags = 0, dpiX = 0, dpiY = 0;
    std::uint32_t length = 0;
    if (!c.Bytes(4, magic) || magic != "KVPG")
        return "Not a page: the bytes do not start with KVPG";
    // The fixed header is 36 bytes. The minor version and the flags are read but not checked.
    if (!c.U16(major) || !c.U16(minor) || !c.U16(headerSize) || !c.U16(flags) || !c.U32(length) ||
        !c.I32(h.widthTenths) || !c.I32(h.lengthTenths) || !c.U16(dpiX) || !c.U16(dpiY) || !c.I32(h.pixelWidth) ||
        !c.I32(h.pixelHeight))
        return "Page header is cut short";
    if (major < kPageOldestMajorVersion || major > kPageMajorVersion)
        return "Page format version " + std::to_string(major) + " is not supported";
    // The declared length must equal the buffer size exactly, so truncated or padded buffers are
    // refused.
    if (length != size)
        return "Page length " + std::to_string(length) + " does not match the " + std::to_string(size) + " bytes given";
    // Records start at headerSize, so header bytes beyond the fields read here are skipped. The
    // upper limit keeps that start inside the buffer.
    if (headerSize < kPageHeaderSize || headerSize > size)
        return "Page header size " + std::to_string(headerSize) + " is wrong";
    if (dpiX == 0 || dpiY == 0)
        return "Page resolution is zero";
    if (h.pixelWidth <= 0 || h.pixelHeight <= 0 || h.pixelWidth > kCoordinateLimit || h.pixelHeight > kCoordinateLimit)
        return "Page pixel size is out of range";
    if (!InRange(h.widthTenths) || !InRange(h.lengthTenths))
        return "Page size is out of range";
    h.dpiX = dpiX;
    h.dpiY = dpiY;
    return {};
}

}  // namespace

ReadPageResult ReadPage(std::span<const std::uint8_t> bytes, const PictureBudget& budget)
{
    ReadPageResult result;
    Page page;
    Cursor c(bytes);
    std::uint16_t headerSize = 0;
    std::uint16_t major = 0;
    // After any error, result.page stays empty, and only error is set.
    result.error = ReadHeader(c, bytes.size(), page.header, headerSize, major);
    if (!result.error.empty())
        return result;
    // The whole page size is counted and tested before any record is read.
    page.work.plainBytes = bytes.size();
    if (const std::string over = PageWorkOver(page.work); !over.empty()) {
        result.error = "Page " + over;
        return result;
    }
    // State holds a reference to page. The page is only moved out after the loop, when no record
    // reader refers to it any more.
    PageState state{page, major, budget, {}, bytes};
    Cursor records(bytes.subspan(headerSize));
    while (records.Left() > 0) {
        // This is the absolute byte offset of the record's tag within the page, which makes the
        // error messages point into the whole buffer.
        const std::size_t offset = headerSize + records.Pos();
        std::uint16_t tag = 0;
        std::uint32_t length = 0;
        Cursor payload(std::span<const std::uint8_t>{});
        // Each record is a u16 tag, a u32 length and then length bytes of payload. Sub makes sure
        // the payload fits, so a record reader cannot read into the next record.
        if (!records.U16(tag) || !records.U32(length) || !records.Sub(length, payload)) {
            result.error = "Record at byte " + std::to_string(offset) + " runs past the page";
            return result;
        }
        // The record count is raised before reading, so the OverBounds test below includes this
        // record.
        ++page.work.records;
        std::string error = RecordReader(payload, state).Read(tag);
        // The work is only tested when the record itself was good, so its own error message takes
        // precedence.
        if (error.empty())
            error = OverBounds(page.work);
        if (!error.empty()) {
            result.error = "Record at byte " + std::to_string(offset) + " (tag " + std::to_string(tag) + ") " + error;
            return result;
        }
    }
    result.page = std::move(page);
    return result;
}

ReadPageResult ReadPage(const QByteArray& bytes, const PictureBudget& budget)
{
    // This views the array's bytes without copying them, then reads as the span overload does.
    return ReadPage(std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(bytes.constData()),
                                                  static_cast<std::size_t>(bytes.size())),
                    budget);
}

}  // namespace report::output
