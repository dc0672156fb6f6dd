// Every count, offset and link read from a report file is checked before it is followed, so a
// damaged file ends the walk with an error instead of running on.
#include "report/output/pages/page_records.h"

#include "report/output/pages/page_compress.h"
#include "report/output/pages/page_work.h"

#include <limits>
#include <utility>

namespace report::output {
namespace {

// Each record has 12 bytes of framing: a 4-byte number and a 4-byte next offset at its head, and a
// 4-byte back link to its start at its end.
constexpr std::int64_t kRecordOverhead = 12;  // number, next-record offset, back link

std::string Damaged() { return kDamagedReportFile; }

// A page whose plain bytes are past the bound is refused before any of them is read, with the
// reader's reason; empty while they are within it.
std::string TooLarge(std::int32_t n, std::int64_t plainSize)
{
    // Only the plain size is filled in, so a page that is too big is refused before its bytes are
    // allocated or decoded.
    const std::string over = PageWorkOver({static_cast<std::uint64_t>(plainSize), 0, 0, 0});
    return over.empty() ? over : Damaged() + " (page " + std::to_string(n) + ": Page " + over + ")";
}

}  // namespace

bool ReadExactAt(TRpStream& stream, std::int64_t offset, void* buffer, std::int64_t count)
{
    // Callers such as IndexPages and ReadPageRecord already hold this lock when they call this
    // function, so the lock must allow re-entry by the same thread.
    std::lock_guard guard(stream.Lock());
    // A negative offset is refused before seeking. A seek that lands elsewhere counts as failure.
    if (offset < 0 || stream.Seek(offset, TRpStream::Origin::Beginning) != offset)
        return false;
    auto* out = static_cast<char*>(buffer);
    // Short reads are continued until count bytes have arrived. A read of 0 or less means the data
    // ended early.
    while (count > 0) {
        const std::int64_t n = stream.Read(out, count);
        if (n <= 0)
            return false;
        out += n;
        count -= n;
    }
    return true;
}

std::int32_t LittleEndianInt32(const std::uint8_t* bytes)
{
    // The bytes 0x78 0x56 0x34 0x12 give 0x12345678. When the top bit is set, the value comes back
    // negative.
    const std::uint32_t value = std::uint32_t{bytes[0]} | std::uint32_t{bytes[1]} << 8 | std::uint32_t{bytes[2]} << 16 |
                                std::uint32_t{bytes[3]} << 24;
    return static_cast<std::int32_t>(value);
}

void PutLittleEndianInt32(std::uint8_t* bytes, std::int32_t value)
{
    const auto v = static_cast<std::uint32_t>(value);
    for (int i = 0; i < 4; ++i)
        bytes[i] = static_cast<std::uint8_t>(v >> (8 * i));
}

bool IndexPages(TRpStream& stream, const TRpPageListHeader& header, std::vector<std::int64_t>& offsets,
                std::string& error)
{
    std::lock_guard guard(stream.Lock());
    const std::int64_t size = stream.Size();
    const std::int64_t start = header.headerSize;
    // Links are stored as int32 values, so a stream larger than their range cannot be indexed.
    if (size < start || size > std::numeric_limits<std::int32_t>::max())
        return (error = Damaged(), false);
    // Each record takes at least 12 bytes, which caps a claimed count before the walk starts. For
    // example, 60 bytes after the header allow at most 5 records.
    if (header.pageCount > (size - start) / kRecordOverhead)
        return (error = Damaged(), false);
    // offsets[0] is where the header ends, and offsets[k] is where record k ends. Page k therefore
    // lies between offsets[k-1] and offsets[k].
    std::vector<std::int64_t> found{start};
    std::int64_t position = start;
    // A negative pageCount means the walk goes on to the end of the stream. Otherwise it runs
    // pageCount times, because found already holds the start: with a count of 2 it stops when
    // found has 3 entries.
    while (header.pageCount < 0 ? position < size : static_cast<std::int64_t>(found.size()) <= header.pageCount) {
        std::uint8_t head[8];
        std::uint8_t back[4];
        const auto number = static_cast<std::int64_t>(found.size());
        if (position + kRecordOverhead > size || !ReadExactAt(stream, position, head, 8))
            return (error = Damaged(), false);
        const std::int64_t next = LittleEndianInt32(head + 4);
        // Records are numbered from 1 in file order. The next link must move forward by at least
        // 12 bytes, which guarantees the walk ends, and the back link just before next must point
        // at this record's start.
        if (LittleEndianInt32(head) != number || next < position + kRecordOverhead || next > size ||
            !ReadExactAt(stream, next - 4, back, 4) || LittleEndianInt32(back) != position)
            return (error = Damaged(), false);
        position = next;
        found.push_back(position);
    }
    // The last record must end exactly at the end of the stream, and trailing bytes are refused.
    if (position != size)
        return (error = Damaged(), false);
    // offsets is only replaced on success.
    offsets = std::move(found);
    return true;
}

namespace {

// The plain size of the page whose record runs from `start` to `end`, its links checked (under
// the stream's lock); -1 when they disagree. A compressed page's decoding starts after it.
std::int64_t CheckedPlainSize(TRpStream& stream, std::int64_t start, std::int64_t end, bool compressed, std::int32_t n)
{
    std::uint8_t head[8];
    std::uint8_t back[4];
    // The index was built from these links; a file changed since then no longer agrees.
    if (end - start < kRecordOverhead || !ReadExactAt(stream, start, head, 8) || LittleEndianInt32(head) != n ||
        LittleEndianInt32(head + 4) != end || !ReadExactAt(stream, end - 4, back, 4) ||
        LittleEndianInt32(back) != start)
        return -1;
    // The payload lies between the 8-byte head and the 4-byte back link.
    const std::int64_t dataSize = end - start - kRecordOverhead;
    if (!compressed)
        return dataSize;
    std::uint8_t count[4];
    // A compressed payload opens with an int32 plain size, and the coded bytes follow it. After
    // this read the stream stands at start + 12, where decoding begins.
    if (dataSize < 4 || !ReadExactAt(stream, start + 8, count, 4))
        return -1;
    const std::int64_t plainSize = LittleEndianInt32(count);
    // Every byte costs at least one bit of code.
    if (plainSize < 0 || plainSize > (dataSize - 4) * 8)
        return -1;
    return plainSize;
}

}  // namespace

std::int64_t PageRecordPlainSize(TRpStream& stream, const std::vector<std::int64_t>& offsets, bool compressed,
                                 std::int32_t n)
{
    // n counts pages from 1, so page n spans offsets[n-1] to offsets[n].
    if (n < 1 || static_cast<std::size_t>(n) >= offsets.size())
        return -1;
    std::lock_guard guard(stream.Lock());
    return CheckedPlainSize(stream, offsets[static_cast<std::size_t>(n) - 1], offsets[static_cast<std::size_t>(n)],
                            compressed, n);
}

bool ReadPageRows(TRpStream& stream, std::int64_t start, std::int64_t end, bool compressed, std::int32_t n,
                  std::uint64_t offset, std::uint64_t stride, std::size_t rowBytes, std::span<std::uint8_t> out)
{
    // A zero row size, a buffer that is not a whole number of rows, or overlapping rows are
    // refused before the stream is touched.
    if (rowBytes == 0 || out.size() % rowBytes != 0 || stride < rowBytes)
        return false;
    const std::uint64_t rows = out.size() / rowBytes;
    std::lock_guard guard(stream.Lock());
    const std::int64_t plainSize = CheckedPlainSize(stream, start, end, compressed, n);
    // With no rows to read, the result is just whether the links checked out.
    if (plainSize < 0 || rows == 0)
        return plainSize >= 0;
    // offset is counted from the first plain byte. For example, offset 36, stride 48, 3 rows and
    // rowBytes 40 make last 172, which must not pass plainSize.
    const std::uint64_t last = offset + stride * (rows - 1) + rowBytes;
    if (offset > static_cast<std::uint64_t>(plainSize) || last > static_cast<std::uint64_t>(plainSize))
        return false;
    if (!compressed) {
        if (stride == rowBytes)
            return ReadExactAt(stream, start + 8 + static_cast<std::int64_t>(offset), out.data(),
                               static_cast<std::int64_t>(out.size()));
        for (std::uint64_t y = 0; y < rows; ++y) {
            if (!ReadExactAt(stream, start + 8 + static_cast<std::int64_t>(offset + stride * y),
                             out.data() + rowBytes * y, static_cast<std::int64_t>(rowBytes)))
                return false;
        }
        return true;
    }
    // The code has no points to start from: decoded from the page's start up to the last row.
    if (stream.Seek(start + 12, TRpStream::Origin::Beginning) != start + 12)
        return false;
    // The decoder is limited to the coded bytes, which means the payload less the framing and the
    // 4-byte size.
    TRpCompress decoder(stream, false, end - start - kRecordOverhead - 4);
    std::uint64_t at = 0;
    for (std::uint64_t y = 0; y < rows; ++y) {
        const std::uint64_t rowStart = offset + stride * y;
        // at counts the plain bytes decoded so far. Bytes before each row, and the gaps between
        // rows, are decoded and thrown away.
        for (; at < rowStart; ++at) {
            if (!decoder.Decode())
                return false;
        }
        std::uint8_t* row = out.data() + rowBytes * y;
        for (std::size_t x = 0; x < rowBytes; ++x, ++at) {
            const auto byte = decoder.Decode();
            if (!byte)
                return false;
            row[x] = *byte;
        }
    }
    return true;
}

TRpPageBytes ReadPageRecord(TRpStream& stream, const std::vector<std::int64_t>& offsets, bool compressed,
                            std::int32_t n)
{
    TRpPageBytes page;
    if (n < 1 || static_cast<std::size_t>(n) >= offsets.size())
        return {{}, "No page " + std::to_string(n) + " in the report"};
    // The lock is held through the link check and the whole decode, so no other user of the stream
    // can move its position in between.
    std::lock_guard guard(stream.Lock());
    const std::int64_t start = offsets[static_cast<std::size_t>(n) - 1];
    const std::int64_t end = offsets[static_cast<std::size_t>(n)];
    const std::int64_t plainSize = CheckedPlainSize(stream, start, end, compressed, n);
    if (plainSize < 0)
        return {{}, Damaged()};
    if (std::string error = TooLarge(n, plainSize); !error.empty())
        return {{}, std::move(error)};
    if (!compressed) {
        page.bytes.resize(static_cast<std::size_t>(plainSize));
        if (!ReadExactAt(stream, start + 8, page.bytes.data(), plainSize))
            return {{}, Damaged()};
        return page;
    }
    const std::int64_t codedSize = end - start - kRecordOverhead - 4;
    page.bytes.resize(static_cast<std::size_t>(plainSize));
    // No seek is made here, because CheckedPlainSize left the stream at start + 12, where the
    // coded bytes begin.
    TRpCompress decoder(stream, false, codedSize);
    for (char& c : page.bytes) {
        const auto byte = decoder.Decode();
        if (!byte)
            return {{}, Damaged()};
        c = static_cast<char>(*byte);
    }
    return page;
}

ReadPageResult ReadStoredPage(const TRpPageBytes& stored, std::int32_t n, const PictureBudget& budget)
{
    if (!stored.ok())
        return {std::nullopt, stored.error};
    const std::string& bytes = stored.bytes;
    // A metafile page carries " EMF" at byte 40 and no magic of ours.
    const auto major = [&] {
        // Reads bytes 4 and 5 as a little-endian major version. It is only called after the size
        // test below.
        return static_cast<unsigned>(static_cast<unsigned char>(bytes[4]) | static_cast<unsigned char>(bytes[5]) << 8);
    };
    // Pages in other formats, or with an unsupported major version, get kForeignPages instead of
    // being reported as damaged.
    const bool ours = bytes.size() >= 6 && bytes.compare(0, 4, "KVPG") == 0 && major() >= kPageOldestMajorVersion &&
                      major() <= kPageMajorVersion;
    if (!ours)
        return {std::nullopt, kForeignPages};
    ReadPageResult read = ReadPage(
        std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()), budget);
    // Read errors are wrapped with the damaged-file text and the page number, in the same form
    // that TooLarge uses.
    if (!read.page)
        read.error = std::string(kDamagedReportFile) + " (page " + std::to_string(n) + ": " + read.error + ")";
    return read;
}

}  // namespace report::output
