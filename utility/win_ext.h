// Clipboard text. Texts are code page 1250. The settings strings are in utility/registry.h.
#pragma once

#include <string_view>

namespace utility {

// Replaces everything on the clipboard with `text` as plain text (the empty text leaves an
// empty text) and remembers it as our own.
void SetClipboardText(std::string_view text);
// Empties the clipboard text only while it still holds the text our last SetClipboardText
// put there, so what the user copied elsewhere since is kept. True when it emptied it.
bool ClearClipboardTextIfOurs();

}  // namespace utility
