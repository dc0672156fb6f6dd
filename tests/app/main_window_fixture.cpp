/*
 * Gives each main window test a fresh environment: a temporary executable folder and data home
 * with non-ASCII names, and an empty settings file. It also provides helpers to read and write
 * program settings, and captures URLs so that link openings go to the recorder's "open" slot.
 * SetUp and TearDown belong together: TearDown restores the executable folder and XDG_DATA_HOME.
 */
#include "tests/app/main_window_fixture.h"

#include "utility/paths.h"
#include "utility/programfolder.h"
#include "utility/registry.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QSettings>
#include <QStandardPaths>

namespace apptest {

UrlRecorder::UrlRecorder()
{
    // Every URL of these schemes goes to this object's "open" slot; the destructor removes the
    // same four handlers.
    for (const char* scheme : {"http", "https", "file", "mailto"})
        QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), this, "open");
}

UrlRecorder::~UrlRecorder()
{
    for (const char* scheme : {"http", "https", "file", "mailto"})
        QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
}

void MainWindowTest::SetUp()
{
    ASSERT_TRUE(dir_.isValid());
    // A writable executable's folder: the data still goes to the user's data folder.
    executable_ = utility::PathFromQString(dir_.path() + QString::fromUtf8("/Program ł"));
    ASSERT_TRUE(QDir().mkpath(utility::PathToQString(executable_)));
    utility::SetExecutableFolderForTesting(executable_);
    // Saved so that TearDown can put back the caller's value, even if that value is empty.
    oldDataHome_ = qgetenv("XDG_DATA_HOME");
    // QStandardPaths takes the user's data location from XDG_DATA_HOME, so the program's data
    // lands inside the temporary folder.
    qputenv("XDG_DATA_HOME", (dir_.path() + QString::fromUtf8("/dane ł")).toUtf8());
    // Where the program will put it; made by the program itself.
    folder_ =
        utility::PathFromQString(QDir::cleanPath(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)));
    // The data folder must lie inside the temporary folder, so a test never touches the real data.
    // It must not exist yet, because the program is expected to create it.
    ASSERT_TRUE(folder_.native().starts_with(dir_.path().toStdString()));
    ASSERT_FALSE(std::filesystem::exists(folder_));
    // Several tests may share one process and its settings file: start each from nothing.
    QSettings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Morvane"), QStringLiteral("Trivandel"))
        .clear();
}

void MainWindowTest::TearDown()
{
    utility::SetExecutableFolderForTesting({});
    qputenv("XDG_DATA_HOME", oldDataHome_);
}

std::string MainWindowTest::Setting(const char* name)
{
    return utility::RegReadString(utility::RegistryRoot::CurrentUser, utility::kProgramRegistryKey, name, false);
}

std::filesystem::path MainWindowTest::SettingPath(const char* name)
{
    return utility::RegReadPath(utility::RegistryRoot::CurrentUser, utility::kProgramRegistryKey, name, false);
}

void MainWindowTest::SetSetting(const char* name, const std::string& value)
{
    // As a googletest ASSERT in a void helper, a failure returns from this helper only; the
    // calling test goes on.
    ASSERT_TRUE(
        utility::RegWriteString(utility::RegistryRoot::CurrentUser, utility::kProgramRegistryKey, name, true, value));
}

void MainWindowTest::SetSettingPath(const char* name, const std::filesystem::path& value)
{
    ASSERT_TRUE(
        utility::RegWritePath(utility::RegistryRoot::CurrentUser, utility::kProgramRegistryKey, name, true, value));
}

// Creates the parent folders and an empty file at `path`; opening for writing empties a file that
// is already there.
void WriteBlocker(const std::filesystem::path& path)
{
    std::filesystem::create_directories(path.parent_path());
    QFile blocker(utility::PathToQString(path));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
}

bool ProcessEventsUntil(const std::function<bool()>& done)
{
    // The wait is limited to 10 seconds, and each round processes events for up to 20 ms. True is
    // returned as soon as `done` holds, which may be before any event is processed; false is
    // returned on timeout.
    QDeadlineTimer limit(10'000);
    while (!done()) {
        if (limit.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

}  // namespace apptest
