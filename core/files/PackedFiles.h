#pragma once
// IPackedFiles: the package layer as the file system sees it. The file system
// keeps the indexes of the packed files (which package holds a path, which
// packed files a folder holds) and answers existence, size and search
// questions from them; reading the package files themselves is the package
// layer's work, reached through this interface so that the package layer
// depends on the file system and not the other way round.
//
// The package layer installs itself where the package library is linked (the
// build forces its installer in); the file system links nothing of it. A file
// system built without one logs that it has none and that each package it
// finds is not mounted; every packed lookup then answers "not found"
// (CFileAbsent).

#include "core/base/InstalledService.h"
#include "core/base/String.h"
#include "core/files/File.h"

class CFileSystem;

class IPackedFiles
{
public:
    virtual ~IPackedFiles() = default;

    // Mounts the package file at path and enters its entries into the file
    // system's packed indexes (CFileSystem::IndexPackedFile). Runs on the
    // thread that builds the file system.
    virtual void MountPackage(CFileSystem& fileSystem, const String& path) = 0;
    // A new file object over the packed entry that path names, open when the
    // entry is there; its IsPacked() answers true. Never null.
    virtual IFile* OpenFile(const String& path) = 0;
};

// The package layer with which GFileSystem is built: installed by that layer
// during static initialisation, at a priority that runs before GFileSystem's
// construction. Until then (and without the layer) a do-nothing one mounts
// nothing and answers every path with CFileAbsent.
extern constinit TInstalledService<IPackedFiles> GPackedFiles;

// The packed file of a path when no package holds it: never open; it answers
// IsPacked() true, as every file that the packages stand behind does.
class CFileAbsent : public IFile
{
public:
    bool CreateWriter(String, bool) override { return false; }
    bool CreateReader(String) override { return false; }
    bool Close() override { return true; }
    uint32_t Read(void*, uint32_t) override { return 0; }
    uint32_t Write(const void*, uint32_t) override { return 0; }
    bool FlushBuffers() const override { return false; }
    int32_t GetSize() const override { return -1; }
    uint64_t GetCreationTime() const override { return 0; }
    uint64_t GetLastAccessTime() const override { return 0; }
    uint64_t GetLastWriteTime() const override { return 0; }
    bool SetPositionToEnd() override { return true; }
    bool SetPositionToBegin(int32_t) override { return true; }
    bool SetPosition(int32_t) override { return true; }
    int32_t GetPosition() const override { return 0; }
    bool IsValid() const override { return false; }
    bool Eof() const override { return false; }
    bool IsPacked() const override { return true; }
};
