/*
 * Checks the line-based reader that turns RPX text into a TRpDocnode tree, and the decoder that
 * turns file bytes into that text. Trees are compared through Shape, a one-line rendering, against
 * expected strings. LiveDocnodes is sampled before and after each reading to show that every node
 * is freed, including when a bounded reading stops at a crowded page. Randomly damaged input, a
 * very deep chain and declared encodings probe the edges of both functions.
 */
#include "report/output/xml/rpx_reader.h"

#include "utility/cp1250.h"

#include <gtest/gtest.h>

#include <random>

namespace report::output {
namespace {

// "Name[attr=value,...]{text}(children)" of a tree.
QString Shape(const TRpDocnode& node)
{
    // Children are rendered recursively and separated by spaces, and each attribute value is taken
    // at the same index as its name. Example: a QXDoc root with one child Item holding Type=text
    // and the text Hi gives QXDoc(Item[Type=text]{Hi}).
    QString text = node.Name;
    if (!node.AttributeNames.isEmpty()) {
        QStringList pairs;
        for (qsizetype i = 0; i < node.AttributeNames.size(); ++i)
            pairs << node.AttributeNames[i] + QLatin1Char('=') + node.AttributeValues[i];
        text += QLatin1Char('[') + pairs.join(QLatin1Char(',')) + QLatin1Char(']');
    }
    if (!node.Text.isEmpty())
        text += QLatin1Char('{') + node.Text + QLatin1Char('}');
    if (!node.Children.empty()) {
        QStringList children;
        for (const auto& child : node.Children)
            children << Shape(*child);
        text += QLatin1Char('(') + children.join(QLatin1Char(' ')) + QLatin1Char(')');
    }
    return text;
}

TEST(RpxReaderTest, LinesBecomeATree)
{
    struct Row {
        const char* name;
        const char* text;
        const char* shape;
    };
    // Each row holds the case name for SCOPED_TRACE, the input text and the Shape the tree must
    // have; every row is read from its own fresh text.
    const Row rows[] = {
        {"lines before the root are skipped",
         "<?xml version=\"1.0\"?>\n<Header Pagewidth=\"1\">\n<QXDoc>\n<A>\n</A>\n</QXDoc>", "QXDoc(A)"},
        {"short lines are ignored", "<QXDoc>\n<A>\nab\n  x \n</A>\n</QXDoc>", "QXDoc(A)"},
        {"an element closed on its own line", "<QXDoc>\n<A>one</A>\n<B>two</B>\n</QXDoc>", "QXDoc(A{one} B{two})"},
        {"text is appended up to a <", "<QXDoc>\n<A>\nabc\ndef<x\n</A>\n</QXDoc>", "QXDoc(A{abcdef})"},
        {"an end tag with nothing open ends the reading", "<QXDoc>\n</QXDoc>\n<A>\n</A>", "QXDoc"},
        {"an unclosed document ends with its text", "<QXDoc>\n<A>\n<B>", "QXDoc(A(B))"},
        {"attributes in order", "<QXDoc>\n<Item Type=\"text\" X=\"1.5\" Y = \"2\">Hi</Item>\n</QXDoc>",
         "QXDoc(Item[Type=text,X=1.5,Y=2]{Hi})"},
        {"an = inside a value", "<QXDoc>\n<Item Text=\"a=b\" B=\"c\">t</Item>\n</QXDoc>",
         "QXDoc(Item[Text=a=b,B=c]{t})"},
        {"/ and the name inside a value close nothing", "<QXDoc>\n<Page Text=\"x/Page\">\n<Item/>\n</Page>\n</QXDoc>",
         "QXDoc(Page[Text=x/Page](Item))"},
        {"an unclosed quote ends with the line", "<QXDoc>\n<A B=\"open\n<C>x</C>\n</A>\n</QXDoc>",
         "QXDoc(A[B=open](C{x}))"},
        {"an = at the end of the line", "<QXDoc>\n<A B=\n</A>\n</QXDoc>", "QXDoc(A[B=])"},
        {"a self-closed element", "<QXDoc>\n<A B=\"1\"/>\n<C>\n</C>\n</QXDoc>", "QXDoc(A[B=1] C)"},
        {"the root's own attributes", "<QXDoc Version=\"2\">\n</QXDoc>", "QXDoc[Version=2]"},
        {"comments are skipped", "<QXDoc>\n<!-- a note -->\n<A>\n</A>\n</QXDoc>", "QXDoc(A)"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const std::unique_ptr<TRpDocnode> root = ReadRpxText(QString::fromUtf8(row.text));
        ASSERT_NE(root, nullptr);
        EXPECT_EQ(Shape(*root), QString::fromUtf8(row.shape));
    }
    // A document whose root is not QXDoc reads as no tree at all.
    EXPECT_EQ(ReadRpxText(QStringLiteral("<Other>\n</Other>")), nullptr);
}

TEST(RpxReaderTest, NodesAreCountedWhileTheyLive)
{
    // The count is compared against a baseline rather than zero, since nodes made elsewhere may
    // still be alive; the root plus A, B and C make four.
    const std::size_t before = LiveDocnodes();
    {
        const auto root = ReadRpxText(QStringLiteral("<QXDoc>\n<A>\n<B>x</B>\n</A>\n<C/>\n</QXDoc>"));
        EXPECT_EQ(LiveDocnodes(), before + 4);
    }
    EXPECT_EQ(LiveDocnodes(), before);
}

TEST(RpxReaderTest, TheDeclaredEncodingIsRead)
{
    struct Row {
        QByteArray bytes;
        const char* text;  // UTF-8
    };
    // Each row pairs raw bytes with the UTF-8 text the decoded result must end with; endsWith is
    // used because the decoded text keeps the declaration line in front. Without a declaration the
    // bytes are read as UTF-8, and a leading byte-order mark must be dropped.
    const Row rows[] = {
        {QByteArray("<QXDoc>\xC5\x81\xC3\xB3"
                    "d\xC5\xBA"),
         "<QXDoc>Łódź"},
        {QByteArray("<?xml version=\"1.0\" encoding=\"windows-1250\"?>\n\xA3\xF3"
                    "d\x9F"),
         "Łódź"},
        {QByteArray("<?xml version='1.0' encoding='ISO-8859-1'?>\n\xE9"), "é"},
        {QByteArray("\xEF\xBB\xBF<QXDoc>"), "<QXDoc>"},
    };
    for (const Row& row : rows) {
        QString text;
        QString error;
        ASSERT_TRUE(DecodeRpxBytes(row.bytes, text, error)) << error.toStdString();
        EXPECT_TRUE(text.endsWith(QString::fromUtf8(row.text))) << text.toStdString();
        EXPECT_FALSE(text.startsWith(QChar(0xFEFF)));
    }
    QString text;
    QString error;
    // An encoding name the decoder does not know fails the decoding, and the error must carry that
    // name.
    EXPECT_FALSE(DecodeRpxBytes("<?xml version=\"1.0\" encoding=\"klingon-7\"?>\n<QXDoc>", text, error));
    EXPECT_TRUE(error.contains(QLatin1String("klingon-7")));
}

// Damaged documents made from the fixtures: whatever comes in, the reader ends, within its
// buffers, and frees every node.
TEST(RpxReaderTest, DamagedDocumentsAreReadSafely)
{
    // The fixture's one page holds two Item elements, which is why the bounded reading below uses
    // 2.
    const std::string fixture =
        "<?xml version=\"1.0\"?>\n<QXDoc>\n<Header Pagewidth=\"210\" Pageheight=\"297\"/>\n"
        "<Page Number=\"1\">\n<Item Type=\"text\" X=\"10\" Y=\"20\" Height=\"5\" Text=\"a=b\">Jazda</Item>\n"
        "<Item Type=\"image\" Cmp=\"lzw\">80 18 4C 46 38 08</Item>\n</Page>\n</QXDoc>\n";
    const std::size_t before = LiveDocnodes();
    int stopped = 0;
    // A fixed seed keeps the 2000 damaged inputs the same on every run, so a failure can be
    // replayed.
    std::mt19937 random(1234);
    for (int round = 0; round < 2000; ++round) {
        std::string bytes = fixture;
        // Each round starts from an intact copy and overwrites 1 to 8 random bytes. On rounds 0,
        // 3, 6 and so on it also cuts the text to a random shorter length.
        const int flips = 1 + static_cast<int>(random() % 8);
        for (int f = 0; f < flips; ++f)
            bytes[random() % bytes.size()] = static_cast<char>(random() % 256);
        if (round % 3 == 0)
            bytes.resize(random() % bytes.size());
        QString text;
        QString error;
        // Bytes the decoder refuses, for example a damaged encoding declaration, never reach the
        // reader.
        if (!DecodeRpxBytes(QByteArray::fromStdString(bytes), text, error))
            continue;
        static_cast<void>(ReadRpxText(text));
        // And with a bound the fixture's page is at: damage may take it past or end it early.
        std::optional<QString> crowded;
        static_cast<void>(ReadRpxText(text, 2, crowded));
        stopped += crowded.has_value();
    }
    // Both readings in every round must have released their nodes. The bounded reading must also
    // stop in some rounds and complete in others, which shows the bound of 2 is both reached and
    // passed.
    EXPECT_EQ(LiveDocnodes(), before);
    EXPECT_GT(stopped, 0);
    EXPECT_LT(stopped, 2000);
}

// A page's elements, at any depth, are counted as they are read: the reading stops at the first
// past the bound, names the page and frees what it read; elements outside pages and pages
// after pages count nothing.
TEST(RpxReaderTest, ReadingStopsAtThePageWithTooManyElements)
{
    struct Row {
        const char* body;
        const char* crowded;  // nullptr: read whole
    };
    // Each row is read with a bound of 3 elements per page. Four items stop the reading at page 1.
    // In the third row the page name comes from Number with its surrounding spaces trimmed. The
    // nested row counts the outer Item with its three inner ones, four in all. A page without
    // Number still stops the reading, with an empty name.
    const Row rows[] = {
        {"<Page Number=\"1\">\n<Item/>\n<Item/>\n<Item/>\n</Page>", nullptr},
        {"<Page Number=\"1\">\n<Item/>\n<Item/>\n<Item/>\n<Item/>\n</Page>", "1"},
        {"<Page Number=\"1\">\n<Item/>\n<Item/>\n</Page>\n<Page Number=\" 7 \">\n<Item/>\n<Item/>\n<Item/>\n"
         "<Item/>\n</Page>",
         "7"},
        // Two pages of three each, and elements outside any page.
        {"<Page Number=\"1\">\n<Item/>\n<Item/>\n<Item/>\n</Page>\n<Page Number=\"2\">\n<Item/>\n<Item/>\n"
         "<Item/>\n</Page>\n<A/>\n<A/>\n<A/>\n<A/>\n<A/>",
         nullptr},
        // Nested elements count where they are.
        {"<Page Number=\"3\">\n<Item>\n<Item>\n<Item/>\n<Item/>\n</Item>\n</Item>\n</Page>", "3"},
        {"<Page>\n<Item/>\n<Item/>\n<Item/>\n<Item/>\n</Page>", ""},
        {"<Page Number=\"1\"/>\n<A/>\n<A/>\n<A/>\n<A/>", nullptr},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.body);
        const QString text =
            QStringLiteral("<QXDoc>\n") + QString::fromLatin1(row.body) + QStringLiteral("\n</QXDoc>\n");
        const std::size_t before = LiveDocnodes();
        std::optional<QString> crowded;
        {
            const auto root = ReadRpxText(text, 3, crowded);
            // No tree comes back exactly when the bound is passed; below the bound, the bounded
            // reading must give the same tree as an unbounded one.
            EXPECT_EQ(root == nullptr, row.crowded != nullptr);
            if (root) {
                EXPECT_EQ(Shape(*root), Shape(*ReadRpxText(text)));
            }
        }
        // This is checked after root has left scope, so it covers the nodes freed on a stopped
        // reading as well as on a complete one.
        EXPECT_EQ(LiveDocnodes(), before);
        ASSERT_EQ(crowded.has_value(), row.crowded != nullptr);
        if (crowded) {
            EXPECT_EQ(*crowded, QString::fromLatin1(row.crowded));
        }
    }
}

TEST(RpxReaderTest, AVeryDeepDocumentIsReadAndReleased)
{
    // No <A> line is ever closed, so each element nests inside the one before it: 100000 levels
    // plus the root. Shape is not applied here because it recurses once per level; the node count
    // alone shows the chain was built and then freed.
    constexpr int kDepth = 100000;
    QString text = QStringLiteral("<QXDoc>\n");
    for (int i = 0; i < kDepth; ++i)
        text += QStringLiteral("<A n=\"%1\">\n").arg(i);
    const std::size_t before = LiveDocnodes();
    {
        const auto root = ReadRpxText(text);
        ASSERT_NE(root, nullptr);
        EXPECT_EQ(LiveDocnodes(), before + kDepth + 1);
    }
    EXPECT_EQ(LiveDocnodes(), before);
}

}  // namespace
}  // namespace report::output
