// The file routines of utility/dos_ext.h that need no window: the recursive file search, folder
// creation with its report and file times. Card data and the other layers below the windows
// use these; utility/dos_ext.h adds the copies and the forms that tell the user.
#pragma once

#include "utility/filesearch.h"
#include "utility/paths.h"

#include <sys/types.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace utility {

// Every file matching `nameMask` in `folder` and its sub-folders, as paths relative to the
// folder ("name", "sub/name", ...). Symbolic links to folders are not followed, the walk
// stays on the folder's file system and goes at most kMaxScanDepth levels down. No list at
// all when `attributes` include the directory bit; an empty list for an empty folder.
std::optional<PathList> FindFilesRecursive(const std::filesystem::path& folder, const std::filesystem::path& nameMask,
                                           unsigned attributes);
inline constexpr int kMaxScanDepth = 32;

// Creates every missing level of `path`; true when every level is a folder afterwards.
// FolderCreationReport() then holds the report ("Utworzono katalog (-i):\r\n" + the folders
// created, one a line, then "\r\n", then for a failure "Tworząc katalog\r\n\"<level>\"\r\n"
// "nie zdołano utworzyć katalogu:\r\n<level>"). `attempted`, when given, tells whether any
// level had to be created. A path that is empty or all blanks is refused (false).
bool ForceDirectoriesReport(const std::filesystem::path& path, bool* attempted = nullptr);
// The report of the last ForceDirectoriesReport call.
const std::string& FolderCreationReport();

// The creation (birth time where the file system keeps it, else the modification time),
// last-write and last-access times of the first entry found for `name` (mask attributes
// 0x3F), as local day-number date-times. 0, or the system's error number (outputs unchanged).
int ReadFileTimes(const std::filesystem::path& name, double& creation, double& lastWrite, double& lastAccess);
// "YYYYMMDDhhmmss" of the file's local creation time; empty when no plain file of that name,
// and when its times cannot be read (`timesError`, when given, then gets the error number;
// else it is set to 0).
std::string FileDateTimeText(const std::filesystem::path& name, int* timesError = nullptr);

// Sorts entries by name, letter case ignored (ties by the bytes of the name).
void SortEntriesByName(std::vector<FoundEntry>& entries);

// A walk over a folder and, when recursive, its real sub-folders on the same file system.
// `onFile` gets each matching plain file with its folder relative to the start ("" or
// "sub/...") and returns false for a failure. The window system handles pending events
// after every file.
struct TreeWalk {
    std::filesystem::path pattern;
    unsigned attributes = kAttrArchive;
    bool recursive = false;
    dev_t device = 0;
    std::filesystem::path skipFolder;  // never walked into (a copy's destination may appear during the walk)
    std::function<bool(const FoundEntry&, const std::filesystem::path&)> onFile;

    // 0 when every file succeeded, 2 for this folder's failures plus its sub-folders' results.
    int Run(const std::filesystem::path& folder, const std::filesystem::path& relative, int depth) const;
};

}  // namespace utility
