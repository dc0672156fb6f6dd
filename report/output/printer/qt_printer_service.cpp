/*
 * Maps the report's device settings (DevMode) onto Qt's QPrinter and back, and runs print jobs on
 * Qt printers. Configure and PageSizeOf turn the DevMode fields whose flag bits are set into page
 * size, orientation, copies, duplex, colour and collation. ReadDevMode builds a DevMode from a
 * QPrinter's current layout and from what the printer supports. StartJob builds a QtPrintJob,
 * whose QPainter draws the pages. On a native printer the job draws into a temporary file, and
 * only a successful Finish hands that file to CUPS, with options CupsOptionsOf derives from the
 * printer.
 */
#include "report/output/printer/qt_printer_service.h"

#include "report/output/device/paper_sizes.h"

#include <QDir>
#include <QFile>
#include <QLibrary>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QTemporaryFile>

#include <algorithm>
#include <cmath>
#include <vector>

namespace report::output {
namespace {

// Duplex and colour codes as carried in DevMode::duplex and DevMode::color; DuplexModeOf and
// DuplexCode convert between them and Qt's modes.
constexpr int kDuplexSimplex = 1;
constexpr int kDuplexLongEdge = 2;
constexpr int kDuplexShortEdge = 3;
constexpr int kColorMonochrome = 1;
constexpr int kColorColor = 2;

// Rounds to the nearest tenth of a millimetre, e.g. 209.96 mm gives 2100.
int TenthsOfMm(qreal mm) { return static_cast<int>(std::lround(mm * 10.0)); }

// The page size a paper code stands for: Qt's own size, the report's table size where Qt has
// none, or the custom size in tenths of a millimetre.
std::optional<QPageSize> PageSizeOf(const DevMode& devMode)
{
    const int code = devMode.paperSize;
    // A zero code or the custom code skips straight to the explicit width and length below.
    if ((devMode.fields & kDmPaperSize) && code != 0 && code != kCustomPaperCode) {
        // QPageSize::id reads the code as a Windows paper id; Custom means Qt has no size for it.
        const QPageSize::PageSizeId id = QPageSize::id(code);
        if (id != QPageSize::Custom)
            return QPageSize(id);
        const std::optional<TRpPaperSize> size = PaperSizeFromCode(code);
        if (size && *size != TRpPaperSize::Custom) {
            const PaperDimensions mm = PaperDimensionsOf(*size);
            return QPageSize(QSizeF(static_cast<qreal>(mm.widthMm), static_cast<qreal>(mm.heightMm)),
                             QPageSize::Millimeter, QString(), QPageSize::ExactMatch);
        }
    }
    // Example: both flags with paperWidth 2100 and paperLength 2970 give an exact 210 x 297 mm
    // page. A code that neither Qt nor the table knows, with the paper size flag set, fails this
    // test and yields no size.
    const std::uint32_t both = kDmPaperWidth | kDmPaperLength;
    if ((devMode.fields & both) == both && devMode.paperWidth > 0 && devMode.paperLength > 0 &&
        (!(devMode.fields & kDmPaperSize) || code == kCustomPaperCode)) {
        return QPageSize(QSizeF(devMode.paperWidth / 10.0, devMode.paperLength / 10.0), QPageSize::Millimeter,
                         QString(), QPageSize::ExactMatch);
    }
    // No size leaves the printer's current page size in place in Configure.
    return std::nullopt;
}

QPrinter::DuplexMode DuplexModeOf(int duplex)
{
    switch (duplex) {
    case kDuplexLongEdge:
        return QPrinter::DuplexLongSide;
    case kDuplexShortEdge:
        return QPrinter::DuplexShortSide;
    // kDuplexSimplex and any unknown code print one-sided.
    default:
        return QPrinter::DuplexNone;
    }
}

// The options Qt's CUPS engine sends with a document it prints itself.
std::vector<std::pair<QByteArray, QByteArray>> CupsOptionsOf(QPrinter& printer)
{
    std::vector<std::pair<QByteArray, QByteArray>> options;
    const QPageLayout layout = printer.pageLayout();
    // The page size's key names the media, as Qt reports it.
    options.emplace_back("media", layout.pageSize().key().toLocal8Bit());
    const int copies = printer.copyCount();
    // A single copy sends neither a copies nor a Collate option.
    if (copies > 1)
        options.emplace_back("copies", QByteArray::number(copies));
    if (copies > 1 && printer.collateCopies())
        options.emplace_back("Collate", "True");
    const bool portrait = layout.orientation() == QPageLayout::Portrait;
    switch (printer.duplex()) {
    case QPrinter::DuplexNone:
        options.emplace_back("sides", "one-sided");
        break;
    // Auto follows the orientation: long edge for portrait, short edge for landscape.
    case QPrinter::DuplexAuto:
        options.emplace_back("sides", portrait ? "two-sided-long-edge" : "two-sided-short-edge");
        break;
    case QPrinter::DuplexLongSide:
        options.emplace_back("sides", "two-sided-long-edge");
        break;
    case QPrinter::DuplexShortSide:
        options.emplace_back("sides", "two-sided-short-edge");
        break;
    }
    // Landscape is sent as an option with an empty value.
    if (!portrait)
        options.emplace_back("landscape", "");
    return options;
}

// Hands a finished document file to a CUPS queue; false when CUPS did not take it.
bool SubmitToCups(const QString& printerName, const QString& fileName, const QString& title,
                  const std::vector<std::pair<QByteArray, QByteArray>>& options)
{
    // Two char pointers, the name/value pair layout cupsPrintFile reads.
    struct CupsOption {
        char* name;
        char* value;
    };
    using PrintFile = int (*)(const char*, const char*, const char*, int, CupsOption*);
    // The library Qt's own CUPS printing runs on, so the same server and settings.
    const auto printFile = reinterpret_cast<PrintFile>(QLibrary::resolve("cups", 2, "cupsPrintFile"));
    // Without libcups or the symbol, nothing is submitted and the job reports failure.
    if (!printFile)
        return false;
    std::vector<QByteArray> texts;
    std::vector<CupsOption> cupsOptions;
    // Reserved up front so no push_back reallocates: the pointers stored in cupsOptions point into
    // these buffers and must stay valid until the call.
    texts.reserve(options.size() * 2);
    for (const auto& [name, value] : options) {
        texts.push_back(name);
        texts.push_back(value);
        cupsOptions.push_back(CupsOption{texts[texts.size() - 2].data(), texts.back().data()});
    }
    // CUPS wants the queue without the instance.
    const QByteArray queue = printerName.section(u'/', 0, 0).toLocal8Bit();
    // cupsPrintFile returns the new job's id, or 0 on failure, hence the > 0 test; an empty option
    // list is passed as a null pointer.
    return printFile(queue.constData(), QFile::encodeName(fileName).constData(), title.toLocal8Bit().constData(),
                     static_cast<int>(cupsOptions.size()), cupsOptions.empty() ? nullptr : cupsOptions.data()) > 0;
}

class QtPrintJob : public PrintJob {
public:
    // HighResolution makes the painter work in the printer's device resolution.
    QtPrintJob(const QPrinterInfo& info, const DevMode& devMode, const QString& title, const QString& outputFileName)
        : printer_(info, QPrinter::HighResolution)
    {
        if (!outputFileName.isEmpty()) {
            // Printing to a file is PDF here, whatever the name ends with.
            printer_.setOutputFormat(QPrinter::PdfFormat);
            printer_.setOutputFileName(outputFileName);
        } else if (printer_.outputFormat() == QPrinter::NativeFormat && spool_.open()) {
            // Qt's CUPS engine sends whatever was drawn when the painter ends, even after abort():
            // it writes to our own file instead (a name without ".pdf" keeps the printer's own
            // engine), and the file is sent to the queue only when the document is finished.
            spool_.close();
            // The spool file was closed right after creation: only its name is used, and
            // QTemporaryFile keeps the file until spool_ is destroyed.
            printer_.setOutputFileName(spool_.fileName());
            // Tells Finish that it must submit the spool file itself.
            spooling_ = true;
        }
        QtPrinterService::Configure(printer_, devMode);
        printer_.setDocName(title);
    }
    ~QtPrintJob() override
    {
        // A job dropped while still drawing is aborted, so its spool file is never submitted.
        if (painter_.isActive())
            Abort();
    }
    QtPrintJob(const QtPrintJob&) = delete;
    QtPrintJob& operator=(const QtPrintJob&) = delete;

    [[nodiscard]] bool Begin() { return painter_.begin(&printer_); }
    QPainter& Painter() override { return painter_; }
    bool NewPage() override { return printer_.newPage(); }
    bool Finish() override
    {
        // The painter must end cleanly and the printer must not be in its error state.
        const bool ended = painter_.end() && printer_.printerState() != QPrinter::Error;
        // A PDF file or direct printer output is complete here; only a spooled job still has to
        // reach the queue.
        if (!ended || !spooling_)
            return ended;
        return SubmitToCups(printer_.printerName(), spool_.fileName(), printer_.docName(), CupsOptionsOf(printer_));
    }
    void Abort() override
    {
        // After abort() and end() the painter is inactive; in spool mode whatever end() writes
        // stays in the file and is never submitted.
        printer_.abort();
        painter_.end();
    }

private:
    // Declared before the printer: removed only after the printer is done with it.
    QTemporaryFile spool_{QDir::tempPath() + "/kartovan-print-XXXXXX"};
    bool spooling_ = false;
    QPrinter printer_;
    QPainter painter_;
};

}  // namespace

// Applies each DevMode field whose flag bit is set; a field without its bit keeps the printer's
// current value.
void QtPrinterService::Configure(QPrinter& printer, const DevMode& devMode)
{
    // Full page puts the painter's origin at the paper corner rather than at the printable area.
    printer.setFullPage(true);
    if (const std::optional<QPageSize> size = PageSizeOf(devMode))
        printer.setPageSize(*size);
    if (devMode.fields & kDmOrientation) {
        // Only orientation 2 means landscape; any other value is portrait.
        printer.setPageOrientation(devMode.orientation == 2 ? QPageLayout::Landscape : QPageLayout::Portrait);
    }
    if (devMode.fields & kDmCopies)
        printer.setCopyCount(std::max(1, devMode.copies));
    if (devMode.fields & kDmDuplex)
        printer.setDuplex(DuplexModeOf(devMode.duplex));
    if (devMode.fields & kDmColor) {
        // Only kColorMonochrome selects grayscale; any other code prints in colour.
        printer.setColorMode(devMode.color == kColorMonochrome ? QPrinter::GrayScale : QPrinter::Color);
    }
    if (devMode.fields & kDmCollate)
        printer.setCollateCopies(devMode.collate != 0);
}

// Maps Qt's duplex mode back to a DevMode code. DuplexAuto reads as long edge, so a round trip
// through DuplexModeOf does not restore Auto.
int QtPrinterService::DuplexCode(QPrinter::DuplexMode mode)
{
    switch (mode) {
    case QPrinter::DuplexLongSide:
    case QPrinter::DuplexAuto:
        return kDuplexLongEdge;
    case QPrinter::DuplexShortSide:
        return kDuplexShortEdge;
    case QPrinter::DuplexNone:
        break;
    }
    return kDuplexSimplex;
}

// Orientation, paper, copies, quality and collation are always filled. Duplex and colour are
// reported only when the printer supports them, so a simplex or monochrome-only printer leaves
// those flags clear.
DevMode QtPrinterService::ReadDevMode(QPrinter& printer)
{
    DevMode devMode;
    devMode.fields =
        kDmOrientation | kDmPaperSize | kDmPaperLength | kDmPaperWidth | kDmCopies | kDmPrintQuality | kDmCollate;
    const QPageLayout layout = printer.pageLayout();
    devMode.orientation = layout.orientation() == QPageLayout::Landscape ? 2 : 1;
    const QPageSize size = layout.pageSize();
    const std::optional<TRpPaperSize> known = PaperSizeFromCode(size.windowsId());
    // A size with no known Windows id, or one that maps to Default, is reported as custom; the
    // width and length below describe it either way.
    devMode.paperSize = known && *known != TRpPaperSize::Default ? PaperCode(*known) : kCustomPaperCode;
    const QSizeF mm = size.size(QPageSize::Millimeter);
    devMode.paperWidth = TenthsOfMm(mm.width());
    devMode.paperLength = TenthsOfMm(mm.height());
    devMode.copies = printer.copyCount();
    // The printer's resolution in dpi is stored as the print quality.
    devMode.printQuality = printer.resolution();
    devMode.collate = printer.collateCopies() ? 1 : 0;

    const QPrinterInfo info = QPrinterInfo::printerInfo(printer.printerName());
    const QList<QPrinter::DuplexMode> duplexModes = info.supportedDuplexModes();
    // Only long-side or short-side support counts as duplex capability.
    if (duplexModes.contains(QPrinter::DuplexLongSide) || duplexModes.contains(QPrinter::DuplexShortSide)) {
        devMode.fields |= kDmDuplex;
        devMode.duplex = DuplexCode(printer.duplex());
    }
    if (info.supportedColorModes().contains(QPrinter::Color)) {
        devMode.fields |= kDmColor;
        devMode.color = printer.colorMode() == QPrinter::Color ? kColorColor : kColorMonochrome;
    }
    return devMode;
}

QStringList QtPrinterService::PrinterNames()
{
    QStringList names = QPrinterInfo::availablePrinterNames();
    // Returned in sorted order, which QStringList makes case-sensitive by default.
    names.sort();
    return names;
}

QString QtPrinterService::DefaultPrinterName() { return QPrinterInfo::defaultPrinterName(); }

// nullopt when no printer has that name; otherwise the DevMode a fresh printer has before any
// settings are applied.
std::optional<DevMode> QtPrinterService::DefaultDevMode(const QString& name)
{
    const QPrinterInfo info = QPrinterInfo::printerInfo(name);
    if (info.isNull())
        return std::nullopt;
    QPrinter printer(info, QPrinter::HighResolution);
    return ReadDevMode(printer);
}

// nullopt for an unknown printer; otherwise the logical dpi and the paper size in device pixels
// once the DevMode is applied.
std::optional<DeviceCaps> QtPrinterService::Capabilities(const QString& name, const DevMode& devMode)
{
    const QPrinterInfo info = QPrinterInfo::printerInfo(name);
    if (info.isNull())
        return std::nullopt;
    QPrinter printer(info, QPrinter::HighResolution);
    Configure(printer, devMode);
    DeviceCaps caps;
    caps.dpiX = printer.logicalDpiX();
    caps.dpiY = printer.logicalDpiY();
    const QRect paper = printer.paperRect(QPrinter::DevicePixel).toRect();
    caps.physicalWidth = paper.width();
    caps.physicalHeight = paper.height();
    return caps;
}

std::optional<std::vector<int>> QtPrinterService::PaperCodes(const QString& name)
{
    const QPrinterInfo info = QPrinterInfo::printerInfo(name);
    if (info.isNull())
        return std::nullopt;
    std::vector<int> codes;
    for (const QPageSize& size : info.supportedPageSizes()) {
        // Sizes with no Windows id (0) are left out, so a known printer may yield an empty list,
        // while an unknown one yields nullopt.
        if (size.windowsId() != 0)
            codes.push_back(size.windowsId());
    }
    return codes;
}

std::unique_ptr<PrintJob> QtPrinterService::StartJob(const QString& name, const DevMode& devMode, const QString& title,
                                                     const QString& outputFileName)
{
    const QPrinterInfo info = QPrinterInfo::printerInfo(name);
    if (info.isNull())
        return nullptr;
    auto job = std::make_unique<QtPrintJob>(info, devMode, title, outputFileName);
    // If the painter cannot start, the unstarted job is destroyed and the caller gets null, as it
    // does for an unknown printer.
    if (!job->Begin())
        return nullptr;
    return job;
}

}  // namespace report::output
