/*
 * Checks TRpPrinter against the fixture's fake printer service (service_), whose FakeJobs keep
 * each page as a picture together with its title, settings and whether it finished or was aborted.
 * Tests drive a document through BeginDoc, NewPage and EndDoc, directly or through the fixture's
 * Run. They then read back the signals posted, the recorded pages, the jobs and where ink landed.
 * Reprints of recorded or loaded documents go through PrintRecordedPages, which may show a
 * TRpProgressForm, follow a page range and refuse a document whose pictures cannot all be held.
 * Helpers at the top gather progress forms and signal arguments for several tests.
 */
#include "report/output/printer/rp_printer.h"

#include "report/output/canvas/painter_canvas.h"
#include "report/output/device/paper_sizes.h"
#include "report/output/printer/progress_form.h"
#include "tests/report/output/printer/rp_printer_fixture.h"
#include "tests/support/hostile_documents.h"
#include "tests/support/ink_bounds.h"
#include "utility/rp_error.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFile>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTimer>

namespace report::output {
namespace {

using testing::FakeReport;
using testing::RecordingClient;
using testing::RpPrinterTest;
using testsupport::FakePrinter;
using testsupport::FakePrinterService;

// The progress windows among the top-level widgets.
std::vector<TRpProgressForm*> ProgressForms()
{
    // qobject_cast keeps only TRpProgressForm windows. Hidden forms are counted as well, so an
    // empty result means no form object is left, not just that none is visible.
    std::vector<TRpProgressForm*> forms;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* form = qobject_cast<TRpProgressForm*>(widget))
            forms.push_back(form);
    }
    return forms;
}

// The first argument of each emission caught by the spy, in emission order. Both
// FinishedPagesPosted and ProgressPosted carry their number there.
std::vector<int> Counts(const QSignalSpy& spy)
{
    std::vector<int> counts;
    for (const QList<QVariant>& call : spy)
        counts.push_back(call.at(0).toInt());
    return counts;
}

TEST_F(RpPrinterTest, FinishedPagesArePostedOncePerPage)
{
    struct Row {
        int pages;
        std::vector<int> posted;
    };
    // A run of zero pages still posts a single finished-page count of 1 while PageCount stays 0.
    // Four pages post 1, 2, 3, 4, once each.
    const Row rows[] = {{0, {1}}, {1, {1}}, {4, {1, 2, 3, 4}}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.pages);
        TRpPrinter printer;
        RecordingClient client;
        printer.SetClientWindow(&client);
        // The spy sees each emission at once. The client only gets them after processEvents,
        // because delivery to the window is queued.
        QSignalSpy spy(&printer, &TRpPrinter::FinishedPagesPosted);
        Run(printer, row.pages);
        EXPECT_EQ(Counts(spy), row.posted);
        EXPECT_EQ(printer.PageList().PageCount(), row.pages);
        EXPECT_EQ(printer.Status(), TRpPrinterStatus::rpsFinished);
        // Without this pump the queued messages never reach the client, and client.finished would
        // stay empty.
        QCoreApplication::processEvents();
        EXPECT_EQ(client.finished, row.posted);  // queued to the window
    }
}

// Without a client window, SetProgress and the finished page count are only stored, readable
// through Progress and FinishedPages. No signal is emitted.
TEST_F(RpPrinterTest, NothingIsPostedWithoutAClientWindow)
{
    TRpPrinter printer;
    QSignalSpy finished(&printer, &TRpPrinter::FinishedPagesPosted);
    QSignalSpy progress(&printer, &TRpPrinter::ProgressPosted);
    Run(printer, 2);
    printer.SetProgress(40);
    EXPECT_EQ(finished.count(), 0);
    EXPECT_EQ(progress.count(), 0);
    EXPECT_EQ(printer.FinishedPages(), 2);
    EXPECT_EQ(printer.Progress(), 40);

    // A message is queued to a client that is destroyed before delivery. The printer must end up
    // with no client window rather than a dangling one.
    auto client = std::make_unique<RecordingClient>();
    printer.SetClientWindow(client.get());
    printer.SetProgress(60);
    client.reset();  // the window goes before its message arrives
    QCoreApplication::processEvents();
    EXPECT_EQ(printer.GetClientWindow(), nullptr);
}

// Calls out of order throw ERpError with a fixed message and leave the open document usable. The
// second BeginDoc fails while page 2 is open: page 1 counts as finished, the canvas stays, and
// EndDoc still closes two pages.
TEST_F(RpPrinterTest, CallsOutOfTurnRaiseAndKeepTheOpenPage)
{
    TRpPrinter printer;
    try {
        printer.NewPage();
        FAIL() << "NewPage before BeginDoc";
    } catch (const ERpError& e) {
        EXPECT_STREQ(e.what(), "Illegal call to NewPage");
    }
    printer.BeginDoc();
    printer.NewPage();
    DrawMark(printer, 1);
    printer.NewPage();
    DrawMark(printer, 2);
    try {
        printer.BeginDoc();
        FAIL() << "a second BeginDoc";
    } catch (const ERpError& e) {
        EXPECT_STREQ(e.what(), "RpPrinter not ready");
    }
    EXPECT_EQ(printer.FinishedPages(), 1);
    ASSERT_NE(printer.GetCanvas(), nullptr);
    printer.EndDoc();
    EXPECT_EQ(printer.PageList().PageCount(), 2);
    EXPECT_TRUE(printer.GetRecordedPage(2));
    // After EndDoc the document is closed again, so NewPage is as illegal as before BeginDoc.
    EXPECT_THROW(printer.NewPage(), ERpError);
}

TEST_F(RpPrinterTest, DevicePixelsRoundHalvesToEven)
{
    FakePrinter half = FakePrinterService::A4Printer();
    // With XFactor 0.5 every odd number of tenths lands on a half pixel. This exposes the rounding
    // rule.
    half.dpiX = half.dpiY = 127;  // 0.5 pixel a tenth of a millimetre
    UsePrinter(half);
    TRpPrinter printer;
    printer.SetDestination(TRpPrinterDestination::rpdPrinter);
    printer.BeginDoc();
    ASSERT_EQ(printer.XFactor(), 0.5L);
    struct Row {
        long double tenths;
        int pixels;
    };
    // Traces: 1 → 0.5 → 0; 3 → 1.5 → 2; 5 → 2.5 → 2; -3 → -1.5 → -2; 7 → 3.5 → 4. Halves go to the
    // even neighbour, for position and size alike.
    for (const Row& row : {Row{1, 0}, Row{3, 2}, Row{5, 2}, Row{-3, -2}, Row{7, 4}}) {
        EXPECT_EQ(printer.DeviceX(row.tenths), row.pixels) << static_cast<double>(row.tenths);
        EXPECT_EQ(printer.DeviceY(row.tenths), row.pixels);
        EXPECT_EQ(printer.DeviceWidth(row.tenths), row.pixels);
        EXPECT_EQ(printer.DeviceHeight(row.tenths), row.pixels);
    }
    printer.AbortDoc();
}

// Each axis keeps its own resolution: on a 300 x 600 dpi printer widths and X go by 300 dpi,
// heights and Y by 600, both in the lengths converted and on the paper.
TEST_F(RpPrinterTest, WidthsAndHeightsFollowTheirOwnAxisOnAPrinterOfTwoResolutions)
{
    FakePrinter tall = FakePrinterService::A4Printer();
    tall.dpiX = 300;
    tall.dpiY = 600;
    // A small paper of its own: a 300 x 600 dpi A4 page would be a picture of 17 million pixels.
    tall.devMode.fields |= kDmPaperWidth | kDmPaperLength;
    // Adding the Custom paper code lets the 1000 x 1000 tenths paper set below take effect. The
    // page picture then stays small.
    tall.paperCodes->push_back(PaperCode(TRpPaperSize::Custom));
    UsePrinter(tall);
    TRpPrinter printer;
    printer.Settings().SetPaperSize(TRpPaperSize::Custom);
    printer.Settings().SetPaperWidth(1000);
    printer.Settings().SetPaperLength(1000);
    printer.SetDestination(TRpPrinterDestination::rpdPrinter);
    printer.BeginDoc();
    ASSERT_EQ(printer.XFactor(), 300 / 254.0L);
    ASSERT_EQ(printer.YFactor(), 600 / 254.0L);
    struct Row {
        long double tenths;
        int across;  // x 300 / 254, halves to even
        int down;    // x 600 / 254
    };
    // Traces at 300/254 and 600/254: 100 → 118.1 / 236.2 → 118 / 236; 1 → 1.18 / 2.36 → 1 / 2; -50
    // → -59.05 / -118.1 → -59 / -118; 254 gives exactly 300 / 600.
    for (const Row& row : {Row{254, 300, 600}, Row{100, 118, 236}, Row{1, 1, 2}, Row{-50, -59, -118}}) {
        SCOPED_TRACE(static_cast<double>(row.tenths));
        EXPECT_EQ(printer.DeviceWidth(row.tenths), row.across);
        EXPECT_EQ(printer.DeviceHeight(row.tenths), row.down);
        EXPECT_EQ(printer.DeviceX(row.tenths), row.across);
        EXPECT_EQ(printer.DeviceY(row.tenths), row.down);
    }

    // A box 30 mm wide and 10 mm high, 10 mm from the left and 20 mm down, drawn by its width
    // and height: 354 x 236 pixels at (118, 472).
    printer.NewPage();
    Canvas& canvas = *printer.GetCanvas();
    canvas.SetBrush(Brush{qRgb(0, 0, 0), BrushStyle::Solid});
    const int left = printer.DeviceX(100);
    const int top = printer.DeviceY(200);
    canvas.FillRect(GdiRect(left, top, left + printer.DeviceWidth(300), top + printer.DeviceHeight(100)));
    printer.EndDoc();
    const testsupport::FakeJob& job = *service_->jobs.back();
    ASSERT_EQ(job.pages.size(), 1u);
    // 100 mm of paper: 1000 × 300 / 254 = 1181.1 → 1181 pixels across, and 1000 × 600 / 254 =
    // 2362.2 → 2362 down.
    EXPECT_EQ(job.pages[0].size(), QSize(1181, 2362));
    EXPECT_EQ(testsupport::InkBounds(job.pages[0]), QRect(118, 472, 354, 236));
}

// Recording ignores the printer's unprintable margins and resolution. Only a document sent
// straight to the printer subtracts the offsets from positions.
TEST_F(RpPrinterTest, OffsetsCountOnlyWhenPrinting)
{
    FakePrinter margins = FakePrinterService::A4Printer();
    margins.dpiX = margins.dpiY = 254;
    margins.offsetX = 40;
    margins.offsetY = 60;
    UsePrinter(margins);
    TRpPrinter printer;
    printer.BeginDoc();
    EXPECT_EQ(printer.GetOffsetX(), 0);
    // 100 tenths at 96 dpi: 100 × 96 / 254 = 37.8 → 38, with offset 0.
    EXPECT_EQ(printer.DeviceX(100), 38);  // 96 dpi
    printer.EndDoc();

    TRpPrinter direct;
    direct.SetDestination(TRpPrinterDestination::rpdPrinter);
    direct.BeginDoc();
    EXPECT_EQ(direct.GetOffsetX(), 40);
    // At 254 dpi the factor is 1, so position 100 minus offset 40 gives 60 across, and minus
    // offset 60 gives 40 down.
    EXPECT_EQ(direct.DeviceX(100), 60);
    EXPECT_EQ(direct.DeviceY(100), 40);
    direct.AbortDoc();
}

// An export is handed the device as it converts lengths when the export starts; the default
// printer's resolution is asked only when a picture needs it, and no document is left behind.
TEST_F(RpPrinterTest, AnExportIsHandedTheDeviceInForce)
{
    FakePrinter margins = FakePrinterService::A4Printer();
    margins.dpiX = 300;
    margins.dpiY = 600;
    margins.offsetX = 40;
    margins.offsetY = 60;
    UsePrinter(margins);
    service_->SetDefault("Office");
    for (const TRpPrinterDestination destination :
         {TRpPrinterDestination::rpdRecord, TRpPrinterDestination::rpdPrinter}) {
        SCOPED_TRACE(static_cast<int>(destination));
        TRpPrinter printer;
        printer.SetDestination(destination);
        printer.BeginDoc();
        // The counter is cleared after BeginDoc. This way it counts only the capability queries
        // made through the export device.
        service_->capabilityCalls = 0;
        const ExportDevice device = printer.DeviceForExport();
        EXPECT_EQ(device.XFactor, printer.XFactor());
        EXPECT_EQ(device.YFactor, printer.YFactor());
        EXPECT_EQ(device.OffsetX, printer.GetOffsetX());
        EXPECT_EQ(device.OffsetY, printer.GetOffsetY());
        // 39.5 and 1234.4 check that the export device rounds fractional tenths exactly as the
        // printer does.
        for (const long double tenths : {0.0L, 39.5L, 100.0L, 1234.4L, -20.0L}) {
            EXPECT_EQ(device.DeviceX(tenths), printer.DeviceX(tenths)) << static_cast<double>(tenths);
            EXPECT_EQ(device.DeviceY(tenths), printer.DeviceY(tenths)) << static_cast<double>(tenths);
        }
        EXPECT_EQ(service_->capabilityCalls, 0);
        // PictureResolution is asked lazily: no capability query before the call, exactly one
        // during it. It answers the default printer's dpiX.
        ASSERT_TRUE(device.PictureResolution);
        EXPECT_EQ(device.PictureResolution(), 300);
        EXPECT_EQ(service_->capabilityCalls, 1);
        printer.AbortDoc();
    }
    EXPECT_TRUE(service_->jobs.empty());
}

TEST_F(RpPrinterTest, PicturesAreMeantForTheDefaultPrintersResolutionOr96)
{
    struct Row {
        const char* name;
        const char* defaultPrinter;
        int dpiX;
        int expected;
    };
    // The picture resolution falls back to 96 whenever the default printer cannot give one: none
    // named, named but absent, or reporting dpiX 0.
    const Row rows[] = {
        {"the default printer's", "Office", 300, 300},
        {"no default printer", "", 300, 96},
        {"a default printer that is gone", "Gone", 300, 96},
        {"a printer that names no resolution", "Office", 0, 96},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        FakePrinter office = FakePrinterService::A4Printer();
        office.dpiX = row.dpiX;
        UsePrinter(office);
        service_->SetDefault(QString::fromLatin1(row.defaultPrinter));
        EXPECT_EQ(DefaultPrinterResolution(), row.expected);
    }
    EXPECT_TRUE(service_->jobs.empty());
}

TEST_F(RpPrinterTest, RecordsPagesOfThePapersSizeAt96Dpi)
{
    struct Row {
        TRpPaperSize paper;
        int orientation;
        int width;
        int height;
    };
    // Recorded pages are 96 dpi pictures. A4 2100 × 2970 tenths gives 793.7 × 1122.5, rounded to
    // 794 × 1123. Letter, 8.5 × 11 inches, gives exactly 816 × 1056. Orientation 1 swaps width and
    // height.
    const Row rows[] = {
        {TRpPaperSize::A4, 0, 794, 1123},
        {TRpPaperSize::A4, 1, 1123, 794},
        {TRpPaperSize::Letter, 0, 816, 1056},
    };
    for (const Row& row : rows) {
        TRpPrinter printer;
        printer.Settings().SetPaperSize(row.paper);
        printer.Settings().SetOrientation(row.orientation);
        Run(printer, 1);
        const std::optional<Page> page = printer.GetRecordedPage(1);
        ASSERT_TRUE(page);
        EXPECT_EQ(page->header.pixelWidth, row.width);
        EXPECT_EQ(page->header.pixelHeight, row.height);
        EXPECT_EQ(page->header.widthTenths, printer.GetPageWidth());
        EXPECT_EQ(page->header.lengthTenths, printer.GetPageLength());
        EXPECT_EQ(printer.DeviceWidth(printer.GetPageWidth()), row.width);
        // Recorded pages are numbered from 1: page 0 and the page past the last give nothing.
        EXPECT_FALSE(printer.GetRecordedPage(0));
        EXPECT_FALSE(printer.GetRecordedPage(2));
    }
}

TEST_F(RpPrinterTest, PrintsOnlyThePagesInItsRange)
{
    struct Row {
        int first;
        int last;
        std::vector<int> printed;
    };
    // A first or last page of 0 leaves that end open. 0..0 prints all six pages, 5..0 prints 5 and
    // 6, and 0..2 prints 1 and 2.
    const Row rows[] = {
        {3, 4, {3, 4}}, {0, 0, {1, 2, 3, 4, 5, 6}}, {5, 0, {5, 6}}, {0, 2, {1, 2}}, {6, 6, {6}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(::testing::Message() << row.first << ".." << row.last);
        TRpPrinter printer;
        printer.SetDestination(TRpPrinterDestination::rpdPrinter);
        printer.SetTitle("Lista");
        printer.SetFirstPage(row.first);
        printer.SetLastPage(row.last);
        Run(printer, 6);
        const std::shared_ptr<testsupport::FakeJob> job = service_->jobs.back();
        EXPECT_TRUE(job->finished);
        EXPECT_EQ(job->title, "Lista");
        std::vector<int> printed;
        for (const QImage& page : job->pages)
            printed.push_back(MarkOf(page, 60));
        EXPECT_EQ(printed, row.printed);
        // Printing straight to the printer keeps no recording: the page list stays empty even
        // though six pages were run.
        EXPECT_EQ(printer.PageList().PageCount(), 0);  // nothing recorded
    }
}

TEST_F(RpPrinterTest, LowResolutionPrintersKeepAUsableFactor)
{
    FakePrinter coarse = FakePrinterService::A4Printer();
    coarse.dpiX = 60;
    // 20 dpi would give a Y factor of 20 / 254 ≈ 0.079. BeginDoc replaces it with 96 / 254 ≈
    // 0.37795, while X keeps 60 / 254. Once pages open, YFactor reads 1.0.
    coarse.dpiY = 20;  // below 25.4 dpi: a factor under 0.1
    UsePrinter(coarse);
    TRpPrinter printer;
    printer.SetDestination(TRpPrinterDestination::rpdPrinter);
    printer.BeginDoc();
    EXPECT_NEAR(static_cast<double>(printer.YFactor()), 0.37795, 1e-5);
    EXPECT_NEAR(static_cast<double>(printer.XFactor()), 60 / 254.0, 1e-9);
    for (int page = 0; page < 2; ++page) {
        printer.NewPage();
        EXPECT_EQ(printer.YFactor(), 1.0L);
    }
    printer.EndDoc();
    EXPECT_EQ(service_->jobs.back()->pages.size(), 2u);
}

TEST_F(RpPrinterTest, DirectPrintsApplyTheSettingsAndFireAfterPrint)
{
    TRpPrinter printer;
    int afterPrints = 0;
    // The callback is passed the printer that printed and must fire exactly once for a direct run.
    printer.SetAfterPrintCallback([&](TRpPrinter& sender) {
        EXPECT_EQ(&sender, &printer);
        ++afterPrints;
    });
    printer.SetDestination(TRpPrinterDestination::rpdPrinter);
    printer.Settings().SetCopies(3);
    printer.Settings().SetOrientation(1);
    printer.Settings().SetPaperSize(TRpPaperSize::Letter);
    Run(printer, 1);
    EXPECT_EQ(afterPrints, 1);
    const testsupport::FakeJob& job = *service_->jobs.back();
    // The settings reach the job's devMode: copies as given, orientation 1 read back as 2, Letter
    // as paper code 1. The page picture comes out wider than tall.
    EXPECT_EQ(job.devMode.copies, 3);
    EXPECT_EQ(job.devMode.orientation, 2);
    EXPECT_EQ(job.devMode.paperSize, 1);
    EXPECT_GT(job.pages.front().width(), job.pages.front().height());
}

TEST_F(RpPrinterTest, RecordedPagesPrintInTheirRangeWithProgress)
{
    FakeReport report;
    report.showProgress = true;
    TRpPrinter printer(&report);
    RecordingClient preview;
    printer.SetClientWindow(&preview);
    Run(printer, 6);
    // Pumping the queue and then clearing the preview's progress log leaves only messages from the
    // reprint, so an empty log proves none reached the preview.
    QCoreApplication::processEvents();
    preview.progress.clear();
    printer.SetReprintRecorded(true);
    printer.SetFirstPage(3);
    printer.SetLastPage(4);
    QSignalSpy progress(&printer, &TRpPrinter::ProgressPosted);
    // While printing, the progress window follows the run in the preview's place.
    int seen = 0;
    // Each progress emission checks that exactly one progress form is visible and bound to this
    // printer, and that it stands as the client window.
    QObject::connect(&printer, &TRpPrinter::ProgressPosted, [&] {
        const std::vector<TRpProgressForm*> forms = ProgressForms();
        ASSERT_EQ(forms.size(), 1u);
        EXPECT_TRUE(forms[0]->isVisible());
        EXPECT_EQ(forms[0]->RpPrinter(), &printer);
        EXPECT_EQ(printer.GetClientWindow(), forms[0]);
        ++seen;
    });
    printer.PrintRecordedPages();

    EXPECT_EQ(seen, 2);
    // Range 3..4 covers two of six pages, so progress goes 50 then 100. Afterwards the form is
    // destroyed and the preview is the client again.
    EXPECT_EQ(Counts(progress), (std::vector<int>{50, 100}));
    EXPECT_TRUE(ProgressForms().empty());
    EXPECT_EQ(printer.GetClientWindow(), &preview);
    QCoreApplication::processEvents();
    EXPECT_TRUE(preview.progress.empty());
    EXPECT_EQ(report.afterPrints, 1);
    EXPECT_EQ(report.printAgainMessages, 0);
    const testsupport::FakeJob& job = *service_->jobs.back();
    ASSERT_EQ(job.pages.size(), 2u);
    EXPECT_EQ(MarkOf(job.pages[0], 60), 3);
    EXPECT_EQ(MarkOf(job.pages[1], 60), 4);
    EXPECT_TRUE(job.finished);
}

TEST_F(RpPrinterTest, ARangeBeyondTheDocumentPrintsWhatThereIs)
{
    const std::filesystem::path file = SaveReport("three.rpp", 3);
    TRpPrinter printer;
    std::string error;
    // A loaded file sets ReprintRecorded by itself, so PrintRecordedPages prints without
    // SetReprintRecorded.
    ASSERT_TRUE(printer.LoadRecordedDocument(file, error)) << error;
    struct Row {
        int first;
        int last;
        std::vector<int> printed;
    };
    // The range is clipped to the three pages there are: 1..12 prints 1–3, -4..2 prints 1–2. 5..9
    // lies wholly outside, and no job is started for it.
    const Row rows[] = {{1, 12, {1, 2, 3}}, {-4, 2, {1, 2}}, {3, 3, {3}}, {5, 9, {}}};
    for (const Row& row : rows) {
        SCOPED_TRACE(::testing::Message() << row.first << ".." << row.last);
        const std::size_t jobsBefore = service_->jobs.size();
        printer.SetFirstPage(row.first);
        printer.SetLastPage(row.last);
        printer.PrintRecordedPages();
        std::vector<int> printed;
        // With no new job there is nothing to read, and the expected list for that row is empty.
        if (service_->jobs.size() > jobsBefore) {
            for (const QImage& page : service_->jobs.back()->pages)
                printed.push_back(MarkOf(page, 60));
        }
        EXPECT_EQ(printed, row.printed);
    }
}

TEST_F(RpPrinterTest, ProgressRunsOverThePagesOfTheRangeThatThereAre)
{
    const std::filesystem::path file = SaveReport("three.rpp", 3);
    FakeReport report;
    report.showProgress = true;
    TRpPrinter printer(&report);
    std::string error;
    ASSERT_TRUE(printer.LoadRecordedDocument(file, error)) << error;
    printer.SetReprintRecorded(true);
    struct Row {
        int first;
        int last;
        std::vector<int> progress;
    };
    // Each page posts its place in the clipped range as a rounded percentage: 1/3 → 33, 2/3 → 66.7
    // → 67, 3/3 → 100. With two pages it is 50, 100. An empty range posts nothing.
    const Row rows[] = {
        {1, 12, {33, 67, 100}}, {2, 12, {50, 100}}, {-4, 2, {50, 100}},
        {0, 0, {33, 67, 100}},  {3, 3, {100}},      {5, 9, {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(::testing::Message() << row.first << ".." << row.last);
        printer.SetFirstPage(row.first);
        printer.SetLastPage(row.last);
        QSignalSpy progress(&printer, &TRpPrinter::ProgressPosted);
        printer.PrintRecordedPages();
        EXPECT_EQ(Counts(progress), row.progress);
    }
    // A loaded document never asks the report to run again, whatever the range.
    EXPECT_EQ(report.printAgainMessages, 0);
}

TEST_F(RpPrinterTest, RecordedPagesLandOnTheReportsPageAcrossTheMargins)
{
    FakePrinter margins = FakePrinterService::A4Printer();
    margins.offsetX = 30;  // pixels at 60 dpi: 12.7 mm
    margins.offsetY = 15;
    UsePrinter(margins);
    FakeReport report;
    TRpPrinter printer(&report);
    Run(printer, 1);
    printer.SetReprintRecorded(true);
    // The reprint offsets recorded pages against the printer's margins. Without that, the mark
    // would shift by 12.7 mm and MarkOf would misread it.
    printer.PrintRecordedPages();
    const testsupport::FakeJob& job = *service_->jobs.back();
    ASSERT_EQ(job.pages.size(), 1u);
    // The mark's left edge is 10 mm from the paper's edge whatever the unprintable margin.
    EXPECT_EQ(MarkOf(job.pages[0], 60), 1);
}

// A recording without ReprintRecorded is printed by running the report again. PrintRecordedPages
// only posts that request, and starts no job.
TEST_F(RpPrinterTest, ALiveRecordingAsksTheReportToRunAgain)
{
    FakeReport report;
    TRpPrinter printer(&report);
    printer.SetReportWindow(&report);
    Run(printer, 2);
    printer.PrintRecordedPages();
    EXPECT_EQ(report.printAgainMessages, 0);  // posted, not yet delivered
    QCoreApplication::processEvents();
    EXPECT_EQ(report.printAgainMessages, 1);
    EXPECT_TRUE(service_->jobs.empty());

    // With the flag set, the same recording's two pages go straight to a job, and no further
    // run-again message is posted.
    printer.SetReprintRecorded(true);
    printer.PrintRecordedPages();
    QCoreApplication::processEvents();
    EXPECT_EQ(report.printAgainMessages, 1);
    ASSERT_EQ(service_->jobs.size(), 1u);
    EXPECT_EQ(service_->jobs[0]->pages.size(), 2u);
}

TEST_F(RpPrinterTest, CancellingAPrintAbortsIt)
{
    FakeReport report;
    TRpPrinter printer(&report);
    Run(printer, 4);
    printer.SetReprintRecorded(true);
    // Cancel on a finished recording does not stop its reprint: all four kept pages print to a
    // finished job.
    printer.Cancel();  // the recording was cancelled: what it kept prints all the same
    printer.PrintRecordedPages();
    ASSERT_EQ(service_->jobs.size(), 1u);
    EXPECT_TRUE(service_->jobs[0]->finished);
    EXPECT_EQ(service_->jobs[0]->pages.size(), 4u);

    // Cancel is pressed once the window has shown the first page's progress.
    report.showProgress = true;
    // The click goes through a zero-delay timer, so it lands only when the print pumps events. By
    // then page 2 is under way, and the aborted job holds two pages.
    QObject::connect(&printer, &TRpPrinter::ProgressPosted, [] {
        for (TRpProgressForm* form : ProgressForms())
            QTimer::singleShot(0, form->CancelButton(), &QPushButton::click);
    });
    printer.PrintRecordedPages();
    EXPECT_EQ(report.stopRequests, 1);
    ASSERT_EQ(service_->jobs.size(), 2u);
    EXPECT_TRUE(service_->jobs[1]->aborted);
    EXPECT_EQ(service_->jobs[1]->pages.size(), 2u);  // page 2 was under way when Cancel arrived
    EXPECT_FALSE(printer.Printer().Printing());
    // AfterPrint fires for the aborted print too: once for each of the two PrintRecordedPages
    // calls.
    EXPECT_EQ(report.afterPrints, 2);
}

// The colours of the pictures of a loaded document's pages, one a page.
constexpr std::uint32_t kPageColours[] = {0xFFFF0000u, 0xFF00C000u, 0xFF0000FFu, 0xFFFFC000u};

TEST_F(RpPrinterTest, LoadedPagesPrintWithEveryPictureTheyHoldOrNotAtAll)
{
    struct Row {
        const char* name;
        int damaged;        // the page whose picture does not decode (0: none)
        int unreadable;     // the page that is no page (0: none)
        const char* error;  // empty: printed whole; else refused before any job starts
    };
    // Each refusal is matched by the start of its message. The damaged page cuts off the message
    // mid-sentence to stay independent of the wording that follows.
    const Row rows[] = {
        {"every picture on paper", 0, 0, ""},
        {"a picture that does not decode", 3, 0, "Page 3 cannot be printed whole: 1 picture on it cannot"},
        {"a page that cannot be read", 0, 2, "Page 2 cannot be printed: Damaged report file (page 2: "},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        std::vector<std::vector<std::uint8_t>> pages;
        for (int n = 1; n <= 4; ++n) {
            pages.push_back(testsupport::ColourPicturePage(kPageColours[n - 1], 32, testsupport::PictureKind::Deflated,
                                                           n == row.damaged));
            // Dropping the page's last byte makes it a page that cannot be read, rather than one
            // whose picture fails.
            if (n == row.unreadable)
                pages.back().resize(pages.back().size() - 1);
        }
        const std::filesystem::path file = folder_ / "pictures.rpp";
        ASSERT_TRUE(testsupport::WriteReportFile(pages, file));
        TRpPrinter printer;
        // A memory of one and a half pictures: the page on show holds one.
        printer.PageList().SetPictureLimit(32 * 32 * 4 * 3 / 2);
        std::string error;
        ASSERT_TRUE(printer.LoadRecordedDocument(file, error)) << error;
        const std::shared_ptr<const Page> shown = printer.RecordedPage(1);
        ASSERT_TRUE(shown);
        EXPECT_EQ(HoldPictures(*shown).missing, 0u);
        const std::size_t jobs = service_->jobs.size();
        if (*row.error == '\0') {
            printer.PrintRecordedPages();
        } else {
            try {
                printer.PrintRecordedPages();
                ADD_FAILURE() << "printed";
            } catch (const ERpError& e) {
                // rfind from 0 tests that the message starts with the expected text. The second
                // check requires the refusal to say nothing was printed.
                EXPECT_EQ(std::string(e.what()).rfind(row.error, 0), 0u) << e.what();
                EXPECT_NE(std::string(e.what()).find("Nothing was printed."), std::string::npos) << e.what();
            }
        }
        EXPECT_FALSE(printer.Printer().Printing());
        // An aborted job still reaches a CUPS queue with the pages drawn: a refusal starts none.
        ASSERT_EQ(service_->jobs.size(), jobs + (*row.error == '\0' ? 1 : 0));
        if (*row.error != '\0')
            continue;
        const testsupport::FakeJob& job = *service_->jobs.back();
        EXPECT_TRUE(job.finished);
        ASSERT_EQ(job.pages.size(), 4u);
        for (std::size_t n = 0; n < 4; ++n) {
            const QImage& paper = job.pages[n];
            // The picture fills the page, so its centre must carry exactly that page's colour
            // after printing.
            EXPECT_EQ(paper.pixel(paper.width() / 2, paper.height() / 2), kPageColours[n]) << "page " << n + 1;
        }
    }
}

TEST_F(RpPrinterTest, WithoutPrintersRecordingWorksAndPrintingDoesNothing)
{
    // With the only printer removed and the shared list refreshed, printing has no target, but
    // recording still goes on.
    service_->Remove("Office");
    SharedPrinter().Refresh();
    TRpPrinter printer;
    EXPECT_FALSE(printer.PrintersPresent());
    printer.Settings().SetPaperSize(TRpPaperSize::Default);
    printer.Settings().SetOrientation(1);
    // With no printer, the Default paper is A4: 2100 × 2970 tenths, swapped by orientation 1.
    EXPECT_EQ(printer.GetPageWidth(), 2970);
    EXPECT_EQ(printer.GetPageLength(), 2100);
    Run(printer, 2);
    EXPECT_EQ(printer.PageList().PageCount(), 2);
    printer.SetReprintRecorded(true);
    printer.PrintRecordedPages();
    EXPECT_TRUE(service_->jobs.empty());

    // Every paper is taken: a loaded A5 page reads as A5.
    const std::filesystem::path file = SaveReport("a5.rpp", 1, 1480, 2100);
    TRpPrinter loading;
    std::string error;
    ASSERT_TRUE(loading.LoadRecordedDocument(file, error)) << error;
    // With no printer listing papers, the loaded 1480 × 2100 page keeps its own A5 paper. A
    // printer would give the nearest paper it lists.
    EXPECT_EQ(loading.GetPaperSize(), TRpPaperSize::A5);
    EXPECT_EQ(loading.GetPageWidth(), 1480);
}

TEST_F(RpPrinterTest, LoadingTakesOrientationAndPaperFromThePage)
{
    struct Row {
        int width;
        int length;
        TRpPaperSize loadedPaper;
        int loadedOrientation;
    };
    // Each row presets the other paper and the other orientation. A pass can then only come from
    // what the file's page says.
    const Row rows[] = {
        {2100, 2970, TRpPaperSize::A4, 0},     {2970, 2100, TRpPaperSize::A4, 1},
        {2799, 2160, TRpPaperSize::Letter, 1}, {2109, 2979, TRpPaperSize::A4, 0},  // whole millimetres count
        {1480, 2100, TRpPaperSize::Letter, 0},  // A5: the nearest paper the printer lists
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(::testing::Message() << row.width << " x " << row.length);
        const std::filesystem::path file = SaveReport("page.rpp", 2, row.width, row.length);
        TRpPrinter printer;
        printer.Settings().SetPaperSize(row.loadedPaper == TRpPaperSize::A4 ? TRpPaperSize::Letter : TRpPaperSize::A4);
        printer.Settings().SetOrientation(1 - row.loadedOrientation);
        std::string error;
        ASSERT_TRUE(printer.LoadRecordedDocument(file, error)) << error;
        EXPECT_EQ(printer.GetPaperSize(), row.loadedPaper);
        EXPECT_EQ(printer.GetOrientation(), row.loadedOrientation);
        EXPECT_EQ(printer.Status(), TRpPrinterStatus::rpsFinished);
        EXPECT_EQ(printer.PageCount(), 2);
        EXPECT_TRUE(printer.ReprintRecorded());
        EXPECT_TRUE(printer.ReportFileLoaded());
        EXPECT_NE(printer.PageStream(), nullptr);
        EXPECT_TRUE(printer.GetRecordedPage(2));
    }
}

TEST_F(RpPrinterTest, AFileThatFailsToLoadLeavesTheDocumentAsItWas)
{
    const std::filesystem::path good = SaveReport("good.rpp", 2);
    QFile file(QString::fromStdString(good.string()));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    file.close();
    const std::filesystem::path cut = folder_ / "cut.rpp";
    QFile damaged(QString::fromStdString(cut.string()));
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
    // The last 7 bytes are dropped to make a truncated copy of a good two-page file.
    damaged.write(bytes.left(bytes.size() - 7));
    damaged.close();

    TRpPrinter printer;
    printer.Settings().SetOrientation(1);
    Run(printer, 3);
    std::string error;
    // Both a truncated file and a missing one must fail with a message and leave the three-page
    // run, its orientation and its status as they were.
    for (const std::filesystem::path& bad : {cut, folder_ / "missing.rpp"}) {
        EXPECT_FALSE(printer.LoadRecordedDocument(bad, error));
        EXPECT_FALSE(error.empty());
        EXPECT_EQ(printer.Status(), TRpPrinterStatus::rpsFinished);
        EXPECT_EQ(printer.PageCount(), 3);
        EXPECT_EQ(printer.GetOrientation(), 1);
        EXPECT_FALSE(printer.ReportFileLoaded());
        EXPECT_TRUE(printer.GetRecordedPage(3));
    }
}

TEST_F(RpPrinterTest, AnAbortedRecordingSavesEveryPageItKept)
{
    struct Row {
        int pages;
        bool exporting;
        int saved;
    };
    // An aborted recording keeps its pages, except that while exporting the page open at abort is
    // not kept: three pages run, two saved. With no pages, the saved file loads with none.
    const Row rows[] = {{3, false, 3}, {3, true, 2}, {0, false, 0}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.pages * 10 + row.exporting);
        FakeReport report;
        report.exporting = row.exporting;
        TRpPrinter printer(&report);
        printer.BeginDoc();
        for (int page = 1; page <= row.pages; ++page) {
            printer.NewPage();
            DrawMark(printer, page);
        }
        printer.AbortDoc();
        EXPECT_EQ(printer.Status(), TRpPrinterStatus::rpsFinished);
        const std::filesystem::path file = folder_ / "aborted.rpp";
        std::string error;
        ASSERT_TRUE(printer.SaveRecordedDocument(file, error)) << error;
        TRpPrinter loaded;
        ASSERT_TRUE(loaded.LoadRecordedDocument(file, error)) << error;
        EXPECT_EQ(loaded.PageCount(), row.saved);
    }
}

TEST_F(RpPrinterTest, OnlyAFinishedDocumentIsSaved)
{
    TRpPrinter printer;
    std::string error;
    // Saving is refused with no document and while a page is open. The busy attempt must not leave
    // a file behind.
    EXPECT_FALSE(printer.SaveRecordedDocument(folder_ / "none.rpp", error));
    printer.BeginDoc();
    printer.NewPage();
    EXPECT_FALSE(printer.SaveRecordedDocument(folder_ / "busy.rpp", error));
    EXPECT_FALSE(std::filesystem::exists(folder_ / "busy.rpp"));
    printer.EndDoc();
    EXPECT_TRUE(printer.SaveRecordedDocument(folder_ / "done.rpp", error)) << error;
}

TEST_F(RpPrinterTest, ResetForgetsTheDocument)
{
    TRpPrinter printer;
    Run(printer, 2);
    // Reset after a finished run returns to ready with no pages, no page stream and no recorded
    // page.
    printer.Reset();
    EXPECT_EQ(printer.Status(), TRpPrinterStatus::rpsReady);
    EXPECT_EQ(printer.PageList().PageCount(), 0);
    EXPECT_EQ(printer.PageStream(), nullptr);
    EXPECT_FALSE(printer.GetRecordedPage(1));

    printer.BeginDoc();
    printer.NewPage();
    // Reset in the middle of a document cancels it and drops the canvas. A new run afterwards
    // records normally.
    printer.Reset();
    EXPECT_TRUE(printer.Cancelled());
    EXPECT_EQ(printer.GetCanvas(), nullptr);
    Run(printer, 1);
    EXPECT_EQ(printer.PageList().PageCount(), 1);
}

TEST_F(RpPrinterTest, ClosingThePreviewCancelsABusyDocumentAndTellsTheReport)
{
    FakeReport report;
    report.owned = std::make_unique<TRpPrinter>(&report);
    TRpPrinter& printer = *report.owned;
    printer.SetReportWindow(&report);
    int afterPreviews = 0;
    printer.SetAfterPreviewCallback([&](TRpPrinter&) { ++afterPreviews; });
    printer.SetPreviewActive(true);
    printer.BeginDoc();
    printer.NewPage();
    // Closing the preview while a document is open cancels it and fires the after-preview
    // callback. A second close without reopening fires nothing more.
    printer.SetPreviewActive(false);
    EXPECT_TRUE(printer.Cancelled());
    EXPECT_EQ(afterPreviews, 1);
    printer.SetPreviewActive(false);
    EXPECT_EQ(afterPreviews, 1);

    QPointer<TRpPrinter> watch(&printer);
    printer.SetPreviewActive(true);
    // Nothing is under way, so the report's close message frees the printer it owns at once.
    printer.ClosePreview();
    EXPECT_EQ(afterPreviews, 2);
    EXPECT_EQ(report.closeMessages, 1);
    EXPECT_TRUE(watch.isNull());  // released at once: nothing of its own was under way
}

// The preview window closes while the modal preview runs: the report frees the printer object
// on 1028, and the window then pumps messages and repaints through it.
class ClosingPreview : public PreviewInterface {
public:
    QWidget* ShowModal(TRpPrinter& printer) override
    {
        // A QPointer tells whether the printer survived the close after the events are pumped.
        const QPointer<TRpPrinter> watch(&printer);
        printer.ClosePreview();
        QCoreApplication::processEvents();
        aliveAfterClose = !watch.isNull();
        if (watch)
            pagesSeen = watch->PageCount();
        return nullptr;
    }
    // Static so the test can read them after the preview interface object is gone.
    static inline bool aliveAfterClose = false;
    static inline int pagesSeen = 0;
};

TEST_F(RpPrinterTest, ThePrinterObjectOutlivesTheModalPreviewThatReleasesIt)
{
    // Every modal preview from here on is a ClosingPreview, which asks for the close from inside
    // the modal call.
    SetPreviewInterfaceClass([] { return std::make_unique<ClosingPreview>(); });
    FakeReport report;
    report.owned = std::make_unique<TRpPrinter>(&report);
    QPointer<TRpPrinter> watch(report.owned.get());
    report.owned->SetReportWindow(&report);
    Run(*report.owned, 2);
    report.owned->PreviewModal();
    // Inside PreviewModal the printer survives its release and still shows both pages. It is freed
    // only once the modal call returns, and by then report.owned is reset.
    EXPECT_TRUE(ClosingPreview::aliveAfterClose);
    EXPECT_EQ(ClosingPreview::pagesSeen, 2);
    EXPECT_EQ(report.closeMessages, 1);
    EXPECT_EQ(report.owned, nullptr);
    EXPECT_TRUE(watch.isNull());
}

TEST_F(RpPrinterTest, PreviewsGoThroughOnPreviewOrTheFactory)
{
    TRpPrinter printer;
    printer.Preview();  // the base factory opens nothing
    EXPECT_EQ(printer.PreviewForm(), nullptr);

    struct CountingPreview : PreviewInterface {
        QWidget* Show(TRpPrinter&) override { return &window; }
        QWidget window;
    };
    // Static because the factory lambda captures nothing and can only reach a variable with static
    // storage.
    static QWidget* shown = nullptr;
    SetPreviewInterfaceClass([] {
        auto preview = std::make_unique<CountingPreview>();
        shown = &preview->window;
        return preview;
    });
    int onPreviews = 0;
    printer.SetOnPreview([&](TRpPrinter&) { ++onPreviews; });
    printer.Preview();
    printer.PreviewModal();
    // While an OnPreview handler is set, it replaces the factory for both Preview and
    // PreviewModal: two calls, and no window built.
    EXPECT_EQ(onPreviews, 2);
    EXPECT_EQ(shown, nullptr);
    printer.SetOnPreview({});
    printer.Preview();
    EXPECT_NE(shown, nullptr);
    EXPECT_EQ(printer.PreviewForm(), nullptr);  // the interface, and so its window, is gone
}

TEST_F(RpPrinterTest, TheClientWindowLetsGoWhenThePrinterObjectGoes)
{
    RecordingClient client;
    {
        TRpPrinter printer;
        printer.SetClientWindow(&client);
        EXPECT_EQ(printer.GetClientWindow(), &client);
    }
    // Destroying the printer detaches its client window exactly once.
    EXPECT_EQ(client.detaches, 1);
}

TEST_F(RpPrinterTest, TakesTheReportsPrinterChoices)
{
    service_->Add("Plotter", FakePrinterService::A4Printer());
    SharedPrinter().Refresh();
    SharedPrinter().SetIndex(1);
    FakeReport report;
    report.settings.MemoryLimit = 1000;
    TRpPrinter own(&report);
    // Without UseStandardprinter the report gets a printer object of its own. It still starts on
    // the shared printer's selection and takes the report's memory limit, which reaches the page
    // stream.
    EXPECT_EQ(&own.Printer() == &SharedPrinter(), false);
    EXPECT_EQ(own.Printer().Name(), "Plotter");  // the shared printer's choice
    EXPECT_EQ(own.Settings().DeviceName(), "Plotter");
    EXPECT_EQ(own.Settings().MemoryLimit(), 1000);
    Run(own, 1);
    ASSERT_NE(own.PageStream(), nullptr);
    EXPECT_EQ(own.PageStream()->MemoryLimit(), 1000);

    report.settings.UseStandardprinter = true;
    TRpPrinter standard(&report);
    EXPECT_EQ(&standard.Printer(), &SharedPrinter());
    // A report on the standard printer uses the shared object itself. Selecting index 0 through it
    // must not move the shared selection off Plotter.
    standard.SetPrinterIndex(0);  // the shared printer is not switched from here
    EXPECT_EQ(SharedPrinter().Name(), "Plotter");
}

TEST_F(RpPrinterTest, SelectingAnotherPrinterReadsItsSettings)
{
    FakePrinter plotter = FakePrinterService::A4Printer();
    plotter.dpiX = plotter.dpiY = 300;
    service_->Add("Plotter", plotter);
    TRpPrinter printer;
    ASSERT_EQ(printer.Printer().Name(), "Office");
    printer.Settings().SetCopies(4);
    // Index -1 and reselecting the current printer keep the copies set. Moving to Plotter rereads
    // its settings, copies included. An index past the list throws.
    printer.SetPrinterIndex(-1);
    printer.SetPrinterIndex(0);
    EXPECT_EQ(printer.Settings().Copies(), 4);
    printer.SetPrinterIndex(1);
    EXPECT_EQ(printer.Settings().DeviceName(), "Plotter");
    EXPECT_EQ(printer.Settings().DpiX(), 300);
    EXPECT_EQ(printer.Settings().Copies(), 1);
    EXPECT_THROW(printer.SetPrinterIndex(5), ERpError);
}

TEST_F(RpPrinterTest, AFileChosenForTheSharedPrinterTakesTheNextPrintOnIt)
{
    service_->Add("Plotter", FakePrinterService::A4Printer());
    SharedPrinter().Refresh();
    SharedPrinter().SetIndex(0);  // Office
    SharedPrinter().SetOutputFileName("/tmp/chosen.pdf");
    struct Row {
        const char* name;
        int index;
        const char* file;
    };
    // The output file chosen on the shared printer follows that printer's own entry. Another
    // printer prints to paper, and coming back restores the file. Reset lets each row start a new
    // document.
    const Row rows[] = {
        {"the printer the shared one names", -1, "/tmp/chosen.pdf"},
        {"the same printer chosen again", 0, "/tmp/chosen.pdf"},
        {"another printer", 1, ""},
        {"back on the shared printer's", 0, "/tmp/chosen.pdf"},
    };
    TRpPrinter printer;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        printer.SetPrinterIndex(row.index);
        printer.SetDestination(TRpPrinterDestination::rpdPrinter);
        printer.Reset();
        Run(printer, 1);
        EXPECT_EQ(service_->jobs.back()->outputFileName, row.file);
    }
    // Selecting a printer on the shared printer sends its documents to paper again.
    SharedPrinter().SetIndex(0);
    EXPECT_TRUE(SharedPrinter().OutputFileName().isEmpty());
    TRpPrinter later;
    later.SetDestination(TRpPrinterDestination::rpdPrinter);
    Run(later, 1);
    EXPECT_TRUE(service_->jobs.back()->outputFileName.isEmpty());
}

TEST_F(RpPrinterTest, TheCurrentPageMovesOnlyWithinTheDocument)
{
    TRpPrinter printer;
    // With no document, the current page cannot move and stays 0. After a four-page run, page 2 is
    // accepted.
    printer.SetCurrentPage(3);
    EXPECT_EQ(printer.PageNumber(), 0);
    Run(printer, 4);
    printer.SetCurrentPage(2);
    EXPECT_EQ(printer.PageNumber(), 2);
}

TEST(SubstringPosTest, GivesTheOneBasedPosition)
{
    struct Row {
        const char* sub;
        const char* s;
        int position;
    };
    // Positions are 1-based and count bytes. A missing, empty or longer needle gives 0, and a
    // single high byte is found like any other.
    const Row rows[] = {
        {"a", "abc", 1}, {"bc", "abc", 2},   {"c", "abc", 3},       {"d", "abc", 0},
        {"", "abc", 0},  {"abcd", "abc", 0}, {"\xB9", "za\xB9", 3},
    };
    for (const Row& row : rows)
        EXPECT_EQ(SubstringPos(row.sub, row.s), row.position) << row.sub;
}

}  // namespace
}  // namespace report::output
