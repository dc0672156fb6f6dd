// Drawing the report pages and XML documents that once froze the preview, and evaluating the
// expressions that once overflowed the stack: each fixture's first paint, its paint again, and
// a user loading it as a report file in the preview window until page and thumbnails show.
// The report files whose pages once had no bound on their work (records, text, pictures drawn
// again and again) are each loaded in a process of its own: from asking for the file to its
// page shown (or the refusal said), painted again, then printed whole to a PDF file, with the
// process's peak memory.
// The XML documents past the viewer's bounds are each opened in a process of its own, from asking
// for the file until the viewer is painted with its page (or the refusal said), then its pages
// turned and the page drawn again, with the process's peak memory (medians of three rounds).
// Usage: hostile_documents_bench [case ...]   (no case: all of them; "list" names them)
#include "bench/bench_child.h"
#include "bench/bench_support.h"
#include "bench/preview_load.h"
#include "report/expr/evaluator.h"
#include "report/expr/expr_unit.h"
#include "report/output/canvas/painter_canvas.h"
#include "report/output/pages/page_format.h"
#include "report/output/pages/page_paint.h"
#include "report/output/preview/rp_preview.h"
#include "report/output/preview/rp_standard_preview.h"
#include "report/output/printer/rp_printer.h"
#include "report/output/xml/rpx_document.h"
#include "report/output/xml/rpx_viewer.h"
#include "tests/support/hostile_documents.h"
#include "utility/cp1250.h"
#include "utility/dialogi.h"

#include <QApplication>
#include <QBuffer>
#include <QImageWriter>
#include <QPainter>
#include <QPrinter>
#include <QTemporaryDir>

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace {

using bench::Clock;
using bench::Ms;
using report::output::Page;

// The median of `rounds` runs of `work`, in milliseconds.
double Median(int rounds, const std::function<void()>& work)
{
    std::vector<double> times;
    for (int i = 0; i < rounds; ++i) {
        const auto start = Clock::now();
        work();
        times.push_back(Ms(Clock::now() - start));
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

// The page as the preview paints it, with fonts made for this paint.
void PaintOnce(const Page& page)
{
    QImage image(testsupport::kPageWidth + 4, testsupport::kPageHeight + 4, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    report::output::PaintPage(&page, painter, image.rect(), false);
}

// A user opens the report file in the preview window: from choosing the file until the page
// and its thumbnails are painted; then the window painted again.
void LoadInPreview(const char* name, const Page& page)
{
    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("hostile.rpp"));
    if (!testsupport::WriteReportFile(page, file.toStdString())) {
        std::printf("  %-40s cannot write the report file\n", name);
        return;
    }
    report::output::TRpPrinter printer;
    auto* window = bench::OpenPreview(printer);
    bench::ChooseInNextDialog(file);
    const auto start = Clock::now();
    window->LoadClick();
    static_cast<void>(window->grab());
    const double shown = Ms(Clock::now() - start);
    const double again = Median(3, [&] { static_cast<void>(window->grab()); });
    std::printf("  %-40s load and show %9.1f ms, paint again %8.1f ms\n", name, shown, again);
    window->close();
    delete window;
}

void Pages(const std::vector<std::string>& only)
{
    struct Row {
        const char* name;
        Page page;
    };
    const Row rows[] = {
        {"page-ordinary", testsupport::OrdinaryPage()},
        {"page-turned-giants", testsupport::TurnedGiantTextsPage(1000)},
        {"page-turned-giants-on-page", testsupport::TurnedGiantTextsOnPage(20)},
        {"page-5000-sizes", testsupport::FontSizesPage(5000, false)},
        {"page-5000-sizes-on-page", testsupport::FontSizesPage(5000, true)},
        {"page-5000-faces", testsupport::FaceNamesPage(5000, false)},
        {"page-5000-faces-on-page", testsupport::FaceNamesPage(5000, true)},
    };
    for (const Row& row : rows) {
        if (!only.empty() && std::find(only.begin(), only.end(), row.name) == only.end())
            continue;
        std::printf("%s (%zu records)\n", row.name, row.page.records.size());
        std::printf("  %-40s %9.1f ms\n", "first paint, fonts made for it", Median(1, [&] { PaintOnce(row.page); }));
        LoadInPreview("report file in the preview", row.page);
    }
}

void Xml(const std::vector<std::string>& only)
{
    struct Row {
        const char* name;
        std::function<QString()> text;
    };
    const Row rows[] = {
        {"xml-turned-giants", [] { return testsupport::TurnedGiantTextsXml(300); }},
        // 20 images of 64 MiB of pixels each, as a 1.9 MB document holds them.
        {"xml-20-images",
         [] { return testsupport::ImagesXml(20, testsupport::PlainPicture(64u * 1024 * 1024 - 4096)); }},
    };
    for (const Row& row : rows) {
        if (!only.empty() && std::find(only.begin(), only.end(), row.name) == only.end())
            continue;
        const QString text = row.text();
        QString error;
        const std::unique_ptr<report::output::TRpXDocument> document =
            report::output::TRpXDocument::FromText(text, error);
        if (!document) {
            std::printf("%s: %s\n", row.name, error.toStdString().c_str());
            continue;
        }
        std::printf("%s (%lld KB)\n", row.name, static_cast<long long>(text.size() / 1024));
        const auto start = Clock::now();
        static_cast<void>(document->PagePicture(1, 100));
        std::printf("  %-40s %9.1f ms\n", "first page picture", Ms(Clock::now() - start));
        std::printf("  %-40s %9.1f ms\n", "page picture again",
                    Median(3, [&] { static_cast<void>(document->PagePicture(1, 100)); }));
        std::printf("  %-40s %9.1f ms\n", "thumbnail (zoom 20)",
                    Median(3, [&] { static_cast<void>(document->PagePicture(1, 20)); }));
    }
}

std::string Chain(const std::string& term, const std::string& op, int count)
{
    std::string text = term;
    for (int i = 1; i < count; ++i)
        text += op + term;
    return text;
}

void Expressions(const std::vector<std::string>& only)
{
    struct Row {
        const char* name;
        std::string text;
    };
    std::string unary;
    for (int i = 0; i < 20000; ++i)
        unary += "-(";
    const Row rows[] = {
        {"expr-chain-20000", Chain("1", "+", 20000)},
        {"expr-chain-15000", Chain("1", "+", 15000)},
        {"expr-parentheses-20000", std::string(20000, '(') + "1" + std::string(20000, ')')},
        {"expr-unary-minus-20000", unary + "1" + std::string(20000, ')')},
    };
    report::expr::InitializeExpressionUnit();
    for (const Row& row : rows) {
        if (!only.empty() && std::find(only.begin(), only.end(), row.name) == only.end())
            continue;
        report::expr::TRpEvResult result;
        const double ms = Median(3, [&] {
            report::expr::TRpEvaluator evaluator;
            result = evaluator.Calculate(row.text);
        });
        const std::string value = result.Kind == report::expr::rkError     ? "error: " + result.StringValue
                                  : result.Kind == report::expr::rkInteger ? std::to_string(result.IntegerValue)
                                                                           : "other";
        rusage usage{};
        getrusage(RUSAGE_SELF, &usage);
        std::printf("%-40s %9.2f ms  %s  (peak memory of the process %ld MB)\n", row.name, ms, value.c_str(),
                    usage.ru_maxrss / 1024);
    }
    report::expr::FinalizeExpressionUnit();
}

// ---- report files of pages past the bounds of work, each in a process of its own ----

struct FileCase {
    const char* name;
    std::function<std::vector<std::uint8_t>()> page;
};

const std::vector<FileCase>& FileCases()
{
    constexpr std::uint32_t kMib = 1024 * 1024;
    static const std::vector<FileCase> cases = {
        {"file-unknown-record-256mib", [] { return testsupport::UnknownRecordPage(256 * kMib); }},
        {"file-8m-clips", [] { return testsupport::ClipRecordsPage(8'000'000); }},
        {"file-text-16m-letters", [] { return testsupport::LongTextPage(16'000'000); }},
        {"file-text-1m-letters", [] { return testsupport::LongTextPage(1'000'000); }},
        {"file-1m-one-letter-texts", [] { return testsupport::OneLetterTextsPage(1'000'000); }},
        {"file-30000-lines", [] { return testsupport::DiagonalLinesPage(30'000); }},
        {"file-200000-lines", [] { return testsupport::DiagonalLinesPage(200'000); }},
        // At the bounds: the most records, letters and picture area a page may have.
        {"file-10000-lines", [] { return testsupport::DiagonalLinesPage(10'000); }},
        {"file-9999-one-letter-texts", [] { return testsupport::OneLetterTextsPage(9'999); }},
        {"file-picture-4096-drawn-2000", [] { return testsupport::RepeatedPicturePage(4096, 2'000); }},
        {"file-picture-4096-drawn-16", [] { return testsupport::RepeatedPicturePage(4096, 16); }},
        {"file-ordinary", [] { return report::output::EncodePage(testsupport::OrdinaryPage()); }},
    };
    return cases;
}

// Every page of the loaded document printed to a PDF file at 600 dpi, as a print draws them.
void PrintToPdf(report::output::TRpPrinter& printer, const QString& file)
{
    QPrinter pdf(QPrinter::HighResolution);
    pdf.setOutputFormat(QPrinter::PdfFormat);
    pdf.setResolution(600);
    pdf.setOutputFileName(file);
    QPainter painter(&pdf);
    report::output::MeasureDevice fonts(pdf.resolution());
    for (int n = 1; n <= printer.PageCount(); ++n) {
        const std::shared_ptr<const Page> page = printer.RecordedPage(n);
        if (!page)
            continue;
        if (n > 1)
            pdf.newPage();
        report::output::PainterCanvas canvas(painter, pdf.resolution(), &fonts);
        report::output::ReplayPage(*page, canvas, pdf.pageLayout().fullRectPixels(pdf.resolution()));
    }
}

// The child's part: the file loaded in the preview window, painted again, printed; its figures
// on standard output as "<shown> <again> <print> <peak> <what>".
int RunFileCase(const std::filesystem::path& file)
{
    bench::NotedBoxes boxes;
    utility::SetMessageBoxes(&boxes);
    report::output::TRpPrinter printer;
    auto* window = bench::OpenPreview(printer);
    bench::ChooseInNextDialog(QString::fromStdString(file.string()));
    auto start = Clock::now();
    window->LoadClick();
    static_cast<void>(window->grab());
    const double shown = Ms(Clock::now() - start);
    start = Clock::now();
    window->update();
    static_cast<void>(window->grab());
    const double again = Ms(Clock::now() - start);
    const std::string what = boxes.said.empty() ? "shown" : "refused: " + boxes.said;
    double print = 0;
    if (boxes.said.empty()) {
        const QTemporaryDir folder;
        start = Clock::now();
        PrintToPdf(printer, folder.filePath(QStringLiteral("print.pdf")));
        print = Ms(Clock::now() - start);
    }
    window->close();
    delete window;
    std::printf("%.1f %.1f %.1f %ld %s\n", shown, again, print, bench::PeakMb(), what.c_str());
    return 0;
}

void Files(const std::vector<std::string>& only)
{
    QTemporaryDir folder;
    bool header = false;
    for (const FileCase& c : FileCases()) {
        if (!only.empty() && std::find(only.begin(), only.end(), c.name) == only.end())
            continue;
        if (!header) {
            std::printf("| %-30s | %8s | %9s | %9s | %9s | %7s | %s\n", "report file (pages compressed)", "KB",
                        "shown ms", "again ms", "print ms", "peak MB", "outcome");
            header = true;
        }
        const std::filesystem::path file = std::filesystem::path(folder.path().toStdString()) / "hostile.rpp";
        if (!testsupport::WriteReportFile(c.page(), file, true)) {
            std::printf("| %-30s | cannot write the file\n", c.name);
            continue;
        }
        const std::string line = bench::RunSelf({"--file", file.string()});
        double shown = 0, again = 0, print = 0;
        long peak = 0;
        char what[512] = {};
        if (std::sscanf(line.c_str(), "%lf %lf %lf %ld %511[^\n]", &shown, &again, &print, &peak, what) < 5) {
            std::printf("| %-30s | the process failed\n", c.name);
            continue;
        }
        std::printf("| %-30s | %8lld | %9.1f | %9.1f | %9.1f | %7ld | %.110s\n", c.name,
                    static_cast<long long>(std::filesystem::file_size(file) / 1024), shown, again, print, peak, what);
        std::fflush(stdout);
    }
}

// ---- XML documents past the viewer's bounds, each opened by a user in a process of its own ----

namespace xmlbounds {

namespace fs = std::filesystem;

QString Header(double width, double height)
{
    return QStringLiteral("<?xml version=\"1.0\"?>\n<QXDoc>\n<Header Pagewidth=\"%1\" Pageheight=\"%2\">\n"
                          "<Orientation>portrait</Orientation>\n</Header>\n")
        .arg(width)
        .arg(height);
}

// A document of A4 pages, each holding `items(page)`.
QString A4Pages(int pages, const std::function<QString(int)>& items)
{
    QString text = Header(210, 297);
    for (int p = 1; p <= pages; ++p)
        text += QStringLiteral("<Page Number=\"%1\">\n").arg(p) + items(p) + QStringLiteral("</Page>\n");
    return text + QStringLiteral("</QXDoc>\n");
}

QString OneLetterTexts(int count)
{
    QString items;
    for (int i = 0; i < count; ++i)
        items += QStringLiteral("<Item Type=\"text\" X=\"%1\" Y=\"%2\" Height=\"8\">W</Item>\n")
                     .arg(i * 7 % 200)
                     .arg(i * 13 % 290);
    return items;
}

QString DiagonalLines(int count)
{
    QString items;
    for (int i = 0; i < count; ++i)
        items += QStringLiteral("<Item Type=\"graphic\" X=\"%1\" Y=\"%2\" Width=\"%3\" Height=\"%4\" SP=\"8\" "
                                "LW=\"0.5\" Color=\"000000\"/>\n")
                     .arg(i % 10)
                     .arg(i % 17)
                     .arg(200 - i % 10)
                     .arg(280 - i % 17);
    return items;
}

QString SizedTexts(int count, int turnEvery = 3, int sizeEvery = 1)
{
    QString items;
    for (int i = 1; i <= count; ++i)
        items += QStringLiteral("<Item Type=\"text\" X=\"%1\" Y=\"%2\" Height=\"%3\" FR=\"%4\">Wg</Item>\n")
                     .arg(i * 37 % 200)
                     .arg(i * 53 % 290)
                     .arg(sizeEvery == 1 ? i : 1 + i % sizeEvery)
                     .arg(i % turnEvery == 0 ? 450 : 0);
    return items;
}

QString Hex(const QByteArray& bytes) { return QString::fromLatin1(bytes.toHex()); }

// A plain 4096 x 4096 JPEG written progressively, one scan repeated until it has `scans`: every
// reader accepts it, and each scan is a pass over the whole picture.
QByteArray ManyScansJpeg(int scans)
{
    QImage picture(4096, 4096, QImage::Format_RGB32);
    picture.fill(qRgb(40, 90, 160));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "JPEG");
    writer.setProgressiveScanWrite(true);
    if (!writer.write(picture))
        return {};
    return testsupport::WithScansRepeated(bytes, scans);
}

// Pages of 1490 mm a side, each with two 4096 x 4096 PNG pictures of its own colours.
QString TallPagesWithPngs(int pages)
{
    QString text = Header(1490, 1490);
    for (int p = 1; p <= pages; ++p) {
        text += QStringLiteral("<Page Number=\"%1\">\n").arg(p);
        for (int i = 0; i < 2; ++i) {
            QImage picture(4096, 4096, QImage::Format_ARGB32);
            picture.fill(qRgb(30 * p, 60 * i, 90));
            QByteArray png;
            QBuffer buffer(&png);
            buffer.open(QIODevice::WriteOnly);
            picture.save(&buffer, "PNG");
            text += QStringLiteral("<Item Type=\"image\" X=\"%1\" Y=\"10\">").arg(10 + 700 * i) + Hex(png) +
                    QStringLiteral("</Item>\n");
        }
        text += QStringLiteral("</Page>\n");
    }
    return text + QStringLiteral("</QXDoc>\n");
}

// Groups nested `depth` deep, a page of one text inside the deepest.
QString Nested(int depth)
{
    QString text = Header(210, 297);
    for (int i = 0; i < depth; ++i)
        text += QStringLiteral("<Group n=\"%1\">\n").arg(i);
    text += QStringLiteral("<Page Number=\"1\">\n<Item Type=\"text\" X=\"10\" Y=\"10\" Height=\"10\">Jazda</Item>\n"
                           "</Page>\n");
    for (int i = 0; i < depth; ++i)
        text += QStringLiteral("</Group>\n");
    return text + QStringLiteral("</QXDoc>\n");
}

struct Case {
    const char* name;
    std::function<QString()> text;
    int turns = 0;  // pages turned after the first is shown
};

const std::vector<Case>& Cases()
{
    static const std::vector<Case> cases = {
        {"xml-ordinary", [] { return A4Pages(3, [](int) { return OneLetterTexts(300) + DiagonalLines(30); }); }, 2},
        {"xml-1000000-texts", [] { return A4Pages(1, [](int) { return OneLetterTexts(1000000); }); }},
        {"xml-100000-texts", [] { return A4Pages(1, [](int) { return OneLetterTexts(100000); }); }},
        {"xml-20000-lines", [] { return A4Pages(1, [](int) { return DiagonalLines(20000); }); }},
        {"xml-text-4m-letters",
         [] {
             return A4Pages(1, [](int) {
                 return QStringLiteral("<Item Type=\"text\" X=\"10\" Y=\"10\" Height=\"10\">") +
                        QString(4'000'000, QLatin1Char('W')) + QStringLiteral("</Item>\n");
             });
         }},
        {"xml-5000-sizes", [] { return A4Pages(1, [](int) { return SizedTexts(5000); }); }},
        {"xml-jpeg-5000-scans",
         [] {
             return A4Pages(1, [](int) {
                 return QStringLiteral("<Item Type=\"image\" X=\"10\" Y=\"10\">") + Hex(ManyScansJpeg(5000)) +
                        QStringLiteral("</Item>\n");
             });
         }},
        {"xml-1490mm-pngs", [] { return TallPagesWithPngs(4); }, 3},
        // Pages at the bounds: as many items as a page may hold, turned texts or lines across
        // it; as many letters; letters as large as they may be.
        {"xml-bound-turned-texts", [] { return A4Pages(1, [](int) { return SizedTexts(5000, 1, 20); }); }},
        {"xml-bound-lines", [] { return A4Pages(1, [](int) { return DiagonalLines(5000); }); }},
        {"xml-bound-letters",
         [] {
             return A4Pages(1, [](int) {
                 QString items;
                 for (int i = 0; i < 50; ++i)
                     items += QStringLiteral("<Item Type=\"text\" X=\"5\" Y=\"%1\" Height=\"6\">").arg(5 + 5 * i) +
                              QString(2000, QLatin1Char('W')) + QStringLiteral("</Item>\n");
                 return items;
             });
         }},
        {"xml-bound-large-letters", [] { return A4Pages(1, [](int) { return SizedTexts(5000, 1000000, 48); }); }},
        {"xml-200000-nested", [] { return Nested(200000); }},
        {"xml-100000-pages",
         [] {
             return A4Pages(100000, [](int p) {
                 return QStringLiteral("<Item Type=\"text\" X=\"10\" Y=\"10\" Height=\"10\">%1</Item>\n").arg(p);
             });
         },
         2},
    };
    return cases;
}

// The child's part: the viewer on the screen, the file opened until the window is painted, the
// pages turned and the page drawn again; "<shown> <slowest turn> <again> <peak> <what>".
int RunCase(const Case& c, const fs::path& file)
{
    bench::NotedBoxes boxes;
    utility::SetMessageBoxes(&boxes);
    auto* viewer = new report::output::TRpXStandardViewer;
    viewer->show();
    QCoreApplication::processEvents();
    static_cast<void>(viewer->grab());
    auto start = Clock::now();
    const bool opened = viewer->OpenFile(file);
    static_cast<void>(viewer->grab());
    const double shown = Ms(Clock::now() - start);
    double turn = 0;
    for (int t = 0; opened && t < c.turns; ++t) {
        start = Clock::now();
        viewer->NextPageClick();
        static_cast<void>(viewer->grab());
        turn = std::max(turn, Ms(Clock::now() - start));
    }
    start = Clock::now();
    viewer->ZoomTo100Click();
    static_cast<void>(viewer->grab());
    const double again = Ms(Clock::now() - start);
    const std::string what = opened && boxes.said.empty() ? "shown" : "refused: " + boxes.said;
    std::printf("%.1f %.1f %.1f %ld %s\n", shown, turn, again, bench::PeakMb(), what.c_str());
    viewer->close();
    delete viewer;
    return 0;
}

constexpr std::size_t kRounds = 3;

void Run(const std::vector<std::string>& only)
{
    QTemporaryDir folder;
    bool header = false;
    for (const Case& c : Cases()) {
        if (!only.empty() && std::find(only.begin(), only.end(), c.name) == only.end())
            continue;
        if (!header) {
            std::printf("| %-23s | %8s | %9s | %9s | %9s | %7s | %s\n", "XML document", "KB", "shown ms", "turn ms",
                        "again ms", "peak MB", "outcome");
            header = true;
        }
        const fs::path file = fs::path(folder.path().toStdString()) / (std::string(c.name) + ".xml");
        const QByteArray bytes = c.text().toUtf8();
        std::ofstream(file, std::ios::binary).write(bytes.constData(), bytes.size());
        // Medians of the rounds, each in a process of its own.
        std::vector<double> shown, turn, again, peak;
        char what[512] = {};
        for (std::size_t round = 0; round < kRounds; ++round) {
            double figures[4] = {};
            long peakMb = 0;
            const std::string line = bench::RunSelf({"--xml-case", c.name, file.string()});
            if (std::sscanf(line.c_str(), "%lf %lf %lf %ld %511[^\n]", &figures[0], &figures[1], &figures[2], &peakMb,
                            what) < 5)
                break;
            shown.push_back(figures[0]);
            turn.push_back(figures[1]);
            again.push_back(figures[2]);
            peak.push_back(static_cast<double>(peakMb));
        }
        if (shown.size() < kRounds) {
            std::printf("| %-23s | the process failed\n", c.name);
            continue;
        }
        const auto median = [](std::vector<double> v) {
            std::sort(v.begin(), v.end());
            return v[v.size() / 2];
        };
        std::printf("| %-23s | %8lld | %9.1f | %9.1f | %9.1f | %7.0f | %.90s\n", c.name,
                    static_cast<long long>(bytes.size() / 1024), median(shown), median(turn), median(again),
                    median(peak), what);
        std::fflush(stdout);
    }
}

// Runs case `name` on `file` when this process is a case's child; -1 when it is not one.
int RunIfChild(int argc, char** argv)
{
    if (argc != 4 || std::strcmp(argv[1], "--xml-case") != 0)
        return -1;
    for (const Case& c : Cases())
        if (c.name == std::string(argv[2]))
            return RunCase(c, argv[3]);
    return 2;
}

}  // namespace xmlbounds

}  // namespace

int main(int argc, char** argv)
{
    if (argc == 3 && std::strcmp(argv[1], "--file") == 0) {
        QApplication app(argc, argv);
        return RunFileCase(argv[2]);
    }
    QApplication app(argc, argv);
    if (const int child = xmlbounds::RunIfChild(argc, argv); child >= 0)
        return child;
    std::vector<std::string> only(argv + 1, argv + argc);
    if (only.size() == 1 && only[0] == "list") {
        std::printf(
            "page-ordinary page-turned-giants page-turned-giants-on-page page-5000-sizes page-5000-sizes-on-page\n"
            "page-5000-faces page-5000-faces-on-page xml-turned-giants xml-20-images\n"
            "expr-chain-20000 expr-chain-15000 expr-parentheses-20000 expr-unary-minus-20000\n");
        for (const FileCase& c : FileCases())
            std::printf("%s ", c.name);
        for (const xmlbounds::Case& c : xmlbounds::Cases())
            std::printf("%s ", c.name);
        std::printf("\n");
        return 0;
    }
    Pages(only);
    Xml(only);
    Expressions(only);
    Files(only);
    xmlbounds::Run(only);
    return 0;
}
