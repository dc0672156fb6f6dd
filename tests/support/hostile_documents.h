// Report pages and XML documents that every reader accepts but that made drawing them cost
// without bound: giant turned texts around the page, thousands of fonts on one page, images
// decoded again at every paint. Built here for the tests and the benchmark.
#pragma once

#include "report/output/pages/page_format.h"

#include <QByteArray>
#include <QImage>
#include <QString>

#include <cstdint>
#include <filesystem>
#include <span>
#include <vector>

namespace testsupport {

// They are all A4 pages at 96 dpi: 794 x 1123 pixels.
inline constexpr int kPageWidth = 794;
inline constexpr int kPageHeight = 1123;

// `count` one-letter texts in a font beyond the largest size, turned 45 degrees, placed around
// the page up to 40,000 pixels away, none of their cells on the page (their ink may reach it).
[[nodiscard]] report::output::Page TurnedGiantTextsPage(int count = 1000);
// The same texts on the page: each covers it.
[[nodiscard]] report::output::Page TurnedGiantTextsOnPage(int count);
// `count` one-letter texts, each in a size of its own (1 point upwards): far below the page, or
// spread over it.
[[nodiscard]] report::output::Page FontSizesPage(int count = 5000, bool onPage = false);
// `count` texts of 8 points, each in a face name of its own that no system has.
[[nodiscard]] report::output::Page FaceNamesPage(int count = 5000, bool onPage = false);

// For comparison: a page like the activity list's, 130 lines of text in a frame.
[[nodiscard]] report::output::Page OrdinaryPage();

// Writes `page` as a report file of one page; false when the file cannot be written.
[[nodiscard]] bool WriteReportFile(const report::output::Page& page, const std::filesystem::path& file);
// The same from the page's bytes, its pages stored compressed when asked.
[[nodiscard]] bool WriteReportFile(std::span<const std::uint8_t> page, const std::filesystem::path& file,
                                   bool compressed = false);

// The bytes of an A4 page (second version) that stores `count` pictures of `side` x `side`
// pixels, each zeros as one zlib stream (about a thousandth of their size), and draws each
// once over the page: a few bytes claiming a huge picture that every reader accepts.
[[nodiscard]] std::vector<std::uint8_t> PictureBombPage(int side = 16384, int count = 1);

// How ColourPicturePage stores its picture: one zlib stream, raw pixels, or raw pixels where
// a page of the first version draws them.
enum class PictureKind { Deflated, Raw, FirstVersion };
// The bytes of an A4 page that stores one picture of `side` x `side` pixels of `argb` as `kind`
// and draws it over the page but for 5 mm of white at each edge. `damaged` (Deflated only): the
// stream gives one pixel less than the picture's size, which the reader cannot tell.
[[nodiscard]] std::vector<std::uint8_t>
ColourPicturePage(std::uint32_t argb, int side, PictureKind kind = PictureKind::Deflated, bool damaged = false);
// The bytes of an A4 page that stores one picture of `side` x `side` pixels for each of
// `colours` (Deflated, each its own stream) and draws them side by side in columns of equal width
// across the page, but for 5 mm of white at each edge; the first `damaged` of them give one
// pixel less than their size.
[[nodiscard]] std::vector<std::uint8_t> ColourPicturesPage(std::span<const std::uint32_t> colours, int side,
                                                           int damaged = 0);
// Writes `pages` as a report file, compressed or not; false when it cannot be written.
[[nodiscard]] bool WriteReportFile(const std::vector<std::vector<std::uint8_t>>& pages,
                                   const std::filesystem::path& file, bool compressed = false);

// An XML document of one A4 page with `count` text items in a font beyond the largest size,
// turned 45 degrees, around the page up to 10 m away, none of their cells on it.
[[nodiscard]] QString TurnedGiantTextsXml(int count = 300);
// An XML document of one A4 page with `count` image items of `picture` (as BMP, LZW coded),
// each with padding of its own after the end code, so no two share their data.
[[nodiscard]] QString ImagesXml(int count, const QImage& picture);
// An XML document of one A4 page with `count` PNG pictures of `side` x `side` pixels with an
// alpha channel, each one colour of its own, as hexadecimal text.
[[nodiscard]] QString PngImagesXml(int count, int side);
// A picture whose BMP data is about `bytes` long: one colour, `width` pixels across.
[[nodiscard]] QImage PlainPicture(std::size_t bytes, int width = 1024);

// The bytes of A4 pages (second version) whose work once had no bound:
// one record of an unknown tag holding `bytes` zero bytes (nothing to draw);
[[nodiscard]] std::vector<std::uint8_t> UnknownRecordPage(std::uint64_t bytes);
// `count` clip records over parts of the page;
[[nodiscard]] std::vector<std::uint8_t> ClipRecordsPage(std::uint32_t count);
// one text of `letters` letters from the page's left edge, in Arial of 10 points;
[[nodiscard]] std::vector<std::uint8_t> LongTextPage(std::uint32_t letters);
// `count` texts of one letter each, spread over the page;
[[nodiscard]] std::vector<std::uint8_t> OneLetterTextsPage(std::uint32_t count);
// `count` one-pixel lines at 45 degrees across the page;
[[nodiscard]] std::vector<std::uint8_t> DiagonalLinesPage(std::uint32_t count);
// one picture of `side` x `side` pixels (zeros, as one zlib stream) drawn `count` times over
// the whole page.
[[nodiscard]] std::vector<std::uint8_t> RepeatedPicturePage(std::uint32_t side, std::uint32_t count);

// The bytes of progressive JPEG `jpeg` with its smallest first scan of AC coefficients (a scan
// that sets them whatever came before, so it may come again), with the tables written before it,
// repeated before the end until it has `scans`: every reader accepts it, and each scan is another
// pass over the whole picture.
[[nodiscard]] QByteArray WithScansRepeated(QByteArray jpeg, int scans);

}  // namespace testsupport
