// Converting every raw card image and ZOLT record file of a folder (sub-folders included)
// into ".KK1" files in a folder of KK1 files. The main window walks the list, asks and tells.
#pragma once

#include "tacho/card_file_loader.h"
#include "tacho/kk1_writer.h"
#include "utility/atomic_write.h"
#include "utility/paths.h"

#include <filesystem>
#include <string>

namespace tacho {

// Every plain file of `sourceFolder` and its sub-folders, relative to it (see
// utility::FindFilesRecursive); empty when there is none.
[[nodiscard]] utility::PathList Kk1SourceFiles(const std::filesystem::path& sourceFolder);

// What converting one file came to.
struct Kk1Conversion {
    CardFileOpening opening;  // why the file was not loaded, when it was not
    // Loaded as a raw card image or a ZOLT record: a KK1 file was attempted. Card download
    // files (and whatever else parses as one) are not converted.
    bool converted = false;
    utility::WriteStatus written = utility::WriteStatus::Failed;
    std::filesystem::path kk1File;  // the name written, or tried
    std::string error;              // why the KK1 file was not written
};

// Loads `fullName` into `image` (a scratch image of the caller's, so the card the window shows
// is left alone) and, for a raw card image or a ZOLT record, writes it as a new KK1 file in
// `kk1Folder`.
[[nodiscard]] Kk1Conversion ConvertFileToKk1(const std::filesystem::path& fullName,
                                             const std::filesystem::path& kk1Folder, const RandomTextSource& random,
                                             CardImageData& image);

}  // namespace tacho
