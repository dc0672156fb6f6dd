// The standard preview window's commands: paging, zoom, search, copy, printing, saving, loading.
#include "report/output/canvas/painter_canvas.h"
#include "report/output/export/export_filter_library.h"
#include "report/output/preview/rp_standard_preview.h"
#include "report/output/preview/save_name.h"
#include "report/output/preview/text_search.h"
#include "report/output/printer/rp_printer.h"
#include "report/output/viewer/preview_thumbs.h"
#include "report/output/viewer/search_dialog.h"
#include "utility/cp1250.h"
#include "utility/dialogi.h"

#include <QAction>
#include <QClipboard>
#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QGuiApplication>
#include <QImage>
#include <QInputDialog>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QScrollBar>

#include <exception>
#include <filesystem>

namespace report::output {
namespace {

// Counts a run started from the window for as long as it lasts.
class RunMark {
public:
    // The count is held by reference and must outlive the mark. The destructor lowers it on every
    // exit from the scope, an exception included, so a command that throws still leaves the count
    // as it found it.
    explicit RunMark(int& running) : running_(running) { ++running_; }
    ~RunMark() { --running_; }
    // Copying is deleted because a copy would lower the shared count a second time.
    RunMark(const RunMark&) = delete;
    RunMark& operator=(const RunMark&) = delete;

private:
    int& running_;
};

// Goes through the UTF-16 form of the name, so every character of it reaches the file system
// without passing through a narrow encoding.
std::filesystem::path PathOf(const QString& name) { return std::filesystem::path(name.toStdU16String()); }

// The shared error box takes a code page 1250 string, so every translated message is converted
// before it is shown.
void ShowError(const QString& text) { utility::ErrorBox(utility::QStringToCp1250(text)); }

}  // namespace

// Gives the report's handler the first say over a command. True means the handler took it and the
// window must do nothing more; without a report the result is false, so the window's own handling
// runs.
bool TRpStandardPreview::Offer(TStandPrevEventType type, const char* name)
{
    return report_ && report_->OnStandPrevEvent(*this, type, name);
}

// ---- Paging and zoom ----

void TRpStandardPreview::LastPageClick()
{
    // While the document is made its last page is not complete yet.
    GoToPage(Busy() ? PageCount() - 1 : PageCount());
}

void TRpStandardPreview::ZoomToFitClick() { RpPreview->ZoomToFit(); }

void TRpStandardPreview::ZoomToWidthClick() { RpPreview->ZoomToWidth(); }

void TRpStandardPreview::ZoomTo100Click()
{
    // UpdateImage follows so the page is drawn at the new scale at once.
    RpPreview->SetZoom(100);
    RpPreview->UpdateImage();
}

void TRpStandardPreview::GotoPageButtonClick()
{
    QInputDialog box(this);
    box.setObjectName(QStringLiteral("GotoPageBox"));
    box.setInputMode(QInputDialog::TextInput);
    box.setWindowTitle(tr("Select a page from 1 to %1").arg(PageCount()));
    box.setLabelText(tr("Enter page number"));
    // The box opens with the current page as text and accepts free text, not only numbers.
    box.setTextValue(QString::number(RpPreview->PageNumber()));
    if (box.exec() != QDialog::Accepted)
        return;
    bool number = false;
    // trimmed() lets " 7 " read as 7, while `number` stays false for an empty or non-numeric
    // entry.
    const int page = box.textValue().trimmed().toInt(&number);
    // Unreadable or out-of-range input is not refused but sends the view to page 1. With 10 pages,
    // entering 7 shows page 7, while 12, 0 or "x" show page 1.
    GoToPage(number && page >= 1 && page <= PageCount() ? page : 1);
}

// ---- Messages of the run ----

void TRpStandardPreview::RpPreviewPageAvailable(int pageNum)
{
    // The page number is not needed, because everything below is refreshed from the current page
    // count.
    static_cast<void>(pageNum);
    UpdateStatusBar();
    // While the run is busy its newest page is not complete and gets no thumbnail row yet. With 6
    // pages made and the run going, 5 rows are shown.
    SetThumbRows(Busy() ? PageCount() - 1 : PageCount());
    ThumbGrid->viewport()->update();
    UpdateCommands();
    // When the report limits how many pages the preview shows, the run is asked to stop as soon as
    // that many exist. A limit of 0 means no limit, so the run goes to its end.
    if (report_ && report_->PagesInPreview() != 0 && report_->PagesInPreview() == PageCount())
        report_->RequestStop();
}

void TRpStandardPreview::RpPreviewProgressUpdate(int percent)
{
    // Only steps of at least five points past the last shown value are written. From 0, reports of
    // 3 and 4 are skipped and 5 is shown.
    if (percent >= lastProgress_ + 5) {
        StatusPanel(0).setText(QString::number(percent) + QLatin1Char('%'));
        lastProgress_ = percent;
    }
    // Both 0 and 100 clear the panel, so no percentage stays on show once a run ends.
    if (percent == 0 || percent == 100)
        StatusPanel(0).clear();
}

// ---- Search ----

void TRpStandardPreview::FindButtonClick()
{
    // Searching needs the printer object holding the recorded pages and is refused while a run is
    // busy.
    if (!printer_ || Busy())
        return;
    TSearchDlg dialog(this);
    dialog.exec();
    if (dialog.Cancelled())
        return;
    const QString text = dialog.Text();
    SearchResultBox->setEnabled(true);
    SearchResultBox->clear();
    SearchTextLabel->setText(text);
    const int count = PageCount();
    // printer_ is tested on every pass, so the scan ends early if the printer object is gone.
    for (int page = 1; page <= count && printer_; ++page) {
        // A page the printer cannot give back is skipped rather than ending the search.
        const std::shared_ptr<const Page> recorded = printer_->RecordedPage(page);
        if (recorded && FindTextInMetafile(text, *recorded, dialog.MatchCase())) {
            auto* line = new QListWidgetItem(tr("Page") + QLatin1Char(' ') + QString::number(page), SearchResultBox);
            // The page number is stored with the line, so a click reads it back instead of parsing
            // the translated text.
            line->setData(Qt::UserRole, page);
        }
    }
    // With no hits, a line without page data is shown and the list is disabled so it cannot be
    // clicked.
    if (SearchResultBox->count() == 0) {
        SearchResultBox->addItem(tr("No matching text"));
        SearchResultBox->setEnabled(false);
    }
}

void TRpStandardPreview::SearchResultBoxClick()
{
    const QListWidgetItem* line = SearchResultBox->currentItem();
    // No current line, or a line without page data, reads as 0. That value, and any page past the
    // current count, sends the view to page 1.
    int page = line ? line->data(Qt::UserRole).toInt() : 0;
    if (page < 1 || page > PageCount())
        page = 1;
    GoToPage(page);
}

// ---- Copy, cancel, close ----

void TRpStandardPreview::copybuttonClick()
{
    if (Offer(TStandPrevEventType::spCopy, "Copy"))
        return;
    // The copy is replayed from the page's recorded form at screen resolution, so it does not
    // depend on the current zoom.
    const std::shared_ptr<const Page> page = RpPreview->Image().PageMetafile();
    if (!page)
        return;
    // Page width and length in tenths of a millimetre become screen pixels, and max(1, …) keeps a
    // zero-size page from making an empty image.
    QImage picture(std::max(1, ScreenPixels(page->header.widthTenths)),
                   std::max(1, ScreenPixels(page->header.lengthTenths)), QImage::Format_RGB32);
    // The image starts uninitialised, so it is filled white before the page is drawn on it.
    picture.fill(Qt::white);
    std::size_t missing = 0;
    {
        // The painter lives in its own block so painting has ended before the image is checked or
        // handed to the clipboard.
        QPainter painter(&picture);
        TRpPrinter* printer = RpPreview->RpPrinter();
        // Fonts come from the preview's printer when there is one; otherwise the canvas gets none.
        PainterCanvas canvas(painter, kMeasureDpi, printer ? &printer->PageFonts() : nullptr);
        // ReplayPage reports how many pictures on the page it could not draw.
        missing = ReplayPage(*page, canvas, picture.rect());
    }
    // A copy without a picture of the page would pass for the page.
    if (missing > 0) {
        const int number = RpPreview->PageNumber();
        // Singular or plural is picked from the count: 1 gives "1 picture", 3 gives "3 pictures".
        ShowError(missing == 1 ? tr("Page %1 cannot be copied whole: 1 picture on it cannot be decoded within the "
                                    "memory a document may hold")
                                     .arg(number)
                               : tr("Page %1 cannot be copied whole: %2 pictures on it cannot be decoded within "
                                    "the memory a document may hold")
                                     .arg(number)
                                     .arg(missing));
        return;
    }
    QGuiApplication::clipboard()->setImage(picture);
}

void TRpStandardPreview::CancelButtonClick()
{
    if (Offer(TStandPrevEventType::spCancel, "Cancel"))
        return;
    // After the printer object is told to cancel, pending events are processed so the request is
    // handled before the click returns.
    if (printer_)
        printer_->Cancel();
    QCoreApplication::processEvents();
}

// ---- Printing ----

void TRpStandardPreview::PrintClick()
{
    if (Offer(TStandPrevEventType::spPrint, "Print") || !printer_)
        return;
    const RunMark mark(running_);
    // Pages from a run are printed by running the report to the printer. Pages loaded from a file,
    // or shown without a report, are printed from the recorded pages.
    if (!printer_->ReportFileLoaded() && report_)
        report_->PrintToPrinter();
    else
        printer_->PrintRecordedPages();
}

void TRpStandardPreview::PrintSetupClick()
{
    if (Offer(TStandPrevEventType::spPrintSetup, "PrintSetup") || !printer_)
        return;
    const RunMark mark(running_);
    // The printer list is refreshed first, even when there is no report to show the set-up.
    printer_->Printer().Refresh();
    if (!report_)
        return;
    const std::optional<TRpPrinterSettings> chosen = report_->ShowPrinterSetup();
    // No answer leaves everything unchanged. printer_ and report_ are tested again after the modal
    // set-up returns.
    if (!chosen || !printer_ || !report_)
        return;
    TRpPrinter& printer = *printer_;
    // The index is read from the report's settings, not from the answer.
    printer.SetPrinterIndex(report_->PrinterSettings().PrinterIndex);
    // The printer object takes the set-up's answer; its other choices stay.
    TRpPrinterSettings shown = printer.AppliedSettings();
    TakePrinterSetup(shown, *chosen);
    printer.ApplySettings(shown);
    // For pages loaded from a file the answer changes only the printer object, and the report's
    // settings stay as they were.
    if (printer.ReportFileLoaded())
        return;
    // Otherwise the report's settings take the answer too, and besides what TakePrinterSetup
    // copies, five fields are copied from the answer explicitly.
    TRpPrinterSettings kept = report_->PrinterSettings();
    TakePrinterSetup(kept, *chosen);
    kept.PrinterIndex = chosen->PrinterIndex;
    kept.UseStandardprinter = chosen->UseStandardprinter;
    kept.CustomPaperCode = chosen->CustomPaperCode;
    kept.UseCustomPaperCode = chosen->UseCustomPaperCode;
    kept.MemoryLimit = chosen->MemoryLimit;
    report_->SetPrinterSettings(kept);
}

// ---- Saving and loading ----

void TRpStandardPreview::SaveClick()
{
    if (Offer(TStandPrevEventType::spSave, "Save") || !printer_)
        return;
    // Without a report the default save type is RPP.
    const std::string defaultExtension(
        PrevSaveTypeExtension(report_ ? report_->PreviewOptions().PreviewDefaultSaveType : TPrevSaveType::stRPP));
    const TRpExportFilterLibrary none;
    // With no filter library an empty local one is used, so the code below needs no null checks.
    const TRpExportFilterLibrary& library = ExportFilterLibrary() ? *ExportFilterLibrary() : none;
    // Collected in the library's order, for ResolveSaveName to match against the chosen filter
    // line.
    std::vector<std::string> filterExtensions;
    for (const TRpExportFilterLibraryEntry& entry : library.Filters())
        filterExtensions.push_back(entry.Extension);
    QFileDialog dialog(this, tr("Save report"));
    dialog.setObjectName(QStringLiteral("SaveDialog"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    // No default suffix: a name without an extension takes the chosen line's.
    dialog.setNameFilters(QtNameFilters(defaultExtension + "|*" + defaultExtension + "|" + library.GetFilterString()));
    // printer_ is tested again after the modal dialog.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty() || !printer_)
        return;
    // Filter lines are counted from 1: the default type's line is 1 and the first library line is
    // 2. A filter not found gives indexOf -1, so 0.
    const int line = static_cast<int>(dialog.nameFilters().indexOf(dialog.selectedNameFilter())) + 1;
    const TRpSaveTarget target =
        ResolveSaveName(PathOf(dialog.selectedFiles().constFirst()), line, defaultExtension, filterExtensions);
    // RPP is written straight from the recorded pages under a run mark, and any other type goes
    // through an export filter.
    if (target.extension == "RPP") {
        const RunMark mark(running_);
        std::string error;
        if (!printer_->SaveRecordedDocument(target.fileName, error))
            utility::ErrorBox(error);
        return;
    }
    ExportAs(target.fileName, target.extension);
}

void TRpStandardPreview::ExportAs(const std::filesystem::path& fileName, const std::string& extension)
{
    // The filter is found by extension only, and a missing library counts as no filter.
    const TRpExportFilterLibraryEntry* entry =
        ExportFilterLibrary() ? ExportFilterLibrary()->FindFilter(extension) : nullptr;
    if (!entry) {
        ShowError(tr("There is no export filter for files of type .%1").arg(utility::Cp1250ToQString(extension)));
        return;
    }
    // An export runs the report again: pages loaded from a file, or shown without their report,
    // would be replaced by what the report makes now.
    if (!report_ || printer_->ReportFileLoaded()) {
        ShowError(tr("These pages do not come from a run of the report: they can be saved only as a report "
                     "file (.RPP)"));
        return;
    }
    // The filter is made for the target file and destroyed when this method returns, after the
    // export run.
    const std::unique_ptr<TRpExportFilter> filter = entry->FilterClass.create(fileName);
    const RunMark mark(running_);
    report_->ExportWithFilter(*filter);
}

void TRpStandardPreview::LoadClick()
{
    if (Offer(TStandPrevEventType::spLoad, "Load") || !printer_)
        return;
    QFileDialog dialog(this, tr("Load report"));
    dialog.setObjectName(QStringLiteral("OpenDialog"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    // The name is checked here, so that a missing one gets the window's own message.
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilters({tr("ZudevAzerov file (*.RPP *.rpp)")});
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty() || !printer_)
        return;
    const QString name = dialog.selectedFiles().constFirst();
    const std::filesystem::path path = PathOf(name);
    // Errors from the check are ignored, so a name that cannot be checked counts as missing.
    std::error_code ignored;
    if (!std::filesystem::is_regular_file(path, ignored)) {
        ShowError(tr("File does not exist"));
        return;
    }
    std::string error;
    // The file is read aside: one that fails leaves the pages on show.
    if (!printer_->LoadRecordedDocument(path, error)) {
        utility::ErrorBox(error);
        return;
    }
    TRpPrinter& printer = *printer_;
    // The window's title becomes the loaded file's name with the platform's separators.
    title_ = QDir::toNativeSeparators(name);
    orientation_ = printer.GetOrientation();
    // The report, when there is one, is given the loaded pages' paper and orientation.
    if (report_)
        report_->SetPagePaper(printer.GetPaperSize(), printer.GetOrientation());
    // The view is reset to page 1 and the thumbnails rebuilt before the page-available handler
    // runs, so the status bar, thumb rows and commands count the loaded pages.
    RpPreview->SetPageNumber(1);
    RpPreview->ReloadPage();
    RpPreview->ApplyZoomState();
    thumbModel_->Invalidate();
    UpdateThumbMetrics();
    RpPreviewPageAvailable(1);
    GoToPage(1);
    // Print and save are switched on whatever state they had before the load.
    Command("Print")->setEnabled(true);
    Command("SaveReport")->setEnabled(true);
    Command("SaveReport")->setVisible(true);
}

}  // namespace report::output
