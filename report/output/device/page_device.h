// What the engine below the run asks of the device a report's pages go to: how report lengths
// become device pixels, the open page's canvas, the page cycle, the progress and the cancel
// request. The printer object (printer/rp_printer.h) implements it, so laying out a report needs
// no window, printer service or print dialog.
#pragma once

namespace report::output {

class Canvas;

class TRpPageDevice {
public:
    TRpPageDevice() = default;
    TRpPageDevice(const TRpPageDevice&) = delete;
    TRpPageDevice& operator=(const TRpPageDevice&) = delete;
    virtual ~TRpPageDevice() = default;

    // Device pixels per 0.1 mm.
    [[nodiscard]] virtual long double XFactor() const = 0;
    [[nodiscard]] virtual long double YFactor() const = 0;
    // Lengths in 0.1 mm to device pixels, rounded half to even; positions from the drawing origin.
    [[nodiscard]] virtual int DeviceX(long double x) const = 0;
    [[nodiscard]] virtual int DeviceY(long double y) const = 0;
    [[nodiscard]] virtual int DeviceWidth(long double width) const = 0;
    [[nodiscard]] virtual int DeviceHeight(long double height) const = 0;
    // The open page's drawing surface; nullptr when no page is open.
    [[nodiscard]] virtual Canvas* GetCanvas() = 0;
    // The page length in 0.1 mm, in the page's orientation.
    [[nodiscard]] virtual int GetPageLength() const = 0;
    // Closes the open page and opens the next; throws ERpError when no document is under way or
    // the page cannot be kept.
    virtual void NewPage() = 0;
    // Pages opened in the document so far.
    [[nodiscard]] virtual int PageCount() const = 0;
    // The run's progress in percent, as last set, and its setter, which tells the windows.
    [[nodiscard]] virtual int Progress() const = 0;
    virtual void SetProgress(int percent) = 0;
    // True once the run has been asked to stop.
    [[nodiscard]] virtual bool Cancelled() const = 0;
};

}  // namespace report::output
