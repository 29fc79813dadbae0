#pragma once
// Packages::Async: the background reader of compressed package entries.
// Opening a compressed entry takes one of 32 read slots and queues it; the
// "AsyncPackages" thread reads the entry's compressed bytes in 64 KiB chunks
// and hands them at once to an UncompressJob, which inflates into the slot's
// buffer and publishes how many bytes are ready. A read waits only until the
// bytes it asks for are ready, so a consumer starts on the front of a large
// file while the rest is still being inflated.
//
// Damage: deflate's checksum comes only at the end of the stream, so a read
// that reaches the entry's last byte waits until the whole stream has checked
// out. Once an entry proves damaged (bad data, a stream longer or shorter
// than the entry's size), every read of its slot returns 0 and IsFailed
// answers true; the damage is logged once, naming the package and the entry.
//
// Waiting: a read or close that needs bytes not inflated yet inflates them
// itself, taking the stream over from the job's worker between two windows
// (the worker naps meanwhile and goes on once the reader stops asking), so a
// reader in small pieces does not sleep and wake per piece.
//
// Never hangs: an open before Init or after Shutdown fails; requests still
// queued at Shutdown fail; a waiting thread runs queued jobs itself (so a wait
// succeeds even when it is the only thread that could inflate) and otherwise
// sleeps until the job makes progress, without holding a core. Init needs the
// package job queue (PackageJobs.h).
//
// A closed slot keeps its buffer (up to a bound on all of them together) for
// the next open it can hold; a read never returns more than the open entry
// has inflated into it.
//
// Thread safety: any thread may open, read and close; a slot is used by one
// file object at a time.

#include "core/packages/Package.h"

namespace Packages::Async
{
inline constexpr int SlotCount = 32;

// Starts the reader thread; false when it cannot be started or no job
// queue is installed (logged).
bool Init();
// Stops and joins the reader thread; requests it did not serve fail.
void Shutdown();

// A slot for the compressed entry, queued for the reader thread; -1 when
// every slot is in use or the reader is not running.
int OpenFile(Package& package, unsigned int entry);
// Up to capacity bytes of the entry from position, once they are
// inflated (and, for a read that reaches the entry's end, once the whole
// stream has checked out); 0 at or past the end or when the entry is
// damaged.
unsigned int ReadFile(int slot, Package& package, unsigned int entry, unsigned char* buffer, unsigned int capacity,
                      unsigned int position);
// The slot's entry has proved damaged; does not wait.
bool IsFailed(int slot);
// Waits until the entry is inflated and its job done, then frees the
// slot. Does nothing for entry -1.
void CloseFile(int slot, Package& package, unsigned int entry);
} // namespace Packages::Async

namespace Packages
{
// Reads from a compressed entry, inflating it on a job while this thread
// reads the compressed bytes. 0 when the data is damaged (logged) or no
// job queue is installed.
unsigned int ReadFileMT(Package& package, unsigned int entry, unsigned char* buffer, unsigned int capacity,
                        unsigned int position);
} // namespace Packages
