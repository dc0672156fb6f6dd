/*
 * Tests DownloadToFile against a local HTTP server, checking that the target file is replaced only
 * when a complete answer arrives. The fixture owns a temporary folder and the server. Each case
 * writes an old file, serves or holds an answer, and starts the download. It then pumps the event
 * loop until the completion callback has stored its result. Afterwards it checks the reported
 * outcome, the file's bytes and that the folder holds nothing but the target. The cases cover
 * status codes, the byte limit, an unreachable site, an unwritable folder and an aborted download.
 */
#include "app/url_download.h"

#include "tests/app/local_http_server.h"
#include "tests/app/main_window_fixture.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <optional>

using namespace app;

namespace {

class UrlDownload : public ::testing::Test {
protected:
    // Every test in this fixture writes to and reads from this one path inside its own temporary
    // folder.
    std::filesystem::path Target() const { return std::filesystem::path(dir_.path().toStdString()) / "plik.bin"; }

    void WriteTarget(const QByteArray& bytes) const
    {
        QFile file(QString::fromStdString(Target().string()));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    QByteArray ReadTarget() const
    {
        QFile file(QString::fromStdString(Target().string()));
        // The "<missing>" marker keeps a missing file apart from an empty one, since the
        // empty-answer case expects an empty file.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }

    // Runs one download to the end; the outcome `done` reported.
    std::optional<bool> Fetch(const QUrl& url, qint64 maxBytes)
    {
        std::optional<bool> outcome;
        QNetworkAccessManager manager;
        // The manager is local to this method, so the download has to finish before Fetch returns,
        // which the event-loop wait below ensures.
        DownloadToFile(manager, url, Target(), DownloadLimits{maxBytes, 10000}, [&](bool ok) { outcome = ok; });
        // The callback may only run from the event loop, never inside DownloadToFile itself.
        EXPECT_FALSE(outcome.has_value()) << "done ran inside the call";
        EXPECT_TRUE(apptest::ProcessEventsUntil([&] { return outcome.has_value(); }));
        return outcome;
    }

    // Hidden files are listed too, so any leftover temporary file, dot-named or not, makes the
    // list differ from the single target name.
    QStringList Entries() const { return QDir(dir_.path()).entryList(QDir::Files | QDir::Hidden); }

    QTemporaryDir dir_;
    apptest::LocalHttpServer server_;
};

TEST_F(UrlDownload, ReplacesTheFileOnlyWithACompleteAnswer)
{
    const QByteArray big(100'000, 'x');
    struct Case {
        const char* what;
        int status;
        QByteArray body;
        qint64 max;
        bool ok;
    };
    // The limit is inclusive: a 5-byte body with a limit of 5 succeeds, while 6 bytes fail. A 204
    // answer fails even though an empty 200 answer succeeds.
    const Case cases[] = {
        {"ok", 200, "nowa tresc", 1000, true},       {"exactly the limit", 200, "12345", 5, true},
        {"empty answer", 200, "", 10, true},         {"large answer", 200, big, 100'000, true},
        {"over the limit", 200, "123456", 5, false}, {"large answer over the limit", 200, big, 99'999, false},
        {"not found", 404, "nie ma", 1000, false},   {"server error", 500, "blad", 1000, false},
        {"no content", 204, "", 1000, false},
    };
    for (const Case& c : cases) {
        // The old contents are rewritten on every pass, so a failing case can be checked to leave
        // them untouched.
        WriteTarget("stara tresc");
        server_.Serve(QStringLiteral("/plik"), c.body, c.status);
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Fetch(server_.Site().resolved(QUrl(QStringLiteral("plik"))), c.max), c.ok);
        EXPECT_EQ(ReadTarget(), c.ok ? c.body : QByteArray("stara tresc"));
        // Neither success nor failure may leave a second file behind in the folder.
        EXPECT_EQ(Entries(), QStringList{QStringLiteral("plik.bin")});
    }
}

TEST_F(UrlDownload, FailsWithoutAServerOrAWritableFolder)
{
    const apptest::DeadSite dead;
    // No file existed before this download, and a failed connection must not create one.
    EXPECT_EQ(Fetch(dead.Site().resolved(QUrl(QStringLiteral("plik"))), 1000), false);
    EXPECT_EQ(ReadTarget(), QByteArray("<missing>"));

    server_.Serve(QStringLiteral("/plik"), "tresc");
    // The folder "brak" is never created, so the target cannot be written even though the server
    // answers.
    const std::filesystem::path missing = std::filesystem::path(dir_.path().toStdString()) / "brak" / "plik.bin";
    std::optional<bool> outcome;
    QNetworkAccessManager manager;
    DownloadToFile(manager, server_.Site().resolved(QUrl(QStringLiteral("plik"))), missing, DownloadLimits{1000, 10000},
                   [&](bool ok) { outcome = ok; });
    ASSERT_TRUE(apptest::ProcessEventsUntil([&] { return outcome.has_value(); }));
    EXPECT_FALSE(*outcome);
    EXPECT_FALSE(std::filesystem::exists(missing));
}

TEST_F(UrlDownload, AnAbortedDownloadNeverReportsAndKeepsTheFile)
{
    WriteTarget("stara tresc");
    // Hold leaves the request unanswered, so the download is still in flight when it is aborted.
    server_.Hold(QStringLiteral("/plik"));
    bool reported = false;
    QNetworkAccessManager manager;
    QNetworkReply* reply = DownloadToFile(manager, server_.Site().resolved(QUrl(QStringLiteral("plik"))), Target(),
                                          DownloadLimits{1000, 10000}, [&](bool) { reported = true; });
    ASSERT_TRUE(apptest::ProcessEventsUntil([&] { return !server_.Requests().isEmpty(); }));
    AbortDownload(reply);
    // This gives any queued completion a chance to run, so a late callback would set reported.
    QCoreApplication::processEvents();
    EXPECT_FALSE(reported);
    EXPECT_EQ(ReadTarget(), QByteArray("stara tresc"));
    EXPECT_EQ(Entries(), QStringList{QStringLiteral("plik.bin")});
}

}  // namespace
