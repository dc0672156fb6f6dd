/*
 * Lists the files of a folder tree as conversion candidates and converts one file at a time. A
 * file is loaded through LoadCardOrZoltFile, and a KK1 file is written only when the file came as
 * a ZOLT record or a raw card image.
 */
#include "tacho/kk1_conversion.h"

#include "tacho/zolt.h"
#include "utility/dos_files.h"
#include "utility/filesearch.h"

#include <memory>

namespace tacho {

utility::PathList Kk1SourceFiles(const std::filesystem::path& sourceFolder)
{
    // A failed search gives no value and is treated like a folder without files.
    return utility::FindFilesRecursive(sourceFolder, "*.*", utility::kAttrArchive).value_or(utility::PathList{});
}

Kk1Conversion ConvertFileToKk1(const std::filesystem::path& fullName, const std::filesystem::path& kk1Folder,
                               const RandomTextSource& random, CardImageData& image)
{
    Kk1Conversion conversion;
    image.fill(0);
    // A scratch record for the ZOLT reader; it is dropped when the conversion returns.
    auto record = std::make_unique<CardImageD7>();
    conversion.opening = LoadCardOrZoltFile(fullName, image, *record);
    // Files that loaded as card download files return here with converted still false, just like
    // files that failed to load.
    if (conversion.opening.outcome != CardFileOutcome::Loaded ||
        !(conversion.opening.zolt || conversion.opening.isImageFile))
        return conversion;
    conversion.converted = true;
    conversion.written = WriteKk1File(image, kk1Folder, random, conversion.kk1File, conversion.error);
    return conversion;
}

}  // namespace tacho
