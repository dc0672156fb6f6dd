/*
 * Turns the XML report's text into a tree of TRpDocnode, one line at a time. ParseRpxTag splits a
 * tag line into the node's name, its attributes and the text after the tag. ReadRpxText keeps a
 * stack of open elements and closes the innermost one at each end-tag line. While reading, it
 * counts the elements of the outermost open Page, so a crowded page stops the reading early.
 * DecodeRpxBytes makes that text from file bytes: a UTF-16/32 byte-order mark comes first, then
 * the first line's declared encoding, then UTF-8.
 */
#include "report/output/xml/rpx_reader.h"

#include "utility/cp1250.h"

#include <QRegularExpression>
#include <QStringDecoder>

#include <limits>
#include <string_view>

namespace report::output {
namespace {

// Raised in every node's constructor and lowered in its destructor; LiveDocnodes returns it.
std::size_t g_liveNodes = 0;

bool IsBlank(QChar c) { return c.isSpace(); }

// Callers keep `i` below the line's size, since line[i] is read unchecked; both ">" and "/>" end a
// tag.
bool TagEndsAt(const QString& line, qsizetype i)
{
    return line[i] == QLatin1Char('>') ||
           (line[i] == QLatin1Char('/') && i + 1 < line.size() && line[i + 1] == QLatin1Char('>'));
}

qsizetype SkipBlanks(const QString& line, qsizetype i)
{
    while (i < line.size() && IsBlank(line[i]))
        ++i;
    return i;
}

// An attribute value at `i`: a quoted one up to its closing quote (or the line's end), else the
// word up to a blank or the tag's end.
QString ReadValue(const QString& line, qsizetype& i)
{
    // For `a="x y" b`, the value is "x y" and `i` stops after the closing quote; without a closing
    // quote the value runs to the line's end.
    if (i < line.size() && line[i] == QLatin1Char('"')) {
        const qsizetype close = line.indexOf(QLatin1Char('"'), i + 1);
        const qsizetype end = close < 0 ? line.size() : close;
        QString value = line.mid(i + 1, end - i - 1);
        i = close < 0 ? line.size() : close + 1;
        return value;
    }
    const qsizetype start = i;
    // For `w=12/>`, the value is "12", and `i` stops at "/", so the caller still sees the tag's
    // end.
    while (i < line.size() && !IsBlank(line[i]) && !TagEndsAt(line, i))
        ++i;
    return line.mid(start, i - start);
}

}  // namespace

TRpDocnode::TRpDocnode() { ++g_liveNodes; }

// A chain of nested nodes thousands deep is freed by this loop rather than by one destructor call
// per level, so its depth never grows the stack.
TRpDocnode::~TRpDocnode()
{
    // Children are taken apart one level at a time, so no destructor ever recurses.
    std::vector<std::unique_ptr<TRpDocnode>> pending = std::move(Children);
    while (!pending.empty()) {
        std::unique_ptr<TRpDocnode> node = std::move(pending.back());
        pending.pop_back();
        for (std::unique_ptr<TRpDocnode>& child : node->Children)
            pending.push_back(std::move(child));
        node->Children.clear();
    }
    --g_liveNodes;
}

QString TRpDocnode::Attribute(const QString& name, const QString& fallback) const
{
    // With a repeated name, the first value wins; the names and values are always appended in
    // pairs, so `at` indexes both lists.
    const qsizetype at = AttributeNames.indexOf(name);
    return at < 0 ? fallback : AttributeValues.value(at);
}

bool TRpDocnode::HasAttribute(const QString& name) const { return AttributeNames.contains(name); }

const TRpDocnode* TRpDocnode::Child(const QString& name) const
{
    // The first child of that name, or nullptr when none has it.
    for (const std::unique_ptr<TRpDocnode>& child : Children)
        if (child->Name == name)
            return child.get();
    return nullptr;
}

std::size_t LiveDocnodes() { return g_liveNodes; }

TRpxTag ParseRpxTag(const QString& line, TRpDocnode& node)
{
    TRpxTag tag;
    // With no ">" on the line, the tag runs to the end and the node's text stays empty.
    tag.end = line.size();
    // Line[0] is taken to be "<" unchecked.
    qsizetype i = 1;  // after "<"
    const qsizetype nameStart = i;
    while (i < line.size() && !IsBlank(line[i]) && !TagEndsAt(line, i))
        ++i;
    node.Name = line.mid(nameStart, i - nameStart);
    while (true) {
        i = SkipBlanks(line, i);
        if (i >= line.size())
            break;
        if (TagEndsAt(line, i)) {
            tag.selfClosed = line[i] == QLatin1Char('/');
            tag.end = i + (tag.selfClosed ? 2 : 1);
            break;
        }
        const qsizetype wordStart = i;
        while (i < line.size() && !IsBlank(line[i]) && line[i] != QLatin1Char('=') && !TagEndsAt(line, i))
            ++i;
        const QString word = line.mid(wordStart, i - wordStart);
        i = SkipBlanks(line, i);
        if (i < line.size() && line[i] == QLatin1Char('=')) {
            i = SkipBlanks(line, i + 1);
            const QString value = ReadValue(line, i);
            // A value with no name before its "=" is read past and dropped.
            if (!word.isEmpty()) {
                node.AttributeNames << word;
                node.AttributeValues << value;
            }
        } else if (word.isEmpty() && i < line.size() && !TagEndsAt(line, i)) {
            ++i;  // a stray character: never stand still
        }
    }
    // For `<T a="1">Hello</T>`, the text is "Hello": whatever follows the tag up to the next "<"
    // on the line.
    const qsizetype textEnd = line.indexOf(QLatin1Char('<'), tag.end);
    node.Text = line.mid(tag.end, (textEnd < 0 ? line.size() : textEnd) - tag.end);
    return tag;
}

std::unique_ptr<TRpDocnode> ReadRpxText(const QString& text)
{
    std::optional<QString> crowdedPage;
    // With the largest count as the bound, no page is ever refused and crowdedPage stays empty.
    return ReadRpxText(text, std::numeric_limits<std::size_t>::max(), crowdedPage);
}

std::unique_ptr<TRpDocnode> ReadRpxText(const QString& text, std::size_t pageElements,
                                        std::optional<QString>& crowdedPage)
{
    // Lines are taken one at a time, not split all at once: a reading stopped early costs only
    // the lines before.
    qsizetype next = 0;
    const auto nextLine = [&text, &next]() -> std::optional<QString> {
        // After the last line, `next` is one past the end; a text ending in a newline therefore
        // yields one last empty line.
        if (next > text.size())
            return std::nullopt;
        qsizetype end = text.indexOf(QLatin1Char('\n'), next);
        if (end < 0)
            end = text.size();
        // Lines are trimmed, so indentation never matters to the checks that follow.
        const QString line = QStringView(text).mid(next, end - next).trimmed().toString();
        next = end + 1;
        return line;
    };
    std::optional<QString> first = nextLine();
    // Lines before the root, such as the XML declaration, are skipped; without a "<QXDoc" line the
    // result is nullptr.
    while (first && !first->startsWith(QLatin1String("<QXDoc")))
        first = nextLine();
    if (!first)
        return nullptr;
    auto root = std::make_unique<TRpDocnode>();
    const TRpxTag rootTag = ParseRpxTag(*first, *root);
    // A root closed on its own line makes a document with no children.
    if (rootTag.selfClosed || first->indexOf(QLatin1String("</QXDoc"), rootTag.end) >= 0)
        return root;
    std::vector<TRpDocnode*> open{root.get()};
    // The page being read (its place in `open`, 0 outside any) and the elements it holds so far:
    // the bound is met while reading, before a crowded page costs its whole tree.
    std::size_t pageLevel = 0;
    std::size_t inPage = 0;
    for (std::optional<QString> read = nextLine(); read && !open.empty(); read = nextLine()) {
        const QString& line = *read;
        // Lines under three characters, such as blank ones, are passed over.
        if (line.size() < 3)
            continue;
        if (line.startsWith(QLatin1String("</"))) {
            // Any end tag closes the innermost open element, whatever its name. Once the root is
            // closed, `open` is empty and the remaining lines are not read.
            open.pop_back();
            if (open.size() <= pageLevel)
                pageLevel = 0;
            continue;
        }
        // Declarations and comments are no elements.
        if (line.startsWith(QLatin1String("<?")) || line.startsWith(QLatin1String("<!")))
            continue;
        TRpDocnode& current = *open.back();
        if (line.startsWith(QLatin1Char('<'))) {
            auto child = std::make_unique<TRpDocnode>();
            const TRpxTag tag = ParseRpxTag(line, *child);
            // Closed on its own line only by its end tag after the tag itself: "/Page" inside a
            // value closes nothing.
            const bool closed = tag.selfClosed || line.indexOf(QLatin1String("</") + child->Name, tag.end) >= 0;
            TRpDocnode* added = child.get();
            current.Children.push_back(std::move(child));
            // Elements at every depth under the page count. With a bound of 2, the third one
            // returns nullptr and reports the page's Number attribute, trimmed.
            if (pageLevel > 0 && ++inPage > pageElements) {
                crowdedPage = open[pageLevel]->Attribute(QStringLiteral("Number")).trimmed();
                return nullptr;
            }
            if (!closed)
                open.push_back(added);
            // Only a Page opened outside any page starts a count; `pageLevel` is its index in
            // `open`.
            if (!closed && pageLevel == 0 && added->Name == QLatin1String("Page")) {
                pageLevel = open.size() - 1;
                inPage = 0;
            }
            continue;
        }
        const qsizetype stop = line.indexOf(QLatin1Char('<'));
        // A text line is added to the innermost open element, up to its first "<".
        current.Text += stop < 0 ? line : line.left(stop);
    }
    return root;
}

bool DecodeRpxBytes(const QByteArray& bytes, QString& text, QString& error)
{
    // A UTF-8 mark falls through, so an encoding declared on the first line still decides.
    if (std::optional<QStringConverter::Encoding> bom = QStringConverter::encodingForData(bytes);
        bom && *bom != QStringConverter::Utf8) {
        QStringDecoder decoder(*bom);
        text = decoder.decode(bytes);
        return true;
    }
    QString encoding = QStringLiteral("UTF-8");
    // The declaration is on the first line, in ASCII whatever the encoding.
    const QByteArray head = bytes.left(bytes.indexOf('\n') < 0 ? 512 : bytes.indexOf('\n'));
    static const QRegularExpression declared(
        QStringLiteral("^\\s*(?:\\xEF\\xBB\\xBF)?<\\?xml[^>]*encoding\\s*=\\s*[\"']([^\"']+)[\"']"));
    if (const QRegularExpressionMatch match = declared.match(QString::fromLatin1(head)); match.hasMatch())
        encoding = match.captured(1).trimmed();
    const QString lower = encoding.toLower();
    if (lower == QLatin1String("windows-1250") || lower == QLatin1String("cp1250") ||
        lower == QLatin1String("x-cp1250")) {
        text = utility::Cp1250ToQString(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
        return true;
    }
    const std::optional<QStringConverter::Encoding> named = QStringConverter::encodingForName(encoding.toLatin1());
    if (!named) {
        error = QStringLiteral("The document's encoding %1 cannot be read").arg(encoding);
        return false;
    }
    QStringDecoder decoder(*named, QStringConverter::Flag::Stateless);
    text = decoder.decode(bytes);
    // Decoding keeps a UTF-8 byte-order mark as U+FEFF; it is removed so the text starts with the
    // document itself.
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    return true;
}

}  // namespace report::output
