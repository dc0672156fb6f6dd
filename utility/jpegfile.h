// Loads a JPEG file into a picture.
#pragma once

#include <QImage>

#include <cstdint>
#include <filesystem>
#include <span>

namespace utility {

// Largest picture LoadJpegFile decodes, in pixels (width x height): room for a banner, not
// for a poster whose decoding would hold the window for seconds.
inline constexpr long long kMaxJpegPixels = 4'000'000;
// Most scans LoadJpegFile reads; a progressive picture needs about ten.
inline constexpr int kMaxJpegScans = 40;
// Most pixels all the scans together pass over: a picture larger than kMaxJpegPixels gets
// fewer scans (ten at four times the pixels), so its decoding stays as short.
inline constexpr long long kMaxJpegScanPixels = kMaxJpegScans * kMaxJpegPixels;
// Largest file LoadJpegFile reads, in bytes.
inline constexpr std::uintmax_t kMaxJpegFileBytes = 16 * 1024 * 1024;

// Decodes the JPEG file into `destination` (RGB). False when the file cannot be read, is
// larger than kMaxJpegFileBytes, is not a JPEG, is damaged or truncated, has more than
// `maxPixels` pixels, more than kMaxJpegScans scans or more scans than kMaxJpegScanPixels
// allows; then `destination` is left as it was.
// A file cut short counts as damaged even when only its end marker is missing, and so does
// an arithmetic-coded scan that holds no coded byte at all.
[[nodiscard]] bool LoadJpegFile(QImage& destination, const std::filesystem::path& fileName,
                                long long maxPixels = kMaxJpegPixels);
// Decodes JPEG data held in memory the same way, under the same bounds but the file's size,
// and pictures in four inks (CMYK) too, into RGB32 as Qt's reader gives them; the picture
// takes the resolution the data name, if any (dots per metre, as Qt's reader sets them).
[[nodiscard]] bool DecodeJpeg(QImage& destination, std::span<const unsigned char> bytes,
                              long long maxPixels = kMaxJpegPixels);

}  // namespace utility
