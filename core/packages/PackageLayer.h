#pragma once
// CPackageLayer: the package layer of the file system. It owns the table of
// mounted packages (reserved for 128 records; records never move, since the
// file system's packed-file index points at them), enters each mounted
// package's entries into the file system's indexes, and opens packed files as
// CFilePacked.
//
// The global instance GPackageLayer is installed as GPackedFiles during static
// initialisation, before GFileSystem is built. Nothing names it: the build
// forces it into every program that links the package library.

#include "core/base/DynArray.h"
#include "core/files/PackedFiles.h"
#include "core/packages/Package.h"

class CPackageLayer : public IPackedFiles
{
public:
    static constexpr uint32_t ReservedPackages = 128;

    CPackageLayer();
    // Unmounts and releases every package.
    ~CPackageLayer() override;
    CPackageLayer(const CPackageLayer&) = delete;
    CPackageLayer& operator=(const CPackageLayer&) = delete;

    // Mounts the package file and indexes its entries in file order (a later
    // mount replaces an equal path). A damaged package is not mounted.
    void MountPackage(CFileSystem& fileSystem, const String& path) override;
    IFile* OpenFile(const String& path) override;

    const TDynArray<Packages::Package*>& GetPackages() const { return m_packages; }

private:
    TDynArray<Packages::Package*> m_packages; // owned records, in mounting order
    CFileSystem* m_fileSystem = nullptr;      // the file system that mounted them
};

extern CPackageLayer GPackageLayer;
