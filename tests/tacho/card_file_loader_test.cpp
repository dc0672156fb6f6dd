/*
 * Checks how card files become a card image: raw images of the full or older size, card download
 * files made by BuildDddFileBytes, damaged and odd files, missing or unopenable paths, and Zolt
 * records through LoadCardOrZoltFile. Each file is written to a ScratchFolder and loaded into an
 * image that holds other bytes first, so every expected image also proves what the loader clears.
 * ExpectedFromDdd models which bytes a download file carries, and ExpectSameImage reports the
 * first differing offset. One test also sets the global tacho::SignatureArea and resets it to zero
 * afterwards, since it is shared with every later test.
 */
#include "tacho/card_file_loader.h"

#include "tacho/ddd_file.h"
#include "tacho/zolt.h"
#include "tests/support/file_fixture.h"
#include "tests/tacho/card_file_fixture.h"
#include "utility/cp1250.h"

#include <QDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

using namespace cardfiletest;
using tacho::CardImageData;
using tacho::LoadCardResult;

namespace {

// One block written out by hand: identifier and length high byte first.
Bytes Block(std::uint16_t fid, std::uint8_t type, const Bytes& body)
{
    // Sized first and filled in place: GCC 12 at -O3 takes an insert after a braced list for
    // a write past the list (a false -Warray-bounds).
    Bytes out(5 + body.size());
    out[0] = static_cast<std::uint8_t>(fid >> 8);
    out[1] = static_cast<std::uint8_t>(fid);
    out[2] = type;
    out[3] = static_cast<std::uint8_t>(body.size() >> 8);
    out[4] = static_cast<std::uint8_t>(body.size());
    std::copy(body.begin(), body.end(), out.begin() + 5);
    return out;
}

Bytes Filled(std::size_t size, std::uint8_t value) { return Bytes(size, value); }

Bytes Concat(std::initializer_list<Bytes> parts)
{
    Bytes out;
    for (const Bytes& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

CardImageData ZeroImage() { return CardImageData{}; }

// The image with `bytes` at the body of `slot`.
CardImageData WithBody(CardImageData image, std::size_t slot, const Bytes& bytes)
{
    // Copies `bytes` to the start of slot `slot`'s body in the image; the bytes must fit before
    // the image's end.
    std::copy(bytes.begin(), bytes.end(), image.begin() + static_cast<std::ptrdiff_t>(tacho::kEfSlots[slot].body));
    return image;
}

// What a card download file of `card` gives back: no reserved bytes, no Card_Download and
// Current_Usage, nothing of the counted bodies beyond their blocks.
CardImageData ExpectedFromDdd(const CardImageData& card)
{
    CardImageData expected{};
    // These slots come back whole from a download file; the two slots not listed stay zero in the
    // expected image.
    for (std::size_t slot : {0, 1, 2, 3, 4, 5, 7, 14, 15}) {
        const tacho::EfSlot& s = tacho::kEfSlots[slot];
        std::copy_n(card.begin() + static_cast<std::ptrdiff_t>(s.body), s.size,
                    expected.begin() + static_cast<std::ptrdiff_t>(s.body));
    }
    // The counted bodies come back only as far as their data blocks reach, derived from the count
    // bytes at image offsets 39 to 45. If those hold 12, 24, 13,776, 200 and 112, the lengths are
    // 12*144 = 1,728, 24*48 = 1,152, 13,776+4 = 13,780, 200*31+2 = 6,202 and 112*10+1 = 1,121
    // bytes; the rest of each body stays zero.
    const std::size_t lengths[] = {card[39] * 144U, card[40] * 48U, card[41] * 256U + card[42] + 4U,
                                   (card[43] * 256U + card[44]) * 31U + 2U, card[45] * 10U + 1U};
    for (std::size_t k = 0; k < 5; ++k) {
        const tacho::EfSlot& s = tacho::kEfSlots[8 + k];
        std::copy_n(card.begin() + static_cast<std::ptrdiff_t>(s.body), lengths[k],
                    expected.begin() + static_cast<std::ptrdiff_t>(s.body));
    }
    return expected;
}

Bytes DddBytesOf(const CardImageData& card)
{
    Bytes bytes;
    std::string error;
    // A failed build is reported from inside the helper, and the test then goes on with whatever
    // bytes it returned.
    EXPECT_TRUE(tacho::BuildDddFileBytes(card, ValidSignatures(), bytes, error)) << error;
    return bytes;
}

struct LoadOutcome {
    LoadCardResult result;
    bool isImageFile;
    CardImageData image;
};

// Loads `bytes` as a file into an image that held another card before.
LoadOutcome LoadBytes(const ScratchFolder& folder, const Bytes& bytes)
{
    const std::filesystem::path path = folder.File("card.bin");
    WriteFileBytes(path, bytes);
    // The image starts as 0x5A bytes and the flag as true, so any expected zero or false flag
    // proves the loader wrote it.
    LoadOutcome outcome{LoadCardResult::Loaded, true, {}};
    outcome.image.fill(0x5A);
    outcome.result = tacho::LoadCardFile(path, outcome.image, outcome.isImageFile);
    return outcome;
}

void ExpectSameImage(const CardImageData& actual, const CardImageData& expected)
{
    // Stops at the first differing byte, so one wrong image gives one failure line rather than one
    // for every offset.
    for (std::size_t i = 0; i < expected.size(); ++i)
        if (actual[i] != expected[i]) {
            ADD_FAILURE() << "first difference at image offset " << i << ": " << int(actual[i]) << " instead of "
                          << int(expected[i]);
            return;
        }
}

}  // namespace

TEST(CardFileLoader, ImageFileOfFullSizeIsTakenAsItStandsReservedBytesIncluded)
{
    ScratchFolder folder;
    const CardImageData card = PatternedCard().Image();
    const LoadOutcome loaded = LoadBytes(folder, ImageBytes(card));
    EXPECT_EQ(loaded.result, LoadCardResult::Loaded);
    EXPECT_TRUE(loaded.isImageFile);
    ExpectSameImage(loaded.image, card);
}

TEST(CardFileLoader, OlderImageFilePutsEveryBodyAtItsSlotAndLeavesReservedBytesZero)
{
    ScratchFolder folder;
    Bytes old;
    CardImageData expected{};
    // Every body is filled with its own value, 0x10 plus its slot, and the bodies are placed back
    // to back with no reserved bytes between them, so a body placed at the wrong slot shows up as
    // the wrong value.
    for (std::size_t slot = 0; slot < tacho::kEfCount; ++slot) {
        const Bytes body = Filled(tacho::kEfSlots[slot].size, static_cast<std::uint8_t>(0x10 + slot));
        old.insert(old.end(), body.begin(), body.end());
        expected = WithBody(expected, slot, body);
    }
    ASSERT_EQ(old.size(), tacho::kOldCardImageSize);
    const LoadOutcome loaded = LoadBytes(folder, old);
    EXPECT_EQ(loaded.result, LoadCardResult::Loaded);
    EXPECT_TRUE(loaded.isImageFile);
    ExpectSameImage(loaded.image, expected);
}

TEST(CardFileLoader, CardDownloadFileWrittenByTheWriterLoadsBack)
{
    struct Case {
        const char* name;
        std::uint8_t events, faults;
        std::uint16_t activity, vehicles;
        std::uint8_t places;
        std::size_t fileSize;
    };
    // 24,975 and 24,959 bytes are also the sizes of raw images: the first header decides.
    const Case cases[] = {
        {"largest counts", 12, 24, 13'776, 200, 112, 26'336},   {"small counts", 3, 5, 1'000, 10, 7, 0},
        {"no events", 0, 24, 13'776, 200, 112, 26'336 - 1'728}, {"full image size", 12, 24, 12'415, 200, 112, 24'975},
        {"older image size", 12, 24, 12'399, 200, 112, 24'959},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchFolder folder;
        const CardImageData card = PatternedCard(c.events, c.faults, c.activity, c.vehicles, c.places).Image();
        const Bytes ddd = DddBytesOf(card);
        // A size of 0 means the case does not pin the file's size.
        if (c.fileSize != 0) {
            EXPECT_EQ(ddd.size(), c.fileSize);
        }
        const LoadOutcome loaded = LoadBytes(folder, ddd);
        EXPECT_EQ(loaded.result, LoadCardResult::Loaded);
        EXPECT_FALSE(loaded.isImageFile);
        // Download files never set the image-file flag, even at the sizes of raw images.
        ExpectSameImage(loaded.image, ExpectedFromDdd(card));
    }
}

TEST(CardFileLoader, MalformedAndOddFilesGiveTheirCodeAndImage)
{
    const CardImageData card = PatternedCard().Image();
    const Bytes ddd = DddBytesOf(card);
    const CardImageData fromDdd = ExpectedFromDdd(card);
    const Bytes identification = Filled(143, 0x33);
    const Bytes otherIdentification = Filled(143, 0x44);
    // A bogus header inside the excess of an over-long block must not start a block.
    const Bytes overlongIc = Concat({Filled(8, 0x21), Block(0x0520, 0, Filled(143, 0xEE))});
    // Declares 20 body bytes for slot 1, whose body takes 8, so 12 bytes are excess.
    const Bytes overlong = Block(0x0005, 0, Filled(20, 1));
    // A 53-byte Driving_Licence_Info block; the case below cuts 10 bytes off its end.
    const Bytes cutLicence = Block(0x0521, 0, Filled(53, 1));
    // Signature bytes that hold a whole Driving_Licence_Info data block: a loader that scans
    // through signatures would take it.
    const Bytes taggedSignature = Concat({Filled(7, 0x77), Block(0x0521, 0, Filled(53, 0x66)), Filled(63, 0x77)});
    // Counts chosen so that the download file is exactly 24,975 bytes, the size the "full image
    // size" case above checks.
    const CardImageData imageSizedCard = PatternedCard(12, 24, 12'415, 200, 112).Image();
    const Bytes imageSizedDdd = DddBytesOf(imageSizedCard);

    struct Case {
        const char* name;
        Bytes bytes;
        LoadCardResult result;
        bool isImageFile;
        CardImageData image;
    };
    // Files of 0 to 5 bytes load as an empty download with a zero image. Exactly the image size
    // without a leading block header is read as an image. 29,999 bytes still load, 30,000 give
    // TooLarge. Bytes before the first block are skipped. A repeated block keeps the later body. A
    // block of type 1 is passed over whole, so tags inside it are never read. The excess of an
    // over-long block is skipped, with any header inside it. A block cut by the end of the file
    // gives ParseFailed and a zero image.
    const Case cases[] = {
        {"empty", {}, LoadCardResult::Loaded, false, ZeroImage()},
        {"1 byte", {0x00}, LoadCardResult::Loaded, false, ZeroImage()},
        {"2 bytes", {0x05, 0x20}, LoadCardResult::Loaded, false, ZeroImage()},
        {"3 bytes", {0x05, 0x20, 0x00}, LoadCardResult::Loaded, false, ZeroImage()},
        {"4 bytes", {0x05, 0x20, 0x00, 0x00}, LoadCardResult::Loaded, false, ZeroImage()},
        {"5 bytes", {0x00, 0x02, 0x00, 0x00, 0x19}, LoadCardResult::Loaded, false, ZeroImage()},
        {"one byte over the image size", Concat({imageSizedDdd, {0xFF}}), LoadCardResult::Loaded, false,
         ExpectedFromDdd(imageSizedCard)},
        {"image size without the first header", Filled(tacho::kCardImageSize, 0x01), LoadCardResult::Loaded, true,
         [] {
             CardImageData image;
             image.fill(0x01);
             return image;
         }()},
        {"30,000 bytes", Filled(30'000, 0), LoadCardResult::TooLarge, false, ZeroImage()},
        {"29,999 bytes of a download and padding", Concat({ddd, Filled(29'999 - ddd.size(), 0xFF)}),
         LoadCardResult::Loaded, false, fromDdd},
        {"garbage before the first block", Concat({{0xAB, 0xCD, 0xEF, 0x99}, ddd}), LoadCardResult::Loaded, false,
         fromDdd},
        {"the same block twice", Concat({Block(0x0520, 0, identification), Block(0x0520, 0, otherIdentification)}),
         LoadCardResult::Loaded, false, WithBody(ZeroImage(), 5, otherIdentification)},
        {"a signature block is passed over, block tags in its bytes included",
         Concat({Block(0x0520, 1, taggedSignature), Block(0x0520, 0, identification)}), LoadCardResult::Loaded, false,
         WithBody(ZeroImage(), 5, identification)},
        {"a cut last block",
         Concat({Block(0x0520, 0, identification), Bytes(cutLicence.begin(), cutLicence.end() - 10)}),
         LoadCardResult::ParseFailed, false, ZeroImage()},
        {"a download cut inside its last data block", Bytes(ddd.begin(), ddd.end() - 140), LoadCardResult::ParseFailed,
         false, ZeroImage()},
        {"an over-long block", Concat({Block(0x0520, 0, identification), Block(0x0005, 0, overlongIc)}),
         LoadCardResult::Loaded, false, WithBody(WithBody(ZeroImage(), 5, identification), 1, Filled(8, 0x21))},
        {"an over-long block at the end of the file", Block(0x0005, 0, Filled(20, 1)), LoadCardResult::Loaded, false,
         WithBody(ZeroImage(), 1, Filled(8, 1))},
        {"an over-long block cut by the end of the file", Bytes(overlong.begin(), overlong.end() - 1),
         LoadCardResult::ParseFailed, false, ZeroImage()},
    };
    // Each case gets its own folder, so files of one case never meet another's.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchFolder folder;
        const LoadOutcome loaded = LoadBytes(folder, c.bytes);
        EXPECT_EQ(loaded.result, c.result);
        EXPECT_EQ(loaded.isImageFile, c.isImageFile);
        ExpectSameImage(loaded.image, c.image);
    }
}

TEST(CardFileLoader, MissingFileOrFolderGivesNoSuchFileAndAZeroImage)
{
    ScratchFolder folder;
    ASSERT_TRUE(std::filesystem::create_directory(folder.File("sub")));
    // A missing file and a path that is a folder both give NoSuchFile, reset the flag and zero the
    // image.
    for (const std::filesystem::path& name : {folder.File("absent.DDD"), folder.File("sub")}) {
        SCOPED_TRACE(name.string());
        CardImageData image;
        image.fill(0x5A);
        bool isImageFile = true;
        EXPECT_EQ(tacho::LoadCardFile(name, image, isImageFile), LoadCardResult::NoSuchFile);
        EXPECT_FALSE(isImageFile);
        ExpectSameImage(image, ZeroImage());
    }
}

// The cause goes back to the window, which names it in its one box.
TEST(CardFileLoader, AFileThatDoesNotOpenGivesOpenFailedWithTheSystemsText)
{
    const std::optional<std::filesystem::path> unreadable = testsupport::UnreadablePlainFile();
    // The support code may find no such file on this machine; then the test is skipped rather than
    // failed.
    if (!unreadable)
        GTEST_SKIP() << "no plain file here that does not open";
    CardImageData image;
    image.fill(0x5A);
    bool isImageFile = true;
    // Starts non-empty so the test sees the loader replace it with the system's text, and then
    // clear it on the later successful load.
    std::string openError = "stale";
    EXPECT_EQ(tacho::LoadCardFile(*unreadable, image, isImageFile, openError), LoadCardResult::OpenFailed);
    EXPECT_EQ(openError, "Permission denied");
    EXPECT_FALSE(isImageFile);
    ExpectSameImage(image, ZeroImage());

    ScratchFolder folder;
    WriteFileBytes(folder.File("card.bin"), ImageBytes(PatternedCard().Image()));
    EXPECT_EQ(tacho::LoadCardFile(folder.File("card.bin"), image, isImageFile, openError), LoadCardResult::Loaded);
    EXPECT_EQ(openError, "");
}

// Every kind of card file through the one opening the window and the KK1 conversion share.
TEST(CardFileLoader, LoadCardOrZoltFileTellsTheKindAndWhyNot)
{
    ScratchFolder folder;
    const CardImageData card = PatternedCard().Image();
    tacho::CardImageD7 record{};
    // Builds a Zolt record from the card and reads it back, so fromRecord is exactly what a Zolt
    // load should give.
    tacho::CardImageToD7(card, record, 0x5A);
    CardImageData fromRecord{};
    tacho::CardImageFromD7(record, fromRecord);
    WriteFileBytes(folder.File("image.bin"), ImageBytes(card));
    WriteFileBytes(folder.File("card.DDD"), DddBytesOf(card));
    WriteFileBytes(folder.File("record.Zolt"), Bytes(record.begin(), record.end()));
    WriteFileBytes(folder.File("short.ZOLT"), Filled(100, 1));
    WriteFileBytes(folder.File("big.DDD"), Filled(30'000, 0));
    ASSERT_TRUE(std::filesystem::create_directory(folder.File("folder.DDD")));

    // The bytes the image holds before each case; the cases show Missing and ZoltUnreadable leave
    // them, while Unreadable and OpenFailed zero the image, and a missing path here leaves the
    // image alone, unlike LoadCardFile.
    CardImageData stale;
    stale.fill(0x5A);
    struct Case {
        const char* name;
        tacho::CardFileOutcome outcome;
        bool zolt;
        bool isImageFile;
        std::string reason;
        CardImageData image;  // afterwards
    };
    // record.Zolt and short.ZOLT both count as Zolt, so the extension's case does not matter. The
    // short one names the 100 bytes it found out of the 24,988 a record needs, and big.DDD gives
    // Unreadable at the 30,000 bytes that LoadCardFile refuses as too large.
    const Case cases[] = {
        {"image.bin", tacho::CardFileOutcome::Loaded, false, true, "", card},
        {"card.DDD", tacho::CardFileOutcome::Loaded, false, false, "", ExpectedFromDdd(card)},
        {"record.Zolt", tacho::CardFileOutcome::Loaded, true, false, "", fromRecord},
        {"short.ZOLT", tacho::CardFileOutcome::ZoltUnreadable, true, false,
         utility::Pl("Odczyt poza końcem pliku (100 z 24988 bajtów)"), stale},
        {"absent.DDD", tacho::CardFileOutcome::Missing, false, false, "", stale},
        {"folder.DDD", tacho::CardFileOutcome::Missing, false, false, "", stale},
        {"big.DDD", tacho::CardFileOutcome::Unreadable, false, false, "", ZeroImage()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CardImageData image = stale;
        tacho::CardImageD7 read{};
        const tacho::CardFileOpening opening = tacho::LoadCardOrZoltFile(folder.File(c.name), image, read);
        EXPECT_EQ(opening.outcome, c.outcome);
        EXPECT_EQ(opening.zolt, c.zolt);
        EXPECT_EQ(opening.isImageFile, c.isImageFile);
        EXPECT_EQ(opening.reason, c.reason);
        ExpectSameImage(image, c.image);
        // Only a Zolt file that loaded fills the read record.
        if (c.zolt && c.outcome == tacho::CardFileOutcome::Loaded) {
            EXPECT_EQ(read, record);
        }
    }
    // Runs only where the support code finds a plain file that does not open.
    if (const std::optional<std::filesystem::path> unreadable = testsupport::UnreadablePlainFile()) {
        CardImageData image = stale;
        tacho::CardImageD7 read{};
        const tacho::CardFileOpening opening = tacho::LoadCardOrZoltFile(*unreadable, image, read);
        EXPECT_EQ(opening.outcome, tacho::CardFileOutcome::OpenFailed);
        EXPECT_EQ(opening.reason, "Permission denied");
        ExpectSameImage(image, ZeroImage());
    }
}

TEST(CardFileLoader, LoadingLeavesTheSignatureAreaAlone)
{
    ScratchFolder folder;
    // Sets the shared signature area to the valid signatures before loading, so the check after
    // the load shows the loader does not write to it.
    tacho::SignatureArea = ValidSignatures();
    const LoadOutcome loaded = LoadBytes(folder, DddBytesOf(PatternedCard().Image()));
    EXPECT_EQ(loaded.result, LoadCardResult::Loaded);
    EXPECT_EQ(tacho::SignatureArea, ValidSignatures());
    // Resets the shared area so that later tests start from zeros.
    tacho::SignatureArea.fill(0);
}

TEST(CardFileLoader, FileNamesOfAnyAlphabetAreFound)
{
    ScratchFolder folder;
    // The second name holds a slash, so it also makes a subfolder, created just before the file is
    // written.
    for (const char* name : {"Łódź żółw.DDD", "Søren Ж/karta ø.DDD"}) {
        SCOPED_TRACE(name);
        const std::filesystem::path path = folder.File(name);
        std::filesystem::create_directories(path.parent_path());
        WriteFileBytes(path, ImageBytes(PatternedCard().Image()));
        CardImageData image{};
        bool isImageFile = false;
        EXPECT_EQ(tacho::LoadCardFile(path, image, isImageFile), LoadCardResult::Loaded);
        EXPECT_TRUE(isImageFile);
        ExpectSameImage(image, PatternedCard().Image());
    }
}

TEST(CardFileLoader, ImageReadersChangeTheImageOnlyOnSuccess)
{
    ScratchFolder folder;
    const CardImageData card = PatternedCard().Image();
    WriteFileBytes(folder.File("full.bin"), ImageBytes(card));
    WriteFileBytes(folder.File("short.bin"), Filled(100, 1));
    CardImageData image{};
    image.fill(0x5A);
    // A file too short for either size, a full-size file given to the older-size reader, and a
    // missing file all fail, and the image must keep all its 0x5A bytes.
    EXPECT_FALSE(tacho::ReadCardImageFile(folder.File("short.bin"), image));
    EXPECT_FALSE(tacho::ReadOldCardImageFile(folder.File("short.bin"), image));
    EXPECT_FALSE(tacho::ReadOldCardImageFile(folder.File("full.bin"), image));
    EXPECT_FALSE(tacho::ReadCardImageFile(folder.File("absent.bin"), image));
    CardImageData untouched;
    untouched.fill(0x5A);
    ExpectSameImage(image, untouched);
    // Only now does a read succeed, and it replaces the whole image.
    EXPECT_TRUE(tacho::ReadCardImageFile(folder.File("full.bin"), image));
    ExpectSameImage(image, card);
}
