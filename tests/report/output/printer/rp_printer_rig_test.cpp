// The printer object prints recorded pages on the printing rig's cups-pdf queue; what comes out
// is compared with the recording by page count, paper and rendering (cups-pdf's Ghostscript
// output carries Type 3 fonts that pdftotext cannot read back).
#include "report/output/canvas/painter_canvas.h"
#include "report/output/printer/rp_printer.h"
#include "tests/support/hostile_documents.h"
#include "tests/support/ink_bounds.h"
#include "tests/support/print_rig.h"
#include "utility/rp_error.h"

#include <QAbstractButton>
#include <QApplication>
#include <QPainter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace report::output {

using namespace testsupport;
namespace {

using testsupport::PdfInfo;
using testsupport::PrintRig;

class A4Report : public ReportWindow {
public:
    explicit A4Report(bool showProgress = false) : showProgress_(showProgress) {}
    void PrintToPrinterMessage() override {}
    void ClosePreviewMessage(TRpPrinter&) override {}
    const TRpPrinterSettings& PrinterSettings() const override { return settings_; }
    bool ShowProgress() const override { return showProgress_; }
    void AfterPrint() override {}
    bool Exporting() const override { return false; }
    bool Destroying() const override { return false; }
    void RequestStop() override {}
    long double PageWidth() const override { return 2100; }
    long double PageLength() const override { return 2970; }

private:
    TRpPrinterSettings settings_;
    bool showProgress_;
};

class RpPrinterRigTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!rig_.Ready())
            GTEST_FAIL() << "the printing rig is not up (KARTOVAN_PRINT_RIG_DIR)";
    }
    // Selects the rig's queue.
    void SelectQueue(TRpPrinter& printer)
    {
        const int index = static_cast<int>(printer.Printer().Printers().indexOf(rig_.Queue()));
        ASSERT_GE(index, 0);
        printer.SetPrinterIndex(index);
        ASSERT_EQ(printer.Printer().Name(), rig_.Queue());
    }
    // The PDFs of `title` on the queue once a one-page job titled `fenceTitle`, sent after it,
    // has come out: the queue has then dealt with everything sent before.
    QStringList SentBefore(const char* fenceTitle, const QString& title)
    {
        TRpPrinter fence;
        SelectQueue(fence);
        fence.SetDestination(TRpPrinterDestination::rpdPrinter);
        fence.SetTitle(fenceTitle);
        Record(fence, 1);
        if (!rig_.WaitForPdf(fenceTitle)) {
            ADD_FAILURE() << "the fence job " << fenceTitle << " did not come out";
            return {};
        }
        return rig_.PdfFiles(title);
    }
    // Records `pages` pages: a box whose place tells the page, a frame, a line and a label
    // 20 mm from the left edge.
    static void Record(TRpPrinter& printer, int pages)
    {
        printer.BeginDoc();
        for (int page = 1; page <= pages; ++page) {
            printer.NewPage();
            Canvas& canvas = *printer.GetCanvas();
            canvas.SetBrush(Brush{qRgb(0, 0, 0), BrushStyle::Solid});
            canvas.FillRect(GdiRect(printer.DeviceX(100.0L * page), printer.DeviceY(200),
                                    printer.DeviceX(100.0L * page + 100), printer.DeviceY(300)));
            canvas.SetPen(Pen{qRgb(0, 0, 0), PenStyle::Solid, 2});
            canvas.SetBrush(Brush{qRgb(255, 255, 255), BrushStyle::Clear});
            canvas.Rectangle(
                GdiRect(printer.DeviceX(150), printer.DeviceY(1500), printer.DeviceX(1900), printer.DeviceY(2600)));
            canvas.Line(printer.DeviceX(150), printer.DeviceY(2800), printer.DeviceX(1900), printer.DeviceY(2800));
            FontSpec font;
            font.face = "Arial";
            font.points = 12;
            canvas.SetFont(font);
            canvas.SetBackground(Background{false, qRgb(255, 255, 255)});
            canvas.TextOut(printer.DeviceX(200), printer.DeviceY(600), "Tachograf - strona " + std::to_string(page));
        }
        printer.EndDoc();
    }
    // The recorded page replayed into a white picture of `size`.
    static QImage Replayed(TRpPrinter& printer, int page, QSize size)
    {
        QImage picture(size, QImage::Format_RGB32);
        picture.fill(Qt::white);
        const std::optional<Page> recorded = printer.GetRecordedPage(page);
        EXPECT_TRUE(recorded);
        if (!recorded)
            return picture;
        QPainter painter(&picture);
        PainterCanvas canvas(painter, 96);
        ReplayPage(*recorded, canvas, QRect(QPoint(0, 0), size));
        return picture;
    }

    PrintRig rig_;
};

// Dark pixels of `a` that have no dark pixel of `b` within `reach` pixels, and how many dark
// pixels `a` has.
std::pair<int, int> UnmatchedInk(const QImage& a, const QImage& b, int reach)
{
    auto dark = [](const QImage& image, int x, int y) {
        return x >= 0 && y >= 0 && x < image.width() && y < image.height() && qGray(image.pixel(x, y)) < 128;
    };
    int unmatched = 0;
    int ink = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            if (!dark(a, x, y))
                continue;
            ++ink;
            bool found = false;
            for (int dy = -reach; dy <= reach && !found; ++dy) {
                for (int dx = -reach; dx <= reach && !found; ++dx)
                    found = dark(b, x + dx, y + dy);
            }
            if (!found)
                ++unmatched;
        }
    }
    return {unmatched, ink};
}

TEST_F(RpPrinterRigTest, PrintsTheRangeOfTheRecordingAsItWasRecorded)
{
    A4Report report;
    TRpPrinter printer(&report);
    SelectQueue(printer);
    ASSERT_EQ(printer.GetPaperSize(), TRpPaperSize::A4);
    Record(printer, 3);
    printer.SetTitle("kvRange");
    printer.SetReprintRecorded(true);
    printer.SetFirstPage(2);
    printer.SetLastPage(3);
    printer.PrintRecordedPages();

    const std::optional<QString> pdf = rig_.WaitForPdf("kvRange");
    ASSERT_TRUE(pdf);
    const std::optional<PdfInfo> info = testsupport::ReadPdfInfo(*pdf);
    ASSERT_TRUE(info);
    EXPECT_EQ(info->pages, 2);
    EXPECT_NEAR(info->pageSize.width(), 595.3, 1.0);
    EXPECT_NEAR(info->pageSize.height(), 841.9, 1.0);

    for (int printed = 1; printed <= 2; ++printed) {
        SCOPED_TRACE(printed);
        const QImage paper = testsupport::RenderPdfPage(*pdf, printed, 96);
        ASSERT_FALSE(paper.isNull());
        const QImage recorded = Replayed(printer, printed + 1, paper.size());
        const auto [missing, printedInk] = UnmatchedInk(paper, recorded, 2);
        const auto [lost, recordedInk] = UnmatchedInk(recorded, paper, 2);
        EXPECT_GT(recordedInk, 3000);
        EXPECT_LT(missing, printedInk / 50) << "ink printed where the recording has none";
        EXPECT_LT(lost, recordedInk / 50) << "ink of the recording that did not print";

        // The label's ink starts 20 mm (56.7 pt) from the paper's left edge.
        const QImage fine = testsupport::RenderPdfPage(*pdf, printed, 288);
        ASSERT_FALSE(fine.isNull());
        const int top = 4 * 164;  // 58 mm down: the label's row, nothing else there
        const QRect label = testsupport::InkBounds(fine.copy(0, top, fine.width(), 4 * 28));
        ASSERT_FALSE(label.isEmpty());
        EXPECT_NEAR(label.left() / 4.0, 56.7, 1.0);
    }
}

TEST_F(RpPrinterRigTest, PrintsCopiesOnThePaperAsked)
{
    A4Report report;
    TRpPrinter printer(&report);
    SelectQueue(printer);
    printer.Settings().SetPaperSize(TRpPaperSize::Letter);
    ASSERT_EQ(printer.GetPaperSize(), TRpPaperSize::Letter);
    Record(printer, 1);
    printer.SetTitle("kvCopies");
    printer.Settings().SetCopies(2);
    printer.SetReprintRecorded(true);
    printer.PrintRecordedPages();

    const std::optional<QString> pdf = rig_.WaitForPdf("kvCopies");
    ASSERT_TRUE(pdf);
    const std::optional<PdfInfo> info = testsupport::ReadPdfInfo(*pdf);
    ASSERT_TRUE(info);
    EXPECT_EQ(info->pages, 2);
    EXPECT_NEAR(info->pageSize.width(), 612.0, 1.0);
    EXPECT_NEAR(info->pageSize.height(), 792.0, 1.0);
}

TEST_F(RpPrinterRigTest, PrintsStraightFromARun)
{
    TRpPrinter printer;
    SelectQueue(printer);
    printer.SetDestination(TRpPrinterDestination::rpdPrinter);
    printer.SetTitle("kvDirect");
    printer.SetFirstPage(2);
    Record(printer, 3);
    EXPECT_EQ(printer.XFactor(), printer.Settings().DpiX() / 254.0L);

    const std::optional<QString> pdf = rig_.WaitForPdf("kvDirect");
    ASSERT_TRUE(pdf);
    const std::optional<PdfInfo> info = testsupport::ReadPdfInfo(*pdf);
    ASSERT_TRUE(info);
    EXPECT_EQ(info->pages, 2);
    // The box of page 2 sits 20 mm from the left.
    const QImage paper = testsupport::RenderPdfPage(*pdf, 1, 72);
    const QRect box = testsupport::InkBounds(paper.copy(0, 50, paper.width(), 30));
    EXPECT_NEAR(box.left(), 56.7, 1.0);
}

// A loaded report file of pictures, one colour a page, printed while the preview holds page 1's
// picture in a picture memory of one and a half pictures: every page comes out with its picture,
// or, with a page whose picture does not decode, nothing comes out and the user is told.
TEST_F(RpPrinterRigTest, ALoadedFileOfPicturesPrintsEveryPictureOrIsRefused)
{
    const std::uint32_t colours[] = {0xFFFF0000u, 0xFF00C000u, 0xFF0000FFu, 0xFFFFC000u};
    constexpr int kSide = 32;
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    for (const int damaged : {0, 3}) {
        SCOPED_TRACE(damaged);
        const QString title = damaged == 0 ? "kvPictures" : "kvRefused";
        std::vector<std::vector<std::uint8_t>> pages;
        for (int n = 1; n <= 4; ++n)
            pages.push_back(testsupport::ColourPicturePage(colours[n - 1], kSide, testsupport::PictureKind::Deflated,
                                                           n == damaged));
        const std::filesystem::path file = folder.filePath(title + ".rpp").toStdString();
        ASSERT_TRUE(testsupport::WriteReportFile(pages, file));
        TRpPrinter printer;
        SelectQueue(printer);
        printer.PageList().SetPictureLimit(kSide * kSide * 4 * 3 / 2);
        std::string error;
        ASSERT_TRUE(printer.LoadRecordedDocument(file, error)) << error;
        const std::shared_ptr<const Page> shown = printer.RecordedPage(1);
        ASSERT_TRUE(shown);
        ASSERT_EQ(HoldPictures(*shown).missing, 0u);
        printer.SetTitle(title);
        if (damaged != 0) {
            EXPECT_THROW(
                {
                    try {
                        printer.PrintRecordedPages();
                    } catch (const ERpError& e) {
                        EXPECT_EQ(std::string(e.what()).rfind("Page 3 cannot be printed whole", 0), 0u) << e.what();
                        throw;
                    }
                },
                ERpError);
            continue;
        }
        printer.PrintRecordedPages();
        const std::optional<QString> pdf = rig_.WaitForPdf(title);
        ASSERT_TRUE(pdf);
        const std::optional<PdfInfo> info = testsupport::ReadPdfInfo(*pdf);
        ASSERT_TRUE(info);
        ASSERT_EQ(info->pages, 4);
        for (int n = 1; n <= 4; ++n) {
            const QImage paper = testsupport::RenderPdfPage(*pdf, n, 24);
            ASSERT_FALSE(paper.isNull());
            const QRgb centre = paper.pixel(paper.width() / 2, paper.height() / 2);
            const QRgb want = colours[n - 1];
            EXPECT_NEAR(qRed(centre), qRed(want), 24) << "page " << n;
            EXPECT_NEAR(qGreen(centre), qGreen(want), 24) << "page " << n;
            EXPECT_NEAR(qBlue(centre), qBlue(want), 24) << "page " << n;
        }
    }
    // The refused print reached no queue: the queue is empty and no file of it came out.
    EXPECT_TRUE(rig_.WaitForPdf("kvPictures"));
    EXPECT_TRUE(rig_.PdfFiles("kvRefused").isEmpty());
}

// A loaded document of pictures whose page 2 fails once the job is under way (page 1's picture
// held by the caller, as the preview showing it does, in a memory of one and a half pictures):
// the job with page 1 on it never reaches the queue.
TEST_F(RpPrinterRigTest, APageThatFailsAfterTheCheckSendsNothing)
{
    constexpr int kSide = 32;
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    std::vector<std::vector<std::uint8_t>> pages;
    for (const std::uint32_t colour : {0xFFFF0000u, 0xFF00C000u, 0xFF0000FFu, 0xFFFFC000u})
        pages.push_back(testsupport::ColourPicturePage(colour, kSide));
    const std::filesystem::path file = folder.filePath("held.rpp").toStdString();
    ASSERT_TRUE(testsupport::WriteReportFile(pages, file));
    TRpPrinter printer;
    SelectQueue(printer);
    printer.PageList().SetPictureLimit(kSide * kSide * 4 * 3 / 2);
    std::string error;
    ASSERT_TRUE(printer.LoadRecordedDocument(file, error)) << error;
    const std::shared_ptr<const Page> shown = printer.RecordedPage(1);
    ASSERT_TRUE(shown);
    const HeldPictures held = HoldPictures(*shown);
    ASSERT_EQ(held.missing, 0u);
    printer.SetTitle("kvLateFailure");
    try {
        printer.PrintRecordedPages();
        ADD_FAILURE() << "printed";
    } catch (const ERpError& e) {
        EXPECT_EQ(std::string(e.what()).rfind("Page 2 cannot be printed whole", 0), 0u) << e.what();
    }
    EXPECT_FALSE(printer.Printer().Printing());

    const QStringList sent = SentBefore("kvFenceLateFailure", "kvLateFailure");
    EXPECT_TRUE(sent.isEmpty()) << sent.join(", ").toStdString();
}

// A queue that refuses the job: the user is told the printer did not take the document, whether
// a recording is printed again or a run prints straight to the printer, and nothing prints.
TEST_F(RpPrinterRigTest, AJobTheQueueRefusesIsReported)
{
    struct Row {
        const char* title;
        const char* fenceTitle;
        bool reprint;
    };
    const Row rows[] = {{"kvRefusedReprint", "kvFenceRefusedReprint", true},
                        {"kvRefusedDirect", "kvFenceRefusedDirect", false}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.title);
        {
            const RefusingQueue refusing(rig_);
            ASSERT_TRUE(refusing.Refusing());
            A4Report report;
            TRpPrinter printer(&report);
            SelectQueue(printer);
            printer.SetTitle(row.title);
            if (!row.reprint)
                printer.SetDestination(TRpPrinterDestination::rpdPrinter);
            try {
                // Straight to the printer, the document is handed over when the run ends.
                Record(printer, 2);
                if (row.reprint) {
                    printer.SetReprintRecorded(true);
                    printer.PrintRecordedPages();
                }
                ADD_FAILURE() << "taken as sent";
            } catch (const ERpError& e) {
                EXPECT_STREQ(e.what(), "The printer did not take the document");
            }
            EXPECT_FALSE(printer.Printer().Printing());
        }
        const QStringList sent = SentBefore(row.fenceTitle, row.title);
        EXPECT_TRUE(sent.isEmpty()) << sent.join(", ").toStdString();
    }
}

// The progress window's Cancel button, when the window is up.
QAbstractButton* ProgressCancelButton()
{
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* button = widget->findChild<QAbstractButton*>("CancelButton"); button && widget->isVisible())
            return button;
    }
    return nullptr;
}

// A print cancelled after two of four pages were drawn sends nothing to the queue: neither from
// the progress window of a reprint nor from a run printing straight to the printer. A whole job
// printed after it tells when the queue has dealt with everything sent before.
TEST_F(RpPrinterRigTest, ACancelledPrintSendsNothing)
{
    struct Row {
        const char* title;
        const char* fenceTitle;
        bool fromProgressWindow;
    };
    const Row rows[] = {{"kvCancelReprint", "kvFenceReprint", true}, {"kvCancelDirect", "kvFenceDirect", false}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.title);
        A4Report report(row.fromProgressWindow);
        TRpPrinter printer(&report);
        SelectQueue(printer);
        if (row.fromProgressWindow) {
            Record(printer, 4);
            printer.SetTitle(row.title);
            printer.SetReprintRecorded(true);
            bool clicked = false;
            QObject::connect(&printer, &TRpPrinter::ProgressPosted, [&clicked](int percent) {
                QAbstractButton* cancel = ProgressCancelButton();
                if (percent >= 50 && cancel && !clicked) {
                    clicked = true;
                    cancel->click();
                }
            });
            printer.PrintRecordedPages();
            EXPECT_TRUE(clicked);
        } else {
            printer.SetDestination(TRpPrinterDestination::rpdPrinter);
            printer.SetTitle(row.title);
            printer.BeginDoc();
            for (int page = 1; page <= 2; ++page) {
                printer.NewPage();
                Canvas& canvas = *printer.GetCanvas();
                canvas.SetBrush(Brush{qRgb(0, 0, 0), BrushStyle::Solid});
                canvas.FillRect(
                    GdiRect(printer.DeviceX(100), printer.DeviceY(200), printer.DeviceX(900), printer.DeviceY(900)));
            }
            // What the run does on the user's cancel.
            printer.Cancel();
            printer.AbortDoc();
        }

        const QStringList cancelled = SentBefore(row.fenceTitle, row.title);
        EXPECT_TRUE(cancelled.isEmpty()) << cancelled.join(", ").toStdString();
    }
}

}  // namespace
}  // namespace report::output
