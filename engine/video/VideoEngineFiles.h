#pragma once
// The engine's file callbacks of the video layer (VideoSetIO): videos read
// through the engine's file system, so they come from loose files or
// packages like every other asset. The handle is the file system's reader.
//
// Failure: open is null when the file cannot be opened; read is -1 for a null
// or invalid handle. Threads: read runs on a video's decoding thread, open
// and close on the thread that opens it and on that decoding thread; one
// thread uses a handle at a time.

// A reader over the file, or null.
void* VideoOpen(const char* name);
// Bytes read, 0 at the end, -1 for a null or invalid handle.
long VideoRead(void* handle, void* buffer, long length);
// Closes the file and deletes the reader; nothing for a null or invalid handle.
void VideoClose(void* handle);
