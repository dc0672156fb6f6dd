#include "report/output/pages/page_picture.h"

#include "report/output/codec/deflate.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <utility>

namespace report::output {

bool PictureMemory::Take(std::uint64_t bytes, Entry* self)
{
    std::lock_guard guard(lock_);
    // Least recently drawn first; an entry in use is passed over.
    for (auto it = listed_.begin(); bytes > limit_ - used_ && it != listed_.end();) {
        Entry* entry = *it;
        std::uint64_t freed = 0;
        if (entry != self && (freed = entry->TryRelease()) > 0) {
            used_ -= std::min(freed, used_);
            entry->listed_ = false;
            it = listed_.erase(it);
        } else {
            ++it;
        }
    }
    if (bytes > limit_ - used_)
        return false;
    used_ += bytes;
    return true;
}

void PictureMemory::Give(std::uint64_t bytes)
{
    std::lock_guard guard(lock_);
    used_ -= std::min(bytes, used_);
}

std::uint64_t PictureMemory::Used() const
{
    std::lock_guard guard(lock_);
    return used_;
}

void PictureMemory::List(Entry& entry)
{
    std::lock_guard guard(lock_);
    if (entry.listed_)
        listed_.erase(entry.at_);
    entry.at_ = listed_.insert(listed_.end(), &entry);
    entry.listed_ = true;
}

void PictureMemory::Touch(Entry& entry)
{
    std::lock_guard guard(lock_);
    if (entry.listed_)
        listed_.splice(listed_.end(), listed_, entry.at_);
}

void PictureMemory::Unlist(Entry& entry, std::uint64_t bytes)
{
    std::lock_guard guard(lock_);
    if (entry.listed_)
        listed_.erase(entry.at_);
    entry.listed_ = false;
    used_ -= std::min(bytes, used_);
}

struct PagePicture::State final : PictureMemory::Entry {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    PictureCoding coding = PictureCoding::Raw;
    std::vector<std::uint8_t> data;  // as the page stores it, when copied
    // Raw pixels read again from the page instead.
    std::shared_ptr<const PageBytesSource> source;
    std::uint64_t offset = 0;
    std::uint64_t stride = 0;
    std::shared_ptr<PictureMemory> memory;
    std::mutex lock;
    QImage image;
    bool done = false;        // decoded for good, or found not to decode
    bool good = false;        // known to decode
    std::uint64_t taken = 0;  // of `memory`

    ~State() override
    {
        // Unlisted first: the memory may be letting go of this entry meanwhile.
        if (memory)
            memory->Unlist(*this, taken);
    }

    [[nodiscard]] std::uint64_t Bytes() const { return std::uint64_t{width} * height * 4; }
    // Whether the pixels can be had again once the image is let go of.
    [[nodiscard]] bool Again() const { return source || coding == PictureCoding::Deflated; }

    std::uint64_t TryRelease() override
    {
        std::unique_lock guard(lock, std::try_to_lock);
        // An image drawn now is shared by whoever draws it.
        if (!guard.owns_lock() || image.isNull() || !image.isDetached())
            return 0;
        image = QImage();
        return std::exchange(taken, 0);
    }

    // Called under `lock` while there is no image and not done.
    void Decode()
    {
        const std::uint64_t bytes = Bytes();
        if (bytes == 0)
            return Finish();
        if (memory && !memory->Take(bytes, this))
            return;  // not now: pictures being drawn hold the memory
        taken = memory ? bytes : 0;
        image = QImage(static_cast<int>(width), static_cast<int>(height), QImage::Format_ARGB32);
        if (image.isNull() || !Unpack(std::span<std::uint8_t>(image.bits(), static_cast<std::size_t>(bytes)))) {
            image = QImage();
            return Finish();
        }
        good = true;
        if (memory && Again())
            memory->List(*this);
        else
            Finish();
    }

    // The stored bytes as pixels in `pixels` (ARGB32 rows have no padding: one block).
    [[nodiscard]] bool Unpack(std::span<std::uint8_t> pixels) const
    {
        if (source) {
            if (!source->ReadRows(offset, stride, std::size_t{width} * 4, pixels))
                return false;
        } else if (coding == PictureCoding::Deflated) {
            if (!InflateExact(data, pixels))
                return false;
        } else {
            if (data.size() != pixels.size())
                return false;
            std::memcpy(pixels.data(), data.data(), pixels.size());
        }
        if constexpr (std::endian::native == std::endian::big) {
            for (std::size_t at = 0; at < pixels.size(); at += 4) {
                std::swap(pixels[at], pixels[at + 3]);
                std::swap(pixels[at + 1], pixels[at + 2]);
            }
        }
        return true;
    }

    // Decoded for good (nothing to decode again from) or found not to decode.
    void Finish()
    {
        done = true;
        std::vector<std::uint8_t>().swap(data);
        source.reset();
        if (image.isNull() && memory) {
            memory->Give(taken);
            taken = 0;
        }
    }
};

PagePicture::PagePicture(QImage image) : state_(std::make_shared<State>())
{
    state_->width = static_cast<std::uint32_t>(image.width());
    state_->height = static_cast<std::uint32_t>(image.height());
    state_->image = std::move(image);
    state_->done = true;
}

PagePicture PagePicture::Stored(std::uint32_t width, std::uint32_t height, PictureCoding coding,
                                std::span<const std::uint8_t> data, std::shared_ptr<PictureMemory> memory)
{
    PagePicture picture;
    picture.state_ = std::make_shared<State>();
    State& state = *picture.state_;
    state.width = width;
    state.height = height;
    state.coding = coding;
    state.data.assign(data.begin(), data.end());
    state.memory = std::move(memory);
    return picture;
}

PagePicture PagePicture::InPage(std::uint32_t width, std::uint32_t height, std::uint64_t offset, std::uint64_t stride,
                                std::shared_ptr<const PageBytesSource> source, std::shared_ptr<PictureMemory> memory)
{
    PagePicture picture;
    picture.state_ = std::make_shared<State>();
    State& state = *picture.state_;
    state.width = width;
    state.height = height;
    state.source = std::move(source);
    state.offset = offset;
    state.stride = stride;
    state.memory = std::move(memory);
    return picture;
}

QImage PagePicture::Image() const
{
    if (!state_)
        return {};
    State& state = *state_;
    std::lock_guard guard(state.lock);
    if (!state.image.isNull()) {
        if (state.memory && !state.done)
            state.memory->Touch(state);
    } else if (!state.done) {
        state.Decode();
    }
    return state.image;
}

bool PagePicture::Decodes() const
{
    if (!state_)
        return true;
    State& state = *state_;
    std::lock_guard guard(state.lock);
    if (state.good || !state.image.isNull() || state.Bytes() == 0)
        return true;
    if (state.done)
        return false;
    if (state.source)
        return true;
    if (state.coding == PictureCoding::Deflated)
        state.good = InflatesExactlyTo(state.data, state.Bytes());
    else
        state.good = state.data.size() == state.Bytes();
    return state.good;
}

QSize PagePicture::Size() const
{
    return state_ ? QSize(static_cast<int>(state_->width), static_cast<int>(state_->height)) : QSize(0, 0);
}

std::uint64_t PagePicture::DecodedBytes() const { return state_ ? state_->Bytes() : 0; }

}  // namespace report::output
