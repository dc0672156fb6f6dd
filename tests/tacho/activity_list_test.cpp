/*
 * Checks the daily activity listing built from a synthetic card image, the decoder of one day's
 * change words, and the sorting of listing lines. Each CardBuilder describes a card, Build runs
 * BuildDailyActivityList into a Listing, and tests either compare whole lines or pick lines by the
 * tag that ends their key. DecodeActivityDay is fed raw big-endian change words and fills five
 * per-activity totals in seconds plus one text per change. Expected totals show the day is counted
 * from each change to the next, and from the last change to midnight, never above 86400 seconds.
 */
#include "tacho/activity_list.h"

#include "tacho/list_lines.h"
#include "tests/support/card_builder.h"
#include "utility/cp1250.h"
#include "utility/datetime.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace tacho;
using testsupport::CardBuilder;
using testsupport::ChangeWord;
using testsupport::TimeReal;
using utility::Pl;

namespace {

// The dotted rule that the listing prints after the daily distance (" AR#") and as the last line
// of each day (" BW#").
const std::string kRule =
    ". . . . . . . . . . . . . . . . . . . . . . . . . . . . . . . . . . . . . . . . . . . . . . .";

// What one BuildDailyActivityList call leaves behind, gathered so that each test can check every
// output at once.
struct Listing {
    std::vector<std::string> lines;
    // Starts with a value no card can give, so a test sees that the call replaces the list rather
    // than appending to it; the empty area test expects it empty afterwards.
    std::vector<std::string> dayValues{"stale=1"};
    // -1 before the call; with no day on the card the empty area test expects both to stay -1,
    // otherwise they hold the encoded dates of the first and last listed day.
    double first = -1;
    double last = -1;
    std::vector<std::string> errors;
};

Listing Build(const CardBuilder& card)
{
    Listing l;
    // The problems make one error box of the preview: one text, or none.
    const std::string problems = BuildDailyActivityList(card.Image(), l.first, l.last, l.lines, l.dayValues);
    if (!problems.empty())
        l.errors.push_back(problems);
    return l;
}

// Formats seconds as two-digit hours, minutes and seconds for comparison with
// utility::TimeToHMSTextB, e.g. 36780 gives "10:13:00"; hours keep two digits only up to 99.
std::string Hms(std::int64_t seconds)
{
    const auto two = [](std::int64_t v) { return std::string(1, char('0' + v / 10)) + char('0' + v % 10); };
    return two(seconds / 3600) + ":" + two(seconds / 60 % 60) + ":" + two(seconds % 60);
}

// Keeps the lines whose key ends in `tag`, such as " BB#" for the change lines, so a test can
// check one section without spelling out the whole day.
std::vector<std::string> LinesWithTag(const Listing& l, const std::string& tag)
{
    std::vector<std::string> out;
    for (const auto& line : l.lines)
        if (KeyOfLine(line).ends_with(tag))
            out.push_back(line);
    return out;
}

}  // namespace

// Driving (activity 3) starts at 06:00 and rest (0) at 14:30, so driving totals 14:30-06:00 =
// 08:30 and rest runs to midnight, 09:30; the six hours before the first change count under no
// activity. Counter 0x0123 shows as "0123." in every key and "123." in the day line, and 250 is
// the daily distance.
TEST(DailyActivityList, OneDayLineByLine)
{
    CardBuilder card;
    card.Day(TimeReal(2011, 5, 17), 0x0123, 250,
             {ChangeWord(0, 0, 0, 3, 6 * 60), ChangeWord(0, 0, 0, 0, 14 * 60 + 30)});
    const Listing l = Build(card);
    const std::string k = "2011-05-17 0123. 00:00:00";
    const std::vector<std::string> expected = {
        k + " A5#" + std::string(56, '_'),
        k + " AA#123. Data: 2011-05-17 (Wtorek)",
        k + Pl(" AB#  I. Sumy czasów czynności:"),
        k + " AC#    09:30:00/przerwa-odpoczynek",
        k + Pl(" AD#    00:00:00/dyspozycyjność"),
        k + " AE#    00:00:00/praca",
        k + " AF#    08:30:00/prowadzenie",
        k + Pl(" AG#    00:00:00/czynność nieistotna"),
        k + " AP#  II. Dzienny przebieg: 250",
        k + " AR#" + kRule,
        k + Pl(" AT#  III. Terminy rozpoczęcia kolejnych czynności:"),
        "2011-05-17 0123. 06:00:00 BB#" + Pl(" 06:00:00 Karta włożona, w slocie kierowcy/ jeden kierowca/prowadzenie"),
        "2011-05-17 0123. 14:30:00 BB#" +
            Pl(" 14:30:00 Karta włożona, w slocie kierowcy/ jeden kierowca/przerwa-odpoczynek"),
        "2011-05-17 0123. 23:59:59:99 BW#" + kRule,
    };
    EXPECT_EQ(l.lines, expected);
    // One "yyyymmdd=counter" entry for each listed day.
    EXPECT_EQ(l.dayValues, std::vector<std::string>{"20110517=123"});
    EXPECT_EQ(l.first, utility::EncodeDate(2011, 5, 17));
    EXPECT_EQ(l.last, utility::EncodeDate(2011, 5, 17));
    EXPECT_TRUE(l.errors.empty());
}

TEST(DailyActivityList, EveryStartMinuteGivesExactTotals)
{
    // Pairs every start minute with a second minute spread over the day; for minute 100 the second
    // is (700+13) % 1440 = 713, so activity 2 runs 613 minutes (10:13:00) and activity 1 runs from
    // 11:53 to midnight, 43620 seconds (12:07:00).
    for (int minute = 0; minute < 24 * 60; ++minute) {
        const int second = (minute * 7 + 13) % (24 * 60);
        const int a = std::min(minute, second);
        const int b = std::max(minute, second);
        std::array<std::int64_t, 5> totals{};
        std::vector<std::string> texts;
        const std::uint16_t w1 = ChangeWord(0, 0, 0, 2, a);
        const std::uint16_t w2 = ChangeWord(0, 0, 0, 1, b);
        const std::uint8_t words[] = {std::uint8_t(w1 >> 8), std::uint8_t(w1), std::uint8_t(w2 >> 8), std::uint8_t(w2)};
        ASSERT_TRUE(DecodeActivityDay(words, totals, texts));
        ASSERT_EQ(texts.size(), 2u);
        EXPECT_EQ(utility::TimeToHMSTextB(static_cast<double>(totals[2]) / 86400), Hms((b - a) * 60LL))
            << a << " " << b;
        // The last change's activity always runs to midnight, 86400 - b*60 seconds.
        EXPECT_EQ(utility::TimeToHMSTextB(static_cast<double>(totals[1]) / 86400), Hms(86400 - b * 60LL)) << b;
    }
}

TEST(DailyActivityList, AWholeDayTotalsTwentyFourHours)
{
    // One change to rest at 00:00: the rest runs to the next midnight.
    CardBuilder card;
    card.Day(TimeReal(2011, 5, 17), 0x0123, 0, {ChangeWord(0, 0, 0, 0, 0)});
    const Listing l = Build(card);
    EXPECT_EQ(LinesWithTag(l, " AC#"),
              std::vector<std::string>{"2011-05-17 0123. 00:00:00 AC#    24:00:00/przerwa-odpoczynek"});
    EXPECT_EQ(LinesWithTag(l, " AF#"),
              std::vector<std::string>{"2011-05-17 0123. 00:00:00 AF#    00:00:00/prowadzenie"});
}

TEST(DailyActivityList, DamagedDaysNeverTotalMoreThanADay)
{
    // Words whose times run back and forth at random, as a damaged record may hold them.
    std::uint32_t seed = 12345;
    // A fixed linear congruential generator keeps the 500 damaged days the same on every run; the
    // low eight bits are dropped before taking the range.
    const auto next = [&](std::uint32_t range) {
        seed = seed * 1103515245u + 12345u;
        return static_cast<int>((seed >> 8) % range);
    };
    bool reachedADay = false;
    for (int day = 0; day < 500; ++day) {
        std::vector<std::uint8_t> bytes;
        const int words = 1 + next(12);
        for (int w = 0; w < words; ++w) {
            const std::uint16_t word = ChangeWord(0, 0, next(2), next(4), next(24 * 60));
            bytes.push_back(std::uint8_t(word >> 8));
            bytes.push_back(std::uint8_t(word));
        }
        std::array<std::int64_t, 5> totals{};
        std::vector<std::string> texts;
        ASSERT_TRUE(DecodeActivityDay(bytes, totals, texts));
        std::int64_t sum = 0;
        for (const std::int64_t t : totals) {
            EXPECT_GE(t, 0);
            sum += t;
        }
        // Whatever order the times come in, the five totals together must not pass one day, and at
        // least one of the 500 days must reach it exactly, so the cap is shown to be reached and
        // not just avoided.
        ASSERT_LE(sum, 86400) << "day " << day;
        reachedADay = reachedADay || sum == 86400;
    }
    EXPECT_TRUE(reachedADay);
}

TEST(DailyActivityList, OddChangeWords)
{
    struct Case {
        const char* name;
        std::vector<std::uint16_t> words;
        bool ok;
        // Indexed by activity code 0 to 3 (rest, availability, work, driving, the listing's own
        // order); the "card out" case puts a whole day under index 4 when the word's third field
        // is set.
        std::array<std::int64_t, 5> totals;
        std::size_t texts;
    };
    // In "out of order" the step from 600 back to 300 minutes adds 0, then work runs 300 to 900
    // minutes (36000 s) and rest 900 minutes to midnight (32400 s). In "back and forth" driving
    // takes 0 to 1439 minutes (86340 s); after that only 60 seconds of the day remain, which go to
    // work and leave nothing for the rest. A time of 1440 minutes fails the day: totals counted
    // before it stay, texts come back empty.
    const Case cases[] = {
        {"no words", {}, true, {0, 0, 0, 0, 0}, 0},
        {"out of order counts 0",
         {ChangeWord(0, 0, 0, 3, 600), ChangeWord(0, 0, 0, 2, 300), ChangeWord(0, 0, 0, 0, 900)},
         true,
         {86400 - 54000, 0, 36000, 0, 0},
         3},
        {"back and forth counts at most one day",
         {ChangeWord(0, 0, 0, 3, 0), ChangeWord(0, 0, 0, 0, 1439), ChangeWord(0, 0, 0, 2, 0),
          ChangeWord(0, 0, 0, 1, 1439)},
         true,
         {0, 0, 60, 86340, 0},
         4},
        {"card out, unknown", {ChangeWord(0, 0, 1, 3, 0)}, true, {0, 0, 0, 0, 86400}, 1},
        {"last change at 23:59 runs a minute", {ChangeWord(0, 0, 0, 2, 1439)}, true, {0, 0, 60, 0, 0}, 1},
        {"24:00 fails the day",
         {ChangeWord(0, 0, 0, 3, 60), ChangeWord(0, 0, 0, 2, 120), ChangeWord(0, 0, 0, 0, 1440)},
         false,
         {0, 0, 0, 3600, 0},
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::uint8_t> bytes;
        for (const auto w : c.words) {
            bytes.push_back(std::uint8_t(w >> 8));
            bytes.push_back(std::uint8_t(w));
        }
        std::array<std::int64_t, 5> totals{};
        // Starts non-empty, so the expected text counts show the decoder replaces the texts, and
        // that a failed day leaves none.
        std::vector<std::string> texts{"old"};
        EXPECT_EQ(DecodeActivityDay(bytes, totals, texts), c.ok);
        EXPECT_EQ(totals, c.totals);
        EXPECT_EQ(texts.size(), c.texts);
    }
}

TEST(DailyActivityList, RingWrapsAndWalkStopsAtTheNewest)
{
    CardBuilder card;
    // Gives a 100-byte activity ring whose first record starts at offset 90; a day of 12 header
    // bytes and one 2-byte word takes offsets 90 to 103, so its last four bytes wrap to 0 to 3.
    card.Counts(12, 24, 100, 200, 112).RingStart(90);
    card.Day(TimeReal(2012, 3, 1), 0x0001, 1, {ChangeWord(0, 0, 0, 3, 60)});  // 90..103 wraps
    card.Day(TimeReal(2012, 3, 2), 0x0002, 2, {ChangeWord(0, 0, 0, 2, 120)});
    card.Day(TimeReal(2012, 3, 3), 0x0003, 3, {ChangeWord(0, 0, 0, 1, 180), ChangeWord(0, 0, 0, 0, 200)});
    // Bytes after the newest record that look like one more day must not be listed.
    CardBuilder extra = card;
    extra.Day(TimeReal(2012, 3, 4), 0x0004, 4, {});
    // The newest pointer lands on the third day's start, (90 + 14 + 14) % 100 = 18, so the walk
    // must stop there although a fourth day follows.
    extra.ActivityPointers(90, static_cast<std::uint16_t>((90 + 14 + 14) % 100));
    for (const CardBuilder* c : {&card, &extra}) {
        const Listing l = Build(*c);
        EXPECT_EQ(l.dayValues, (std::vector<std::string>{"20120301=1", "20120302=2", "20120303=3"}));
        const auto changes = LinesWithTag(l, " BB#");
        ASSERT_EQ(changes.size(), 4u);
        EXPECT_TRUE(changes[0].starts_with("2012-03-01 0001. 01:00:00 BB#"));
        EXPECT_EQ(l.first, utility::EncodeDate(2012, 3, 1));
        EXPECT_EQ(l.last, utility::EncodeDate(2012, 3, 3));
        EXPECT_TRUE(l.errors.empty());
    }
}

TEST(DailyActivityList, OldestEqualsNewestListsOneDay)
{
    CardBuilder card;
    card.Day(TimeReal(2012, 3, 1), 1, 0, {}).Day(TimeReal(2012, 3, 2), 2, 0, {});
    // The first day takes 12 bytes with no words, so both pointers name the second day; oldest
    // equal to newest must list that one day, not a full lap.
    card.ActivityPointers(12, 12);
    const Listing l = Build(card);
    EXPECT_EQ(l.dayValues, std::vector<std::string>{"20120302=2"});
    EXPECT_EQ(LinesWithTag(l, " A5#").size(), 1u);
}

TEST(DailyActivityList, EmptyAreaGivesNothing)
{
    const Listing l = Build(CardBuilder());
    EXPECT_TRUE(l.lines.empty());
    EXPECT_TRUE(l.dayValues.empty());
    EXPECT_EQ(l.first, -1);
    EXPECT_EQ(l.last, -1);
    EXPECT_TRUE(l.errors.empty());
}

TEST(DailyActivityList, DamagedRingEndsWithinOneLapAndOneBox)
{
    struct Case {
        const char* name;
        std::uint16_t newest;
        std::size_t days;
    };
    // Ten 14-byte days fill a 140-byte ring exactly; they chain around for ever.
    const Case cases[] = {
        {"newest not at a record start", 5, 10},
        {"newest outside the ring", 139 + 1000, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CardBuilder card;
        card.Counts(12, 24, 140, 200, 112);
        for (int d = 0; d < 10; ++d)
            card.Day(TimeReal(2012, 4, 1 + d), static_cast<std::uint16_t>(d), 0, {ChangeWord(0, 0, 0, 3, 1500)});
        // Every day's single change is at minute 1500, past 24:00, so each day fails to decode:
        // all ten days still give their day values but no change lines, and their failures share
        // the one error text with the note on the damaged ring.
        card.ActivityPointers(0, c.newest);
        const Listing l = Build(card);
        EXPECT_EQ(l.dayValues.size(), c.days);
        ASSERT_EQ(l.errors.size(), 1u);  // ten failing days and the damage, in one box
        EXPECT_NE(l.errors[0].find(Pl("Nie można utworzyć listy zmian dziennych dla 2012-04-01 l.0")),
                  std::string::npos);
        EXPECT_NE(l.errors[0].find(Pl("2012-04-10 l.9")), std::string::npos);
        EXPECT_NE(l.errors[0].find(Pl("uszkodzony")), std::string::npos);
        EXPECT_TRUE(LinesWithTag(l, " BB#").empty());
        EXPECT_EQ(l.last, utility::EncodeDate(2012, 4, 10));
    }
    // A record length beyond the ring stops at once.
    CardBuilder bad;
    // Writes 20000 into the record-length word (ring offset 2) of the only day, far beyond the
    // ring, so the walk stops before listing anything and reports one error.
    bad.Day(TimeReal(2012, 4, 1), 1, 0, {}).WordBE(field::kActivityRing + 2, 20000);
    const Listing l = Build(bad);
    EXPECT_TRUE(l.lines.empty());
    ASSERT_EQ(l.errors.size(), 1u);
}

TEST(DailyActivityList, CounterDigitsAndShortRecords)
{
    CardBuilder card;
    card.Day(TimeReal(2013, 1, 5), 0x01A3, 7, {});
    card.WordBE(field::kActivityRing + 2, 8);  // a record of 8 bytes: a date, no counter, no words
    card.ActivityPointers(0, 0);
    Listing l = Build(card);
    // The 8-byte record has no counter bytes, so the day value shows counter 0.
    EXPECT_EQ(l.dayValues, std::vector<std::string>{"20130105=0"});
    EXPECT_TRUE(LinesWithTag(l, " BB#").empty());
    EXPECT_TRUE(l.errors.empty());
    CardBuilder hex;
    hex.Day(TimeReal(2013, 1, 5), 0x01A3, 7, {ChangeWord(0, 0, 0, 3, 0)});
    l = Build(hex);
    // The counter appears in hex: "1A3" in the day value and day line, padded to four digits
    // ("01A3.") in the line keys.
    EXPECT_EQ(l.dayValues, std::vector<std::string>{"20130105=1A3"});
    ASSERT_FALSE(l.lines.empty());
    EXPECT_TRUE(l.lines[1].starts_with("2013-01-05 01A3. 00:00:00 AA#1A3. Data: 2013-01-05 (Sobota)")) << l.lines[1];
}

TEST(ListLines, SortByKeyIsOrdinalAndStable)
{
    CardBuilder card;
    // Two changes within one minute share a key; a change at 00:00 follows the " AT#" line.
    card.Day(TimeReal(2011, 5, 17), 0x0123, 0,
             {ChangeWord(0, 0, 0, 0, 0), ChangeWord(0, 0, 0, 3, 360), ChangeWord(0, 0, 0, 2, 360)});
    Listing l = Build(card);
    std::vector<std::string> lines = l.lines;
    // Reverses all lines but the first and then moves the first to the end, so the sort has work
    // to do at both ends and meets the equal-key 06:00 lines in reversed order.
    std::reverse(lines.begin() + 1, lines.end());
    lines.push_back(lines[0]);
    lines.erase(lines.begin());
    SortLinesByKey(lines);
    std::vector<std::string> keys;
    for (const auto& line : lines)
        keys.emplace_back(KeyOfLine(line));
    EXPECT_TRUE(std::is_sorted(keys.begin(), keys.end()));
    const auto at = [&](const std::string& text) {
        return std::find_if(lines.begin(), lines.end(),
                            [&](const std::string& s) { return s.find(text) != std::string::npos; });
    };
    EXPECT_LT(at(Pl("III. Terminy")), at(Pl("00:00:00 Karta")));
    // Reversed input: the two 06:00 changes come out in reversed order, their ties kept.
    EXPECT_LT(at("/praca"), at("/prowadzenie"));
    EXPECT_EQ(KeyOfLine("no key"), "no key");
    // Keys compare as unsigned bytes: "\xB9" (0xB9) sorts after 'z' (0x7A), and only the part
    // before '#' counts, since the tails b, a, c are ignored.
    std::vector<std::string> bytes = {"\xB9#b", "z#a", "a#c"};
    SortLinesByKey(bytes);
    EXPECT_EQ(bytes, (std::vector<std::string>{"a#c", "z#a", "\xB9#b"}));
}
