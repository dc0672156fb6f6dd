// Paths, searches into lists, copies of single files and trees, and the forms of folder creation
// and file times that tell the user.
#include "utility/dos_ext.h"

#include "utility/cp1250.h"
#include "utility/dialogi.h"
#include "utility/fmxutils.h"
#include "utility/syserror.h"

#include <QString>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace utility {
namespace {

namespace fs = std::filesystem;

// `kept`, when given, collects the sources kept back because the target exists, instead of
// a warning for each.
bool CopyOrMovePath(const fs::path& source, const fs::path& target, bool deleteSource, PathList* kept = nullptr)
{
    // The texts for message boxes are built up front, in code page 1250.
    const std::string sourceText = PathToCp1250(source);
    const std::string targetText = PathToCp1250(target);
    const fs::path folder = target.parent_path();
    // The folder is normalised only for the message; an empty parent (a bare file name) gives an
    // empty folder text.
    const std::string folderText = folder.empty() ? std::string() : PathToCp1250(NormalizePath(folder, true));
    // A folder of the target's name counts as well: the copy would otherwise land inside it.
    struct stat st {};
    // lstat does not follow links, so even a link at the target name, dangling or not, counts as
    // existing and the source is kept back.
    if (::lstat(target.c_str(), &st) == 0) {
        if (kept)
            kept->push_back(source);
        else
            WarningBox(Pl("Plik o takiej nazwie\r\n") + sourceText + Pl("\r\njuż istnieje w\r\n") + folderText +
                       Pl(". Nie został skopiowany."));
        return false;
    }
    // The second test catches a path that exists as something other than a folder.
    if (!folder.empty() && (!ForceDirectoriesReport(folder) || !IsDirectory(folder))) {
        ErrorBox(Pl("Nie zdołano utworzyć katalogu ") + folderText);
        return false;
    }
    bool copied = false;
    std::uint64_t bytes = 0;
    struct stat sourceStat {};
    try {
        // If the source cannot be stat'ed, nothing is copied and copied stays false, which leads
        // to the error box below without touching any target; an exception from CopyFileInChunks
        // does the same.
        if (::stat(source.c_str(), &sourceStat) == 0) {
            bytes = CopyFileInChunks(source, target, false);
            copied = true;
        }
    } catch (...) {
        copied = false;
    }
    struct stat targetStat {};
    // Three sizes must agree: the bytes reported by the copy, the target's size and the source's
    // size taken before copying. E.g. a 1000-byte source copied as 1000 bytes into a 1000-byte
    // plain file passes; any mismatch fails.
    const bool verified = copied && ::stat(target.c_str(), &targetStat) == 0 && S_ISREG(targetStat.st_mode) &&
                          static_cast<std::uint64_t>(targetStat.st_size) == bytes &&
                          static_cast<std::uint64_t>(sourceStat.st_size) == bytes;
    if (!verified) {
        // Only a target this call renamed into place is removed.
        if (copied)
            ::unlink(target.c_str());
        ErrorBox(Pl("Nie zdołano utworzyć pliku ") + targetText + Pl(" jako kopii ") + sourceText);
        return false;
    }
    // The source is removed only after the copy checked out, so a failed move leaves the source in
    // place.
    if (deleteSource && ::unlink(source.c_str()) != 0) {
        ErrorBox(Pl("Nie zdołano usunąć skopiowanego pliku ") + sourceText);
        return false;
    }
    return true;
}

}  // namespace

fs::path FileNameWithoutExt(const fs::path& filePath)
{
    const std::string name = filePath.filename().native();
    const std::size_t dot = name.rfind('.');
    // With no dot the whole file name is returned, e.g. "README" stays "README".
    if (dot == std::string::npos)
        return name;
    const int pos = LastPos(name.substr(dot), name);
    return name.substr(0, static_cast<std::size_t>(pos - 1));
}

bool FileExistsAttr(const fs::path& nameOrMask, unsigned attributes)
{
    return !SearchMask(nameOrMask, attributes).empty();
}

int CountMatchingFiles(const fs::path& mask, unsigned attributes)
{
    return static_cast<int>(SearchMask(mask, attributes).size());
}

bool DeleteMatchingFiles(const fs::path& mask)
{
    // The mask's folder is searched with its name pattern only; kAttrArchive limits the matches to
    // plain files.
    const fs::path folder = mask.parent_path();
    // A bare pattern has no folder to delete in.
    if (folder.empty())
        return false;
    std::vector<fs::path> files;
    for (const FoundEntry& e : SearchFolder(folder, mask.filename(), kAttrArchive))
        files.push_back(e.path);
    bool ok = true;
    // A failed deletion does not stop the rest; it only turns the result false.
    for (const fs::path& file : files) {
        if (::unlink(file.c_str()) != 0)
            ok = false;
        PumpMessages();
    }
    return ok;
}

PathList FindFilesToList(const fs::path& mask, unsigned attributes, bool sorted)
{
    std::vector<FoundEntry> found = SearchMask(mask, attributes);
    if (sorted)
        SortEntriesByName(found);
    // Only the entry names are kept, so the list holds no folder parts.
    PathList names;
    for (const FoundEntry& e : found) {
        names.push_back(e.name);
        PumpMessages();
    }
    return names;
}

bool CopyOrMoveFile(const fs::path& source, const fs::path& target, bool deleteSource)
{
    // Turns any exception the copy lets through into a plain failure.
    try {
        return CopyOrMovePath(source, target, deleteSource);
    } catch (...) {
        return false;
    }
}

int CopyTree(const fs::path& mask, const fs::path& destination, int& count, bool recursive, bool move, PathList* kept)
{
    // count is reset first, so the early returns report zero files copied.
    count = 0;
    const fs::path folder = mask.parent_path();
    // Neither side may silently become the current or the root folder.
    if (folder.empty() || TrimBoth(destination.native()).empty())
        return 2;
    const fs::path target = NormalizePath(destination, true);
    struct stat st {};
    // A source folder that is missing or is not a folder returns 0 with nothing copied.
    if (::stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
        return 0;
    TreeWalk walk;
    walk.pattern = mask.filename();
    walk.recursive = recursive;
    // Keeps the walk on the source folder's file system.
    walk.device = st.st_dev;
    // Skips the destination when it lies inside the walked tree, so fresh copies are not found and
    // copied again.
    walk.skipFolder = target;
    walk.onFile = [&](const FoundEntry& e, const fs::path&) {
        // Every file goes flat into the destination under its own name, and the relative path is
        // ignored. Files of the same name from different subfolders therefore collide, and the one
        // met later in the walk is kept back.
        const bool ok = CopyOrMovePath(e.path, target / e.name, move, kept);
        if (ok)
            ++count;
        return ok;
    };
    try {
        // Run's status is 0 or a sum of 2 per folder with a failure; an exception anywhere gives
        // 2.
        return walk.Run(folder, fs::path(), 0);
    } catch (...) {
        return 2;
    }
}

void FileTimesErrorBox(int error) { ErrorBox(Pl("Błąd określania czasów plików\r\n") + SystemErrorText(error)); }

bool GetFileTimes(const fs::path& name, double& creation, double& lastWrite, double& lastAccess)
{
    const int error = ReadFileTimes(name, creation, lastWrite, lastAccess);
    if (error != 0)
        FileTimesErrorBox(error);
    return error == 0;
}

bool ForceDirectoriesWithNotice(const fs::path& path)
{
    bool attempted = false;
    const bool made = ForceDirectoriesReport(path, &attempted);
    // A notice appears only when at least one level was missing and creation was tried, whether it
    // worked or not.
    if (attempted)
        NoticeBox(FolderCreationReport());
    return made;
}

}  // namespace utility
