// Damaged pages: every one is either read or refused with a reason, and every page read can
// be replayed onto each back end.
#include "report/output/canvas/painter_canvas.h"
#include "report/output/canvas/trace_canvas.h"
#include "report/output/codec/deflate.h"
#include "report/output/pages/page_format.h"
#include "tests/report/output/canvas/canvas_test_support.h"
#include "tests/report/output/pages/page_fixtures.h"

#include <QPainter>

#include <gtest/gtest.h>

#include <climits>
#include <optional>
#include <random>

namespace report::output {
namespace {

using Bytes = std::vector<std::uint8_t>;
using testing::PageBuilder;

// Reads `bytes`; a page read is replayed onto a trace, a small image and a recorder, and the
// recorder's page must read back. Returns whether the page was read.
bool ReadAndReplay(const Bytes& bytes)
{
    // ReadPage gives either a page or a reason: a refused page must carry a non-empty error and a
    // page that was read must carry none.
    const ReadPageResult r = ReadPage(bytes);
    if (!r.page) {
        EXPECT_FALSE(r.error.empty());
        return false;
    }
    EXPECT_TRUE(r.error.empty());
    TraceCanvas trace;
    // Replaying onto a trace that covers the page's own pixel size must leave at least one traced
    // line, even for a page with no records.
    ReplayPage(*r.page, trace, QRect(0, 0, r.page->header.pixelWidth, r.page->header.pixelHeight));
    EXPECT_FALSE(trace.Lines().empty());
    // The painter target below starts at (-3, 2) and reaches past this 48 x 48 image, so the
    // replay also draws partly outside it.
    QImage image = test::WhiteImage(48, 48);
    {
        // The painter lives only inside this block, so its painting ends while the image still
        // exists.
        QPainter painter(&image);
        PainterCanvas canvas(painter, 96);
        ReplayPage(*r.page, canvas, QRect(-3, 2, 50, 40));
    }
    // Re-recording the page under the same header and reading the result back checks that every
    // page the reader accepts can be written again.
    PageRecorder copy(r.page->header);
    ReplayPage(*r.page, copy, QRect(0, 0, r.page->header.pixelWidth, r.page->header.pixelHeight));
    const ReadPageResult again = ReadPage(copy.Bytes());
    EXPECT_TRUE(again.page.has_value()) << again.error;
    return true;
}

Bytes EveryCallPage()
{
    // Records the shared set of drawing calls from test::DrawEveryCall, so truncation is also
    // tried on a larger page than the compact ones.
    PageRecorder recorder({529, 529, 96, 96, 200, 200});
    test::DrawEveryCall(recorder);
    return recorder.Bytes();
}

// One record of every tag, small enough to flip every bit of.
Bytes CompactPage()
{
    PageRecorder r({264, 264, 96, 96, 100, 100});
    r.SetPen({qRgb(1, 2, 3), PenStyle::Dash, 1});
    r.SetBrush({qRgb(4, 5, 6), BrushStyle::Cross});
    r.FillRect(GdiRect(1, 2, 30, 40));
    r.Rectangle(GdiRect(5, 6, 50, 60));
    r.RoundRect(GdiRect(7, 8, 70, 80), 9, 10);
    r.Ellipse(GdiRect(11, 12, 90, 95));
    r.Line(0, 99, 99, 0);
    FontSpec font;
    font.face = "Arial";
    font.underline = true;
    r.SetFont(font);
    r.SetTextAlign({HorizontalAlign::Center, false});
    // The text holds a letter outside ASCII, so its bytes are more than its letters.
    r.TextOut(50, 20, "Ab³");
    QImage picture(2, 1, QImage::Format_ARGB32);
    picture.setPixel(0, 0, qRgba(255, 0, 0, 200));
    picture.setPixel(1, 0, qRgba(0, 0, 255, 255));
    // The clip is set before the picture and removed after it, so both the clip and no-clip
    // records are present for bit flips to reach.
    r.SetClipRect(GdiRect(10, 10, 60, 60));
    r.DrawPicture(QRect(20, 20, 8, 4), picture);
    r.RemoveClip();
    return r.Bytes();
}

// Pictures of the second version: one deflated, drawn twice, and one stored as it is.
Bytes CompactPicturePage()
{
    PageRecorder r({264, 264, 96, 96, 100, 100});
    QImage flat(6, 5, QImage::Format_ARGB32);
    flat.fill(qRgba(10, 200, 30, 220));
    r.DrawPicture(QRect(1, 2, 12, 10), flat);
    QImage pixel(1, 1, QImage::Format_ARGB32);
    pixel.setPixel(0, 0, qRgba(1, 2, 3, 4));
    // A negative width gives a mirrored target rectangle for the one-pixel picture.
    r.DrawPicture(QRect(40, 40, -8, 4), pixel);
    r.DrawPicture(QRect(60, 70, 30, 20), flat);
    return r.Bytes();
}

// Packs each ARGB value into four bytes, lowest byte first: 0xFF00FF00 becomes 00 FF 00 FF.
Bytes Pixels(std::initializer_list<std::uint32_t> argb)
{
    Bytes b;
    for (const std::uint32_t v : argb)
        for (int i = 0; i < 4; ++i)
            b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    return b;
}

// Pages that once took a back end too far, or come near a limit; each must stay harmless.
TEST(PageFuzz, NamedFixtures)
{
    const int limit = kCoordinateLimit;
    // Every fixture here must be read, not refused, and must then replay onto each back end
    // without harm.
    const std::pair<const char*, Bytes> fixtures[] = {
        {"one-pixel page stretched over a large target",
         PageBuilder(1, 1).Record(PageTag::Line).I32(-limit).I32(-limit).I32(limit).I32(limit).Done()},
        {"dashed line across the whole coordinate range",
         PageBuilder().Record(PageTag::Pen).U32(0).U16(1).I32(1)
             .Record(PageTag::Line).I32(-limit).I32(5).I32(limit).I32(5)
             .Record(PageTag::Line).I32(-limit).I32(-limit + 3).I32(limit).I32(limit)
             .Done()},
        {"widest pen on an ellipse",
         PageBuilder().Record(PageTag::Pen).U32(0).U16(0).I32(limit)
             .Record(PageTag::Ellipse).I32(-limit).I32(-limit).I32(limit).I32(limit)
             .Record(PageTag::Line).I32(0).I32(0).I32(limit).I32(1).Done()},
        {"inside-frame pen wider than its rectangle",
         PageBuilder().Record(PageTag::Pen).U32(0).U16(6).I32(1000)
             .Record(PageTag::Rectangle).I32(0).I32(0).I32(10).I32(10).Done()},
        {"round rectangle with corners larger than itself",
         PageBuilder().Record(PageTag::RoundRect).I32(5).I32(5).I32(30).I32(30).I32(limit).I32(-limit).Done()},
        {"largest font, rotated, every byte",
         [] {
             // Text made of all 256 byte values, from 0 to 255 in order.
             std::string all;
             for (int b = 0; b < 256; ++b)
                 all += static_cast<char>(b);
             return PageBuilder().Record(PageTag::Font).I32(limit).I32(-12345).U32(0).U16(15).U16(0).U16(5).Raw("Arial")
                 .Record(PageTag::Text).I32(0).I32(0).U16(0x102).U16(1).U32(0).U32(256).Raw(all).Done();
         }()},
        {"negative font size and an unknown face",
         PageBuilder().Record(PageTag::Font).I32(-limit).I32(0).U32(0).U16(0).U16(0).U16(4).Raw(std::string_view("\xff\x00\x01z", 4))
             .Record(PageTag::Text).I32(1).I32(1).U16(2).U16(0).U32(0).U32(2).Raw("ab").Done()},
        {"most negative orientation",
         PageBuilder().Record(PageTag::Font).I32(10).I32(INT_MIN).U32(0).U16(0).U16(0).U16(5).Raw("Arial")
             .Record(PageTag::Text).I32(20).I32(20).U16(0).U16(1).U32(0).U32(2).Raw("ab").Done()},
        {"picture with a wide stride, mirrored rectangle",
         PageBuilder().Record(PageTag::Picture).I32(40).I32(40).I32(0).I32(0).U32(1).U32(2).U32(12)
             .U32(0xFF00FF00).U32(0).U32(0).U32(0x80FF0000).Done()},
        {"small picture stretched over the whole coordinate range",
         PageBuilder(1, 1).Record(PageTag::Picture).I32(-limit).I32(-limit).I32(limit).I32(limit).U32(2).U32(1).U32(8)
             .U32(0xFF00FF00).U32(0x800000FF).Done()},
        {"picture of no pixels", PageBuilder().Record(PageTag::Picture).I32(0).I32(0).I32(9).I32(9).U32(0).U32(5).U32(0).Done()},
        {"clip outside the page, then drawing",
         PageBuilder().Record(PageTag::Clip).I32(limit).I32(limit).I32(-limit).I32(-limit)
             .Record(PageTag::Fill).I32(0).I32(0).I32(50).I32(50)
             .Record(PageTag::NoClip).Record(PageTag::Fill).I32(-limit).I32(-limit).I32(limit).I32(limit).Done()},
        {"largest page pixel size", PageBuilder(limit, limit).Record(PageTag::Fill).I32(0).I32(0).I32(limit).I32(limit).Done()},
        {"picture of no pixels stored once, used twice",
         PageBuilder(100, 100, 2).Stored(0, 7, 0, {}).Use(0, 0, 9, 9, 0).Use(9, 9, 0, 0, 0).Done()},
        {"deflated picture of no pixels",
         PageBuilder(100, 100, 2).Stored(5, 0, 1, Deflate({})).Use(0, 0, 9, 9, 0).Done()},
        {"stored picture stretched over the whole coordinate range",
         PageBuilder(1, 1, 2).Stored(2, 1, 0, Pixels({0xFF00FF00, 0x800000FF}))
             .Use(-limit, -limit, limit, limit, 0).Use(limit, limit, -limit, -limit, 0).Done()},
        {"one picture used a thousand times",
         [] {
             // A thousand uses of one deflated 3 x 3 picture. Their 3 x 3 targets sit at x from 0
             // to 99 and y from 0 to 99, so the stored picture is named far more often than it is
             // stored.
             PageBuilder page(100, 100, 2);
             const Bytes plain = Pixels({1, 2, 3, 4, 5, 6, 7, 8, 9});
             page.Stored(3, 3, 1, Deflate(plain));
             for (int i = 0; i < 1000; ++i)
                 page.Use(i % 100, i / 10, i % 100 + 3, i / 10 + 3, 0);
             return page.Done();
         }()},
        {"a picture claimed at the largest size in a few bytes, never drawn",
         PageBuilder(100, 100, 2).Record(PageTag::PictureData).U32(16384).U32(16384).U16(1).U32(1100000)
             .Raw(Bytes(1100000, 0)).Done()},
        {"a picture at the largest size drawn over the page, its bytes no zlib stream",
         PageBuilder(100, 100, 2).Stored(8192, 8192, 1, Bytes(300000, 0x5A)).Use(0, 0, 100, 100, 0).Done()},
        {"the first version's picture record in the second",
         PageBuilder(100, 100, 2).Record(PageTag::Picture).I32(0).I32(0).I32(9).I32(9).U32(1).U32(1).U32(4).U32(0xFF112233)
             .Stored(1, 1, 0, Pixels({0xFF445566})).Use(3, 3, 5, 5, 0).Done()},
    };
    for (const auto& [name, bytes] : fixtures) {
        SCOPED_TRACE(name);
        // On failure, the reader's reason is streamed so the failing fixture shows why it was
        // refused.
        EXPECT_TRUE(ReadAndReplay(bytes)) << ReadPage(bytes).error;
    }
}

TEST(PageFuzz, EveryBitFlip)
{
    // Each base yields size × 8 variants, each differing from it in exactly one bit. Every variant
    // is either read or refused; at least one must still read, so the flips are not all caught at
    // the header.
    for (const Bytes& base : {CompactPage(), CompactPicturePage()}) {
        int read = 0;
        for (std::size_t at = 0; at < base.size(); ++at) {
            for (int bit = 0; bit < 8; ++bit) {
                Bytes bytes = base;
                bytes[at] ^= static_cast<std::uint8_t>(1u << bit);
                // The bool adds 1 for each variant that reads.
                read += ReadAndReplay(bytes);
            }
        }
        EXPECT_GT(read, 0);
    }
}

TEST(PageFuzz, EveryTruncation)
{
    // Every prefix shorter than the whole page is tried, from the empty buffer up to one byte
    // short.
    for (const Bytes& base : {CompactPage(), EveryCallPage(), CompactPicturePage()}) {
        for (std::size_t size = 0; size < base.size(); ++size) {
            Bytes cut(base.begin(), base.begin() + static_cast<std::ptrdiff_t>(size));
            // A cut page still carries its whole length at byte 12, so the reader must refuse it
            // before reaching the records.
            EXPECT_FALSE(ReadPage(cut).page.has_value()) << size;  // the length no longer agrees
            if (size >= 16) {
                // Once the prefix holds the length field at bytes 12 to 15, that field is set to
                // the cut size. The reader then gets past the length check and meets records cut
                // short; only harmless handling is required, not a given result.
                PageBuilder::Patch(cut, 12, static_cast<std::uint32_t>(size));
                ReadAndReplay(cut);
            }
        }
    }
}

// Every four-byte field of every record set to 0, all ones, the most negative and the
// largest positive value.
TEST(PageFuzz, ExtremeFieldValues)
{
    // Besides the extremes, 16384 and 16385 straddle the picture side that NamedFixtures uses as
    // the largest size.
    const std::uint32_t values[] = {0, 0xFFFFFFFF, 0x80000000, 0x7FFFFFFF, 1u << 24, (1u << 24) + 1, 16384, 16385};
    for (const Bytes& base : {CompactPage(), CompactPicturePage()}) {
        // Every byte offset from 8 is patched, not only aligned ones, so each value also lands
        // across field boundaries.
        for (std::size_t at = 8; at + 4 <= base.size(); ++at) {
            for (const std::uint32_t v : values) {
                Bytes bytes = base;
                // Offsets 9 to 15 make the four written bytes overlap the length field at bytes 12
                // to 15, so those patches test a damaged length itself.
                const bool pageLength = at >= 9 && at <= 15;
                PageBuilder::Patch(bytes, at, v);
                if (!pageLength)
                    PageBuilder::Patch(bytes, 12, static_cast<std::uint32_t>(bytes.size()));
                ReadAndReplay(bytes);
            }
        }
    }
}

// Pictures stored and used in random order, some of them damaged: a page reads exactly when
// every use names a picture stored before it and every raw picture's bytes give its size, and
// each use then draws the pixels of the picture it names, or nothing when that picture's
// compressed bytes do not give its size.
TEST(PageFuzz, RandomPictureRecords)
{
    // Fixed seeds keep every random test repeatable; a failing round can be found again by its
    // number.
    std::mt19937 random(23);
    std::uniform_int_distribution<int> side(0, 4);
    std::uniform_int_distribution<int> percent(0, 99);
    int read = 0;
    for (int round = 0; round < 2000; ++round) {
        PageBuilder page(50, 50, 2);
        std::vector<Bytes> stored;  // each picture's plain pixels by number; none when they do not decode
        std::vector<std::size_t> used;
        bool good = true;
        // Each page holds an odd count of records from 1 to 9. Each record is a stored picture or
        // a use, with even odds.
        for (int r = 0, records = 1 + side(random) * 2; r < records; ++r) {
            if (percent(random) < 50) {
                const auto w = static_cast<std::uint32_t>(side(random));
                const auto h = static_cast<std::uint32_t>(side(random));
                // A side of 0 gives a picture of no pixels and an empty byte buffer.
                Bytes plain(std::size_t{w} * h * 4);
                for (std::uint8_t& b : plain)
                    b = static_cast<std::uint8_t>(percent(random) < 80 ? 7 : percent(random));
                const bool deflated = percent(random) < 50;
                Bytes data = deflated ? Deflate(plain) : plain;
                bool damaged = false;
                // About one picture in ten gets an extra byte. Of the rest, about one in ten loses
                // its last byte, which needs data that is not empty.
                if (percent(random) < 10) {
                    data.push_back(0);  // one byte too many
                    damaged = true;
                } else if (percent(random) < 10 && !data.empty()) {
                    data.pop_back();  // one byte too few
                    damaged = true;
                }
                page.Stored(w, h, deflated ? 1 : 0, data);
                // Raw bytes are counted when read; compressed ones only when drawn.
                good = good && !(damaged && !deflated);
                // A damaged picture expects no pixels, matching the empty image it draws as.
                stored.push_back(damaged ? Bytes{} : plain);
            } else {
                // The number runs from 0 to stored.size() + 1, so some uses name pictures not
                // stored yet. With one stored picture, numbers 1 and 2 make the page unreadable.
                const auto number = static_cast<std::size_t>(percent(random) % (stored.size() + 2));
                good = good && number < stored.size();
                page.Use(side(random), side(random), 10 + side(random), 10 + side(random),
                         static_cast<std::uint32_t>(number));
                used.push_back(number);
            }
        }
        const Bytes bytes = page.Done();
        const ReadPageResult r = ReadPage(bytes);
        ASSERT_EQ(r.page.has_value(), good) << round << ": " << r.error;
        if (!good)
            continue;
        ++read;
        std::size_t i = 0;
        // The test takes each record of a read page as a picture use, in the order the uses were
        // written, so i walks `used` alongside.
        for (const PageRecord& record : r.page->records) {
            const QImage image = std::get<page_record::Picture>(record).picture.Image();
            const Bytes& plain = stored[used[i++]];
            ASSERT_EQ(static_cast<std::size_t>(image.sizeInBytes()), plain.size());
            EXPECT_EQ(Bytes(image.constBits(), image.constBits() + image.sizeInBytes()), plain);
        }
        // Every use written must appear as a record, no more and no fewer.
        EXPECT_EQ(i, used.size());
        ReadAndReplay(bytes);
    }
    EXPECT_GT(read, 200);
}

// Pages whose pictures are counted against a budget of random size, drawn within a memory of
// random size: a page reads exactly when its distinct pictures drawn fit the budget, decoding
// never takes more than the memory, and all of it comes back with the page.
TEST(PageFuzz, RandomPictureBudgets)
{
    std::mt19937 random(31);
    std::uniform_int_distribution<int> side(0, 40);
    std::uniform_int_distribution<int> count(0, 6);
    int read = 0;
    int refused = 0;
    for (int round = 0; round < 500; ++round) {
        PageBuilder page(60, 60, 2);
        std::vector<std::uint64_t> sizes;
        for (int p = 0, pictures = 1 + count(random); p < pictures; ++p) {
            const auto w = static_cast<std::uint32_t>(side(random));
            const auto h = static_cast<std::uint32_t>(side(random));
            // Each picture is filled with its own index byte, so pictures of equal size still have
            // different pixels.
            page.Stored(w, h, 1, Deflate(Bytes(std::size_t{w} * h * 4, static_cast<std::uint8_t>(p))));
            sizes.push_back(std::uint64_t{w} * h * 4);
        }
        std::vector<bool> drawn(sizes.size());
        std::uint64_t needed = 0;
        for (int u = 0, uses = count(random); u < uses; ++u) {
            const auto n = static_cast<std::size_t>(side(random)) % sizes.size();
            page.Use(side(random), side(random), side(random), side(random), static_cast<std::uint32_t>(n));
            // A picture counts toward `needed` only on its first use. A 10 x 10 picture used three
            // times adds 400 bytes once.
            if (!drawn[n])
                needed += sizes[n];
            drawn[n] = true;
        }
        // The budget runs from 0 to twice the need plus one, so pages both fit and fail it; the
        // end checks that each happens over 100 times.
        const std::uint64_t budget = std::uniform_int_distribution<std::uint64_t>(0, 2 * needed + 1)(random);
        const auto memory =
            std::make_shared<PictureMemory>(std::uniform_int_distribution<std::uint64_t>(0, needed)(random));
        {
            const ReadPageResult r = ReadPage(page.Done(), {budget, memory});
            ASSERT_EQ(r.page.has_value(), needed <= budget) << round << ": " << r.error;
            if (!r.page) {
                // A page over budget is refused at a use record (tag 14), and its reason names the
                // picture bytes it draws.
                EXPECT_NE(r.error.find("(tag 14) draws pictures of"), std::string::npos) << r.error;
                ++refused;
                continue;
            }
            ++read;
            EXPECT_EQ(r.page->pictureBytes, needed);
            TraceCanvas trace;
            ReplayPage(*r.page, trace, QRect(0, 0, 60, 60));
            // Replaying may decode pictures, but what they hold never goes past the memory's
            // limit.
            EXPECT_LE(memory->Used(), memory->Limit());
            // What fitted was decoded; what did not is drawn as nothing.
            for (const PageRecord& record : r.page->records) {
                const PagePicture& picture = std::get<page_record::Picture>(record).picture;
                // Each picture is either not decoded, giving a null image, or decoded in full to
                // its stated byte count.
                EXPECT_TRUE(picture.Image().isNull() ||
                            static_cast<std::uint64_t>(picture.Image().sizeInBytes()) == picture.DecodedBytes());
            }
        }
        // Once the page leaves scope, every byte its pictures took from the memory has been given
        // back.
        EXPECT_EQ(memory->Used(), 0u);
    }
    EXPECT_GT(read, 100);
    EXPECT_GT(refused, 100);
}

TEST(PageFuzz, RandomRecords)
{
    std::mt19937 random(7);
    // Tags 0 to 16 are drawn at random, with field counts that usually disagree with what each tag
    // reads.
    std::uniform_int_distribution<int> tag(0, 16);
    std::uniform_int_distribution<int> count(0, 12);
    std::uniform_int_distribution<int> byte(0, 255);
    std::uniform_int_distribution<int> small(-300, 300);
    int read = 0;
    for (int round = 0; round < 3000; ++round) {
        // Page sides are 1 to 121 pixels, and rounds alternate between the first and second
        // version.
        PageBuilder page(1 + count(random) * 10, 1 + count(random) * 10, static_cast<std::uint16_t>(1 + round % 2));
        const int records = count(random);
        for (int r = 0; r < records; ++r) {
            page.Tag(static_cast<std::uint16_t>(tag(random)));
            const int fields = count(random);
            for (int f = 0; f < fields; ++f) {
                // Mostly plausible small values, sometimes raw bytes.
                if (byte(random) < 200)
                    page.I32(small(random));
                else
                    page.U16(static_cast<std::uint16_t>(byte(random) | byte(random) << 8));
            }
        }
        read += ReadAndReplay(page.Done());
    }
    EXPECT_GT(read, 300);
}

TEST(PageFuzz, RandomBuffers)
{
    std::mt19937 random(11);
    std::uniform_int_distribution<int> byte(0, 255);
    std::uniform_int_distribution<int> size(0, 300);
    // The header of an empty page, with its length set to its own size.
    const Bytes header = PageBuilder().Done();
    for (int round = 0; round < 3000; ++round) {
        // Odd rounds start from that valid header; even rounds are random from the first byte.
        Bytes bytes = round % 2 ? header : Bytes{};
        const int n = size(random);
        for (int i = 0; i < n; ++i)
            bytes.push_back(static_cast<std::uint8_t>(byte(random)));
        // One round in four also gets a length that agrees with its size, so random records reach
        // the record reader.
        if (bytes.size() >= 16 && round % 4 == 1)
            PageBuilder::Patch(bytes, 12, static_cast<std::uint32_t>(bytes.size()));
        ReadAndReplay(bytes);
    }
}

// Pages of random records around the bounds of work: many records, long texts, pictures drawn
// again and again, in random order. A page reads exactly when no bound is passed, and is
// refused at the first record that passes one, before anything is drawn.
TEST(PageFuzz, RandomPagesAroundTheBoundsOfWork)
{
    std::mt19937 random(41);
    std::uniform_int_distribution<int> percent(0, 99);
    // A 64 x 64 picture of one byte value, stored once and deflated.
    const Bytes plain(64 * 64 * 4, 9);
    const Bytes stored = Deflate(plain);
    const std::uint64_t pageArea = 794 * 1123;
    int read = 0;
    int refused = 0;
    for (int round = 0; round < 60; ++round) {
        // Each round stresses one bound and comes near the others.
        const int stress = round % 3;
        // Record stress puts the record count from three below to three above the bound; other
        // rounds use 2000 records.
        const std::uint64_t records =
            stress == 0 ? kMaxPageWork.records - 3 + std::uniform_int_distribution<std::uint64_t>(0, 6)(random) : 2000;
        const std::uint64_t textRecords = stress == 1 ? 64 : 8;
        // With 64 text records of this many letters plus 0 to 2 extra each, the letters total
        // lands just under or just over the text bound.
        const std::uint64_t letters = stress == 1 ? kMaxPageWork.textBytes / textRecords - 1 : 1000;
        // Enough whole-page uses to come just under the picture-area bound; half the rounds add
        // one more use, which may cross it.
        const std::uint64_t uses = stress == 2 ? kMaxPageWork.pictureArea / pageArea : 20;
        PageBuilder page(794, 1123, 2);
        page.Stored(64, 64, 1, stored);
        // The count starts at one record because the stored picture is one. plainBytes stays 0
        // here and is filled from the page size at the end.
        PageWork work{0, 1, 0, 0};
        // Offset of the first record after the header and the stored picture, whose record takes
        // 20 bytes before its data.
        std::size_t at = kPageHeaderSize + 20 + stored.size();
        std::optional<std::size_t> refusedAt;
        // Counts each record after its text or area is added. The offset of the first record that
        // passes any bound is kept, and later records only move the offset.
        const auto count = [&](std::size_t size) {
            if (!refusedAt && (++work.records, !PageWorkOver(work).empty()))
                refusedAt = at;
            at += size;
        };
        std::uint64_t textsLeft = textRecords;
        std::uint64_t usesLeft = uses + (percent(random) < 50 ? 1 : 0);
        // Starts at 1 because the stored picture is already one of the records.
        for (std::uint64_t r = 1; r < records; ++r) {
            const int kind = percent(random);
            if (kind < 10 && textsLeft > 0) {
                --textsLeft;
                const std::size_t length = letters + static_cast<std::size_t>(percent(random) % 3);
                page.Record(PageTag::Text)
                    .I32(percent(random))
                    .I32(0)
                    .U16(0)
                    .U16(0)
                    .U32(0)
                    .U32(static_cast<std::uint32_t>(length))
                    .Raw(std::string(length, 'x'));
                work.textBytes += length;
                // A text record is a 6-byte head plus 20 bytes of fields, then its letters: 1000
                // letters make 1026 bytes.
                count(26 + length);
            } else if (kind < 30 && usesLeft > 0) {
                --usesLeft;
                const bool whole = percent(random) < 95;
                if (whole)
                    page.Use(0, 0, 794, 1123, 0);
                else
                    page.Use(5, 5, 6, 6, 0);
                // A whole-page use counts the page area, 794 × 1123 = 891662 pixels. The small use
                // counts the picture's own 64 × 64 pixels.
                work.pictureArea += whole ? pageArea : 64 * 64;
                count(26);
            } else {
                page.Record(PageTag::NoClip);
                // A no-clip record is only its 6-byte head.
                count(6);
            }
        }
        const Bytes bytes = page.Done();
        const ReadPageResult r = ReadPage(bytes);
        ASSERT_EQ(r.page.has_value(), !refusedAt) << round << ": " << r.error;
        if (refusedAt) {
            ++refused;
            // The reason must begin with the offset of the very record the count above found
            // first, so refusal happens there and not later.
            EXPECT_EQ(r.error.rfind("Record at byte " + std::to_string(*refusedAt) + " ", 0), 0u) << r.error;
            EXPECT_NE(r.error.find("makes a page that "), std::string::npos) << r.error;
            continue;
        }
        ++read;
        // A page read counts its whole byte size and exactly the records, letters and area tallied
        // above.
        EXPECT_EQ(r.page->work, (PageWork{bytes.size(), work.records, work.textBytes, work.pictureArea}));
        // A copy adds records of its own (the clip to its target, pens and fonts): only pages
        // not near the bound of records are copied.
        if (stress != 0 && round < 12)
            ReadAndReplay(bytes);
    }
    EXPECT_GT(read, 10);
    EXPECT_GT(refused, 10);
}

}  // namespace
}  // namespace report::output
