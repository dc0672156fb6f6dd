/*
 * Tests the registry emulation, which keeps keys as INI files under the Qt user configuration
 * folder. It also tests the clipboard helpers and the path forms of the registry calls. Before
 * each test, the Registry fixture points QSettings' user INI location at a fresh temporary folder,
 * and afterwards it points it back. Every write therefore lands in that test's own store, which
 * the checks inspect as a file, either read through QSettings or filled with raw INI text to
 * supply values of other types. The clipboard tests run without the fixture and use the
 * application's clipboard directly.
 */
#include "utility/win_ext.h"

#include "utility/cp1250.h"
#include "utility/registry.h"

#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace utility;

namespace {

// Every test works in the current-user root; no other root is exercised here.
constexpr auto kUser = RegistryRoot::CurrentUser;

// Each test gets an empty user config folder of its own.
class Registry : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        // The redirect only affects QSettings objects created afterwards, so it runs before any
        // registry call in the test body.
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, dir_.path());
    }
    void TearDown() override
    {
        // Restores the user scope from XDG_CONFIG_HOME before the temporary folder is deleted with
        // the fixture, so later code does not write into a removed path.
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, qEnvironmentVariable("XDG_CONFIG_HOME"));
    }
    // Where the program key's values are expected: the organisation folder and an INI file named
    // after the application, inside the redirected folder.
    QString StoreFile() const { return dir_.path() + QStringLiteral("/Morvane/Trivandel.ini"); }
    // A failed ASSERT here only leaves this helper; the calling test goes on unless it checks for
    // fatal failures.
    void WriteStoreFile(const QByteArray& content) const
    {
        ASSERT_TRUE(QDir(dir_.path()).mkpath(QStringLiteral("Morvane")));
        QFile f(StoreFile());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_EQ(f.write(content), content.size());
    }
    QTemporaryDir dir_;
};

}  // namespace

TEST_F(Registry, StringsRoundTrip)
{
    const std::string key(kProgramRegistryKey);
    // Each value carries something the INI format treats specially: a comma that would make a
    // list, the byte-array prefix, empty text, outer blanks, '=' and ';', backslashes, quotes, a
    // number-like text, and code page 1250 letters.
    const std::string values[] = {
        Pl("/home/łukasz/Pliki_ZOLT/"),
        "a, b",
        "@ByteArray(x)",
        "",
        " lead and trail ",
        "x=y;z",
        "C:\\DDD\\",
        "\"quoted\"",
        "1",
    };
    for (const auto& value : values) {
        // Written with key creation allowed, since the first write finds no store yet.
        ASSERT_TRUE(RegWriteString(kUser, key, "katDDD", true, value)) << value;
        EXPECT_EQ(RegReadString(kUser, key, "katDDD", false), value);
    }
    EXPECT_EQ(QFileInfo(StoreFile()).isFile(), true);
}

TEST_F(Registry, MissingKeyIsEmptyAndNotCreated)
{
    // Reading must not create the store file or its organisation folder as a side effect.
    EXPECT_EQ(RegReadString(kUser, std::string(kProgramRegistryKey), "katDDD", false), "");
    EXPECT_FALSE(QFileInfo::exists(StoreFile()));
    EXPECT_FALSE(QFileInfo::exists(dir_.path() + QStringLiteral("/Morvane")));
}

TEST_F(Registry, WriteCreatesKeyOnlyWhenAllowed)
{
    const std::string key(kProgramRegistryKey);
    EXPECT_FALSE(RegWriteString(kUser, key, "katZOLT", false, "z"));
    EXPECT_FALSE(QFileInfo::exists(StoreFile()));
    EXPECT_TRUE(RegWriteString(kUser, key, "katZOLT", true, "z"));
    EXPECT_EQ(RegReadString(kUser, key, "katZOLT", false), "z");
    // The key exists now: writing without creation is allowed.
    EXPECT_TRUE(RegWriteString(kUser, key, "katKTExe", false, "/opt/k/"));
    EXPECT_EQ(RegReadString(kUser, key, "katKTExe", false), "/opt/k/");

    // A sub key is its own key.
    const std::string sub = key + "Sub\\";
    // The parent key's existence does not make a sub key exist, so the write without creation
    // fails first.
    EXPECT_FALSE(RegWriteString(kUser, sub, "v", false, "1"));
    EXPECT_TRUE(RegWriteString(kUser, sub, "v", true, "1"));
    // Reading the raw file shows that a sub key becomes an INI group in the same file as its
    // parent: "Sub/v".
    QSettings raw(StoreFile(), QSettings::IniFormat);
    EXPECT_EQ(raw.value(QStringLiteral("Sub/v")).toString(), QStringLiteral("1"));
    EXPECT_EQ(raw.value(QStringLiteral("katZOLT")).toString(), QStringLiteral("z"));
}

TEST_F(Registry, KeyPathForms)
{
    ASSERT_TRUE(RegWriteString(kUser, "Software\\Morvane\\Trivandel\\", "katDDD", true, "d"));
    // An optional trailing separator, a lower-case first part, forward slashes, and leading or
    // doubled backslashes all name the same key.
    const char* same[] = {"Software\\Morvane\\Trivandel", "software/Morvane/Trivandel/",
                          "\\Software\\\\Morvane\\Trivandel\\"};
    for (const char* key : same)
        EXPECT_EQ(RegReadString(kUser, key, "katDDD", false), "d") << key;

    // Empty or too-short key paths and a root other than Software are rejected for both reading
    // and writing, even with creation allowed.
    const char* never[] = {"", "Software", "Software\\Morvane", "Hardware\\Morvane\\Trivandel\\"};
    for (const char* key : never) {
        EXPECT_EQ(RegReadString(kUser, key, "katDDD", true), "") << key;
        EXPECT_FALSE(RegWriteString(kUser, key, "katDDD", true, "x")) << key;
    }
    // A value name that is empty or holds either separator is refused in both directions.
    for (const char* name : {"", "a\\b", "a/b"}) {
        EXPECT_EQ(RegReadString(kUser, std::string(kProgramRegistryKey), name, true), "") << name;
        EXPECT_FALSE(RegWriteString(kUser, std::string(kProgramRegistryKey), name, true, "x")) << name;
    }
}

TEST_F(Registry, ValueOfAnotherTypeReadsAsEmpty)
{
    // QSettings parses the first three as a list, a byte array and a serialized variant; only the
    // last line is a plain string.
    WriteStoreFile("[General]\nkatDDD=a, b\nkatZOLT=@ByteArray(xyz)\nkatN=@Variant(AAAAAgAAAAE=)\nkatKTExe=/opt/k\n");
    const std::string key(kProgramRegistryKey);
    for (const char* name : {"katDDD", "katZOLT", "katN"})
        EXPECT_EQ(RegReadString(kUser, key, name, false), "") << name;
    EXPECT_EQ(RegReadString(kUser, key, "katKTExe", false), "/opt/k");
}

TEST_F(Registry, WriteThatCannotReachTheDiskFails)
{
    // A regular file where the organisation's folder belongs: the store cannot be saved
    // (chmod would not stop root).
    QFile blocker(dir_.path() + QStringLiteral("/Morvane"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // With the organisation folder blocked by a file, the store cannot be saved, and the write
    // must report that instead of succeeding in memory only.
    EXPECT_FALSE(RegWriteString(kUser, std::string(kProgramRegistryKey), "katDDD", true, "d"));
}

TEST(Clipboard, SetTextReplacesClipboard)
{
    QClipboard* clipboard = QGuiApplication::clipboard();
    ASSERT_NE(clipboard, nullptr);
    const std::string title = Pl("Żółć Łukasz 2024-01-01 - 2024-02-01");
    SetClipboardText(title);
    // The text is given in code page 1250, so the clipboard must hold its decoded Unicode form.
    EXPECT_EQ(clipboard->text(), Cp1250ToQString(title));
    SetClipboardText("");
    EXPECT_EQ(clipboard->text(), QString());
}

TEST(Clipboard, ClearOnlyOurOwnText)
{
    QClipboard* clipboard = QGuiApplication::clipboard();
    ASSERT_NE(clipboard, nullptr);
    SetClipboardText("ours");
    EXPECT_TRUE(ClearClipboardTextIfOurs());
    EXPECT_EQ(clipboard->text(), QString());

    SetClipboardText("ours");
    // Text set by someone else between the two calls must survive: only our own text is cleared.
    clipboard->setText(QStringLiteral("copied by the user"));
    EXPECT_FALSE(ClearClipboardTextIfOurs());
    EXPECT_EQ(clipboard->text(), QStringLiteral("copied by the user"));
}

TEST_F(Registry, PathsKeepEveryCharacterAndLoseOuterBlanks)
{
    const std::string key(kProgramRegistryKey);
    struct Case {
        const char* written;
        const char* read;
    };
    // Each case pairs the path written with the path expected back. Every character survives,
    // including backslash, '=' and ';', while leading and trailing blanks and tabs are dropped; an
    // empty path round-trips as empty.
    const Case cases[] = {
        {"/home/søren/Ж dane/DDD/", "/home/søren/Ж dane/DDD/"},
        {"/home/łukasz/Pliki_ZOLT", "/home/łukasz/Pliki_ZOLT"},
        {"/a\\b/c=d;e", "/a\\b/c=d;e"},
        {"  /mnt/DDD \t", "/mnt/DDD"},
        {"", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.written);
        ASSERT_TRUE(RegWritePath(kUser, key, "katDDD", true, std::filesystem::path(c.written)));
        // Compared as native bytes, so no code page conversion can hide a change.
        EXPECT_EQ(RegReadPath(kUser, key, "katDDD", false).native(), c.read);
    }
    // The settings file holds the text itself, readable and editable by hand.
    ASSERT_TRUE(RegWritePath(kUser, key, "katZOLT", true, std::filesystem::path("/home/søren/Ж")));
    QSettings store(StoreFile(), QSettings::IniFormat);
    EXPECT_EQ(store.value(QStringLiteral("katZOLT")).toString(), QString::fromUtf8("/home/søren/Ж"));
    // A value that is no string reads as no path.
    WriteStoreFile("[General]\nkatDDD=@ByteArray(x)\n");
    EXPECT_TRUE(RegReadPath(kUser, key, "katDDD", false).empty());
}
