#pragma once
// The script library's file hooks: every file access of the script standard
// library comes here and goes through the engine file system (in-memory
// files, then loose files, then package files). Files are named by the small
// handles of CSquirrelFileTables, passed as the library's file pointer; null
// means no file.
//
// Mode letters of GSquirrelOpenFile: "r" read (preloaded into memory unless
// "V"), "w" write, "V" in-memory file (a write registers one under the path
// first, so that other engine code can read it by the same path); "a" and
// reading together with writing are refused; other letters are ignored.

// The handle of the opened file, or null (logged at warning priority).
void* GSquirrelOpenFile(const char* path, const char* mode);
// Reads size * count bytes from a reader; returns the number of bytes read.
int GSquirrelFileRead(void* buffer, int size, int count, void* handle);
// Writes size * count bytes to a writer; returns the file's Write result.
int GSquirrelFileWrite(void* buffer, int size, int count, void* handle);
// origin 0 from the start, 1 from the current position, 2 from the end;
// 0 success, 1 failure.
int GSquirrelFileSeek(void* handle, int offset, int origin);
// The position, or -1 for a handle that names no open file.
int GSquirrelFTell(void* handle);
// 0 success, 1 failure (readers: 0).
int GSquirrelFFlush(void* handle);
// Closes the file and frees the handle; 0 success, 1 failure.
int GSquirrelFClose(void* handle);
// Non-zero at the end of the file (and for a handle that names no open file).
int GSquirrelFEOF(void* handle);
