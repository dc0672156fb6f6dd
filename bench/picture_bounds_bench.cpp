// The four files that once took the preview past any bound of memory and time, built here: a
// report file whose one page claims a 16384 x 16384 picture in a megabyte, an XML document of ten
// 4000 x 4000 PNG pictures, an XML document of one 64 MiB bitmap coded as LZW in 224 KB, and a
// report page of 5,000 texts each in a size of its own; an ordinary page beside them. Each is
// timed from asking for it until its window is painted with the page (or the refusal said), then
// painted again, each round in a process of its own whose peak memory is reported (medians).
// The report files of large pictures (twelve pages of one zlib picture of 8192 or 4096 pixels a
// side, one or two first-version pages of an 8192 x 8192 picture, one raw stored picture of
// 8192 x 8192) are then turned to page 2 and back and printed whole to a PDF file, whose pages
// are looked at for their picture; printing needs a printer listed (start the print rig,
// scripts/print-rig-start.sh, and point CUPS_SERVER at it).
// The windows are as they open on the screen (offscreen: 800 x 600, part of the page in view);
// with "whole" they are made large enough to show the whole page at 100 %.
// Usage: picture_bounds_bench [rounds, default 5] [whole] [case ...]   ("list" names the cases)
#include "bench/bench_child.h"
#include "bench/bench_support.h"
#include "bench/preview_load.h"
#include "report/output/xml/rpx_viewer.h"
#include "tests/support/hostile_documents.h"
#include "utility/cp1250.h"
#include "utility/dialogi.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>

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

using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

struct Outcome {
    double shown = 0;   // ms from asking to the window painted
    double again = 0;   // ms to paint it again
    double turn = -1;   // ms to turn to page 2 and see it (-1: not asked)
    double back = -1;   // ms to turn back to page 1 and see it
    double print = -1;  // ms of a print of every page to a PDF file
    std::string what;   // "shown" or the message, and what the print gave
};

// Large enough for an A4 page at 100 % beside the thumbnails.
constexpr QSize kWholePage(1120, 1260);

using Then = std::function<void(report::output::TRpPrinter&, report::output::TRpStandardPreview&, Outcome&)>;

// A user loads `file` with the preview window's "Load report" until the window is painted;
// `then` (may be empty) follows on the window.
Outcome LoadReportFileThen(const fs::path& file, bench::NotedBoxes& boxes, bool whole, const Then& then)
{
    report::output::TRpPrinter printer;
    auto* window = bench::OpenPreview(printer);
    if (whole) {
        window->setWindowState(Qt::WindowNoState);
        window->resize(kWholePage);
        QCoreApplication::processEvents();
        static_cast<void>(window->grab());
    }
    bench::ChooseInNextDialog(QString::fromStdU16String(file.u16string()));
    Outcome outcome;
    auto start = Clock::now();
    window->LoadClick();
    static_cast<void>(window->grab());
    outcome.shown = Ms(Clock::now() - start);
    start = Clock::now();
    static_cast<void>(window->grab());
    outcome.again = Ms(Clock::now() - start);
    outcome.what = boxes.said.empty() ? "shown" : "refused: " + boxes.said;
    if (then && boxes.said.empty())
        then(printer, *window, outcome);
    window->close();
    delete window;
    return outcome;
}

Outcome LoadReportFile(const fs::path& file, bench::NotedBoxes& boxes, bool whole)
{
    return LoadReportFileThen(file, boxes, whole, nullptr);
}

// How many pages of `pdf` show colour (not white, not grey) at their centre, of how many.
std::string PagesWithPicture(const fs::path& pdf)
{
    QTemporaryDir dir;
    QProcess render;
    render.start("timeout",
                 {"300", "pdftoppm", "-r", "4", "-png", QString::fromStdString(pdf.string()), dir.filePath("page")});
    if (!render.waitForFinished(310000) || render.exitCode() != 0)
        return "an unreadable PDF";
    int pages = 0;
    int coloured = 0;
    for (const QString& name : QDir(dir.path()).entryList({"page*.png"}, QDir::Files, QDir::Name)) {
        const QImage page(dir.filePath(name));
        ++pages;
        const QRgb centre = page.pixel(page.width() / 2, page.height() / 2);
        coloured += qRed(centre) != qGreen(centre) || qGreen(centre) != qBlue(centre) ? 1 : 0;
    }
    return std::to_string(coloured) + "/" + std::to_string(pages) + " pages with their picture";
}

// After the load: turns to page 2 and back (when there is one), and prints the whole document
// to a PDF file (the printer's output file, through the preview's Print; a printer must be
// listed, e.g. the print rig's queue through CUPS_SERVER).
void TurnAndPrint(report::output::TRpPrinter& printer, report::output::TRpStandardPreview& window, Outcome& outcome,
                  const bench::NotedBoxes& boxes, const fs::path& pdf)
{
    if (printer.PageCount() >= 2) {
        auto start = Clock::now();
        window.NextPageClick();
        static_cast<void>(window.grab());
        outcome.turn = Ms(Clock::now() - start);
        start = Clock::now();
        window.PrevPageClick();
        static_cast<void>(window.grab());
        outcome.back = Ms(Clock::now() - start);
    }
    if (!printer.PrintersPresent()) {
        outcome.what += "; no printer listed to print with";
        return;
    }
    std::error_code ignored;
    fs::remove(pdf, ignored);
    printer.Printer().SetOutputFileName(QString::fromStdString(pdf.string()));
    const auto start = Clock::now();
    window.Command("Print")->trigger();
    outcome.print = Ms(Clock::now() - start);
    outcome.what += boxes.said.empty() ? "; printed " + PagesWithPicture(pdf) : "; print refused: " + boxes.said;
}

Outcome LoadTurnAndPrint(const fs::path& file, bench::NotedBoxes& boxes, bool whole)
{
    const fs::path pdf = file.parent_path() / (file.stem().string() + "-printed.pdf");
    return LoadReportFileThen(file, boxes, whole,
                              [&](report::output::TRpPrinter& printer, report::output::TRpStandardPreview& window,
                                  Outcome& outcome) { TurnAndPrint(printer, window, outcome, boxes, pdf); });
}

// A user opens `file` in the XML viewer until the window is painted; then the page is drawn
// again at the same zoom.
Outcome OpenXml(const fs::path& file, bench::NotedBoxes& boxes, bool whole)
{
    auto* viewer = new report::output::TRpXStandardViewer;
    if (whole)
        viewer->resize(kWholePage);
    viewer->show();
    QCoreApplication::processEvents();
    static_cast<void>(viewer->grab());
    Outcome outcome;
    auto start = Clock::now();
    const bool opened = viewer->OpenFile(file);
    static_cast<void>(viewer->grab());
    outcome.shown = Ms(Clock::now() - start);
    start = Clock::now();
    viewer->ZoomTo100Click();
    static_cast<void>(viewer->grab());
    outcome.again = Ms(Clock::now() - start);
    outcome.what = opened && boxes.said.empty() ? "shown" : "refused: " + boxes.said;
    viewer->close();
    delete viewer;
    return outcome;
}

bool WriteText(const QString& text, const fs::path& file)
{
    const QByteArray bytes = text.toUtf8();
    std::ofstream out(file, std::ios::binary);
    out.write(bytes.constData(), bytes.size());
    return static_cast<bool>(out);
}

// A report file of `pages` pages, each one picture of `side` x `side` opaque red pixels.
bool WritePictures(const fs::path& file, int pages, int side,
                   testsupport::PictureKind kind = testsupport::PictureKind::Deflated)
{
    const std::vector<std::uint8_t> page = testsupport::ColourPicturePage(0xFFFF0000u, side, kind);
    return testsupport::WriteReportFile(std::vector<std::vector<std::uint8_t>>(static_cast<std::size_t>(pages), page),
                                        file);
}

struct Case {
    const char* name;
    const char* file;
    // Writes the file (not timed); false when it cannot.
    std::function<bool(const fs::path&)> write;
    std::function<Outcome(const fs::path&, bench::NotedBoxes&, bool whole)> open;
};

const std::vector<Case>& Cases()
{
    static const std::vector<Case> cases = {
        {"report-picture-16384", "picture.rpp",
         [](const fs::path& f) { return testsupport::WriteReportFile(testsupport::PictureBombPage(16384, 1), f); },
         LoadReportFile},
        {"xml-10-png-4000", "png.xml",
         [](const fs::path& f) { return WriteText(testsupport::PngImagesXml(10, 4000), f); }, OpenXml},
        {"xml-lzw-bitmap-64mib", "bitmap.xml",
         [](const fs::path& f) {
             return WriteText(testsupport::ImagesXml(1, testsupport::PlainPicture(64u * 1024 * 1024 - 4096)), f);
         },
         OpenXml},
        {"report-5000-sizes", "sizes.rpp",
         [](const fs::path& f) { return testsupport::WriteReportFile(testsupport::FontSizesPage(5000, true), f); },
         LoadReportFile},
        // Loaded, turned through and printed to a PDF file: each page one picture of opaque red.
        {"report-12-zlib-8192", "zlib8192.rpp", [](const fs::path& f) { return WritePictures(f, 12, 8192); },
         LoadTurnAndPrint},
        {"report-12-zlib-4096", "zlib4096.rpp", [](const fs::path& f) { return WritePictures(f, 12, 4096); },
         LoadTurnAndPrint},
        {"report-v1-8192", "v1.rpp",
         [](const fs::path& f) { return WritePictures(f, 1, 8192, testsupport::PictureKind::FirstVersion); },
         LoadTurnAndPrint},
        {"report-2-v1-8192", "v1x2.rpp",
         [](const fs::path& f) { return WritePictures(f, 2, 8192, testsupport::PictureKind::FirstVersion); },
         LoadTurnAndPrint},
        {"report-raw-8192", "raw.rpp",
         [](const fs::path& f) { return WritePictures(f, 1, 8192, testsupport::PictureKind::Raw); }, LoadTurnAndPrint},
        {"report-ordinary", "ordinary.rpp",
         [](const fs::path& f) { return testsupport::WriteReportFile(testsupport::OrdinaryPage(), f); },
         LoadReportFile},
    };
    return cases;
}

// The child's part: one case, its figures on standard output as "<shown> <again> <peak> <what>".
int RunCase(const Case& c, const fs::path& file, bool whole)
{
    bench::NotedBoxes boxes;
    utility::SetMessageBoxes(&boxes);
    const Outcome outcome = c.open(file, boxes, whole);
    std::printf("%.1f %.1f %.1f %.1f %.1f %ld %s\n", outcome.shown, outcome.again, outcome.turn, outcome.back,
                outcome.print, bench::PeakMb(), outcome.what.c_str());
    return 0;
}

struct Round {
    double shown = 0;
    double again = 0;
    double turn = -1;
    double back = -1;
    double print = -1;
    long peakMb = 0;
    std::string what;
};

// One round in a process of its own; false when it did not end well.
bool RunChild(const Case& c, const fs::path& file, bool whole, Round& round)
{
    const std::string line = bench::RunSelf({"--case", c.name, file.string(), whole ? "whole" : "screen"});
    char what[512] = {};
    if (std::sscanf(line.c_str(), "%lf %lf %lf %lf %lf %ld %511[^\n]", &round.shown, &round.again, &round.turn,
                    &round.back, &round.print, &round.peakMb, what) < 7)
        return false;
    round.what = what;
    return true;
}

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// A median in ms, "-" for a figure not measured.
std::string Figure(double ms)
{
    if (ms < 0)
        return "-";
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", ms);
    return text;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc == 5 && std::strcmp(argv[1], "--case") == 0) {
        QApplication app(argc, argv);
        for (const Case& c : Cases()) {
            if (c.name == std::string(argv[2]))
                return RunCase(c, argv[3], std::strcmp(argv[4], "whole") == 0);
        }
        return 2;
    }
    int rounds = 5;
    bool whole = false;
    std::vector<std::string> only;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "whole") == 0) {
            whole = true;
            continue;
        }
        if (std::strcmp(argv[i], "list") == 0) {
            for (const Case& c : Cases())
                std::printf("%s\n", c.name);
            return 0;
        }
        if (const int n = std::atoi(argv[i]); n > 0)
            rounds = n;
        else
            only.emplace_back(argv[i]);
    }
    QApplication app(argc, argv);
    QTemporaryDir folder;
    std::printf("| %-22s | %9s | %9s | %9s | %9s | %9s | %9s | %9s | %s\n", "file", "KB", "shown ms", "again ms",
                "turn ms", "back ms", "print ms", "peak MB", "outcome");
    for (const Case& c : Cases()) {
        if (!only.empty() && std::find(only.begin(), only.end(), c.name) == only.end())
            continue;
        const fs::path file = fs::path(folder.path().toStdString()) / c.file;
        if (!c.write(file)) {
            std::printf("| %-22s | cannot write the file\n", c.name);
            continue;
        }
        std::vector<double> shown, again, turn, back, print, peak;
        std::string what;
        for (int r = 0; r < rounds; ++r) {
            Round round;
            if (!RunChild(c, file, whole, round)) {
                what = "the process failed";
                break;
            }
            shown.push_back(round.shown);
            again.push_back(round.again);
            turn.push_back(round.turn);
            back.push_back(round.back);
            print.push_back(round.print);
            peak.push_back(static_cast<double>(round.peakMb));
            what = round.what;
        }
        if (shown.empty()) {
            std::printf("| %-22s | %s\n", c.name, what.c_str());
            continue;
        }
        std::printf("| %-22s | %9lld | %9.1f | %9.1f | %9s | %9s | %9s | %9.0f | %s\n", c.name,
                    static_cast<long long>(fs::file_size(file) / 1024), Median(shown), Median(again),
                    Figure(Median(turn)).c_str(), Figure(Median(back)).c_str(), Figure(Median(print)).c_str(),
                    Median(peak), what.substr(0, 160).c_str());
        std::fflush(stdout);
    }
    return 0;
}
