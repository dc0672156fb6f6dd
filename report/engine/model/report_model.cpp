/*
 * Sets up a report with its page, its own default controller and three built-in functions, then
 * takes the paper from an optional source. Further controllers are held by pointer only; each one
 * added or removed rebuilds the band list and lays the bands out again. Text measurement creates a
 * device measurer the first time it is needed and clamps the results at zero. Unit and zoom
 * changes are passed on to the page, the bands and every printable.
 */
#include "report/engine/model/report_model.h"

#include "report/engine/model/report_unit.h"

#include <algorithm>

namespace report::engine {

TRpReportModel::TRpReportModel(const PaperSizeSource& defaultPaperSize, bool usMeasure)
    : Page(this, usMeasure), controller_(std::make_unique<TRpCustomController>(this))
{
    Functions.AddFunction("PAGENUMBER", "0");
    Functions.AddFunction("COLUMNNUMBER", "0");
    Functions.AddFunction("REPORTTITLE", "''");
    DesignScheme = CurrentDesignScheme();
    // An empty source leaves Default, which keeps the lengths the page was built with.
    Page.SetPaperSize(defaultPaperSize ? defaultPaperSize() : output::TRpPaperSize::Default);
    Page.ApplyToControl();
    // Cleared only after the page has been sized.
    constructing_ = false;
}

TRpReportModel::~TRpReportModel()
{
    // The bands go first, while the report they tell about it still stands; nothing is
    // rebuilt or laid out meanwhile.
    destroying_ = true;
    // The default and the added controllers lose their back pointer before the bands go, so they
    // no longer reach a report being torn down.
    controller_->ParentReport = nullptr;
    for (TRpCustomController* controller : controllers_)
        controller->ParentReport = nullptr;
    controllers_.clear();
    bandList_.clear();
    ownedBands_.clear();
}

void TRpReportModel::AddController(TRpCustomController& controller)
{
    // The built-in controller and a controller already added are both ignored.
    if (&controller == controller_.get() || std::ranges::find(controllers_, &controller) != controllers_.end())
        return;
    controllers_.push_back(&controller);
    controller.ParentReport = this;
    RebuildBandList();
    LayoutBands();
}

void TRpReportModel::RemoveController(const TRpCustomController& controller)
{
    const auto it = std::ranges::find(controllers_, &controller);
    // Removing a controller that was never added changes nothing.
    if (it == controllers_.end())
        return;
    controllers_.erase(it);
    RebuildBandList();
    LayoutBands();
}

std::vector<TRpCustomBand*> TRpReportModel::OwnedBands() const
{
    std::vector<TRpCustomBand*> bands;
    // The pointers are borrowed; the report keeps ownership.
    bands.reserve(ownedBands_.size());
    for (const std::unique_ptr<TRpCustomBand>& band : ownedBands_)
        bands.push_back(band.get());
    return bands;
}

int TRpReportModel::TextWidth(const output::FontSpec& font, std::string_view text)
{
    if (!measurer_)
        measurer_ = std::make_unique<TRpDeviceMeasurer>();
    const int width = measurer_->TextWidth(font, text);
    // A negative width reads 0; any other width gets one pixel more, so 57 gives 58.
    return width < 0 ? 0 : width + 1;
}

int TRpReportModel::GrownTextWidth(const output::FontSpec& font, std::string_view text, TRpTextMeasurer::LineSum& sum)
{
    if (!measurer_)
        measurer_ = std::make_unique<TRpDeviceMeasurer>();
    const int width = measurer_->GrownTextWidth(font, text, sum);
    return width < 0 ? 0 : width + 1;
}

int TRpReportModel::TextHeight(const output::FontSpec& font)
{
    if (!measurer_)
        measurer_ = std::make_unique<TRpDeviceMeasurer>();
    // The height is clamped at 0 but gets no extra pixel.
    return std::max(measurer_->TextHeight(font), 0);
}

void TRpReportModel::SetMeasurer(std::unique_ptr<TRpTextMeasurer> measurer)
{
    measurer_ = std::move(measurer);
    // Passing null is allowed: the next measurement creates a device measurer again.
    ++measurerChanges_;
}

void TRpReportModel::SetUnits(TRpUnit unit)
{
    Page.SetUnits(unit);
    for (TRpCustomBand* band : bandList_)
        band->SetUnits(unit);
    for (const std::unique_ptr<TRpPrintable>& printable : Printables())
        printable->Size.SetUnits(unit);
}

void TRpReportModel::SetZoom(std::int32_t zoom)
{
    // Zoom outside 1 to 300 percent is ignored.
    if (zoom < 1 || zoom > 300)
        return;
    TRpBasePanel::SetZoom(zoom);
    Page.Zoom = zoom;
    Page.ApplyToControl();
    // Zoom goes to the owned bands, while SetUnits above walks the band list.
    for (const std::unique_ptr<TRpCustomBand>& band : ownedBands_)
        band->SetZoom(zoom);
    for (const std::unique_ptr<TRpPrintable>& printable : Printables())
        printable->SetZoom(zoom);
    LayoutBands();
}

long double TRpReportModel::NativePage(int index) const
{
    // A negative index reads 0.
    return index >= 0 ? Page.WriteValue(static_cast<std::size_t>(index)) : 0;
}

}  // namespace report::engine
