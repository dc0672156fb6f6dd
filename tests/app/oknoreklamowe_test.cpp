/*
 * Checks the sponsor window Tf_oknoReklamowe against a local HTTP server or a dead site. Once
 * shown, the window fetches /reklama/obr.inf. The first line of that file names a picture and the
 * second gives a link. The window then fetches the picture and saves both files in the program
 * folder. Each test sets up the server and the local copies, runs the window until IsFinished,
 * then checks four things: whether the picture with its panel or the fixed text shows, which link
 * a click on Image1 hands to shell_, which files were left, and that the hourglass is gone.
 */
#include "app/oknoreklamowe.h"

#include "app/maker.h"
#include "app/tc_glow.h"
#include "tests/app/local_http_server.h"
#include "tests/app/main_window_fixture.h"
#include "tests/support/modal_dialog.h"
#include "utility/cp1250.h"
#include "utility/paths.h"

#include <QApplication>
#include <QBuffer>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

using namespace app;
using apptest::LocalHttpServer;

namespace {

namespace fs = std::filesystem;

// Builds a solid-colour picture of the given size, encoded as format ("JPG" or "BMP"), so tests
// can serve or store real image bytes. The expectation fails, naming the format, if Qt cannot
// encode it.
QByteArray Picture(int width, int height, const char* format)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(QColor(20, 140, 60));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    EXPECT_TRUE(image.save(&buffer, format)) << format;
    return bytes;
}

// Fixture whose Folder() is the program folder the window reads and writes. server_ is a fresh
// local site for each test.
class SponsorWindow : public apptest::MainWindowTest {
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        // The folder must exist before WriteHere puts copies there or the window saves its
        // downloads into it.
        fs::create_directories(Folder());
    }

    // Writes the bytes under Folder(). If the file cannot be opened, ASSERT_TRUE fails the test
    // and returns from this helper early.
    void WriteHere(const char* name, const QByteArray& bytes) const
    {
        QFile file(QString::fromStdString(Path(name).string()));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    QByteArray ReadHere(const char* name) const
    {
        QFile file(QString::fromStdString(Path(name).string()));
        // The "<missing>" value makes an equality check fail with a readable message instead of
        // matching an empty file.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }

    // Shows the window over the program folder and waits until its timer's work is over.
    std::unique_ptr<Tf_oknoReklamowe> Run(const QUrl& site)
    {
        auto window = std::make_unique<Tf_oknoReklamowe>(Folder(), site);
        window->show();
        // The window does its work from a timer, so events must be pumped. The wait ends when
        // IsFinished turns true.
        EXPECT_TRUE(apptest::ProcessEventsUntil([&] { return window->IsFinished(); }));
        // Every path, whether it succeeds or fails, must restore the cursor.
        EXPECT_EQ(QApplication::overrideCursor(), nullptr) << "the hourglass stayed";
        return window;
    }

    // Fixed-text layout: Memo1a visible, Image1 hidden, and the window at its fixed size of
    // 534x295.
    static void ExpectFixedText(const Tf_oknoReklamowe& window)
    {
        EXPECT_FALSE(window.Memo1a->isHidden());
        EXPECT_TRUE(window.Image1->isHidden());
        EXPECT_EQ(window.size(), QSize(534, 295));
    }

    // Picture layout: the window is as wide as the picture and 40 taller, with Panel1 as the
    // 40-high strip below it. For a 120x80 picture the window is 120x120 and Panel1 is (0, 80,
    // 120, 40).
    static void ExpectPicture(const Tf_oknoReklamowe& window, QSize picture)
    {
        EXPECT_TRUE(window.Memo1a->isHidden());
        EXPECT_FALSE(window.Image1->isHidden());
        EXPECT_EQ(window.Image1->size(), picture);
        EXPECT_EQ(window.size(), QSize(picture.width(), picture.height() + 40));
        EXPECT_EQ(window.Panel1->geometry(), QRect(0, picture.height(), picture.width(), 40));
    }

    LocalHttpServer server_;
};

TEST_F(SponsorWindow, DownloadsAndShowsThePictureWithItsPanel)
{
    struct Case {
        const char* name;
        const char* format;
        QSize size;
    };
    // Extensions mix letter cases, so matching must ignore case. Both the JPG and the BMP formats
    // are covered.
    const Case cases[] = {
        {"baner_1.jpg", "JPG", {120, 80}},
        {"Baner-2.JPG", "JPG", {300, 150}},
        {"promo.bmp", "BMP", {64, 200}},
        {"PROMO_X.BmP", "BMP", {90, 45}},
    };
    ASSERT_TRUE(server_.IsListening());
    for (const Case& c : cases) {
        const QByteArray picture = Picture(c.size.width(), c.size.height(), c.format);
        // Line ends here are CRLF, while the other tests use LF, so both kinds must parse.
        const QByteArray description = QByteArray(c.name) + "\r\nhttps://sponsor.example/oferta?x=1\r\n";
        server_.Serve(QStringLiteral("/reklama/obr.inf"), description);
        server_.Serve(QStringLiteral("/reklama/") + QString::fromLatin1(c.name), picture);
        const auto window = Run(server_.Site());
        ExpectPicture(*window, c.size);
        EXPECT_EQ(window->Link(), QUrl(QStringLiteral("https://sponsor.example/oferta?x=1"))) << c.name;
        EXPECT_EQ(window->Image1->toolTip(), QStringLiteral("https://sponsor.example/oferta?x=1")) << c.name;
        // Both the description and the picture are saved beside the program byte for byte.
        EXPECT_EQ(ReadHere("obr.inf"), description) << c.name;
        EXPECT_EQ(ReadHere(c.name), picture) << c.name;
        // A click hands exactly one URL, the link, to shell_. Clearing the list keeps the next
        // case's count at one.
        window->Image1->click();
        ASSERT_EQ(shell_.urls.size(), 1u) << c.name;
        EXPECT_EQ(shell_.urls.back(), window->Link()) << c.name;
        shell_.urls.clear();
    }
    // The description is requested before the picture.
    EXPECT_EQ(server_.Requests().first(), QStringLiteral("/reklama/obr.inf"));
}

TEST_F(SponsorWindow, WithoutTheSiteTheCopiesAlreadyHereServe)
{
    const QByteArray description = "stary.jpg\nhttp://sponsor.example/\n";
    WriteHere("obr.inf", description);
    WriteHere("stary.jpg", Picture(77, 33, "JPG"));
    // DeadSite gives a site that no request reaches, so only the local copies can serve.
    const apptest::DeadSite dead;
    const auto window = Run(dead.Site());
    // Unlike a failed picture download from a live site, an unreachable site still shows the kept
    // picture.
    ExpectPicture(*window, QSize(77, 33));
    EXPECT_EQ(window->Link(), QUrl(QStringLiteral("http://sponsor.example/")));
    EXPECT_EQ(ReadHere("obr.inf"), description) << "a failed download must keep the old description";
}

// The site answers with the description but returns 404 for the picture. The window then shows the
// fixed text rather than the older baner.bmp, and leaves that file untouched.
TEST_F(SponsorWindow, AFailedPictureDownloadKeepsTheFixedTextAndTheOldPicture)
{
    const QByteArray old = Picture(10, 10, "BMP");
    WriteHere("baner.bmp", old);
    server_.Serve(QStringLiteral("/reklama/obr.inf"), "baner.bmp\nhttp://sponsor.example/\n");
    server_.Serve(QStringLiteral("/reklama/baner.bmp"), "gone", 404);
    const auto window = Run(server_.Site());
    ExpectFixedText(*window);
    EXPECT_EQ(ReadHere("baner.bmp"), old);
}

TEST_F(SponsorWindow, NothingToShowLeavesTheFixedText)
{
    // When a description gives no usable link, Link() falls back to kMakerShopWebSite.
    const char* shop = kMakerShopWebSite;
    struct Case {
        const char* what;
        const char* description;
        const char* picture;
        const char* link;
    };
    // A missing, one-line or empty description keeps the fallback link. The last two cases have a
    // valid description but a file whose content does not match its extension, so the link is read
    // but the picture is refused.
    const Case cases[] = {
        {"no site, nothing kept", nullptr, nullptr, shop},
        {"one line only", "baner.jpg\n", nullptr, shop},
        {"empty description", "", nullptr, shop},
        {"not a JPEG", "baner.jpg\nhttp://sponsor.example/\n", "BM this is text", "http://sponsor.example/"},
        {"not a bitmap", "baner.bmp\nhttp://sponsor.example/\n", "\xFF\xD8 not a bitmap", "http://sponsor.example/"},
    };
    for (const Case& c : cases) {
        // obr.inf is removed so that one case's description cannot carry over into the next.
        QFile::remove(QString::fromStdString(Path("obr.inf").string()));
        if (c.description)
            WriteHere("obr.inf", c.description);
        if (c.picture) {
            // The same bytes go under both names, so whichever name the description gives is
            // present.
            WriteHere("baner.jpg", c.picture);
            WriteHere("baner.bmp", c.picture);
        }
        const apptest::DeadSite dead;
        const auto window = Run(dead.Site());
        SCOPED_TRACE(c.what);
        ExpectFixedText(*window);
        EXPECT_EQ(window->Link(), QUrl(QString::fromUtf8(c.link)));
        // The fixed text must never be empty.
        EXPECT_FALSE(window->Memo1a->text().isEmpty());
    }
}

// Each name must be refused before the picture is requested. Afterwards the site has seen only
// obr.inf, the folder holds only obr.inf, and no baner.jpg appears in dir_ either.
TEST_F(SponsorWindow, RefusesPictureNamesThatAreNotPlainNames)
{
    const char* const names[] = {
        "../baner.jpg",  "../../etc/baner.bmp", "/tmp/baner.jpg", "sub/baner.jpg", "..\\baner.jpg", "baner.jpg.exe",
        "baner.jpeg",    "baner.png",           "baner",          ".jpg",          "ba ner.jpg",    "ba%2Fner.jpg",
        "baner.jpg?x=1", "\xB3\xF3\x64\xBC.jpg"};
    const QByteArray picture = Picture(20, 20, "JPG");
    for (const char* name : names) {
        server_.Serve(QStringLiteral("/reklama/obr.inf"), QByteArray(name) + "\nhttp://sponsor.example/\n");
        // The picture is served under the odd name, so only the window's own name check can stop
        // the download.
        server_.Serve(QStringLiteral("/reklama/") + QString::fromLatin1(name), picture);
        const auto window = Run(server_.Site());
        SCOPED_TRACE(name);
        ExpectFixedText(*window);
        EXPECT_EQ(server_.Requests(), QStringList{QStringLiteral("/reklama/obr.inf")});
        const QStringList left = QDir(utility::PathToQString(Folder())).entryList(QDir::Files | QDir::Hidden);
        EXPECT_EQ(left, QStringList{QStringLiteral("obr.inf")});
        EXPECT_FALSE(QFile::exists(QDir(dir_.path()).filePath(QStringLiteral("baner.jpg"))));
        // Clears the logged requests, so the next name's check of the whole list starts empty.
        server_.ClearRequests();
    }
}

TEST_F(SponsorWindow, OpensOnlyWebLinks)
{
    struct Case {
        const char* link;
        bool accepted;
    };
    const Case cases[] = {
        {"file:///etc/passwd", false},
        {"FILE:///home", false},
        // Links with a host but not of the web.
        {"ftp://host/x", false},
        {"file://host/x", false},
        {"mailto:x@sponsor.example", false},
        {"javascript:alert(1)", false},
        {"/reklama/strona.html", false},
        {"http://", false},
        {"", false},
        {"HTTPS://sponsor.example/a", true},
        {"http://sponsor.example:8080/b", true},
    };
    const QByteArray picture = Picture(30, 20, "BMP");
    for (const Case& c : cases) {
        server_.Serve(QStringLiteral("/reklama/obr.inf"), QByteArray("baner.bmp\n") + c.link + "\n");
        server_.Serve(QStringLiteral("/reklama/baner.bmp"), picture);
        const auto window = Run(server_.Site());
        SCOPED_TRACE(c.link);
        ExpectPicture(*window, QSize(30, 20));
        const QUrl expected =
            c.accepted ? QUrl(QString::fromLatin1(c.link)) : QUrl(QString::fromUtf8(kMakerShopWebSite));
        EXPECT_EQ(window->Link(), expected);
        window->Image1->click();
        ASSERT_EQ(shell_.urls.size(), 1u);
        EXPECT_EQ(shell_.urls.back(), expected);
        // Whatever reaches shell_ must pass IsOpenableLink.
        EXPECT_TRUE(IsOpenableLink(shell_.urls.back()));
        shell_.urls.clear();
    }
}

// Destroying the window while the description download is held must lift the hourglass, keep the
// old obr.inf and leave no partial file.
TEST_F(SponsorWindow, ClosingDuringTheDownloadLeavesNothingBehind)
{
    const QByteArray description = "baner.jpg\nhttp://sponsor.example/\n";
    WriteHere("obr.inf", description);
    // Hold leaves the request unanswered, so the window stays in the middle of its download.
    server_.Hold(QStringLiteral("/reklama/obr.inf"));
    {
        Tf_oknoReklamowe window(Folder(), server_.Site());
        window.show();
        // Waits only until the request arrives, which happens before any answer is sent.
        ASSERT_TRUE(apptest::ProcessEventsUntil([&] { return !server_.Requests().isEmpty(); }));
        EXPECT_FALSE(window.IsFinished());
        EXPECT_NE(QApplication::overrideCursor(), nullptr) << "the hourglass shows while it downloads";
    }
    // One event turn lets any cleanup queued by the window's destruction run.
    QCoreApplication::processEvents();
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(ReadHere("obr.inf"), description);
    const QStringList left = QDir(utility::PathToQString(Folder())).entryList(QDir::Files | QDir::Hidden);
    EXPECT_EQ(left, QStringList{QStringLiteral("obr.inf")});
}

// kSponsorSiteVariable overrides SponsorSite(). Once the variable is unset, SponsorSite() returns
// kMakerWebSite again.
TEST_F(SponsorWindow, ShowAdWindowFetchesFromTheSiteInTheVariable)
{
    server_.Serve(QStringLiteral("/reklama/obr.inf"), "okno.jpg\nhttp://sponsor.example/\n");
    server_.Serve(QStringLiteral("/reklama/okno.jpg"), Picture(50, 60, "JPG"));
    qputenv(kSponsorSiteVariable, server_.Site().toString().toUtf8());
    EXPECT_EQ(SponsorSite(), server_.Site());
    bool shown = false;
    // ShowAdWindow runs the window modally, so the checks run inside this callback. The callback
    // must accept the dialog so that ShowAdWindow returns.
    testsupport::OnModalDialog([&](QDialog& dialog) {
        auto* window = qobject_cast<Tf_oknoReklamowe*>(&dialog);
        ASSERT_NE(window, nullptr);
        EXPECT_EQ(window->objectName(), QStringLiteral("f_oknoReklamowe"));
        EXPECT_TRUE(apptest::ProcessEventsUntil([&] { return window->IsFinished(); }));
        ExpectPicture(*window, QSize(50, 60));
        shown = true;
        dialog.accept();
    });
    ShowAdWindow();
    qunsetenv(kSponsorSiteVariable);
    EXPECT_TRUE(shown);
    // The saved okno.jpg is checked by its two leading bytes.
    EXPECT_EQ(ReadHere("okno.jpg").left(2), QByteArray("\xFF\xD8"));
    EXPECT_EQ(SponsorSite(), QUrl(QString::fromUtf8(kMakerWebSite)));
}

// Triggering the main window's Reklama1 action opens the same modal window. The dead site keeps it
// at the fixed text.
TEST_F(SponsorWindow, TheMainWindowsMenuOpensIt)
{
    const apptest::DeadSite dead;
    qputenv(kSponsorSiteVariable, dead.Site().toString().toUtf8());
    app::Tf_tcGlow main;
    bool shown = false;
    testsupport::OnModalDialog([&](QDialog& dialog) {
        auto* window = qobject_cast<Tf_oknoReklamowe*>(&dialog);
        ASSERT_NE(window, nullptr);
        EXPECT_TRUE(window->windowTitle().startsWith(QStringLiteral("Reklama ")));
        // The window's work starts from a single-shot Timer1 of 200 ms.
        EXPECT_TRUE(window->Timer1->isSingleShot());
        EXPECT_EQ(window->Timer1->interval(), 200);
        EXPECT_TRUE(apptest::ProcessEventsUntil([&] { return window->IsFinished(); }));
        ExpectFixedText(*window);
        shown = true;
        dialog.accept();
    });
    main.Reklama1->trigger();
    qunsetenv(kSponsorSiteVariable);
    EXPECT_TRUE(shown);
}

// Names like "A-b_9.JPG" and "x.Bmp" pass. Names are refused for path separators, colons, blanks,
// a leading or doubled dot, a trailing dot, any other extension, or a non-ASCII byte.
TEST(SponsorNames, AcceptsOnlyPlainBmpAndJpgNames)
{
    struct Case {
        const char* name;
        bool accepted;
    };
    const Case cases[] = {
        {"a.jpg", true},    {"A-b_9.JPG", true}, {"x.Bmp", true},     {"obr.inf", false},  {"a.jpg.", false},
        {".bmp", false},    {"a..jpg", false},   {"a/b.jpg", false},  {"a\\b.jpg", false}, {"a:b.jpg", false},
        {"a b.bmp", false}, {"", false},         {"abc.jpgx", false}, {"\xE9.jpg", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsAcceptablePictureName(c.name), c.accepted) << c.name;
    // Length limit: 251 letters plus ".jpg" make 255 characters and pass, while 252 letters plus
    // ".jpg" make 256 and fail.
    EXPECT_TRUE(IsAcceptablePictureName(std::string(251, 'a') + ".jpg"));
    EXPECT_FALSE(IsAcceptablePictureName(std::string(252, 'a') + ".jpg"));
}

}  // namespace
