/*
 * Tests the DOS-style file routines of utility/dos_ext on a POSIX file system: path normalizing,
 * splitting off extensions, case-insensitive '*'/'?' masks, attribute-filtered search and
 * deletion, recursive search, folder creation with a report text, and file times. The Search
 * fixture fills a TempFolder with one entry of each kind an attribute can tell apart, and the
 * attribute tests check against it. Recursive, Folders and FileTimes use a bare TempFolder.
 * MessageRecorder catches the notices and errors the routines raise, and ScopedTimeZone swaps TZ
 * so times are checked in several zones.
 */
#include "utility/dos_ext.h"

#include "tests/support/file_fixture.h"
#include "tests/support/message_recorder.h"
#include "utility/cp1250.h"
#include "utility/datetime.h"
#include "utility/fmxutils.h"

#include <QDateTime>
#include <QFileInfo>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

using namespace utility;
using namespace testsupport;
using testsupport::MessageRecorder;

TEST(DosExt, NormalizePath)
{
    // Blanks and "\" are characters of a name here: only trailing separators change.
    struct Case {
        const char* path;
        bool add;
        const char* expected;
    };
    // With add=true exactly one trailing '/' is left, and with add=false all are removed, yet a
    // lone '/' stays '/' either way; an empty path gains '/' only when asked. '\' is no separator,
    // so "a\b\" gains a '/' after it, and "/a//" with add collapses to "/a/".
    const Case cases[] = {
        {"/a/b/", true, "/a/b/"},
        {"/a/b/", false, "/a/b"},
        {"", true, "/"},
        {"", false, ""},
        {"/", false, "/"},
        {"/", true, "/"},
        {"a\\b\\", true, "a\\b\\/"},
        {"/a//", true, "/a/"},
        {"/a", true, "/a/"},
        {" /a b/c ", false, " /a b/c "},
        {"/a b /", false, "/a b "},
        {"/d\xC3\xB8/\xD0\x96/", false, "/d\xC3\xB8/\xD0\x96"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(NormalizePath(c.path, c.add).native(), c.expected) << '"' << c.path << "\" add " << c.add;
    EXPECT_EQ(StripTrailingBackslash("/x/y///").native(), "/x/y");
}

TEST(DosExt, FileNameWithoutExt)
{
    struct Case {
        const char* path;
        const char* expected;
    };
    // Only the last dot of the last component starts an extension: "ab.c.DDD" keeps "ab.c", the
    // dot in the folder "/d.x" is ignored, and a bare trailing dot is dropped.
    const Case cases[] = {
        {"/d/ab.DDD", "ab"}, {"/d/ab", "ab"}, {"ab.c.DDD", "ab.c"}, {"/d.x/ab", "ab"}, {"ab.", "ab"}, {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FileNameWithoutExt(c.path).native(), c.expected) << c.path;
}

TEST(DosExt, MaskMatching)
{
    struct Case {
        const char* pattern;
        const char* name;
        bool expected;
    };
    // '*' takes any run, empty included, and '?' exactly one character, so "a?c" misses "ac" while
    // "a**b" matches "ab". The match is anchored at both ends: "*a*b" fails on "xaxbx". "*.*" also
    // takes names with no dot, an empty pattern matches nothing, and letter case never counts.
    const Case cases[] = {
        {"*.DDD", "x.ddd", true}, {"*.DDD", "x.dddx", false},   {"*.DDD", "x.DD", false}, {"*.*", "noext", true},
        {"*.*", ".h", true},      {"*", "a.b.c", true},         {"?b*", "ab.c", true},    {"a?c", "ac", false},
        {"*a*b", "xaxb", true},   {"*a*b", "xaxbx", false},     {"*x", "abc", false},     {"", "a", false},
        {"ABC", "abc", true},     {"a*b*c*d", "aXbYcZd", true}, {"a**b", "ab", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MaskMatchesName(c.pattern, c.name), c.expected) << c.pattern << " / " << c.name;
    // Letters beyond ASCII fold as well, also those code page 1250 lacks.
    EXPECT_TRUE(MaskMatchesName("ŁÓDŹ*.DDD", "łódź_1.ddd"));
    EXPECT_TRUE(MaskMatchesName("SØREN Ж*", "søren ж.ddd"));
    // Folding changes case only; it does not strip the stroke from "Ł".
    EXPECT_FALSE(MaskMatchesName("Ł*", "L1"));
}

class Search : public TempFolder {
protected:
    void SetUp() override
    {
        TempFolder::SetUp();
        WriteFile(Root() / "a.DDD", "a");
        // ro.ddd is made read-only by its mode right after; it must still count as an archive
        // file.
        WriteFile(Root() / "ro.ddd", "r");
        ::chmod((Root() / "ro.ddd").c_str(), 0444);
        // The leading dot makes it hidden.
        WriteFile(Root() / ".h.DDD", "h");
        WriteFile(Root() / "other.txt", "o");
        fs::create_directory(Root() / "sub.DDD");
        // A FIFO matches "*.DDD" by name but is neither a plain file nor a folder, so no attribute
        // set lists it.
        ASSERT_EQ(::mkfifo((Root() / "pipe.DDD").c_str(), 0666), 0);
    }
    fs::path Mask(const char* pattern) const { return Root() / pattern; }
};

TEST_F(Search, AttributeMasks)
{
    struct Case {
        unsigned attributes;
        std::vector<std::string> expected;
    };
    // Plain visible files match kAttrArchive and also 0; kAttrDirectory adds the folder,
    // kAttrHidden adds the dot file, and kAttrAny adds both. The lowercase mask "*.ddd" still
    // finds "a.DDD", and the lists are in byte order, so ".h.DDD" comes first.
    const Case cases[] = {
        {kAttrArchive, {"a.DDD", "ro.ddd"}},
        {kAttrDirectory, {"a.DDD", "ro.ddd", "sub.DDD"}},
        {kAttrHidden, {".h.DDD", "a.DDD", "ro.ddd"}},
        {kAttrAny, {".h.DDD", "a.DDD", "ro.ddd", "sub.DDD"}},
        {0, {"a.DDD", "ro.ddd"}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Texts(FindFilesToList(Mask("*.ddd"), c.attributes, true)), c.expected) << c.attributes;
        // Counting with the uppercase mask must agree with the listing's length for every
        // attribute set.
        EXPECT_EQ(CountMatchingFiles(Mask("*.DDD"), c.attributes), static_cast<int>(c.expected.size())) << c.attributes;
    }
    // With sorting off the order is not fixed, hence the sort; "*.*" also brings in other.txt.
    StringList unsorted = Texts(FindFilesToList(Mask("*.*"), kAttrArchive, false));
    std::sort(unsorted.begin(), unsorted.end());
    EXPECT_EQ(unsorted, (StringList{"a.DDD", "other.txt", "ro.ddd"}));
}

TEST_F(Search, ExistenceByNameAndMask)
{
    EXPECT_TRUE(FileExistsAttr(Mask("a.DDD"), kAttrArchive));
    EXPECT_TRUE(FileExistsAttr(Mask("A.ddd"), kAttrArchive));  // letter case ignored
    EXPECT_FALSE(FileExistsAttr(Mask("sub.DDD"), kAttrArchive));
    EXPECT_TRUE(FileExistsAttr(Mask("sub.DDD"), kAttrDirectory));
    EXPECT_FALSE(FileExistsAttr(Mask(".h.DDD"), kAttrArchive));
    EXPECT_FALSE(FileExistsAttr(Mask("pipe.DDD"), kAttrAny));
    // A folder that isn't there gives false, not an error.
    EXPECT_FALSE(FileExistsAttr(Root() / "missing" / "*.*", kAttrAny));
    // Without a trailing separator the last component is a mask naming Root() itself, a folder, so
    // there is one match; with "/" the last component is empty and matches nothing.
    EXPECT_EQ(CountMatchingFiles(Root(), kAttrDirectory), 1);
    EXPECT_EQ(CountMatchingFiles(Text(Root()) + "/", kAttrDirectory), 0);
}

TEST_F(Search, FileHasAttributes)
{
    struct Case {
        const char* name;
        unsigned attributes;
        bool expected;
    };
    // Every bit asked for must be present: ro.ddd has both read-only and archive, while a.DDD
    // lacks read-only. A missing path meets an empty set but not kAttrArchive, and the pipe meets
    // no set.
    const Case cases[] = {
        {"a.DDD", kAttrArchive, true},
        {"a.DDD", kAttrReadOnly, false},
        {"ro.ddd", kAttrReadOnly | kAttrArchive, true},
        {"sub.DDD", kAttrDirectory, true},
        {"sub.DDD", kAttrArchive, false},
        {".h.DDD", kAttrHidden, true},
        {"missing", 0, true},
        {"missing", kAttrArchive, false},
        {"pipe.DDD", kAttrArchive, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FileHasAttributes(Mask(c.name), c.attributes), c.expected) << c.name << " " << c.attributes;
}

TEST_F(Search, DeleteMatchingFiles)
{
    // Removes a.DDD and the read-only ro.ddd, but not the hidden file, the folder or the pipe;
    // finding nothing left to delete still counts as success.
    EXPECT_TRUE(DeleteMatchingFiles(Mask("*.ddd")));
    EXPECT_EQ(Entries(Root()), (std::vector<std::string>{".h.DDD", "other.txt", "pipe.DDD", "sub.DDD"}));
    EXPECT_TRUE(DeleteMatchingFiles(Mask("*.ddd")));  // nothing left to match
    // A bare pattern would delete in whatever folder is current.
    EXPECT_FALSE(DeleteMatchingFiles("other.txt"));
    EXPECT_TRUE(fs::exists(Root() / "other.txt"));
}

using Recursive = TempFolder;

TEST_F(Recursive, FindFilesRecursive)
{
    WriteFile(Root() / "a.ddd", "");
    WriteFile(Root() / "s1" / "b.DDD", "");
    WriteFile(Root() / "s1" / "x.txt", "");
    WriteFile(Root() / "s1" / "s2" / "c.DDD", "");
    // A file inside a hidden folder, which the walk must skip.
    WriteFile(Root() / ".hid" / "d.DDD", "");
    // A link to s1 and a link from s1 back to Root(): neither is followed, so s1's files appear
    // once and the walk ends.
    fs::create_directory_symlink(Root() / "s1", Root() / "link");
    fs::create_directory_symlink(Root(), Root() / "s1" / "loop");
    // A chain deeper than the walk goes.
    fs::path deep = Root() / "z";
    // One more level than kMaxScanDepth, with an L file at each; at level n the file sits under n
    // "z/" components. The expected list stops at kMaxScanDepth, so the deepest file is out of
    // reach.
    for (int level = 1; level <= kMaxScanDepth + 1; ++level) {
        WriteFile(deep / (std::string("L") + std::to_string(level) + ".DDD"), "");
        deep /= "z";
    }
    // Results are relative to the given folder and use '/' between components; s1/x.txt is left
    // out by the mask.
    const auto found = FindFilesRecursive(Text(Root()) + "/", "*.DDD", kAttrArchive);
    ASSERT_TRUE(found.has_value());
    const StringList foundTexts = Texts(*found);
    StringList expected = {"a.ddd", "s1/b.DDD", "s1/s2/c.DDD"};
    std::string prefix;
    for (int level = 1; level <= kMaxScanDepth; ++level) {
        prefix += "z/";
        expected.push_back(prefix + "L" + std::to_string(level) + ".DDD");
    }
    EXPECT_EQ(foundTexts, expected);

    // Asking for folders is refused outright, giving no value rather than an empty list.
    EXPECT_FALSE(FindFilesRecursive(Root(), "*.DDD", kAttrDirectory).has_value());
    // An empty or nonexistent root is no failure, just nothing found.
    const auto none = FindFilesRecursive("", "*.DDD", kAttrArchive);
    ASSERT_TRUE(none.has_value());
    EXPECT_TRUE(none->empty());
    const auto missing = FindFilesRecursive(Root() / "nope", "*", kAttrArchive);
    ASSERT_TRUE(missing.has_value());
    EXPECT_TRUE(missing->empty());
}

using Folders = TempFolder;

TEST_F(Folders, ExistingFolderNeedsNothing)
{
    MessageRecorder rec;
    EXPECT_TRUE(ForceDirectoriesWithNotice(Root()));
    // With nothing created, the report is just the line break.
    EXPECT_EQ(FolderCreationReport(), "\r\n");
    EXPECT_TRUE(rec.Messages().empty());
}

TEST_F(Folders, CreatesEveryLevelAndReports)
{
    MessageRecorder rec;
    const std::string x = Text(Root() / "x");
    // Doubled and trailing separators are absorbed; both levels are made and listed in order, each
    // on its own line after the header, and the same report goes out once as a notice.
    EXPECT_TRUE(ForceDirectoriesWithNotice(x + "//y/"));
    EXPECT_TRUE(fs::is_directory(Root() / "x" / "y"));
    const std::string expected = Pl("Utworzono katalog (-i):\r\n") + x + "\r\n" + x + "/y\r\n";
    EXPECT_EQ(FolderCreationReport(), expected);
    ASSERT_EQ(rec.Messages().size(), 1u);
    EXPECT_EQ(rec.Messages()[0].kind, MessageKind::Notice);
    EXPECT_EQ(rec.Messages()[0].text, expected);

    // Silent when not asked; `attempted` tells whether a level was made.
    rec.Clear();
    bool attempted = false;
    // The first call makes z, so attempted is true; the second finds it there and sets it false,
    // and neither call raises a message.
    EXPECT_TRUE(ForceDirectoriesReport(x + "/z", &attempted));
    EXPECT_TRUE(attempted);
    EXPECT_TRUE(ForceDirectoriesReport(x + "/z", &attempted));
    EXPECT_FALSE(attempted);
    EXPECT_TRUE(rec.Messages().empty());
}

TEST_F(Folders, StopsAtTheFirstLevelThatFails)
{
    MessageRecorder rec;
    WriteFile(Root() / "f", "a regular file where a folder should be");
    const std::string f = Text(Root() / "f");
    // y and z are never tried because the first level, f, already exists as a file. The report
    // therefore has an empty created part (its leading line break) and names f twice.
    EXPECT_FALSE(ForceDirectoriesWithNotice(f + "/y/z"));
    EXPECT_EQ(FolderCreationReport(),
              Pl("\r\nTworząc katalog\r\n\"") + f + Pl("\"\r\nnie zdołano utworzyć katalogu:\r\n") + f);
    ASSERT_EQ(rec.Messages().size(), 1u);
    EXPECT_EQ(rec.Messages()[0].text, FolderCreationReport());
    EXPECT_TRUE(fs::is_regular_file(Root() / "f"));

    // Levels made before the failure stay and are reported too.
    const std::string n = Text(Root() / "n");
    // A 300-character component is longer than common Linux file systems allow in one name. mkdir
    // therefore fails at that level after n was made: n is reported as created, the long level as
    // failed, and w is never tried.
    const std::string tooLong = n + "/" + std::string(300, 'q');
    EXPECT_FALSE(ForceDirectoriesReport(tooLong + "/w"));
    EXPECT_EQ(FolderCreationReport(), Pl("Utworzono katalog (-i):\r\n") + n + Pl("\r\nTworząc katalog\r\n\"") +
                                          tooLong + Pl("\"\r\nnie zdołano utworzyć katalogu:\r\n") + tooLong);
    EXPECT_TRUE(fs::is_directory(Root() / "n"));
}

TEST_F(Folders, EmptyPathIsRefused)
{
    MessageRecorder rec;
    // Both an empty and an all-blank path are refused; the report is more than the bare line
    // break, yet no message is raised even with a notice asked for.
    for (const char* path : {"", "   "}) {
        EXPECT_FALSE(ForceDirectoriesWithNotice(path)) << '"' << path << '"';
        EXPECT_NE(FolderCreationReport(), "\r\n");
    }
    EXPECT_TRUE(rec.Messages().empty());
}

using FileTimes = TempFolder;

TEST_F(FileTimes, CreationAndWriteTimes)
{
    MessageRecorder rec;
    const fs::path file = Root() / "t.DDD";
    WriteFile(file, "x");
    const QDateTime written(QDate(2001, 2, 3), QTime(4, 5, 6, 789));
    const qint64 ms = written.toMSecsSinceEpoch();
    // atime and mtime get the same instant; the 789 ms become 789000000 ns in tv_nsec.
    const struct timespec times[2] = {{ms / 1000, (ms % 1000) * 1000000}, {ms / 1000, (ms % 1000) * 1000000}};
    ASSERT_EQ(::utimensat(AT_FDCWD, file.c_str(), times, 0), 0);

    double creation = -1, lastWrite = -1, lastAccess = -1;
    ASSERT_TRUE(GetFileTimes(file, creation, lastWrite, lastAccess));
    // The shown text keeps whole seconds only, in the local zone the QDateTime was built in.
    EXPECT_EQ(DateToYYYYMMDD(lastWrite) + TimeToHHMMSS(lastWrite), "20010203040506");
    EXPECT_EQ(DateToYYYYMMDD(lastAccess) + TimeToHHMMSS(lastAccess), "20010203040506");
    const QDateTime birth = QFileInfo(QString::fromStdString(file.string())).birthTime();
    // Where the file system gives no birth time, the creation text is expected to be the write
    // time.
    const QDateTime expected = birth.isValid() ? birth : written;
    EXPECT_EQ(FileDateTimeText(file), expected.toString(QStringLiteral("yyyyMMddHHmmss")).toStdString());
    EXPECT_TRUE(rec.Messages().empty());
}

namespace {

// TZ set for the scope's lifetime; what was there before comes back at its end.
class ScopedTimeZone {
public:
    // tzset after each change makes localtime_r and the routines under test see the new zone at
    // once.
    explicit ScopedTimeZone(const char* zone)
    {
        if (const char* previous = std::getenv("TZ"))
            previous_ = previous;
        ::setenv("TZ", zone, 1);
        ::tzset();
    }
    ScopedTimeZone(const ScopedTimeZone&) = delete;
    ScopedTimeZone& operator=(const ScopedTimeZone&) = delete;
    ~ScopedTimeZone()
    {
        if (previous_)
            ::setenv("TZ", previous_->c_str(), 1);
        else
            ::unsetenv("TZ");
        ::tzset();
    }

private:
    // Empty when TZ was unset, so the destructor unsets TZ rather than setting it.
    std::optional<std::string> previous_;
};

struct Moment {
    int year, month, day, hour, minute, second, millisecond;
};

// timegm reads the fields as UTC whatever TZ holds; 250 ms becomes tv_nsec 250000000.
struct timespec UtcSpec(const Moment& m)
{
    std::tm utc{};
    utc.tm_year = m.year - 1900;
    utc.tm_mon = m.month - 1;
    utc.tm_mday = m.day;
    utc.tm_hour = m.hour;
    utc.tm_min = m.minute;
    utc.tm_sec = m.second;
    return {::timegm(&utc), m.millisecond * 1'000'000L};
}

double DayNumber(const Moment& m)
{
    // A day number with the time as its fraction; it is compared with EXPECT_EQ, so ReadFileTimes
    // must build its value the same way, to the bit.
    return EncodeDate(m.year, m.month, m.day) + EncodeTime(m.hour, m.minute, m.second, m.millisecond);
}

std::string Shown(double dateTime) { return DateToYYYYMMDD(dateTime) + TimeToHHMMSS(dateTime); }

// The local time now, to the second.
double LocalNow()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    ::localtime_r(&now, &local);
    return EncodeDate(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday) +
           EncodeTime(local.tm_hour, local.tm_min, local.tm_sec);
}

}  // namespace

// Last write and last access are read apart, each as the local time of the zone in force,
// to the millisecond (a 59th second included); the creation time is the file's birth.
TEST_F(FileTimes, EachTimeIsReadInTheLocalZoneToTheMillisecond)
{
    struct Row {
        const char* zone;
        Moment writtenUtc;
        Moment accessedUtc;
        Moment writtenLocal;
        Moment accessedLocal;
    };
    const Row rows[] = {
        {"UTC0",
         {2001, 2, 3, 4, 5, 6, 789},
         {2002, 3, 4, 5, 6, 7, 250},
         {2001, 2, 3, 4, 5, 6, 789},
         {2002, 3, 4, 5, 6, 7, 250}},
        // Central European time, an hour ahead in winter and two in summer (past midnight here).
        {"CET-1CEST,M3.5.0,M10.5.0/3",
         {2001, 2, 3, 3, 5, 6, 789},
         {2021, 7, 15, 22, 59, 59, 500},
         {2001, 2, 3, 4, 5, 6, 789},
         {2021, 7, 16, 0, 59, 59, 500}},
        // Behind UTC: the day before.
        {"EST5EDT,M3.2.0,M11.1.0",
         {2001, 2, 3, 3, 5, 59, 1},
         {2021, 7, 15, 2, 0, 59, 999},
         {2001, 2, 2, 22, 5, 59, 1},
         {2021, 7, 14, 22, 0, 59, 999}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.zone);
        const ScopedTimeZone zone(row.zone);
        const fs::path file = Root() / "times.DDD";
        // Removed first so that each row's file is born anew while that row's zone is in force.
        fs::remove(file);
        // Taken before the file is written and cut to the second, so a creation time within the
        // same second still passes.
        const double before = LocalNow();
        WriteFile(file, "x");
        // utimensat takes access first and modification second; the rows give them different
        // instants so that a swap would show.
        const struct timespec times[2] = {UtcSpec(row.accessedUtc), UtcSpec(row.writtenUtc)};
        ASSERT_EQ(::utimensat(AT_FDCWD, file.c_str(), times, 0), 0);

        double creation = -1, lastWrite = -1, lastAccess = -1;
        ASSERT_EQ(ReadFileTimes(file, creation, lastWrite, lastAccess), 0);
        EXPECT_EQ(lastWrite, DayNumber(row.writtenLocal)) << Shown(lastWrite);
        EXPECT_EQ(lastAccess, DayNumber(row.accessedLocal)) << Shown(lastAccess);
        if (QFileInfo(QString::fromStdString(file.string())).birthTime().isValid()) {
            // Born during this test, in the zone's local time.
            EXPECT_GE(creation, before) << Shown(creation);
            // LocalNow drops the milliseconds, hence the extra second on the upper bound.
            EXPECT_LE(creation, LocalNow() + EncodeTime(0, 0, 1)) << Shown(creation);
        } else {
            // With no birth time, creation falls back to the write time.
            EXPECT_EQ(creation, lastWrite);
        }
        EXPECT_EQ(FileDateTimeText(file), Shown(creation));
    }
}

// Only a plain file has a creation text; the times of a folder can still be read.
TEST_F(FileTimes, AFolderHasNoCreationText)
{
    const fs::path folder = Root() / "DDD";
    fs::create_directory(folder);
    int timesError = -1;
    // A folder gets an empty creation text while timesError stays 0, because reading its times
    // worked.
    EXPECT_EQ(FileDateTimeText(folder, &timesError), "");
    EXPECT_EQ(timesError, 0);
    double creation = -1, lastWrite = -1, lastAccess = -1;
    EXPECT_EQ(ReadFileTimes(folder, creation, lastWrite, lastAccess), 0);
    EXPECT_GT(lastWrite, 0);
}

TEST_F(FileTimes, MissingFile)
{
    MessageRecorder rec;
    int timesError = -1;
    EXPECT_EQ(FileDateTimeText(Root() / "none.DDD", &timesError), "");
    EXPECT_EQ(timesError, 0);  // no file is not a failure to read its times
    EXPECT_TRUE(rec.Messages().empty());
    double a = 1, b = 2, c = 3;
    // ReadFileTimes returns the errno value and stays silent. GetFileTimes returns false, leaves
    // all three outputs as they were and raises one error message.
    EXPECT_EQ(ReadFileTimes(Root() / "none.DDD", a, b, c), ENOENT);
    EXPECT_TRUE(rec.Messages().empty());
    EXPECT_FALSE(GetFileTimes(Root() / "none.DDD", a, b, c));
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 2);
    EXPECT_EQ(c, 3);
    ASSERT_EQ(rec.TextsOf(MessageKind::Error).size(), 1u);
    EXPECT_EQ(rec.TextsOf(MessageKind::Error)[0].rfind(Pl("Błąd określania czasów plików\r\n"), 0), 0u);
}

// Folders and files whose names code page 1250 cannot hold, through every routine that takes
// a path: found, counted, created, copied and timed under their own names.
TEST_F(Recursive, NamesOfAnyAlphabet)
{
    MessageRecorder rec;
    const fs::path device = Root() / "Søren Ж";
    WriteFile(device / "ø.DDD", "a");
    WriteFile(device / "Жук" / "b.DDD", "b");
    const auto found = FindFilesRecursive(device, "*.DDD", kAttrArchive);
    ASSERT_TRUE(found.has_value());
    EXPECT_EQ(Texts(*found), (StringList{"ø.DDD", "Жук/b.DDD"}));
    // Case folding reaches beyond ASCII: "Ø.ddd" finds "ø.DDD".
    EXPECT_TRUE(FileExistsAttr(device / "Ø.ddd", kAttrArchive));
    EXPECT_EQ(CountMatchingFiles(device / "*", kAttrDirectory), 2);
    EXPECT_NE(FileDateTimeText(device / "ø.DDD"), "");

    const fs::path ddd = Root() / "dane ø" / "Ж";
    EXPECT_TRUE(ForceDirectoriesReport(ddd));
    EXPECT_EQ(FolderCreationReport(), Pl("Utworzono katalog (-i):\r\n") + PathToCp1250(Root() / "dane ø") + "\r\n" +
                                          PathToCp1250(ddd) + "\r\n");
    int count = 0;
    // With these flags both files move into ddd: b.DDD from the subfolder lands directly in ddd,
    // count reports two, and the source ø.DDD is gone.
    EXPECT_EQ(CopyTree(device / "*.DDD", ddd, count, true, true), 0);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(Entries(ddd), (std::vector<std::string>{"b.DDD", "ø.DDD"}));
    EXPECT_EQ(ReadFile(ddd / "ø.DDD"), "a");
    EXPECT_FALSE(fs::exists(device / "ø.DDD"));
    EXPECT_TRUE(rec.Messages().empty());
}
