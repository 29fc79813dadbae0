#include "core/system/SystemPaths.h"

#include "core/system/NativePath.h"

#include "core/system/SdlLibrary.h"

#include <unistd.h>

namespace
{
// Copies text into the buffer as far as it goes, always terminated.
void CopyBounded(char* buffer, int size, const char* text)
{
    if (size <= 0)
        return;
    int i = 0;
    for (; i < size - 1 && text[i] != 0; ++i)
        buffer[i] = text[i];
    buffer[i] = 0;
}

// Copies SDL's folder text in game form and releases it; without SDL there is
// no folder to tell.
void CopySdlFolder(char* buffer, int size, char* folder)
{
    if (!folder)
    {
        CopyBounded(buffer, size, "");
        return;
    }
    QZSys::ConvertToGamePath(folder);
    CopyBounded(buffer, size, folder);
    QZSys::GetSdl()->free(folder);
}
} // namespace

namespace QZSys
{
void GetAppPath(char* buffer, int size)
{
    const SSdlCalls* sdl = GetSdl();
    CopySdlFolder(buffer, size, sdl ? sdl->basePath() : nullptr);
}

void GetInstallPath(char* buffer, int size) { GetAppPath(buffer, size); }

void GetPrefPath(char* buffer, int size)
{
    const SSdlCalls* sdl = GetSdl();
    CopySdlFolder(buffer, size, sdl ? sdl->prefPath("Quillmark", "Vexmoor") : nullptr);
}

void GetAppVersion(char* buffer, int size) { CopyBounded(buffer, size, "1.5.0.3"); }

void SetProgramDir()
{
    char folder[1024];
    GetAppPath(folder, sizeof(folder));
    const CNativePath nativePath(folder);
    if (chdir(nativePath.c_str()) != 0)
        return; // not reported
}
} // namespace QZSys
