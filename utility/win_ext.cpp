// The clipboard text.
#include "utility/win_ext.h"

#include "utility/cp1250.h"

#include <QClipboard>
#include <QGuiApplication>

namespace utility {
namespace {

// The text our last SetClipboardText put on the clipboard; the flag below marks it as set, so that
// an empty text of ours still counts as ours.
QString g_ownClipboardText;
bool g_ownClipboardTextSet = false;

}  // namespace

void SetClipboardText(std::string_view text)
{
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (clipboard == nullptr)
        return;
    g_ownClipboardText = Cp1250ToQString(text);
    g_ownClipboardTextSet = true;
    clipboard->setText(g_ownClipboardText);
}

bool ClearClipboardTextIfOurs()
{
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (clipboard == nullptr || !g_ownClipboardTextSet)
        return false;
    // The comparison is by text only, so an identical text the user copied since is emptied too.
    if (clipboard->text() != g_ownClipboardText)
        return false;
    clipboard->setText(QString());
    g_ownClipboardText.clear();
    g_ownClipboardTextSet = false;
    return true;
}

}  // namespace utility
