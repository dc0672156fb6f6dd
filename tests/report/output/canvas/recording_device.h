// A device whose paint engine is no picture of pixels (as a printer's or a PDF file's) and lists
// the calls it is given, so a test sees how a canvas drew, not only what.
#pragma once

#include <QPaintDevice>
#include <QPaintEngine>
#include <QSize>

#include <memory>
#include <string>
#include <vector>

namespace report::output::test {

class RecordingEngine;

class RecordingDevice final : public QPaintDevice {
public:
    RecordingDevice(QSize size, int dpi);
    ~RecordingDevice() override;
    RecordingDevice(const RecordingDevice&) = delete;
    RecordingDevice& operator=(const RecordingDevice&) = delete;

    [[nodiscard]] QPaintEngine* paintEngine() const override;
    // One line a call: "rects x,y wxh; ...", "points x,y; ...", "lines x0,y0-x1,y1; ...",
    // "path", "polygon", "image", "pixmap" or "text <letters>".
    [[nodiscard]] const std::vector<std::string>& Calls() const;
    // The letters of every text drawn, in the order drawn.
    [[nodiscard]] std::u16string Text() const;

protected:
    [[nodiscard]] int metric(PaintDeviceMetric metric) const override;

private:
    QSize size_;
    int dpi_;
    std::unique_ptr<RecordingEngine> engine_;
};

}  // namespace report::output::test
