// The recursive file search, folder creation and file times, without windows.
#include "utility/dos_files.h"

#include "utility/cp1250.h"
#include "utility/datetime.h"
#include "utility/stringi.h"

#include <QString>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <ctime>

namespace utility {
namespace {

namespace fs = std::filesystem;

// Holds the text of the last ForceDirectoriesReport call. Each call clears and rebuilds it, and
// FolderCreationReport hands out a reference to it, so the referenced text changes with the next
// call.
std::string g_folderCreationReport;

bool NameLess(const fs::path& a, const fs::path& b)
{
    // Compares the Unicode forms ignoring case, then orders names that are equal that way by their
    // bytes. E.g. "A.txt" comes before "a.txt", so the order is total.
    const int folded = PathToQString(a).compare(PathToQString(b), Qt::CaseInsensitive);
    return folded != 0 ? folded < 0 : a.native() < b.native();
}

// Identifies a folder by device and inode; valid is false when stat failed, so a missing folder
// matches nothing.
struct FileId {
    dev_t device = 0;
    ino_t inode = 0;
    bool valid = false;
};

FileId IdOf(const fs::path& path)
{
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0)
        return {};
    return {st.st_dev, st.st_ino, true};
}

double LocalDateTime(const struct statx_timestamp& t)
{
    const std::time_t seconds = static_cast<std::time_t>(t.tv_sec);
    std::tm local{};
    // A time localtime_r cannot convert gives 0. tm_sec can be 60 on a leap second and is capped
    // at 59; nanoseconds are truncated, e.g. 999,999,999 ns gives 999 ms.
    if (::localtime_r(&seconds, &local) == nullptr)
        return 0;
    // Whole milliseconds, so the texts never round up into the next second.
    return EncodeDate(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday) +
           EncodeTime(local.tm_hour, local.tm_min, std::min(local.tm_sec, 59), static_cast<int>(t.tv_nsec / 1000000));
}

}  // namespace

void SortEntriesByName(std::vector<FoundEntry>& entries)
{
    std::sort(entries.begin(), entries.end(),
              [](const FoundEntry& a, const FoundEntry& b) { return NameLess(a.name, b.name); });
}

int TreeWalk::Run(const fs::path& folder, const fs::path& relative, int depth) const
{
    int status = 0;
    // The directory bit is removed so folders are not matched by the pattern here; they come in
    // the second pass.
    std::vector<FoundEntry> files = SearchFolder(folder, pattern, attributes & ~kAttrDirectory);
    SortEntriesByName(files);
    for (const FoundEntry& file : files) {
        // A failing file marks this folder with 2 once, however many files fail in it, and the
        // remaining files are still processed.
        if ((file.attributes & kAttrDirectory) == 0 && !onFile(file, relative))
            status = 2;
        PumpMessages();
    }
    if (!recursive)
        return status;
    // Every subfolder is listed with "*", independent of the file pattern.
    std::vector<FoundEntry> subs = SearchFolder(folder, "*", kAttrDirectory);
    SortEntriesByName(subs);
    // Looked up on each call; an empty skipFolder skips nothing.
    const FileId skip = skipFolder.empty() ? FileId{} : IdOf(skipFolder);
    for (const FoundEntry& sub : subs) {
        struct stat st {};
        // Links to folders are not followed, other file systems (/proc, mounts) not entered.
        if (::lstat(sub.path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_dev != device)
            continue;
        if (skip.valid && st.st_dev == skip.device && st.st_ino == skip.inode)
            continue;
        // Past kMaxScanDepth a subfolder is not entered and counts as a failure of 2.
        if (depth >= kMaxScanDepth) {
            status += 2;
            continue;
        }
        // Failures add up: a folder with a failing file and one failing subfolder gives 2 + 2 = 4.
        status += Run(sub.path, relative / sub.name, depth + 1);
    }
    return status;
}

std::optional<PathList> FindFilesRecursive(const fs::path& folder, const fs::path& nameMask, unsigned attributes)
{
    // Folders cannot be asked for; this case returns no list at all, unlike an empty result.
    if ((attributes & kAttrDirectory) != 0)
        return std::nullopt;
    PathList names;
    const fs::path startPath = StripTrailingBackslash(folder);
    // An empty folder would mean the whole root.
    if (startPath.empty())
        return names;
    struct stat st {};
    if (::stat(startPath.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
        return names;
    TreeWalk walk;
    walk.pattern = nameMask;
    walk.attributes = attributes;
    walk.recursive = true;
    walk.device = st.st_dev;
    walk.onFile = [&names](const FoundEntry& e, const fs::path& relative) {
        // Names are relative to the start folder, e.g. "sub/x.txt" for a match in its subfolder.
        names.push_back(relative / e.name);
        return true;
    };
    (void)walk.Run(startPath, fs::path(), 0);
    return names;
}

const std::string& FolderCreationReport() { return g_folderCreationReport; }

bool ForceDirectoriesReport(const fs::path& path, bool* attempted)
{
    g_folderCreationReport.clear();
    if (attempted)
        *attempted = false;
    // A path of blanks only would be a folder in whatever folder is current.
    if (TrimBoth(path.native()).empty()) {
        g_folderCreationReport = Pl("\r\nNie podano nazwy katalogu.");
        return false;
    }
    fs::path current;
    std::vector<fs::path> created;
    fs::path failed;
    // Builds the path one level at a time from its elements; for an absolute path the first
    // element is the root, which already exists.
    for (const fs::path& level : path) {
        // A trailing separator gives an empty last level.
        if (level.empty())
            continue;
        current /= level;
        if (IsDirectory(current))
            continue;
        if (attempted)
            *attempted = true;
        // A level counts as created only if it is a folder afterwards. A mkdir failure, including
        // a file of that name, stops the loop, and the levels made before it stay.
        if (::mkdir(current.c_str(), 0777) == 0 && IsDirectory(current)) {
            created.push_back(current);
        } else {
            failed = current;
            break;
        }
    }
    std::string report;
    for (std::size_t i = 0; i < created.size(); ++i) {
        report += i == 0 ? Pl("Utworzono katalog (-i):\r\n") : std::string("\r\n");
        report += PathToCp1250(created[i]);
    }
    // The list of created folders always ends with a line break; with nothing created and no
    // failure, the report is just that break.
    report += "\r\n";
    if (!failed.empty()) {
        const std::string failedText = PathToCp1250(failed);
        report +=
            Pl("Tworząc katalog\r\n\"") + failedText + Pl("\"\r\nnie zdołano utworzyć katalogu:\r\n") + failedText;
    }
    g_folderCreationReport = report;
    return failed.empty();
}

int ReadFileTimes(const fs::path& name, double& creation, double& lastWrite, double& lastAccess)
{
    const std::vector<FoundEntry> found = SearchMask(name, kAttrAny);
    if (found.empty())
        return ENOENT;
    struct statx sx {};
    // Flags 0 follow symbolic links; the times are those of the first match for the name or mask.
    if (::statx(AT_FDCWD, found.front().path.c_str(), 0, STATX_BASIC_STATS | STATX_BTIME, &sx) != 0)
        return errno;
    // Where the file system gives no birth time, the creation time falls back to the last write.
    creation = LocalDateTime((sx.stx_mask & STATX_BTIME) != 0 ? sx.stx_btime : sx.stx_mtime);
    lastWrite = LocalDateTime(sx.stx_mtime);
    lastAccess = LocalDateTime(sx.stx_atime);
    return 0;
}

std::string FileDateTimeText(const fs::path& name, int* timesError)
{
    if (timesError)
        *timesError = 0;
    // A name that matches no plain file gives empty text with no error set.
    if (SearchMask(name, kAttrArchive).empty())
        return {};
    double creation = 0, lastWrite = 0, lastAccess = 0;
    if (const int error = ReadFileTimes(name, creation, lastWrite, lastAccess); error != 0) {
        if (timesError)
            *timesError = error;
        return {};
    }
    // Only the creation time is shown: its date text followed directly by its time text.
    return DateToYYYYMMDD(creation) + TimeToHHMMSS(creation);
}

}  // namespace utility
