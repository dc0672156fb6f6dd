/*
 * Provides a printer service for tests. It keeps named fake printers in printers_ and records each
 * print job it starts in jobs. StartJob works out device capabilities from the job's DevMode
 * through Capabilities, then returns a FakePrintJob that paints each page into a white QImage
 * appended to the shared FakeJob, so a test can inspect the pages once the job ends.
 * capabilityCalls and paperCodeCalls count queries, including StartJob's own capability lookup.
 */
#include "tests/support/fake_printer_service.h"

#include "report/output/device/paper_sizes.h"

#include <QPainter>

#include <cmath>

namespace testsupport {

using namespace report::output;

namespace {

// Converts tenths of a millimetre to device pixels at 254 tenths to the inch, rounding to the
// nearest pixel. Example: 2100 tenths at 300 dpi give 2100 / 254 * 300 = 2480.3, so 2480.
int Pixels(int tenths, int dpi) { return static_cast<int>(std::lround(tenths / 254.0 * dpi)); }

class FakePrintJob : public PrintJob {
public:
    // The first page is opened at construction, so Painter can be used at once.
    FakePrintJob(std::shared_ptr<FakeJob> job, const DeviceCaps& caps) : job_(std::move(job)), caps_(caps)
    {
        OpenPage();
    }
    ~FakePrintJob() override
    {
        // Finish and Abort end the painter themselves; this covers a job dropped without either
        // call.
        if (painter_.isActive())
            painter_.end();
    }
    FakePrintJob(const FakePrintJob&) = delete;
    FakePrintJob& operator=(const FakePrintJob&) = delete;

    QPainter& Painter() override { return painter_; }
    bool NewPage() override
    {
        // A QPainter can be active on only one device at a time, so the current page is ended
        // before the next is appended and begun.
        painter_.end();
        OpenPage();
        return true;
    }
    bool Finish() override
    {
        painter_.end();
        // The job's result lives in the shared FakeJob, which outlives this object through the
        // copy held in jobs.
        job_->finished = true;
        return true;
    }
    void Abort() override
    {
        painter_.end();
        job_->aborted = true;
    }

private:
    void OpenPage()
    {
        QImage page(caps_.physicalWidth, caps_.physicalHeight, QImage::Format_RGB32);
        // Dots per metre is dpi divided by 0.0254 metres per inch; for example, 300 dpi gives
        // 11811.
        page.setDotsPerMeterX(static_cast<int>(std::lround(caps_.dpiX / 0.0254)));
        page.setDotsPerMeterY(static_cast<int>(std::lround(caps_.dpiY / 0.0254)));
        page.fill(Qt::white);
        job_->pages.push_back(std::move(page));
        painter_.begin(&job_->pages.back());
        // Shifting the origin by the offsets means drawing at 0, 0 lands offsetX, offsetY pixels
        // into the page image.
        painter_.translate(caps_.offsetX, caps_.offsetY);
    }

    std::shared_ptr<FakeJob> job_;
    DeviceCaps caps_;
    QPainter painter_;
};

}  // namespace

FakePrinter FakePrinterService::A4Printer()
{
    FakePrinter printer;
    // Marks orientation, paper size, copies and collate as set; the printer uses A4 paper, one
    // copy, and offers A4 and Letter.
    printer.devMode.fields = kDmOrientation | kDmPaperSize | kDmCopies | kDmCollate;
    printer.devMode.paperSize = PaperCode(TRpPaperSize::A4);
    printer.devMode.copies = 1;
    printer.paperCodes = std::vector<int>{PaperCode(TRpPaperSize::A4), PaperCode(TRpPaperSize::Letter)};
    return printer;
}

QStringList FakePrinterService::PrinterNames()
{
    QStringList names;
    for (const auto& entry : printers_)
        names.push_back(entry.first);
    // Sorted so the order does not depend on how printers_ iterates.
    names.sort();
    return names;
}

std::optional<DevMode> FakePrinterService::DefaultDevMode(const QString& name)
{
    const auto found = printers_.find(name);
    if (found == printers_.end())
        return std::nullopt;
    return found->second.devMode;
}

std::optional<DeviceCaps> FakePrinterService::Capabilities(const QString& name, const DevMode& devMode)
{
    ++capabilityCalls;
    const auto found = printers_.find(name);
    if (found == printers_.end())
        return std::nullopt;
    const FakePrinter& printer = found->second;
    int width = devMode.paperWidth;
    int length = devMode.paperLength;
    const std::optional<TRpPaperSize> size = PaperSizeFromCode(devMode.paperSize);
    // A known standard paper code, flagged as set, overrides the DevMode's own width and length.
    // Default, Custom, unflagged or unknown codes keep paperWidth and paperLength.
    if ((devMode.fields & kDmPaperSize) && size && *size != TRpPaperSize::Default && *size != TRpPaperSize::Custom) {
        width = PaperWidthTenths(*size);
        length = PaperLengthTenths(*size);
    }
    // An orientation of 2, flagged as set, swaps width and length before they are turned into
    // pixels.
    if ((devMode.fields & kDmOrientation) && devMode.orientation == 2)
        std::swap(width, length);
    DeviceCaps caps;
    caps.dpiX = printer.dpiX;
    caps.dpiY = printer.dpiY;
    caps.physicalWidth = Pixels(width, printer.dpiX);
    caps.physicalHeight = Pixels(length, printer.dpiY);
    caps.offsetX = printer.offsetX;
    caps.offsetY = printer.offsetY;
    return caps;
}

std::optional<std::vector<int>> FakePrinterService::PaperCodes(const QString& name)
{
    ++paperCodeCalls;
    const auto found = printers_.find(name);
    if (found == printers_.end())
        return std::nullopt;
    return found->second.paperCodes;
}

std::unique_ptr<PrintJob> FakePrinterService::StartJob(const QString& name, const DevMode& devMode,
                                                       const QString& title, const QString& outputFileName)
{
    const auto found = printers_.find(name);
    // Unknown printers, and printers marked refusesJobs, start no job and record nothing.
    if (found == printers_.end() || found->second.refusesJobs)
        return nullptr;
    const std::optional<DeviceCaps> caps = Capabilities(name, devMode);
    auto job = std::make_shared<FakeJob>();
    job->printer = name;
    job->title = title;
    job->outputFileName = outputFileName;
    job->devMode = devMode;
    // The job is recorded before it is returned, so tests can read its pages through jobs even
    // after the PrintJob is destroyed.
    jobs.push_back(job);
    return std::make_unique<FakePrintJob>(job, *caps);
}

}  // namespace testsupport
