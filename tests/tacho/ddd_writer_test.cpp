/*
 * Checks the writer of card download files. WriteDddFile must store exactly the bytes
 * BuildDddFileBytes gives, under a name made of the holder's surname, first names, card number,
 * last activity time and the clock callback's time. DddFileName and MakeDddFileName build that
 * name on their own. The tests also pin what the writer must not do: overwrite an existing file,
 * leave a file after a failure, or fall back to the root when the folder name is empty or blank.
 * Each writing test uses its own ScratchFolder and FixedNow, so every expected name ends in
 * 20120105070309.
 */
#include "tacho/ddd_writer.h"

#include "tests/tacho/card_file_fixture.h"
#include "utility/cp1250.h"
#include "utility/datetime.h"
#include "utility/dos_files.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>

using namespace cardfiletest;
using testsupport::ChangeWord;
using testsupport::TimeReal;
using utility::WriteStatus;

namespace {

// 5 January 2012, 07:03:09.
double FixedNow() { return utility::EncodeDate(2012, 1, 5) + utility::EncodeTime(7, 3, 9); }

// A full card whose last activity is 17 May 2011 at 13:03.
testsupport::CardBuilder CardWithActivity()
{
    testsupport::CardBuilder card = PatternedCard();
    card.ActivityPointers(0, 0);
    // The last change word starts at minute 13 * 60 + 3 = 783, that is 13:03, which appears as
    // 20110517130300 in kActiveName.
    card.Day(TimeReal(2011, 5, 17), 0x0001, 120, {ChangeWord(0, 0, 0, 3, 6 * 60), ChangeWord(0, 0, 0, 0, 13 * 60 + 3)});
    return card;
}

// The name expected for CardWithActivity under FixedNow: the fields are joined by underscores, and
// both times are written as yyyymmddhhmmss.
const std::string kActiveName = "Kowalski_Jan Maria_80010112345_20110517130300_20120105070309.DDD";

}  // namespace

TEST(DddWriter, WritesTheWholeFileUnderTheStandardName)
{
    ScratchFolder folder;
    const tacho::CardImageData card = CardWithActivity().Image();
    std::filesystem::path fileName;
    // Starts non-empty so the check below shows that a successful write clears the error text.
    std::string error = "stale";
    EXPECT_EQ(tacho::WriteDddFile(card, ValidSignatures(), folder.Path(), FixedNow, fileName, error),
              WriteStatus::Written);
    EXPECT_TRUE(error.empty());
    EXPECT_EQ(fileName, folder.Path() / kActiveName);
    Bytes expected;
    // The reference bytes come from the same builder, so the file must match them byte for byte;
    // 26'336 is the size of a whole download file of this card.
    ASSERT_TRUE(tacho::BuildDddFileBytes(card, ValidSignatures(), expected, error));
    EXPECT_EQ(ReadFileBytes(fileName), expected);
    EXPECT_EQ(expected.size(), 26'336U);
    // Exactly one file: nothing temporary or extra is left beside it.
    EXPECT_EQ(folder.Entries(), std::vector<std::string>{kActiveName});
}

TEST(DddWriter, FileNameTakesHolderFieldsAndDropsForbiddenCharacters)
{
    struct Case {
        const char* name;
        std::function<void(testsupport::CardBuilder&)> setUp;
        std::string expected;
    };
    // Each case starts from the same holder and changes one thing; an empty activity date is the
    // value 0, written 18991230000000.
    const Case cases[] = {
        {"no activity: the empty date and zeros", [](testsupport::CardBuilder&) {},
         "Kowalski_Jan Maria_80010112345_18991230000000_20120105070309.DDD"},
        {"dots and slashes go, blanks stay",
         [](testsupport::CardBuilder& c) { c.Surname("Ko.wal/ski*").FirstNames("Jan  Maria:"); },
         "Kowalski_Jan  Maria_80010112345_18991230000000_20120105070309.DDD"},
        {"an impossible change time names the file like a card without activity",
         [](testsupport::CardBuilder& c) {
             // Minute 1'500 is 25:00, past the 1'440 minutes of a day, so there is no valid last
             // activity and the name takes the empty date.
             c.Day(TimeReal(2011, 5, 17), 1, 1, {ChangeWord(0, 0, 0, 3, 60), ChangeWord(0, 0, 0, 3, 1'500)});
         },
         "Kowalski_Jan Maria_80010112345_18991230000000_20120105070309.DDD"},
        {"a short card number", [](testsupport::CardBuilder& c) { c.CardNumber("D1234"); },
         "Kowalski_Jan Maria_1234_18991230000000_20120105070309.DDD"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::CardBuilder card;
        card.Surname("Kowalski").FirstNames("Jan Maria").CardNumber("D8001011234500");
        c.setUp(card);
        // DddFileName takes the clock value itself, not a callback.
        EXPECT_EQ(tacho::DddFileName(card.Image(), FixedNow()), c.expected);
    }
}

TEST(DddWriter, AnImpossibleChangeTimeStillSavesTheCard)
{
    ScratchFolder folder;
    testsupport::CardBuilder card = PatternedCard();
    card.ActivityPointers(0, 0);
    // 2'000 minutes is beyond a day; the name falls back to the empty date, yet the write still
    // succeeds.
    card.Day(TimeReal(2011, 5, 17), 1, 1, {ChangeWord(0, 0, 0, 3, 2'000)});
    std::filesystem::path fileName;
    std::string error;
    EXPECT_EQ(tacho::WriteDddFile(card.Image(), ValidSignatures(), folder.Path(), FixedNow, fileName, error),
              WriteStatus::Written);
    EXPECT_EQ(fileName, folder.File("Kowalski_Jan Maria_80010112345_18991230000000_20120105070309.DDD"));
}

TEST(DddWriter, AnExistingFileIsLeftAloneAndReported)
{
    ScratchFolder folder;
    // A three-byte file under the exact name the writer would pick.
    WriteFileBytes(folder.File(kActiveName), {1, 2, 3});
    std::filesystem::path fileName;
    std::string error;
    EXPECT_EQ(
        tacho::WriteDddFile(CardWithActivity().Image(), ValidSignatures(), folder.Path(), FixedNow, fileName, error),
        WriteStatus::Exists);
    // The message carries the full path; the old bytes must stay and no other name may be tried.
    EXPECT_EQ(error, "Plik juz istnieje " + folder.File(kActiveName).string());
    EXPECT_EQ(ReadFileBytes(folder.File(kActiveName)), (Bytes{1, 2, 3}));
    EXPECT_EQ(folder.Entries(), std::vector<std::string>{kActiveName});
}

TEST(DddWriter, FailuresLeaveNoFileBehind)
{
    struct Case {
        const char* name;
        tacho::CardImageData image;
        tacho::SignatureAreaData signatures;
        std::string errorStart;
    };
    // A copy of the valid signature area with byte 128 zeroed, which the writer must refuse as
    // lacking signatures.
    tacho::SignatureAreaData unsigned0 = ValidSignatures();
    unsigned0[128] = 0;
    // PatternedCard(13) declares a count its slot cannot hold, and the error is expected to name
    // block 0502.
    const Case cases[] = {
        {"a missing signature", CardWithActivity().Image(), unsigned0, utility::Pl("Brak podpisów w danych")},
        {"a count beyond its slot", PatternedCard(13).Image(), ValidSignatures(),
         utility::Pl("Dane karty są niepoprawne: blok 0502")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchFolder folder;
        std::filesystem::path fileName;
        std::string error;
        EXPECT_EQ(tacho::WriteDddFile(c.image, c.signatures, folder.Path(), FixedNow, fileName, error),
                  WriteStatus::Failed);
        // Only the start of the message is compared, so any detail after it is free.
        EXPECT_EQ(error.substr(0, c.errorStart.size()), c.errorStart);
        EXPECT_TRUE(folder.Entries().empty());
    }
    ScratchFolder folder;
    std::filesystem::path fileName;
    std::string error;
    // A folder that does not exist must make the write fail, not be created.
    EXPECT_EQ(tacho::WriteDddFile(CardWithActivity().Image(), ValidSignatures(), folder.File("absent"), FixedNow,
                                  fileName, error),
              WriteStatus::Failed);
    EXPECT_FALSE(error.empty());
    EXPECT_TRUE(folder.Entries().empty());
}

TEST(DddWriter, ANamelessFolderIsRefusedInsteadOfTheRoot)
{
    // Both an empty and an all-blank folder name must be refused rather than taken as the
    // filesystem root.
    for (const std::string folder : {"", "   "}) {
        SCOPED_TRACE("[" + folder + "]");
        std::filesystem::path fileName;
        std::string error;
        const WriteStatus status =
            tacho::WriteDddFile(CardWithActivity().Image(), ValidSignatures(), folder, FixedNow, fileName, error);
        // Removing before the checks both detects a write into the root and cleans it up, even
        // when the checks fail.
        const bool inRoot = std::filesystem::remove("/" + kActiveName);
        EXPECT_EQ(status, WriteStatus::Failed);
        EXPECT_FALSE(error.empty());
        EXPECT_FALSE(inRoot);
    }
}

TEST(MakeDddFileName, UsesTheFileTimeOfTheFullPathAndDropsForbiddenCharacters)
{
    ScratchFolder folder;
    const std::filesystem::path loaded = folder.File("stary.DDD");
    WriteFileBytes(loaded, {1});
    // The loaded file's own time, 14 characters long, must fill the last field of the name.
    const std::string time = utility::FileDateTimeText(loaded);
    ASSERT_EQ(time.size(), 14U);
    const tacho::CardImageData card = CardWithActivity().Image();
    int timesError = -1;
    // The surname comes from this argument, not from the card, and its dot is dropped.
    EXPECT_EQ(tacho::MakeDddFileName(card, "Kowal.ski", loaded, timesError),
              "Kowalski_Jan Maria_80010112345_20110517130300_" + time + ".DDD");
    EXPECT_EQ(timesError, 0);
    timesError = -1;
    // For a path with no file the time field is empty, leaving "_.DDD", and timesError still ends
    // at 0.
    EXPECT_EQ(tacho::MakeDddFileName(card, "Kowalski", folder.File("brak.DDD"), timesError),
              "Kowalski_Jan Maria_80010112345_20110517130300_.DDD");
    EXPECT_EQ(timesError, 0);
}

// The folder may be named in any alphabet; the name built from card text is UTF-8 on disk.
TEST(DddWriter, AFolderOfAnyNameTakesTheFileUnderTheCardHoldersName)
{
    ScratchFolder scratch;
    // A folder name with Danish and Cyrillic letters, which the writer must use unchanged.
    const std::filesystem::path folder = scratch.File("Søren Ж");
    ASSERT_TRUE(std::filesystem::create_directory(folder));
    testsupport::CardBuilder card = CardWithActivity();
    card.Surname("W\xB1s", 2);  // "Wąs" in ISO 8859-2
    std::filesystem::path fileName;
    std::string error;
    // The name built from this surname must be the UTF-8 Wąs on disk, checked against both the
    // returned path and the folder listing.
    ASSERT_EQ(tacho::WriteDddFile(card.Image(), ValidSignatures(), folder, FixedNow, fileName, error),
              WriteStatus::Written)
        << error;
    const std::string name = "Wąs_Jan Maria_80010112345_20110517130300_20120105070309.DDD";
    EXPECT_EQ(fileName, folder / name);
    EXPECT_EQ(scratch.Entries("Søren Ж"), std::vector<std::string>{name});
    EXPECT_EQ(ReadFileBytes(fileName).size(), 26'336U);
}
