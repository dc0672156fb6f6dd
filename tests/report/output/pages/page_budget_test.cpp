// Pictures of pages within bounds: a page's pictures are counted from their sizes against its
// budget before anything is decoded, decoded when first drawn within the memory its document
// shares, and a page read once is shared by everything that draws it.
#include "report/output/canvas/trace_canvas.h"
#include "report/output/codec/deflate.h"
#include "report/output/pages/page_format.h"
#include "report/output/pages/page_list.h"
#include "tests/report/output/pages/page_fixtures.h"
#include "tests/support/file_fixture.h"
#include "tests/support/hostile_documents.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>

namespace report::output {
namespace {

using Bytes = std::vector<std::uint8_t>;
using testing::PageBuilder;

Bytes Pixels(std::uint32_t width, std::uint32_t height, std::uint32_t argb)
{
    Bytes b;
    for (std::uint32_t i = 0; i < width * height; ++i)
        for (int k = 0; k < 4; ++k)
            b.push_back(static_cast<std::uint8_t>(argb >> (8 * k)));
    return b;
}

// A page of the second version storing pictures of 10 x 10 (400 bytes decoded), 20 x 5 (400,
// deflated) and 1 x 1 (4); `uses` names the ones drawn, in order.
Bytes ThreePicturePage(std::initializer_list<std::uint32_t> uses)
{
    PageBuilder page(100, 100, 2);
    page.Stored(10, 10, 0, Pixels(10, 10, 0xFF112233))
        .Stored(20, 5, 1, Deflate(Pixels(20, 5, 0x80445566)))
        .Stored(1, 1, 0, Pixels(1, 1, 0xFF778899));
    int at = 0;
    for (const std::uint32_t number : uses) {
        page.Use(at, at, at + 10, at + 10, number);
        ++at;
    }
    return page.Done();
}

// A page of the first version with two pictures of 10 x 10, each stored where it is drawn.
Bytes FirstVersionPage()
{
    PageBuilder page(100, 100, 1);
    for (int i = 0; i < 2; ++i)
        page.Record(PageTag::Picture)
            .I32(0)
            .I32(0)
            .I32(10)
            .I32(10)
            .U32(10)
            .U32(10)
            .U32(40)
            .Raw(Pixels(10, 10, 0xFF000000));
    return page.Done();
}

TEST(PictureBudget, APageIsReadWhenThePicturesItDrawsFitItsBudget)
{
    struct Row {
        const char* name;
        std::function<Bytes()> page;
        std::uint64_t budget;
        const char* error;    // empty: read
        std::uint64_t bytes;  // counted when read
    };
    constexpr std::uint64_t kMib = 1024 * 1024;
    const Row rows[] = {
        {"two pictures at their sum",
         [] {
             return ThreePicturePage({0, 1});
         },
         800, "", 800},
        {"two pictures a byte over",
         [] {
             return ThreePicturePage({0, 1});
         },
         799, "(tag 14) draws pictures of", 0},
        {"one picture drawn fifty times counts once",
         [] {
             return ThreePicturePage({1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1,
                                      1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1});
         },
         400, "", 400},
        {"pictures stored and not drawn cost nothing", [] { return ThreePicturePage({2}); }, 4, "", 4},
        {"no picture drawn", [] { return ThreePicturePage({}); }, 0, "", 0},
        {"first version pictures count each", FirstVersionPage, 799, "(tag 10) draws pictures of", 0},
        {"first version pictures within", FirstVersionPage, 800, "", 800},
        {"a 16384 x 16384 picture in a megabyte", [] { return testsupport::PictureBombPage(16384, 1); },
         kMaxPagePictureBytes, "draws pictures of 1024 MiB decoded, more than the 256 MiB a page may hold", 0},
        {"a picture at the page's budget", [] { return testsupport::PictureBombPage(8192, 1); }, kMaxPagePictureBytes,
         "", 256 * kMib},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const auto memory = std::make_shared<PictureMemory>();
        const ReadPageResult r = ReadPage(row.page(), {row.budget, memory});
        ASSERT_EQ(r.page.has_value(), *row.error == '\0') << r.error;
        if (r.page)
            EXPECT_EQ(r.page->pictureBytes, row.bytes);
        else
            EXPECT_NE(r.error.find(row.error), std::string::npos) << r.error;
        // Reading decodes nothing.
        EXPECT_EQ(memory->Used(), 0u);
    }
}

TEST(PictureBudget, StoredPicturesAreDecodedOnceWhenFirstDrawn)
{
    const auto memory = std::make_shared<PictureMemory>();
    {
        const ReadPageResult r = ReadPage(ThreePicturePage({1, 0, 1}), {kMaxPagePictureBytes, memory});
        ASSERT_TRUE(r.page.has_value()) << r.error;
        const auto& first = std::get<page_record::Picture>(r.page->records[0]).picture;
        const auto& again = std::get<page_record::Picture>(r.page->records[2]).picture;
        EXPECT_TRUE(first.Shares(again));
        EXPECT_EQ(first.Size(), QSize(20, 5));
        EXPECT_EQ(memory->Used(), 0u);
        EXPECT_EQ(first.Image().pixel(19, 4), 0x80445566u);
        EXPECT_EQ(memory->Used(), 400u);
        // Drawn again, and the other picture drawn: only that one is decoded.
        TraceCanvas trace;
        ReplayPage(*r.page, trace, QRect(0, 0, 100, 100));
        EXPECT_EQ(memory->Used(), 800u);
        EXPECT_EQ(again.Image(), first.Image());
    }
    // Freed with the page.
    EXPECT_EQ(memory->Used(), 0u);
}

TEST(PictureBudget, PicturesNotBeingDrawnMakeRoomForThoseThatAre)
{
    const auto memory = std::make_shared<PictureMemory>(400);
    const ReadPageResult shown = ReadPage(ThreePicturePage({1}), {kMaxPagePictureBytes, memory});
    const ReadPageResult other = ReadPage(ThreePicturePage({1, 1}), {kMaxPagePictureBytes, memory});
    ASSERT_TRUE(shown.page && other.page);
    const auto picture = [](const ReadPageResult& r, std::size_t n) {
        return std::get<page_record::Picture>(r.page->records[n]).picture;
    };
    // The page on show gives its memory back to the one drawn now, and takes it again.
    EXPECT_EQ(picture(shown, 0).Image().pixel(19, 4), 0x80445566u);
    EXPECT_EQ(picture(other, 0).Image().pixel(19, 4), 0x80445566u);
    EXPECT_EQ(memory->Used(), 400u);
    EXPECT_EQ(picture(shown, 0).Image().pixel(0, 0), 0x80445566u);
    EXPECT_EQ(memory->Used(), 400u);
    {
        // Held while it is drawn, a picture is never let go of: another page cannot be drawn
        // whole meanwhile, and says which record it could not draw.
        const HeldPictures held = HoldPictures(*other.page);
        EXPECT_EQ(held.missing, 0u);
        EXPECT_EQ(held.images.size(), 2u);
        EXPECT_TRUE(picture(shown, 0).Image().isNull());
        const HeldPictures blocked = HoldPictures(*shown.page);
        EXPECT_EQ(blocked.missing, 1u);
        EXPECT_EQ(blocked.firstMissing, 0u);
        EXPECT_TRUE(blocked.images.empty());
        EXPECT_EQ(memory->Used(), 400u);
    }
    const HeldPictures whole = HoldPictures(*shown.page);
    EXPECT_EQ(whole.missing, 0u);
    EXPECT_EQ(memory->Used(), 400u);
}

// A memory of two pictures: one that fits exactly is let in beside the other, and a third lets
// go of the one drawn longest ago, a picture drawn again counting as drawn now.
TEST(PictureBudget, TheMemoryLetsGoOfThePictureDrawnLongestAgo)
{
    struct Row {
        const char* name;
        const char* draws;  // pictures A, B and C, in the order drawn
        const char* kept;   // still decoded after the draws
        const char* gone;   // let go of, decoded again when next drawn
    };
    const Row rows[] = {
        {"the second fits exactly", "AB", "AB", ""},
        {"the third lets the first go", "ABC", "BC", "A"},
        {"a picture drawn again is kept", "ABAC", "AC", "B"},
    };
    const std::uint32_t colours[] = {0xFF0000AAu, 0xFF00BB00u, 0xFFCC0000u};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const auto memory = std::make_shared<PictureMemory>(800);
        std::vector<PagePicture> pictures;
        for (const std::uint32_t colour : colours)
            pictures.push_back(
                PagePicture::Stored(10, 10, PictureCoding::Deflated, Deflate(Pixels(10, 10, colour)), memory));
        // The image a picture gave when last drawn; not held, so that it may be let go of.
        std::vector<qint64> drawn(pictures.size(), 0);
        const auto draw = [&](char name) {
            const auto at = static_cast<std::size_t>(name - 'A');
            const QImage image = pictures[at].Image();
            EXPECT_EQ(image.pixel(9, 9), colours[at]) << name;
            EXPECT_LE(memory->Used(), 800u);
            return image.cacheKey();
        };
        for (const char* name = row.draws; *name != '\0'; ++name)
            drawn[static_cast<std::size_t>(*name - 'A')] = draw(*name);
        EXPECT_EQ(memory->Used(), 800u);
        // The kept ones first: drawing one decoded again would let another go.
        for (const char* name = row.kept; *name != '\0'; ++name)
            EXPECT_EQ(draw(*name), drawn[static_cast<std::size_t>(*name - 'A')]) << *name << " was let go of";
        for (const char* name = row.gone; *name != '\0'; ++name)
            EXPECT_NE(draw(*name), drawn[static_cast<std::size_t>(*name - 'A')]) << *name << " was kept";
    }
}

TEST(PictureBudget, FirstVersionPicturesAreDecodedWhenDrawnWithinTheDocumentsMemory)
{
    // Rows of 3 pixels 16 bytes apart: the bytes between them are no pixels.
    PageBuilder builder(100, 100, 1);
    builder.Record(PageTag::Picture).I32(0).I32(0).I32(10).I32(10).U32(3).U32(2).U32(16);
    for (std::uint32_t argb :
         {0xFF000001u, 0xFF000002u, 0xFF000003u, 0x12345678u, 0xFF000004u, 0xFF000005u, 0xFF000006u, 0x12345678u})
        builder.U32(argb);
    const Bytes bytes = builder.Done();
    const auto memory = std::make_shared<PictureMemory>();
    const ReadPageResult r = ReadPage(bytes, {kMaxPagePictureBytes, memory});
    ASSERT_TRUE(r.page.has_value()) << r.error;
    EXPECT_EQ(r.page->pictureBytes, 24u);
    EXPECT_EQ(memory->Used(), 0u);
    const QImage image = std::get<page_record::Picture>(r.page->records[0]).picture.Image();
    ASSERT_EQ(image.size(), QSize(3, 2));
    EXPECT_EQ(image.pixel(0, 0), 0xFF000001u);
    EXPECT_EQ(image.pixel(2, 0), 0xFF000003u);
    EXPECT_EQ(image.pixel(0, 1), 0xFF000004u);
    EXPECT_EQ(image.pixel(2, 1), 0xFF000006u);
    EXPECT_EQ(memory->Used(), 24u);
}

// A page of the second version drawing one picture of `width` x `height` stored deflated as `data`.
Bytes DeflatedPicturePage(std::uint32_t width, std::uint32_t height, const Bytes& data)
{
    PageBuilder page(100, 100, 2);
    page.Stored(width, height, 1, data).Use(0, 0, 10, 10, 0);
    return page.Done();
}

// A picture whose bytes do not decode holds none of the document's memory, and gives none back
// when its page goes: the memory stays with the pictures that decoded.
TEST(PictureBudget, APictureThatDoesNotDecodeLeavesTheMemoryToTheOthers)
{
    Bytes cut = Deflate(Pixels(10, 10, 0xFF112233));
    cut.resize(cut.size() / 2);
    const Bytes garbage(40, 0xA5);
    const auto picture = [](const ReadPageResult& r) {
        return std::get<page_record::Picture>(r.page->records[0]).picture.Image();
    };
    for (const Bytes& bad : {cut, garbage}) {
        SCOPED_TRACE(bad.size());
        const auto memory = std::make_shared<PictureMemory>(400);
        auto damaged = std::make_unique<ReadPageResult>(
            ReadPage(DeflatedPicturePage(10, 10, bad), {kMaxPagePictureBytes, memory}));
        const ReadPageResult good =
            ReadPage(DeflatedPicturePage(20, 5, Deflate(Pixels(20, 5, 0x80445566))), {kMaxPagePictureBytes, memory});
        ASSERT_TRUE(damaged->page && good.page);
        EXPECT_TRUE(picture(*damaged).isNull());
        EXPECT_EQ(picture(good).pixel(19, 4), 0x80445566u);
        EXPECT_EQ(memory->Used(), 400u);
        damaged.reset();
        EXPECT_EQ(memory->Used(), 400u);
    }
}

// A page list of `count` pages, each with a picture of its own.
void RecordPages(TRpPageList& list, int count)
{
    list.SetStream(std::make_unique<TRpStream>());
    for (int n = 1; n <= count; ++n)
        ASSERT_TRUE(list.AddRecordedPage(testing::MakePage(n, 900)));
    ASSERT_TRUE(list.WriteHeader());
}

TEST(PageSharing, APageIsReadOnceAndSharedWhileAnythingHoldsIt)
{
    TRpPageList list;
    RecordPages(list, 12);
    const std::shared_ptr<const Page> first = list.SharedPage(1);
    ASSERT_TRUE(first);
    EXPECT_EQ(list.SharedPage(1), first);
    // Read past the pages kept: page 1 is still held here, and still the one handed out.
    for (int n = 2; n <= 12; ++n)
        ASSERT_TRUE(list.SharedPage(n));
    EXPECT_EQ(list.SharedPage(1), first);
    // Page 2, let go of and no longer kept, is read again.
    const std::weak_ptr<const Page> second = list.SharedPage(2);
    for (int n = 3; n <= 12; ++n)
        static_cast<void>(list.SharedPage(n));
    EXPECT_TRUE(second.expired());
    EXPECT_TRUE(list.SharedPage(2));
    EXPECT_FALSE(list.SharedPage(13));
    // Pictures decoded on one page, by whoever draws it, are decoded once.
    TraceCanvas trace;
    ReplayPage(*first, trace, QRect(0, 0, 794, 1123));
    const std::uint64_t used = list.Pictures().Used();
    EXPECT_GT(used, 0u);
    ReplayPage(*list.SharedPage(1), trace, QRect(0, 0, 79, 112));
    EXPECT_EQ(list.Pictures().Used(), used);
}

class PageSharingFiles : public testsupport::TempFolder {};

TEST_F(PageSharingFiles, LoadingKeepsThePagesItReadAndRefusesAPagePastItsBudget)
{
    const auto file = Root() / "three.rpp";
    const std::vector<std::string> pages = testing::MakePages(3, 900);
    std::string bytes = testing::ReportFile(
        std::string(reinterpret_cast<const char*>(TRpPageList::BuildHeader(3, false, 0).data()), kPageListHeaderSize),
        pages, false);
    std::ofstream(file, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    TRpPageList list;
    std::string error;
    ASSERT_TRUE(list.LoadFromFile(file, error)) << error;
    // The file's pages are damaged behind the list's back: the first and the last page come from
    // the loading, the middle one is read now.
    for (std::size_t at = kPageListHeaderSize; at + 4 <= bytes.size(); ++at) {
        if (bytes.compare(at, 4, "KVPG") == 0)
            bytes[at] = 'X';
    }
    std::ofstream(file, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    EXPECT_TRUE(list.SharedPage(1));
    EXPECT_TRUE(list.SharedPage(3));
    EXPECT_FALSE(list.SharedPage(2, &error));
    EXPECT_EQ(error, kForeignPages);

    // Two pictures at the page's budget each, in a page well within its bound of bytes.
    ASSERT_TRUE(testsupport::WriteReportFile(testsupport::PictureBombPage(8192, 2), file));
    EXPECT_FALSE(list.LoadFromFile(file, error));
    EXPECT_EQ(error.rfind(std::string(kDamagedReportFile) + " (page 1: Record at byte ", 0), 0u) << error;
    EXPECT_NE(error.find("draws pictures of 512 MiB decoded, more than the 256 MiB a page may hold"), std::string::npos)
        << error;
    // The document loaded before stays.
    EXPECT_EQ(list.PageCount(), 3);
    EXPECT_TRUE(list.SharedPage(1));
}

// A page of the given version with one raw picture of 40 x 30 in `argb`, drawn over the page.
Bytes RawPicturePage(std::uint16_t major, std::uint32_t argb)
{
    PageBuilder page(100, 100, major);
    if (major == 1) {
        page.Record(PageTag::Picture).I32(0).I32(0).I32(100).I32(100).U32(40).U32(30).U32(160);
        page.Raw(Pixels(40, 30, argb));
    } else {
        page.Stored(40, 30, 0, Pixels(40, 30, argb)).Use(0, 0, 100, 100, 0);
    }
    return page.Done();
}

TEST_F(PageSharingFiles, RawPicturesAreReadFromTheFileWhenDrawnNotCopiedWhenRead)
{
    for (const bool compressed : {false, true}) {
        for (const std::uint16_t major : {std::uint16_t{1}, std::uint16_t{2}}) {
            SCOPED_TRACE(::testing::Message() << "compressed " << compressed << ", version " << major);
            const auto file = Root() / "raw.rpp";
            std::vector<std::string> pages;
            for (const std::uint32_t argb : {0xFFFF0000u, 0xFF00FF00u}) {
                const Bytes page = RawPicturePage(major, argb);
                pages.emplace_back(page.begin(), page.end());
            }
            const std::string header(reinterpret_cast<const char*>(TRpPageList::BuildHeader(2, compressed, 0).data()),
                                     kPageListHeaderSize);
            std::ofstream(file, std::ios::binary | std::ios::trunc) << testing::ReportFile(header, pages, compressed);
            TRpPageList list;
            std::string error;
            ASSERT_TRUE(list.LoadFromFile(file, error)) << error;
            for (int n = 1; n <= 2; ++n) {
                const std::shared_ptr<const Page> page = list.SharedPage(n);
                ASSERT_TRUE(page);
                EXPECT_EQ(page->copiedBytes, 0u);
                const QImage image = std::get<page_record::Picture>(page->records[0]).picture.Image();
                ASSERT_EQ(image.size(), QSize(40, 30));
                EXPECT_EQ(image.pixel(39, 29), n == 1 ? 0xFFFF0000u : 0xFF00FF00u);
                EXPECT_EQ(image.pixel(0, 0), n == 1 ? 0xFFFF0000u : 0xFF00FF00u);
            }
            EXPECT_EQ(list.Pictures().Used(), 2u * 40 * 30 * 4);
        }
    }
}

TEST(PageSharing, APageTurnedBackToIsNotDecodedAgainWhileItsPicturesFit)
{
    for (const bool onePageFits : {false, true}) {
        SCOPED_TRACE(onePageFits ? "one page fits at a time" : "both pages fit");
        TRpPageList list;
        RecordPages(list, 2);
        const std::uint64_t largest = std::max(list.SharedPage(1)->pictureBytes, list.SharedPage(2)->pictureBytes);
        const std::uint64_t limit = onePageFits ? largest : kMaxDocumentPictureBytes;
        list.SetPictureLimit(limit);
        const auto keys = [&](int n) {
            std::vector<qint64> found;
            const HeldPictures held = HoldPictures(*list.SharedPage(n));
            EXPECT_EQ(held.missing, 0u);
            for (const QImage& image : held.images)
                found.push_back(image.cacheKey());
            return found;
        };
        const std::vector<qint64> first = keys(1);
        ASSERT_FALSE(first.empty());
        static_cast<void>(keys(2));
        const std::vector<qint64> back = keys(1);
        // Decoded again, a picture is a new image.
        EXPECT_EQ(back != first, onePageFits);
        EXPECT_LE(list.Pictures().Used(), limit);
    }
}

// 64 x 64 pixels, each telling its place.
Bytes PlacePixels()
{
    Bytes b;
    for (std::uint32_t y = 0; y < 64; ++y)
        for (std::uint32_t x = 0; x < 64; ++x)
            for (int k = 0; k < 4; ++k)
                b.push_back(static_cast<std::uint8_t>((0xFF000000u | y << 8 | x) >> (8 * k)));
    return b;
}

TEST_F(PageSharingFiles, PicturesDrawnFarSmallerComeFromACopyOfTheirSizeWithoutDecodingThemWhole)
{
    struct Row {
        const char* name;
        std::uint16_t coding;  // of the picture stored
        bool fromFile;         // read from a loaded report file (raw pixels read from it again)
        bool damaged;          // the stream gives one pixel less
    };
    const Row rows[] = {
        {"deflated", 1, false, false},
        {"raw", 0, false, false},
        {"raw in a report file", 0, true, false},
        {"deflated in a report file", 1, true, false},
        {"a stream one pixel short", 1, false, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Bytes pixels = PlacePixels();
        Bytes stored =
            row.coding == 1 ? Deflate(row.damaged ? Bytes(pixels.begin(), pixels.end() - 4) : pixels) : pixels;
        PageBuilder builder(100, 100, 2);
        const Bytes bytes = builder.Stored(64, 64, row.coding, stored).Use(0, 0, 8, 8, 0).Done();
        const auto memory = std::make_shared<PictureMemory>();
        TRpPageList list;
        std::shared_ptr<const Page> page;
        if (row.fromFile) {
            const auto file = Root() / "place.rpp";
            ASSERT_TRUE(testsupport::WriteReportFile(bytes, file));
            std::string error;
            ASSERT_TRUE(list.LoadFromFile(file, error)) << error;
            page = list.SharedPage(1);
        } else {
            ReadPageResult r = ReadPage(bytes, {kMaxPagePictureBytes, memory});
            ASSERT_TRUE(r.page) << r.error;
            page = std::make_shared<const Page>(std::move(*r.page));
        }
        ASSERT_TRUE(page);
        // Raw pixels are copied only when the page's bytes cannot be read again.
        EXPECT_EQ(page->copiedBytes, row.coding == 1 ? stored.size() : row.fromFile ? 0u : pixels.size());
        const PictureMemory& used = row.fromFile ? list.Pictures() : *memory;
        const PagePicture& picture = std::get<page_record::Picture>(page->records[0]).picture;
        const QImage small = picture.ImageFor(QSize(8, 16));
        if (row.damaged) {
            EXPECT_TRUE(small.isNull());
            TraceCanvas trace;
            EXPECT_EQ(ReplayPage(*page, trace, QRect(0, 0, 100, 100)), 1u);
            EXPECT_EQ(used.Used(), 0u);
            continue;
        }
        ASSERT_EQ(small.size(), QSize(8, 16));
        EXPECT_EQ(small.pixel(0, 0), 0xFF000000u | 2u << 8 | 4u);
        EXPECT_EQ(small.pixel(7, 15), 0xFF000000u | 62u << 8 | 60u);
        EXPECT_EQ(used.Used(), 8u * 16 * 4);
        // Kept for boxes no larger; a larger box takes the whole picture.
        EXPECT_EQ(picture.ImageFor(QSize(4, 4)).cacheKey(), small.cacheKey());
        const QImage whole = picture.ImageFor(QSize(17, 16));
        ASSERT_EQ(whole.size(), QSize(64, 64));
        EXPECT_EQ(whole.pixel(63, 1), 0xFF000000u | 1u << 8 | 63u);
        EXPECT_EQ(used.Used(), 8u * 16 * 4 + 64u * 64 * 4);
    }
}

// The copy kept from a draw into 8 x 8 serves a box no larger either way; a box larger either way
// gets a copy of its own, up to a quarter of the picture each way, and past that the whole picture.
TEST(PictureBudget, AKeptSmallCopyServesOnlyBoxesNoLargerThanItself)
{
    struct Row {
        const char* name;
        QSize box;    // drawn into after 8 x 8
        QSize given;  // the size of the image it gets
        bool reused;  // the copy of 8 x 8
    };
    const Row rows[] = {
        {"the same box", {8, 8}, {8, 8}, true},
        {"a smaller box", {4, 4}, {8, 8}, true},
        {"lower alone", {8, 2}, {8, 8}, true},
        {"narrower alone", {1, 8}, {8, 8}, true},
        {"a pixel wider", {9, 8}, {9, 8}, false},
        {"a pixel taller", {8, 9}, {8, 9}, false},
        {"a pixel larger each way", {9, 9}, {9, 9}, false},
        {"a quarter of the width", {16, 4}, {16, 4}, false},
        {"a quarter of the height", {4, 16}, {4, 16}, false},
        {"past a quarter of the width", {17, 4}, {64, 64}, false},
        {"past a quarter of the height", {4, 17}, {64, 64}, false},
    };
    const Bytes pixels = PlacePixels();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const auto memory = std::make_shared<PictureMemory>();
        const PagePicture picture = PagePicture::Stored(64, 64, PictureCoding::Deflated, Deflate(pixels), memory);
        const qint64 first = picture.ImageFor(QSize(8, 8)).cacheKey();
        const QImage image = picture.ImageFor(row.box);
        ASSERT_EQ(image.size(), row.given);
        EXPECT_EQ(image.cacheKey() == first, row.reused);
        // Each pixel the one nearest the middle of its part of the picture.
        const int stepX = 64 / row.given.width();
        const int stepY = 64 / row.given.height();
        const int x = row.given.width() - 1;
        const int y = row.given.height() - 1;
        EXPECT_EQ(image.pixel(x, y), 0xFF000000u | static_cast<QRgb>(y * stepY + stepY / 2) << 8 |
                                         static_cast<QRgb>(x * stepX + stepX / 2));
        // A new copy takes the place of the one before.
        const std::uint64_t whole = row.given == QSize(64, 64) ? 8u * 8 * 4 : 0u;
        EXPECT_EQ(memory->Used(), whole + static_cast<std::uint64_t>(row.given.width() * row.given.height()) * 4);
    }
}

}  // namespace
}  // namespace report::output
