// Recording pages into the stream, reading them back by an index of record offsets, and
// loading and saving report files.
#include "report/output/pages/page_list.h"

#include "report/output/pages/page_compress.h"
#include "report/output/pages/page_records.h"
#include "utility/datetime.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace report::output {
namespace {

constexpr char kWriteFailed[] = "Cannot write the report's pages";

// A seek that lands anywhere but `offset` counts as failure.
bool SeekTo(TRpStream& stream, std::int64_t offset)
{
    return stream.Seek(offset, TRpStream::Origin::Beginning) == offset;
}

bool WriteAt(TRpStream& stream, std::int64_t offset, const void* data, std::int64_t size)
{
    return SeekTo(stream, offset) && stream.Write(data, size) == size;
}

// Narrows `value` to 32 bits; callers check page sizes and offsets against INT32_MAX before
// writing them.
bool WriteInt32(TRpStream& stream, std::int64_t value)
{
    std::uint8_t bytes[4];
    PutLittleEndianInt32(bytes, static_cast<std::int32_t>(value));
    return stream.Write(bytes, 4) == 4;
}

// Writes the page's plain length ahead of its coded bytes, feeding the coder one byte at a time;
// success depends on both the length write and Finish.
bool WriteCompressed(TRpStream& stream, std::string_view page)
{
    if (!WriteInt32(stream, static_cast<std::int64_t>(page.size())))
        return false;
    TRpCompress coder(stream, true);
    for (char c : page)
        coder.Encode(static_cast<std::uint8_t>(c));
    return coder.Finish();
}

// The bytes of one page of a report's stream, read again for the raw pictures drawn from it.
class StoredPageSource final : public PageBytesSource {
public:
    // Holds the stream by shared pointer, so a page already read can still read its raw pictures
    // after the list moves to another stream. `start` and `end` bound page n's record.
    StoredPageSource(std::shared_ptr<TRpStream> stream, std::int64_t start, std::int64_t end, bool compressed,
                     std::int32_t n)
        : stream_(std::move(stream)), start_(start), end_(end), compressed_(compressed), n_(n)
    {}

    bool ReadRows(std::uint64_t offset, std::uint64_t stride, std::size_t rowBytes,
                  std::span<std::uint8_t> out) const override
    {
        return ReadPageRows(*stream_, start_, end_, compressed_, n_, offset, stride, rowBytes, out);
    }

private:
    std::shared_ptr<TRpStream> stream_;
    std::int64_t start_;
    std::int64_t end_;
    bool compressed_;
    std::int32_t n_;
};

}  // namespace

TRpPageList::TRpPageList() = default;
TRpPageList::~TRpPageList() = default;

// A new stream starts an empty document, so the index, the outline and every cached page and
// picture are dropped.
void TRpPageList::SetStream(std::unique_ptr<TRpStream> stream)
{
    std::lock_guard guard(lock_);
    stream_ = std::move(stream);
    pageCount_ = 0;
    offsets_.clear();
    outline_.Clear();
    ForgetPages();
}

void TRpPageList::ResetPageCount()
{
    std::lock_guard guard(lock_);
    pageCount_ = 0;
    offsets_.clear();
    ForgetPages();
}

// Cached pages hold pictures counted in the old memory, so they are dropped along with it.
void TRpPageList::SetPictureLimit(std::uint64_t limit)
{
    std::lock_guard guard(lock_);
    shared_.clear();
    kept_.clear();
    pictures_ = std::make_shared<PictureMemory>(limit);
}

// Takes no lock; callers already hold lock_. It keeps the limit but starts a fresh memory, so
// nothing stays counted for pages that are no longer held.
void TRpPageList::ForgetPages()
{
    shared_.clear();
    kept_.clear();
    pictures_ = std::make_shared<PictureMemory>(pictures_->Limit());
}

void TRpPageList::SetCompressed(bool compressed)
{
    std::lock_guard guard(lock_);
    // The header has a single compressed flag covering every page, so the choice can change only
    // before the first page is written.
    if (pageCount_ == 0)
        compressed_ = compressed;
}

// Keeps the message for the caller and returns false, so failures can be written as `return
// Fail(...)`.
bool TRpPageList::Fail(std::string error)
{
    error_ = std::move(error);
    return false;
}

// Byte 0 is 3 and byte 2 is 50. The page count is little-endian at offset 8, the time's raw double
// bytes start at 16, the compressed flag sits at 25, and bytes 26..125 are 'H'; every other byte
// stays zero.
std::array<std::uint8_t, kPageListHeaderSize> TRpPageList::BuildHeader(std::int32_t pageCount, bool compressed,
                                                                       double time)
{
    std::array<std::uint8_t, kPageListHeaderSize> header{};
    header[0] = 3;
    header[2] = 50;
    PutLittleEndianInt32(header.data() + 8, pageCount);
    std::memcpy(header.data() + 16, &time, sizeof time);
    header[25] = compressed ? 1 : 0;
    std::memset(header.data() + 26, 'H', 100);
    return header;
}

bool TRpPageList::WriteHeader()
{
    std::lock_guard guard(lock_);
    if (!stream_)
        stream_ = std::make_unique<TRpStream>();
    // Always writes at offset 0 with the current count, so calling this again after the last page
    // rewrites the count in place.
    const auto header = BuildHeader(pageCount_, compressed_, utility::Now());
    if (!WriteAt(*stream_, 0, header.data(), kPageListHeaderSize))
        return Fail(kWriteFailed);
    // The first page's record begins right after the header.
    if (offsets_.empty())
        offsets_.push_back(kPageListHeaderSize);
    return true;
}

bool TRpPageList::AddRecordedPage(std::string_view page)
{
    std::lock_guard guard(lock_);
    if (!stream_)
        stream_ = std::make_unique<TRpStream>();
    // Offsets and the compressed length are 32-bit in the file.
    if (page.size() > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max()))
        return Fail("The page is too large for a report file");
    const std::int32_t n = pageCount_ + 1;
    if (n == 1) {
        // The header carries the count of 1 until the document ends.
        ForgetPages();
        pageCount_ = 1;
        offsets_.clear();
        const bool written = WriteHeader();
        // Back to 0, so the count becomes 1 only once the page is fully written.
        pageCount_ = 0;
        if (!written)
            return false;
    }
    // A page that failed part-way is overwritten by the next one.
    const std::int64_t start = offsets_.back();
    // Record layout: i32 page number, i32 end offset (0 until it is patched below), the page, then
    // i32 start as a back-link.
    const std::int64_t linkAt = start + 4;
    bool written = SeekTo(*stream_, start) && WriteInt32(*stream_, n) && WriteInt32(*stream_, 0);
    if (written && compressed_)
        written = WriteCompressed(*stream_, page);
    else if (written)
        written = stream_->Write(page.data(), static_cast<std::int64_t>(page.size())) ==
                  static_cast<std::int64_t>(page.size());
    written = written && WriteInt32(*stream_, start);
    const std::int64_t end = stream_->Position();
    // Offsets are stored as 32 bits, so a record that ends past INT32_MAX cannot be indexed.
    if (!written || end > std::numeric_limits<std::int32_t>::max())
        return Fail(kWriteFailed);
    // Patches the record's forward link with its end, then seeks back to the end so the next page
    // is written there.
    if (!SeekTo(*stream_, linkAt) || !WriteInt32(*stream_, end) || !SeekTo(*stream_, end))
        return Fail(kWriteFailed);
    // Only a fully written page is counted and indexed; after any failure offsets_.back() still
    // points at this page's start.
    pageCount_ = n;
    offsets_.push_back(end);
    return true;
}

TRpPageBytes TRpPageList::GetPageBytes(std::int32_t n)
{
    std::lock_guard guard(lock_);
    // Pages are numbered from 1. offsets_ has pageCount_ + 1 entries, and page n spans
    // offsets_[n-1] to offsets_[n].
    if (!stream_ || n < 1 || n > pageCount_)
        return {{}, "No page " + std::to_string(n) + " in the report"};
    return ReadPageRecord(*stream_, offsets_, compressed_, n);
}

ReadPageResult TRpPageList::GetPage(std::int32_t n)
{
    std::string error;
    const std::shared_ptr<const Page> page = SharedPage(n, &error);
    if (!page)
        return {std::nullopt, error};
    // Returns a copy of the shared page, so the caller's Page does not depend on the cache.
    return {*page, {}};
}

std::shared_ptr<const Page> TRpPageList::SharedPage(std::int32_t n, std::string* error)
{
    std::lock_guard guard(lock_);
    // A page still held anywhere is reused without being read again, and Keep moves it to the
    // front of the kept pages.
    if (const auto found = shared_.find(n); found != shared_.end()) {
        if (std::shared_ptr<const Page> page = found->second.lock()) {
            Keep(n, page);
            return page;
        }
    }
    // The page's bytes in memory are made room for among the decoded pictures nothing draws.
    const std::int64_t plainSize =
        stream_ && n >= 1 && n <= pageCount_ ? PageRecordPlainSize(*stream_, offsets_, compressed_, n) : -1;
    // When the memory cannot spare plainSize, the page is read anyway with nothing taken; room is
    // then 0 and nothing is given back.
    const std::uint64_t room = plainSize > 0 && pictures_->Take(static_cast<std::uint64_t>(plainSize))
                                   ? static_cast<std::uint64_t>(plainSize)
                                   : 0;
    ReadPageResult read = ReadStoredPage(GetPageBytes(n), n, Budget(stream_, offsets_, compressed_, n, pictures_));
    // Given back once reading ends, since the page's bytes returned by GetPageBytes are freed with
    // the call.
    pictures_->Give(room);
    if (!read.page) {
        if (error)
            *error = read.error;
        return nullptr;
    }
    auto page = std::make_shared<const Page>(std::move(*read.page));
    // Pages let go of by everyone leave their entries behind.
    if (shared_.size() >= 4 * kKeptPages)
        std::erase_if(shared_, [](const auto& entry) { return entry.second.expired(); });
    // shared_ holds weak pointers, so this entry never keeps a page alive on its own; kept_ does
    // that.
    shared_[n] = page;
    Keep(n, page);
    return page;
}

PictureBudget TRpPageList::Budget(const std::shared_ptr<TRpStream>& stream, const std::vector<std::int64_t>& offsets,
                                  bool compressed, std::int32_t n, std::shared_ptr<PictureMemory> pictures)
{
    // No source when page n's end offset is not yet in `offsets`; raw pictures are then copied
    // while the page is read (see PictureBudget).
    PictureBudget budget{kMaxPagePictureBytes, std::move(pictures), nullptr};
    if (stream && n >= 1 && static_cast<std::size_t>(n) < offsets.size())
        budget.source = std::make_shared<StoredPageSource>(stream, offsets[static_cast<std::size_t>(n) - 1],
                                                           offsets[static_cast<std::size_t>(n)], compressed, n);
    return budget;
}

void TRpPageList::Keep(std::int32_t n, const std::shared_ptr<const Page>& page)
{
    // Moves page n to the front, dropping any older entry for it, so each page appears at most
    // once.
    std::erase_if(kept_, [n](const auto& entry) { return entry.first == n; });
    kept_.emplace_front(n, page);
    // What the kept pictures decode to is the picture memory's to let go of; the bytes they copy
    // from their pages stay within as much again, the newest page always kept.
    std::uint64_t bytes = kept_.front().second->copiedBytes;
    // `count` is the number of pages before `it`, so pages from index kKeptPages on are always
    // dropped.
    std::size_t count = 1;
    auto it = std::next(kept_.begin());
    for (; it != kept_.end(); ++it, ++count) {
        bytes += it->second->copiedBytes;
        // With a limit of 100 and copied bytes of 60, 30 and 20 from front to back, the third page
        // brings the sum to 110 and it and every page after it go. The front page stays however
        // large it is.
        if (count >= kKeptPages || bytes > pictures_->Limit())
            break;
    }
    kept_.erase(it, kept_.end());
}

bool TRpPageList::LoadFromFile(const std::filesystem::path& fileName, std::string& error)
{
    // Everything is read into locals first, so a file that fails to load leaves the current
    // document as it was.
    std::shared_ptr<TRpStream> stream = TRpStream::CreateFromFile(fileName, error);
    if (!stream)
        return false;
    TRpPageListHeader header;
    std::vector<std::int64_t> offsets;
    if (!ReadHeader(*stream, header, error) || !IndexPages(*stream, header, offsets, error))
        return false;
    const auto count = static_cast<std::int32_t>(offsets.size() - 1);
    // The first and the last page must be pages this program can show; read once, they are
    // the first pages the document keeps.
    const auto pictures = std::make_shared<PictureMemory>(pictures_->Limit());
    std::vector<std::int32_t> checked;
    if (count >= 1)
        checked.push_back(1);
    if (count >= 2)
        checked.push_back(count);
    std::vector<std::pair<std::int32_t, std::shared_ptr<const Page>>> read;
    for (const std::int32_t n : checked) {
        ReadPageResult page = ReadStoredPage(ReadPageRecord(*stream, offsets, header.compressed, n), n,
                                             Budget(stream, offsets, header.compressed, n, pictures));
        if (!page.page) {
            error = page.error;
            return false;
        }
        read.emplace_back(n, std::make_shared<const Page>(std::move(*page.page)));
    }
    std::lock_guard guard(lock_);
    stream_ = std::move(stream);
    offsets_ = std::move(offsets);
    pageCount_ = count;
    compressed_ = header.compressed;
    outline_.Clear();
    ForgetPages();
    // Assigned after ForgetPages, which would otherwise leave an empty memory in its place.
    pictures_ = pictures;
    // Page 1 is shown first: kept last, it is the most recent.
    for (auto it = read.rbegin(); it != read.rend(); ++it) {
        shared_[it->first] = it->second;
        Keep(it->first, it->second);
    }
    error.clear();
    return true;
}

utility::WriteResult TRpPageList::SaveToFile(const std::filesystem::path& fileName)
{
    std::lock_guard guard(lock_);
    // has_filename is false for a path ending in a separator, such as a directory.
    if (fileName.empty() || !fileName.has_filename())
        return {utility::WriteStatus::Failed, "No file name given"};
    if (!stream_ || offsets_.empty())
        return {utility::WriteStatus::Failed, "There is no report to save"};
    // Only the document itself: a page that failed part-way may have left bytes past its end.
    const std::int64_t size = offsets_.back();
    utility::AtomicFileWriter writer(fileName);
    std::int64_t copied = 0;
    // Clips each chunk at `size`. Chunks wholly past it are skipped by returning true, while a
    // failed write returns false and stops the copy.
    const bool copiedAll = stream_->CopyTo([&](const char* data, std::int64_t n) {
        const std::int64_t take = std::min(n, size - copied);
        copied += take;
        return take <= 0 || writer.Write(data, static_cast<std::size_t>(take));
    });
    if (!writer.ok())
        return writer.Commit(true);  // reports the write error and removes the temporary file
    // A report file cut short since it was loaded must not replace a good file.
    if (!copiedAll || copied != size)
        return {utility::WriteStatus::Failed, "Cannot read the report's pages"};
    return writer.Commit(true);
}

}  // namespace report::output
