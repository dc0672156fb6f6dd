// Drawing the report pages and XML documents that once froze the preview, and evaluating the
// expressions that once overflowed the stack: each fixture's first paint, its paint again, and
// a user loading it as a report file in the preview window until page and thumbnails show.
// The report files whose pages once had no bound on their work (records, text, pictures drawn
// again and again) are each loaded in a process of its own: from asking for the file to its
// page shown (or the refusal said), painted again, then printed whole to a PDF file, with the
// process's peak memory.
// Usage: hostile_documents_bench [case ...]   (no case: all of them; "list" names them)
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
#include "tests/support/hostile_documents.h"
#include "utility/cp1250.h"
#include "utility/dialogi.h"

#include <QApplication>
#include <QPainter>
#include <QPrinter>
#include <QTemporaryDir>

#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

extern char** environ;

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

// A message box answered at once; its text tells a refusal from a page shown.
class NotedBoxes final : public utility::MessageBoxes {
public:
    bool Show(utility::MessageKind, const std::string& text) override
    {
        said = utility::Cp1250ToUtf8(text);
        return true;
    }
    std::string said;
};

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

// The process's own peak resident memory in MB.
long PeakMb()
{
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("VmHWM:", 0) == 0)
            return std::atol(line.c_str() + 6) / 1024;
    }
    return -1;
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
    NotedBoxes boxes;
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
    std::printf("%.1f %.1f %.1f %ld %s\n", shown, again, print, PeakMb(), what.c_str());
    return 0;
}

// One case in a process of its own; its line of figures, empty when it did not end well.
std::string RunChild(const std::filesystem::path& file)
{
    int out[2];
    if (pipe(out) != 0)
        return {};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    const std::string fileArg = file.string();
    char* const argv[] = {const_cast<char*>("/proc/self/exe"), const_cast<char*>("--file"),
                          const_cast<char*>(fileArg.c_str()), nullptr};
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, "/proc/self/exe", &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    if (spawned != 0) {
        close(out[0]);
        return {};
    }
    std::string text;
    char buffer[4096];
    for (ssize_t n; (n = read(out[0], buffer, sizeof buffer)) > 0;)
        text.append(buffer, static_cast<std::size_t>(n));
    close(out[0]);
    int status = 0;
    if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return {};
    while (!text.empty() && text.back() == '\n')
        text.pop_back();
    const std::size_t last = text.rfind('\n');
    return last == std::string::npos ? text : text.substr(last + 1);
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
        const std::string line = RunChild(file);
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

}  // namespace

int main(int argc, char** argv)
{
    if (argc == 3 && std::strcmp(argv[1], "--file") == 0) {
        QApplication app(argc, argv);
        return RunFileCase(argv[2]);
    }
    QApplication app(argc, argv);
    std::vector<std::string> only(argv + 1, argv + argc);
    if (only.size() == 1 && only[0] == "list") {
        std::printf(
            "page-ordinary page-turned-giants page-turned-giants-on-page page-5000-sizes page-5000-sizes-on-page\n"
            "page-5000-faces page-5000-faces-on-page xml-turned-giants xml-20-images\n"
            "expr-chain-20000 expr-chain-15000 expr-parentheses-20000 expr-unary-minus-20000\n");
        for (const FileCase& c : FileCases())
            std::printf("%s ", c.name);
        std::printf("\n");
        return 0;
    }
    Pages(only);
    Xml(only);
    Expressions(only);
    Files(only);
    return 0;
}
