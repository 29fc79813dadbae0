#pragma once
// The clipboard: text goes to and comes from SDL's clipboard, as UTF-8 on the
// SDL side and wide text on the engine side. Without a video driver that has
// a clipboard, GetText gives the empty text and CopyText does nothing.
//
// Threads: main thread (SDL's clipboard belongs to the video thread).

#include "core/base/String.h"
#include "core/base/UniString.h"

namespace Clipboard
{
UniString GetText();
// The flag is part of the interface and not used here.
void CopyText(const UniString& text, bool);
} // namespace Clipboard

// Told that text was copied to the clipboard; nothing to do on this platform.
void GTextToClipboardCopied(String text, bool);
