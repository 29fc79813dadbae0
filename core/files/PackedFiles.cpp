/*
 * Provides the do-nothing package layer that GPackedFiles refers to from constant initialisation,
 * before dynamic initialisers run.
 */
#include "core/files/PackedFiles.h"

namespace
{
class CNoPackedFiles final : public IPackedFiles
{
public:
    void MountPackage(CFileSystem&, const String&) override {}
    IFile* OpenFile(const String&) override { return new CFileAbsent; }
};
CNoPackedFiles GNoPackedFiles;
} // namespace

constinit TInstalledService<IPackedFiles> GPackedFiles{GNoPackedFiles};
