/*
 * Ties package records to the file system's index: mounting reads a package's head into a heap
 * record, keeps it in the table and indexes its entries with a pointer to that record. Opening
 * goes back through the file system remembered at mounting.
 */
#include "core/packages/PackageLayer.h"

#include "core/files/FileSystem.h"
#include "core/packages/FilePacked.h"

namespace
{
// Installs GPackageLayer before GFileSystem (default priority) is built.
struct SPackageLayerInstaller
{
    SPackageLayerInstaller() { GPackedFiles.Install(GPackageLayer); }
};
} // namespace

// Lower priorities are constructed first, so the layer exists before the installer at 121 hands it
// out.
__attribute__((init_priority(120))) CPackageLayer GPackageLayer;
__attribute__((init_priority(121))) SPackageLayerInstaller GPackageLayerInstaller;

CPackageLayer::CPackageLayer() { m_packages.Reserve(ReservedPackages); }

CPackageLayer::~CPackageLayer()
{
    for (Packages::Package* package : m_packages)
        delete package;
    m_packages.Clear();
}

void CPackageLayer::MountPackage(CFileSystem& fileSystem, const String& path)
{
    m_fileSystem = &fileSystem;
    Packages::Package* package = new Packages::Package;
    if (!Packages::MountPackage(path.c_str(), *package))
    {
        delete package;
        return;
    }
    m_packages.PushBack(package);
    for (const Packages::PackageEntry& entry : package->entries)
        fileSystem.IndexPackedFile(entry.path, package, entry.size);
}

IFile* CPackageLayer::OpenFile(const String& path)
{
    // Before any mount call there is no file system to look in, and the file is returned without a
    // reader.
    CFilePacked* file = new CFilePacked(m_fileSystem);
    if (m_fileSystem)
        file->CreateReader(path);
    return file;
}
