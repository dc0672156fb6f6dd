/*
 * Gives the printable-control tests a made-up printer world, a report and a run to print with.
 * SetUp installs a fake printer service whose default printer "Office" takes custom paper, and
 * TearDown puts the earlier service back. Start builds the printer object and the report, and
 * ReplaceReport attaches a run to them. RecordedTrace and PrintedPage end the document and read
 * page 1 back, as canvas calls or as the printed image.
 */
#include "tests/report/engine/model/printable_fixture.h"

#include "report/output/canvas/trace_canvas.h"
#include "report/output/device/paper_sizes.h"
#include "report/output/pages/page_format.h"
#include "tests/support/program_bands.h"

namespace enginetest {

using namespace testsupport;

using testsupport::FakePrinter;
using testsupport::FakePrinterService;

namespace {

// The default printer "Office", which takes a paper of any size.
FakePrinter OfficePrinter(int dpiX, int dpiY)
{
    // Starts from the service's A4 printer and sets the paper width and length fields plus a
    // Custom paper code, so the paper size Start chooses is accepted.
    FakePrinter printer = FakePrinterService::A4Printer();
    printer.dpiX = dpiX;
    printer.dpiY = dpiY;
    printer.devMode.fields |= report::output::kDmPaperWidth | report::output::kDmPaperLength;
    printer.paperCodes->push_back(report::output::PaperCode(report::output::TRpPaperSize::Custom));
    return printer;
}

}  // namespace

void PrintableTest::SetUp()
{
    auto service = std::make_unique<FakePrinterService>();
    service_ = service.get();
    service_->Add("Office", OfficePrinter(600, 600));
    service_->SetDefault("Office");
    // The service passes to the printer layer while service_ keeps a raw pointer to it; the
    // service it replaces is kept to be reinstalled in TearDown.
    previous_ = report::output::InstallPrinterService(std::move(service));
    report::output::SharedPrinter().Refresh();
}

void PrintableTest::TearDown()
{
    // Teardown order: the run goes before the report and printer it was built on, and both go
    // before the earlier service returns.
    band_ = nullptr;
    run_.reset();
    report_.reset();
    printer_.reset();
    report::output::InstallPrinterService(std::move(previous_));
    report::output::SharedPrinter().Refresh();
}

void PrintableTest::Start(Device device)
{
    run_.reset();
    if (device != Device::Record96) {
        // Replaces "Office" with a printer of the chosen dpi; Record96 keeps the SetUp printer and
        // the default destination.
        service_->Add("Office", OfficePrinter(device == Device::Printer300x600 ? 300 : 600, 600));
        report::output::SharedPrinter().Refresh();
    }
    printer_ = std::make_unique<report::output::TRpPrinter>();
    if (device != Device::Record96) {
        printer_->Settings().SetPaperSize(report::output::TRpPaperSize::Custom);
        printer_->Settings().SetPaperWidth(kPaperWidth);
        printer_->Settings().SetPaperLength(kPaperLength);
        printer_->SetDestination(report::output::TRpPrinterDestination::rpdPrinter);
    }
    printer_->BeginDoc();
    printer_->NewPage();
    ReplaceReport(MakeProgramReport());
    band_ = &report::engine::CreateBand(*report_, report::engine::TRpBandType::rbDetail);
    // Height 42.3 and width 971 in tenths of a millimetre, which at 96 dpi is 16 x 367 px (971 ×
    // 96 / 254 ≈ 367).
    const long double values[] = {42.3L, 971};
    band_->Size.ReadValues(values);
}

void PrintableTest::ReplaceReport(std::unique_ptr<report::engine::TRpReport> report)
{
    band_ = nullptr;
    run_.reset();
    report_ = std::move(report);
    run_ = std::make_unique<FixedRun>(*report_, *printer_);
}

std::vector<std::string> PrintableTest::RecordedTrace()
{
    printer_->EndDoc();
    const std::optional<report::output::Page> page = printer_->GetRecordedPage(1);
    EXPECT_TRUE(page.has_value());
    if (!page)
        return {};
    report::output::TraceCanvas canvas;
    const QRect target(0, 0, page->header.pixelWidth, page->header.pixelHeight);
    report::output::ReplayPage(*page, canvas, target);
    // Drops the first and last trace lines, so the trace needs at least two lines.
    std::vector<std::string> lines(canvas.Lines().begin() + 1, canvas.Lines().end() - 1);
    const std::string wholePage =
        "SetClipRect 0,0," + std::to_string(target.width()) + ',' + std::to_string(target.height());
    for (std::string& line : lines) {
        // For a 600 x 300 target, "SetClipRect 0,0,600,300" becomes "RemoveClip".
        if (line == wholePage)
            line = "RemoveClip";
    }
    return lines;
}

QImage PrintableTest::PrintedPage()
{
    printer_->EndDoc();
    EXPECT_FALSE(service_->jobs.empty());
    if (service_->jobs.empty() || service_->jobs.back()->pages.empty())
        return {};
    return service_->jobs.back()->pages.front();
}

void PrintableTest::Export(RecordingFilter& filter)
{
    run_->filter = &filter;
    run_->printToDevice = false;
}

std::vector<std::string> LinesStartingWith(const std::vector<std::string>& lines, const std::string& prefix)
{
    std::vector<std::string> found;
    for (const std::string& line : lines) {
        // Matches only at position 0, so this is a starts-with test; an empty prefix keeps every
        // line.
        if (line.rfind(prefix, 0) == 0)
            found.push_back(line);
    }
    return found;
}

}  // namespace enginetest
