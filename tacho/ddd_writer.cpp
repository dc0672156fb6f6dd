/*
 * Names and writes card download files. Both name builders join the holder prefix, the fourteen
 * digits of the last activity and a second time stamp, then strip forbidden file-name characters
 * and add ".DDD". DddFileName takes the current time as the second stamp, and MakeDddFileName the
 * card file's own time. WriteDddFile checks the folder, refuses a name that already exists, builds
 * the bytes and hands them to the atomic writer. It then maps the writer's outcome back, setting
 * the shared "already exists" text for both ways a clash can show.
 */
#include "tacho/ddd_writer.h"

#include "tacho/card_file_names.h"
#include "utility/atomic_write.h"
#include "utility/cp1250.h"
#include "utility/datetime.h"
#include "utility/dos_files.h"
#include "utility/paths.h"
#include "utility/stringi.h"

#include <filesystem>

namespace tacho {

namespace {

std::string DateAndTimeDigits(double dateTime)
{
    // Eight date digits followed by six time digits, fourteen in all.
    return utility::DateToYYYYMMDD(dateTime) + utility::TimeToHHMMSS(dateTime);
}

}  // namespace

std::string DddFileName(const CardImageData& image, double now)
{
    const std::string name = HolderNamePrefix(image, CardHolderSurname(image)) +
                             DateAndTimeDigits(LastActivityForName(image)) + "_" + DateAndTimeDigits(now);
    // Characters are stripped after joining, so the holder's names, the digits and the separators
    // are all cleaned alike.
    return utility::RemoveCharsOf(utility::ForbiddenFileNameChars(), name) + ".DDD";
}

utility::WriteStatus WriteDddFile(const CardImageData& image, const SignatureAreaData& signatures,
                                  const std::filesystem::path& folder, const Clock& clock,
                                  std::filesystem::path& fileName, std::string& error)
{
    error.clear();
    // An empty clock falls back to the system time, so a caller can pass a fixed clock to get a
    // known name.
    const std::string name = DddFileName(image, clock ? clock() : utility::Now());
    if (!FolderIsNamed(folder, error)) {
        // Even on failure fileName gets the bare name, so the caller has something to report.
        fileName = utility::PathFromCp1250(name);
        return utility::WriteStatus::Failed;
    }
    fileName = utility::PathInFolder(folder, name);
    const std::filesystem::path& path = fileName;
    // The text is built once, so the check below and a clash found by the writer report the same
    // message.
    const std::string existsText = "Plik juz istnieje " + utility::PathToCp1250(fileName);
    std::error_code ec;
    // With the error_code overload, a path whose state cannot be read counts as absent here; the
    // write itself still reports Exists if a file turns up.
    if (std::filesystem::exists(path, ec)) {
        error = existsText;
        return utility::WriteStatus::Exists;
    }
    ByteBuffer bytes;
    if (!BuildDddFileBytes(image, signatures, bytes, error))
        return utility::WriteStatus::Failed;
    const utility::WriteResult written = utility::WriteFileAtomically(path, BytesText(bytes), false);
    switch (written.status) {
    case utility::WriteStatus::Written:
        return utility::WriteStatus::Written;
    // Covers a file that appeared between the check above and the write.
    case utility::WriteStatus::Exists:
        error = existsText;
        return utility::WriteStatus::Exists;
    case utility::WriteStatus::Failed:
        break;
    }
    error = written.error;
    return utility::WriteStatus::Failed;
}

std::string MakeDddFileName(const CardImageData& image, const std::string& surname,
                            const std::filesystem::path& cardFilePath, int& timesError)
{
    const std::string name = HolderNamePrefix(image, surname) + DateAndTimeDigits(LastActivityForName(image)) + "_" +
                             utility::FileDateTimeText(cardFilePath, &timesError);
    return utility::RemoveCharsOf(utility::ForbiddenFileNameChars(), name) + ".DDD";
}

}  // namespace tacho
