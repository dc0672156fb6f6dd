// What the engine below the run asks of the device a report's pages go to: how report lengths
// become device pixels, the open page's canvas, the page cycle, the progress and the cancel
// request. The printer object (printer/rp_printer.h) implements it, so laying out a report needs
// no window, printer service or print dialog.
#pragma once

#include "report/output/canvas/measure.h"
#include "report/output/canvas/rounding.h"

namespace report::output {

class Canvas;

class TRpPageDevice {
public:
    TRpPageDevice() = default;
    TRpPageDevice(const TRpPageDevice&) = delete;
    TRpPageDevice& operator=(const TRpPageDevice&) = delete;
    virtual ~TRpPageDevice() = default;

    // Device pixels per 0.1 mm.
    [[nodiscard]] long double XFactor() const { return xFactor_; }
    [[nodiscard]] long double YFactor() const { return yFactor_; }
    // Lengths in 0.1 mm to device pixels, rounded half to even; positions from the drawing origin.
    // Asked for every band and control placed, so they are no virtual calls.
    [[nodiscard]] int DeviceX(long double x) const { return RoundHalfEvenInt((x - offsetX_) * xFactor_); }
    [[nodiscard]] int DeviceY(long double y) const { return RoundHalfEvenInt((y - offsetY_) * yFactor_); }
    [[nodiscard]] int DeviceWidth(long double width) const { return RoundHalfEvenInt(width * xFactor_); }
    [[nodiscard]] int DeviceHeight(long double height) const { return RoundHalfEvenInt(height * yFactor_); }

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

protected:
    // The device's scale and drawing origin (0.1 mm from the paper's corner), set by the device
    // when its document begins.
    long double xFactor_ = kRecordFactor;
    long double yFactor_ = kRecordFactor;
    int offsetX_ = 0;
    int offsetY_ = 0;
};

}  // namespace report::output
