/*
 * Checks the KK1 side of the program. Kk1ActivityText and Kk1FileName build a name from the holder
 * fields, the last activity in a short date-and-time form, and three random characters.
 * WriteKk1File asks a RandomTextSource for those characters and tries new ones while the name is
 * taken. Kk1SourceFiles and ConvertFileToKk1 walk a source folder and turn each card file they can
 * read into a KK1 file in the program folder. Scripted or counting random sources keep the names
 * predictable, and expected bytes always come from BuildKk1FileBytes.
 */
#include "tacho/card_file_loader.h"
#include "tacho/ddd_file.h"
#include "tacho/kk1_conversion.h"
#include "tacho/kk1_writer.h"
#include "tacho/zolt.h"
#include "tests/tacho/card_file_fixture.h"
#include "utility/cp1250.h"
#include "utility/datetime.h"

#include <QDir>

#include <gtest/gtest.h>

#include <deque>
#include <filesystem>

using namespace cardfiletest;
using testsupport::ChangeWord;
using testsupport::TimeReal;
using utility::WriteStatus;

namespace {

// Hands out the given random texts in turn, then "zzz" for ever.
tacho::RandomTextSource Scripted(std::deque<std::string> texts)
{
    // The queue sits in a shared_ptr so every copy of the returned function draws from one queue;
    // the count check pins that the writer asks for three characters each time.
    return [queue = std::make_shared<std::deque<std::string>>(std::move(texts))](int count) {
        EXPECT_EQ(count, 3);
        // Once the script runs out, every call gives the same text, so a test can make every retry
        // hit one taken name.
        if (queue->empty())
            return std::string("zzz");
        std::string next = queue->front();
        queue->pop_front();
        return next;
    };
}

// "r00", "r01", ...: a new text every call.
tacho::RandomTextSource Counting()
{
    return [next = std::make_shared<int>(0)](int) {
        // The counter is shared, so copies of the source keep counting together; n = 12 gives "r"
        // + "1" + "2" = "r12".
        const int n = (*next)++;
        return std::string("r") + std::to_string(n / 10) + std::to_string(n % 10);
    };
}

std::size_t CountStartingWith(const std::vector<std::string>& names, const std::string& prefix)
{
    return static_cast<std::size_t>(std::count_if(names.begin(), names.end(), [&](const std::string& n) {
        // The seven extra characters are the three random ones and ".KK1", so a name with any
        // other tail is not counted.
        return n.compare(0, prefix.size(), prefix) == 0 && n.size() == prefix.size() + 7;
    }));
}

// The first names are fixed, so a test chooses only the surname and the card number.
testsupport::CardBuilder Holder(std::string_view surname, std::string_view card = "D8001011234500")
{
    testsupport::CardBuilder builder;
    builder.Surname(surname).FirstNames("Anna").CardNumber(card);
    return builder;
}

Bytes Kk1Of(const tacho::CardImageData& image)
{
    Bytes bytes;
    std::string error;
    // The reference every written KK1 file is compared with; a build failure is reported with its
    // error.
    EXPECT_TRUE(tacho::BuildKk1FileBytes(image, bytes, error)) << error;
    return bytes;
}

}  // namespace

TEST(Kk1Name, LastActivityShowsShortDateAndRoundedTime)
{
    const double day = utility::EncodeDate(2011, 5, 17);
    // Hours have no leading zero while minutes keep two digits, and seconds round to the nearest
    // minute. So 10:59:31 gives 1100, and 23:59:30 gives 2400 on the same date, not the next day.
    // The value 0 is the empty date 1899-12-30 with 000.
    const std::pair<double, const char*> cases[] = {
        {day + utility::EncodeTime(8, 5, 0), "2011-05-17805"},
        {day + utility::EncodeTime(14, 30, 0), "2011-05-171430"},
        {day + utility::EncodeTime(0, 0, 0), "2011-05-17000"},
        {day + utility::EncodeTime(10, 59, 29), "2011-05-171059"},
        {day + utility::EncodeTime(10, 59, 31), "2011-05-171100"},
        {day + utility::EncodeTime(23, 59, 30), "2011-05-172400"},
        {0, "1899-12-30000"},
    };
    for (const auto& [value, expected] : cases)
        EXPECT_EQ(tacho::Kk1ActivityText(value), expected);
}

TEST(Kk1Name, HolderFieldsLastActivityAndRandomCharacters)
{
    testsupport::CardBuilder card = Holder("No.wak/");
    card.Day(TimeReal(2011, 5, 17), 1, 1, {ChangeWord(0, 0, 0, 3, 6 * 60), ChangeWord(0, 0, 0, 2, 8 * 60 + 5)});
    // The last change word starts at minute 8 * 60 + 5, shown as 805, and the dot and slash of the
    // surname are dropped.
    EXPECT_EQ(tacho::Kk1FileName(card.Image(), "aB1"), "Nowak_Anna_80010112345_2011-05-17805_aB1.KK1");
    testsupport::CardBuilder impossible = Holder("Nowak");
    // Minute 1'700 lies past the end of a day, so the name takes the empty date.
    impossible.Day(TimeReal(2011, 5, 17), 1, 1, {ChangeWord(0, 0, 0, 3, 1'700)});
    EXPECT_EQ(tacho::Kk1FileName(impossible.Image(), "xyz"), "Nowak_Anna_80010112345_1899-12-30000_xyz.KK1");
}

TEST(Kk1Writer, WritesTheBlocksUnderTheName)
{
    ScratchFolder folder;
    const tacho::CardImageData card = PatternedCard().Image();
    std::filesystem::path fileName;
    std::string error;
    ASSERT_EQ(tacho::WriteKk1File(card, folder.Path(), Scripted({"Ab1"}), fileName, error), WriteStatus::Written)
        << error;
    EXPECT_EQ(fileName, folder.File(tacho::Kk1FileName(card, "Ab1")));
    const Bytes written = ReadFileBytes(fileName);
    // 25'009 bytes is the size of a KK1 file of the full pattern card.
    EXPECT_EQ(written.size(), 25'009U);
    EXPECT_EQ(written, Kk1Of(card));
}

TEST(Kk1Writer, ATakenNameIsRetriedWithNewRandomCharacters)
{
    ScratchFolder folder;
    const tacho::CardImageData card = Holder("Nowak").Image();
    const std::string taken = tacho::Kk1FileName(card, "AAA");
    // A one-byte file under the name the first random text would give.
    WriteFileBytes(folder.File(taken), {5});
    std::filesystem::path fileName;
    std::string error;
    EXPECT_EQ(tacho::WriteKk1File(card, folder.Path(), Scripted({"AAA", "BBB"}), fileName, error),
              WriteStatus::Written);
    EXPECT_EQ(fileName, folder.File(tacho::Kk1FileName(card, "BBB")));
    // The file under the taken name keeps its byte, and the new file is written beside it.
    EXPECT_EQ(ReadFileBytes(folder.File(taken)), Bytes{5});
    EXPECT_EQ(folder.Entries().size(), 2U);
}

TEST(Kk1Writer, NoFreeNameOrBadCountsLeaveNoFile)
{
    ScratchFolder folder;
    const tacho::CardImageData card = Holder("Nowak").Image();
    const std::string taken = tacho::Kk1FileName(card, "zzz");
    WriteFileBytes(folder.File(taken), {5});
    std::filesystem::path fileName;
    std::string error;
    // An empty script yields zzz on every try, and that name is taken, so the writer gives up with
    // Exists and leaves error empty, unlike the DDD writer.
    EXPECT_EQ(tacho::WriteKk1File(card, folder.Path(), Scripted({}), fileName, error), WriteStatus::Exists);
    EXPECT_TRUE(error.empty());
    EXPECT_EQ(folder.Entries(), std::vector<std::string>{taken});

    // The last count, 200, exceeds the 112 place records the places test treats as the slot. The
    // error must name block 0506, and no file may appear even though a free name was offered.
    EXPECT_EQ(tacho::WriteKk1File(PatternedCard(12, 24, 13'776, 200, 200).Image(), folder.Path(), Scripted({"new"}),
                                  fileName, error),
              WriteStatus::Failed);
    EXPECT_NE(error.find("0506"), std::string::npos);
    EXPECT_EQ(folder.Entries(), std::vector<std::string>{taken});
}

TEST(Kk1Writer, ANamelessFolderIsRefusedInsteadOfTheRoot)
{
    const tacho::CardImageData card = Holder("Nowak").Image();
    for (const std::string folder : {"", "   "}) {
        SCOPED_TRACE("[" + folder + "]");
        std::filesystem::path fileName;
        std::string error;
        // The same refusal of an empty or blank folder as for DDD files.
        const WriteStatus status = tacho::WriteKk1File(card, folder, Scripted({"abc"}), fileName, error);
        // Removing before the checks finds and cleans up any file that went to the root.
        const bool inRoot = std::filesystem::remove(std::filesystem::path("/") / tacho::Kk1FileName(card, "abc"));
        EXPECT_EQ(status, WriteStatus::Failed);
        EXPECT_FALSE(error.empty());
        EXPECT_FALSE(inRoot);
    }
}

namespace {

// A program folder and a source folder of card files for the conversion.
class Kk1Conversion : public ::testing::Test {
protected:
    // All paths sit under one scratch root, and KK1 files go into program/KK1.
    std::string Program() const { return root_.File("program"); }
    std::string Source() const { return root_.File("source"); }
    std::string Kk1() const { return root_.File("program/KK1"); }
    void SetUp() override
    {
        // Folder names are held as CP1250 text, so they are converted before Qt creates them; the
        // sub-folder shows that the walk descends.
        ASSERT_TRUE(QDir().mkpath(utility::Cp1250ToQString(Kk1())));
        ASSERT_TRUE(QDir().mkpath(utility::Cp1250ToQString(Source() + "/sub")));
    }
    // Every file of the source folder, as the window walks them: relative name and outcome.
    std::vector<std::pair<std::string, tacho::Kk1Conversion>> Run()
    {
        // One counting source serves the whole run, so every KK1 name differs, and the one image
        // buffer is passed to each conversion in turn.
        std::vector<std::pair<std::string, tacho::Kk1Conversion>> outcomes;
        const tacho::RandomTextSource random = Counting();
        tacho::CardImageData image{};
        // Kk1SourceFiles yields paths relative to the source folder, and the outcomes keep them
        // for comparison.
        for (const std::filesystem::path& relative : tacho::Kk1SourceFiles(Source()))
            outcomes.emplace_back(relative.string(), tacho::ConvertFileToKk1(std::filesystem::path(Source()) / relative,
                                                                             Kk1(), random, image));
        return outcomes;
    }

    ScratchFolder root_;
};

}  // namespace

TEST_F(Kk1Conversion, ConvertsImagesAndZoltFilesAndPassesOverDownloads)
{
    const tacho::CardImageData image = Holder("Nowak").Image();
    const tacho::CardImageData deep = Holder("Wolski", "D9001011234500").Image();
    tacho::CardImageData zoltCard = Holder("Zolty").Image();
    tacho::CardImageD7 record{};
    // Packs the holder's image into the record form that a .zolt file holds.
    tacho::CardImageToD7(zoltCard, record, 0x77);
    Bytes old;
    // The same image stored as the EF slot bodies laid end to end; the test expects it to convert
    // to the same card as image.bin.
    for (const tacho::EfSlot& slot : tacho::kEfSlots)
        old.insert(old.end(), image.begin() + static_cast<std::ptrdiff_t>(slot.body),
                   image.begin() + static_cast<std::ptrdiff_t>(slot.body + slot.size));
    Bytes ddd;
    std::string error;
    tacho::CardImageData dddCard = Holder("Dedek").Image();
    ASSERT_TRUE(tacho::BuildDddFileBytes(dddCard, ValidSignatures(), ddd, error));

    WriteFileBytes(Source() + "/image.bin", ImageBytes(image));
    WriteFileBytes(Source() + "/old.KF", old);
    WriteFileBytes(Source() + "/record.ZoLt", Bytes(record.begin(), record.end()));
    WriteFileBytes(Source() + "/card.DDD", ddd);
    WriteFileBytes(Source() + "/notes.txt", {'a', 'b', 'c'});
    // 30'000 zero bytes must come out Unreadable.
    WriteFileBytes(Source() + "/big.bin", Bytes(30'000, 0));
    // A ZOLT file far shorter than a record must fail, with the bytes found and the bytes needed
    // in the reason.
    WriteFileBytes(Source() + "/short.zolt", Bytes(100, 1));
    WriteFileBytes(Source() + "/sub/deep.bin", ImageBytes(deep));

    const tacho::CardImageData shown = PatternedCard().Image();
    // The global CardImage holds the card currently shown, and the conversion must leave it
    // unchanged.
    tacho::CardImage = shown;
    const auto outcomes = Run();
    EXPECT_EQ(tacho::CardImage, shown);

    // In the walk's order: the folder's files by name, then its sub-folders'.
    using tacho::CardFileOutcome;
    struct Expected {
        const char* name;
        CardFileOutcome outcome;
        bool converted;
        std::string reason;
    };
    // The download and the text file are read without error yet not converted; the extension of
    // record.ZoLt matches in any letter case.
    const Expected expected[] = {
        {"big.bin", CardFileOutcome::Unreadable, false, ""},
        {"card.DDD", CardFileOutcome::Loaded, false, ""},
        {"image.bin", CardFileOutcome::Loaded, true, ""},
        {"notes.txt", CardFileOutcome::Loaded, false, ""},
        {"old.KF", CardFileOutcome::Loaded, true, ""},
        {"record.ZoLt", CardFileOutcome::Loaded, true, ""},
        {"short.zolt", CardFileOutcome::ZoltUnreadable, false,
         utility::Pl("Odczyt poza końcem pliku (100 z 24988 bajtów)")},
        {"sub/deep.bin", CardFileOutcome::Loaded, true, ""},
    };
    ASSERT_EQ(outcomes.size(), std::size(expected));
    for (std::size_t i = 0; i < outcomes.size(); ++i) {
        const auto& [name, conversion] = outcomes[i];
        SCOPED_TRACE(name);
        EXPECT_EQ(name, expected[i].name);
        EXPECT_EQ(conversion.opening.outcome, expected[i].outcome);
        EXPECT_EQ(conversion.opening.reason, expected[i].reason);
        EXPECT_EQ(conversion.converted, expected[i].converted);
        if (conversion.converted) {
            EXPECT_EQ(conversion.written, WriteStatus::Written);
            // Every converted file lands directly in the KK1 folder.
            EXPECT_EQ(conversion.kk1File.parent_path(), std::filesystem::path(Kk1()));
        }
    }

    // Cards without activity (an empty date); the image and its older form are one card.
    const std::vector<std::string> entries = root_.Entries("program/KK1");
    // Four files: image.bin and old.KF give two Nowak files with different random tails, plus one
    // each for deep.bin and the ZOLT record.
    ASSERT_EQ(entries.size(), 4U);
    EXPECT_EQ(CountStartingWith(entries, "Nowak_Anna_80010112345_1899-12-30000_"), 2U);
    EXPECT_EQ(CountStartingWith(entries, "Wolski_Anna_90010112345_1899-12-30000_"), 1U);
    EXPECT_EQ(CountStartingWith(entries, "Zolty_Anna_80010112345_1899-12-30000_"), 1U);
    tacho::CardImageData fromRecord{};
    // The record is unpacked again, and the ZOLT file's KK1 bytes are compared with that unpacked
    // image.
    tacho::CardImageFromD7(record, fromRecord);
    for (const std::string& name : entries) {
        SCOPED_TRACE(name);
        // The first letter picks the source: N for Nowak, W for Wolski, anything else for the ZOLT
        // card.
        const tacho::CardImageData& source = name[0] == 'N' ? image : name[0] == 'W' ? deep : fromRecord;
        EXPECT_EQ(ReadFileBytes(Kk1() + "/" + name), Kk1Of(source));
    }
    // Clears the global so later tests do not see this card.
    tacho::CardImage.fill(0);
}

TEST_F(Kk1Conversion, AnEmptyOrMissingFolderHasNoFiles)
{
    ASSERT_TRUE(QDir().mkpath(utility::Cp1250ToQString(Source() + "/empty")));
    // An empty folder and a missing one both give no files.
    EXPECT_TRUE(tacho::Kk1SourceFiles(Source() + "/empty").empty());
    EXPECT_TRUE(tacho::Kk1SourceFiles(Source() + "/none").empty());
    EXPECT_TRUE(root_.Entries("program/KK1").empty());
}

TEST_F(Kk1Conversion, AFileThatCannotBeWrittenNamesTheFileTriedAndWhy)
{
    // A plain file where the KK1 folder should be: every write fails.
    ASSERT_TRUE(QDir().rmdir(utility::Cp1250ToQString(Kk1())));
    // A plain file where the KK1 folder was makes every write fail.
    WriteFileBytes(Kk1(), {1});
    WriteFileBytes(Source() + "/a.bin", ImageBytes(Holder("Nowak").Image()));
    WriteFileBytes(Source() + "/b.bin", ImageBytes(Holder("Wolski").Image()));
    const auto outcomes = Run();
    ASSERT_EQ(outcomes.size(), 2U);
    const char* prefixes[] = {"/Nowak_Anna_80010112345_1899-12-30000_r", "/Wolski_Anna_80010112345_1899-12-30000_r"};
    for (std::size_t i = 0; i < 2; ++i) {
        const tacho::Kk1Conversion& conversion = outcomes[i].second;
        SCOPED_TRACE(outcomes[i].first);
        // The card was read and converted, so only the write fails; the path still names the file
        // tried, with its r-prefixed tail, and error says why.
        EXPECT_TRUE(conversion.converted);
        EXPECT_EQ(conversion.written, WriteStatus::Failed);
        EXPECT_EQ(conversion.kk1File.string().rfind(Kk1() + prefixes[i], 0), 0U) << conversion.kk1File;
        EXPECT_FALSE(conversion.error.empty());
    }
    // The blocking file keeps its single byte.
    EXPECT_EQ(ReadFileBytes(Kk1()), Bytes{1});
}
