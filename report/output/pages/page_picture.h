// The pictures of recorded pages: a picture a page stores is decoded when it is first drawn, not
// when the page is read, within a budget of decoded memory that the pages of one document share.
#pragma once

#include <QImage>
#include <QSize>

#include <cstddef>
#include <cstdint>
#include <list>
#include <memory>
#include <mutex>
#include <span>
#include <vector>

namespace report::output {

// How a PictureData record holds its pixels: the rows of u32 ARGB as they are, or those bytes
// as one zlib stream.
enum class PictureCoding : std::uint16_t { Raw = 0, Deflated = 1 };

// Decoded picture bytes a page may draw: pictures of more than this (from their declared sizes)
// make the page unreadable. Pages are recorded at 96 dpi: one wholly covered by pictures at that
// density is 3.6 MB on A4 and 55 MB on the largest paper there is, and the printout's pages
// draw some tens of kilobytes.
inline constexpr std::uint64_t kMaxPagePictureBytes = 256ULL * 1024 * 1024;
// Decoded picture bytes the pages of one open document hold at once. A page drawn may take all
// of it: decoded pictures not being drawn are let go of, least recently drawn first, and decoded
// again when next drawn. With the rest of the preview this stays under half a gigabyte.
inline constexpr std::uint64_t kMaxDocumentPictureBytes = 384ULL * 1024 * 1024;

// The decoded picture memory of one document's pages: each stored picture takes its bytes
// before it is decoded and gives them back when it is let go of. Safe to share between threads.
class PictureMemory {
public:
    explicit PictureMemory(std::uint64_t limit = kMaxDocumentPictureBytes) : limit_(limit) {}
    PictureMemory(const PictureMemory&) = delete;
    PictureMemory& operator=(const PictureMemory&) = delete;

    // Takes `bytes`, letting go of decoded pictures that nothing draws now when that makes room;
    // false, taking nothing, when the limit would still be passed.
    [[nodiscard]] bool Take(std::uint64_t bytes) { return Take(bytes, nullptr); }
    void Give(std::uint64_t bytes);
    [[nodiscard]] std::uint64_t Used() const;
    [[nodiscard]] std::uint64_t Limit() const { return limit_; }

    // A decoded picture that may be let go of while nothing else holds its image.
    class Entry {
    public:
        virtual ~Entry() = default;
        // Lets go of the decoded image unless it is in use; the bytes freed (0: none). Called
        // with the memory's lock held: must not wait for anything that may wait for it.
        [[nodiscard]] virtual std::uint64_t TryRelease() = 0;

    private:
        friend class PictureMemory;
        bool listed_ = false;
        std::list<Entry*>::iterator at_;
    };
    // As Take, never letting go of `self`.
    [[nodiscard]] bool Take(std::uint64_t bytes, Entry* self);
    // `entry` holds its decoded bytes and may be let go of; drawn now (the most recent).
    void List(Entry& entry);
    // `entry` is drawn again: the last to be let go of.
    void Touch(Entry& entry);
    // `entry` goes: no longer listed, its `bytes` given back.
    void Unlist(Entry& entry, std::uint64_t bytes);

private:
    mutable std::mutex lock_;
    const std::uint64_t limit_;
    std::uint64_t used_ = 0;
    std::list<Entry*> listed_;  // least recently drawn first
};

// Where a picture's pixels lie in its page's bytes, for a picture read again from where the page
// is kept rather than copied when the page is read.
class PageBytesSource {
public:
    virtual ~PageBytesSource() = default;
    // Reads out.size() / rowBytes rows of `rowBytes` bytes, `stride` apart, from byte `offset` of
    // the page into `out`; false when the page's bytes cannot be had as they were read.
    [[nodiscard]] virtual bool ReadRows(std::uint64_t offset, std::uint64_t stride, std::size_t rowBytes,
                                        std::span<std::uint8_t> out) const = 0;
};

// One picture of a page: an image drawn in memory (what the recorder keeps), or the bytes a
// page stores, decoded on the first Image() into Format_ARGB32 and kept while any copy of the
// picture lives and its memory has room. Copies share the image and the decoding.
class PagePicture {
public:
    PagePicture() = default;
    // A picture already in memory (may be null).
    // Implicit: a page's records are built from the images drawn.
    PagePicture(QImage image);
    // `width` x `height` pixels stored as `coding` in `data` (a raw picture's bytes number
    // exactly 4 x width x height: the reader checks that), copied. Decoded within `memory` when
    // given.
    [[nodiscard]] static PagePicture Stored(std::uint32_t width, std::uint32_t height, PictureCoding coding,
                                            std::span<const std::uint8_t> data,
                                            std::shared_ptr<PictureMemory> memory = nullptr);
    // `width` x `height` raw pixels (u32 ARGB, little-endian) in rows `stride` bytes apart from
    // byte `offset` of the page `source` reads, read straight into the image when drawn and
    // again after `memory` has let go of it.
    [[nodiscard]] static PagePicture InPage(std::uint32_t width, std::uint32_t height, std::uint64_t offset,
                                            std::uint64_t stride, std::shared_ptr<const PageBytesSource> source,
                                            std::shared_ptr<PictureMemory> memory);

    // The pixels; a null image for a picture of no pixels, for bytes that do not decode to the
    // picture's size, and while `memory` cannot take the picture (asked again at the next call).
    // The image returned, while held, is never let go of by the memory.
    [[nodiscard]] QImage Image() const;
    // The pixels for drawing into a box of `box` device pixels. A stored picture more than four
    // times the box's size each way that is not decoded now gives a copy of about the box's size
    // instead, each pixel the one nearest the middle of its part of the picture, made without
    // decoding the picture whole and kept for boxes no larger; otherwise as Image().
    [[nodiscard]] QImage ImageFor(QSize box) const;
    // Whether Image() gives the pixels as far as the stored bytes tell: the picture decoded once,
    // or its compressed bytes give exactly its size, found without keeping the pixels or taking
    // memory (raw bytes were checked when the page was read).
    [[nodiscard]] bool Decodes() const;
    // Width and height, known without decoding.
    [[nodiscard]] QSize Size() const;
    // The bytes the picture takes decoded: 4 x width x height.
    [[nodiscard]] std::uint64_t DecodedBytes() const;
    // Whether copies of this picture and `other` share one picture.
    [[nodiscard]] bool Shares(const PagePicture& other) const { return state_ == other.state_; }

    // The same pixels (decodes both).
    bool operator==(const PagePicture& other) const { return Image() == other.Image(); }

private:
    struct State;
    std::shared_ptr<State> state_;
};

}  // namespace report::output
