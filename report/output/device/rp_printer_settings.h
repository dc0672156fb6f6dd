// The report's own printer choices, as values: kept with the report, applied to the printer
// object at every run and taken from a printer set-up's answer. No printer is needed to hold them.
#pragma once

#include "report/output/device/paper_sizes.h"
#include "report/output/pages/page_stream.h"

namespace report::output {

// The report's persistent printer choices, applied to the printer object at every run.
struct TRpPrinterSettings {
    int Copies = 1;
    TRpBin OutputBin = TRpBin::Auto;
    bool Duplex = false;
    int FirstPage = 0;  // 0: unbounded
    int LastPage = 0;
    bool UseStandardprinter = false;
    bool UseCustomBinCode = false;
    int CustomBinCode = 0;
    int ExtendedDuplex = 0;
    bool UseCustomPaperCode = false;
    int CustomPaperCode = 0;
    bool PrintMetaFile = false;
    int MemoryLimit = static_cast<int>(kDefaultMemoryLimit);
    int PrintQuality = 0;
    int Collate = 0;
    int ColorOption = 0;
    int PrinterIndex = -1;
};

// A printer set-up's answer taken from `chosen` into `settings`: the paper source (a CustomBinCode
// from kFirstRawBin on is the printer's own code, below it one of the report's bins), collation,
// colour, quality, copies, duplex and the page range.
inline constexpr int kFirstRawBin = 13;
void TakePrinterSetup(TRpPrinterSettings& settings, const TRpPrinterSettings& chosen);

}  // namespace report::output
