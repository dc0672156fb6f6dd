// Opening card files of every kind into the main window and the card holder summary.
#include "app/link_button.h"
#include "app/tc_glow.h"
#include "tacho/card_image.h"
#include "tacho/kk1_file.h"
#include "tacho/kk1_writer.h"
#include "tacho/zolt.h"
#include "tests/app/card_file_window_fixture.h"
#include "tests/support/card_builder.h"
#include "tests/support/file_fixture.h"
#include "tests/support/modal_dialog.h"
#include "utility/cp1250.h"
#include "utility/paths.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QGuiApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace apptest {
namespace {

using testsupport::CardBuilder;
using testsupport::ChangeWord;
using testsupport::TimeReal;
using utility::MessageKind;
using utility::Pl;

// Status colours that OpenCardFile gives Label7: red for files with a ZOLT extension in any case,
// lime for all the others, as the cases below show.
const QColor kRed(255, 0, 0);
const QColor kLime(0, 255, 0);

// A complete card: Anna Maria Nowak, PESEL 75010112345, two days of activity from
// 2011-05-16 06:30 to 2011-05-17 15:45, licence issued in Poland.
CardBuilder NowakCard()
{
    // With the card number "D7501011234500" + "12", the summary shows 4d as 75010112345 and 5b as
    // the whole D750101123450012. The nation code 0x28 shows as PL.
    CardBuilder card;
    card.Surname("Nowak")
        .FirstNames("Anna Maria")
        .CardNumber("D7501011234500"
                    "12")
        .IssuingAuthority("PWPW S.A.")
        .CardDates(TimeReal(2010, 3, 1), TimeReal(2010, 3, 1, 12), TimeReal(2015, 2, 28, 23, 59))
        .BirthDate(0x19750101)
        .DrivingLicence(0x28, "AB1234567")
        .Day(TimeReal(2011, 5, 16), 0x0001, 120, {ChangeWord(0, 0, 0, 1, 6 * 60 + 30), ChangeWord(0, 0, 0, 3, 8 * 60)})
        .Day(TimeReal(2011, 5, 17), 0x0002, 80, {ChangeWord(0, 0, 0, 3, 7 * 60), ChangeWord(0, 0, 1, 0, 15 * 60 + 45)});
    return card;
}

// The texts the summary shows for NowakCard, in the order of Summary().
std::vector<std::string> NowakSummary()
{
    // Indices 0 to 8 are the LabelK texts, 9 and 10 the two country signs, and 11 and 12 the start
    // and end of the activity.
    return {" 1. Nowak",
            " 2. Anna Maria",
            " 3. 1975-01-01",
            "4a. 2010-03-01",
            "4b. 2015-02-28",
            "4c. PWPW S.A.",
            "4d. 75010112345",
            "5a. AB1234567",
            "5b. D750101123450012",
            "PL",
            "PL",
            "Od 2011-05-16 06:30:00",
            "Do 2011-05-17 15:45:00"};
}

// Texts are converted to CP1250 so that expectations can be written as Pl() byte strings.
std::vector<std::string> Summary(const app::Tf_tcGlow& w)
{
    std::vector<std::string> texts;
    for (const QLabel* label : w.LabelK)
        texts.push_back(utility::QStringToCp1250(label->text()));
    for (const QLabel* label : {w.Label11symbKraju, w.Label11krajGora, w.Label2, w.Label6})
        texts.push_back(utility::QStringToCp1250(label->text()));
    return texts;
}

// Summary() of a window whose labels were all emptied, the country signs included.
std::vector<std::string> EmptySummary() { return std::vector<std::string>(13); }

namespace fs = std::filesystem;

// Label7 is the status line that holds the shown file's path.
QString Status(const app::Tf_tcGlow& w) { return w.Label7->toPlainText(); }
QString Shown(const fs::path& path) { return utility::PathToQString(path); }
std::string Text(const fs::path& path) { return utility::PathToCp1250(path); }
QColor StatusColour(const app::Tf_tcGlow& w) { return w.Label7->palette().color(QPalette::Text); }
// Printing counts as offered only when both BitBtnDruk1 and LabelpodgladWydr are visible.
bool PrintShown(const app::Tf_tcGlow& w) { return !w.BitBtnDruk1->isHidden() && !w.LabelpodgladWydr->isHidden(); }

using OpenCardTest = CardFileWindowTest;

// Every format loads with no box. This covers DDD with or without an extension, a raw image .bin,
// and ZOLT with its extension in any case, which turns the status red.
TEST_F(OpenCardTest, EveryKindOfCardFileShowsTheWholeSummary)
{
    struct Case {
        const char* name;
        std::vector<std::uint8_t> bytes;
        QColor colour;
    };
    const tacho::CardImageData card = NowakCard().Image();
    const std::vector<Case> cases = {
        {"karta.DDD", DddBytes(card), kLime},   {"karta bez rozszerzenia", DddBytes(card), kLime},
        {"obraz.bin", ImageBytes(card), kLime}, {"karta.ZOLT", ZoltBytes(card), kRed},
        {"karta.Zolt", ZoltBytes(card), kRed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path file = Path(c.name);
        WriteFile(file, c.bytes);
        // Clears the global card, so the summary can only come from this file.
        tacho::CardImage = {};
        app::Tf_tcGlow window;
        window.CurrentFileName = file;
        window.OpenCardFile(file);
        EXPECT_TRUE(boxes_.Messages().empty());
        EXPECT_EQ(Summary(window), NowakSummary());
        EXPECT_EQ(Status(window), Shown(file));
        EXPECT_EQ(StatusColour(window), c.colour);
        EXPECT_TRUE(PrintShown(window));
        EXPECT_EQ(window.CurrentFileName, file);
        boxes_.Clear();
    }
}

// The size alone picks the format: an image of exactly 24975 bytes is read as an image even under
// a .DDD name.
TEST_F(OpenCardTest, AnImageFileOfExactly24975BytesIsTakenAsAnImage)
{
    const tacho::CardImageData card = NowakCard().Image();
    ASSERT_EQ(ImageBytes(card).size(), 24'975u);
    const fs::path file = Path("obraz.DDD");
    WriteFile(file, ImageBytes(card));
    app::Tf_tcGlow window;
    window.OpenCardFile(file);
    EXPECT_EQ(tacho::CardImage, card);
    EXPECT_EQ(Summary(window), NowakSummary());
}

// Each failure opens one error box, empties all 13 summary texts, hides printing and clears
// CurrentFileName. The status still names the file that was attempted.
TEST_F(OpenCardTest, FailedLoadsShowNoSummaryAndForgetTheFileName)
{
    struct Case {
        const char* name;
        std::vector<std::uint8_t> bytes;  // empty: no file at all
        QColor colour;
        std::string box;  // start of the error box
        bool keepsPreviousCard;
    };
    // Expected boxes give paths in the form PathToCp1250 produces.
    const std::string tooLarge = Text(Path("duzy.DDD"));
    const std::string shortZolt = Text(Path("krotki.zolt"));
    const std::string missing = Text(Path("brak.DDD"));
    // A 30000-byte file fits no format and also wipes CardImage. A 24987-byte ZOLT is one byte
    // short of the 24988 named in a later test's message. A missing file's box names the file and
    // ends there. The last two cases keep the previous card.
    const std::vector<Case> cases = {
        {"duzy.DDD", std::vector<std::uint8_t>(30'000, 0x20), kLime,
         Pl("Nie zdołano wczytać danych z pliku\r\n") + tooLarge, false},
        {"krotki.zolt", std::vector<std::uint8_t>(24'987, 0x20), kRed,
         Pl("Błąd wczytania pliku:\r\n") + shortZolt + "\r\n", true},
        {"brak.DDD", {}, kLime, Pl("Plik:\r\n") + missing + Pl("\r\nnie istnieje."), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path file = Path(c.name);
        if (!c.bytes.empty())
            WriteFile(file, c.bytes);
        app::Tf_tcGlow window;
        const fs::path previous = Path("poprzednia.DDD");
        // A good card is opened first, so the test can see the failure clear its summary.
        WriteFile(previous, DddBytes(NowakCard().Image()));
        window.OpenCardFile(previous);
        ASSERT_TRUE(PrintShown(window));
        // Copy of the loaded card, compared after the failure in the cases that keep it.
        const tacho::CardImageData before = tacho::CardImage;

        window.CurrentFileName = file;
        window.OpenCardFile(file);
        const auto errors = boxes_.TextsOf(MessageKind::Error);
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_EQ(errors[0].substr(0, c.box.size()), c.box);
        // When the expected start ends with CRLF, a reason is appended after it, so only the start
        // is compared. Other boxes must match in full.
        if (c.box.back() != '\n') {
            EXPECT_EQ(errors[0], c.box);
        } else {
            EXPECT_GT(errors[0].size(), c.box.size());  // the reason follows
        }
        EXPECT_EQ(Summary(window), EmptySummary());
        EXPECT_FALSE(PrintShown(window));
        EXPECT_TRUE(window.CurrentFileName.empty());
        EXPECT_EQ(Status(window), Shown(file));
        EXPECT_EQ(StatusColour(window), c.colour);
        if (c.keepsPreviousCard) {
            EXPECT_EQ(tacho::CardImage, before);
        } else {
            EXPECT_EQ(tacho::CardImage, tacho::CardImageData{});
        }
        boxes_.Clear();
    }
}

TEST_F(OpenCardTest, SummaryTextsOfSpecialCards)
{
    struct Case {
        const char* what;
        CardBuilder card;
        std::vector<std::pair<std::size_t, std::string>> texts;  // index in Summary(), text
    };
    // Each case overrides only some entries of NowakSummary. ISO 8859-2 text must come out as the
    // expected Polish, and blanks in the card number are dropped: "D123          01" gives 4d
    // "123" and 5b "D12301". Nation 0x0D shows as D, 0x00 as a blank and 0x40 as nothing, and an
    // end at minute 0 shows the date alone.
    const std::vector<Case> cases = {
        {"ISO 8859-2 surname", NowakCard().Surname("\xA6wi\xB1tek", 2), {{0, Pl(" 1. Świątek")}}},
        {"ISO 8859-2 authority",
         NowakCard().IssuingAuthority("Urz\xB1"
                                      "d \xA3\xF3"
                                      "d\xBC",
                                      2),
         {{5, Pl("4c. Urząd Łódź")}}},
        {"card number with blanks before the indexes",
         NowakCard().CardNumber("D123          01"),
         {{6, "4d. 123"}, {8, "5b. D12301"}}},
        {"German licence", NowakCard().DrivingLicence(0x0D, "X"), {{7, "5a. X"}, {9, "D"}, {10, "D"}}},
        {"no nation", NowakCard().DrivingLicence(0x00, "X"), {{7, "5a. X"}, {9, " "}, {10, " "}}},
        {"RFU nation", NowakCard().DrivingLicence(0x40, "X"), {{7, "5a. X"}, {9, ""}, {10, ""}}},
        {"activity at midnight",
         NowakCard().Day(TimeReal(2011, 5, 18), 3, 10, {ChangeWord(0, 0, 0, 0, 0)}),
         {{11, "Od 2011-05-16 06:30:00"}, {12, "Do 2011-05-18"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // ShowCardSummary reads tacho::CardImage directly, so no file is needed.
        tacho::CardImage = c.card.Image();
        app::Tf_tcGlow window;
        window.ShowCardSummary();
        EXPECT_TRUE(boxes_.Messages().empty());
        std::vector<std::string> expected = NowakSummary();
        for (const auto& [index, text] : c.texts)
            expected[index] = text;
        EXPECT_EQ(Summary(window), expected);
        EXPECT_TRUE(PrintShown(window));
        boxes_.Clear();
    }
}

TEST_F(OpenCardTest, ACardWithoutActivitySaysSoAndCanStillBePrinted)
{
    CardBuilder card;
    card.Surname("Nowak").FirstNames("Anna Maria").CardNumber("D750101123450012").BirthDate(0x19750101);
    // Runs twice on the same builder: first with no day at all, then with a day in 2000 added.
    for (bool oldDay : {false, true}) {
        SCOPED_TRACE(oldDay);
        if (oldDay)  // a day in 2000 counts as no activity either
            card.Day(TimeReal(2000, 12, 31), 1, 1, {ChangeWord(0, 0, 0, 3, 600)});
        tacho::CardImage = card.Image();
        app::Tf_tcGlow window;
        window.ShowCardSummary();
        EXPECT_TRUE(boxes_.Messages().empty());
        const std::vector<std::string> texts = Summary(window);
        // Entries 11 and 12 hold a two-part notice instead of the start and end of the activity.
        EXPECT_EQ(texts[11], Pl("Brak czynności"));
        EXPECT_EQ(texts[12], "w karcie");
        EXPECT_TRUE(PrintShown(window));
    }
}

// labelsFilled counts the leading entries that were set before the check stopped: 0 for the
// warnings, 2 (surname and first names) for a bad birth date, and 11 for a bad change time. Every
// later entry must be empty.
TEST_F(OpenCardTest, UnrecognisedCardsStopTheSummaryAndHideThePrintButton)
{
    struct Case {
        const char* what;
        CardBuilder card;
        MessageKind kind;
        std::string box;           // start of the box
        std::size_t labelsFilled;  // Summary() entries with new texts
    };
    const std::vector<Case> cases = {
        {"blank PESEL", NowakCard().CardNumber("D"), MessageKind::Warning,
         Pl("Danych w karcie nie rozpoznano. Wczytanie należy powtórzyć.\r\nUwaga: nie wyjmuj karty z czytnika "
            "zbyt wcześnie."),
         0},
        {"blank PESEL characters", NowakCard().CardNumber("D           00"), MessageKind::Warning,
         Pl("Danych w karcie nie rozpoznano."), 0},
        {"no surname", NowakCard().Surname(""), MessageKind::Warning, Pl("Danych w karcie nie rozpoznano."), 0},
        {"impossible birth date", NowakCard().BirthDate(0x19751301), MessageKind::Error,
         Pl("Błąd rozpoznania danych kary kierowcy.\r\n"), 2},
        {"birth date with a non-decimal digit", NowakCard().BirthDate(0x197A0101), MessageKind::Error,
         Pl("Błąd rozpoznania danych kary kierowcy.\r\n"), 2},
        {"change at 24:00", NowakCard().Day(TimeReal(2011, 5, 18), 3, 10, {ChangeWord(0, 0, 0, 0, 24 * 60)}),
         MessageKind::Error, Pl("Błąd rozpoznania czynności kierowcy.\r\n"), 11},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        tacho::CardImage = c.card.Image();
        app::Tf_tcGlow window;
        // Printing is switched on first, so the test can prove that the failure hides it.
        window.SetPrintVisible(true);
        window.ShowCardSummary();
        ASSERT_EQ(boxes_.Messages().size(), 1u);
        EXPECT_EQ(boxes_.Messages()[0].kind, c.kind);
        const std::string& text = boxes_.Messages()[0].text;
        EXPECT_EQ(text.substr(0, c.box.size()), c.box);
        if (c.kind == MessageKind::Error) {
            EXPECT_GT(text.size(), c.box.size());  // the reason follows
        }
        const std::vector<std::string> texts = Summary(window);
        const std::vector<std::string> full = NowakSummary();
        for (std::size_t i = 0; i < texts.size(); ++i) {
            if (i == 9 || i == 10)
                continue;  // the signs keep their "PL" either way
            EXPECT_EQ(texts[i], i < c.labelsFilled ? full[i] : std::string()) << i;
        }
        EXPECT_FALSE(PrintShown(window));
        boxes_.Clear();
    }
}

// Each handler opens its file dialog in its own folder with its own title, then opens the file
// picked there. The window must stay enabled both while the dialog is up and afterwards.
TEST_F(OpenCardTest, OpenCommandsStartInTheirFolderAndOpenTheChosenFile)
{
    struct Case {
        const char* command;
        // Pointer to the Tf_tcGlow member to call, so one loop covers all three commands.
        void (app::Tf_tcGlow::*handler)();
        bool zoltFolder;
        bool kkdDialog;
    };
    const Case cases[] = {
        {"Otwórz", &app::Tf_tcGlow::Otwrz1Click, false, false},
        {"Otwórz katalog DDD", &app::Tf_tcGlow::Otwrzkatalog1Click, false, true},
        {"Otwórz katalog ZOLT", &app::Tf_tcGlow::KatalogZOLT1Click, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        app::Tf_tcGlow window;
        // ZoltFolder and DddFolder are taken from the window, so the file is written where the
        // dialog starts.
        const fs::path folder = c.zoltFolder ? window.ZoltFolder : window.DddFolder;
        const fs::path file = folder / (c.zoltFolder ? "karta.zolt" : "karta.ddd");
        WriteFile(file, c.zoltFolder ? ZoltBytes(NowakCard().Image()) : DddBytes(NowakCard().Image()));
        QString shownFolder;
        QString title;
        bool enabledInDialog = false;
        // Runs when the modal file dialog appears: it records what the dialog shows and the
        // window's state, then picks the file.
        testsupport::OnModalDialog([&](QDialog& dialog) {
            auto& files = dynamic_cast<QFileDialog&>(dialog);
            shownFolder = files.directory().absolutePath();
            title = files.windowTitle();
            enabledInDialog = window.isEnabled();
            files.selectFile(Shown(file));
            dialog.accept();
        });
        (window.*c.handler)();
        EXPECT_EQ(title, QString::fromUtf8(c.kkdDialog ? "Pliki KKD dla kontroli" : "Otwórz plik do pokazania"));
        EXPECT_EQ(QDir(shownFolder), QDir(Shown(folder)));
        EXPECT_TRUE(enabledInDialog);
        EXPECT_TRUE(window.isEnabled());
        EXPECT_EQ(window.CurrentFileName, file);
        EXPECT_EQ(Status(window), Shown(file));
        EXPECT_EQ(Summary(window), NowakSummary());
        EXPECT_TRUE(boxes_.Messages().empty());
    }
}

// Cancelling the open dialog empties the summary, the status and the other text labels, and hides
// printing. CardImage is left alone.
TEST_F(OpenCardTest, CancellingAnOpenStillClearsTheSummary)
{
    const fs::path file = Path("karta.DDD");
    WriteFile(file, DddBytes(NowakCard().Image()));
    app::Tf_tcGlow window;
    window.CurrentFileName = file;
    window.OpenCardFile(file);
    // Fills the other labels first, so the test can see that cancelling empties them too.
    window.Label4->setText(QStringLiteral("Dane wczytano"));
    window.Memo1->setPlainText(QStringLiteral("Czytnik:"));
    window.Label35->setText(QStringLiteral("karta"));
    ASSERT_TRUE(PrintShown(window));
    testsupport::OnModalDialog([](QDialog& dialog) { dialog.reject(); });
    // The reject set up above answers whichever dialog Otwrz1Click shows.
    window.Otwrz1Click();
    EXPECT_EQ(Summary(window), EmptySummary());
    for (const QString& text :
         {window.Label4->text(), window.Memo1->toPlainText(), window.Label35->text(), window.Label7->toPlainText()})
        EXPECT_TRUE(text.isEmpty()) << text.toStdString();
    EXPECT_FALSE(PrintShown(window));
    EXPECT_TRUE(window.isEnabled());
    // The card stays in memory; only the window was cleared.
    EXPECT_EQ(tacho::CardImage, NowakCard().Image());
}

// The Przetw1 conversion asks once how many files to convert. It writes KK1 files into
// Folder()/KK1 only when the answer is yes, and the card shown before stays untouched both in
// memory and on screen.
TEST_F(OpenCardTest, TheKk1MenuConvertsTheFolderOfThePickedFileAndKeepsTheCardShown)
{
    const fs::path shown = Path("pokazana.DDD");
    WriteFile(shown, DddBytes(NowakCard().Image()));
    const tacho::CardImageData other = NowakCard().Surname("Kowalski").Image();
    // The folder name has non-ASCII letters and contains a sub folder, so path conversion and the
    // search of sub folders are both exercised.
    const fs::path source = Path("źródło");
    WriteFile(source / "karta.zolt", ZoltBytes(other));
    WriteFile(source / "pod/obraz.bin", ImageBytes(other));
    WriteFile(source / "karta.DDD", DddBytes(other));
    // In the user's data folder.
    const QDir kk1(Shown(Folder() / "KK1"));

    for (bool confirmed : {false, true}) {
        SCOPED_TRACE(confirmed);
        app::Tf_tcGlow window;
        window.CurrentFileName = shown;
        window.OpenCardFile(shown);
        ASSERT_TRUE(PrintShown(window));
        boxes_.Clear();
        QString title;
        testsupport::OnModalDialog([&](QDialog& dialog) {
            title = dialog.windowTitle();
            dynamic_cast<QFileDialog&>(dialog).selectFile(Shown(source / "karta.DDD"));
            dialog.accept();
        });
        // The answer to the confirmation box: false on the first pass, true on the second.
        boxes_.QueueAnswers({confirmed});

        window.Przetw1->trigger();

        EXPECT_EQ(title, QString::fromUtf8("Pliki KKD dla kontroli"));
        EXPECT_EQ(boxes_.Messages().size(), 1u);
        EXPECT_EQ(boxes_.TextsOf(MessageKind::Confirmation),
                  std::vector<std::string>{Pl("Czy utworzyć 3 plików na KK1 ? (za wyjątkiem plików DDD)")});
        const QStringList made = kk1.entryList({QStringLiteral("*.KK1")}, QDir::Files);
        // The names start with the converted card's surname, first names and PESEL.
        EXPECT_EQ(made.size(), confirmed ? 2 : 0);
        for (const QString& name : made)
            EXPECT_TRUE(name.startsWith(QStringLiteral("Kowalski_Anna Maria_75010112345_"))) << name.toStdString();
        // The window still shows, and holds, the card it showed before.
        EXPECT_EQ(tacho::CardImage, NowakCard().Image());
        EXPECT_EQ(Summary(window), NowakSummary());
        EXPECT_EQ(window.CurrentFileName, shown);
        EXPECT_TRUE(window.isEnabled());
    }

    // After both passes, a cancelled file dialog shows no box and leaves the two files already
    // made.
    app::Tf_tcGlow window;
    boxes_.Clear();
    testsupport::OnModalDialog([](QDialog& dialog) { dialog.reject(); });
    window.Przetw1->trigger();
    EXPECT_TRUE(boxes_.Messages().empty());
    EXPECT_EQ(kk1.entryList({QStringLiteral("*.KK1")}, QDir::Files).size(), 2);
}

// The folder search and the conversion let window messages run after every file; the
// hourglass is up whenever they do, from the search's first file to the last file converted.
TEST_F(OpenCardTest, TheHourglassStaysUpThroughTheWholeFolderSearchAndConversion)
{
    const fs::path source = Path("wiele");
    const Bytes image = ImageBytes(NowakCard().Surname("Kowalski").Image());
    for (int i = 0; i < 12; ++i)
        WriteFile(source / ("obraz" + std::to_string(i) + ".bin"), image);
    WriteFile(source / "karta.DDD", DddBytes(NowakCard().Image()));

    // Looks at the cursor each time messages run, from the file dialog's close on.
    std::vector<bool> hourglass;
    bool looking = false;
    // look records whether the override cursor is set, then posts itself again, so it samples once
    // per event-loop turn until looking goes false.
    std::function<void()> look = [&] {
        if (!looking)
            return;
        hourglass.push_back(QApplication::overrideCursor() != nullptr);
        QMetaObject::invokeMethod(qApp, look, Qt::QueuedConnection);
    };
    app::Tf_tcGlow window;
    testsupport::OnModalDialog([&](QDialog& dialog) {
        dynamic_cast<QFileDialog&>(dialog).selectFile(Shown(source / "karta.DDD"));
        dialog.accept();
        // Sampling starts only once the dialog is accepted, which is where the conversion's own
        // message runs begin.
        looking = true;
        QMetaObject::invokeMethod(qApp, look, Qt::QueuedConnection);
    });
    boxes_.QueueAnswers({true});
    window.Przetw1->trigger();
    // sendPostedEvents runs the last queued look, which returns at once, so no sampler is left
    // pending after the test.
    looking = false;
    QCoreApplication::sendPostedEvents();

    EXPECT_EQ(boxes_.TextsOf(MessageKind::Confirmation),
              std::vector<std::string>{Pl("Czy utworzyć 13 plików na KK1 ? (za wyjątkiem plików DDD)")});
    // Each file searched, and each converted, lets messages run.
    EXPECT_GE(hourglass.size(), 13u);
    // Any turn without the override cursor would have added a false.
    EXPECT_EQ(std::count(hourglass.begin(), hourglass.end(), false), 0);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

// "r00", "r01", ...: a new random part for every KK1 file.
tacho::RandomTextSource Counting()
{
    // The counter is shared, so copies of the function keep counting on. n=0 gives "r00" and n=13
    // gives "r13"; from n=100 on, n/10 has two digits and gives "r100".
    return [next = std::make_shared<int>(0)](int) {
        const int n = (*next)++;
        return std::string("r") + std::to_string(n / 10) + std::to_string(n % 10);
    };
}

// Runs the window's KK1 conversion with `picked` chosen in its file dialog (none: cancelled).
void ConvertPicking(app::Tf_tcGlow& window, const fs::path& picked)
{
    // picked is captured by value because the callback runs later, inside ConvertFolderToKk1.
    testsupport::OnModalDialog([picked](QDialog& dialog) {
        if (picked.empty()) {
            dialog.reject();
            return;
        }
        dynamic_cast<QFileDialog&>(dialog).selectFile(Shown(picked));
        dialog.accept();
    });
    // ConvertFolderToKk1 takes the random-part source directly, so names are predictable.
    window.ConvertFolderToKk1(Counting());
}

// Seven files are found, including the one in the sub folder. image.bin, record.ZoLt and
// sub/deep.bin load and are written. big.bin and short.zolt each give exactly one error box, and
// card.DDD and notes.txt give none, which makes three boxes with the question.
TEST_F(OpenCardTest, TheKk1ConversionTellsEachFileThatCannotBeLoadedOnce)
{
    const tacho::CardImageData card = NowakCard().Image();
    const fs::path source = Path("źródło");
    WriteFile(source / "image.bin", ImageBytes(card));
    WriteFile(source / "record.ZoLt", ZoltBytes(card));
    WriteFile(source / "card.DDD", DddBytes(card));
    WriteFile(source / "notes.txt", {'a', 'b', 'c'});
    WriteFile(source / "big.bin", Bytes(30'000, 0));
    WriteFile(source / "short.zolt", Bytes(100, 1));
    WriteFile(source / "sub/deep.bin", ImageBytes(card));
    const tacho::CardImageData shown = NowakCard().Surname("Pokazany").Image();
    // The shown card must survive the conversion.
    tacho::CardImage = shown;
    app::Tf_tcGlow window;
    boxes_.Clear();
    boxes_.QueueAnswers({true});

    ConvertPicking(window, source / "card.DDD");

    EXPECT_EQ(tacho::CardImage, shown);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_EQ(boxes_.TextsOf(MessageKind::Confirmation),
              std::vector<std::string>{Pl("Czy utworzyć 7 plików na KK1 ? (za wyjątkiem plików DDD)")});
    std::vector<std::string> errors = boxes_.TextsOf(MessageKind::Error);
    std::sort(errors.begin(), errors.end());
    EXPECT_EQ(errors, (std::vector<std::string>{
                          Pl("Błąd wczytania pliku:\r\n") + Text(source / "short.zolt") +
                              Pl("\r\nOdczyt poza końcem pliku (100 z 24988 bajtów)"),
                          Pl("Nie zdołano wczytać danych z pliku\r\n") + Text(source / "big.bin"),
                      }));
    EXPECT_EQ(boxes_.Messages().size(), 3U);
    EXPECT_EQ(QDir(Shown(Folder() / "KK1")).entryList(QDir::Files).size(), 3);
}

// Three ways the conversion stops early: a cancelled dialog shows nothing, a folder left empty
// shows an information box, and a declined question stops right after it.
TEST_F(OpenCardTest, TheKk1ConversionCancelledOrOfAnEmptyFolderOrRefusedWritesNothing)
{
    const QDir kk1(Shown(Folder() / "KK1"));
    {
        app::Tf_tcGlow window;
        boxes_.Clear();
        ConvertPicking(window, {});
        EXPECT_TRUE(boxes_.Messages().empty());
    }
    {
        // The picked file goes before the folder is searched.
        const fs::path empty = Path("pusty");
        WriteFile(empty / "none.DDD", {1});
        app::Tf_tcGlow window;
        boxes_.Clear();
        testsupport::OnModalDialog([&](QDialog& dialog) {
            dynamic_cast<QFileDialog&>(dialog).selectFile(Shown(empty / "none.DDD"));
            dialog.accept();
            // Deleting the picked file inside the callback leaves the folder empty by the time it
            // is searched.
            fs::remove(empty / "none.DDD");
        });
        window.ConvertFolderToKk1(Counting());
        EXPECT_EQ(boxes_.TextsOf(MessageKind::Information),
                  std::vector<std::string>{Pl("W katalogu ") + Text(empty) + Pl(" brak plików")});
        EXPECT_EQ(boxes_.Messages().size(), 1U);
        EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    }
    {
        WriteFile(Path("jeden/image.bin"), ImageBytes(NowakCard().Image()));
        app::Tf_tcGlow window;
        boxes_.Clear();
        boxes_.QueueAnswers({false});
        ConvertPicking(window, Path("jeden/image.bin"));
        EXPECT_EQ(boxes_.TextsOf(MessageKind::Confirmation).size(), 1U);
        EXPECT_EQ(boxes_.Messages().size(), 1U);
        // The declined question leaves the KK1 folder empty.
        EXPECT_TRUE(kk1.entryList(QDir::Files).empty());
        EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    }
}

// Every failed write is collected into one error box after the question, naming each target path.
TEST_F(OpenCardTest, KK1FilesThatCannotBeWrittenAreToldTogetherAtTheEnd)
{
    // A plain file where the KK1 folder should be: every write fails.
    fs::remove_all(Folder() / "KK1");
    WriteBlocker(Folder() / "KK1");
    WriteFile(Path("zrodlo/a.bin"), ImageBytes(NowakCard().Image()));
    WriteFile(Path("zrodlo/b.bin"), ImageBytes(NowakCard().Surname("Wolski").Image()));
    app::Tf_tcGlow window;
    boxes_.Clear();
    // Answers yes to every question, not only to queued ones.
    boxes_.SetDefaultAnswer(true);
    ConvertPicking(window, Path("zrodlo/a.bin"));
    const std::vector<std::string> errors = boxes_.TextsOf(MessageKind::Error);
    ASSERT_EQ(errors.size(), 1U);
    EXPECT_EQ(boxes_.Messages().size(), 2U);  // the question and the report
    const std::string prefix = Pl("Nie zdołano zapisać plików KK1:\r\n");
    EXPECT_EQ(errors[0].substr(0, prefix.size()), prefix);
    const std::string kk1 = Text(Folder() / "KK1");
    // Both cards appear in the one report under their full target paths.
    EXPECT_NE(errors[0].find(kk1 + "/Nowak_Anna Maria_75010112345_"), std::string::npos);
    EXPECT_NE(errors[0].find(kk1 + "/Wolski_Anna Maria_75010112345_"), std::string::npos);
    // The first name tried for a card takes r00 from Counting.
    EXPECT_NE(errors[0].find("_r00.KK1"), std::string::npos);
    // The blocking file must stay in place, not be replaced by a folder.
    EXPECT_TRUE(fs::is_regular_file(Folder() / "KK1"));
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

// The report at the end names every file that was loaded but not written, in the walk's order,
// with why, and no file that was written: here one written, one whose every name is taken and,
// last, one whose counts do not fit a KK1 file.
TEST_F(OpenCardTest, TheKk1ReportNamesEachFileNotWrittenWithWhyAndNoOther)
{
    const tacho::CardImageData written = NowakCard().Image();
    const tacho::CardImageData taken = NowakCard().Surname("Wolski").Image();
    // Counts chosen so that BuildKk1FileBytes refuses this card. The assertions below capture its
    // reason, which the report must repeat.
    const tacho::CardImageData uncounted = NowakCard().Surname("Zly").Counts(12, 24, 13'776, 200, 200).Image();
    WriteFile(Path("karty/1.bin"), ImageBytes(written));
    WriteFile(Path("karty/2.bin"), ImageBytes(taken));
    WriteFile(Path("karty/3.bin"), ImageBytes(uncounted));
    const fs::path kk1 = Folder() / "KK1";
    // With the random part fixed at "zzz", writing this one-byte file first leaves the Wolski card
    // no free name.
    const fs::path takenName = kk1 / tacho::Kk1FileName(taken, "zzz");
    WriteFile(takenName, {7});
    tacho::ByteBuffer bytes;
    std::string why;
    ASSERT_FALSE(tacho::BuildKk1FileBytes(uncounted, bytes, why));
    ASSERT_FALSE(why.empty());

    app::Tf_tcGlow window;
    boxes_.Clear();
    boxes_.QueueAnswers({true});
    testsupport::OnModalDialog([&](QDialog& dialog) {
        dynamic_cast<QFileDialog&>(dialog).selectFile(Shown(Path("karty/1.bin")));
        dialog.accept();
    });
    // The same random part every time: the taken name is all there is.
    window.ConvertFolderToKk1([](int) { return std::string("zzz"); });

    EXPECT_EQ(boxes_.TextsOf(MessageKind::Confirmation),
              std::vector<std::string>{Pl("Czy utworzyć 3 plików na KK1 ? (za wyjątkiem plików DDD)")});
    EXPECT_EQ(boxes_.TextsOf(MessageKind::Error),
              std::vector<std::string>{Pl("Nie zdołano zapisać plików KK1:\r\n") + Text(takenName) +
                                       Pl(" (brak wolnej nazwy pliku)\r\n") +
                                       Text(kk1 / tacho::Kk1FileName(uncounted, "zzz")) + " (" + why + ")"});
    EXPECT_EQ(boxes_.Messages().size(), 2U);
    // The written card's KK1 file is 25009 bytes.
    EXPECT_EQ(ReadFile(kk1 / tacho::Kk1FileName(written, "zzz")).size(), 25'009U);
    // The file that blocked the name keeps its content.
    EXPECT_EQ(ReadFile(takenName), Bytes{7});
    // The folder holds just the written file and the blocking one.
    EXPECT_EQ(QDir(Shown(kk1)).entryList(QDir::Files).size(), 2);
}

// A card file that is there but does not open gets one box, naming the system's reason.
TEST_F(OpenCardTest, AFileThatDoesNotOpenGetsOneBoxNamingWhy)
{
    // UnreadablePlainFile may find no such file on this system, in which case the test is skipped.
    const std::optional<fs::path> unreadable = testsupport::UnreadablePlainFile();
    if (!unreadable)
        GTEST_SKIP() << "no plain file here that does not open";
    app::Tf_tcGlow window;
    window.CurrentFileName = *unreadable;
    boxes_.Clear();
    window.OpenCardFile(*unreadable);
    ASSERT_EQ(boxes_.Messages().size(), 1U);
    EXPECT_EQ(boxes_.Messages()[0].kind, MessageKind::Error);
    // The box ends with the system's reason text after the path.
    EXPECT_EQ(boxes_.Messages()[0].text, Pl("Błąd otwierania pliku\r\n") + Text(*unreadable) + "\r\nPermission denied");
    EXPECT_TRUE(window.CurrentFileName.empty());
    EXPECT_FALSE(PrintShown(window));
}

// The window shows sooner without them: each dialog is made when it is first wanted, once.
TEST_F(OpenCardTest, TheOpenDialogsAreMadeWhenFirstUsed)
{
    // No QFileDialog exists until OpenKF or OpenDialogKKD is first called, and a second call
    // returns the same dialog.
    app::Tf_tcGlow window;
    EXPECT_TRUE(window.findChildren<QFileDialog*>().empty());
    QFileDialog* const open = window.OpenKF();
    EXPECT_EQ(window.findChildren<QFileDialog*>().size(), 1);
    EXPECT_EQ(window.OpenKF(), open);
    EXPECT_EQ(open->objectName(), QStringLiteral("OpenKF"));
    EXPECT_EQ(open->windowTitle(), QString::fromUtf8("Otwórz plik do pokazania"));
    EXPECT_EQ(open->defaultSuffix(), QStringLiteral("DDD"));
    QFileDialog* const kkd = window.OpenDialogKKD();
    EXPECT_NE(kkd, open);
    EXPECT_EQ(kkd->objectName(), QStringLiteral("OpenDialogKKD"));
    EXPECT_EQ(kkd->windowTitle(), QStringLiteral("Pliki KKD dla kontroli"));
    EXPECT_EQ(kkd->defaultSuffix(), QStringLiteral("KKD"));
    EXPECT_EQ(window.findChildren<QFileDialog*>().size(), 2);
}

// Each dialog has five filters: "*.* (*)" first, then DDD, KF, ZOLT and KKD, each listing its
// upper- and lower-case pattern. For DDD the filter is "*.DDD (*.DDD *.ddd)".
TEST_F(OpenCardTest, TheOpenDialogsListEveryExtensionInBothLetterCases)
{
    app::Tf_tcGlow window;
    for (QFileDialog* dialog : {window.OpenKF(), window.OpenDialogKKD()}) {
        SCOPED_TRACE(dialog->objectName().toStdString());
        const QStringList filters = dialog->nameFilters();
        ASSERT_EQ(filters.size(), 5);
        EXPECT_EQ(filters[0], QStringLiteral("*.* (*)"));
        int i = 1;
        for (const char* extension : {"DDD", "KF", "ZOLT", "KKD"}) {
            const QString upper = QStringLiteral("*.") + QString::fromLatin1(extension);
            EXPECT_EQ(filters[i++], upper + QStringLiteral(" (") + upper + QStringLiteral(" ") + upper.toLower() +
                                        QStringLiteral(")"));
        }
    }
}

}  // namespace
}  // namespace apptest
