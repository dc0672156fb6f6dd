/*
 * Translates between the report's print-dialog request and answer values and the Qt print dialog
 * and QPrinter. SetupFor turns a request into the options, range and page limits the dialog opens
 * with. After the dialog, ChoiceOf reads the printer's state into a PrinterChoice. AnswerOf then
 * converts that choice into the report's codes for range, orientation, paper, size in tenths of a
 * millimetre, duplex and colour. No state is kept between calls.
 */
#include "report/output/printer/print_dialog_mapping.h"

#include "report/output/canvas/rounding.h"
#include "report/output/device/paper_sizes.h"
#include "report/output/printer/qt_printer_service.h"

#include <algorithm>

namespace report::output {
namespace {

// A requested range is used only when the request also offers it. Selection or page numbers
// without their option fall back to all pages.
QAbstractPrintDialog::PrintRange QtRangeOf(const PrintDialogRequest& request)
{
    switch (request.printRange) {
    case TPrintRange::prSelection:
        if (request.options.Contains(TPrintDialogOption::poSelection))
            return QAbstractPrintDialog::Selection;
        break;
    case TPrintRange::prPageNums:
        if (request.options.Contains(TPrintDialogOption::poPageNums))
            return QAbstractPrintDialog::PageRange;
        break;
    case TPrintRange::prAllPages:
        break;
    }
    return QAbstractPrintDialog::AllPages;
}

// The current-page range, which the report's ranges lack, maps to all pages.
TPrintRange RangeOf(QPrinter::PrintRange range)
{
    switch (range) {
    case QPrinter::Selection:
        return TPrintRange::prSelection;
    case QPrinter::PageRange:
        return TPrintRange::prPageNums;
    case QPrinter::AllPages:
    case QPrinter::CurrentPage:
        break;
    }
    return TPrintRange::prAllPages;
}

// Our paper code of a page size; sizes without one of our codes are Custom.
int PaperCodeOf(const QPageSize& size)
{
    // Looked up by the page size's standard id, so an unknown id or one that maps to Default gives
    // the custom code.
    const std::optional<TRpPaperSize> known = PaperSizeFromCode(size.windowsId());
    if (!known || *known == TRpPaperSize::Default)
        return kCustomPaperCode;
    return PaperCode(*known);
}

long double TenthsOf(qreal millimetres)
{
    // Millimetres to tenths, rounded half to even: 210 mm gives 2100, and 12.25 mm (122.5 tenths)
    // gives 122.
    return static_cast<long double>(RoundHalfEven(static_cast<long double>(millimetres) * 10.0L));
}

}  // namespace

PrintDialogSetup SetupFor(const PrintDialogRequest& request)
{
    PrintDialogSetup setup;
    // Collate and page size are always shown in the dialog.
    setup.options = QAbstractPrintDialog::PrintCollateCopies | QAbstractPrintDialog::PrintShowPageSize;
    // Print to file is offered only when requested and not disabled. The same test gates the
    // ticked state below, so a request ticking the file without offering it prints to a printer.
    const bool fileOffered = request.options.Contains(TPrintDialogOption::poPrintToFile) &&
                             !request.options.Contains(TPrintDialogOption::poDisablePrintToFile);
    if (fileOffered)
        setup.options |= QAbstractPrintDialog::PrintToFile;
    if (request.options.Contains(TPrintDialogOption::poPageNums))
        setup.options |= QAbstractPrintDialog::PrintPageRange;
    if (request.options.Contains(TPrintDialogOption::poSelection))
        setup.options |= QAbstractPrintDialog::PrintSelection;
    setup.printRange = QtRangeOf(request);
    setup.checkCollate = request.collate != 0;
    setup.printToFile = fileOffered && request.printToFile;
    // The page limits start at 1 at least. Min 0 with max 10 gives 1..10, and a max below the
    // minimum leaves the limits unset.
    const int minPage = std::max(request.minPage, 1);
    if (request.maxPage >= minPage)
        setup.minMax = std::pair(minPage, request.maxPage);
    // From/to is set only for an ordered range starting at page 1 or later, so 3..2 and 0..5 leave
    // it unset.
    if (request.fromPage >= 1 && request.fromPage <= request.toPage)
        setup.fromTo = std::pair(request.fromPage, request.toPage);
    return setup;
}

PrintDialogAnswer AnswerOf(const PrinterChoice& choice)
{
    PrintDialogAnswer answer;
    // Printing to file is inferred from a non-empty output name, and the printer name is then
    // cleared.
    answer.printToFile = !choice.outputFileName.isEmpty();
    answer.outputFileName = choice.outputFileName;
    answer.printerName = answer.printToFile ? QString() : choice.printerName;
    answer.printRange = RangeOf(choice.printRange);
    answer.fromPage = choice.fromPage;
    answer.toPage = choice.toPage;
    answer.copies = choice.copies;
    answer.collate = choice.collate ? 1 : 0;
    // Orientation codes are 1 for portrait and 2 for landscape.
    answer.orientation = choice.orientation == QPageLayout::Landscape ? 2 : 1;
    answer.paperSize = PaperCodeOf(choice.pageSize);
    const QSizeF millimetres = choice.pageSize.size(QPageSize::Millimeter);
    answer.paperWidth = TenthsOf(millimetres.width());
    answer.paperLength = TenthsOf(millimetres.height());
    answer.duplexCode = QtPrinterService::DuplexCode(choice.duplex);
    // Every duplex code but 1 counts as two-sided.
    answer.duplex = answer.duplexCode != 1;
    // Grey scale gives 1 and colour 2.
    answer.colorOption = choice.colorMode == QPrinter::GrayScale ? 1 : 2;
    answer.printQuality = choice.resolution;
    answer.devModeFields = choice.declaredFields;
    return answer;
}

PrinterChoice ChoiceOf(QPrinter& printer)
{
    PrinterChoice choice;
    // PDF output is taken as printing to file. Then only the file name is kept; otherwise only the
    // printer name is kept.
    const bool toFile = printer.outputFormat() == QPrinter::PdfFormat;
    choice.printerName = toFile ? QString() : printer.printerName();
    choice.outputFileName = toFile ? printer.outputFileName() : QString();
    choice.printRange = printer.printRange();
    choice.fromPage = printer.fromPage();
    choice.toPage = printer.toPage();
    choice.copies = printer.copyCount();
    choice.collate = printer.collateCopies();
    const QPageLayout layout = printer.pageLayout();
    choice.orientation = layout.orientation();
    choice.pageSize = layout.pageSize();
    choice.duplex = printer.duplex();
    choice.colorMode = printer.colorMode();
    choice.resolution = printer.resolution();
    choice.declaredFields = QtPrinterService::ReadDevMode(printer).fields;
    return choice;
}

}  // namespace report::output
