// Loads a card file into a card image. The kind is told by the file's size: raw card
// images of 24,975 and 24,959 bytes, card download files (".DDD") of any other size below
// 30,000 bytes. LoadCardOrZoltFile also takes ZOLT record files, told by their extension.
// Nothing here tells the user: the routines say what happened and why.
#pragma once

#include "tacho/card_image.h"
#include "tacho/zolt.h"

#include <filesystem>
#include <span>
#include <string>

namespace tacho {

inline constexpr std::size_t kOldCardImageSize = 24'959;
inline constexpr std::size_t kCardFileSizeLimit = 30'000;

enum class LoadCardResult : int {
    Loaded = 0,
    NoSuchFile = 1,
    OpenFailed = 2,       // the file is there but does not open
    ImageReadFailed = 3,  // a 24,975-byte image could not be read
    OldImageReadFailed = 8,
    TooLarge = 30,     // 30,000 bytes or more
    ParseFailed = 99,  // a card download file whose data block is cut short
};

// Fills `image` from the file `fileName`. `image` is zeroed first and
// holds the file's data only when the result is Loaded; on every other result it is zero.
// `isImageFile` is true when the file was taken as a raw card image.
[[nodiscard]] LoadCardResult LoadCardFile(const std::filesystem::path& fileName, CardImageData& image,
                                          bool& isImageFile);
// The same; on OpenFailed `openError` gets the system's text of why (code page 1250), else it
// is emptied.
[[nodiscard]] LoadCardResult LoadCardFile(const std::filesystem::path& fileName, CardImageData& image,
                                          bool& isImageFile, std::string& openError);

// What opening a card file of any kind came to.
enum class CardFileOutcome {
    Loaded,
    ZoltUnreadable,  // a ZOLT record file that cannot be read: `reason` says why
    Missing,         // no plain file of that name
    OpenFailed,      // the file does not open: `reason` is the system's text
    Unreadable,      // any other failure of LoadCardFile
};
struct CardFileOpening {
    CardFileOutcome outcome = CardFileOutcome::Missing;
    bool zolt = false;         // taken as a ZOLT record file
    bool isImageFile = false;  // taken as a raw card image
    std::string reason;        // code page 1250
};

// Opens a ZOLT record file (told by its extension) into `record` and from it `image`, or any
// other card file with LoadCardFile into `image`. `image` is left alone for a ZOLT record file
// that cannot be read and for a missing file; LoadCardFile's failures leave it zero.
[[nodiscard]] CardFileOpening LoadCardOrZoltFile(const std::filesystem::path& fileName, CardImageData& image,
                                                 CardImageD7& record);

// One 24,975-byte card image file into `image`; `image` is changed only on success.
[[nodiscard]] bool ReadCardImageFile(const std::filesystem::path& fileName, CardImageData& image);
// One 24,959-byte file of the 16 bodies back to back into the bodies of `image`; the
// reserved bytes are left as they were; `image` is changed only on success.
[[nodiscard]] bool ReadOldCardImageFile(const std::filesystem::path& fileName, CardImageData& image);

// Byte-level forms of the above. Each returns false (leaving `image` as it was) unless
// `bytes` has exactly the format's size.
[[nodiscard]] bool CardImageFromBytes(std::span<const std::uint8_t> bytes, CardImageData& image);
[[nodiscard]] bool OldCardImageFromBytes(std::span<const std::uint8_t> bytes, CardImageData& image);

// Scans the bytes of a card download file into `image` (not cleared here): every data block
// whose identifier names a slot stores its bytes at the slot's body (at most the body's
// size; the excess is skipped); other blocks and the bytes between blocks are passed over.
// False when a data block is cut short by the end of the bytes.
[[nodiscard]] bool ParseDddFile(std::span<const std::uint8_t> bytes, CardImageData& image);

// True when `bytes` start like a card download file of ours: the header of a 25-byte data
// block 0002.
[[nodiscard]] bool StartsWithFirstDddBlock(std::span<const std::uint8_t> bytes);

}  // namespace tacho
