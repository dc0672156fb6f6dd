/*
 * Drives TRpXStandardViewer the way a user would. A fixture attaches the three-page ThreePages
 * document, shows the viewer and records every OnPrevXEvent call in events_, which tests compare
 * with expected lists. Dialogs the viewer opens modally are answered by handlers registered with
 * OnModalDialog before the command that opens them is triggered. Status panels, the page picture,
 * the search list and the document's picture cache are read back to check navigation, zoom, search
 * framing, file loading and memory use. A final test checks that the preview start-up picks this
 * viewer.
 */
#include "report/output/xml/rpx_viewer.h"

#include "report/output/preview/rp_standard_preview.h"
#include "tests/support/message_recorder.h"
#include "tests/support/modal_dialog.h"

#include <QAccessible>
#include <QAction>
#include <QBuffer>
#include <QCheckBox>
#include <QClipboard>
#include <QCoreApplication>
#include <QFileDialog>
#include <QGuiApplication>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QPushButton>
#include <QScrollArea>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <fstream>

namespace report::output {
namespace {

using testsupport::OnModalDialog;

// Holds one recorded OnPrevXEvent call; the defaulted comparison lets a whole recorded sequence be
// checked with one EXPECT_EQ.
struct Event {
    TPrevEventType type;
    QString name;
    QString text;
    int number;
    bool operator==(const Event&) const = default;
};

// Three A4 pages: page 1 with a text control, a band and a graphic, page 2 with "Jazda",
// page 3 with "jazda" and "Jazda dalej".
QString ThreePages()
{
    return QStringLiteral(
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<QXDoc>\n"
        "<Header Pagewidth=\"210\" Pageheight=\"297\" "
        "PaperName=\"A4\">\n<Orientation>portrait</Orientation>\n</Header>\n"
        "<Page Number=\"1\">\n"
        "<Item Type=\"band\" X=\"0\" Y=\"0\" Width=\"210\" Height=\"50\" CID=\"Detail\" DBR=\"0\"/>\n"
        "<Item Type=\"text\" X=\"10\" Y=\"20\" Width=\"30\" Height=\"10\" CID=\"Label1\" DBR=\"6\">Kierowca</Item>\n"
        "<Item Type=\"graphic\" X=\"10\" Y=\"100\" Width=\"50\" Height=\"1\" SP=\"2\" LW=\"0.5\" Color=\"000000\"/>\n"
        "</Page>\n"
        "<Page Number=\"2\">\n<Item Type=\"text\" X=\"10\" Y=\"200\" Height=\"10\" "
        "Color=\"000000\">Jazda</Item>\n</Page>\n"
        "<Page Number=\"3\">\n<Item Type=\"text\" X=\"10\" Y=\"20\" Height=\"10\" Color=\"000000\">jazda</Item>\n"
        "<Item Type=\"text\" X=\"10\" Y=\"40\" Height=\"10\" Color=\"000000\">Jazda dalej</Item>\n</Page>\n"
        "</QXDoc>\n");
}

class RpxViewerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        viewer_ = new TRpXStandardViewer;
        viewer_->OnPrevXEvent = [this](QObject* sender, TPrevEventType type, const QString& name, const QString& text,
                                       int number) {
            // Every event must name the viewer itself as its sender.
            EXPECT_EQ(sender, viewer_.data());
            events_.push_back({type, name, text, number});
        };
        QString error;
        auto document = TRpXDocument::FromText(ThreePages(), error);
        ASSERT_NE(document, nullptr) << error.toStdString();
        // The title given here, lista.xml, is what the third status panel shows until a good file
        // replaces the document.
        viewer_->AttachDocument(std::move(document), QStringLiteral("lista.xml"));
        viewer_->show();
        QCoreApplication::processEvents();
    }
    void TearDown() override
    {
        // viewer_ is a QPointer, so it turns null once the viewer is gone. Closing must lead to
        // the viewer's deletion through a deferred delete, which sendPostedEvents carries out
        // here; the last check fails if the viewer outlives its test.
        if (viewer_)
            viewer_->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(viewer_.isNull());
    }

    QString Panel(int i) const { return viewer_->StatusPanel(i).text(); }
    void Search(const char* text, bool matchCase)
    {
        // The handler must be registered before the trigger, because the trigger opens the search
        // dialog modally and does not return until the dialog closes. CheckBox1 is the match-case
        // box and SpeedButton2 starts the search, as the labels checked in the search test show.
        OnModalDialog([text, matchCase](QDialog& dialog) {
            auto& search = dynamic_cast<TRpXSearchDlg&>(dialog);
            search.Edit1->setText(QString::fromUtf8(text));
            search.CheckBox1->setChecked(matchCase);
            search.SpeedButton2->click();
        });
        viewer_->Command("FindButton")->trigger();
    }
    QStringList ResultLines() const
    {
        auto* list = viewer_->findChild<QListWidget*>(QStringLiteral("SearchResultBox"));
        QStringList lines;
        for (int i = 0; i < list->count(); ++i)
            lines << list->item(i)->text();
        return lines;
    }
    // Red pixels of the page on show.
    int RedPixels() const
    {
        const QImage& picture = viewer_->PageImage();
        int red = 0;
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x)
                red += picture.pixel(x, y) == qRgb(255, 0, 0);
        return red;
    }
    QPoint Centre(const char* id) const
    {
        // Looks the item up by its CID among the items the page widget laid out. A missing id
        // fails the test without stopping it, and the origin is returned.
        for (const TPageItem& item : viewer_->Image().Items())
            if (item.id == QLatin1String(id))
                return item.rect.center();
        ADD_FAILURE() << "no item " << id;
        return {};
    }

    QPointer<TRpXStandardViewer> viewer_;
    std::vector<Event> events_;
};

TEST_F(RpxViewerTest, TheStatusBarShowsZoomPageAndTitle)
{
    EXPECT_EQ(Panel(0), QStringLiteral("Zoom: 100  %"));
    EXPECT_EQ(Panel(1), QStringLiteral("Page: 1 of 3"));
    EXPECT_EQ(Panel(2), QStringLiteral("lista.xml"));
    // At 100 percent an A4 page of 210 by 297 mm is 794 by 1123 pixels.
    EXPECT_EQ(viewer_->PageImage().size(), QSize(794, 1123));
    viewer_->NextPageClick();
    EXPECT_EQ(Panel(1), QStringLiteral("Page: 2 of 3"));
    QTest::keyClick(viewer_, Qt::Key_End);
    EXPECT_EQ(Panel(1), QStringLiteral("Page: 3 of 3"));
    viewer_->Command("FirstPage")->trigger();
    EXPECT_EQ(Panel(1), QStringLiteral("Page: 1 of 3"));
}

TEST_F(RpxViewerTest, ZoomFollowsTheBoxAndNeverFallsToNothing)
{
    viewer_->resize(700, 600);
    QCoreApplication::processEvents();
    auto* box = viewer_->findChild<QScrollArea*>(QStringLiteral("ScrollBox"));
    viewer_->ZoomToWidthClick();
    // Zoom to width leaves 25 pixels of the box free, and zoom to fit leaves 30. The factor 3.7795
    // pixels per millimetre makes 210 mm come out as 794 pixels at 100 percent. Example: a box 725
    // pixels wide gives 700 * 100 / 793.7, about 88.2 percent.
    EXPECT_DOUBLE_EQ(viewer_->Zoom(), (box->width() - 25) * 100.0 / (210 * 3.7795));
    viewer_->ZoomToFitClick();
    EXPECT_DOUBLE_EQ(viewer_->Zoom(), (box->height() - 30) * 100.0 / (297 * 3.7795));
    // A box too small for any page.
    viewer_->resize(150, 120);
    QCoreApplication::processEvents();
    // The fit mode set above follows the resize. Even where the free space would leave zero or
    // less, the zoom must stay positive and a page picture must still be made.
    EXPECT_GT(viewer_->Zoom(), 0);
    EXPECT_FALSE(viewer_->PageImage().isNull());
    viewer_->ZoomTo100Click();
    EXPECT_EQ(Panel(0), QStringLiteral("Zoom: 100  %"));
}

TEST_F(RpxViewerTest, GoToPageTakesANumberInRangeElsePageOne)
{
    struct Row {
        const char* answer;  // nullptr: cancelled
        int page;
    };
    // Rows run in order, each starting on the page the row before left. An out-of-range number, a
    // non-number and a cancelled box each end on page 1.
    for (const Row& row : {Row{"3", 3}, Row{"9", 1}, Row{"2", 2}, Row{"x", 1}, Row{nullptr, 1}}) {
        SCOPED_TRACE(row.answer ? row.answer : "cancel");
        OnModalDialog([&row](QDialog& dialog) {
            auto& box = dynamic_cast<QInputDialog&>(dialog);
            EXPECT_EQ(box.windowTitle(), QStringLiteral("Select Page"));
            EXPECT_EQ(box.labelText(), QStringLiteral("Go to page >>"));
            if (row.answer) {
                box.setTextValue(QString::fromLatin1(row.answer));
                box.accept();
            } else {
                box.reject();
            }
        });
        viewer_->Command("GotoPageButton")->trigger();
        EXPECT_EQ(Panel(1), QStringLiteral("Page: %1 of 3").arg(row.page));
    }
}

TEST_F(RpxViewerTest, ItemsTellTheOwnerWhenTheMouseMeetsThem)
{
    // Label1 lies 10 to 40 mm across and 20 to 30 mm down, inside the Detail band of 210 by 50 mm.
    // At 100 percent, the point 600, 150 is in the band but right of the label. The point 600, 900
    // is below both and below the graphic at 100 mm, so it sends no event.
    QWidget& page = viewer_->Image();
    QTest::mouseMove(&page, Centre("Label1"));
    EXPECT_EQ(Panel(3), QStringLiteral("Kierowca"));
    QTest::mousePress(&page, Qt::LeftButton, {}, Centre("Label1"));
    QTest::mouseMove(&page, QPoint(400, 1000));
    EXPECT_EQ(Panel(3), QString());
    QTest::mousePress(&page, Qt::LeftButton, {}, QPoint(600, 150));  // on the band only
    QTest::mousePress(&page, Qt::LeftButton, {}, QPoint(600, 900));  // on nothing
    // The number in each event is the item's DBR plus one: 6 gives 7 for Label1, and 0 gives 1 for
    // the band. Leaving an item sends etMouseOut with empty fields and clears panel 3.
    const std::vector<Event> expected = {
        {TPrevEventType::etMouseOver, QStringLiteral("Label1"), QStringLiteral("Kierowca"), 7},
        {TPrevEventType::etControlClick, QStringLiteral("Label1"), QStringLiteral("Kierowca"), 7},
        {TPrevEventType::etMouseOut, QString(), QString(), 0},
        {TPrevEventType::etBandClick, QStringLiteral("Detail"), QString(), 1},
    };
    EXPECT_EQ(events_, expected);
}

TEST_F(RpxViewerTest, PrintSaveAndSetUpAreTheOwnersToDo)
{
    viewer_->Command("Print")->trigger();
    viewer_->Command("SaveReport")->trigger();
    viewer_->Command("PrintSetup")->trigger();
    const std::vector<Event> expected = {
        {TPrevEventType::etPrintButton, QString(), QString(), 0},
        {TPrevEventType::etSaveButton, QString(), QString(), 0},
        {TPrevEventType::etPrintSetup, QString(), QString(), 0},
    };
    EXPECT_EQ(events_, expected);
    // The numeric values of these two event kinds are pinned, so reordering the enumeration fails
    // this check.
    EXPECT_EQ(static_cast<int>(TPrevEventType::etBandClick), 6);
    EXPECT_EQ(static_cast<int>(TPrevEventType::etMouseOut), 7);
}

TEST_F(RpxViewerTest, SearchListsHitsInOrderAndFramesOnlyThem)
{
    auto* results = viewer_->findChild<QListWidget*>(QStringLiteral("SearchResultBox"));
    // Without match case, all three texts are found in page order. The viewer turns to page 2,
    // where the first hit lies, and frames it in red.
    Search("jazda", false);
    EXPECT_EQ(ResultLines(),
              (QStringList{QStringLiteral("Jazda"), QStringLiteral("jazda"), QStringLiteral("Jazda dalej")}));
    EXPECT_EQ(Panel(1), QStringLiteral("Page: 2 of 3"));  // the first hit's page
    EXPECT_GT(RedPixels(), 0);

    Search("Jazda", true);
    EXPECT_EQ(ResultLines(), (QStringList{QStringLiteral("Jazda"), QStringLiteral("Jazda dalej")}));
    results->setCurrentRow(1);
    viewer_->SearchResultBoxClick();
    EXPECT_EQ(Panel(1), QStringLiteral("Page: 3 of 3"));
    // Page 3 holds "jazda" too, which this search did not find: one frame, not two.
    const int oneFrame = RedPixels();
    Search("jazda", false);
    viewer_->LastPageClick();
    // The case-insensitive search frames both texts on page 3, so there must be more red than with
    // one frame.
    EXPECT_GT(RedPixels(), oneFrame);

    Search("Odpoczynek", false);
    // With no hit, the list shows one placeholder line and is disabled, and the previous search's
    // frames are gone.
    EXPECT_EQ(ResultLines(), QStringList{QStringLiteral("No matching text")});
    EXPECT_FALSE(results->isEnabled());
    EXPECT_EQ(RedPixels(), 0);
    // This dialog has no parent and is built only so its labels can be read, so it is deleted
    // here.
    auto* dialog = new TRpXSearchDlg;
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("RPX Text Search"));
    EXPECT_EQ(dialog->Label1->text(), QStringLiteral("Search for :"));
    EXPECT_EQ(dialog->CheckBox1->text(), QStringLiteral("Match Case"));
    EXPECT_EQ(dialog->SpeedButton1->text(), QStringLiteral("Cancel"));
    EXPECT_EQ(dialog->SpeedButton2->text(), QStringLiteral("Search"));
    delete dialog;
}

TEST_F(RpxViewerTest, ABadFileIsReportedAndTheDocumentStays)
{
    QTemporaryDir folder;
    const std::filesystem::path bad = std::filesystem::path(folder.path().toStdString()) / "zla.RPX";
    // The header lacks Pagewidth, and the loader's message must say so.
    std::ofstream(bad) << "<QXDoc>\n<Header Pageheight=\"297\"/>\n</QXDoc>\n";
    testsupport::MessageRecorder messages;
    OnModalDialog([&](QDialog& dialog) {
        auto& files = dynamic_cast<QFileDialog&>(dialog);
        EXPECT_TRUE(files.testOption(QFileDialog::DontUseNativeDialog));
        EXPECT_EQ(files.nameFilters(), QStringList{QStringLiteral("XML and RPX files (*.xml *.XML *.rpx *.RPX)")});
        files.selectFile(QString::fromStdString(bad.string()));
        dialog.accept();
    });
    viewer_->Command("LoadReport")->trigger();
    // MessageRecorder captures the message box the viewer would show. Exactly one must appear,
    // while panels 1 and 2 still describe the three-page lista.xml.
    ASSERT_EQ(messages.Messages().size(), 1u);
    EXPECT_EQ(messages.Messages()[0].text, "page width missing");
    EXPECT_EQ(Panel(1), QStringLiteral("Page: 1 of 3"));
    EXPECT_EQ(Panel(2), QStringLiteral("lista.xml"));
}

// A document with a page past a bound is refused the way a damaged one is: its message in a
// box, and the document on show stays.
TEST_F(RpxViewerTest, APagePastItsBoundsIsReportedAndTheDocumentStays)
{
    const auto page = [](const QString& items) {
        return QStringLiteral("<QXDoc>\n<Header Pagewidth=\"210\" Pageheight=\"297\"/>\n<Page Number=\"1\">\n") +
               items + QStringLiteral("</Page>\n</QXDoc>\n");
    };
    QString crowded;
    // One item more than kMaxRpxPageItems, and below one letter more than kMaxRpxPageLetters, each
    // go just past their bound. Twenty items of height 4000 pass the bound on large text.
    for (std::size_t i = 0; i <= kMaxRpxPageItems; ++i)
        crowded += QStringLiteral("<Item Type=\"graphic\" SP=\"8\" Width=\"200\" Height=\"280\"/>\n");
    const QString wordy = QStringLiteral("<Item Type=\"text\" Height=\"8\">%1</Item>\n")
                              .arg(QString(static_cast<qsizetype>(kMaxRpxPageLetters) + 1, QLatin1Char('W')));
    QString giant;
    for (int i = 0; i < 20; ++i)
        giant += QStringLiteral("<Item Type=\"text\" Height=\"4000\">W</Item>\n");
    struct Row {
        QString text;
        const char* message;
    };
    const Row rows[] = {
        {page(crowded), "Page 1 has more than 5000 items"},
        {page(wordy), "Page 1 holds more than 100000 letters of text"},
        {page(giant), "Page 1 holds more large text than can be drawn"},
    };
    QTemporaryDir folder;
    const std::filesystem::path file = std::filesystem::path(folder.path().toStdString()) / "duzy.xml";
    for (const Row& row : rows) {
        SCOPED_TRACE(row.message);
        // The file is written in binary mode and truncated, so each row's text fully replaces the
        // previous row's in the same file.
        std::ofstream(file, std::ios::binary | std::ios::trunc) << row.text.toStdString();
        testsupport::MessageRecorder messages;
        // OpenFile reports the refusal by returning false as well as by showing one message.
        EXPECT_FALSE(viewer_->OpenFile(file));
        ASSERT_EQ(messages.Messages().size(), 1u);
        EXPECT_EQ(messages.Messages()[0].text, row.message);
        EXPECT_EQ(Panel(1), QStringLiteral("Page: 1 of 3"));
        EXPECT_EQ(Panel(2), QStringLiteral("lista.xml"));
    }
}

TEST_F(RpxViewerTest, AGoodFileReplacesTheDocument)
{
    QTemporaryDir folder;
    const std::filesystem::path file = std::filesystem::path(folder.path().toStdString()) / "inna.xml";
    std::ofstream(file)
        << "<QXDoc>\n<Header Pagewidth=\"297\" Pageheight=\"210\"/>\n<Page Number=\"1\">\n</Page>\n</QXDoc>\n";
    ASSERT_TRUE(viewer_->OpenFile(file));
    EXPECT_EQ(Panel(1), QStringLiteral("Page: 1 of 1"));
    // Pagewidth 297 and Pageheight 210 give a page picture of 1123 by 794, A4 turned on its side,
    // and the thumbnail grid is rebuilt with one row.
    EXPECT_EQ(viewer_->PageImage().size(), QSize(1123, 794));
    EXPECT_EQ(viewer_->findChild<QListView*>(QStringLiteral("ThumbGrid"))->model()->rowCount(), 1);
}

TEST_F(RpxViewerTest, ThumbnailsCopyAndClosing)
{
    auto* grid = viewer_->findChild<QListView*>(QStringLiteral("ThumbGrid"));
    ASSERT_EQ(grid->model()->rowCount(), 3);
    EXPECT_FALSE(grid->model()->data(grid->model()->index(1, 0), Qt::DecorationRole).value<QImage>().isNull());
    // Choosing a thumbnail turns the viewer to that page; row 2 is page 3.
    grid->setCurrentIndex(grid->model()->index(2, 0));
    EXPECT_EQ(Panel(1), QStringLiteral("Page: 3 of 3"));
    viewer_->copybuttonClick();
    EXPECT_EQ(QGuiApplication::clipboard()->image().size(), QSize(794, 1123));
    QAccessibleInterface* next =
        QAccessible::queryAccessibleInterface(viewer_->findChild<QToolButton*>(QStringLiteral("nextPage")));
    EXPECT_EQ(next->text(QAccessible::Name), QStringLiteral("Next page"));
    // grid is still usable after close because the deletion is deferred until TearDown sends the
    // posted events. Closing must move the grid back to its first row.
    viewer_->close();
    EXPECT_EQ(grid->currentIndex().row(), 0);
}

// The page on show and the thumbnails with their pictures: each picture decoded once, for
// every repaint, zoom and page turned.
TEST_F(RpxViewerTest, PicturesAreDecodedOnceForThePageAndTheThumbnails)
{
    const auto item = [](QRgb colour) {
        QImage picture(30, 20, QImage::Format_RGB32);
        picture.fill(colour);
        QByteArray bmp;
        QBuffer buffer(&bmp);
        buffer.open(QIODevice::WriteOnly);
        picture.save(&buffer, "BMP");
        return QStringLiteral("<Item Type=\"image\" X=\"10\" Y=\"10\">%1</Item>").arg(QString::fromLatin1(bmp.toHex()));
    };
    QString error;
    // Two pages, each holding one BMP picture stored as hexadecimal text in its item.
    auto document = TRpXDocument::FromText(
        QStringLiteral("<QXDoc>\n<Header Pagewidth=\"210\" Pageheight=\"297\"/>\n<Page Number=\"1\">\n%1\n</Page>\n"
                       "<Page Number=\"2\">\n%2\n</Page>\n</QXDoc>\n")
            .arg(item(qRgb(200, 0, 0)), item(qRgb(0, 0, 200))),
        error);
    ASSERT_NE(document, nullptr) << error.toStdString();
    // The reference taken before the move stays valid, because moving the unique_ptr hands over
    // ownership without moving the document.
    const TRpXDocument& shown = *document;
    viewer_->SetThumbnailImages(true);
    viewer_->AttachDocument(std::move(document), QStringLiteral("obrazy.xml"));
    // grab forces the page and the thumbnails to paint. Each picture is drawn both on a page and
    // on a thumbnail, yet only two decodes may happen.
    static_cast<void>(viewer_->grab());
    EXPECT_EQ(shown.Images().Decodes(), 2);
    viewer_->ZoomTo100Click();
    viewer_->NextPageClick();
    viewer_->PrevPageClick();
    static_cast<void>(viewer_->grab());
    EXPECT_EQ(shown.Images().Decodes(), 2);
    // The 30 by 20 picture starts at 10 mm, about 38 pixels. At 100 percent it spans roughly 38 to
    // 68 across and 38 to 58 down, so 45, 45 falls inside page 1's picture.
    EXPECT_EQ(viewer_->PageImage().pixel(45, 45), qRgb(200, 0, 0));
}

// An image item at 10 mm, 10 mm of a BMP picture of `size` in `colour`.
QString ImageItem(QRgb colour, QSize size)
{
    QImage picture(size, QImage::Format_RGB32);
    picture.fill(colour);
    QByteArray bmp;
    QBuffer buffer(&bmp);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "BMP");
    // The BMP bytes are written as hexadecimal text, the form an image item's text carries.
    return QStringLiteral("<Item Type=\"image\" X=\"10\" Y=\"10\">%1</Item>").arg(QString::fromLatin1(bmp.toHex()));
}

// The document's memory holds the page picture on show beside the pictures it keeps: the page
// picture before is let go of before the next is made, each page is drawn once, and kept pictures
// of other pages make room for the page picture, so that the memory is never more than full.
TEST_F(RpxViewerTest, ThePagePictureAndTheKeptPicturesStayWithinTheDocumentsMemory)
{
    const QRgb colours[] = {qRgb(200, 0, 0), qRgb(0, 200, 0), qRgb(0, 0, 200)};
    QString pages;
    for (int n = 1; n <= 3; ++n)
        pages +=
            QStringLiteral("<Page Number=\"%1\">\n%2\n</Page>\n").arg(n).arg(ImageItem(colours[n - 1], {200, 200}));
    QString error;
    auto document = TRpXDocument::FromText(
        QStringLiteral("<QXDoc>\n<Header Pagewidth=\"210\" Pageheight=\"297\"/>\n%1</QXDoc>\n").arg(pages), error);
    ASSERT_NE(document, nullptr) << error.toStdString();
    // At 100 percent a page picture is larger than a picture: room for it and two pictures.
    constexpr std::size_t kPagePicture = 794u * 1123 * 4;
    constexpr std::size_t kPicture = 200u * 200 * 4;
    // Example: 794 * 1123 * 4 is 3566648 bytes and 200 * 200 * 4 is 160000, so the limit is
    // 3886648. Page 1 peaks at 3726648, its page picture plus one picture, and page 2 reaches the
    // limit exactly.
    constexpr std::size_t kLimit = kPagePicture + 2 * kPicture;
    document->SetPictureLimit(kLimit);
    const TRpXImageCache& memory = document->Images();
    viewer_->AttachDocument(std::move(document), QStringLiteral("obrazy.xml"));
    ASSERT_EQ(viewer_->Zoom(), 100);
    EXPECT_EQ(memory.PagePictures(), 1);
    EXPECT_EQ(memory.PeakBytes(), kPagePicture + kPicture);
    viewer_->NextPageClick();
    EXPECT_EQ(memory.PagePictures(), 2);
    EXPECT_EQ(memory.PeakBytes(), kLimit);
    // The third picture lets the first go.
    viewer_->NextPageClick();
    EXPECT_EQ(memory.PagePictures(), 3);
    // Three pictures are decoded in all, and only the last two stay kept, 320000 bytes. The peak
    // stays at the limit because the old page picture is released before the new one is made.
    EXPECT_EQ(memory.Decodes(), 3);
    EXPECT_EQ(memory.KeptBytes(), 2 * kPicture);
    EXPECT_EQ(memory.PeakBytes(), kLimit);
    // The 200 by 200 picture starts near pixel 38, so 100, 100 lies inside page 3's blue picture.
    EXPECT_EQ(viewer_->PageImage().pixel(100, 100), colours[2]);
    // A repaint draws nothing again.
    static_cast<void>(viewer_->grab());
    EXPECT_EQ(memory.PagePictures(), 3);
    EXPECT_EQ(memory.PeakBytes(), kLimit);
}

TEST(RpxViewerFactoryTest, TheStartUpChoosesTheStandardViewer)
{
    // Before InitializePreviewUnit, whatever the factory gives is not the standard interface.
    EXPECT_EQ(dynamic_cast<TRpXMLStandardPreviewInterface*>(MakeXMLPreviewInterface().get()), nullptr);
    InitializePreviewUnit();
    std::unique_ptr<TRpXMLPreviewInterface> previews = MakeXMLPreviewInterface();
    ASSERT_NE(dynamic_cast<TRpXMLStandardPreviewInterface*>(previews.get()), nullptr);
    QString error;
    previews->AttachDocument(TRpXDocument::FromText(ThreePages(), error), QStringLiteral("x"));
    EXPECT_EQ(previews->PageImage().size(), QSize(794, 1123));
    std::vector<TPrevEventType> events;
    // The handler is set after the document is attached, and the shown viewer still reports its
    // Print action through it.
    previews->OnPrevXEvent = [&](QObject*, TPrevEventType type, const QString&, const QString&, int) {
        events.push_back(type);
    };
    QPointer<QWidget> shown = previews->Show();
    ASSERT_FALSE(shown.isNull());
    shown->findChild<QAction*>(QStringLiteral("Print"))->trigger();
    EXPECT_EQ(events, std::vector<TPrevEventType>{TPrevEventType::etPrintButton});
    // Releasing the interface must leave the shown viewer alive; only closing it and running the
    // deferred deletes removes it.
    previews.reset();  // the viewer on show stays
    EXPECT_FALSE(shown.isNull());
    shown->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(shown.isNull());
    // Pairs with the InitializePreviewUnit call above.
    FinalizePreviewUnit();
}

}  // namespace
}  // namespace report::output
