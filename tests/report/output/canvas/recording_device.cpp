/*
 * Implements a paint device for tests. A QPainter opened on it is given a RecordingEngine, which
 * paints nothing and appends one line describing each drawing call to a list, and also joins the
 * letters of drawn text into one string. Pen, brush and transform changes are ignored, so the list
 * holds only primitives in device coordinates. The device owns the engine and answers size and
 * resolution queries from the size and dots per inch it was built with. A test paints, then reads
 * Calls() and Text(); nothing clears them between painters.
 */
#include "tests/report/output/canvas/recording_device.h"

#include <QPainterPath>
#include <QPixmap>

#include <sstream>

namespace report::output::test {

namespace {

// One line a call, the same for whole and fractional coordinates.
template <class Rect>
std::string RectsLine(const Rect* rects, int count)
{
    // For two rectangles this builds e.g. "rects 1,2 3x4; 5,6 7x8"; a count of zero gives only
    // "rects".
    std::ostringstream line;
    line << "rects";
    for (int i = 0; i < count; ++i)
        line << (i ? "; " : " ") << rects[i].x() << ',' << rects[i].y() << ' ' << rects[i].width() << 'x'
             << rects[i].height();
    return line.str();
}

template <class Point>
std::string PointsLine(const Point* points, int count)
{
    std::ostringstream line;
    line << "points";
    for (int i = 0; i < count; ++i)
        line << (i ? "; " : " ") << points[i].x() << ',' << points[i].y();
    return line.str();
}

template <class Line>
std::string LinesLine(const Line* lines, int count)
{
    std::ostringstream line;
    line << "lines";
    for (int i = 0; i < count; ++i)
        line << (i ? "; " : " ") << lines[i].x1() << ',' << lines[i].y1() << '-' << lines[i].x2() << ','
             << lines[i].y2();
    return line.str();
}

}  // namespace

class RecordingEngine final : public QPaintEngine {
public:
    // Claiming every feature means QPainter has no need to emulate a primitive through other
    // calls, so each listed call is one the painter made.
    RecordingEngine() : QPaintEngine(QPaintEngine::AllFeatures) {}

    bool begin(QPaintDevice*) override { return true; }
    bool end() override { return true; }
    void updateState(const QPaintEngineState&) override {}
    [[nodiscard]] Type type() const override { return QPaintEngine::User; }

    void drawRects(const QRect* rects, int count) override { calls.push_back(RectsLine(rects, count)); }
    void drawRects(const QRectF* rects, int count) override { calls.push_back(RectsLine(rects, count)); }
    void drawPoints(const QPoint* points, int count) override { calls.push_back(PointsLine(points, count)); }
    void drawPoints(const QPointF* points, int count) override { calls.push_back(PointsLine(points, count)); }
    void drawLines(const QLine* lines, int count) override { calls.push_back(LinesLine(lines, count)); }
    void drawLines(const QLineF* lines, int count) override { calls.push_back(LinesLine(lines, count)); }
    void drawPath(const QPainterPath&) override { calls.emplace_back("path"); }
    void drawPolygon(const QPointF*, int, PolygonDrawMode) override { calls.emplace_back("polygon"); }
    void drawPolygon(const QPoint*, int, PolygonDrawMode) override { calls.emplace_back("polygon"); }
    void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override { calls.emplace_back("pixmap"); }
    void drawImage(const QRectF&, const QImage&, const QRectF&, Qt::ImageConversionFlags) override
    {
        calls.emplace_back("image");
    }
    // Each text item gets its own line, converted to UTF-8, and its letters are also appended to
    // text with no separator: "ab" then "cd" gives "abcd".
    void drawTextItem(const QPointF&, const QTextItem& item) override
    {
        calls.push_back("text " + item.text().toStdString());
        text += item.text().toStdU16String();
    }

    std::vector<std::string> calls;
    std::u16string text;
};

RecordingDevice::RecordingDevice(QSize size, int dpi)
    : size_(size), dpi_(dpi), engine_(std::make_unique<RecordingEngine>())
{}

// Defined here, where RecordingEngine is a complete type, because destroying the unique_ptr needs
// the full type.
RecordingDevice::~RecordingDevice() = default;

QPaintEngine* RecordingDevice::paintEngine() const { return engine_.get(); }

const std::vector<std::string>& RecordingDevice::Calls() const { return engine_->calls; }

std::u16string RecordingDevice::Text() const { return engine_->text; }

int RecordingDevice::metric(PaintDeviceMetric metric) const
{
    switch (metric) {
    case PdmWidth:
        return size_.width();
    case PdmHeight:
        return size_.height();
    case PdmWidthMM:
        // Millimetres from pixels at 25.4 mm an inch, in integer arithmetic: 800 pixels at 96 dpi
        // give 203200 / 960, truncated to 211.
        return size_.width() * 254 / (dpi_ * 10);
    case PdmHeightMM:
        return size_.height() * 254 / (dpi_ * 10);
    case PdmDpiX:
    case PdmDpiY:
    case PdmPhysicalDpiX:
    case PdmPhysicalDpiY:
        return dpi_;
    case PdmDepth:
        return 32;
    case PdmNumColors:
        return 0x7fffffff;
    case PdmDevicePixelRatio:
        return 1;
    case PdmDevicePixelRatioScaled:
        return static_cast<int>(devicePixelRatioFScale());
    default:
        // Any other metric reads as 0.
        return 0;
    }
}

}  // namespace report::output::test
