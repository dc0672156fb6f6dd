/*
 * Checks that TakePrinterSetup copies an answer's printing choices into existing settings and
 * splits the chosen bin at kFirstRawBin. Each row gives a chosen bin code and the bin fields
 * expected afterwards. The other fields get the same checks on every row.
 */
#include "report/output/device/rp_printer_settings.h"

#include <gtest/gtest.h>

namespace report::output {
namespace {

// A set-up's bin from the raw codes on is the printer's own code; below them one of the report's
// bins, a negative one the first. The answer's other choices are taken; the rest stays.
TEST(PrinterSetupTest, TakesTheAnswerAndSplitsTheBinAtTheRawCodes)
{
    struct Row {
        int chosenBin;
        bool useCustomBin;
        int customBin;
        TRpBin bin;
    };
    // Codes from kFirstRawBin upward stay as a custom bin code. Lower codes switch the custom code
    // off and leave it at 5, picking an OutputBin instead; for example, -4 gives First.
    const Row rows[] = {
        {kFirstRawBin, true, kFirstRawBin, TRpBin::Cassette},
        {260, true, 260, TRpBin::Cassette},
        {kFirstRawBin - 1, false, 5, TRpBin::Cassette},
        {2, false, 5, TRpBin::Lower},
        {-4, false, 5, TRpBin::First},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.chosenBin);
        TRpPrinterSettings settings;
        settings.OutputBin = TRpBin::Cassette;
        // 5 is the code expected back untouched in every row below kFirstRawBin.
        settings.CustomBinCode = 5;
        settings.PrinterIndex = 4;
        settings.PrintMetaFile = true;
        settings.CustomPaperCode = 9;
        TRpPrinterSettings chosen;
        chosen.CustomBinCode = row.chosenBin;
        chosen.Collate = 1;
        chosen.ColorOption = 2;
        chosen.PrintQuality = 300;
        chosen.Copies = 5;
        chosen.Duplex = true;
        chosen.ExtendedDuplex = 3;
        chosen.FirstPage = 2;
        chosen.LastPage = 7;
        chosen.PrinterIndex = 1;
        chosen.CustomPaperCode = 70;
        // The answer's PrinterIndex 1 and CustomPaperCode 70 differ from the settings' 4 and 9, so
        // the checks below can show that those two were not taken.
        TakePrinterSetup(settings, chosen);
        EXPECT_EQ(settings.UseCustomBinCode, row.useCustomBin);
        EXPECT_EQ(settings.CustomBinCode, row.customBin);
        EXPECT_EQ(settings.OutputBin, row.bin);
        EXPECT_EQ(settings.Collate, 1);
        EXPECT_EQ(settings.ColorOption, 2);
        EXPECT_EQ(settings.PrintQuality, 300);
        EXPECT_EQ(settings.Copies, 5);
        EXPECT_TRUE(settings.Duplex);
        EXPECT_EQ(settings.ExtendedDuplex, 3);
        EXPECT_EQ(settings.FirstPage, 2);
        EXPECT_EQ(settings.LastPage, 7);
        // Printer index, metafile printing and paper code keep the settings' own values. Collate,
        // colour, quality, copies, duplex and page range come from the answer.
        EXPECT_EQ(settings.PrinterIndex, 4);
        EXPECT_TRUE(settings.PrintMetaFile);
        EXPECT_EQ(settings.CustomPaperCode, 9);
    }
}

}  // namespace
}  // namespace report::output
