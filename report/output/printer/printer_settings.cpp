/*
 * Implements TPrinterSettings by reading a printer's settings record and device capabilities into
 * held values, and writing those values back into the record before printing. ReadPrinterSettings
 * gets the record, skips the rest for the printer read last, lets the get hook cancel, then fills
 * the fields and the supported papers. ApplyPrinterSettings builds the wanted record from the
 * current one and the held values, lets the apply hook change or cancel it, and sends it. Setters
 * for copies, duplex and bin act only once a record declaring the field has been read.
 */
#include "report/output/printer/printer_settings.h"

#include <QCoreApplication>

#include <cmath>

namespace report::output {
namespace {

// Record duplex codes: 1 is one-sided and 3 is sent for two-sided when no extended code is set.
constexpr int kDuplexSimplex = 1;
constexpr int kDuplexShortEdge = 3;

// Device pixels to tenths of a millimetre.
int Tenths(int pixels, int dpi)
{
    // A non-positive dpi gives 0 instead of dividing by zero.
    if (dpi <= 0)
        return 0;
    // For example, 2480 pixels at 300 dpi is 2480 / 300 × 254 ≈ 2099.7, rounded to 2100, which is
    // 210 mm.
    return static_cast<int>(std::nearbyint(static_cast<long double>(pixels) / dpi * 254.0L));
}

// Codes that match none of the report's papers read as Default.
TRpPaperSize PaperSizeForCode(int code) { return PaperSizeFromCode(code).value_or(TRpPaperSize::Default); }

}  // namespace

void TPrinterSettings::SetPrinter(SystemPrinter* printer)
{
    printer_ = printer;
    // Settings are read only when the printer object lists a printer, and detaching keeps the
    // values already held.
    if (printer_ && !printer_->Printers().isEmpty())
        ReadPrinterSettings();
}

void TPrinterSettings::ReadPrinterSettings()
{
    if (!printer_)
        return;
    QCoreApplication::processEvents();
    // Name and record are refreshed on every call, even when the rest is skipped below.
    deviceName_ = printer_->Name();
    devMode_ = printer_->GetDevMode();
    if (!devMode_)
        return;
    // The place alone could name another printer once the list has changed.
    const int index = printer_->Index();
    if (index == readForIndex_ && deviceName_ == readForName_)
        return;

    if (onGetSettings_) {
        bool cancel = false;
        onGetSettings_(*this, cancel, *devMode_);
        // A cancel leaves the read marker unchanged, so the next call reads the printer again.
        if (cancel)
            return;
    }
    const std::optional<DeviceCaps> caps = printer_->Caps();
    if (!caps)
        return;
    ReadFields(*devMode_, *caps);
    ReadPapers();
    // The printer is marked as read only after a complete read.
    readForIndex_ = index;
    readForName_ = deviceName_;
}

void TPrinterSettings::ReadFields(const DevMode& devMode, const DeviceCaps& caps)
{
    dpiX_ = caps.dpiX;
    dpiY_ = caps.dpiY;
    // Undeclared fields fall back to 1 copy, the first bin and Default paper, while duplex keeps
    // its previous value.
    copies_ = (devMode.fields & kDmCopies) ? devMode.copies : 1;
    outputBin_ = (devMode.fields & kDmDefaultSource) ? BinFromCode(devMode.defaultSource) : TRpBin::First;
    if (devMode.fields & kDmDuplex) {
        duplex_ = devMode.duplex != kDuplexSimplex;
        extendedDuplex_ = devMode.duplex;
    }
    // Offsets and physical size come from the device capabilities, converted from pixels with the
    // dpi of their own axis.
    offsetX_ = Tenths(caps.offsetX, dpiX_);
    offsetY_ = Tenths(caps.offsetY, dpiY_);
    paperSize_ = (devMode.fields & kDmPaperSize) ? PaperSizeForCode(devMode.paperSize) : TRpPaperSize::Default;
    paperWidth_ = Tenths(caps.physicalWidth, dpiX_);
    paperLength_ = Tenths(caps.physicalHeight, dpiY_);
    // Taken whether declared or not; the orientation stays the report's.
    printQuality_ = devMode.printQuality;
    collate_ = devMode.collate;
    colorOption_ = devMode.color;
}

void TPrinterSettings::ReadPapers()
{
    // If the printer cannot list its codes, the previous list is kept; otherwise the list is
    // rebuilt from nothing.
    if (const std::optional<std::vector<int>> codes = printer_->PaperCodes()) {
        paperSupported_.fill(false);
        for (const int code : *codes) {
            const std::optional<TRpPaperSize> size = PaperSizeFromCode(code);
            if (size && *size != TRpPaperSize::Default)
                paperSupported_[static_cast<std::size_t>(*size)] = true;
        }
    }
    // Custom is marked supported in every case.
    paperSupported_[static_cast<std::size_t>(TRpPaperSize::Custom)] = true;
}

DevMode TPrinterSettings::WantedDevMode(DevMode devMode) const
{
    // Width and length are always written from GetPaperWidth/GetPaperLength, so Default and Custom
    // carry a concrete size.
    devMode.fields |= kDmPaperLength | kDmPaperWidth;
    devMode.paperLength = GetPaperLength();
    devMode.paperWidth = GetPaperWidth();
    if (Supports(kDmPaperSize) && paperSize_ != TRpPaperSize::Default) {
        // A chosen custom paper code replaces the standard paper's code.
        devMode.paperSize = useCustomPaperCode_ ? customPaperCode_ : PaperCode(paperSize_);
    }
    devMode.fields |= kDmCopies;
    devMode.copies = copies_;
    if (Supports(kDmDuplex)) {
        // A non-zero extended code wins: extended 2 sends 2. Otherwise a true duplex sends 3 and
        // false sends 1.
        if (extendedDuplex_ != 0)
            devMode.duplex = extendedDuplex_;
        else
            devMode.duplex = duplex_ ? kDuplexShortEdge : kDuplexSimplex;
    }
    devMode.fields |= kDmDefaultSource;
    devMode.defaultSource = useCustomBinCode_ ? customBinCode_ : BinCode(outputBin_);
    devMode.fields |= kDmOrientation;
    // Held orientation 0 becomes record value 1, and any other value becomes 2.
    devMode.orientation = orientation_ == 0 ? 1 : 2;
    if (Supports(kDmCollate))
        devMode.collate = collate_;
    if (Supports(kDmColor))
        devMode.color = colorOption_;
    return devMode;
}

void TPrinterSettings::ApplyPrinterSettings()
{
    if (!printer_)
        return;
    deviceName_ = printer_->Name();
    devMode_ = printer_->GetDevMode();
    if (!devMode_)
        return;
    DevMode wanted = WantedDevMode(*devMode_);
    if (onApplySettings_) {
        bool cancel = false;
        onApplySettings_(*this, cancel, wanted);
        if (cancel)
            return;
    }
    printer_->SetDevMode(wanted);
    // The sent record is kept as the current one.
    devMode_ = wanted;
}

void TPrinterSettings::Apply(const TRpPrinterSettings& chosen)
{
    // Copies, bin and duplex go through checking setters and are dropped when the printer does not
    // declare them; the rest is taken as given.
    SetCopies(chosen.Copies);
    SetOutputBin(chosen.OutputBin);
    SetDuplex(chosen.Duplex);
    SetUseStandardPrinter(chosen.UseStandardprinter);
    SetPrintMetaFile(chosen.PrintMetaFile);
    SetUseCustomBinCode(chosen.UseCustomBinCode);
    SetCustomBinCode(chosen.CustomBinCode);
    SetUseCustomPaperCode(chosen.UseCustomPaperCode);
    SetCustomPaperCode(chosen.CustomPaperCode);
    SetPrintQuality(chosen.PrintQuality);
    SetCollate(chosen.Collate);
    SetColorOption(chosen.ColorOption);
    SetExtendedDuplex(chosen.ExtendedDuplex);
}

TRpPrinterSettings TPrinterSettings::Chosen() const
{
    TRpPrinterSettings chosen;
    chosen.Copies = copies_;
    chosen.OutputBin = outputBin_;
    chosen.Duplex = duplex_;
    chosen.UseStandardprinter = useStandardPrinter_;
    chosen.PrintMetaFile = printMetaFile_;
    chosen.UseCustomBinCode = useCustomBinCode_;
    chosen.CustomBinCode = customBinCode_;
    chosen.UseCustomPaperCode = useCustomPaperCode_;
    chosen.CustomPaperCode = customPaperCode_;
    chosen.PrintQuality = printQuality_;
    chosen.Collate = collate_;
    chosen.ColorOption = colorOption_;
    chosen.ExtendedDuplex = extendedDuplex_;
    chosen.MemoryLimit = memoryLimit_;
    return chosen;
}

bool TPrinterSettings::Supports(std::uint32_t fields) const
{
    // Every bit must be declared: asking for two fields when the record declares only one gives
    // false.
    return HasDevice() && (devMode_->fields & fields) == fields;
}

void TPrinterSettings::SetCopies(int copies)
{
    if (Supports(kDmCopies))
        copies_ = copies;
}

void TPrinterSettings::SetDuplex(bool duplex)
{
    if (Supports(kDmDuplex))
        duplex_ = duplex;
}

void TPrinterSettings::SetOutputBin(TRpBin bin)
{
    if (Supports(kDmDefaultSource))
        outputBin_ = bin;
}

void TPrinterSettings::SetOrientation(int orientation)
{
    // Without a device any orientation is taken.
    if (!HasDevice() || Supports(kDmOrientation))
        orientation_ = orientation;
}

void TPrinterSettings::SetPaperSize(TRpPaperSize size)
{
    // With a device, a paper the printer does not list, such as an unlisted A3, is ignored and the
    // previous size stays.
    if (size == TRpPaperSize::Default || !HasDevice() || PaperSupported(size))
        paperSize_ = size;
}

bool TPrinterSettings::PaperSupported(TRpPaperSize size) const
{
    return paperSupported_[static_cast<std::size_t>(size)];
}

int TPrinterSettings::GetPaperWidth() const
{
    if (paperSize_ == TRpPaperSize::Custom)
        return paperWidth_;
    if (paperSize_ == TRpPaperSize::Default) {
        // Nothing read: a 0 x 0 page would divide the preview's zoom by zero.
        return paperWidth_ > 0 && paperLength_ > 0 ? paperWidth_ : PaperWidthTenths(TRpPaperSize::A4);
    }
    return PaperWidthTenths(paperSize_);
}

int TPrinterSettings::GetPaperLength() const
{
    if (paperSize_ == TRpPaperSize::Custom)
        return paperLength_;
    if (paperSize_ == TRpPaperSize::Default) {
        // Same fallback as the width: both stored sizes must be positive, or A4's length is used.
        return paperWidth_ > 0 && paperLength_ > 0 ? paperLength_ : PaperLengthTenths(TRpPaperSize::A4);
    }
    return PaperLengthTenths(paperSize_);
}

TRpPaperSize DefaultPrinterPaperSize(SystemPrinter& printer)
{
    const std::optional<DevMode> devMode = printer.GetDevMode();
    // A missing record or one without a declared paper gives Default.
    if (!devMode || !(devMode->fields & kDmPaperSize))
        return TRpPaperSize::Default;
    return PaperSizeForCode(devMode->paperSize);
}

TRpPaperSize DefaultPrinterPaperSize() { return DefaultPrinterPaperSize(SharedPrinter()); }

void ResetPrinterDevMode(SystemPrinter& printer) { printer.ResetDevMode(); }

}  // namespace report::output
