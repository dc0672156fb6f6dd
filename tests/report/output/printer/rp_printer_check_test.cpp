// A loaded document of pictures printed on the fake printer: every page of the range is checked
// before the job begins, and a page that fails once the job is under way throws the job away.
#include "report/output/printer/rp_printer.h"
#include "tests/report/output/printer/rp_printer_fixture.h"
#include "tests/support/hostile_documents.h"
#include "utility/rp_error.h"

#include <optional>
#include <string>
#include <vector>

namespace report::output {
namespace {

using testing::RpPrinterTest;
using testsupport::FakeJob;

constexpr int kSide = 32;
constexpr std::uint64_t kPictureBytes = kSide * kSide * 4;
constexpr std::uint32_t kRed = 0xFFFF0000u;
constexpr std::uint32_t kGreen = 0xFF00C000u;
constexpr std::uint32_t kBlue = 0xFF0000FFu;
constexpr std::uint32_t kYellow = 0xFFFFC000u;
constexpr std::uint32_t kPageColours[] = {kRed, kGreen, kBlue, kYellow};

// The message of a page refused for its pictures, up to the count.
std::string RefusedFor(int page, int pictures)
{
    return "Page " + std::to_string(page) + " cannot be printed whole: " + std::to_string(pictures) +
           (pictures == 1 ? " picture on it cannot" : " pictures on it cannot");
}

// Prints the document's range; the error raised, or nullopt when it printed.
std::optional<std::string> PrintError(TRpPrinter& printer)
{
    try {
        printer.PrintRecordedPages();
    } catch (const ERpError& e) {
        return std::string(e.what());
    }
    return std::nullopt;
}

// The colour at `x` (a share of the width) half way down each printed page.
std::vector<QRgb> ColoursAt(const FakeJob& job, double x = 0.5)
{
    std::vector<QRgb> colours;
    for (const QImage& paper : job.pages)
        colours.push_back(paper.pixel(static_cast<int>(paper.width() * x), paper.height() / 2));
    return colours;
}

class RpPrinterCheckTest : public RpPrinterTest {
protected:
    // Loads `pages` into `printer` within a picture memory of `limit` bytes.
    void Load(TRpPrinter& printer, const std::vector<std::vector<std::uint8_t>>& pages, std::uint64_t limit)
    {
        const std::filesystem::path file = folder_ / "pictures.rpp";
        ASSERT_TRUE(testsupport::WriteReportFile(pages, file));
        printer.PageList().SetPictureLimit(limit);
        std::string error;
        ASSERT_TRUE(printer.LoadRecordedDocument(file, error)) << error;
    }
};

// Page 1 checks out and is drawn, but its picture is held by the caller (as the preview showing it
// does) in a memory of one and a half pictures, so page 2's picture fails to decode once the job
// is under way: the job with page 1 on it is thrown away, as the message says, not sent.
TEST_F(RpPrinterCheckTest, APageThatFailsAfterTheCheckThrowsTheJobAway)
{
    std::vector<std::vector<std::uint8_t>> pages;
    for (const std::uint32_t colour : kPageColours)
        pages.push_back(testsupport::ColourPicturePage(colour, kSide));
    TRpPrinter printer;
    Load(printer, pages, kPictureBytes * 3 / 2);
    const std::shared_ptr<const Page> shown = printer.RecordedPage(1);
    ASSERT_TRUE(shown);
    {
        const HeldPictures held = HoldPictures(*shown);
        ASSERT_EQ(held.missing, 0u);
        const std::optional<std::string> error = PrintError(printer);
        ASSERT_TRUE(error) << "printed";
        EXPECT_EQ(error->rfind(RefusedFor(2, 1), 0), 0u) << *error;
        EXPECT_NE(error->find("Nothing was printed."), std::string::npos) << *error;
        EXPECT_FALSE(printer.Printer().Printing());
        ASSERT_EQ(service_->jobs.size(), 1u);  // the check let it begin
        const FakeJob& job = *service_->jobs.back();
        EXPECT_EQ(ColoursAt(job), std::vector<QRgb>{kRed});  // page 1 was drawn
        EXPECT_TRUE(job.aborted);
        EXPECT_FALSE(job.finished);
    }
    // Let go of, page 1's picture leaves room: the same document prints whole.
    EXPECT_FALSE(PrintError(printer));
    ASSERT_EQ(service_->jobs.size(), 2u);
    const FakeJob& job = *service_->jobs.back();
    EXPECT_TRUE(job.finished);
    EXPECT_FALSE(job.aborted);
    EXPECT_EQ(ColoursAt(job), (std::vector<QRgb>{kRed, kGreen, kBlue, kYellow}));
}

// A page whose picture does not decode is refused before any job begins wherever it lies in the
// range printed, the range's first and last pages too; one outside the range stops nothing.
TEST_F(RpPrinterCheckTest, EveryPageOfTheRangeIsCheckedBeforeTheJobBegins)
{
    struct Row {
        int first;  // 0: from the first page
        int last;   // 0: to the last page
        int damaged;
        std::vector<QRgb> printed;  // empty: refused for the damaged page
    };
    const Row rows[] = {
        {0, 0, 1, {}},
        {0, 0, 2, {}},
        {0, 0, 3, {}},
        {0, 0, 4, {}},
        {2, 3, 2, {}},
        {2, 3, 3, {}},
        {2, 3, 1, {kGreen, kBlue}},
        {2, 3, 4, {kGreen, kBlue}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(::testing::Message()
                     << "pages " << row.first << ".." << row.last << ", page " << row.damaged << " damaged");
        std::vector<std::vector<std::uint8_t>> pages;
        for (int n = 1; n <= 4; ++n) {
            pages.push_back(testsupport::ColourPicturePage(kPageColours[n - 1], kSide,
                                                           testsupport::PictureKind::Deflated, n == row.damaged));
        }
        TRpPrinter printer;
        Load(printer, pages, kPictureBytes * 3 / 2);
        printer.SetFirstPage(row.first);
        printer.SetLastPage(row.last);
        const std::size_t jobs = service_->jobs.size();
        const std::optional<std::string> error = PrintError(printer);
        EXPECT_FALSE(printer.Printer().Printing());
        if (row.printed.empty()) {
            ASSERT_TRUE(error) << "printed";
            EXPECT_EQ(error->rfind(RefusedFor(row.damaged, 1), 0), 0u) << *error;
            EXPECT_EQ(service_->jobs.size(), jobs) << "a job began";
            continue;
        }
        ASSERT_FALSE(error) << *error;
        ASSERT_EQ(service_->jobs.size(), jobs + 1);
        EXPECT_TRUE(service_->jobs.back()->finished);
        EXPECT_EQ(ColoursAt(*service_->jobs.back()), row.printed);
    }
}

// Page 2 draws two pictures side by side. It is refused before any job begins when they do not
// fit the document's picture memory together (at the memory's size they print), or when any of
// them does not decode, and the message counts the pictures that do not.
TEST_F(RpPrinterCheckTest, APageIsCheckedForAllItsPicturesTogether)
{
    struct Row {
        const char* name;
        int damaged;  // of page 2's two pictures
        std::uint64_t limit;
        int refusedPictures;  // 0: printed whole
    };
    constexpr std::uint64_t kBoth = 2 * kPictureBytes;
    const Row rows[] = {
        {"two pictures that fill the memory", 0, kBoth, 0},
        {"two pictures a byte past the memory", 0, kBoth - 1, 1},
        {"two pictures in a memory of one and a half", 0, kBoth * 3 / 4, 1},
        {"one of two pictures does not decode", 1, 4 * kBoth, 1},
        {"neither of two pictures decodes", 2, 4 * kBoth, 2},
    };
    const std::uint32_t both[] = {kGreen, kBlue};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const std::vector<std::vector<std::uint8_t>> pages = {
            testsupport::ColourPicturePage(kRed, kSide),
            testsupport::ColourPicturesPage(both, kSide, row.damaged),
            testsupport::ColourPicturePage(kYellow, kSide),
        };
        TRpPrinter printer;
        Load(printer, pages, row.limit);
        const std::size_t jobs = service_->jobs.size();
        const std::optional<std::string> error = PrintError(printer);
        EXPECT_FALSE(printer.Printer().Printing());
        if (row.refusedPictures > 0) {
            ASSERT_TRUE(error) << "printed";
            EXPECT_EQ(error->rfind(RefusedFor(2, row.refusedPictures), 0), 0u) << *error;
            EXPECT_NE(error->find("Nothing was printed."), std::string::npos) << *error;
            EXPECT_EQ(service_->jobs.size(), jobs) << "a job began";
            continue;
        }
        ASSERT_FALSE(error) << *error;
        ASSERT_EQ(service_->jobs.size(), jobs + 1);
        const FakeJob& job = *service_->jobs.back();
        EXPECT_TRUE(job.finished);
        EXPECT_EQ(ColoursAt(job, 0.25), (std::vector<QRgb>{kRed, kGreen, kYellow}));
        EXPECT_EQ(ColoursAt(job, 0.75), (std::vector<QRgb>{kRed, kBlue, kYellow}));
    }
}

}  // namespace
}  // namespace report::output
