/*
 * Tests for the printer settings object and the system printer beside it, run against a fake
 * printer service. Each test adds fake printers to a service, each carrying a DevMode record whose
 * `fields` bits say which values the driver declares. A SystemPrinter over that service selects
 * one printer. TPrinterSettings reads the record when it is attached to that printer, keeps the
 * wanted values its setters accept, and writes them back into the printer's record on
 * ApplyPrinterSettings. The tests then read that record through GetDevMode, so an undeclared field
 * shows up as the driver's value left untouched.
 */
#include "report/output/printer/printer_settings.h"

#include "tests/support/fake_printer_service.h"
#include "utility/rp_error.h"

#include <gtest/gtest.h>

namespace report::output {

using namespace testsupport;
namespace {

using testsupport::FakePrinter;
using testsupport::FakePrinterService;

// Shared rig for most tests: one service, one printer object over it and one settings object, with
// the printer attached only when a test calls Attach.
class PrinterSettingsTest : public ::testing::Test {
protected:
    // Adds `printer` as "Office" and attaches the settings to a printer object that selects it.
    void Attach(FakePrinter printer)
    {
        // The fake must be in the service before SetPrinter, because attaching reads the record at
        // once (the get hook fires once during Attach).
        service_.Add("Office", std::move(printer));
        settings_.SetPrinter(&printer_);
    }
    // What the settings send when applied.
    DevMode Applied()
    {
        // Returns a copy of the record taken after the write, so later applies cannot change what
        // a test already holds.
        settings_.ApplyPrinterSettings();
        return *printer_.GetDevMode();
    }

    // Declared before printer_ because printer_ takes the service at construction and members are
    // built in declaration order.
    FakePrinterService service_;
    SystemPrinter printer_{service_};
    TPrinterSettings settings_;
};

TEST_F(PrinterSettingsTest, FreshSettingsHoldTheStartingValues)
{
    EXPECT_EQ(settings_.PaperSize(), TRpPaperSize::A4);
    EXPECT_EQ(settings_.MemoryLimit(), 250000);
    EXPECT_EQ(settings_.ReadForIndex(), -1);
    EXPECT_EQ(settings_.Printer(), nullptr);

    // The persistent choices a report keeps, built without any printer, for comparison with the
    // live object's defaults.
    const TRpPrinterSettings persistent;
    EXPECT_EQ(persistent.Copies, 1);
    EXPECT_EQ(persistent.OutputBin, TRpBin::Auto);
    EXPECT_EQ(persistent.PrinterIndex, -1);
    EXPECT_EQ(persistent.MemoryLimit, 250000);
    EXPECT_EQ(persistent.PrintQuality, 0);
    EXPECT_EQ(persistent.FirstPage, 0);
    EXPECT_FALSE(persistent.PrintMetaFile);
}

TEST_F(PrinterSettingsTest, ReadsTheDeclaredFields)
{
    FakePrinter printer = FakePrinterService::A4Printer();
    printer.dpiX = 600;
    printer.dpiY = 300;
    printer.offsetX = 50;  // 21.17 tenths
    printer.offsetY = 25;  // 21.17 tenths
    printer.devMode.fields |= kDmDefaultSource | kDmDuplex | kDmColor;
    printer.devMode.copies = 3;
    printer.devMode.defaultSource = 14;
    printer.devMode.duplex = 2;
    printer.devMode.color = 2;
    printer.devMode.collate = 1;
    printer.devMode.printQuality = 600;
    Attach(printer);

    EXPECT_EQ(settings_.ReadForIndex(), 0);
    EXPECT_EQ(settings_.DeviceName(), "Office");
    EXPECT_EQ(settings_.DpiX(), 600);
    EXPECT_EQ(settings_.DpiY(), 300);
    // Offsets are pixels turned into tenths of a millimetre and truncated: 50 px at 600 dpi is
    // 50*254/600 = 21.17, which reads as 21.
    EXPECT_EQ(settings_.OffsetX(), 21);
    EXPECT_EQ(settings_.OffsetY(), 21);
    EXPECT_EQ(settings_.Copies(), 3);
    // Source code 14 with the field declared maps to the Cassette bin.
    EXPECT_EQ(settings_.OutputBin(), TRpBin::Cassette);
    // A declared duplex value of 2 reads as duplex on, and the raw 2 is kept as the extended
    // value.
    EXPECT_TRUE(settings_.Duplex());
    EXPECT_EQ(settings_.ExtendedDuplex(), 2);
    EXPECT_EQ(settings_.ColorOption(), 2);
    EXPECT_EQ(settings_.Collate(), 1);
    EXPECT_EQ(settings_.PrintQuality(), 600);
    EXPECT_EQ(settings_.PaperSize(), TRpPaperSize::A4);
    // Lengths are in tenths of a millimetre, so A4's 297 mm reads as 2970.
    EXPECT_EQ(settings_.GetPaperLength(), 2970);
}

TEST_F(PrinterSettingsTest, ReadingFallsBackWhereTheRecordIsSilent)
{
    struct Row {
        const char* name;
        std::uint32_t extraFields;
        int defaultSource;
        int paperSize;
        TRpBin bin;
        TRpPaperSize paper;
    };
    // Bin 14 maps to Cassette and the unknown 15 falls back to First. An undeclared source gives
    // First whatever its value. Paper 256 reads as Custom, and here the declared source 7 gives
    // Auto. The unlisted paper code 300 gives Default.
    const Row rows[] = {
        {"bin 14 is the first of its code", kDmDefaultSource, 14, 9, TRpBin::Cassette, TRpPaperSize::A4},
        {"bin 15 is no bin", kDmDefaultSource, 15, 9, TRpBin::First, TRpPaperSize::A4},
        {"bin undeclared", 0, 4, 9, TRpBin::First, TRpPaperSize::A4},
        {"paper 256", kDmDefaultSource, 7, 256, TRpBin::Auto, TRpPaperSize::Custom},
        {"paper 300 is no paper", 0, 0, 300, TRpBin::First, TRpPaperSize::Default},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Each row gets its own service and printer, so no row sees another's fake.
        FakePrinterService service;
        FakePrinter fake = FakePrinterService::A4Printer();
        fake.devMode.fields |= row.extraFields;
        fake.devMode.defaultSource = row.defaultSource;
        fake.devMode.paperSize = row.paperSize;
        fake.devMode.paperWidth = 1000;
        fake.devMode.paperLength = 1500;
        service.Add("P", fake);
        SystemPrinter printer(service);
        TPrinterSettings settings;
        settings.SetPrinter(&printer);
        EXPECT_EQ(settings.OutputBin(), row.bin);
        EXPECT_EQ(settings.PaperSize(), row.paper);
    }
}

TEST_F(PrinterSettingsTest, UndeclaredCopiesAndDuplexAreNeitherReadNorSent)
{
    FakePrinter printer = FakePrinterService::A4Printer();
    printer.devMode.fields &= ~kDmCopies;
    printer.devMode.copies = 7;
    printer.devMode.duplex = 3;
    Attach(printer);
    // With copies and duplex undeclared the driver's 7 and 3 are ignored, and the starting values
    // 1 and off stay.
    EXPECT_EQ(settings_.Copies(), 1);
    EXPECT_FALSE(settings_.Duplex());
    EXPECT_EQ(settings_.ExtendedDuplex(), 0);

    settings_.SetCopies(4);
    settings_.SetDuplex(true);
    // Setters for undeclared fields are refused, so the values do not move.
    EXPECT_EQ(settings_.Copies(), 1);
    EXPECT_FALSE(settings_.Duplex());
    settings_.SetExtendedDuplex(2);
    const DevMode sent = Applied();
    EXPECT_FALSE(sent.fields & kDmDuplex);
    EXPECT_EQ(sent.duplex, 3);  // the driver's value, untouched
    // Copies are still written on apply, with the kept 1 and the copies bit set, even though the
    // driver did not declare them.
    EXPECT_TRUE(sent.fields & kDmCopies);
    EXPECT_EQ(sent.copies, 1);
}

TEST_F(PrinterSettingsTest, AppliesTheWantedValues)
{
    struct Row {
        const char* name;
        bool duplex;
        int extendedDuplex;
        TRpBin bin;
        bool useCustomBin;
        int orientation;
        int sentDuplex;
        int sentBin;
        int sentOrientation;
    };
    // Duplex on with extended 0 sends 3, off sends 1, and an extended value of 2 is sent as it is.
    // Bins send Upper as 1, Auto as 7 and Last as 14, unless the custom code 260 is turned on. The
    // wanted orientation is sent plus one, so 0 goes as 1 and 1 goes as 2.
    const Row rows[] = {
        {"duplex on sends short edge", true, 0, TRpBin::Upper, false, 0, 3, 1, 1},
        {"duplex off sends one-sided", false, 0, TRpBin::Auto, false, 1, 1, 7, 2},
        {"extended duplex wins", true, 2, TRpBin::Last, false, 0, 2, 14, 1},
        {"custom bin code wins", false, 0, TRpBin::Last, true, 0, 1, 260, 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        FakePrinterService service;
        FakePrinter fake = FakePrinterService::A4Printer();
        // Duplex, source and colour are declared here so every wanted value can reach the record.
        fake.devMode.fields |= kDmDuplex | kDmDefaultSource | kDmColor;
        fake.devMode.duplex = 1;
        service.Add("P", fake);
        SystemPrinter printer(service);
        TPrinterSettings settings;
        settings.SetPrinter(&printer);
        settings.SetDuplex(row.duplex);
        settings.SetExtendedDuplex(row.extendedDuplex);
        settings.SetOutputBin(row.bin);
        settings.SetUseCustomBinCode(row.useCustomBin);
        settings.SetCustomBinCode(260);
        settings.SetOrientation(row.orientation);
        settings.SetCopies(2);
        settings.SetCollate(1);
        settings.SetColorOption(1);
        settings.ApplyPrinterSettings();
        const DevMode sent = *printer.GetDevMode();
        EXPECT_EQ(sent.duplex, row.sentDuplex);
        EXPECT_EQ(sent.defaultSource, row.sentBin);
        EXPECT_EQ(sent.orientation, row.sentOrientation);
        EXPECT_EQ(sent.copies, 2);
        EXPECT_EQ(sent.collate, 1);
        EXPECT_EQ(sent.color, 1);
        // Paper was never changed, so the fake's A4 code 9 and its 210 x 297 mm size are sent.
        EXPECT_EQ(sent.paperSize, 9);
        EXPECT_EQ(sent.paperWidth, 2100);
        EXPECT_EQ(sent.paperLength, 2970);
        // Only requires these bits to be set; other bits the fake declared may stay set too.
        const std::uint32_t declared =
            kDmPaperWidth | kDmPaperLength | kDmCopies | kDmDefaultSource | kDmOrientation | kDmDuplex | kDmPaperSize;
        EXPECT_EQ(sent.fields & declared, declared);
    }
}

TEST_F(PrinterSettingsTest, CollateAndColourAreSentOnlyWhereDeclared)
{
    FakePrinter printer = FakePrinterService::A4Printer();
    // Collate is taken out of the fake's declared fields, and colour is never declared by this
    // fake, so neither wanted value may be written.
    printer.devMode.fields &= ~kDmCollate;
    printer.devMode.collate = 0;
    printer.devMode.color = 2;
    Attach(printer);
    settings_.SetCollate(1);
    settings_.SetColorOption(1);
    const DevMode sent = Applied();
    EXPECT_EQ(sent.collate, 0);
    EXPECT_EQ(sent.color, 2);
    EXPECT_FALSE(sent.fields & (kDmCollate | kDmColor));
}

TEST_F(PrinterSettingsTest, PapersFollowTheListedCodes)
{
    Attach(FakePrinterService::A4Printer());  // lists 9 and 1
    // Walks every paper ordinal. Only papers whose codes the printer lists, plus Custom, count as
    // supported.
    for (int ordinal = 0; ordinal < kPaperSizeCount; ++ordinal) {
        const TRpPaperSize size = *PaperSizeFromOrdinal(ordinal);
        const bool listed = size == TRpPaperSize::A4 || size == TRpPaperSize::Letter || size == TRpPaperSize::Custom;
        EXPECT_EQ(settings_.PaperSupported(size), listed) << ordinal;
    }
    // A5 is not listed, so the request is dropped and A4 stays.
    settings_.SetPaperSize(TRpPaperSize::A5);
    EXPECT_EQ(settings_.PaperSize(), TRpPaperSize::A4);
    settings_.SetPaperSize(TRpPaperSize::Letter);
    EXPECT_EQ(settings_.PaperSize(), TRpPaperSize::Letter);
    // Letter is 215.9 mm wide, so its width reads as 2159 tenths.
    EXPECT_EQ(settings_.GetPaperWidth(), 2159);
    settings_.SetPaperSize(TRpPaperSize::Custom);
    EXPECT_EQ(settings_.PaperSize(), TRpPaperSize::Custom);
    // Default is not reported as supported, yet it is still accepted as a choice.
    settings_.SetPaperSize(TRpPaperSize::Default);
    EXPECT_EQ(settings_.PaperSize(), TRpPaperSize::Default);
}

TEST_F(PrinterSettingsTest, PaperSizesSentAndMeasured)
{
    FakePrinter printer = FakePrinterService::A4Printer();
    // At 254 dpi a pixel is exactly a tenth of a millimetre, so measured pixels equal tenths.
    printer.dpiX = printer.dpiY = 254;  // one pixel a tenth of a millimetre
    Attach(printer);

    EXPECT_EQ(settings_.GetPaperLength(), 2970);
    settings_.SetPaperSize(TRpPaperSize::Default);
    EXPECT_EQ(settings_.GetPaperWidth(), 2100);  // the printer's page, read at 254 dpi
    EXPECT_EQ(settings_.GetPaperLength(), 2970);
    DevMode sent = Applied();
    EXPECT_EQ(sent.paperSize, 9);  // Default sends no paper of its own

    // Custom sends code 256 together with the width and length set here.
    settings_.SetPaperSize(TRpPaperSize::Custom);
    settings_.SetPaperWidth(1000);
    settings_.SetPaperLength(1500);
    EXPECT_EQ(settings_.GetPaperWidth(), 1000);
    sent = Applied();
    EXPECT_EQ(sent.paperSize, 256);
    EXPECT_EQ(sent.paperWidth, 1000);
    EXPECT_EQ(sent.paperLength, 1500);

    // The custom paper code replaces only the code that is sent; the width sent is still Letter's
    // 2159.
    settings_.SetPaperSize(TRpPaperSize::Letter);
    settings_.SetUseCustomPaperCode(true);
    settings_.SetCustomPaperCode(120);
    sent = Applied();
    EXPECT_EQ(sent.paperSize, 120);
    EXPECT_EQ(sent.paperWidth, 2159);
}

TEST_F(PrinterSettingsTest, ReadsOncePerPrinter)
{
    Attach(FakePrinterService::A4Printer());
    FakePrinter second = FakePrinterService::A4Printer();
    second.dpiX = second.dpiY = 300;
    service_.Add("Plotter", second);
    printer_.Refresh();
    ASSERT_EQ(printer_.Index(), 0);  // "Office" sorts first

    settings_.SetPaperSize(TRpPaperSize::Letter);
    // Counts the service queries so far, to show that re-reading the same printer costs none.
    const int calls = service_.capabilityCalls + service_.paperCodeCalls;
    settings_.ReadPrinterSettings();
    EXPECT_EQ(service_.capabilityCalls + service_.paperCodeCalls, calls);
    // No fresh read happened, so the Letter chosen after attaching survives.
    EXPECT_EQ(settings_.PaperSize(), TRpPaperSize::Letter);

    printer_.SetIndex(1);
    settings_.ReadPrinterSettings();
    // A new index makes the settings query the service again and reset the paper to that printer's
    // A4.
    EXPECT_GT(service_.capabilityCalls + service_.paperCodeCalls, calls);
    EXPECT_EQ(settings_.ReadForIndex(), 1);
    EXPECT_EQ(settings_.DeviceName(), "Plotter");
    EXPECT_EQ(settings_.DpiX(), 300);
    EXPECT_EQ(settings_.PaperSize(), TRpPaperSize::A4);

    // A printer that sorts first moves "Plotter" on; the one now at its place is read anew.
    FakePrinter first = FakePrinterService::A4Printer();
    first.dpiX = first.dpiY = 150;
    service_.Add("Archive", first);
    printer_.Refresh();
    printer_.SetIndex(1);
    ASSERT_EQ(printer_.Name(), "Office");
    settings_.ReadPrinterSettings();
    EXPECT_EQ(settings_.DeviceName(), "Office");
    // Index 1 is unchanged, but the printer there is now "Office", so it is read anew. "Office" is
    // the plain A4 fake at 60 dpi, not the 150 dpi "Archive".
    EXPECT_EQ(settings_.DpiX(), 60);
}

TEST_F(PrinterSettingsTest, HooksSeeTheRecordAndMayStopIt)
{
    int gets = 0;
    // The get hook receives the settings object and the record before it is read, so its edit to
    // copies is what gets read.
    settings_.SetOnGetSettings([&](TPrinterSettings& sender, bool& cancel, DevMode& devMode) {
        EXPECT_EQ(&sender, &settings_);
        ++gets;
        devMode.copies = 9;  // read from the changed record
        cancel = false;
    });
    Attach(FakePrinterService::A4Printer());
    EXPECT_EQ(gets, 1);
    EXPECT_EQ(settings_.Copies(), 9);

    bool cancelApply = true;
    // The apply hook runs after the settings fill the record. Its edit to 5 goes through unless it
    // sets cancel, which leaves the printer's record as it was.
    settings_.SetOnApplySettings([&](TPrinterSettings&, bool& cancel, DevMode& devMode) {
        devMode.copies = 5;
        cancel = cancelApply;
    });
    settings_.ApplyPrinterSettings();
    EXPECT_EQ(printer_.GetDevMode()->copies, 1);
    cancelApply = false;
    settings_.ApplyPrinterSettings();
    EXPECT_EQ(printer_.GetDevMode()->copies, 5);
}

TEST_F(PrinterSettingsTest, ACancelledReadReadsNothing)
{
    settings_.SetOnGetSettings([](TPrinterSettings&, bool& cancel, DevMode&) { cancel = true; });
    FakePrinter printer = FakePrinterService::A4Printer();
    printer.devMode.copies = 4;
    Attach(printer);
    // A cancelled read leaves no printer recorded as read and asks the service nothing.
    EXPECT_EQ(settings_.ReadForIndex(), -1);
    // Copies read 0 rather than the starting 1, so a cancelled read leaves even that value unset.
    EXPECT_EQ(settings_.Copies(), 0);
    EXPECT_EQ(service_.capabilityCalls, 0);
}

TEST_F(PrinterSettingsTest, WithoutAPrinterEveryPaperAndOrientationIsTaken)
{
    // With no printer listed there is no device, and applying simply returns.
    settings_.SetPrinter(&printer_);  // the service lists no printer
    EXPECT_FALSE(settings_.HasDevice());
    settings_.ApplyPrinterSettings();  // nothing to write into

    settings_.SetOrientation(1);
    EXPECT_EQ(settings_.Orientation(), 1);
    settings_.SetPaperSize(TRpPaperSize::A5);
    EXPECT_EQ(settings_.PaperSize(), TRpPaperSize::A5);
    // Without a device any paper is taken and measured from its nominal size, so A5 is 148 mm wide
    // and reads as 1480.
    EXPECT_EQ(settings_.GetPaperWidth(), 1480);
    settings_.SetPaperSize(TRpPaperSize::Default);
    // Default falls back to A4's size when no printer can give one.
    EXPECT_EQ(settings_.GetPaperWidth(), 2100);
    EXPECT_EQ(settings_.GetPaperLength(), 2970);
    EXPECT_EQ(DefaultPrinterPaperSize(printer_), TRpPaperSize::Default);

    // Settings never attached to a printer object also take any paper.
    TPrinterSettings detached;
    detached.SetPaperSize(TRpPaperSize::Legal);
    EXPECT_EQ(detached.PaperSize(), TRpPaperSize::Legal);
}

TEST_F(PrinterSettingsTest, OrientationNeedsTheFieldWhenAPrinterIsThere)
{
    FakePrinter printer = FakePrinterService::A4Printer();
    printer.devMode.fields &= ~kDmOrientation;
    Attach(printer);
    settings_.SetOrientation(1);
    // Once a printer is attached, an undeclared orientation refuses the setter and the value stays
    // 0.
    EXPECT_EQ(settings_.Orientation(), 0);
}

TEST_F(PrinterSettingsTest, DefaultPrinterPaperSizeTakesTheDefaultPrintersPaper)
{
    struct Row {
        const char* name;
        bool declared;
        int code;
        TRpPaperSize expected;
    };
    // The default printer's paper code is mapped back to a paper: 1 to Letter, 256 to Custom, and
    // an unknown 120 to Default. An undeclared paper field gives Default whatever its code.
    const Row rows[] = {
        {"Letter", true, 1, TRpPaperSize::Letter},
        {"custom", true, 256, TRpPaperSize::Custom},
        {"unknown code", true, 120, TRpPaperSize::Default},
        {"undeclared", false, 11, TRpPaperSize::Default},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        FakePrinterService service;
        FakePrinter fake = FakePrinterService::A4Printer();
        // "A" sorts first but is not the default, so a result taken from it would show as A4.
        service.Add("A", FakePrinterService::A4Printer());
        if (!row.declared)
            fake.devMode.fields &= ~kDmPaperSize;
        fake.devMode.paperSize = row.code;
        service.Add("B", fake);
        service.SetDefault("B");
        SystemPrinter printer(service);
        EXPECT_EQ(DefaultPrinterPaperSize(printer), row.expected);
    }
}

TEST_F(PrinterSettingsTest, ResettingGoesBackToTheDriversSettings)
{
    Attach(FakePrinterService::A4Printer());
    settings_.SetCopies(3);
    settings_.ApplyPrinterSettings();
    EXPECT_EQ(printer_.GetDevMode()->copies, 3);
    // Resetting fetches the driver's own record again, dropping the applied 3.
    ResetPrinterDevMode(printer_);
    EXPECT_EQ(printer_.GetDevMode()->copies, 1);
}

TEST(SystemPrinterTest, KeepsItsPrinterByName)
{
    FakePrinterService service;
    service.Add("B", FakePrinterService::A4Printer());
    service.Add("C", FakePrinterService::A4Printer());
    service.SetDefault("C");
    SystemPrinter printer(service);
    // Names sort, so "B" is index 0 and the default "C" is index 1.
    EXPECT_EQ(printer.Index(), 1);
    EXPECT_EQ(printer.Name(), "C");

    service.Add("A", FakePrinterService::A4Printer());
    printer.Refresh();
    // A new name sorting first shifts "C" to index 2; Refresh keeps the selection by name.
    EXPECT_EQ(printer.Index(), 2);
    EXPECT_EQ(printer.Name(), "C");

    service.Remove("C");
    service.SetDefault("");
    printer.Refresh();
    // With the selected printer gone and no default set, the first printer is taken.
    EXPECT_EQ(printer.Name(), "A");
    // Indexes outside the list throw: 2 is past the two printers left, and -2 is below the allowed
    // range.
    EXPECT_THROW(printer.SetIndex(2), ERpError);
    EXPECT_THROW(printer.SetIndex(-2), ERpError);
    printer.SetIndex(1);
    EXPECT_EQ(printer.Name(), "B");

    FakePrinterService empty;
    SystemPrinter none(empty);
    // An empty service leaves nothing selected, and selecting or beginning a document throws.
    EXPECT_EQ(none.Index(), -1);
    EXPECT_FALSE(none.GetDevMode());
    EXPECT_THROW(none.SetIndex(-1), ERpError);
    EXPECT_THROW(none.BeginDoc(), ERpError);
}

TEST(SystemPrinterTest, PrintsDocumentsPageByPage)
{
    FakePrinterService service;
    service.Add("P", FakePrinterService::A4Printer());
    SystemPrinter printer(service);
    printer.SetTitle("Lista");
    // A page cannot be started before a document has begun, and a document cannot begin twice.
    EXPECT_THROW(printer.NewPage(), ERpError);
    printer.BeginDoc();
    EXPECT_TRUE(printer.Printing());
    // A4's 210 mm at 60 dpi is 210/25.4*60 = 496.06, truncated to 496 pixels.
    EXPECT_EQ(printer.JobCaps().physicalWidth, 496);  // A4 at 60 dpi
    EXPECT_THROW(printer.BeginDoc(), ERpError);
    printer.NewPage();
    printer.EndDoc();
    EXPECT_FALSE(printer.Printing());
    EXPECT_EQ(printer.Painter(), nullptr);
    ASSERT_EQ(service.jobs.size(), 1u);
    EXPECT_EQ(service.jobs[0]->title, "Lista");
    // BeginDoc opens the first page and NewPage adds the second.
    EXPECT_EQ(service.jobs[0]->pages.size(), 2u);
    EXPECT_TRUE(service.jobs[0]->finished);

    printer.BeginDoc();
    // Abort ends printing and marks the second job aborted rather than finished.
    printer.Abort();
    EXPECT_FALSE(printer.Printing());
    EXPECT_TRUE(service.jobs[1]->aborted);
}

// Every choice the report keeps reaches the settings in one call, and comes back as it went;
// the declared-only ones stay the printer's where it does not declare them.
TEST_F(PrinterSettingsTest, ApplyTakesTheChoicesWholeAndChosenGivesThemBack)
{
    // Every field is set away from its default, so a value that comes back unchanged shows it was
    // refused.
    TRpPrinterSettings wanted;
    wanted.Copies = 3;
    wanted.OutputBin = TRpBin::Lower;
    wanted.Duplex = true;
    wanted.UseStandardprinter = true;
    wanted.PrintMetaFile = true;
    wanted.UseCustomBinCode = true;
    wanted.CustomBinCode = 261;
    wanted.UseCustomPaperCode = true;
    wanted.CustomPaperCode = 300;
    wanted.PrintQuality = 600;
    wanted.Collate = 1;
    wanted.ColorOption = 2;
    wanted.ExtendedDuplex = 2;
    wanted.MemoryLimit = 1000;
    for (const bool declared : {true, false}) {
        SCOPED_TRACE(declared ? "declared" : "not declared");
        FakePrinterService service;
        FakePrinter fake = FakePrinterService::A4Printer();
        // The declared case adds duplex and source. The other case drops copies and leaves duplex
        // and source undeclared as the fake has them.
        if (declared)
            fake.devMode.fields |= kDmDuplex | kDmDefaultSource;
        else
            fake.devMode.fields &= ~kDmCopies;
        service.Add("P", fake);
        SystemPrinter printer(service);
        TPrinterSettings settings;
        settings.SetPrinter(&printer);
        // Taken before applying, so refused values can be compared with what the printer gave.
        const TRpPrinterSettings before = settings.Chosen();
        settings.Apply(wanted);
        const TRpPrinterSettings got = settings.Chosen();
        EXPECT_EQ(got.Copies, declared ? 3 : before.Copies);
        EXPECT_EQ(got.OutputBin, declared ? TRpBin::Lower : before.OutputBin);
        EXPECT_EQ(got.Duplex, declared);
        EXPECT_TRUE(got.UseStandardprinter);
        EXPECT_TRUE(got.PrintMetaFile);
        EXPECT_TRUE(got.UseCustomBinCode);
        EXPECT_EQ(got.CustomBinCode, 261);
        EXPECT_TRUE(got.UseCustomPaperCode);
        EXPECT_EQ(got.CustomPaperCode, 300);
        EXPECT_EQ(got.PrintQuality, 600);
        EXPECT_EQ(got.Collate, 1);
        EXPECT_EQ(got.ColorOption, 2);
        EXPECT_EQ(got.ExtendedDuplex, 2);
        // The memory limit stays the printer object's own.
        EXPECT_EQ(got.MemoryLimit, 250000);
    }
}

}  // namespace
}  // namespace report::output
