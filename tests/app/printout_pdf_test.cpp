// The printout of the largest card as the preview saves it as PDF, byte for byte: work on the
// speed of the layout and of the PDF writer must leave every byte of the file as it is.
#include "app/tc_druk.h"
#include "report/expr/rp_clock.h"
#include "report/output/canvas/painter_canvas.h"
#include "report/output/pages/page_format.h"
#include "report/output/pdf/pdf_document.h"
#include "report/output/printer/rp_printer.h"
#include "tests/app/preview_card_fixture.h"
#include "tests/support/full_card.h"

#include <QCryptographicHash>
#include <QFile>
#include <QPainter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>

namespace apptest {
namespace {

using PrintoutPdfTest = PreviewCardTest;

TEST_F(PrintoutPdfTest, TheLargestCardsPdfKeepsEveryByte)
{
    // A fixed moment for the document's creation date and for anything the report prints of now.
    constexpr double kFixedNow = 45000.5;  // 2023-03-15 12:00
    const report::expr::ScopedRpClock clock([] { return kFixedNow; });
    const tacho::CardImageData card = testsupport::YearCardImage();
    app::Tf_tcDruk form(card);
    form.RpReport1.ReportTitle = app::CardReportTitle(card, form.DateFrom, form.DateTo);
    std::string pdf;
    int pages = 0;
    // In place of the preview window: its Save as PDF, into memory.
    form.RpReport1.OnPreview = [&](report::output::TRpPrinter& printer) {
        pages = printer.PageCount();
        report::output::TRpPDFDocumentFilter filter;
        filter.Clock = [] { return kFixedNow; };
        (void)form.RpReport1.ExportWithFilter(filter);
        pdf = filter.Bytes();
    };
    (void)form.RpReport1.PreviewReport();
    ASSERT_EQ(pages, 77);
    const QByteArray digest =
        QCryptographicHash::hash(QByteArray::fromRawData(pdf.data(), static_cast<qsizetype>(pdf.size())),
                                 QCryptographicHash::Sha256)
            .toHex();
    EXPECT_EQ(pdf.size(), 3786828u);
    EXPECT_EQ(digest.toStdString(), "6227ef7e9111096a19308389695f081a00fa09e044261d7f60b844adcfa8ff46");
}

// The same printout's pages and their report file (its time of writing aside) keep every byte,
// and every page lies far inside the bounds of decoded pictures, of fonts a paint may have and
// of a page's work (its largest figures are printed: the bounds are chosen from them).
TEST_F(PrintoutPdfTest, TheLargestCardsPagesKeepEveryByteFarInsideThePictureAndFontBounds)
{
    constexpr double kFixedNow = 45000.5;
    const report::expr::ScopedRpClock clock([] { return kFixedNow; });
    const tacho::CardImageData card = testsupport::YearCardImage();
    app::Tf_tcDruk form(card);
    form.RpReport1.ReportTitle = app::CardReportTitle(card, form.DateFrom, form.DateTo);
    QCryptographicHash pages(QCryptographicHash::Sha256);
    QByteArray file;
    int count = 0;
    std::uint64_t mostPictureBytes = 0;
    long long mostFonts = 0;
    report::output::PageWork most;
    form.RpReport1.OnPreview = [&](report::output::TRpPrinter& printer) {
        count = printer.PageCount();
        for (int n = 1; n <= count; ++n) {
            const report::output::TRpPageBytes bytes = printer.PageList().GetPageBytes(n);
            ASSERT_TRUE(bytes.ok()) << bytes.error;
            pages.addData(QByteArrayView(bytes.bytes.data(), static_cast<qsizetype>(bytes.bytes.size())));
            const std::shared_ptr<const report::output::Page> page = printer.RecordedPage(n);
            ASSERT_TRUE(page);
            mostPictureBytes = std::max(mostPictureBytes, page->pictureBytes);
            most.plainBytes = std::max(most.plainBytes, page->work.plainBytes);
            most.records = std::max(most.records, page->work.records);
            most.textBytes = std::max(most.textBytes, page->work.textBytes);
            most.pictureArea = std::max(most.pictureArea, page->work.pictureArea);
            // The fonts one paint of the page makes.
            QImage image(794, 1123, QImage::Format_RGB32);
            QPainter painter(&image);
            report::output::MeasureDevice fonts;
            report::output::PainterCanvas canvas(painter, report::output::kMeasureDpi, &fonts);
            report::output::ReplayPage(*page, canvas, image.rect());
            mostFonts = std::max(mostFonts, fonts.FontsMade());
        }
        // As the page list writes it, while the preview has it.
        const QTemporaryDir folder;
        const std::filesystem::path saved = std::filesystem::path(folder.path().toStdU16String()) / "rok.rpp";
        const utility::WriteResult written = printer.PageList().SaveToFile(saved);
        ASSERT_TRUE(written.ok()) << written.error;
        QFile read(QString::fromStdU16String(saved.u16string()));
        ASSERT_TRUE(read.open(QIODevice::ReadOnly));
        file = read.readAll();
    };
    (void)form.RpReport1.PreviewReport();
    ASSERT_EQ(count, 77);
    EXPECT_EQ(pages.result().toHex().toStdString(), "65f55fc6be0329a75e1a11495846f0cb46a5bd73e707effd2a1939735ea28cb3");
    ASSERT_GT(file.size(), 24);
    file.replace(16, 8, QByteArray(8, '\0'));  // the time it was written
    EXPECT_EQ(QCryptographicHash::hash(file, QCryptographicHash::Sha256).toHex().toStdString(),
              "babcebf0300a85f9a1656fb2758f5972c13e4ed849580001428f8643a8869b09");
    EXPECT_LE(mostPictureBytes * 100, report::output::kMaxPagePictureBytes) << mostPictureBytes;
    EXPECT_LE(mostFonts * 4, static_cast<long long>(report::output::PaintFonts::kMaxFontsPerPaint)) << mostFonts;
    std::printf("largest page: %llu bytes, %llu records, %llu letters of text, %llu pixels of pictures drawn\n",
                static_cast<unsigned long long>(most.plainBytes), static_cast<unsigned long long>(most.records),
                static_cast<unsigned long long>(most.textBytes), static_cast<unsigned long long>(most.pictureArea));
    const report::output::PageWork& bounds = report::output::kMaxPageWork;
    EXPECT_GT(most.records, 0u);
    EXPECT_LE(most.plainBytes * 20, bounds.plainBytes);
    EXPECT_LE(most.records * 10, bounds.records);
    EXPECT_LE(most.textBytes * 20, bounds.textBytes);
    EXPECT_LE(most.pictureArea * 20, bounds.pictureArea);
}

}  // namespace
}  // namespace apptest
