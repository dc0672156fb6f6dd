/*
 * Copies a printer set-up's answer into the report's settings, deciding from CustomBinCode alone
 * whether the paper source is a raw printer bin or one of the report's bins.
 */
#include "report/output/device/rp_printer_settings.h"

#include <algorithm>

namespace report::output {

void TakePrinterSetup(TRpPrinterSettings& settings, const TRpPrinterSettings& chosen)
{
    settings.UseCustomBinCode = chosen.CustomBinCode >= kFirstRawBin;
    // Otherwise a code 0..12 is taken as a bin ordinal and a negative one as 0, First;
    // CustomBinCode itself keeps its old value.
    if (settings.UseCustomBinCode)
        settings.CustomBinCode = chosen.CustomBinCode;
    else
        settings.OutputBin = static_cast<TRpBin>(std::max(0, chosen.CustomBinCode));
    settings.Collate = chosen.Collate;
    settings.ColorOption = chosen.ColorOption;
    settings.PrintQuality = chosen.PrintQuality;
    settings.Copies = chosen.Copies;
    settings.Duplex = chosen.Duplex;
    settings.ExtendedDuplex = chosen.ExtendedDuplex;
    settings.FirstPage = chosen.FirstPage;
    settings.LastPage = chosen.LastPage;
}

}  // namespace report::output
