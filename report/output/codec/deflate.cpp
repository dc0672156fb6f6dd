#include "report/output/codec/deflate.h"

#include <zlib.h>

#include <algorithm>
#include <limits>
#include <new>
#include <stdexcept>
#include <vector>

namespace report::output {
namespace {

bool FitsZlib(std::size_t size) { return size <= std::numeric_limits<uInt>::max(); }

}  // namespace

std::vector<std::uint8_t> Deflate(std::span<const std::uint8_t> plain)
{
    if (!FitsZlib(plain.size()))
        throw std::length_error("too many bytes to deflate at once");
    z_stream z{};
    if (deflateInit(&z, Z_DEFAULT_COMPRESSION) != Z_OK)
        throw std::bad_alloc();
    std::vector<std::uint8_t> out(deflateBound(&z, static_cast<uLong>(plain.size())));
    // deflate only reads its input.
    z.next_in = const_cast<Bytef*>(plain.data());
    z.avail_in = static_cast<uInt>(plain.size());
    z.next_out = out.data();
    z.avail_out = static_cast<uInt>(out.size());
    const int status = deflate(&z, Z_FINISH);
    out.resize(out.size() - z.avail_out);
    deflateEnd(&z);
    // deflateBound leaves room for any input, so only memory can run out.
    if (status != Z_STREAM_END)
        throw std::bad_alloc();
    return out;
}

bool InflateExact(std::span<const std::uint8_t> coded, std::span<std::uint8_t> out)
{
    if (!FitsZlib(coded.size()) || !FitsZlib(out.size()))
        return false;
    z_stream z{};
    if (inflateInit(&z) != Z_OK)
        return false;
    std::uint8_t none = 0;  // zlib wants somewhere to write even when nothing is expected
    z.next_in = const_cast<Bytef*>(coded.data());
    z.avail_in = static_cast<uInt>(coded.size());
    z.next_out = out.empty() ? &none : out.data();
    z.avail_out = static_cast<uInt>(out.size());
    // Z_FINISH: the whole stream must end within `out`; a longer one stops with Z_BUF_ERROR.
    const int status = inflate(&z, Z_FINISH);
    const bool exact = status == Z_STREAM_END && z.avail_in == 0 && z.avail_out == 0;
    inflateEnd(&z);
    return exact;
}

bool InflatesExactlyTo(std::span<const std::uint8_t> coded, std::uint64_t size)
{
    return InflatesExactlyTo(coded, size, nullptr);
}

bool InflatesExactlyTo(std::span<const std::uint8_t> coded, std::uint64_t size,
                       const std::function<bool(std::span<const std::uint8_t>)>& sink)
{
    if (!FitsZlib(coded.size()) || size > std::numeric_limits<uInt>::max())
        return false;
    z_stream z{};
    if (inflateInit(&z) != Z_OK)
        return false;
    std::vector<std::uint8_t> piece(std::size_t{1} << 20);
    z.next_in = const_cast<Bytef*>(coded.data());
    z.avail_in = static_cast<uInt>(coded.size());
    std::uint64_t left = size;
    int status = Z_OK;
    while (status == Z_OK) {
        // One byte more than is expected: a longer stream shows as output past `size`.
        const auto take = static_cast<uInt>(std::min<std::uint64_t>(piece.size(), left + 1));
        z.next_out = piece.data();
        z.avail_out = take;
        status = inflate(&z, Z_NO_FLUSH);
        const std::uint64_t made = take - z.avail_out;
        if (made > left) {
            status = Z_DATA_ERROR;
            break;
        }
        left -= made;
        if (sink && made > 0 && !sink(std::span<const std::uint8_t>(piece.data(), static_cast<std::size_t>(made)))) {
            status = Z_DATA_ERROR;
            break;
        }
        if (status == Z_OK && made == 0 && z.avail_in == 0)
            break;  // the input ended before the stream did
    }
    const bool exact = status == Z_STREAM_END && z.avail_in == 0 && left == 0;
    inflateEnd(&z);
    return exact;
}

}  // namespace report::output
