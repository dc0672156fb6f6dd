#include "report/output/pages/page_picture.h"

#include "report/output/codec/deflate.h"

#include <algorithm>
#include <bit>
#include <cstdlib>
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
    std::uint64_t taken = 0;  // of `memory`, for `image`
    // A copy sampled for boxes far smaller than the picture, and its bytes taken of `memory`.
    QImage reduced;
    std::uint64_t reducedTaken = 0;

    ~State() override
    {
        // Unlisted first: the memory may be letting go of this entry meanwhile.
        if (memory)
            memory->Unlist(*this, taken + reducedTaken);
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

    // A copy of `box` pixels, each the pixel nearest the middle of its part of the picture, made
    // from the stored bytes without decoding the picture whole; null when the bytes do not give
    // it or the memory cannot take it. Called under `lock`; `box` at most a quarter each way.
    QImage Reduce(QSize box)
    {
        const auto boxWidth = static_cast<std::uint32_t>(box.width());
        const auto boxHeight = static_cast<std::uint32_t>(box.height());
        const std::uint32_t stepX = width / boxWidth;
        const std::uint32_t stepY = height / boxHeight;
        const std::size_t rowBytes = std::size_t{width} * 4;
        const std::uint64_t bytes = std::uint64_t{boxWidth} * boxHeight * 4;
        if (memory && !memory->Take(bytes, this))
            return {};
        QImage out(box, QImage::Format_ARGB32);
        const auto sample = [&](std::uint32_t line, const std::uint8_t* row) {
            auto* pixels = reinterpret_cast<QRgb*>(out.scanLine(static_cast<int>(line)));
            for (std::uint32_t x = 0; x < boxWidth; ++x) {
                const std::uint8_t* p = row + 4 * (std::size_t{x} * stepX + stepX / 2);
                pixels[x] = static_cast<QRgb>(p[0]) | static_cast<QRgb>(p[1]) << 8 | static_cast<QRgb>(p[2]) << 16 |
                            static_cast<QRgb>(p[3]) << 24;
            }
        };
        bool ok = !out.isNull();
        if (ok && source) {
            std::vector<std::uint8_t> rows(rowBytes * boxHeight);
            ok = source->ReadRows(offset + stride * (stepY / 2), stride * stepY, rowBytes, rows);
            for (std::uint32_t line = 0; ok && line < boxHeight; ++line)
                sample(line, rows.data() + rowBytes * line);
        } else if (ok && coding == PictureCoding::Deflated) {
            // Row by row as the stream decodes; the whole stream is decoded, so a damaged one shows.
            std::vector<std::uint8_t> row(rowBytes);
            std::size_t filled = 0;
            std::uint32_t y = 0;
            std::uint32_t line = 0;
            ok = InflatesExactlyTo(data, Bytes(), [&](std::span<const std::uint8_t> piece) {
                while (!piece.empty()) {
                    const std::size_t n = std::min(rowBytes - filled, piece.size());
                    std::memcpy(row.data() + filled, piece.data(), n);
                    filled += n;
                    piece = piece.subspan(n);
                    if (filled == rowBytes) {
                        if (line < boxHeight && y == line * stepY + stepY / 2)
                            sample(line++, row.data());
                        ++y;
                        filled = 0;
                    }
                }
                return true;
            });
        } else if (ok) {
            ok = data.size() == Bytes();
            for (std::uint32_t line = 0; ok && line < boxHeight; ++line)
                sample(line, data.data() + rowBytes * (std::size_t{line} * stepY + stepY / 2));
        }
        if (!ok) {
            if (memory)
                memory->Give(bytes);
            return {};
        }
        good = true;
        if (memory)
            memory->Give(std::exchange(reducedTaken, 0));
        reducedTaken = memory ? bytes : 0;
        reduced = out;
        return out;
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

QImage PagePicture::ImageFor(QSize box) const
{
    if (!state_)
        return {};
    State& state = *state_;
    const auto boxWidth = static_cast<std::uint64_t>(std::abs(box.width()));
    const auto boxHeight = static_cast<std::uint64_t>(std::abs(box.height()));
    {
        std::lock_guard guard(state.lock);
        const bool small =
            boxWidth >= 1 && boxHeight >= 1 && boxWidth * 4 <= state.width && boxHeight * 4 <= state.height;
        if (small && state.image.isNull() && !state.done) {
            if (!state.reduced.isNull() && static_cast<std::uint64_t>(state.reduced.width()) >= boxWidth &&
                static_cast<std::uint64_t>(state.reduced.height()) >= boxHeight)
                return state.reduced;
            const QImage made = state.Reduce(QSize(static_cast<int>(boxWidth), static_cast<int>(boxHeight)));
            if (!made.isNull())
                return made;
        }
    }
    // The whole picture: also what tells a picture that does not decode.
    return Image();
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
