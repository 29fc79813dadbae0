#pragma once
// A file system over a fresh temporary folder, and a package layer that
// stands for the real one: named packages of (path, content) entries, entered
// into the file system's packed indexes when the file system mounts them.

#include "core/files/FileSystem.h"
#include "core/files/PackedFiles.h"
#include "tests/core/system/TempFolder.h"

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

// In-memory file bytes holding bytes.
inline CVirtualFileStorage StorageOf(const std::string& bytes)
{
    CVirtualFileStorage storage;
    storage.Resize(static_cast<uint32_t>(bytes.size()));
    for (size_t i = 0; i < bytes.size(); ++i)
        storage[static_cast<uint32_t>(i)] = bytes[i];
    return storage;
}

// The test's own package record. The file system keeps package pointers
// without looking into them, so the fake hands it the record's address as
// one and takes it back when it opens an entry.
struct SFakePackage
{
    std::string name;
    std::map<std::string, CVirtualFileStorage> entries; // by packed path
};

// A packed entry: an in-memory file that answers IsPacked.
class CFakePackedFile : public CFileVirtual
{
public:
    using CFileVirtual::CFileVirtual;
    bool IsPacked() const override { return true; }
};

class CFakePackedFiles : public IPackedFiles
{
public:
    // Adds an entry (a lower-case content path such as "data\\a.dds") to the
    // package of that file name.
    void AddEntry(const std::string& package, const std::string& path, const std::string& content)
    {
        SFakePackage& record = m_packages[package];
        record.name = package;
        record.entries[path] = StorageOf(content);
    }

    void MountPackage(CFileSystem& fileSystem, const String& path) override
    {
        m_fileSystem = &fileSystem;
        const std::string name = CFileSystem::GetFullFileName(path).c_str();
        m_mounted.push_back(name);
        auto package = m_packages.find(name);
        if (package == m_packages.end())
            return;
        for (auto& [entryPath, storage] : package->second.entries)
        {
            CPath key;
            key.Set(entryPath.c_str());
            fileSystem.IndexPackedFile(key, reinterpret_cast<Packages::Package*>(&package->second), storage.Count());
        }
    }

    // As the package layer does: the converted path looked up in the index,
    // then in the package that the index names.
    IFile* OpenFile(const String& path) override
    {
        if (!m_fileSystem)
            return new CFileAbsent;
        CPath key;
        key.Set(m_fileSystem->ConvertPackedPath(path));
        const auto* element = m_fileSystem->GetPackedFileIndex().Find(key);
        if (!element)
            return new CFileAbsent;
        SFakePackage* package = reinterpret_cast<SFakePackage*>(element->second->package);
        return new CFakePackedFile(package->entries.at(key.AsString().c_str()));
    }

    // File names of the packages mounted, in mounting order.
    const std::vector<std::string>& Mounted() const { return m_mounted; }

private:
    std::map<std::string, SFakePackage> m_packages;
    std::vector<std::string> m_mounted;
    CFileSystem* m_fileSystem = nullptr;
};

class CFileSystemTest : public CTempFolderTest
{
protected:
    void SetUp() override
    {
        CTempFolderTest::SetUp();
        std::filesystem::create_directory(Path("data"));
    }

    // The file system over the temporary folder, built on first use so that a
    // test can lay out its packages first.
    CFileSystem& Files()
    {
        if (!m_fileSystem)
            m_fileSystem = std::make_unique<CFileSystem>(String(m_folder.c_str()), &m_packages);
        return *m_fileSystem;
    }

    // The game path of a name inside the folder, as a String.
    String Game(const std::string& name) const { return String(GamePath(name).c_str()); }

    // The whole content of a reader, read through Read.
    static std::string ReadAll(CFileReaderContainer& reader)
    {
        std::string text;
        char chunk[64];
        while (uint32_t count = reader.Read(chunk, sizeof(chunk)))
            text.append(chunk, count);
        return text;
    }

    std::string ReadAll(const String& path)
    {
        auto reader = Files().OpenFileForRead(path, false);
        return ReadAll(*reader);
    }

    CFakePackedFiles m_packages;
    std::unique_ptr<CFileSystem> m_fileSystem;
};
