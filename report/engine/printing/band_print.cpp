// A band put on the page during a run: events, child bands, breaks, background, controls,
// stretching over columns, frame, full-height lines and the export filter.
#include "report/engine/controls/shape.h"
#include "report/engine/model/band.h"
#include "report/engine/model/controller.h"
#include "report/engine/model/printable.h"
#include "report/engine/model/report_model.h"
#include "report/engine/printing/paging.h"
#include "report/output/canvas/rounding.h"
#include "report/output/device/page_device.h"
#include "report/output/export/export_filter.h"

#include <QRect>

#include <algorithm>

namespace report::engine {

namespace {

using output::RoundHalfEvenInt;
using enum TRpPage::Index;

bool IsPageBand(TRpBandType type)
{
    return type == TRpBandType::rbTitle || type == TRpBandType::rbPageHeader || type == TRpBandType::rbPageFooter ||
           type == TRpBandType::rbOverlay;
}

// Converts both corners to device pixels and takes the size as their difference. Neighbouring
// boxes therefore share an edge exactly, which would not hold if the width and height were rounded
// on their own.
QRect DeviceBox(const output::TRpPageDevice& printer, long double x, long double y, long double width,
                long double height)
{
    const int left = printer.DeviceX(x);
    const int top = printer.DeviceY(y);
    return {left, top, printer.DeviceX(x + width) - left, printer.DeviceY(y + height) - top};
}

}  // namespace

// One band on its way to the page: the type it prints as, its width there, and its rectangle
// on the page canvas (device pixels) as last computed.
struct TRpPaging::BandPrint {
    TRpCustomBand& band;
    // Is rbPageFooter when a page footer's child band prints as part of the footer; otherwise it
    // is the band's own type.
    TRpBandType type;
    // Is the band's Size.Width, except for a Summary printed in one of several columns, where it
    // is one column's width.
    long double width;
    // The paging itself prints the band (a column or page change): no break of its own.
    bool paging;
    // Is set by PaintBackground, PrintBody and DrawFrameAndLines; FillBackground fills whatever
    // rectangle it holds.
    QRect printedRect;
};

// Adds the design height plus the growth its controls reported, rounded half to even; for example,
// 250 + 37.5 = 287.5 gives 288.
void TRpPaging::AdvanceY(const TRpCustomBand& band)
{
    currentY_ += RoundHalfEvenInt(band.Size.Height + band.Expanded());
}

// Breaks only for a band (with its linked bands) that misses the space left but would fit an empty
// printable area. For example, 500 left, 800 tall and 2700 printable starts a new column. A taller
// band prints where it is, except before the first page, which always gets a column.
void TRpPaging::FitsOnPage(TRpCustomBand& band)
{
    const int height = RoundHalfEvenInt(band.LinkedHeight(true));
    const int printable =
        RoundHalfEvenInt(RunPaperLength() - (report_.NativePage(kTopMargin) + report_.NativePage(kBottomMargin)));
    const bool detail = band.BandType() == TRpBandType::rbDetail;
    const bool pageFooter = band.BandType() == TRpBandType::rbPageFooter;
    if (!pageFooter && AvailableSpace() < height && height <= printable) {
        // breaks below
    } else if (pageNumber_ != 0) {
        if (detail)
            detailBreak_ = false;
        return;
    }
    // Records whether a detail band caused this break; BreakBefore then ignores ForceNewPage while
    // it stands.
    detailBreak_ = detail;
    // A continuous page keeps flowing once a page exists, so no column or page change is made.
    if (!(report_.Page.Continuous && pageNumber_ != 0))
        StartNewColumn();
}

void TRpPaging::PrintBand(TRpCustomBand& band, bool asPageFooter)
{
    BandPrint print{.band = band,
                    .type = asPageFooter ? TRpBandType::rbPageFooter : band.BandType(),
                    .width = band.Size.Width,
                    .paging = OutputByPaging(),
                    .printedRect = {}};
    bool printed = band.Enabled();
    const int startX = currentX_;
    const int startY = currentY_;
    // Clears the growth left from an earlier printing, so that BeforePrint and the height checks
    // see the design size.
    SetExpanded(band, 0);
    // BeforePrint may clear `printed`. After that, the band's own output, its break and its row
    // notification are skipped, while AfterPrint and the after-children still run.
    if (printed && band.BeforePrint)
        band.BeforePrint(band, printed);
    if (band.BandType() == TRpBandType::rbSummary && report_.Page.Columns() > 1) {
        if (!band.AlignToBottom) {
            // The Summary prints in the current column, as wide as one column; Size keeps its width.
            const long double columns = report_.Page.Columns();
            const long double space = report_.NativePage(kColumnSpace);
            const long double inner =
                report_.NativePage(kWidth) - (report_.NativePage(kLeftMargin) + report_.NativePage(kRightMargin));
            // With a page width of 2100, margins of 100, a column space of 50 and 3 columns, this
            // gives (1900 − 100) / 3 = 600. Column 2 then starts at round(700) + round(50) = 750.
            const long double width = (inner - space * (columns - 1)) / columns;
            currentX_ = RoundHalfEvenInt(report_.NativePage(kLeftMargin) + (currentColumn_ - 1) * width) +
                        RoundHalfEvenInt(space * (currentColumn_ - 1));
            print.width = width;
        } else {
            StartNewPage();
        }
    }
    if (printed) {
        // Children that print before their parent go out ahead of the parent's own break check.
        PrintChild(band, TCBPrintOrder::cboBeforeParent, print.type == TRpBandType::rbPageFooter);
        if (!print.paging)
            BreakBefore(print);
        if (TRpCustomController* controller = band.DetailController())
            controller->NotifyClients(kNotifyDetailRow);
        // KeepTogether adds up the height the band would reach, so a band that must stay whole
        // moves to a new column before any of it prints.
        if (band.KeepOnOnePage && !print.paging) {
            long double height = 0;
            band.KeepTogether(height);
            if (height > AvailableSpace())
                StartNewColumn();
        }
        PaintBackground(print);
        if (band.Bounds().height() != 0 && band.Enabled())
            PrintBody(print);
        if (filter_ != nullptr)
            filter_->ExportBand(print.type, startX, startY, band.Expanded());
    }
    // A disabled band still reports its row to the detail controller's clients. An enabled band
    // whose BeforePrint said no does not.
    if (!printed && !band.Enabled() && band.DetailController() != nullptr) {
        band.DetailController()->NotifyClients(kNotifyDetailRow);
    }
    if (band.AfterPrint)
        band.AfterPrint(band, printed);
    PrintChild(band, TCBPrintOrder::cboAfterParent, print.type == TRpBandType::rbPageFooter);
    // Bands the paging prints leave the break of the band that caused it standing.
    if (!print.paging)
        detailBreak_ = false;
}

// Only a TRpChildBand whose PrintOrder matches `side` (or is cboBeforeAndAfter) prints. Inside a
// page footer it goes straight through PrintBand as footer, skipping OutputBand.
void TRpPaging::PrintChild(TRpCustomBand& band, TCBPrintOrder side, bool asPageFooter)
{
    auto* child = dynamic_cast<TRpChildBand*>(band.ChildBand());
    if (child == nullptr)
        return;
    if (child->PrintOrder != side && child->PrintOrder != TCBPrintOrder::cboBeforeAndAfter)
        return;
    if (asPageFooter) {
        PrintBand(*child, true);
    } else {
        OutputBand(child);
    }
}

void TRpPaging::BreakBefore(BandPrint& print)
{
    const TRpCustomBand& band = print.band;
    const bool pageExists = pageNumber_ > 0;
    // ForceNewPage acts only once a page exists, for a band that is not page-bound, and not right
    // after a detail break.
    if (band.ForceNewPage && !detailBreak_ && !IsPageBand(print.type) && pageExists) {
        // A group header printed again while its group is open stays where it is.
        if (band.GroupOpen())
            return;
        // RequestNewPage reports whether the page really changed. When the request is swallowed,
        // the band still falls through to the fit check.
        const bool broke = RequestNewPage();
        detailBreak_ = false;
        if (broke)
            return;
    } else if (band.ForceNewColumn && !IsPageBand(print.type) && pageExists) {
        if (RequestNewColumn())
            return;
    }
    // A swallowed request still needs the room the band takes.
    if (print.type != TRpBandType::rbPageFooter)
        FitsOnPage(print.band);
}

// Only sizes the rectangle and hands it to the export filter; the canvas is filled later by
// FillBackground, once PrintBody runs.
void TRpPaging::PaintBackground(BandPrint& print)
{
    TRpCustomBand& band = print.band;
    if (band.TransparentBand || !band.Enabled())
        return;
    long double height = band.Size.Height;
    // With PreCaluculateBandHeight the box covers the height the band will grow to, not just its
    // design height.
    if (band.PreCaluculateBandHeight)
        band.KeepTogether(height);
    print.printedRect = DeviceBox(printer_, currentX_, currentY_, print.width, height);
    if (filter_ != nullptr) {
        const output::ExportShape shape{.shape = output::TRpShapeType::rpsRectangle,
                                        .rect = print.printedRect,
                                        .pen = {.color = band.Color, .style = output::PenStyle::Clear},
                                        .brush = {.color = band.Color, .style = output::BrushStyle::Solid}};
        filter_->ExportControl(shape, print.printedRect.left(), print.printedRect.top());
    }
}

void TRpPaging::FillBackground(const BandPrint& print)
{
    if (!printToDevice_ || print.band.TransparentBand)
        return;
    output::Canvas* canvas = printer_.GetCanvas();
    if (canvas == nullptr)
        return;
    canvas->SetBrush({.color = print.band.Color, .style = output::BrushStyle::Solid});
    canvas->FillRect(print.printedRect);
}

void TRpPaging::PrintBody(BandPrint& print)
{
    TRpCustomBand& band = print.band;
    FillBackground(print);
    SetExpanded(band, 0);
    bool first = true;
    // Each pass prints every enabled control on the first pass, and afterwards only those not yet
    // finished. The band's growth becomes the tallest any control reported in that pass.
    for (;;) {
        bool allDone = true;
        bool progressed = false;
        long double tallest = 0;
        for (const auto& control : band.Printables()) {
            if (!control->Enabled())
                continue;
            // Reset before each control, so that Expanded afterwards reads that control's growth
            // alone.
            SetExpanded(band, 0);
            if (first || !control->PrintFinished) {
                control->Print(currentX_, currentY_);
                progressed = progressed || control->PutAnythingDown();
            }
            allDone = allDone && control->PrintFinished;
            tallest = std::max(tallest, band.Expanded());
        }
        SetExpanded(band, tallest);
        DrawFrameAndLines(print);
        // A continuation in a fresh column that put nothing down would never end.
        if (allDone || print.paging || (!first && !progressed))
            break;
        // The column change counts as a detail break, so bands printed during it do not act on
        // their ForceNewPage.
        detailBreak_ = true;
        StartNewColumn();
        detailBreak_ = false;
        SetExpanded(band, 0);
        first = false;
        // The continuation's box starts at the new column's position with the design height;
        // DrawFrameAndLines widens it after the next pass.
        print.printedRect = DeviceBox(printer_, currentX_, currentY_, print.width, band.Size.Height);
        FillBackground(print);
    }
    // Advances by the growth of the last pass only, which is the part that landed in the current
    // column.
    AdvanceY(band);
}

void TRpPaging::DrawFrameAndLines(BandPrint& print)
{
    const TRpCustomBand& band = print.band;
    if (!(printToDevice_ || filter_ != nullptr))
        return;
    // The box runs one unit past the grown height, so the frame takes in the band's last row.
    print.printedRect =
        DeviceBox(printer_, currentX_, currentY_, print.width, band.Size.Height + band.Expanded() + 1.0L);
    const QRect& rect = print.printedRect;
    output::Canvas* canvas = printer_.GetCanvas();
    if (canvas != nullptr)
        band.Frame.PaintFrame(*canvas, rect, printer_.XFactor(), printer_.YFactor());
    const int designWidth = band.Bounds().width();
    if (designWidth <= 0)
        return;
    for (const auto& control : band.Printables()) {
        const auto* shape = dynamic_cast<const TRpShape*>(control.get());
        // Only vertical-line shapes with Tag 1000 are redrawn, and they span the printed band's
        // full height.
        if (shape == nullptr || shape->Tag != 1000 || shape->Shape() != output::TRpShapeType::rpsVertLine)
            continue;
        const long double middle = shape->Bounds().left() + shape->Bounds().width() / 2;
        // Scales the line's design centre across the printed width. For example, centre 100 of
        // 400, a rect 800 wide and left at 50 give x = 250.
        const int x = rect.left() + RoundHalfEvenInt(rect.width() * 1.0L * middle / designWidth);
        const output::Pen pen{
            .color = shape->Pen().color, .style = output::PenStyle::Solid, .width = shape->Pen().width};
        if (canvas != nullptr) {
            canvas->SetPen(pen);
            // QRect's bottom() is top + height − 1, so the + 1 ends the line at the box's real
            // lower edge.
            canvas->Line(x, rect.top(), x, rect.bottom() + 1);
        }
        if (filter_ != nullptr) {
            // The drawn line goes out as a value; the design shape stays as it is.
            const output::ExportShape line{
                .shape = output::TRpShapeType::rpsVertLine,
                .rect = QRect(x, rect.top(), 1, rect.height()),
                .pen = pen,
                .brush = {.color = shape->Brush().color, .style = output::BrushStyle::Clear}};
            filter_->ExportControl(line, x, rect.top());
        }
    }
}

}  // namespace report::engine
