/*
 * Measures text for layout and recording at one fixed resolution, and works out the pixel size a
 * canvas draws each font with. Lookup is the single way to a font: it returns the last font asked
 * for at once; otherwise it finds or makes an entry keyed by face, pixel size and style, moves it
 * to the front of a most-recently-used list and evicts the back entry when full. Advances are
 * taken per code page 1250 byte when first needed and then summed.
 */
#include "report/output/canvas/measure.h"

#include "report/output/canvas/font_resolver.h"
#include "report/output/canvas/rounding.h"
#include "utility/cp1250.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace report::output {

int FontPixelHeight(int points, int dpi) { return MulDiv(points, dpi, 72); }

int FontPixelSize(const FontSpec& font, int dpi, long double scale)
{
    const long double natural = std::abs(static_cast<long double>(font.points) * dpi / 72.0L);
    // MulDiv's rounding for the plain size, so the canvas and the layout agree exactly.
    const int plain = std::abs(FontPixelHeight(std::clamp(font.points, -kCoordinateLimit, kCoordinateLimit), dpi));
    // Scale exactly 1 keeps MulDiv's rounding; otherwise the unrounded size is scaled, e.g. 10
    // points at 96 dpi by 1.5 gives 13.33 × 1.5 = 20.
    const long double size = scale == 1 ? plain : natural * scale;
    // Written negated so that a NaN size also gives 1.
    if (!(size >= 1))
        return 1;
    if (size >= kMaxFontPixels)
        return kMaxFontPixels;
    return RoundHalfEvenInt(size);
}

MeasureDevice::MeasureDevice(int dpi, std::size_t maxFonts)
    : dpi_(dpi > 0 ? dpi : kMeasureDpi), maxFonts_(std::max<std::size_t>(1, maxFonts)),
      device_(1, 1, QImage::Format_ARGB32)
{
    // QImage takes dots per metre: 96 / 0.0254 = 3779.5, rounded to 3780.
    const int dotsPerMeter = RoundHalfEvenInt(dpi_ / 0.0254L);
    device_.setDotsPerMeterX(dotsPerMeter);
    device_.setDotsPerMeterY(dotsPerMeter);
}

MeasureDevice::~MeasureDevice() = default;

std::string MeasureDevice::Key(const FontSpec& font, long double scale) const
{
    std::string key = font.face;
    key += '\t';
    // The key holds the rounded pixel size, not points and scale, so specs that draw at the same
    // size share one entry.
    key += std::to_string(FontPixelSize(font, dpi_, scale));
    key += font.bold ? 'B' : '-';
    key += font.italic ? 'I' : '-';
    key += font.underline ? 'U' : '-';
    key += font.strikeOut ? 'S' : '-';
    return key;
}

MeasureDevice::Entry& MeasureDevice::Lookup(const FontSpec& font, long double scale)
{
    if (last_ && scale == lastScale_ && font == lastSpec_)
        return *last_;
    std::string key = Key(font, scale);
    auto it = cache_.find(key);
    if (it != cache_.end()) {
        // Splicing moves the node without invalidating the iterators held in cache_ or the last_
        // pointer.
        used_.splice(used_.begin(), used_, it->second);
    } else {
        if (cache_.size() >= maxFonts_) {
            // The map entry is erased first, while the back node that holds its key still exists.
            cache_.erase(used_.back().key);
            used_.pop_back();
        }
        Entry& entry = used_.emplace_front();
        entry.key = key;
        entry.font = MakeQFont(font, FontPixelSize(font, dpi_, scale));
        entry.metrics = std::make_unique<QFontMetricsF>(entry.font, &device_);
        // Rounded once from the sum, e.g. 12.4 + 3.4 = 15.8 gives 16, where adding the rounded
        // parts would give 15.
        entry.height = RoundHalfEvenInt(static_cast<long double>(entry.metrics->ascent()) + entry.metrics->descent());
        ++fontsMade_;
        it = cache_.emplace(std::move(key), used_.begin()).first;
    }
    last_ = &*it->second;
    lastSpec_ = font;
    lastScale_ = scale;
    return *last_;
}

int MeasureDevice::TextWidth(const FontSpec& font, std::string_view text, long double scale)
{
    // Rounded once: three advances of 5.4 sum to 16.2 and give 16, not 15.
    return RoundHalfEvenInt(AdvanceSum(font, text, 0, scale));
}

long double MeasureDevice::AdvanceSum(const FontSpec& font, std::string_view text, long double start, long double scale)
{
    Entry& entry = Lookup(font, scale);
    long double sum = start;
    for (const char ch : text)
        sum += Advance(entry, static_cast<unsigned char>(ch));
    return sum;
}

LetterAdvances MeasureDevice::Advances(const FontSpec& font, long double scale)
{
    Entry& entry = Lookup(font, scale);
    for (int letter = 0; letter < 256; ++letter)
        (void)Advance(entry, static_cast<unsigned char>(letter));
    return entry.advances;
}

qreal MeasureDevice::Advance(Entry& entry, unsigned char letter)
{
    // A separate bit marks taken advances, since zero is a real advance.
    if (!entry.known[letter]) {
        entry.advances[letter] =
            entry.metrics->horizontalAdvance(QChar(static_cast<char16_t>(utility::Cp1250ToUnicode(letter))));
        entry.known[letter] = true;
    }
    return entry.advances[letter];
}

int MeasureDevice::TextHeight(const FontSpec& font, long double scale) { return Lookup(font, scale).height; }

int MeasureDevice::Ascent(const FontSpec& font, long double scale)
{
    return RoundHalfEvenInt(Lookup(font, scale).metrics->ascent());
}

const QFont& MeasureDevice::Font(const FontSpec& font, long double scale) { return Lookup(font, scale).font; }

const QFontMetricsF& MeasureDevice::Metrics(const FontSpec& font, long double scale)
{
    return *Lookup(font, scale).metrics;
}

}  // namespace report::output
