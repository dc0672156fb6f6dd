/*
 * Runs a report's page output: BeginDoc, then NewPage for each page, then EndDoc or AbortDoc.
 * In-range pages are drawn straight onto a SystemPrinter's painter, or pages are recorded into a
 * TRpPageList. A finished recording can be previewed, saved, loaded back or printed again by
 * PrintRecordedPages, which checks every page in the range before replaying each one onto the
 * printer. Progress and finished-page counts reach an attached client window through queued
 * signals. Calls that may hand the object back to the report hold a CallGuard, which defers the
 * delete until the outermost such call returns.
 */
#include "report/output/printer/rp_printer.h"

#include "report/output/canvas/measure.h"
#include "report/output/canvas/painter_canvas.h"
#include "report/output/canvas/rounding.h"
#include "report/output/printer/progress_form.h"
#include "utility/rp_error.h"

#include <QCoreApplication>
#include <QMetaObject>

#include <algorithm>
#include <cmath>
#include <span>

namespace report::output {

// Marks a call during which the report may hand this object back (message 1028 ends in
// Release): the object is freed when the outermost such call returns, never under it.
class TRpPrinter::CallGuard {
public:
    // Counts the guarded calls under way on the printer, nested ones included.
    explicit CallGuard(TRpPrinter& printer) : printer_(printer) { ++printer_.handOverDepth_; }
    ~CallGuard()
    {
        // Only the outermost guard deletes, and only if Release was called meanwhile; the
        // reference is not used after the delete.
        if (--printer_.handOverDepth_ == 0 && printer_.releasePending_)
            delete &printer_;
    }
    CallGuard(const CallGuard&) = delete;
    CallGuard& operator=(const CallGuard&) = delete;

private:
    TRpPrinter& printer_;
};

TRpPrinter::TRpPrinter(ReportWindow* parentReport)
    : parentReport_(parentReport), pageList_(std::make_unique<TRpPageList>())
{
    // Obtained even when an own printer is used: the own printer is built on its service and
    // copies its chosen index.
    SystemPrinter& shared = SharedPrinter();
    if (parentReport) {
        settings_.SetUseStandardPrinter(parentReport->PrinterSettings().UseStandardprinter);
        settings_.SetMemoryLimit(parentReport->PrinterSettings().MemoryLimit);
    }
    if (settings_.UseStandardPrinter()) {
        printer_ = &shared;
    } else {
        ownPrinter_ = std::make_unique<SystemPrinter>(shared.Service());
        printer_ = ownPrinter_.get();
    }
    // PrintRecordedPages and SetPrinterIndex both check this flag; with no printers, settings are
    // never tied to a printer.
    printersPresent_ = !printer_->Printers().isEmpty();
    if (printersPresent_) {
        // The shared printer's choice first, so that the settings read are those of the printer
        // that will print.
        const int chosen = shared.Index();
        // The index is copied only when it is valid for the own printer's list.
        if (ownPrinter_ && chosen >= 0 && chosen < ownPrinter_->Printers().size())
            ownPrinter_->SetIndex(chosen);
        settings_.SetPrinter(printer_);
        FollowSharedOutput();
        QCoreApplication::processEvents();
    }
    // Offsets come from the settings here; BeginDoc recomputes them for the destination.
    offsetY_ = settings_.OffsetY();
    offsetX_ = settings_.OffsetX();
}

TRpPrinter::~TRpPrinter()
{
    // A document still being produced is cancelled before the page list is cleared.
    if (status_ == TRpPrinterStatus::rpsBusy)
        Cancel();
    Reset();
    if (ClientWindow* client = GetClientWindow())
        client->DetachPrinter(*this);
}

void TRpPrinter::Release(std::unique_ptr<TRpPrinter> printer)
{
    if (!printer)
        return;
    // With no guarded call under way, the unique_ptr deletes the printer when this returns.
    if (printer->handOverDepth_ > 0) {
        printer->releasePending_ = true;
        static_cast<void>(printer.release());  // freed by the CallGuard of the call under way
    }
}

// ---- Document cycle ----

bool TRpPrinter::InRange() const
{
    // A firstPage_ of 0 or less means no lower bound, and a lastPage_ below 1 means no upper
    // bound. E.g. with 3 and 5, page counts 2 and 6 are out of range and 4 is in.
    if (firstPage_ > 0 && pageCount_ < firstPage_)
        return false;
    if (lastPage_ >= 1 && pageCount_ > lastPage_)
        return false;
    return true;
}

void TRpPrinter::BeginDoc()
{
    // Refused before anything changes: a busy document keeps its open page.
    if (status_ != TRpPrinterStatus::rpsReady)
        throw ERpError("RpPrinter not ready");
    finishedPages_ = 0;
    cancelled_ = false;
    if (destination_ == TRpPrinterDestination::rpdPrinter)
        settings_.ApplyPrinterSettings();
    offsetY_ = GetOffsetY();
    offsetX_ = GetOffsetX();
    pageNumber_ = 0;
    pageCount_ = 0;
    status_ = TRpPrinterStatus::rpsBusy;
    // Recording keeps pages in a stream capped by the memory limit and draws at the record factor.
    if (destination_ == TRpPrinterDestination::rpdRecord) {
        pageList_->SetStream(std::make_unique<TRpStream>(settings_.MemoryLimit()));
        xFactor_ = yFactor_ = kRecordFactor;
    } else {
        // dpi / 254 gives dots per 1/254 inch, that is per tenth of a millimetre; e.g. 600 dpi
        // gives about 2.36.
        yFactor_ = settings_.DpiY() / 254.0L;
        xFactor_ = settings_.DpiX() / 254.0L;
        // A resolution below 25.4 dpi, such as an unknown 0, falls back to the record factor.
        if (yFactor_ < 0.1L)
            yFactor_ = kRecordFactor;
        if (xFactor_ < 0.1L)
            xFactor_ = kRecordFactor;
    }
}

void TRpPrinter::NewPage()
{
    if (status_ != TRpPrinterStatus::rpsBusy)
        throw ERpError("Illegal call to NewPage");
    // Page 0 means no page is open yet, so the first call only opens page 1.
    if (pageNumber_ > 0) {
        // True only when the page went to the printer; pages outside the range were only recorded.
        const bool printed = printerCanvas_ != nullptr;
        std::string error = ClosePage(true);
        // No printer page is started after the last page of the range; e.g. with lastPage_ 5, none
        // is started once page 5 closes.
        if (printed && error.empty() && pageCount_ != lastPage_) {
            try {
                printer_->NewPage();
            } catch (const ERpError& e) {
                error = e.what();
            }
        }
        // The finished count advances even when closing failed. The error is thrown afterwards,
        // leaving the page counters unchanged and no page open.
        SetFinishedPages(finishedPages_ + 1);
        if (!error.empty())
            throw ERpError(error);
    }
    ++pageCount_;
    ++pageNumber_;
    OpenPage();
}

void TRpPrinter::OpenPage()
{
    // Out-of-range pages of a printer document are drawn into a recorder and then discarded by
    // ClosePage, which keeps pages only for the record destination.
    if (destination_ == TRpPrinterDestination::rpdPrinter && InRange())
        OpenPrinterPage();
    else
        OpenRecordingPage();
}

void TRpPrinter::OpenRecordingPage()
{
    xFactor_ = yFactor_ = kRecordFactor;
    recorder_ = std::make_unique<PageRecorder>(PageHeaderFor(GetPageWidth(), GetPageLength()));
    canvas_ = recorder_.get();
}

void TRpPrinter::OpenPrinterPage()
{
    // The printer job starts with the first in-range page, so a document whose pages all fall
    // outside the range never starts one.
    if (!printer_->Printing()) {
        printer_->SetTitle(title_);
        printer_->BeginDoc();
    }
    const DeviceCaps& caps = printer_->JobCaps();
    // The canvas draws on the job's painter at the job's vertical dpi.
    printerCanvas_ = std::make_unique<PainterCanvas>(*printer_->Painter(), caps.dpiY);
    canvas_ = printerCanvas_.get();
    xFactor_ = caps.dpiX / 254.0L;
    yFactor_ = caps.dpiY / 254.0L;
    // Only the vertical factor has a fallback here, and it is 1.
    if (yFactor_ < 0.1L)
        yFactor_ = 1.0L;
}

std::string TRpPrinter::ClosePage(bool keepRecording)
{
    std::string error;
    // Only a recorded document with keepRecording stores the page bytes; otherwise the page is
    // simply dropped.
    if (destination_ == TRpPrinterDestination::rpdRecord && recorder_ && keepRecording) {
        const std::vector<std::uint8_t> bytes = recorder_->Bytes();
        const std::string_view page(reinterpret_cast<const char*>(bytes.data()), bytes.size());
        if (!pageList_->AddRecordedPage(page))
            error = pageList_->Error();
    }
    DropCanvases();
    return error;
}

void TRpPrinter::DropCanvases()
{
    // canvas_ is cleared before its owners are freed, so it never points at a freed canvas.
    canvas_ = nullptr;
    printerCanvas_.reset();
    recorder_.reset();
}

void TRpPrinter::EndDoc()
{
    // Not busy (never begun or already ended) makes this a no-op.
    if (status_ != TRpPrinterStatus::rpsBusy)
        return;
    std::string error;
    if (destination_ == TRpPrinterDestination::rpdPrinter) {
        // The page canvas goes before the printer job ends.
        DropCanvases();
        if (printer_->Printing()) {
            try {
                printer_->EndDoc();
            } catch (const ERpError& e) {
                error = e.what();
            }
        }
    } else if (pageCount_ > 0) {
        // The last recorded page is kept, unless no page was ever opened.
        error = ClosePage(true);
    }
    // Finished is set before any error is thrown, so a failed EndDoc still leaves a finished
    // document.
    status_ = TRpPrinterStatus::rpsFinished;
    SetFinishedPages(finishedPages_ + 1);
    QCoreApplication::processEvents();
    if (destination_ == TRpPrinterDestination::rpdRecord) {
        // A header write failure is reported only when no earlier error is pending.
        if (!pageList_->WriteHeader() && error.empty())
            error = pageList_->Error();
    } else if (afterPrint_) {
        // The after-print hook runs only for a printer document.
        afterPrint_(*this);
    }
    if (!error.empty())
        throw ERpError(error);
}

void TRpPrinter::AbortDoc()
{
    if (destination_ == TRpPrinterDestination::rpdPrinter) {
        DropCanvases();
        printer_->Abort();
    } else if (status_ == TRpPrinterStatus::rpsBusy) {
        // Called while cleaning up after a failure: nothing here may throw.
        const bool exporting = parentReport_ && parentReport_->Exporting();
        // The open page is kept unless the report is exporting.
        if (recorder_)
            static_cast<void>(ClosePage(!exporting));
        // The header still counts the pages of page 1's time: a saved file would load one page.
        static_cast<void>(pageList_->WriteHeader());
    }
    // Set even when the document was not busy.
    status_ = TRpPrinterStatus::rpsFinished;
}

void TRpPrinter::Reset()
{
    if (status_ == TRpPrinterStatus::rpsBusy)
        Cancel();
    DropCanvases();
    // A printer job left open by any route is aborted here.
    if (printer_->Printing())
        printer_->Abort();
    // The recorded stream and the page count are cleared, so no recorded page survives a reset.
    pageList_->SetStream(nullptr);
    pageList_->ResetPageCount();
    status_ = TRpPrinterStatus::rpsReady;
}

void TRpPrinter::SetCompression(bool compress) { pageList_->SetCompressed(compress); }

// ---- Geometry ----

ExportDevice TRpPrinter::DeviceForExport() const
{
    return ExportDevice{xFactor_, yFactor_, offsetX_, offsetY_, DefaultPrinterResolution};
}

// Orientation 0 keeps the paper's width as the page width; any other value swaps width and length.
int TRpPrinter::GetPageWidth() const { return GetOrientation() == 0 ? GetPaperWidth() : GetPaperLength(); }

int TRpPrinter::GetPageLength() const { return GetOrientation() == 0 ? GetPaperLength() : GetPaperWidth(); }

int TRpPrinter::GetOffsetX() const
{
    // Offsets apply only to paper output; every other destination uses 0.
    return destination_ == TRpPrinterDestination::rpdPrinter ? settings_.OffsetX() : 0;
}

int TRpPrinter::GetOffsetY() const
{
    return destination_ == TRpPrinterDestination::rpdPrinter ? settings_.OffsetY() : 0;
}

// ---- Setters ----

void TRpPrinter::ApplySettings(const TRpPrinterSettings& chosen)
{
    settings_.Apply(chosen);
    // The page range is kept on the printer rather than in settings_, and AppliedSettings adds it
    // back.
    firstPage_ = chosen.FirstPage;
    lastPage_ = chosen.LastPage;
}

TRpPrinterSettings TRpPrinter::AppliedSettings() const
{
    TRpPrinterSettings chosen = settings_.Chosen();
    chosen.FirstPage = firstPage_;
    chosen.LastPage = lastPage_;
    return chosen;
}

void TRpPrinter::SetPrinterIndex(int index)
{
    // The printer list is refreshed even when the index is then ignored.
    printer_->Refresh();
    if (!printersPresent_ || settings_.UseStandardPrinter())
        return;
    // -1 or the current index leaves the printer and its settings unchanged. Otherwise the device
    // mode is reset and the settings are re-read for the new printer.
    if (index != -1 && printer_->Index() != index) {
        printer_->SetIndex(index);
        ResetPrinterDevMode(*printer_);
        settings_.ReadPrinterSettings();
    }
    FollowSharedOutput();
}

void TRpPrinter::FollowSharedOutput()
{
    // A file chosen in the printer dialog is the shared printer's; an own printer on the same
    // printer prints there too, and on any other printer prints on paper.
    if (!ownPrinter_)
        return;
    SystemPrinter& shared = SharedPrinter();
    const bool samePrinter = ownPrinter_->Name() == shared.Name();
    ownPrinter_->SetOutputFileName(samePrinter ? shared.OutputFileName() : QString());
}

void TRpPrinter::SetCurrentPage(int n)
{
    if (pageNumber_ >= 1 && pageNumber_ <= pageCount_)
        pageNumber_ = n;
}

// ---- Progress and windows ----

ClientWindow* TRpPrinter::GetClientWindow() const { return clientObject_ ? clientWindow_ : nullptr; }

void TRpPrinter::SetClientWindow(ClientWindow* window)
{
    // Earlier connections are removed first, so only the latest window gets messages.
    disconnect(progressConnection_);
    disconnect(finishedPagesConnection_);
    clientWindow_ = window;
    clientObject_ = window ? window->WindowObject() : nullptr;
    if (!clientObject_)
        return;
    // Queued like posted messages; a window that is gone receives nothing.
    progressConnection_ = connect(
        this, &TRpPrinter::ProgressPosted, clientObject_, [window](int percent) { window->ProgressMessage(percent); },
        Qt::QueuedConnection);
    finishedPagesConnection_ = connect(
        this, &TRpPrinter::FinishedPagesPosted, clientObject_,
        [window](int count) { window->FinishedPagesMessage(count); }, Qt::QueuedConnection);
}

// The value is kept even when no window is attached.
void TRpPrinter::SetProgress(int percent)
{
    progress_ = percent;
    if (GetClientWindow())
        emit ProgressPosted(percent);
}

void TRpPrinter::SetFinishedPages(int count)
{
    finishedPages_ = count;
    if (GetClientWindow())
        emit FinishedPagesPosted(count);
}

// ---- Preview ----

void TRpPrinter::Preview()
{
    CallGuard guard(*this);
    // A preview hook replaces the built-in preview entirely.
    if (onPreview_) {
        onPreview_(*this);
        return;
    }
    const std::unique_ptr<PreviewInterface> previews = MakePreviewInterface();
    // The non-modal form is kept in previewForm_.
    previewForm_ = previews->Show(*this);
}

void TRpPrinter::PreviewModal()
{
    CallGuard guard(*this);
    if (onPreview_) {
        onPreview_(*this);
        return;
    }
    const std::unique_ptr<PreviewInterface> previews = MakePreviewInterface();
    static_cast<void>(previews->ShowModal(*this));
}

void TRpPrinter::SetPreviewActive(bool active)
{
    // Only the change from active to inactive cancels a busy document and runs the after-preview
    // hook.
    if (previewActive_ && !active) {
        if (status_ == TRpPrinterStatus::rpsBusy)
            Cancel();
        if (afterPreview_)
            afterPreview_(*this);
    }
    previewActive_ = active;
}

void TRpPrinter::ClosePreview()
{
    // Guarded because the message may lead the report to release this printer.
    CallGuard guard(*this);
    SetPreviewActive(false);
    // The report is told only while it is not being destroyed.
    if (reportWindow_ && !reportWindow_->Destroying())
        reportWindow_->ClosePreviewMessage(*this);
}

// ---- Recorded pages ----

std::optional<Page> TRpPrinter::GetRecordedPage(int n)
{
    // Returns a copy of the page, or nullopt where RecordedPage returns null.
    const std::shared_ptr<const Page> page = RecordedPage(n);
    if (!page)
        return std::nullopt;
    return *page;
}

std::shared_ptr<const Page> TRpPrinter::RecordedPage(int n)
{
    // No pages while ready; n counts from 1 up to pageCount_.
    if (status_ == TRpPrinterStatus::rpsReady || n < 1 || n > pageCount_)
        return nullptr;
    return pageList_->SharedPage(n);
}

void TRpPrinter::PrintRecordedPages()
{
    // A report that can print itself does so: the request is posted, runs later, and is skipped if
    // the report is gone by then. Reloaded documents and metafile printing take the path below.
    if (reportWindow_ && !reprintRecorded_ && !settings_.PrintMetaFile() && status_ == TRpPrinterStatus::rpsFinished) {
        const QPointer<ReportWindow> report = reportWindow_;
        QMetaObject::invokeMethod(
            report,
            [report] {
                if (report)
                    report->PrintToPrinterMessage();
            },
            Qt::QueuedConnection);
        return;
    }
    // Only a finished document prints, and only when printers are present.
    if (status_ != TRpPrinterStatus::rpsFinished || !printersPresent_)
        return;
    // A cancel belongs to the run that was cancelled: the pages it kept still print.
    cancelled_ = false;
    // A range beyond the document prints what there is of it.
    const int first = std::max(firstPage_ > 0 ? firstPage_ : 1, 1);
    const int last = std::min(lastPage_ > 0 ? lastPage_ : pageCount_, pageCount_);

    // The window lives for this print only; the client window before it gets the messages again.
    std::unique_ptr<TRpProgressForm> progress;
    ClientWindow* const client = GetClientWindow();
    // Messages are pumped while printing: the window before may be gone by the end.
    const QPointer<QObject> clientAlive = client ? client->WindowObject() : nullptr;
    // Reattaches the earlier window only if its object still exists.
    const auto restoreClient = [&] { SetClientWindow(clientAlive ? client : nullptr); };
    if (parentReport_ && parentReport_->ShowProgress()) {
        progress = std::make_unique<TRpProgressForm>(this);
        progress->show();
        SetClientWindow(progress.get());
    }
    printer_->SetTitle(title_);
    // A job left open from earlier is dropped before this one starts.
    if (printer_->Printing())
        printer_->Abort();
    settings_.ApplyPrinterSettings();
    try {
        PrintPages(first, last, progress != nullptr);
    } catch (...) {
        restoreClient();
        // Any job still open is ended before the original exception is rethrown.
        try {
            if (printer_->Printing())
                printer_->EndDoc();
        } catch (const ERpError&) {
            // The first failure is the one to report.
        }
        throw;
    }
    // The earlier window is restored before the progress form is destroyed.
    restoreClient();
    progress.reset();
    if (parentReport_)
        parentReport_->AfterPrint();
    // EndDoc runs after AfterPrint and may throw on its own.
    if (printer_->Printing())
        printer_->EndDoc();
}

MeasureDevice& TRpPrinter::PageFonts()
{
    if (!pageFonts_)
        pageFonts_ = std::make_unique<MeasureDevice>(kMeasureDpi);
    return *pageFonts_;
}

void TRpPrinter::PrintPages(int first, int last, bool showProgress)
{
    // The settings' resolution, not the job's, converts report units to dots for the target
    // rectangle.
    const long double fx = settings_.DpiX() / 254.0L;
    const long double fy = settings_.DpiY() / 254.0L;
    const int offsetX = settings_.OffsetX();
    const int offsetY = settings_.OffsetY();
    // Every page is read and its pictures checked before the job starts: a page that cannot be
    // drawn whole is refused, not left out.
    CheckPrintable(first, last);
    bool opened = false;
    // One set of fonts for the whole job: each page's canvas would make them all again.
    std::optional<MeasureDevice> fonts;
    for (int p = first; p <= last; ++p) {
        // Events are pumped for each page; a cancel that arrives this way is seen only after the
        // page is drawn.
        QCoreApplication::processEvents();
        if (showProgress) {
            // E.g. for pages 1 to 4, page 2 posts 50.
            SetProgress(RoundHalfEvenInt(static_cast<long double>(p - first + 1) / (last - first + 1) * 100));
        }
        SetCurrentPage(p);
        std::string error;
        const std::shared_ptr<const Page> page = pageList_->SharedPage(p, &error);
        // The page's pictures are held while it is drawn; checked a moment ago, they fail only
        // with the stored bytes changed or the memory taken meanwhile, and the job ends there.
        const HeldPictures held = page ? HoldPictures(*page) : HeldPictures{};
        // A page whose read or picture hold fails aborts the job and throws.
        if (!page || held.missing > 0) {
            printer_->Abort();
            throw ERpError(page ? MissingPictureText(p, held) : NotPrintableText(p, error));
        }
        // The first drawn page starts the job, and each later one starts a new page.
        if (opened)
            printer_->NewPage();
        else
            printer_->BeginDoc();
        opened = true;
        QRect target;
        if (parentReport_) {
            const long double width = parentReport_->PageWidth();
            const long double length = parentReport_->PageLength();
            // Shifts the page up and left by the offsets in dots, e.g. offsetX 50 at 600 dpi gives
            // -118, and sizes it to the report page less the offsets.
            target = GdiRect(-RoundHalfEvenInt(offsetX * fx), -RoundHalfEvenInt(offsetY * fy),
                             RoundHalfEvenInt((width - offsetX) * fx), RoundHalfEvenInt((length - offsetY) * fy));
        } else {
            const DeviceCaps& caps = printer_->JobCaps();
            // Without a report, the page fills the physical paper less the job's offsets.
            target = QRect(0, 0, caps.physicalWidth - caps.offsetX, caps.physicalHeight - caps.offsetY);
        }
        {
            // Fonts are rebuilt only when the job's vertical dpi changes.
            const int dpi = printer_->JobCaps().dpiY;
            if (!fonts || fonts->Dpi() != dpi)
                fonts.emplace(dpi);
            // The canvas is scoped so it is gone before the next page starts or the job is
            // aborted.
            PainterCanvas canvas(*printer_->Painter(), dpi, &*fonts);
            ReplayPage(*page, canvas, target);
        }
        if (cancelled_) {
            // A cancel aborts the job and stops without an error.
            printer_->Abort();
            break;
        }
    }
}

void TRpPrinter::CheckPrintable(int first, int last)
{
    for (int p = first; p <= last; ++p) {
        std::string error;
        const std::shared_ptr<const Page> page = pageList_->SharedPage(p, &error);
        if (!page)
            throw ERpError(NotPrintableText(p, error));
        // Checked before the job starts: nothing is drawn for a document that is refused.
        // Pictures are checked without decoding them whole (or disturbing the page on show); the
        // page's pictures fit the memory together when nothing else is drawn.
        std::size_t failing = 0;
        for (const PageRecord& record : page->records) {
            const auto* picture = std::get_if<page_record::Picture>(&record);
            failing += picture && !picture->picture.Decodes() ? 1 : 0;
        }
        // A page also fails when its pictures together exceed the picture store's limit.
        if (failing > 0 || page->pictureBytes > pageList_->Pictures().Limit()) {
            HeldPictures held;
            // At least 1, so a page that only exceeds the limit still reports one picture.
            held.missing = std::max<std::size_t>(failing, 1);
            throw ERpError(MissingPictureText(p, held));
        }
    }
}

std::string TRpPrinter::NotPrintableText(int page, const std::string& error)
{
    return "Page " + std::to_string(page) + " cannot be printed: " + error + ". Nothing was printed.";
}

std::string TRpPrinter::MissingPictureText(int page, const HeldPictures& held)
{
    // Singular or plural follows the count.
    return "Page " + std::to_string(page) + " cannot be printed whole: " + std::to_string(held.missing) +
           (held.missing == 1 ? " picture on it cannot" : " pictures on it cannot") +
           " be decoded within the memory a document may hold. Nothing was printed.";
}

bool TRpPrinter::LoadRecordedDocument(const std::filesystem::path& fileName, std::string& error)
{
    // Loaded aside: a file that fails leaves the document on show as it was.
    auto loaded = std::make_unique<TRpPageList>();
    // The loaded list keeps the current picture limit.
    loaded->SetPictureLimit(pageList_->Pictures().Limit());
    if (!loaded->LoadFromFile(fileName, error))
        return false;
    // Only after a successful load is the current document reset and replaced.
    if (status_ != TRpPrinterStatus::rpsReady)
        Reset();
    pageList_ = std::move(loaded);
    pageCount_ = pageList_->PageCount();
    xFactor_ = yFactor_ = kRecordFactor;
    // Page 1 as the loading read it, kept by the page list for the preview.
    if (const std::shared_ptr<const Page> first = pageCount_ >= 1 ? pageList_->SharedPage(1) : nullptr)
        ChoosePaperOf(*first);
    status_ = TRpPrinterStatus::rpsFinished;
    // Marks the pages as reloaded, so PrintRecordedPages prints them itself rather than posting to
    // the report.
    reprintRecorded_ = true;
    reportFileLoaded_ = true;
    return true;
}

void TRpPrinter::ChoosePaperOf(const Page& page)
{
    // Whole millimetres of the page's own size (the header keeps 0.1 mm).
    int w = page.header.widthTenths / 10;
    // Integer division truncates, e.g. 2105 tenths gives 210 mm.
    int h = page.header.lengthTenths / 10;
    // A page wider than long gets orientation 1 and its sides swapped, so the search below
    // compares portrait sizes.
    if (h < w) {
        settings_.SetOrientation(1);
        std::swap(w, h);
    } else {
        settings_.SetOrientation(0);
    }
    int best = 32000;
    for (int i = 1; i <= 26; ++i) {
        const TRpPaperSize size = *PaperSizeFromOrdinal(i);
        const PaperDimensions mm = PaperDimensionsOf(size);
        const int d = std::abs(static_cast<int>(mm.widthMm) - w) + std::abs(static_cast<int>(mm.heightMm) - h);
        // Each ordinal from 1 to 26 is scored as width difference plus height difference in whole
        // millimetres. Only a strictly smaller score replaces the choice, so among equally close
        // sizes the lowest ordinal is kept.
        if (d < best) {
            best = d;
            settings_.SetPaperSize(size);
        }
    }
}

bool TRpPrinter::SaveRecordedDocument(const std::filesystem::path& fileName, std::string& error)
{
    // Only a finished document can be saved.
    if (status_ != TRpPrinterStatus::rpsFinished) {
        error = "There is no finished report to save";
        return false;
    }
    const utility::WriteResult result = pageList_->SaveToFile(fileName);
    // error takes the result's text whether or not the save succeeded.
    error = result.error;
    return result.ok();
}

// Returns the 1-based position of sub in s, or 0 when it is absent; an empty sub also gives 0.
// E.g. "b" in "abc" gives 2.
int SubstringPos(std::string_view sub, std::string_view s)
{
    if (sub.empty())
        return 0;
    const std::size_t at = s.find(sub);
    return at == std::string_view::npos ? 0 : static_cast<int>(at) + 1;
}

}  // namespace report::output
