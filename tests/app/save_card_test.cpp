// The main window's save of the card in memory as a card download file: the folder made with a
// notice, the window disabled during the write and the outcome told.
#include "app/tc_glow.h"
#include "tacho/card_image.h"
#include "tacho/ddd_writer.h"
#include "tests/app/card_file_window_fixture.h"
#include "tests/support/card_builder.h"
#include "utility/cp1250.h"
#include "utility/datetime.h"
#include "utility/dos_files.h"
#include "utility/paths.h"

#include <QEvent>

#include <filesystem>
#include <string>
#include <vector>

namespace apptest {
namespace {

namespace fs = std::filesystem;
using testsupport::ChangeWord;
using testsupport::TimeReal;
using utility::MessageKind;
using utility::Pl;

// 5 January 2012, 07:03:09.
double FixedNow() { return utility::EncodeDate(2012, 1, 5) + utility::EncodeTime(7, 3, 9); }

tacho::CardImageData CardWithActivity()
{
    testsupport::CardBuilder card;
    card.Surname("Kowalski").FirstNames("Jan Maria").CardNumber("D8001011234500");
    card.Day(TimeReal(2011, 5, 17), 0x0001, 120, {ChangeWord(0, 0, 0, 3, 6 * 60), ChangeWord(0, 0, 0, 0, 13 * 60 + 3)});
    return card.Image();
}

// Records every change of the window's enabled state.
class EnabledChanges : public QObject {
public:
    explicit EnabledChanges(QWidget& window) : window_(window) { window.installEventFilter(this); }
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == &window_ && event->type() == QEvent::EnabledChange)
            changes.push_back(window_.isEnabled());
        return false;
    }
    std::vector<bool> changes;

private:
    QWidget& window_;
};

class SaveCardTest : public CardFileWindowTest {
protected:
    void SetUp() override
    {
        CardFileWindowTest::SetUp();
        tacho::CardImage = CardWithActivity();
        tacho::SignatureArea.fill(0);
        for (std::size_t slot = 0; slot < tacho::kSignatureCount; ++slot)
            tacho::SignatureArea[tacho::SignatureValidityOffset(slot)] = 1;
    }
    void TearDown() override
    {
        tacho::SignatureArea.fill(0);
        CardFileWindowTest::TearDown();
    }
    const std::string name_ = tacho::DddFileName(CardWithActivity(), FixedNow());
};

TEST_F(SaveCardTest, TellsTheOutcomeAndRestoresTheWindowState)
{
    struct Case {
        const char* name;
        bool existing;
        bool signed0;
        MessageKind kind;
        std::string text;  // after the file name
        std::string prefix;
    };
    const Case cases[] = {
        {"written", false, true, MessageKind::Information, "", Pl("Dane z karty zapisano w pliku\r\n")},
        {"exists", true, true, MessageKind::Information, Pl("\r\njuż istnieje"), Pl("Plik\r\n")},
        {"no signature", false, false, MessageKind::Error, Pl("\r\nBrak podpisów w danych"),
         Pl("Danych z karty nie zdołano zapisać w pliku\r\n")},
    };
    for (const Case& c : cases) {
        for (const bool enabledBefore : {true, false}) {
            SCOPED_TRACE(std::string(c.name) + (enabledBefore ? " enabled" : " disabled"));
            const fs::path folder = Path("DDD ø") / c.name;
            fs::create_directories(folder);
            if (c.existing)
                WriteFile(folder / name_, {7});
            tacho::SignatureArea[tacho::SignatureValidityOffset(0)] = c.signed0 ? 1 : 0;
            app::Tf_tcGlow window;
            window.DddFolder = folder;
            window.setEnabled(enabledBefore);
            boxes_.Clear();
            EnabledChanges changes(window);

            window.SaveCardAsDdd(FixedNow);

            ASSERT_EQ(boxes_.Messages().size(), 1U);
            EXPECT_EQ(boxes_.Messages()[0].kind, c.kind);
            EXPECT_EQ(boxes_.Messages()[0].text, c.prefix + utility::PathToCp1250(folder / name_) + c.text);
            // Disabled for the write, then as it was.
            EXPECT_EQ(changes.changes, (enabledBefore ? std::vector<bool>{false, true} : std::vector<bool>{}));
            EXPECT_EQ(window.isEnabled(), enabledBefore);
            fs::remove_all(folder);
        }
    }
}

TEST_F(SaveCardTest, CreatesAMissingFolderWithANotice)
{
    const fs::path ddd = Path("dane/DDD");
    app::Tf_tcGlow window;
    window.DddFolder = ddd;
    boxes_.Clear();
    window.SaveCardAsDdd(FixedNow);
    ASSERT_EQ(boxes_.Messages().size(), 2U);
    EXPECT_EQ(boxes_.Messages()[0].kind, MessageKind::Notice);
    EXPECT_NE(boxes_.Messages()[0].text.find(Pl("Utworzono katalog (-i):")), std::string::npos);
    EXPECT_EQ(boxes_.Messages()[1].kind, MessageKind::Information);
    EXPECT_EQ(boxes_.Messages()[1].text, Pl("Dane z karty zapisano w pliku\r\n") + utility::PathToCp1250(ddd / name_));
    EXPECT_TRUE(fs::is_regular_file(ddd / name_));
}

TEST_F(SaveCardTest, AFolderThatCannotBeCreatedIsReportedAndNothingWritten)
{
    WriteBlocker(Path("plik"));
    const fs::path ddd = Path("plik/DDD");
    app::Tf_tcGlow window;
    window.DddFolder = ddd;
    boxes_.Clear();
    EnabledChanges changes(window);
    window.SaveCardAsDdd(FixedNow);
    const std::vector<std::string> errors = boxes_.TextsOf(MessageKind::Error);
    ASSERT_EQ(errors.size(), 1U);
    EXPECT_EQ(errors[0], Pl("Danych z karty nie zdołano zapisać, gdyż nie można utworzyć katalogu\r\n") +
                             utility::PathToCp1250(ddd) + "\r\n" + utility::FolderCreationReport());
    EXPECT_NE(utility::FolderCreationReport().find(Pl("nie zdołano utworzyć katalogu")), std::string::npos);
    EXPECT_TRUE(changes.changes.empty());
    EXPECT_TRUE(fs::is_regular_file(Path("plik")));
}

}  // namespace
}  // namespace apptest
