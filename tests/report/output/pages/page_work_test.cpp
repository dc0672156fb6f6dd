// Pages within bounds of work: a page's plain size, records, letters of text and picture area
// are counted as it is read and a page past a bound is refused with the reader's reason, before
// any of it is drawn; in a report file, a page too large is refused before it is decompressed.
#include "report/output/pages/page_format.h"
#include "report/output/pages/page_list.h"
#include "tests/report/output/pages/page_fixtures.h"
#include "tests/support/file_fixture.h"
#include "tests/support/hostile_documents.h"

#include <gtest/gtest.h>

#include <functional>

namespace report::output {
namespace {

using Bytes = std::vector<std::uint8_t>;
using testing::PageBuilder;

constexpr std::uint64_t kA4Area = std::uint64_t{testsupport::kPageWidth} * testsupport::kPageHeight;
// The bytes of an empty A4 page and the head of one record.
constexpr std::uint64_t kHeadBytes = kPageHeaderSize + 6;

// A first-version page of `count` pictures of 1 x 1 pixel, each drawn over the whole page.
Bytes StretchedPixels(std::uint32_t count)
{
    PageBuilder page(testsupport::kPageWidth, testsupport::kPageHeight, 1);
    for (std::uint32_t i = 0; i < count; ++i)
        page.Record(PageTag::Picture)
            .I32(0)
            .I32(0)
            .I32(testsupport::kPageWidth)
            .I32(testsupport::kPageHeight)
            .U32(1)
            .U32(1)
            .U32(4)
            .U32(0xFF00FF00);
    return page.Done();
}

TEST(PageWork, EachBoundIsReachedAndOneMoreIsRefused)
{
    const PageWork& most = kMaxPageWork;
    const auto records = static_cast<std::uint32_t>(most.records);
    const auto letters = static_cast<std::uint32_t>(most.textBytes);
    // Pictures of 4096 x 4096 count their own pixels, stretched pixels the page they cover.
    const auto bigUses = static_cast<std::uint32_t>(most.pictureArea / (4096 * 4096));
    const auto stretched = static_cast<std::uint32_t>(most.pictureArea / kA4Area);
    struct Row {
        const char* name;
        std::function<Bytes(std::uint32_t)> page;
        std::uint32_t within;  // the most the page may have
        const char* refusal;   // the start of the reader's reason for one more
        PageWork counted;      // what the page within counts, 0 where not looked at
    };
    const Row rows[] = {
        {"unknown record",
         [](std::uint32_t n) { return testsupport::UnknownRecordPage(n); },
         static_cast<std::uint32_t>(most.plainBytes - kHeadBytes),
         "Page holds 2097153 bytes, more than the 2097152",
         {most.plainBytes, 1, 0, 0}},
        {"clip records",
         testsupport::ClipRecordsPage,
         records,
         "Record at byte 220036 (tag 11) makes a page that holds 10001 records, more than the 10000",
         {0, most.records, 0, 0}},
        {"one-letter texts after a font",
         testsupport::OneLetterTextsPage,
         records - 1,
         "Record at byte 270038 (tag 4) makes a page that holds 10001 records",
         {0, most.records, records - 1, 0}},
        {"one long text",
         testsupport::LongTextPage,
         letters,
         "Record at byte 65 (tag 4) makes a page that holds 1048577 letters of text, more than the 1048576",
         {0, 2, most.textBytes, 0}},
        {"a large picture drawn again and again",
         [](std::uint32_t n) { return testsupport::RepeatedPicturePage(4096, n); },
         bigUses,
         "makes a page that draws pictures over 285212672 pixels, more than the 268435456",
         {0, bigUses + 1, 0, most.pictureArea}},
        {"a pixel stretched over the page, first version",
         StretchedPixels,
         stretched,
         "makes a page that draws pictures over 269281924 pixels",
         {0, stretched, 0, stretched * kA4Area}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const ReadPageResult within = ReadPage(row.page(row.within));
        ASSERT_TRUE(within.page) << within.error;
        const PageWork& work = within.page->work;
        const std::pair<std::uint64_t, std::uint64_t> fields[] = {{work.plainBytes, row.counted.plainBytes},
                                                                  {work.records, row.counted.records},
                                                                  {work.textBytes, row.counted.textBytes},
                                                                  {work.pictureArea, row.counted.pictureArea}};
        for (const auto& [field, expected] : fields) {
            if (expected != 0) {
                EXPECT_EQ(field, expected);
            }
        }
        const ReadPageResult over = ReadPage(row.page(row.within + 1));
        EXPECT_FALSE(over.page);
        EXPECT_NE(over.error.find(row.refusal), std::string::npos) << over.error;
    }
}

TEST(PageWork, APictureUseCountsItsPixelsOrThePartOfThePageItCovers)
{
    struct Row {
        const char* name;
        std::uint64_t width, height;
        QRect rect;
        std::uint64_t area;
    };
    const Row rows[] = {
        {"small picture on a small part", 2, 3, QRect(10, 10, 4, 5), 20},
        {"large picture on a small part", 300, 200, QRect(10, 10, 4, 5), 60000},
        {"over the page's edges", 1, 1, QRect(-50, 90, 200, 50), 100 * 10},
        {"mirrored", 1, 1, QRect(60, 60, -20, -10), 200},
        {"off the page", 1, 1, QRect(200, 0, 30, 30), 1},
        {"over the whole coordinate range", 0, 0,
         GdiRect(-kCoordinateLimit, -kCoordinateLimit, kCoordinateLimit, kCoordinateLimit), 100 * 100},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(PictureUseArea(row.width, row.height, row.rect, 100, 100), row.area);
    }
}

class PageWorkFiles : public testsupport::TempFolder {};

// A page too large is refused from the size its record gives, before a byte of it is read:
// the coded bytes here are no code at all.
TEST_F(PageWorkFiles, AReportFilesPageTooLargeIsRefusedBeforeItIsRead)
{
    for (const bool compressed : {false, true}) {
        SCOPED_TRACE(compressed);
        const std::uint64_t plain = kMaxPageWork.plainBytes + 1;
        const auto header = TRpPageList::BuildHeader(1, compressed, 45'000.5);
        std::string file(header.begin(), header.end());
        std::string data(compressed ? plain / 8 + 5 : plain, '\x5A');
        if (compressed)
            testing::PutU32(data, 0, static_cast<std::uint32_t>(plain));
        file += std::string(8, '\0') + data + std::string(4, '\0');
        constexpr auto kStart = static_cast<std::size_t>(kPageListHeaderSize);
        testing::PutU32(file, kStart, 1);
        testing::PutU32(file, kStart + 4, static_cast<std::uint32_t>(file.size()));
        testing::PutU32(file, file.size() - 4, static_cast<std::uint32_t>(kStart));
        const std::filesystem::path path = Root() / "large.rpp";
        testsupport::WriteFile(path, file);
        TRpPageList list;
        std::string error;
        EXPECT_FALSE(list.LoadFromFile(path, error));
        EXPECT_EQ(error, std::string(kDamagedReportFile) +
                             " (page 1: Page holds 2097153 bytes, more than the 2097152 a page may hold)");
    }
}

// The page shown when a report file is loaded is refused with the same reason as the reader's.
TEST_F(PageWorkFiles, APageWithTooManyRecordsIsRefusedWhenLoaded)
{
    const std::filesystem::path path = Root() / "clips.rpp";
    ASSERT_TRUE(testsupport::WriteReportFile(
        testsupport::ClipRecordsPage(static_cast<std::uint32_t>(kMaxPageWork.records + 1)), path, true));
    TRpPageList list;
    std::string error;
    EXPECT_FALSE(list.LoadFromFile(path, error));
    EXPECT_EQ(error, std::string(kDamagedReportFile) +
                         " (page 1: Record at byte 220036 (tag 11) makes a page that holds 10001 records, more "
                         "than the 10000 a page may hold)");
}

}  // namespace
}  // namespace report::output
