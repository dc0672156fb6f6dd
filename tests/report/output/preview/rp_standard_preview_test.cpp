/*
 * Tests TRpStandardPreview, the report preview window, by driving it as a user would and checking
 * what it shows and what it tells its report. Each test builds a FakePreviewedReport and records
 * pages into a printer object that the report owns. It then opens the window through the fixture
 * and presses commands, sends keys and wheel events, or answers dialogs. A dialog handler set with
 * OnModalDialog must be in place before the action that opens the dialog, because that action
 * blocks until the dialog closes. Derived fixtures answer file dialogs and add an export filter
 * library, so saving, loading and exporting can be tested too.
 */
#include "report/output/preview/rp_standard_preview.h"

#include "report/output/export/export_filter_library.h"
#include "report/output/viewer/search_dialog.h"
#include "tests/report/output/preview/preview_fixture.h"
#include "tests/support/hostile_documents.h"
#include "tests/support/message_recorder.h"
#include "tests/support/modal_dialog.h"
#include "utility/cp1250.h"

#include <QAccessible>
#include <QAction>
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
#include <QScrollBar>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

#include <fstream>

namespace report::output {
namespace {

using testing::DocumentText;
using testing::FakePreviewedReport;
using testing::PreviewTest;
using testsupport::OnModalDialog;

// Every test gets a new fake report with a fixed starting zoom and preview size; the scroll-bar
// values asserted below are taken at this size and zoom.
class StandardPreviewTest : public PreviewTest {
protected:
    void SetUp() override
    {
        PreviewTest::SetUp();
        report_ = std::make_unique<FakePreviewedReport>();
        // With rpZoomOther the starting zoom comes from the Zoom value set next, not from a fit
        // mode; this is why Zoom100 is checked after opening.
        report_->options.PrevInitialZoom = TRpZoomState::rpZoomOther;
        report_->options.Zoom = 100;
        report_->options.PreviewWidth = 700;
        report_->options.PreviewHeight = 500;
    }
    void TearDown() override
    {
        // Windows are closed before the report is destroyed, so no open window outlives the report
        // it was opened for.
        CloseWindows();
        report_.reset();
        PreviewTest::TearDown();
    }

    // A printer object of the report, owned by it, with `pages`.
    TRpPrinter& ReportPrinter(const DocumentText& pages, bool finish = true)
    {
        // Assigning to owned destroys any printer made by an earlier call. This is why tests that
        // loop close their windows before asking for a new printer.
        report_->owned = std::make_unique<TRpPrinter>(report_.get());
        report_->owned->SetReportWindow(report_.get());
        // With finish false the recording is left open, so its last page is not complete; the
        // tests of a document still being made depend on that.
        Record(*report_->owned, pages, finish);
        return *report_->owned;
    }

    // Command finds the window's action by object name, and trigger runs its slot at once, as a
    // click on the tool button would.
    static void Press(TRpStandardPreview& window, const char* command) { window.Command(command)->trigger(); }
    // Status panel 1 holds the "Page n of m" text that many tests compare.
    static QString PagePanel(TRpStandardPreview& window) { return window.StatusPanel(1).text(); }
    // A key given to the widget that has the focus inside the window.
    static void Key(TRpStandardPreview& window, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        // Falls back to the window itself when no child has the focus.
        QWidget* target = window.focusWidget() ? window.focusWidget() : &window;
        QTest::keyClick(target, key, modifiers);
    }
    static void Search(TRpStandardPreview& window, const char* utf8, bool matchCase)
    {
        // The handler is registered first, because pressing FindButton blocks in the dialog;
        // SpeedButton2 is the dialog's "Search" button, as the dialog text test below shows.
        OnModalDialog([utf8, matchCase](QDialog& dialog) {
            auto& search = dynamic_cast<TSearchDlg&>(dialog);
            search.Edit1->setText(QString::fromUtf8(utf8));
            search.CheckBox1->setChecked(matchCase);
            search.SpeedButton2->click();
        });
        Press(window, "FindButton");
    }
    static QStringList ResultLines(TRpStandardPreview& window)
    {
        // Gives the list's rows in display order; an empty search shows a single "No matching
        // text" row rather than no rows.
        auto* list = window.findChild<QListWidget*>(QStringLiteral("SearchResultBox"));
        QStringList lines;
        for (int i = 0; i < list->count(); ++i)
            lines << list->item(i)->text();
        return lines;
    }

    std::unique_ptr<FakePreviewedReport> report_;
};

// Focus is moved to the thumbnail grid first, so the test shows that the window, not the focused
// child, handles paging keys.
TEST_F(StandardPreviewTest, KeysPageThroughAFinishedDocumentWhateverHasTheFocus)
{
    TRpStandardPreview& window = Open(ReportPrinter(NumberedPages(5)));
    // The thumbnail list has the focus: it would take these keys for itself.
    window.findChild<QListView*>(QStringLiteral("ThumbGrid"))->setFocus();
    struct Row {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        int page;
    };
    // Traced from page 1 of 5: End gives 5, Home 1, Ctrl+PageDown 5, Ctrl+PageUp 1, then plain
    // PageDown goes to 2 and 3 and PageUp back to 2. Shift+PageDown still moves one page (3), and
    // Ctrl+Shift+PageUp moves one page back (2), not to the first page.
    const Row rows[] = {
        {Qt::Key_End, Qt::NoModifier, 5},
        {Qt::Key_Home, Qt::NoModifier, 1},
        {Qt::Key_PageDown, Qt::ControlModifier, 5},
        {Qt::Key_PageUp, Qt::ControlModifier, 1},
        {Qt::Key_PageDown, Qt::NoModifier, 2},
        {Qt::Key_PageDown, Qt::NoModifier, 3},
        {Qt::Key_PageUp, Qt::NoModifier, 2},
        {Qt::Key_PageDown, Qt::ShiftModifier, 3},
        {Qt::Key_PageUp, Qt::ControlModifier | Qt::ShiftModifier, 2},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.key);
        Key(window, row.key, row.modifiers);
        EXPECT_EQ(window.Preview().PageNumber(), row.page);
        EXPECT_EQ(PagePanel(window), QStringLiteral("Page %1 of 5").arg(row.page));
    }
    // The thumbnail list follows without paging back.
    EXPECT_EQ(window.findChild<QListView*>(QStringLiteral("ThumbGrid"))->currentIndex().row(), 1);
}

// Three pages are recorded but left unfinished, so only pages 1 and 2 are complete; LastPageClick
// stops at page 2.
TEST_F(StandardPreviewTest, WhileTheDocumentIsMadeTheLastPageIsTheLastCompleteOne)
{
    TRpStandardPreview& window = Open(ReportPrinter(NumberedPages(3), false));
    window.LastPageClick();
    EXPECT_EQ(window.Preview().PageNumber(), 2);
    // Print and Find are disabled until the document is finished, while Cancel is enabled so the
    // run can be stopped.
    EXPECT_FALSE(window.Command("Print")->isEnabled());
    EXPECT_FALSE(window.Command("FindButton")->isEnabled());
    EXPECT_TRUE(window.Command("CancelButton")->isEnabled());
    // The window stays while the document is made.
    window.close();
    EXPECT_TRUE(window.isVisible());
}

TEST_F(StandardPreviewTest, UpAndDownScrollAndTurnPagesAtTheirEnds)
{
    TRpStandardPreview& window = Open(ReportPrinter(NumberedPages(3)));
    QScrollBar* bar = window.Preview().verticalScrollBar();
    ASSERT_GT(bar->maximum(), bar->singleStep());
    // The step size is fixed at 43, so each expectation below is an exact number.
    ASSERT_EQ(bar->singleStep(), 43);

    Key(window, Qt::Key_Up);  // atop page 1: nowhere to go
    EXPECT_EQ(window.Preview().PageNumber(), 1);
    EXPECT_EQ(bar->value(), 0);
    Key(window, Qt::Key_Down);
    EXPECT_EQ(bar->value(), 43);

    window.NextPageClick();
    bar->setValue(bar->maximum());
    // Down at the bottom of page 2 turns to page 3 and puts the scroll bar at its top.
    Key(window, Qt::Key_Down);  // at the bottom of page 2
    EXPECT_EQ(window.Preview().PageNumber(), 3);
    EXPECT_EQ(bar->value(), 0);
    // Up at the top of page 3 returns to page 2 one step above its bottom (maximum minus 43), not
    // at the very bottom.
    Key(window, Qt::Key_Up);  // at the top of page 3
    EXPECT_EQ(window.Preview().PageNumber(), 2);
    EXPECT_EQ(bar->value(), bar->maximum() - 43);
    EXPECT_EQ(PagePanel(window), QStringLiteral("Page 2 of 3"));
}

TEST_F(StandardPreviewTest, TheWheelActsAsUpAndDown)
{
    TRpStandardPreview& window = Open(ReportPrinter(NumberedPages(3)));
    QWidget* page = window.Preview().viewport();
    QScrollBar* bar = window.Preview().verticalScrollBar();
    const QPoint at = page->rect().center();
    // Sends one wheel event with a vertical angle delta; 120 is one notch in Qt, positive being
    // up.
    const auto turn = [&](int delta) {
        QWheelEvent wheel(at, page->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(page, &wheel);
    };
    // Traced: -120 scrolls down one step to 43, a zero delta changes nothing, +120 goes back to 0,
    // and a further +120 at the top of page 1 stays on page 1. At the bottom of page 1, -120 turns
    // to page 2.
    turn(-120);
    EXPECT_EQ(bar->value(), 43);
    turn(0);
    EXPECT_EQ(bar->value(), 43);
    turn(120);
    EXPECT_EQ(bar->value(), 0);
    turn(120);
    EXPECT_EQ(window.Preview().PageNumber(), 1);
    bar->setValue(bar->maximum());
    turn(-120);
    EXPECT_EQ(window.Preview().PageNumber(), 2);
}

TEST_F(StandardPreviewTest, GoToPageTakesANumberInRangeElsePageOne)
{
    TRpStandardPreview& window = Open(ReportPrinter(NumberedPages(5)));
    struct Row {
        const char* answer;  // nullptr: the box is cancelled
        int page;
    };
    // Traced from page 1: "3" goes to 3, "0" to 1, "4" to 4, "99" to 1, "5" to 5, "ab" to 1 and "
    // 2 " to 2, so spaces are trimmed. A cancelled box keeps page 2 even though its text was set
    // to "4".
    const Row rows[] = {{"3", 3}, {"0", 1}, {"4", 4}, {"99", 1}, {"5", 5}, {"ab", 1}, {" 2 ", 2}, {nullptr, 2}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.answer ? row.answer : "cancel");
        OnModalDialog([&row](QDialog& dialog) {
            auto& box = dynamic_cast<QInputDialog&>(dialog);
            // The box's title shows the valid range taken from the page count, here 5.
            EXPECT_EQ(box.windowTitle(), QStringLiteral("Select a page from 1 to 5"));
            EXPECT_EQ(box.labelText(), QStringLiteral("Enter page number"));
            if (row.answer) {
                box.setTextValue(QString::fromLatin1(row.answer));
                box.accept();
            } else {
                box.setTextValue(QStringLiteral("4"));
                box.reject();
            }
        });
        Press(window, "GotoPageButton");
        EXPECT_EQ(window.Preview().PageNumber(), row.page);
    }
}

TEST_F(StandardPreviewTest, TheStatusBarCountsPages)
{
    TRpStandardPreview& window = Open(ReportPrinter(NumberedPages(1)));
    EXPECT_EQ(PagePanel(window), QStringLiteral("Page 1 of 1"));
    // Panel 2 and the window title carry the same document name.
    EXPECT_EQ(window.StatusPanel(2).text(), QStringLiteral("Lista"));
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Report Preview : Lista"));
}

TEST_F(StandardPreviewTest, SearchListsThePagesThatHoldTheText)
{
    // Extra lines go to pages 2, 4 and 5 (indexes 1, 3 and 4); the first holds upper case only and
    // the last lower case only, so matching with and without case can be told apart.
    DocumentText pages = NumberedPages(6);
    pages[1].push_back("KOD ABC");
    pages[3].push_back(utility::Pl("Miasto ŁÓDŹ"));
    pages[4].push_back("kod abc, " + utility::Pl("łódź"));
    TRpStandardPreview& window = Open(ReportPrinter(pages));
    auto* results = window.findChild<QListWidget*>(QStringLiteral("SearchResultBox"));
    auto* label = window.findChild<QLabel*>(QStringLiteral("SearchTextLabel"));

    struct Row {
        const char* text;
        bool matchCase;
        QStringList lines;
    };
    // "abc" without case finds pages 2 and 5 and with case only page 5. The Polish word is matched
    // without case across non-ASCII letters (pages 4 and 5) and with case only on page 4. "B" with
    // case finds only page 2. "xyz" gives the no-match row, and the list is then disabled.
    const Row rows[] = {
        {"abc", false, {"Page 2", "Page 5"}}, {"abc", true, {"Page 5"}}, {"łódź", false, {"Page 4", "Page 5"}},
        {"ŁÓDŹ", true, {"Page 4"}},           {"B", true, {"Page 2"}},   {"xyz", false, {"No matching text"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        Search(window, row.text, row.matchCase);
        EXPECT_EQ(ResultLines(window), row.lines);
        // The label repeats the searched text exactly as typed.
        EXPECT_EQ(label->text(), QString::fromUtf8(row.text));
        EXPECT_EQ(results->isEnabled(), row.lines.front() != QStringLiteral("No matching text"));
    }

    Search(window, "abc", false);
    // The search does not bring its page forward: the user does.
    auto* tabs = window.findChild<QTabWidget*>(QStringLiteral("Tabs"));
    // After a search the thumbnails tab stays current; the results tab is only shown when the user
    // picks it.
    EXPECT_EQ(tabs->currentIndex(), 0);
    tabs->setCurrentIndex(1);
    // Clicking result row 1 ("Page 5") turns the preview to that page.
    QTest::mouseClick(results->viewport(), Qt::LeftButton, {}, results->visualItemRect(results->item(1)).center());
    EXPECT_EQ(window.Preview().PageNumber(), 5);
    EXPECT_EQ(PagePanel(window), QStringLiteral("Page 5 of 6"));
}

TEST_F(StandardPreviewTest, ACancelledSearchKeepsTheResults)
{
    TRpStandardPreview& window = Open(ReportPrinter(NumberedPages(3)));
    Search(window, "Page 3", false);
    // The second search is cancelled through SpeedButton1, the "Cancel" button, and the earlier
    // results must survive it.
    OnModalDialog([](QDialog& dialog) { dynamic_cast<TSearchDlg&>(dialog).SpeedButton1->click(); });
    Press(window, "FindButton");
    EXPECT_EQ(ResultLines(window), QStringList{QStringLiteral("Page 3")});
}

TEST_F(StandardPreviewTest, TheSearchDialogHasItsTexts)
{
    TSearchDlg dialog;
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Search for Text"));
    EXPECT_EQ(dialog.Label1->text(), QStringLiteral("Search Text"));
    EXPECT_EQ(dialog.CheckBox1->text(), QStringLiteral("Match case"));
    EXPECT_EQ(dialog.SpeedButton1->text(), QStringLiteral("Cancel"));
    EXPECT_EQ(dialog.SpeedButton2->text(), QStringLiteral("Search"));
    // A new dialog reports itself as cancelled until Search is pressed.
    EXPECT_TRUE(dialog.Cancelled());
}

TEST_F(StandardPreviewTest, ButtonsCarryTheirHintsForScreenReaders)
{
    TRpStandardPreview& window = Open(ReportPrinter(NumberedPages(5)));
    const std::pair<const char*, const char*> hints[] = {
        {"ZoomFit", "Zoom to fit"},
        {"ZoomToWidth", "Zoom to width"},
        {"Zoom100", "100% Size"},
        {"FirstPage", "First page"},
        {"PreviousPage", "Previous page"},
        {"nextPage", "Next page"},
        {"LastPage", "Last page"},
        {"GotoPageButton", "Select a Page"},
        {"FindButton", "Search for Text"},
        {"copybutton", "Copy page to clipboard"},
        {"PrintSetup", "Printer setup"},
        {"Print", "Print"},
        {"LoadReport", "Load report"},
        {"SaveReport", "Save report"},
        {"CancelButton", "Cancel the report"},
    };
    // The tool tip and the accessible name of each tool button come from the same hint text.
    for (const auto& [name, hint] : hints) {
        SCOPED_TRACE(name);
        auto* button = window.findChild<QToolButton*>(QString::fromLatin1(name));
        ASSERT_NE(button, nullptr);
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(button);
        ASSERT_NE(accessible, nullptr);
        EXPECT_EQ(accessible->text(QAccessible::Name), QString::fromLatin1(hint));
        EXPECT_EQ(button->toolTip(), QString::fromLatin1(hint));
    }
    auto* exit = window.findChild<QPushButton*>(QStringLiteral("ExitButton"));
    ASSERT_NE(exit, nullptr);
    // The exit button differs: its accessible name is "Close" while its tool tip is "Close
    // Preview".
    EXPECT_EQ(QAccessible::queryAccessibleInterface(exit)->text(QAccessible::Name), QStringLiteral("Close"));
    EXPECT_EQ(exit->toolTip(), QStringLiteral("Close Preview"));

    QAccessibleInterface* next =
        QAccessible::queryAccessibleInterface(window.findChild<QToolButton*>(QStringLiteral("nextPage")));
    ASSERT_NE(next->actionInterface(), nullptr);
    // The page change is waited for rather than checked at once, since the press action need not
    // take effect before doAction returns.
    next->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_TRUE(QTest::qWaitFor([&] { return PagePanel(window) == QStringLiteral("Page 2 of 5"); }));

    auto* tabs = window.findChild<QTabWidget*>(QStringLiteral("Tabs"));
    EXPECT_EQ(tabs->tabText(0), QStringLiteral("ThumbNails"));
    EXPECT_EQ(tabs->tabText(1), QStringLiteral("Search Results"));
}

TEST_F(StandardPreviewTest, ItOpensAfterTheRunWithEveryCommandButCancel)
{
    TRpStandardPreview& window = Open(ReportPrinter(NumberedPages(2)));
    // After a finished run every command is enabled except Cancel, which is checked separately
    // below.
    for (const char* name :
         {"ZoomFit", "ZoomToWidth", "Zoom100", "FirstPage", "PreviousPage", "nextPage", "LastPage", "GotoPageButton",
          "FindButton", "copybutton", "PrintSetup", "Print", "LoadReport", "SaveReport"})
        EXPECT_TRUE(window.Command(name)->isEnabled()) << name;
    EXPECT_FALSE(window.Command("CancelButton")->isEnabled());
    // Zoom100 is checked because the fixture opens at zoom 100.
    EXPECT_TRUE(window.Command("Zoom100")->isChecked());
    // The first event offered to the report is spOpen.
    EXPECT_EQ(report_->events.front().first, TStandPrevEventType::spOpen);
}

TEST_F(StandardPreviewTest, PanesFollowTheReportsChoices)
{
    struct Row {
        bool thumbs, search;
    };
    // All four combinations: the tab widget hides only when both panes are off, and the Find
    // button follows the search pane.
    for (const Row row : {Row{true, true}, Row{true, false}, Row{false, true}, Row{false, false}}) {
        SCOPED_TRACE(std::to_string(row.thumbs) + std::to_string(row.search));
        report_->options.PrevShowThumbs = row.thumbs;
        report_->options.PrevShowSearch = row.search;
        TRpStandardPreview& window = Open(ReportPrinter(NumberedPages(2)));
        auto* tabs = window.findChild<QTabWidget*>(QStringLiteral("Tabs"));
        EXPECT_EQ(tabs->isVisible(), row.thumbs || row.search);
        EXPECT_EQ(tabs->isTabVisible(0), row.thumbs);
        EXPECT_EQ(tabs->isTabVisible(1), row.search);
        EXPECT_EQ(window.findChild<QToolButton*>(QStringLiteral("FindButton"))->isVisible(), row.search);
        // Closed before the next row's ReportPrinter replaces the owned printer.
        CloseWindows();
    }
}

TEST_F(StandardPreviewTest, ThumbnailsShowEveryPageAndPageWhenChosen)
{
    TRpStandardPreview& window = Open(ReportPrinter(NumberedPages(4)));
    auto* grid = window.findChild<QListView*>(QStringLiteral("ThumbGrid"));
    QAbstractItemModel* model = grid->model();
    // One thumbnail row per page; its display text is the 1-based page number.
    ASSERT_EQ(model->rowCount(), 4);
    EXPECT_EQ(model->data(model->index(2, 0), Qt::DisplayRole).toString(), QStringLiteral("3"));
    const QImage picture = model->data(model->index(2, 0), Qt::DecorationRole).value<QImage>();
    ASSERT_FALSE(picture.isNull());
    // The picture has the grid's icon size and is taller than wide for the upright page.
    EXPECT_EQ(picture.size(), grid->iconSize());
    EXPECT_GT(picture.height(), picture.width());  // A4 upright
    // Choosing a thumbnail turns the preview to that page and updates the status panel.
    grid->setCurrentIndex(model->index(2, 0));
    EXPECT_EQ(window.Preview().PageNumber(), 3);
    EXPECT_EQ(PagePanel(window), QStringLiteral("Page 3 of 4"));
}

TEST_F(StandardPreviewTest, PagesArrivingWhileTheDocumentIsMade)
{
    // The fake report asks to stop once this many pages are in the preview; stopRequests counts
    // those requests.
    report_->pagesInPreview = 3;
    TRpPrinter& printer = ReportPrinter(NumberedPages(2), false);
    TRpStandardPreview& window = Open(printer);
    auto* grid = window.findChild<QListView*>(QStringLiteral("ThumbGrid"));
    // Page 2 is now complete and page 3 is open. processEvents is needed because the window learns
    // of new pages through queued events.
    printer.NewPage();  // page 2 is complete, 3 is open
    QCoreApplication::processEvents();
    // Only complete pages get thumbnails, and LastPage stays disabled while the document is open.
    EXPECT_EQ(grid->model()->rowCount(), 2);
    EXPECT_FALSE(window.Command("LastPage")->isEnabled());
    EXPECT_TRUE(window.Command("CancelButton")->isEnabled());
    EXPECT_EQ(report_->stopRequests, 1);  // three pages are there
    // EndDoc completes page 3: it gets a thumbnail, LastPage is enabled, Cancel is disabled, and
    // the preview stays on page 1.
    printer.EndDoc();
    QCoreApplication::processEvents();
    EXPECT_EQ(grid->model()->rowCount(), 3);
    EXPECT_TRUE(window.Command("LastPage")->isEnabled());
    EXPECT_FALSE(window.Command("CancelButton")->isEnabled());
    EXPECT_EQ(PagePanel(window), QStringLiteral("Page 1 of 3"));
}

TEST_F(StandardPreviewTest, ProgressShowsInStepsOfFive)
{
    TRpPrinter& printer = ReportPrinter(NumberedPages(1), false);
    TRpStandardPreview& window = Open(printer);
    struct Row {
        int percent;
        const char* shown;
    };
    // The percentage shown is rounded down to a multiple of five: 3 shows "0%" and 7 shows "5%".
    // At 100 the panel is cleared.
    const Row rows[] = {{3, "0%"}, {5, "5%"}, {7, "5%"}, {10, "10%"}, {40, "40%"}, {100, ""}};
    for (const Row& row : rows) {
        printer.SetProgress(row.percent);
        QCoreApplication::processEvents();
        EXPECT_EQ(window.StatusPanel(0).text(), QString::fromLatin1(row.shown)) << row.percent;
    }
}

TEST_F(StandardPreviewTest, CopyPutsThePageOnTheClipboard)
{
    DocumentText pages = {{"Jazda", "Odpoczynek"}};
    TRpStandardPreview& window = Open(ReportPrinter(pages));
    // The clipboard is cleared first, so the image read back can only come from the copy.
    QGuiApplication::clipboard()->clear();
    Press(window, "copybutton");
    const QImage copied = QGuiApplication::clipboard()->image();
    ASSERT_EQ(copied.size(), QSize(794, 1123));
    // Counts dark pixels (grey below 128) in the top-left 200 by 100 area. More than 20 shows that
    // text was drawn and the copy is not a blank page.
    int ink = 0;
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 200; ++x)
            ink += qGray(copied.pixel(x, y)) < 128;
    EXPECT_GT(ink, 20);
}

TEST_F(StandardPreviewTest, CommandsTheReportTakesAreLeftToIt)
{
    // The report claims Copy, Print and Cancel. For these the window only offers the event and
    // does nothing itself: no clipboard image, no print and no cancelled printer.
    report_->handles = {TStandPrevEventType::spCopy, TStandPrevEventType::spPrint, TStandPrevEventType::spCancel};
    TRpStandardPreview& window = Open(ReportPrinter(NumberedPages(2)));
    QGuiApplication::clipboard()->clear();
    Press(window, "copybutton");
    Press(window, "Print");
    window.CancelButtonClick();
    EXPECT_TRUE(QGuiApplication::clipboard()->image().isNull());
    EXPECT_EQ(report_->prints, 0);
    EXPECT_FALSE(window.RpPrinter()->Cancelled());
    // Each offer records its event type and command name; spOpen has an empty name.
    const std::vector<std::pair<TStandPrevEventType, std::string>> offered = {
        {TStandPrevEventType::spOpen, ""},
        {TStandPrevEventType::spCopy, "Copy"},
        {TStandPrevEventType::spPrint, "Print"},
        {TStandPrevEventType::spCancel, "Cancel"},
    };
    EXPECT_EQ(report_->events, offered);
}

TEST_F(StandardPreviewTest, PrintRunsTheReportAgainAndTheWindowWaitsForIt)
{
    TRpStandardPreview& window = Open(ReportPrinter(NumberedPages(2)));
    bool stayed = false;
    // Runs inside the report's print. An Esc sent then must not close the window, since the print
    // is still using it.
    report_->duringPrint = [&] {
        // Esc, pumped while the report prints, finds a window that will not close under it.
        QTest::keyClick(&window, Qt::Key_Escape);
        stayed = window.isVisible();
    };
    Press(window, "Print");
    // prints counts runs of the report, so Print ran it once more.
    EXPECT_EQ(report_->prints, 1);
    EXPECT_TRUE(stayed);
    EXPECT_TRUE(window.isVisible());
}

TEST_F(StandardPreviewTest, ClosingHandsThePrinterObjectBackToTheReport)
{
    QPointer<TRpPrinter> printer = &ReportPrinter(NumberedPages(2));
    QPointer<TRpStandardPreview> window = &Open(*printer);
    // Esc closes the window. The report gets one close message and destroys its printer at once,
    // so the QPointer is already null.
    Key(*window, Qt::Key_Escape);
    EXPECT_EQ(report_->closeMessages, 1);
    EXPECT_TRUE(printer.isNull());
    // The window itself is deleted later, so deferred deletions are delivered before checking that
    // its QPointer is null.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(window.isNull());
}

TEST_F(StandardPreviewTest, ThePrinterObjectsPreviewOpensTheWindow)
{
    // Initialization and finalization of the preview unit bracket the test, since PreviewModal is
    // reached through the printer object and not through the fixture's Open.
    InitializePreviewUnit();
    TRpPrinter& printer = ReportPrinter(NumberedPages(2));
    bool opened = false;
    OnModalDialog([&](QDialog& dialog) {
        // The window opens as a modal dialog named TRpStandardPreview, already showing page 1 of
        // 2, and is closed from inside the handler so PreviewModal returns.
        opened = dialog.objectName() == QStringLiteral("TRpStandardPreview") && dialog.isModal();
        EXPECT_EQ(dynamic_cast<TRpStandardPreview&>(dialog).StatusPanel(1).text(), QStringLiteral("Page 1 of 2"));
        dialog.close();
    });
    QPointer<TRpPrinter> alive = &printer;
    printer.PreviewModal();
    EXPECT_TRUE(opened);
    // Once the modal window closes, the report destroys its printer.
    EXPECT_TRUE(alive.isNull());  // the report let go of it when the window closed
    FinalizePreviewUnit();
}

TEST_F(StandardPreviewTest, APrinterObjectWithoutAReportIsShownAtOneHundredPercent)
{
    // A printer on the stack with no report: there are no report options, so the window opens
    // maximized at zoom 100 and titled with the printer's own title.
    TRpPrinter printer;
    printer.SetTitle(QStringLiteral("Bez raportu"));
    Record(printer, NumberedPages(2));
    TRpStandardPreview& window = Open(printer);
    EXPECT_EQ(window.Preview().Zoom(), 100);
    EXPECT_TRUE(window.isMaximized());
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Report Preview : Bez raportu"));
    window.close();
    // Closing the window clears the printer's active-preview state.
    EXPECT_FALSE(printer.PreviewActive());
}

}  // namespace
}  // namespace report::output

namespace report::output {
namespace {

class PreviewFilesTest : public StandardPreviewTest {
protected:
    // Answers the next file dialog with `file`, or cancels it.
    static void ChooseFile(const std::filesystem::path& file, int filterLine = 1)
    {
        OnModalDialog([file, filterLine](QDialog& dialog) {
            auto& files = dynamic_cast<QFileDialog&>(dialog);
            EXPECT_TRUE(files.testOption(QFileDialog::DontUseNativeDialog));
            // filterLine is 1-based. QStringList::value gives an empty string past the end, which
            // selects no filter.
            files.selectNameFilter(files.nameFilters().value(filterLine - 1));
            // The path goes through UTF-16, so non-ASCII folder names reach the dialog intact.
            files.selectFile(QString::fromStdU16String(file.u16string()));
            dialog.accept();  // the file dialog's own accept, which reads the name
        });
    }
};

TEST_F(PreviewFilesTest, ALoadedReportFileIsShownAndPrintedAsRecorded)
{
    // The file holds 3 pages, while the live document has 5 and is shown at its last page.
    const std::filesystem::path file = SaveReportFile("loaded.rpp", NumberedPages(3));
    TRpStandardPreview& window = Open(ReportPrinter(NumberedPages(5)));
    window.LastPageClick();
    ChooseFile(file);
    Press(window, "LoadReport");
    // Loading replaces the document: 3 pages, back to page 1, the file path in panel 2 and
    // thumbnails rebuilt.
    EXPECT_EQ(window.RpPrinter()->PageCount(), 3);
    EXPECT_EQ(window.Preview().PageNumber(), 1);
    EXPECT_EQ(PagePanel(window), QStringLiteral("Page 1 of 3"));
    EXPECT_EQ(window.StatusPanel(2).text(), QString::fromStdU16String(file.u16string()));
    EXPECT_EQ(window.findChild<QListView*>(QStringLiteral("ThumbGrid"))->model()->rowCount(), 3);
    ASSERT_TRUE(report_->paper.has_value());
    // The loaded file's paper is passed to the report as A4 with 0.
    EXPECT_EQ(*report_->paper, std::make_pair(TRpPaperSize::A4, 0));
    EXPECT_TRUE(window.Command("Print")->isEnabled());
    EXPECT_TRUE(window.Command("SaveReport")->isEnabled());
    // The loaded pages are printed as they are, not by running the report again.
    Press(window, "Print");
    // prints staying 0 shows that the report was not run again; the recorded pages were printed as
    // loaded.
    EXPECT_EQ(report_->prints, 0);
    // Search works on the loaded pages too.
    Search(window, "Page 3", true);
    EXPECT_EQ(ResultLines(window), QStringList{QStringLiteral("Page 3")});
}

TEST_F(PreviewFilesTest, AFileThatCannotBeLoadedLeavesThePagesOnShow)
{
    // Two kinds of failure: a file of 300 'x' bytes that is not a report file, and a path that
    // does not exist.
    const std::filesystem::path bad = folder_ / "bad.rpp";
    {
        std::ofstream out(bad, std::ios::binary);
        out << std::string(300, 'x');
    }
    const std::filesystem::path missing = folder_ / "missing.rpp";
    struct Row {
        std::filesystem::path file;
        const char* message;  // nullptr: the loader's own
    };
    for (const Row& row : {Row{bad, nullptr}, Row{missing, "File does not exist"}}) {
        SCOPED_TRACE(row.file.string());
        // A recorder per row, so each row's message count starts at zero.
        testsupport::MessageRecorder messages;
        TRpStandardPreview& window = Open(ReportPrinter(NumberedPages(4)));
        window.NextPageClick();
        ChooseFile(row.file);
        Press(window, "LoadReport");
        // Exactly one error per failed load. Only the missing file's text is fixed here; the bad
        // file's text comes from the loader.
        ASSERT_EQ(messages.Messages().size(), 1u);
        EXPECT_EQ(messages.Messages()[0].kind, utility::MessageKind::Error);
        if (row.message) {
            EXPECT_EQ(messages.Messages()[0].text, row.message);
        }
        // The failed load leaves the 4-page document, the current page 2 and its drawn page in
        // place, and reports no paper.
        EXPECT_EQ(window.RpPrinter()->PageCount(), 4);
        EXPECT_FALSE(window.RpPrinter()->ReportFileLoaded());
        EXPECT_EQ(window.Preview().PageNumber(), 2);
        EXPECT_TRUE(window.Preview().Image().PageMetafile() != nullptr);
        EXPECT_EQ(PagePanel(window), QStringLiteral("Page 2 of 4"));
        EXPECT_FALSE(report_->paper.has_value());
        CloseWindows();
    }
}

TEST_F(PreviewFilesTest, AReportFileIsSavedByItsName)
{
    TRpStandardPreview& window = Open(ReportPrinter(NumberedPages(2)));
    ChooseFile(folder_ / "saved.rpp");
    Press(window, "SaveReport");
    TRpPrinter reader;
    std::string error;
    // The saved file reads back through a separate printer with the same page count.
    ASSERT_TRUE(reader.LoadRecordedDocument(folder_ / "saved.rpp", error)) << error;
    EXPECT_EQ(reader.PageCount(), 2);
}

TEST_F(PreviewFilesTest, PrinterSetUpGoesToThePrinterObjectAndTheReport)
{
    UseOfficePrinter();
    struct Row {
        int bin;
        bool loaded;
        bool customBin;
    };
    // Rows: bin 2 is taken as a standard output bin, bin 15 as a custom bin code, and bin 2 again
    // with a loaded file, whose choices must not reach the report.
    for (const Row row : {Row{2, false, false}, Row{15, false, true}, Row{2, true, false}}) {
        SCOPED_TRACE(std::to_string(row.bin) + (row.loaded ? " loaded" : ""));
        // The report's kept settings are reset for each row, so every row checks only its own
        // setup.
        report_->settings = TRpPrinterSettings{};
        TRpPrinterSettings chosen;
        chosen.PrinterIndex = 0;
        chosen.Copies = 3;
        chosen.CustomBinCode = row.bin;
        chosen.Collate = 1;
        chosen.FirstPage = 2;
        chosen.LastPage = 3;
        chosen.PrintQuality = 300;
        report_->setupAnswer = chosen;
        TRpPrinter& printer = ReportPrinter(NumberedPages(3));
        if (row.loaded)
            printer.SetReportFileLoaded(true);
        TRpStandardPreview& window = Open(printer);
        Press(window, "PrintSetup");
        EXPECT_EQ(report_->setups, 1);
        // Copies, collate, quality, bin and page range always reach the printer object, whether or
        // not a file is loaded.
        EXPECT_EQ(printer.Settings().Copies(), 3);  // the printer declares copies
        EXPECT_EQ(printer.Settings().Collate(), 1);
        EXPECT_EQ(printer.Settings().PrintQuality(), 300);
        EXPECT_EQ(printer.Settings().UseCustomBinCode(), row.customBin);
        if (row.customBin) {
            EXPECT_EQ(printer.Settings().CustomBinCode(), 15);
        }
        EXPECT_EQ(printer.FirstPage(), 2);
        EXPECT_EQ(printer.LastPage(), 3);
        const TRpPrinterSettings& kept = report_->settings;
        if (row.loaded) {
            // With a loaded file the report keeps its reset settings, so Copies stays 1.
            EXPECT_EQ(kept.Copies, 1);  // a loaded file's choices are not the report's
        } else {
            EXPECT_EQ(kept.Copies, 3);
            EXPECT_EQ(kept.FirstPage, 2);
            EXPECT_EQ(kept.LastPage, 3);
            EXPECT_EQ(kept.UseCustomBinCode, row.customBin);
            // A standard bin is kept in OutputBin and a custom one in CustomBinCode, as the row's
            // customBin chooses.
            EXPECT_EQ(row.customBin ? kept.CustomBinCode : static_cast<int>(kept.OutputBin), row.customBin ? 15 : 2);
        }
        CloseWindows();
        // Reset so the next row's check of exactly one setup holds.
        report_->setups = 0;
    }
}

TEST_F(PreviewFilesTest, ACancelledPrinterSetUpChangesNothing)
{
    // No setupAnswer is prepared here. The test expects the printer's copies, its first page of 0
    // and the report's copies of 1 to stay as they were.
    UseOfficePrinter();
    TRpPrinter& printer = ReportPrinter(NumberedPages(1));
    TRpStandardPreview& window = Open(printer);
    const int copies = printer.Settings().Copies();
    Press(window, "PrintSetup");
    EXPECT_EQ(report_->setups, 1);
    EXPECT_EQ(printer.Settings().Copies(), copies);
    EXPECT_EQ(printer.FirstPage(), 0);
    EXPECT_EQ(report_->settings.Copies, 1);
}

}  // namespace
}  // namespace report::output

namespace report::output {
namespace {

TEST_F(PreviewFilesTest, ThePageAndItsCopyNameAPictureThatCannotBeDrawn)
{
    const std::filesystem::path file = folder_ / "damaged.rpp";
    // A page whose picture, by the note checked below, cannot be drawn.
    const std::vector<std::uint8_t> damaged =
        testsupport::ColourPicturePage(0xFFFF0000u, 32, testsupport::PictureKind::Deflated, true);
    ASSERT_TRUE(testsupport::WriteReportFile(damaged, file));
    TRpPrinter& printer = ReportPrinter(NumberedPages(1));
    TRpStandardPreview& window = Open(printer);
    std::string error;
    ASSERT_TRUE(printer.LoadRecordedDocument(file, error)) << error;
    auto* page = window.findChild<TRpPreviewImage*>();
    ASSERT_TRUE(page);
    page->SetPageNumber(1);
    // grab forces a paint; the note is set while the page is drawn.
    static_cast<void>(page->grab());
    EXPECT_TRUE(page->toolTip().startsWith("1 picture of this page cannot be shown")) << page->toolTip().toStdString();
    // The same note serves as tool tip and accessible description.
    EXPECT_EQ(page->accessibleDescription(), page->toolTip());

    testsupport::MessageRecorder messages;
    QGuiApplication::clipboard()->clear();
    Press(window, "copybutton");
    ASSERT_EQ(messages.Messages().size(), 1u);
    // The copy is refused with one message naming the page and the picture count, and nothing
    // reaches the clipboard.
    EXPECT_EQ(messages.Messages()[0].text.rfind("Page 1 cannot be copied whole: 1 picture on it", 0), 0u)
        << messages.Messages()[0].text;
    EXPECT_TRUE(QGuiApplication::clipboard()->image().isNull());
}

// The note belongs to the page on show: a page drawn whole clears it, and it comes back with the
// page it tells of.
TEST_F(PreviewFilesTest, ThePagesNoteOfAPictureThatCannotBeDrawnGoesWithThePage)
{
    const std::filesystem::path file = folder_ / "half.rpp";
    // Page 1 carries the picture that cannot be drawn and page 2 one that can, so turning pages
    // must set and clear the note.
    ASSERT_TRUE(testsupport::WriteReportFile(
        {testsupport::ColourPicturePage(0xFFFF0000u, 32, testsupport::PictureKind::Deflated, true),
         testsupport::ColourPicturePage(0xFF00FF00u, 32, testsupport::PictureKind::Deflated)},
        file));
    TRpStandardPreview& window = Open(ReportPrinter(NumberedPages(1)));
    ChooseFile(file);
    Press(window, "LoadReport");
    ASSERT_EQ(window.RpPrinter()->PageCount(), 2);
    TRpPreviewImage& page = window.Preview().Image();
    const QString note = QStringLiteral("1 picture of this page cannot be shown: it does not decode or there is no "
                                        "memory to hold it");
    // Each row turns the page through a member-function pointer; nullptr means no turn and checks
    // page 1 as loaded.
    const struct {
        void (TRpStandardPreview::*turn)();
        int page;
        QString note;
    } turns[] = {
        {nullptr, 1, note},
        {&TRpStandardPreview::NextPageClick, 2, QString()},
        {&TRpStandardPreview::PrevPageClick, 1, note},
    };
    for (const auto& turn : turns) {
        SCOPED_TRACE(turn.page);
        if (turn.turn)
            (window.*turn.turn)();
        // Painted again after each turn, since the note is only updated when the page is drawn.
        static_cast<void>(page.grab());
        ASSERT_EQ(page.PageNumber(), turn.page);
        EXPECT_EQ(page.toolTip().toStdString(), turn.note.toStdString());
        EXPECT_EQ(page.accessibleDescription().toStdString(), turn.note.toStdString());
    }
}

TEST_F(PreviewFilesTest, ANameOfAnUnknownKindIsRefusedWithAMessage)
{
    TRpStandardPreview& window = Open(ReportPrinter(NumberedPages(2)));
    // The message names the refused extension in upper case; ".pdfx" is not taken for ".pdf".
    const std::pair<const char*, const char*> names[] = {{"raport.pdfx", ".PDFX"}, {"raport.txt", ".TXT"}};
    for (const auto& [name, kind] : names) {
        SCOPED_TRACE(name);
        testsupport::MessageRecorder messages;
        ChooseFile(folder_ / name);
        Press(window, "SaveReport");
        ASSERT_EQ(messages.Messages().size(), 1u);
        EXPECT_EQ(messages.Messages()[0].kind, utility::MessageKind::Error);
        EXPECT_NE(messages.Messages()[0].text.find(kind), std::string::npos);
        // A refused name writes no file, and the loop ends with no export having been made.
        EXPECT_FALSE(std::filesystem::exists(folder_ / name));
    }
    EXPECT_EQ(report_->exports, 0);
}

}  // namespace
}  // namespace report::output

namespace report::output {
namespace {

// A filter that writes nothing: what it was made for is what the test looks at.
class NamedFilter : public TRpExportFilter {
public:
    using TRpExportFilter::TRpExportFilter;
    // The extension and name feed the save dialog's third filter line and the matching of names
    // ending in .pdf.
    std::string GetExtension() const override { return "PDF"; }
    std::string GetFilterName() const override { return "PDF document"; }
};

// Adds an export library holding NamedFilter, makes PDF the default save type, and records every
// file that a filter is made for.
class PreviewExportTest : public PreviewFilesTest {
protected:
    void SetUp() override
    {
        PreviewFilesTest::SetUp();
        CreateExportFilterLibrary();
        ExportFilterLibrary()->AddFilter(ExportFilterClassOf<NamedFilter>());
        report_->options.PreviewDefaultSaveType = TPrevSaveType::stPDF;
        // Called when the report is asked to export; it records the filter's file name and checks
        // that the filter is a NamedFilter.
        report_->onExport = [this](TRpExportFilter& filter) {
            exported_.push_back(filter.FileName);
            EXPECT_NE(dynamic_cast<NamedFilter*>(&filter), nullptr);
        };
    }
    void TearDown() override
    {
        // The library is released before the base teardown closes windows and drops the report.
        ReleaseExportFilterLibrary();
        PreviewFilesTest::TearDown();
    }

    std::vector<std::filesystem::path> exported_;
};

TEST_F(PreviewExportTest, TheNameAndTheLineChooseReportFileOrFilter)
{
    TRpStandardPreview& window = Open(ReportPrinter(NumberedPages(2)));
    OnModalDialog([](QDialog& dialog) {
        EXPECT_EQ(dynamic_cast<QFileDialog&>(dialog).nameFilters(),
                  (QStringList{QStringLiteral(".PDF (*.PDF *.pdf)"), QStringLiteral("ZudevAzerov file (*.RPP *.rpp)"),
                               QStringLiteral("PDF document (*.PDF *.pdf)")}));
        EXPECT_TRUE(dynamic_cast<QFileDialog&>(dialog).defaultSuffix().isEmpty());
        dialog.reject();
    });
    Press(window, "SaveReport");

    struct Row {
        const char* name;
        int line;
        const char* written;   // the report file written, or nullptr
        const char* exported;  // the file the filter was made for, or nullptr
    };
    const Row rows[] = {
        {"report", 1, nullptr, "report.PDF"},     {"report", 3, nullptr, "report.PDF"},
        {"report", 2, "report.RPP", nullptr},     {"raport.rpp", 1, "raport.rpp", nullptr},
        {"raport.rpp", 3, "raport.rpp", nullptr}, {"lista.pdf", 2, nullptr, "lista.pdf"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.name) + " line " + std::to_string(row.line));
        exported_.clear();
        ChooseFile(folder_ / row.name, row.line);
        Press(window, "SaveReport");
        if (row.written) {
            EXPECT_TRUE(std::filesystem::exists(folder_ / row.written));
            // Removed so that a later row's exists check sees only its own file.
            std::filesystem::remove(folder_ / row.written);
        }
        EXPECT_EQ(exported_, row.exported ? std::vector<std::filesystem::path>{folder_ / row.exported}
                                          : std::vector<std::filesystem::path>{});
    }
}

TEST_F(PreviewExportTest, LoadedPagesAreNotExportedAsTheLiveReport)
{
    const std::filesystem::path file = SaveReportFile("loaded.rpp", NumberedPages(3));
    TRpStandardPreview& window = Open(ReportPrinter(NumberedPages(1)));
    ChooseFile(file);
    // After loading, the document is a recorded file rather than the live report.
    Press(window, "LoadReport");
    testsupport::MessageRecorder messages;
    ChooseFile(folder_ / "report.pdf", 3);
    Press(window, "SaveReport");
    // Export is refused with a message pointing to .RPP, and no filter is made.
    EXPECT_TRUE(exported_.empty());
    ASSERT_EQ(messages.Messages().size(), 1u);
    EXPECT_NE(messages.Messages()[0].text.find(".RPP"), std::string::npos);
    // As a report file they are saved as they are.
    ChooseFile(folder_ / "again.rpp", 3);
    Press(window, "SaveReport");
    TRpPrinter reader;
    std::string error;
    ASSERT_TRUE(reader.LoadRecordedDocument(folder_ / "again.rpp", error)) << error;
    EXPECT_EQ(reader.PageCount(), 3);
}

}  // namespace
}  // namespace report::output
