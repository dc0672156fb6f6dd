// The main window's open commands, the opening of a card file, the card holder summary and
// the conversion of the folder of a picked file into KK1 files.
#include "app/link_button.h"
#include "app/tc_glow.h"
#include "tacho/activity_ring.h"
#include "tacho/card_file_loader.h"
#include "tacho/decoders.h"
#include "tacho/kk1_conversion.h"
#include "tacho/list_lines.h"
#include "tacho/nations.h"
#include "tacho/zolt_file.h"
#include "utility/cp1250.h"
#include "utility/datetime.h"
#include "utility/dialogi.h"
#include "utility/dos_files.h"
#include "utility/paths.h"
#include "utility/programfolder.h"
#include "utility/stringi.h"

#include <QCoreApplication>
#include <QFileDialog>
#include <QLabel>
#include <QPlainTextEdit>
#include <QScopeGuard>

#include <exception>
#include <filesystem>
#include <memory>

namespace app {
namespace {

// Runs the window's three open commands and the folder-to-KK1 conversion through file dialogs,
// loads a card or ZOLT file into the shared card image, and fills the holder and activity labels
// from it. RunOpenCommand clears the summary, lets PickFile choose a file, disables the window for
// the load and hands the name to OpenCardFile. TellCardFileOpening turns a loader outcome into at
// most one error box. After a good load ShowCardSummary checks surname and PESEL, lets
// ShowHolderLabels fill the numbered labels, then sets the activity span labels and only then
// shows printing.
const QColor kZoltStatusColour(255, 0, 0);
const QColor kCardFileStatusColour(0, 255, 0);

void SetStatusColour(QPlainTextEdit* status, const QColor& colour)
{
    // The palette is copied, edited and set back, so only the text role changes and the other
    // colours stay.
    QPalette palette = status->palette();
    palette.setColor(QPalette::Text, colour);
    status->setPalette(palette);
}

// Each byte becomes two hex digits with single spaces between, e.g. bytes 0x01 and 0x20 give "01
// 20"; an empty span gives an empty string.
std::string HexBytes(std::span<const std::uint8_t> bytes)
{
    std::string text;
    for (std::uint8_t b : bytes)
        text.append(text.empty() ? "" : " ").append(utility::ZeroPadNumberText(utility::IntToHexText(b), 2));
    return text;
}

void SetLabel(QLabel* label, const std::string& text) { label->setText(utility::Cp1250ToQString(text)); }

// Shows `dialog`; false when it was cancelled, else `chosen` is the full name of the file
// chosen (empty when none).
bool PickFile(QFileDialog* dialog, std::filesystem::path& chosen)
{
    // Cleared first, so a cancel or an empty selection never leaves an earlier name behind.
    chosen.clear();
    if (dialog->exec() != QDialog::Accepted)
        return false;
    const QStringList files = dialog->selectedFiles();
    // Only the first selected file is used.
    if (!files.isEmpty())
        chosen = utility::PathFromQString(files.first());
    return true;
}

// True when the card file `fileName` loaded; else the one error box that names why not.
bool TellCardFileOpening(const std::filesystem::path& fileName, const tacho::CardFileOpening& opening)
{
    const std::string nameText = utility::PathToCp1250(fileName);
    // Each failing outcome shows its own box and then reaches the shared false below.
    switch (opening.outcome) {
    case tacho::CardFileOutcome::Loaded:
        return true;
    case tacho::CardFileOutcome::ZoltUnreadable:
        utility::ErrorBox(utility::Pl("Błąd wczytania pliku:\r\n") + nameText + "\r\n" + opening.reason);
        break;
    case tacho::CardFileOutcome::Missing:
        utility::ErrorBox(utility::Pl("Plik:\r\n") + nameText + utility::Pl("\r\nnie istnieje."));
        break;
    case tacho::CardFileOutcome::OpenFailed:
        utility::ErrorBox(utility::Pl("Błąd otwierania pliku\r\n") + nameText + "\r\n" + opening.reason);
        break;
    case tacho::CardFileOutcome::Unreadable:
        utility::ErrorBox(utility::Pl("Nie zdołano wczytać danych z pliku\r\n") + nameText);
        break;
    }
    return false;
}

// One line of the report of KK1 files that could not be written.
std::string Kk1FailureLine(const tacho::Kk1Conversion& conversion)
{
    std::string line = utility::PathToCp1250(conversion.kk1File);
    // Exists means no free file name was found; otherwise any converter error text follows the
    // name in brackets.
    if (conversion.written == utility::WriteStatus::Exists)
        line += utility::Pl(" (brak wolnej nazwy pliku)");
    else if (!conversion.error.empty())
        line.append(" (").append(conversion.error).append(")");
    return line;
}

void RunOpenCommand(Tf_tcGlow& w, QFileDialog* dialog, const std::filesystem::path& initialFolder)
{
    // The summary, status and print controls are cleared before the dialog, so they stay empty
    // even when it is cancelled.
    w.ClearSummaryTexts();
    w.Label7->clear();
    w.SetPrintVisible(false);
    dialog->setDirectory(utility::PathToQString(initialFolder));
    std::filesystem::path chosen;
    if (!PickFile(dialog, chosen))
        return;
    // The disabled window takes no further commands while the load may show boxes.
    w.setEnabled(false);
    // The window comes back enabled however the opening ends.
    const auto reenable = qScopeGuard([&w] { w.setEnabled(true); });
    w.Label7->clear();
    w.CurrentFileName = chosen;
    // An accepted dialog with no selection leaves the name empty, and nothing is opened.
    if (!w.CurrentFileName.empty())
        w.OpenCardFile(w.CurrentFileName);
}

// Label1k .. Label9k and the two country signs; false after an error box.
bool ShowHolderLabels(Tf_tcGlow& w, const std::string& surname, const std::string& pesel)
{
    namespace field = tacho::field;
    const tacho::CardImageData& card = tacho::CardImage;
    SetLabel(w.LabelK[0], " 1. " + surname);
    SetLabel(w.LabelK[1], " 2. " + tacho::CardHolderFirstNames(card));
    // Four bytes at the birth date offset; on an invalid date the error box shows them in hex, and
    // labels 1 and 2 stay as already set.
    const auto birth = tacho::ImageField(card, field::kCardHolderBirthDate, 4);
    const std::optional<double> birthDate = tacho::DatefToDate({birth[0], birth[1], birth[2], birth[3]});
    if (!birthDate) {
        utility::ErrorBox(utility::Pl("Błąd rozpoznania danych kary kierowcy.\r\n") +
                          utility::Pl("Niepoprawna data urodzenia: ") + HexBytes(birth));
        return false;
    }
    SetLabel(w.LabelK[2], " 3. " + utility::DateToYMDText(*birthDate));
    // Validity start and expiry are both four-byte times turned into dates by this one helper.
    const auto date = [&](std::size_t offset) {
        return utility::DateToYMDText(tacho::TimeRealToDate(tacho::ImageField(card, offset, 4)));
    };
    SetLabel(w.LabelK[3], "4a. " + date(field::kCardValidityBegin));
    SetLabel(w.LabelK[4], "4b. " + date(field::kCardExpiryDate));
    SetLabel(w.LabelK[5], "4c. " + tacho::CardIssuingAuthorityName(card));
    SetLabel(w.LabelK[6], "4d. " + pesel);
    SetLabel(w.LabelK[7], "5a. " + tacho::DrivingLicenceNumber(card));
    // The two bytes at the replacement index offset are taken as raw characters and appended to
    // the card number for 5b.
    const std::string indexes(reinterpret_cast<const char*>(&card[field::kCardReplacementIndex]), 2);
    SetLabel(w.LabelK[8], "5b. " + tacho::CardNumber(card) + indexes);
    std::string sign, name;
    tacho::NationName(card[field::kDrivingLicenceIssuingNation], sign, name);
    SetLabel(w.Label11symbKraju, sign);
    SetLabel(w.Label11krajGora, sign);
    return true;
}

}  // namespace

// The open commands differ only in their dialog and starting folder; the ZOLT command starts in
// ZoltFolder.
void Tf_tcGlow::Otwrz1Click() { RunOpenCommand(*this, OpenKF(), DddFolder); }

void Tf_tcGlow::Otwrzkatalog1Click() { RunOpenCommand(*this, OpenDialogKKD(), DddFolder); }

void Tf_tcGlow::KatalogZOLT1Click() { RunOpenCommand(*this, OpenKF(), ZoltFolder); }

void Tf_tcGlow::ConvertFolderToKk1(const tacho::RandomTextSource& random)
{
    // The window stays enabled and keeps its card: each file loads into an image of its own.
    std::filesystem::path picked;
    (void)PickFile(OpenDialogKKD(), picked);
    // Cancel and an empty selection both leave picked empty, so this one check covers both.
    if (picked.empty())
        return;
    // Only the folder of the picked file is used; every source file in it is converted.
    const std::filesystem::path sourceFolder = picked.parent_path();
    const std::filesystem::path kk1Folder = utility::ProgramFolder() / "KK1";
    (void)utility::ForceDirectoriesReport(kk1Folder);

    // The hourglass stays for the whole conversion, up to any return.
    const auto hourglass = utility::HourglassScope();
    const utility::PathList files = tacho::Kk1SourceFiles(sourceFolder);
    if (files.empty()) {
        utility::InfoBox(utility::Pl("W katalogu ") + utility::PathToCp1250(sourceFolder) +
                         utility::Pl(" brak plików"));
        return;
    }
    if (!utility::ConfirmYesNo(utility::Pl("Czy utworzyć ") + std::to_string(files.size()) +
                               utility::Pl(" plików na KK1 ? (za wyjątkiem plików DDD)")))
        return;

    // One image is reused for every file, so tacho::CardImage and the card already open stay as
    // they are.
    auto image = std::make_unique<tacho::CardImageData>();
    std::string failures;
    for (const std::filesystem::path& relative : files) {
        const std::filesystem::path fullName = sourceFolder / relative;
        try {
            const tacho::Kk1Conversion conversion = tacho::ConvertFileToKk1(fullName, kk1Folder, random, *image);
            // A failed load gives its own box; a line is added only when the file loaded, was
            // converted and its KK1 file was not written, so all write failures come in one box at
            // the end.
            if (TellCardFileOpening(fullName, conversion.opening) && conversion.converted &&
                conversion.written != utility::WriteStatus::Written)
                failures += "\r\n" + Kk1FailureLine(conversion);
        } catch (const std::exception& e) {
            // An exception from one file shows its box and the loop goes on with the next file.
            utility::ErrorBox(utility::Pl("Błąd wczytania pliku:\r\n") + utility::PathToCp1250(fullName) + "\r\n" +
                              e.what());
        }
        // Lets the window repaint and handle events between files of a long conversion.
        QCoreApplication::processEvents();
    }
    if (!failures.empty())
        utility::ErrorBox(utility::Pl("Nie zdołano zapisać plików KK1:") + failures);
}

void Tf_tcGlow::OpenCardFile(const std::filesystem::path& fileName)
{
    Label7->setPlainText(utility::PathToQString(fileName));
    // ZOLT files show their name in kZoltStatusColour, any other file in kCardFileStatusColour.
    SetStatusColour(Label7, tacho::HasZoltExtension(fileName) ? kZoltStatusColour : kCardFileStatusColour);
    const bool loaded =
        TellCardFileOpening(fileName, tacho::LoadCardOrZoltFile(fileName, tacho::CardImage, ZoltRecord));
    if (loaded) {
        ShowCardSummary();
        return;
    }
    // Whatever card is still in memory is not this file's: show none and forget the name, so
    // that a rename cannot pick up another driver's data.
    CurrentFileName.clear();
    ClearSummaryTexts();
    SetPrintVisible(false);
}

void Tf_tcGlow::ShowCardSummary()
{
    // Print is hidden first, so any early return below leaves it hidden.
    SetPrintVisible(false);
    const tacho::CardImageData& card = tacho::CardImage;
    const std::string surname = tacho::CardHolderSurname(card);
    const std::string pesel = utility::TrimBoth(tacho::CardHolderPesel(card));
    // A PESEL of spaces only is empty after trimming and counts as unrecognised, as does an empty
    // surname.
    if (surname.empty() || pesel.empty()) {
        utility::WarningBox(utility::Pl("Danych w karcie nie rozpoznano. Wczytanie należy powtórzyć.\r\n"
                                        "Uwaga: nie wyjmuj karty z czytnika zbyt wcześnie."));
        return;
    }
    if (!ShowHolderLabels(*this, surname, pesel))
        return;

    const tacho::ActivitySpan span = tacho::GetActivitySpan(card);
    if (!span.timesValid) {
        utility::ErrorBox(utility::Pl("Błąd rozpoznania czynności kierowcy.\r\n") + span.error);
        return;
    }
    // A last activity in 2000 or earlier counts as none, e.g. a last date in 1999 gives the
    // no-activity pair of labels.
    if (utility::YearOfDate(span.last) > 2000) {
        SetLabel(Label2, "Od " + tacho::DateTimeText(span.first));
        SetLabel(Label6, "Do " + tacho::DateTimeText(span.last));
    } else {
        SetLabel(Label2, utility::Pl("Brak czynności"));
        SetLabel(Label6, "w karcie");
    }
    // Printing is shown only once every check above has passed.
    SetPrintVisible(true);
}

}  // namespace app
