/*
 * Tests for how the page model keeps paper size, orientation, margins, columns and units, and how
 * its changes reach the report that owns it. HookReport counts the layout and repaint hooks a page
 * calls, so each test can check how many times a setter calls each hook. Paper turns a fixed size
 * into the source a report asks at construction. Values are read back through WriteValues, which
 * returns tenths of a millimetre in the order bottom margin, length, top margin, width, left
 * margin, right margin, column space. One test swaps the process-wide printer service for each row
 * and puts the previous one back after the row.
 */
#include "report/engine/model/page.h"

#include "report/engine/run/report.h"
#include "report/output/printer/printer_service.h"
#include "report/output/printer/printer_settings.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <optional>
#include <vector>

namespace report::engine {
namespace {

using output::TRpPaperSize;

// Counts the hooks the page calls.
class HookReport : public TRpReport {
public:
    using TRpReport::TRpReport;
    // Only counts, so a test can tell a layout change from a repaint without the report doing
    // either.
    void LayoutBands() override { ++layouts; }
    void Repaint() override { ++repaints; }
    // Called after construction and after any setup, so the counters hold only what the step under
    // test fired.
    void Reset() { layouts = repaints = 0; }
    int layouts = 0;
    int repaints = 0;
};

// The lambda ignores any printer and always answers `size`, so the report's paper does not depend
// on the machine.
PaperSizeSource Paper(TRpPaperSize size)
{
    return [size] { return size; };
}

// Lengths in tenths of a millimetre, whatever the page's unit.
std::vector<long double> Tenths(const TRpPage& page) { return page.WriteValues(); }

// Index 3 is the width and index 1 the length, so a landscape page shows them swapped here.
void ExpectPaper(const TRpPage& page, long double width, long double length)
{
    const std::vector<long double> v = Tenths(page);
    EXPECT_NEAR(static_cast<double>(v[3]), static_cast<double>(width), 1e-9);
    EXPECT_NEAR(static_cast<double>(v[1]), static_cast<double>(length), 1e-9);
}

TEST(Page, MetricAndUSDefaults)
{
    const TRpPage metric(nullptr, false);
    EXPECT_EQ(metric.PaperSize(), TRpPaperSize::A4);
    EXPECT_EQ(metric.Units, TRpUnit::MM);
    EXPECT_EQ(metric.Columns(), 1);
    EXPECT_TRUE(metric.Ruler());
    EXPECT_FALSE(metric.Continuous);
    EXPECT_EQ(metric.Orientation(), TPrinterOrientation::poPortrait);
    // A4 portrait: 2970 tenths long, 2100 wide, every margin 10 mm, no column space.
    EXPECT_EQ(Tenths(metric), (std::vector<long double>{100, 2970, 100, 2100, 100, 100, 0}));

    const TRpPage us(nullptr, true);
    EXPECT_EQ(us.PaperSize(), TRpPaperSize::Letter);
    EXPECT_EQ(us.Units, TRpUnit::Inches);
    ExpectPaper(us, 2159, 2794);
    const std::vector<long double> v = Tenths(us);
    // US margins are half an inch: 0.5 × 25.4 mm = 12.7 mm, which is 127 tenths, while LeftMargin
    // reads 0.5 in the page's inch unit.
    for (int i : {0, 2, 4, 5})
        EXPECT_NEAR(static_cast<double>(v[static_cast<std::size_t>(i)]), 127.0, 1e-12) << i;
    EXPECT_EQ(v[6], 0);
    EXPECT_NEAR(static_cast<double>(us.LeftMargin()), 0.5, 1e-12);
    EXPECT_NEAR(static_cast<double>(us.Width()), 8.5, 1e-12);
}

TEST(Page, ReportTakesTheDefaultPrinterPaper)
{
    struct Row {
        TRpPaperSize printer;
        long double width;
        long double length;
    };
    // A Default answer from the source keeps A4's lengths while the page still reports Default as
    // its size.
    for (const Row& r : {Row{TRpPaperSize::A5, 1480, 2100}, Row{TRpPaperSize::Letter, 2159, 2794},
                         Row{TRpPaperSize::Default, 2100, 2970}}) {
        SCOPED_TRACE(static_cast<int>(r.printer));
        const TRpReport report(Paper(r.printer), false);
        EXPECT_EQ(report.Page.PaperSize(), r.printer);
        ExpectPaper(report.Page, r.width, r.length);
        EXPECT_EQ(report.GetUnits(), TRpUnit::MM);
    }
    const TRpReport noPrinter(Paper(TRpPaperSize::Default), false);
    EXPECT_EQ(noPrinter.Page.PaperSize(), TRpPaperSize::Default);
    ExpectPaper(noPrinter.Page, 2100, 2970);
    EXPECT_EQ(noPrinter.Font.face, "Arial");
    EXPECT_EQ(noPrinter.Font.points, 10);
}

// One printer, "Office", whose settings name `paperCode` (none: it declares no paper).
class OnePrinterService : public output::PrinterService {
public:
    // A missing code leaves the device mode with no paper field set, so the report has no paper to
    // take from it.
    explicit OnePrinterService(std::optional<int> paperCode) : paperCode_(paperCode) {}
    QStringList PrinterNames() override { return {"Office"}; }
    QString DefaultPrinterName() override { return "Office"; }
    // Any other printer name gets no device mode at all.
    std::optional<output::DevMode> DefaultDevMode(const QString& name) override
    {
        if (name != "Office")
            return std::nullopt;
        output::DevMode devMode;
        if (paperCode_) {
            devMode.fields = output::kDmPaperSize;
            devMode.paperSize = *paperCode_;
        }
        return devMode;
    }
    std::optional<output::DeviceCaps> Capabilities(const QString&, const output::DevMode&) override
    {
        return output::DeviceCaps{600, 600, 4961, 7016, 0, 0};
    }
    std::optional<std::vector<int>> PaperCodes(const QString&) override { return std::nullopt; }
    std::unique_ptr<output::PrintJob> StartJob(const QString&, const output::DevMode&, const QString&,
                                               const QString&) override
    {
        return nullptr;
    }

private:
    std::optional<int> paperCode_;
};

TEST(Page, NewReportTakesTheSharedPrinterPaper)
{
    struct Row {
        std::optional<int> code;
        TRpPaperSize paper;
        long double width;
    };
    const Row rows[] = {
        {11, TRpPaperSize::A5, 1480},
        {1, TRpPaperSize::Letter, 2159},
        {std::nullopt, TRpPaperSize::Default, 2100},
        {999, TRpPaperSize::Default, 2100},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.code.value_or(-1));
        // The service is process-wide; the previous one is held so it can be put back after the
        // row.
        std::unique_ptr<output::PrinterService> previous =
            output::InstallPrinterService(std::make_unique<OnePrinterService>(r.code));
        {
            // An empty source makes the report ask the installed service: code 11 gives A5, 1
            // gives Letter, and a missing or unknown code (999) falls back to Default with A4's
            // 2100 width.
            const TRpReport report({}, false);
            EXPECT_EQ(report.Page.PaperSize(), r.paper);
            EXPECT_NEAR(static_cast<double>(report.Page.WriteValues()[3]), static_cast<double>(r.width), 1e-9);
            // The model alone asks no printer: without a source its page has the Default paper.
            const TRpReportModel model({}, false);
            EXPECT_EQ(model.Page.PaperSize(), TRpPaperSize::Default);
        }
        // Restored after the inner scope, so the report and model built on this row are gone
        // before the service changes back.
        output::InstallPrinterService(std::move(previous));
    }
}

TEST(Page, ReportPixelSizeFollowsPaperAndZoom)
{
    TRpReport report(Paper(TRpPaperSize::A4), false);
    // At 96 dpi A4 is 210/25.4×96 ≈ 793.7 → 794 by 297/25.4×96 ≈ 1122.5 → 1123, so sizes round to
    // the nearest pixel.
    EXPECT_EQ(report.PixelSize, QSize(794, 1123));
    report.Page.SetOrientation(TPrinterOrientation::poLandscape);
    EXPECT_EQ(report.PixelSize, QSize(1123, 794));
    report.SetZoom(200);
    EXPECT_EQ(report.Zoom(), 200);
    EXPECT_EQ(report.Page.Zoom, 200);
    EXPECT_EQ(report.PixelSize, QSize(2245, 1587));
    // Zoom is kept within 1..300; any value outside that range leaves the previous zoom.
    for (int refused : {0, 301, -5}) {
        report.SetZoom(refused);
        EXPECT_EQ(report.Zoom(), 200) << refused;
    }
    report.SetZoom(1);
    // At zoom 1 the landscape page is 1122.5×0.01 ≈ 11 by 793.7×0.01 ≈ 8 pixels.
    EXPECT_EQ(report.PixelSize, QSize(11, 8));
    report.SetZoom(300);
    EXPECT_EQ(report.Page.Zoom, 300);
}

TEST(Page, SetValueTable)
{
    struct Row {
        const char* name;
        TRpPaperSize paper;
        int index;
        long double value;  // millimetres
        bool taken;
        int layouts;
        int repaints;
    };
    // The columns are: the value index, a value in millimetres, whether the value is stored, and
    // the expected layout and repaint counts. Width and length are stored only on Custom paper.
    // Top margin, left margin, right margin and column space also repaint; bottom margin and
    // custom lengths only lay out. Indices outside 0..6 change nothing.
    const Row rows[] = {
        {"bottom margin", TRpPaperSize::A4, 0, 15, true, 1, 0},
        {"length on A4", TRpPaperSize::A4, 1, 100, false, 0, 0},
        {"length on custom paper", TRpPaperSize::Custom, 1, 100, true, 1, 0},
        {"top margin", TRpPaperSize::A4, 2, 15, true, 1, 1},
        {"width on A4", TRpPaperSize::A4, 3, 100, false, 0, 0},
        {"width on custom paper", TRpPaperSize::Custom, 3, 100, true, 1, 0},
        {"left margin", TRpPaperSize::A4, 4, 15, true, 1, 1},
        {"right margin", TRpPaperSize::A4, 5, 15, true, 1, 1},
        {"column space", TRpPaperSize::A4, 6, 15, true, 1, 1},
        {"index 7", TRpPaperSize::Custom, 7, 15, false, 0, 0},
        {"index -1", TRpPaperSize::Custom, -1, 15, false, 0, 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        HookReport report(Paper(TRpPaperSize::A4), false);
        report.Page.SetPaperSize(r.paper);
        const std::vector<long double> before = Tenths(report.Page);
        report.Reset();
        report.Page.SetValue(r.index, r.value);
        std::vector<long double> expected = before;
        if (r.taken)
            expected[static_cast<std::size_t>(r.index)] = r.value * 10;
        EXPECT_EQ(Tenths(report.Page), expected);
        EXPECT_EQ(report.layouts, r.layouts);
        EXPECT_EQ(report.repaints, r.repaints);
    }
}

TEST(Page, PaperWidthTakesOnlyOnCustomPaper)
{
    HookReport report(Paper(TRpPaperSize::A4), false);
    // On A4 the width is refused, and switching to Custom keeps A4's lengths until a width is set.
    report.Page.SetValue(3, 100);
    ExpectPaper(report.Page, 2100, 2970);
    report.Page.SetPaperSize(TRpPaperSize::Custom);
    ExpectPaper(report.Page, 2100, 2970);
    report.Page.SetValue(3, 100);
    ExpectPaper(report.Page, 1000, 2970);
    // 100 mm is 100/25.4×96 ≈ 377.95 → 378 pixels across.
    EXPECT_EQ(report.PixelSize, QSize(378, 1123));
}

TEST(Page, OrientationAndPaper)
{
    TRpReport report(Paper(TRpPaperSize::A4), false);
    TRpPage& page = report.Page;
    page.SetOrientation(TPrinterOrientation::poLandscape);
    EXPECT_EQ(page.Orientation(), TPrinterOrientation::poLandscape);
    EXPECT_EQ(report.PrinterSettings.Orientation, TPrinterOrientation::poLandscape);
    EXPECT_EQ(page.PaperSize(), TRpPaperSize::A4);
    // Landscape swaps the stored lengths, and choosing a new paper while in landscape gives that
    // paper already turned.
    ExpectPaper(page, 2970, 2100);
    page.SetPaperSize(TRpPaperSize::A5);
    EXPECT_EQ(page.PaperSize(), TRpPaperSize::A5);
    ExpectPaper(page, 2100, 1480);
    EXPECT_EQ(page.Units, TRpUnit::MM);
    page.SetOrientation(TPrinterOrientation::poPortrait);
    ExpectPaper(page, 1480, 2100);
    EXPECT_EQ(report.PrinterSettings.Orientation, TPrinterOrientation::poPortrait);
    // Default and Custom keep the lengths.
    page.SetPaperSize(TRpPaperSize::Default);
    ExpectPaper(page, 1480, 2100);
    EXPECT_EQ(page.PaperSize(), TRpPaperSize::Default);
}

TEST(Page, CustomPaperTurnsAndTurnsBack)
{
    TRpReport report(Paper(TRpPaperSize::Custom), false);
    TRpPage& page = report.Page;
    page.SetWidth(100);
    page.SetLength(200);
    ExpectPaper(page, 1000, 2000);
    page.SetOrientation(TPrinterOrientation::poLandscape);
    // Turning custom paper swaps the lengths too: 200 mm across is ≈ 755.9 → 756 px.
    ExpectPaper(page, 2000, 1000);
    EXPECT_EQ(report.PixelSize, QSize(756, 378));
    // Setting the orientation it already has leaves the lengths as they are, so they are not
    // swapped twice.
    page.SetOrientation(TPrinterOrientation::poLandscape);
    ExpectPaper(page, 2000, 1000);
    page.SetOrientation(TPrinterOrientation::poPortrait);
    ExpectPaper(page, 1000, 2000);
    EXPECT_EQ(page.PaperSize(), TRpPaperSize::Custom);
}

TEST(Page, PaperSizeKeepsTheUnit)
{
    TRpReport report(Paper(TRpPaperSize::A4), false);
    report.SetUnits(TRpUnit::Inches);
    report.Page.SetPaperSize(TRpPaperSize::Letter);
    EXPECT_EQ(report.GetUnits(), TRpUnit::Inches);
    EXPECT_NEAR(static_cast<double>(report.Page.Width()), 8.5, 1e-12);
    EXPECT_NEAR(static_cast<double>(report.Page.Length()), 11.0, 1e-12);
}

TEST(Page, Columns)
{
    HookReport report(Paper(TRpPaperSize::A4), false);
    struct Step {
        int set;
        int columns;
        int layouts;
    };
    // Values below 1 are ignored. Setting the count it already holds fires nothing, and a real
    // change fires one layout and one repaint.
    const Step steps[] = {{0, 1, 0}, {-3, 1, 0}, {1, 1, 0}, {2, 2, 1}, {2, 2, 0}, {0, 2, 0}};
    for (const Step& s : steps) {
        SCOPED_TRACE(s.set);
        report.Reset();
        report.Page.SetColumns(s.set);
        EXPECT_EQ(report.Page.Columns(), s.columns);
        EXPECT_EQ(report.layouts, s.layouts);
        EXPECT_EQ(report.repaints, s.layouts);
    }
}

TEST(Page, RulerNeedsAReport)
{
    TRpPage alone(nullptr, false);
    // A page with no report ignores the setting and keeps its ruler on.
    alone.SetRuler(false);
    EXPECT_TRUE(alone.Ruler());
    HookReport report(Paper(TRpPaperSize::A4), false);
    report.Reset();
    report.Page.SetRuler(false);
    EXPECT_FALSE(report.Page.Ruler());
    EXPECT_EQ(report.repaints, 2);  // the page, then its unit set again
    report.Reset();
    report.Page.SetRuler(false);
    EXPECT_EQ(report.repaints, 0);
}

TEST(Page, OtherIndicesReadColumnSpace)
{
    TRpReport report(Paper(TRpPaperSize::A4), false);
    report.Page.SetColumnSpace(2.5L);
    // GetValue reads the column space for any index outside 0..5, negative or past the end.
    for (int index : {6, 7, -1, 100}) {
        EXPECT_NEAR(static_cast<double>(report.Page.GetValue(index)), 2.5, 1e-12) << index;
    }
    report.Font.points = 10;
    report.SetUnits(TRpUnit::Characters);
    // In character units the value is divided by the report font's per-character length across the
    // page.
    EXPECT_NEAR(static_cast<double>(report.Page.GetValue(7)), 25 / 31.496062992125984, 1e-9);
}

TEST(Page, CharactersAcrossAndDown)
{
    TRpReport report(Paper(TRpPaperSize::A4), false);
    report.Font.points = 10;
    report.SetUnits(TRpUnit::Characters);
    // Left margin (index 4) is measured across, top margin (index 2) down; both hold 100.
    EXPECT_NEAR(static_cast<double>(report.Page.GetValue(4)), 100 / 31.496062992125984, 1e-9);
    EXPECT_NEAR(static_cast<double>(report.Page.GetValue(2)), 100 / 57.204724409448819, 1e-9);
    EXPECT_NEAR(static_cast<double>(report.Page.GetValue(0)), 100 / 57.204724409448819, 1e-9);
    EXPECT_NEAR(static_cast<double>(report.Page.GetValue(5)), 100 / 31.496062992125984, 1e-9);
}

TEST(Page, ProgramValueListRoundTrips)
{
    // The list sets the lengths directly, so a report built on Letter ends up with A4's 794×1123
    // pixels.
    const std::vector<long double> program{100, 2970, 100, 2100, 100, 60, 0};
    TRpReport report(Paper(TRpPaperSize::Letter), false);
    report.Page.ReadValues(program);
    EXPECT_EQ(report.Page.WriteValues(), program);
    EXPECT_EQ(report.PixelSize, QSize(794, 1123));
    const double mm[] = {10, 297, 10, 210, 10, 6, 0};
    for (int i = 0; i < 7; ++i) {
        EXPECT_NEAR(static_cast<double>(report.Page.GetValue(i)), mm[i], 1e-12) << i;
    }
}

TEST(Page, ValueListTakesAtMostSevenNumbers)
{
    TRpPage page(nullptr, false);
    // Numbers past the seventh are dropped.
    page.ReadValues(std::vector<long double>{1, 2, 3, 4, 5, 6, 7, 8, 9});
    EXPECT_EQ(page.WriteValues(), (std::vector<long double>{1, 2, 3, 4, 5, 6, 7}));
    // A shorter list overwrites only the leading entries; the others keep the values read before.
    page.ReadValues(std::vector<long double>{50, 60});
    EXPECT_EQ(page.WriteValues(), (std::vector<long double>{50, 60, 3, 4, 5, 6, 7}));
}

}  // namespace
}  // namespace report::engine
