/*
 * Turns a card file on disk into a card image. LoadCardFile checks that the path is a plain file,
 * rejects files at or over the size limit, reads the rest and picks the decoder by size. A file of
 * exactly one of the two raw image sizes is copied as an image, unless its bytes begin with the
 * header of our first DDD data block. Every other file is scanned as DDD blocks. Decoding goes
 * into a zeroed scratch image that is copied to the caller's image only on success.
 * LoadCardOrZoltFile sends ZOLT files to their own reader by extension and folds LoadCardFile's
 * results into coarser outcomes.
 */
#include "tacho/card_file_loader.h"

#include "tacho/ddd_block.h"
#include "tacho/zolt_file.h"
#include "utility/cp1250.h"
#include "utility/paths.h"

#include <QFile>

#include <algorithm>
#include <cstddef>
#include <filesystem>
#include <memory>

namespace tacho {

namespace {

bool IsPlainFile(const std::filesystem::path& fileName)
{
    // The error_code overload makes a missing or inaccessible path simply give false instead of
    // throwing.
    std::error_code ec;
    return std::filesystem::is_regular_file(fileName, ec);
}

// Reads at most `limit` bytes; false when the file cannot be opened or read.
bool ReadWholeFile(const std::filesystem::path& fileName, std::size_t limit, ByteBuffer& bytes, QString& error)
{
    QFile file(utility::PathToQString(fileName));
    if (!file.open(QIODevice::ReadOnly)) {
        error = file.errorString();
        return false;
    }
    // Callers ask for one byte more than the size they expect, so an oversized file comes back too
    // long and fails the exact-size check. For example, a 24,976-byte file read with limit 24,976
    // yields 24,976 bytes, which CardImageFromBytes rejects.
    const QByteArray data = file.read(static_cast<qint64>(limit));
    if (file.error() != QFileDevice::NoError) {
        error = file.errorString();
        return false;
    }
    bytes.assign(data.begin(), data.end());
    return true;
}

}  // namespace

bool CardImageFromBytes(std::span<const std::uint8_t> bytes, CardImageData& image)
{
    if (bytes.size() != kCardImageSize)
        return false;
    std::copy(bytes.begin(), bytes.end(), image.begin());
    return true;
}

bool OldCardImageFromBytes(std::span<const std::uint8_t> bytes, CardImageData& image)
{
    if (bytes.size() != kOldCardImageSize)
        return false;
    // `from` walks through the file, whose bodies lie back to back in kEfSlots order, while each
    // body lands at its own offset in the image. Bytes of the image outside the bodies are not
    // written.
    std::size_t from = 0;
    for (const EfSlot& slot : kEfSlots) {
        std::copy_n(bytes.begin() + static_cast<std::ptrdiff_t>(from), slot.size,
                    image.begin() + static_cast<std::ptrdiff_t>(slot.body));
        from += slot.size;
    }
    return true;
}

bool ReadCardImageFile(const std::filesystem::path& fileName, CardImageData& image)
{
    ByteBuffer bytes;
    QString error;
    // The read error text is dropped; only success or failure reaches the caller.
    return ReadWholeFile(fileName, kCardImageSize + 1, bytes, error) && CardImageFromBytes(bytes, image);
}

bool ReadOldCardImageFile(const std::filesystem::path& fileName, CardImageData& image)
{
    ByteBuffer bytes;
    QString error;
    return ReadWholeFile(fileName, kOldCardImageSize + 1, bytes, error) && OldCardImageFromBytes(bytes, image);
}

bool StartsWithFirstDddBlock(std::span<const std::uint8_t> bytes)
{
    // Identifier bytes 0x00 0x02, the data block type, then the big-endian length 0x0019 = 25.
    static constexpr std::uint8_t kFirstHeader[kDddBlockHeaderSize] = {0x00, 0x02, kDddDataBlock, 0x00, 25};
    return bytes.size() >= kDddBlockHeaderSize &&
           std::equal(std::begin(kFirstHeader), std::end(kFirstHeader), bytes.begin());
}

bool ParseDddFile(std::span<const std::uint8_t> bytes, CardImageData& image)
{
    // Signed, so that files shorter than a header give an empty scan instead of a wrapped bound.
    const std::ptrdiff_t size = static_cast<std::ptrdiff_t>(bytes.size());
    std::ptrdiff_t position = 0;
    // -1 means there is no byte waiting to pair with the next one. A tag is formed from the
    // previous byte and the current one.
    int previous = -1;
    // The bound keeps three bytes readable after the tag. For size 10 the loop runs while position
    // < 5, so after the increment position is at most 5 and position + 2 is at most 7.
    while (position < size - 5) {
        const std::uint8_t current = bytes[static_cast<std::size_t>(position++)];
        const std::optional<std::size_t> slot =
            previous < 0 ? std::nullopt : EfSlotOf(static_cast<std::uint16_t>(previous << 8 | current));
        if (!slot) {
            previous = current;
            continue;
        }
        previous = -1;
        // The loop bound leaves at least the three header bytes after a tag.
        const auto at = [&](std::ptrdiff_t i) { return bytes[static_cast<std::size_t>(i)]; };
        const std::uint8_t blockType = at(position);
        const std::ptrdiff_t length = ReadWordBE(at(position + 1), at(position + 2));
        position += 3;
        const std::ptrdiff_t left = size - position;
        // Blocks of other types are skipped by their length. The skip is clamped to the bytes
        // left, so position never passes the end and the loop simply stops.
        if (blockType != kDddDataBlock) {
            position += std::min(length, left);
            continue;
        }
        // A data block that claims more bytes than remain makes the whole parse fail, even when
        // earlier blocks were already copied into the scratch image.
        if (length > left)
            return false;
        const EfSlot& target = kEfSlots[*slot];
        // At most the slot's body size is stored, so an over-long block cannot write past its
        // body.
        const std::ptrdiff_t stored = std::min<std::ptrdiff_t>(length, static_cast<std::ptrdiff_t>(target.size));
        std::copy_n(bytes.begin() + position, stored, image.begin() + static_cast<std::ptrdiff_t>(target.body));
        // An over-long block is skipped whole: its excess is data, not the start of a block.
        position += length;
    }
    return true;
}

LoadCardResult LoadCardFile(const std::filesystem::path& fileName, CardImageData& image, bool& isImageFile)
{
    // This overload discards the open error text.
    std::string openError;
    return LoadCardFile(fileName, image, isImageFile, openError);
}

LoadCardResult LoadCardFile(const std::filesystem::path& fileName, CardImageData& image, bool& isImageFile,
                            std::string& openError)
{
    // The image is zeroed first, so every early return, and every result other than Loaded, leaves
    // it zero.
    image.fill(0);
    isImageFile = false;
    openError.clear();
    if (!IsPlainFile(fileName))
        return LoadCardResult::NoSuchFile;

    QFile file(utility::PathToQString(fileName));
    if (!file.open(QIODevice::ReadOnly)) {
        openError = utility::QStringToCp1250(file.errorString());
        return LoadCardResult::OpenFailed;
    }
    const qint64 size = file.size();
    // The size is checked before reading, so a file of 30,000 bytes or more is never read.
    if (size >= static_cast<qint64>(kCardFileSizeLimit))
        return LoadCardResult::TooLarge;
    const QByteArray data = file.read(kCardFileSizeLimit);
    // The read must report no error and return exactly the size seen before, so a file that
    // changed length in between counts as unreadable.
    const bool readWhole = file.error() == QFileDevice::NoError && data.size() == size;
    // The span views data's own buffer and is valid only while `data` lives, which is until this
    // function returns.
    const std::span<const std::uint8_t> bytes(reinterpret_cast<const std::uint8_t*>(data.constData()),
                                              static_cast<std::size_t>(data.size()));

    // Fill a scratch image, so a failed load never leaves part of a file behind.
    auto loaded = std::make_unique<CardImageData>();
    loaded->fill(0);
    LoadCardResult result = LoadCardResult::Loaded;
    // Only the two exact image sizes can be taken as raw images. Such a file that begins like our
    // DDD file falls through to the DDD parser instead.
    const bool imageSize =
        size == static_cast<qint64>(kCardImageSize) || size == static_cast<qint64>(kOldCardImageSize);
    // Our own writer produces card download files of exactly these sizes too.
    if (imageSize && !(readWhole && StartsWithFirstDddBlock(bytes))) {
        // isImageFile is set as soon as the size decides, even if the copy then fails.
        isImageFile = true;
        if (size == static_cast<qint64>(kCardImageSize)) {
            if (!readWhole || !CardImageFromBytes(bytes, *loaded))
                result = LoadCardResult::ImageReadFailed;
        } else if (!readWhole || !OldCardImageFromBytes(bytes, *loaded)) {
            result = LoadCardResult::OldImageReadFailed;
        }
    } else if (!readWhole || !ParseDddFile(bytes, *loaded)) {
        result = LoadCardResult::ParseFailed;
    }
    // Only here does the caller's image receive data; on any other result it keeps the zeros
    // written above.
    if (result == LoadCardResult::Loaded)
        image = *loaded;
    return result;
}

CardFileOpening LoadCardOrZoltFile(const std::filesystem::path& fileName, CardImageData& image, CardImageD7& record)
{
    CardFileOpening opening;
    // The extension is checked before existence, so a missing ZOLT file reports ZoltUnreadable
    // with the reader's reason rather than Missing.
    if (HasZoltExtension(fileName)) {
        opening.zolt = true;
        if (!ReadZoltFile(fileName, record, opening.reason)) {
            opening.outcome = CardFileOutcome::ZoltUnreadable;
            return opening;
        }
        // The image is rebuilt from the record that was just read, so both outputs describe the
        // same card.
        CardImageFromD7(record, image);
        opening.outcome = CardFileOutcome::Loaded;
        return opening;
    }
    // Checked here so that a missing file becomes Missing; LoadCardFile's own NoSuchFile would
    // otherwise land in the default branch as Unreadable.
    if (!IsPlainFile(fileName)) {
        opening.outcome = CardFileOutcome::Missing;
        return opening;
    }
    switch (LoadCardFile(fileName, image, opening.isImageFile, opening.reason)) {
    case LoadCardResult::Loaded:
        opening.outcome = CardFileOutcome::Loaded;
        break;
    case LoadCardResult::OpenFailed:
        opening.outcome = CardFileOutcome::OpenFailed;
        break;
    // Collects NoSuchFile, TooLarge, ImageReadFailed, OldImageReadFailed and ParseFailed; the
    // detailed reason is lost here.
    default:
        opening.outcome = CardFileOutcome::Unreadable;
        break;
    }
    return opening;
}

}  // namespace tacho
