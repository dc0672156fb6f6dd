#include "tests/support/hostile_documents.h"

#include "report/output/codec/lzw.h"
#include "report/output/pages/page_list.h"

#include <QBuffer>
#include <QTransform>

#include <zlib.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>

namespace testsupport {
namespace {

using report::output::FontSpec;
using report::output::Page;
using report::output::PageRecorder;

// A small linear congruential generator: the same fixtures on every run.
class Numbers {
public:
    explicit Numbers(std::uint32_t seed) : state_(seed) {}
    int Below(int limit)
    {
        state_ = state_ * 1664525u + 1013904223u;
        return static_cast<int>((state_ >> 8) % static_cast<std::uint32_t>(limit));
    }

private:
    std::uint32_t state_;
};

PageRecorder A4Recorder() { return PageRecorder(report::output::PageHeaderFor(2100, 2970)); }

// Whether `box` (page pixels), turned by `degrees` about (x, y) as the canvas turns text there,
// covers any of the page.
bool TurnedBoxMeetsPage(const QRectF& box, int x, int y, double degrees)
{
    QTransform turn;
    turn.translate(x, y);
    turn.rotate(-degrees);
    turn.translate(-x, -y);
    return turn.mapRect(box).intersects(QRectF(0, 0, kPageWidth, kPageHeight));
}

std::string Hex(const std::string& bytes)
{
    static const char digits[] = "0123456789ABCDEF";
    std::string text;
    text.reserve(bytes.size() * 2);
    for (const char c : bytes) {
        text.push_back(digits[static_cast<unsigned char>(c) >> 4]);
        text.push_back(digits[static_cast<unsigned char>(c) & 15]);
    }
    return text;
}

QString OnePageXml(const QString& items)
{
    return QStringLiteral("<?xml version=\"1.0\"?>\n<QXDoc>\n"
                          "<Header Pagewidth=\"210\" Pageheight=\"297\" PaperName=\"A4\">\n"
                          "<Orientation>portrait</Orientation>\n</Header>\n<Page Number=\"1\">\n") +
           items + QStringLiteral("</Page>\n</QXDoc>\n");
}

}  // namespace

Page TurnedGiantTextsPage(int count)
{
    PageRecorder recorder = A4Recorder();
    FontSpec font;
    font.face = "Arial";
    font.points = 20000;  // beyond the largest pixel size at any zoom
    font.orientation = 450;
    recorder.SetFont(font);
    recorder.SetBackground(report::output::Background{false, qRgb(255, 255, 255)});
    Numbers numbers(48);
    for (int i = 0; i < count;) {
        const int x = numbers.Below(80000 + kPageWidth) - 40000;
        const int y = numbers.Below(80000 + kPageHeight) - 40000;
        // The glyph cell itself (about 16,000 by 18,000 pixels) stays off the page.
        if (TurnedBoxMeetsPage(QRectF(x, y, 20000, 20000), x, y, 45))
            continue;
        recorder.TextOut(x, y, "W");
        ++i;
    }
    return recorder.GetPage();
}

Page TurnedGiantTextsOnPage(int count)
{
    PageRecorder recorder = A4Recorder();
    FontSpec font;
    font.face = "Arial";
    font.points = 20000;
    font.orientation = 450;
    recorder.SetFont(font);
    recorder.SetBackground(report::output::Background{false, qRgb(255, 255, 255)});
    Numbers numbers(49);
    for (int i = 0; i < count; ++i) {
        // Just above the page's middle, so the letter's strokes cross it.
        recorder.TextOut(numbers.Below(kPageWidth), -9000 + numbers.Below(2000), "W");
    }
    return recorder.GetPage();
}

Page FontSizesPage(int count, bool onPage)
{
    PageRecorder recorder = A4Recorder();
    recorder.SetBackground(report::output::Background{false, qRgb(255, 255, 255)});
    FontSpec font;
    font.face = "Arial";
    for (int i = 0; i < count; ++i) {
        font.points = 1 + i;
        recorder.SetFont(font);
        if (onPage)
            recorder.TextOut(i * 37 % kPageWidth, i * 53 % kPageHeight, "A");
        else
            recorder.TextOut(i * 37 % kPageWidth, 500000 + 10 * i, "A");
    }
    return recorder.GetPage();
}

Page FaceNamesPage(int count, bool onPage)
{
    PageRecorder recorder = A4Recorder();
    recorder.SetBackground(report::output::Background{false, qRgb(255, 255, 255)});
    FontSpec font;
    font.points = 8;
    for (int i = 0; i < count; ++i) {
        font.face = "Kr\xF3j nieznany " + std::to_string(i);
        recorder.SetFont(font);
        if (onPage)
            recorder.TextOut(i * 37 % kPageWidth, i * 53 % kPageHeight, "Aa");
        else
            recorder.TextOut(i * 37 % kPageWidth, 500000 + 10 * i, "Aa");
    }
    return recorder.GetPage();
}

Page OrdinaryPage()
{
    PageRecorder recorder = A4Recorder();
    recorder.Rectangle(report::output::GdiRect(10, 10, 784, 1113));
    FontSpec font;
    font.face = "Arial";
    for (int line = 0; line < 130; ++line) {
        font.bold = line % 10 == 0;
        recorder.SetFont(font);
        recorder.TextOut(20, 20 + 8 * line, "2024-03-11 06:14 jazda 04:32 " + std::to_string(line));
    }
    return recorder.GetPage();
}

bool WriteReportFile(const Page& page, const std::filesystem::path& file)
{
    return WriteReportFile(report::output::EncodePage(page), file);
}

bool WriteReportFile(std::span<const std::uint8_t> page, const std::filesystem::path& file, bool compressed)
{
    report::output::TRpPageList list;
    list.SetStream(std::make_unique<report::output::TRpStream>());
    list.SetCompressed(compressed);
    const std::string_view data(reinterpret_cast<const char*>(page.data()), page.size());
    return list.AddRecordedPage(data) && list.WriteHeader() && list.SaveToFile(file).ok();
}

namespace {

// `size` bytes of the pixel `argb` again and again (little-endian) as one zlib stream, coded
// piece by piece.
std::vector<std::uint8_t> CodeRepeated(std::uint32_t argb, std::uint64_t size)
{
    z_stream z{};
    if (deflateInit(&z, Z_BEST_COMPRESSION) != Z_OK)
        throw std::runtime_error("deflateInit");
    std::vector<std::uint8_t> zeros(1 << 20);
    for (std::size_t at = 0; at < zeros.size(); ++at)
        zeros[at] = static_cast<std::uint8_t>(argb >> (8 * (at % 4)));
    std::vector<std::uint8_t> out;
    std::vector<std::uint8_t> chunk(1 << 16);
    int status = Z_OK;
    while (status != Z_STREAM_END) {
        const auto take = static_cast<uInt>(std::min<std::uint64_t>(size, zeros.size()));
        size -= take;
        z.next_in = zeros.data();
        z.avail_in = take;
        const int flush = size == 0 ? Z_FINISH : Z_NO_FLUSH;
        do {
            z.next_out = chunk.data();
            z.avail_out = static_cast<uInt>(chunk.size());
            status = deflate(&z, flush);
            out.insert(out.end(), chunk.begin(), chunk.end() - z.avail_out);
        } while (z.avail_out == 0);
        if (flush == Z_NO_FLUSH && status != Z_OK)
            break;
    }
    deflateEnd(&z);
    if (status != Z_STREAM_END)
        throw std::runtime_error("deflate");
    return out;
}

// The same, coded once for each size a process asks for: a gigabyte takes seconds.
const std::vector<std::uint8_t>& DeflatedZeros(std::uint64_t size)
{
    static std::map<std::uint64_t, std::vector<std::uint8_t>> coded;
    auto found = coded.find(size);
    if (found == coded.end())
        found = coded.emplace(size, CodeRepeated(0, size)).first;
    return found->second;
}

void Put(std::vector<std::uint8_t>& bytes, std::uint32_t value, int count)
{
    for (int i = 0; i < count; ++i)
        bytes.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

// A picture's pixels stored once, `side` x `side`, as `coding` keeps them.
void PutPictureData(std::vector<std::uint8_t>& page, std::uint32_t side, report::output::PictureCoding coding,
                    const std::vector<std::uint8_t>& data)
{
    Put(page, static_cast<std::uint32_t>(report::output::PageTag::PictureData), 2);
    Put(page, static_cast<std::uint32_t>(14 + data.size()), 4);
    Put(page, side, 4);
    Put(page, side, 4);
    Put(page, static_cast<std::uint32_t>(coding), 2);
    Put(page, static_cast<std::uint32_t>(data.size()), 4);
    page.insert(page.end(), data.begin(), data.end());
}

// Stored picture `index` drawn into left, top, right, bottom.
void PutPictureUse(std::vector<std::uint8_t>& page, const std::array<int, 4>& edges, std::uint32_t index)
{
    Put(page, static_cast<std::uint32_t>(report::output::PageTag::PictureUse), 2);
    Put(page, 20, 4);
    for (const int edge : edges)
        Put(page, static_cast<std::uint32_t>(edge), 4);
    Put(page, index, 4);
}

// The page's length in its header, once every record is written.
void SetPageLength(std::vector<std::uint8_t>& page)
{
    const auto length = static_cast<std::uint32_t>(page.size());
    for (int i = 0; i < 4; ++i)
        page[12 + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(length >> (8 * i));
}

}  // namespace

std::vector<std::uint8_t> PictureBombPage(int side, int count)
{
    std::vector<std::uint8_t> page = report::output::EncodePage(Page{report::output::PageHeaderFor(2100, 2970), {}});
    const auto w = static_cast<std::uint32_t>(side);
    const std::vector<std::uint8_t>& zeros = DeflatedZeros(std::uint64_t{w} * w * 4);
    for (int i = 0; i < count; ++i)
        PutPictureData(page, w, report::output::PictureCoding::Deflated, zeros);
    for (int i = 0; i < count; ++i)
        PutPictureUse(page, {0, 0, kPageWidth, kPageHeight}, static_cast<std::uint32_t>(i));
    SetPageLength(page);
    return page;
}

std::vector<std::uint8_t> ColourPicturePage(std::uint32_t argb, int side, PictureKind kind, bool damaged)
{
    using report::output::PageTag;
    const bool first = kind == PictureKind::FirstVersion;
    std::vector<std::uint8_t> page = report::output::EncodePage(Page{report::output::PageHeaderFor(2100, 2970), {}});
    if (first)
        page[4] = 1;  // the major version
    const auto w = static_cast<std::uint32_t>(side);
    const std::uint64_t plain = std::uint64_t{w} * w * 4;
    // 5 mm of white around the picture.
    const std::array<int, 4> edges = {19, 19, kPageWidth - 19, kPageHeight - 19};
    if (first) {
        Put(page, static_cast<std::uint32_t>(PageTag::Picture), 2);
        Put(page, static_cast<std::uint32_t>(28 + plain), 4);
        for (const int edge : edges)
            Put(page, static_cast<std::uint32_t>(edge), 4);
        Put(page, w, 4);
        Put(page, w, 4);
        Put(page, w * 4, 4);
        for (std::uint64_t i = 0; i < plain / 4; ++i)
            Put(page, argb, 4);
    } else {
        const bool raw = kind == PictureKind::Raw;
        std::vector<std::uint8_t> data;
        if (raw) {
            for (std::uint64_t i = 0; i < plain / 4; ++i)
                Put(data, argb, 4);
        } else {
            data = CodeRepeated(argb, damaged ? plain - 4 : plain);
        }
        PutPictureData(page, w, raw ? report::output::PictureCoding::Raw : report::output::PictureCoding::Deflated,
                       data);
        PutPictureUse(page, edges, 0);
    }
    SetPageLength(page);
    return page;
}

std::vector<std::uint8_t> ColourPicturesPage(std::span<const std::uint32_t> colours, int side, int damaged)
{
    std::vector<std::uint8_t> page = report::output::EncodePage(Page{report::output::PageHeaderFor(2100, 2970), {}});
    const auto w = static_cast<std::uint32_t>(side);
    const std::uint64_t plain = std::uint64_t{w} * w * 4;
    for (std::size_t i = 0; i < colours.size(); ++i) {
        PutPictureData(page, w, report::output::PictureCoding::Deflated,
                       CodeRepeated(colours[i], static_cast<int>(i) < damaged ? plain - 4 : plain));
    }
    const int count = static_cast<int>(colours.size());
    const int across = kPageWidth - 2 * 19;
    for (int i = 0; i < count; ++i)
        PutPictureUse(page, {19 + across * i / count, 19, 19 + across * (i + 1) / count, kPageHeight - 19},
                      static_cast<std::uint32_t>(i));
    SetPageLength(page);
    return page;
}

bool WriteReportFile(const std::vector<std::vector<std::uint8_t>>& pages, const std::filesystem::path& file,
                     bool compressed)
{
    report::output::TRpPageList list;
    list.SetStream(std::make_unique<report::output::TRpStream>());
    list.SetCompressed(compressed);
    for (const std::vector<std::uint8_t>& page : pages) {
        if (!list.AddRecordedPage(std::string_view(reinterpret_cast<const char*>(page.data()), page.size())))
            return false;
    }
    return list.WriteHeader() && list.SaveToFile(file).ok();
}

QString TurnedGiantTextsXml(int count)
{
    QString items;
    Numbers numbers(50);
    for (int i = 0; i < count;) {
        // Millimetres; the page is 210 by 297.
        const int x = numbers.Below(20210) - 10000;
        const int y = numbers.Below(20297) - 10000;
        constexpr double kPixelsPerMm = 96 / 25.4;
        const int px = static_cast<int>(x * kPixelsPerMm);
        const int py = static_cast<int>(y * kPixelsPerMm);
        if (TurnedBoxMeetsPage(QRectF(px, py, 20000, 20000), px, py, 45))
            continue;
        items += QStringLiteral("<Item Type=\"text\" X=\"%1\" Y=\"%2\" Height=\"20000\" FR=\"450\">W</Item>\n")
                     .arg(x)
                     .arg(y);
        ++i;
    }
    return OnePageXml(items);
}

QString PngImagesXml(int count, int side)
{
    QString items;
    for (int i = 0; i < count; ++i) {
        QImage picture(side, side, QImage::Format_ARGB32);
        picture.fill(qRgb(40 + i, 90, 160));
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        picture.save(&buffer, "PNG");
        items += QStringLiteral("<Item Type=\"image\" X=\"%1\" Y=\"%2\">").arg(5 + i % 10 * 20).arg(5 + i / 10 * 20) +
                 QString::fromStdString(Hex(png.toStdString())) + QStringLiteral("</Item>\n");
    }
    return OnePageXml(items);
}

QImage PlainPicture(std::size_t bytes, int width)
{
    const int height = std::max<int>(1, static_cast<int>(bytes / (4u * static_cast<unsigned>(width))));
    QImage picture(width, height, QImage::Format_ARGB32);
    picture.fill(qRgb(40, 90, 160));
    return picture;
}

QString ImagesXml(int count, const QImage& picture)
{
    QByteArray bmp;
    QBuffer buffer(&bmp);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "BMP");
    std::string code;
    report::output::LZWEncode(bmp.toStdString(), code);
    const QString hex = QString::fromStdString(Hex(code));
    QString items;
    for (int i = 0; i < count; ++i) {
        // Bytes after the end code are no part of the picture, but make each item's data its own.
        items += QStringLiteral("<Item Type=\"image\" X=\"%1\" Y=\"%2\" Cmp=\"lzw\">")
                     .arg(5 + i % 10 * 20)
                     .arg(5 + i / 10 * 20) +
                 hex + QString::number(i, 16).rightJustified(8, QLatin1Char('0')) + QStringLiteral("</Item>\n");
    }
    return OnePageXml(items);
}

namespace {

// Builds a page's bytes record by record, for pages too large to build as records in memory.
class PageBytes {
public:
    PageBytes() : bytes_(report::output::EncodePage(Page{report::output::PageHeaderFor(2100, 2970), {}})) {}

    PageBytes& Record(report::output::PageTag tag, std::uint32_t length)
    {
        Put(bytes_, static_cast<std::uint32_t>(tag), 2);
        Put(bytes_, length, 4);
        return *this;
    }
    PageBytes& U16(std::uint32_t v) { return Put(bytes_, v, 2), *this; }
    PageBytes& U32(std::uint32_t v) { return Put(bytes_, v, 4), *this; }
    PageBytes& I32(int v) { return Put(bytes_, static_cast<std::uint32_t>(v), 4), *this; }
    PageBytes& Raw(std::span<const std::uint8_t> b) { return bytes_.insert(bytes_.end(), b.begin(), b.end()), *this; }
    PageBytes& Raw(std::string_view s)
    {
        return Raw(std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(s.data()), s.size()));
    }
    // Arial of 10 points, black.
    PageBytes& Font()
    {
        return Record(report::output::PageTag::Font, 23).I32(10).I32(0).U32(0).U16(0).U16(238).U16(5).Raw("Arial");
    }
    // A text of `letters` at (`x`, `y`), left-aligned and transparent.
    PageBytes& Text(int x, int y, std::string_view letters)
    {
        Record(report::output::PageTag::Text, static_cast<std::uint32_t>(20 + letters.size()));
        return I32(x).I32(y).U16(0).U16(0).U32(0).U32(static_cast<std::uint32_t>(letters.size())).Raw(letters);
    }
    std::vector<std::uint8_t> Done()
    {
        const auto length = static_cast<std::uint32_t>(bytes_.size());
        for (int i = 0; i < 4; ++i)
            bytes_[12 + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(length >> (8 * i));
        return std::move(bytes_);
    }

private:
    std::vector<std::uint8_t> bytes_;
};

}  // namespace

std::vector<std::uint8_t> UnknownRecordPage(std::uint64_t bytes)
{
    PageBytes page;
    page.Record(static_cast<report::output::PageTag>(999), static_cast<std::uint32_t>(bytes));
    std::vector<std::uint8_t> done = page.Done();
    done.resize(done.size() + bytes);
    const auto length = static_cast<std::uint32_t>(done.size());
    for (int i = 0; i < 4; ++i)
        done[12 + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(length >> (8 * i));
    return done;
}

std::vector<std::uint8_t> ClipRecordsPage(std::uint32_t count)
{
    PageBytes page;
    for (std::uint32_t i = 0; i < count; ++i) {
        const int at = static_cast<int>(i % 400);
        page.Record(report::output::PageTag::Clip, 16).I32(at).I32(at).I32(kPageWidth - at).I32(kPageHeight - at);
    }
    return page.Done();
}

std::vector<std::uint8_t> LongTextPage(std::uint32_t letters)
{
    std::string text(letters, ' ');
    constexpr std::string_view kWords = "Jazda 04:32, odpoczynek ";
    for (std::uint32_t i = 0; i < letters; ++i)
        text[i] = kWords[i % kWords.size()];
    return PageBytes().Font().Text(0, 100, text).Done();
}

std::vector<std::uint8_t> OneLetterTextsPage(std::uint32_t count)
{
    PageBytes page;
    page.Font();
    for (std::uint32_t i = 0; i < count; ++i) {
        const char letter = static_cast<char>('A' + i % 26);
        page.Text(static_cast<int>(i * 7 % kPageWidth), static_cast<int>(i / 97 % kPageHeight),
                  std::string_view(&letter, 1));
    }
    return page.Done();
}

std::vector<std::uint8_t> DiagonalLinesPage(std::uint32_t count)
{
    PageBytes page;
    for (std::uint32_t i = 0; i < count; ++i) {
        const int x = static_cast<int>(i * 7 % (kPageWidth + kPageHeight)) - kPageHeight;
        page.Record(report::output::PageTag::Line, 16).I32(x).I32(0).I32(x + kPageHeight).I32(kPageHeight);
    }
    return page.Done();
}

std::vector<std::uint8_t> RepeatedPicturePage(std::uint32_t side, std::uint32_t count)
{
    using report::output::PageTag;
    const std::vector<std::uint8_t>& zeros = DeflatedZeros(std::uint64_t{side} * side * 4);
    PageBytes page;
    page.Record(PageTag::PictureData, static_cast<std::uint32_t>(14 + zeros.size()))
        .U32(side)
        .U32(side)
        .U16(static_cast<std::uint32_t>(report::output::PictureCoding::Deflated))
        .U32(static_cast<std::uint32_t>(zeros.size()))
        .Raw(zeros);
    for (std::uint32_t i = 0; i < count; ++i)
        page.Record(PageTag::PictureUse, 20).I32(0).I32(0).I32(kPageWidth).I32(kPageHeight).U32(0);
    return page.Done();
}

QByteArray WithScansRepeated(QByteArray jpeg, int scans)
{
    const QByteArray sos("\xFF\xDA", 2);
    const qsizetype end = jpeg.lastIndexOf(QByteArray("\xFF\xD9", 2));
    QByteArray chosen;
    qsizetype previousEnd = -1;  // where the scan before ends
    for (qsizetype at = jpeg.indexOf(sos); at >= 0 && at < end; at = jpeg.indexOf(sos, at + 2)) {
        const auto length = static_cast<unsigned char>(jpeg[at + 2]) << 8 | static_cast<unsigned char>(jpeg[at + 3]);
        // Coded data run up to a marker that is neither a stuffed byte nor a restart.
        qsizetype dataEnd = at + 2 + length;
        while (dataEnd + 1 < jpeg.size() &&
               !(static_cast<unsigned char>(jpeg[dataEnd]) == 0xFF && jpeg[dataEnd + 1] != 0 &&
                 (static_cast<unsigned char>(jpeg[dataEnd + 1]) & 0xF8) != 0xD0))
            ++dataEnd;
        const auto components = static_cast<unsigned char>(jpeg[at + 4]);
        const auto first = static_cast<unsigned char>(jpeg[at + 5 + 2 * components]);
        const auto approximation = static_cast<unsigned char>(jpeg[at + 7 + 2 * components]);
        if (previousEnd > 0 && first > 0 && approximation >> 4 == 0 &&
            (chosen.isEmpty() || dataEnd - previousEnd < chosen.size()))
            chosen = jpeg.mid(previousEnd, dataEnd - previousEnd);
        previousEnd = dataEnd;
    }
    for (auto have = jpeg.count(sos); !chosen.isEmpty() && have < scans; ++have)
        jpeg.insert(end, chosen);
    return jpeg;
}

}  // namespace testsupport
