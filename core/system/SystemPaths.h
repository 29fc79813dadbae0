#pragma once
// The folders of the program and of the user, in game form ('\' separators
// and a trailing separator), and the application's version text.
//
// Each query copies its text into the caller's buffer as far as it goes and
// always ends it with a 0 byte (a folder longer than the buffer is cut).
// When SDL cannot tell the folder, the buffer receives the empty text.
// Callers pass buffers of 1024 bytes for folders.

namespace QZSys
{
// The program's folder (SDL's base path).
void GetAppPath(char* buffer, int size);
// The same as GetAppPath.
void GetInstallPath(char* buffer, int size);
// The user's preference folder: SDL's preference path for the
// organisation "Quillmark" and the application "Vexmoor" (SDL creates it).
void GetPrefPath(char* buffer, int size);
// "1.5.0.3".
void GetAppVersion(char* buffer, int size);
// Makes the program's folder the process's current folder; the outcome is
// not reported. Affects the whole process.
void SetProgramDir();
} // namespace QZSys
