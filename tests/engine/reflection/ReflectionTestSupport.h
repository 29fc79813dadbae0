#pragma once
// The fixture of the reflection tests: a registry with every type and CProbe,
// a recording log output, and binary object files written to a temporary
// folder and read back from memory.

#include "core/files/FileStd.h"
#include "core/files/FileVirtual.h"
#include "engine/reflection/ObjectSerializerBinaryFile.h"
#include "tests/core/log/LogTestSupport.h"
#include "tests/core/system/TempFolder.h"
#include "tests/engine/reflection/ProbeObject.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <list>
#include <memory>
#include <string>
#include <vector>

class CReflectionTest : public CTempFolderTest
{
protected:
    void SetUp() override
    {
        CTempFolderTest::SetUp();
        GClassManager.Init();
        CProbe::Register();
        GLogSystem.TraceLog(&m_log);
    }

    void TearDown() override
    {
        GLogSystem.UnTraceLog(&m_log);
        CProbe::s_override = nullptr;
        GClassManager.Shutdown();
        CProbe::s_classDescCProbe = nullptr;
        CTempFolderTest::TearDown();
    }

    // The bytes of a file whose writer ran write and was then destroyed.
    std::string WriteFile(const std::function<void(CObjectSerializerBinaryFile&)>& write)
    {
        const std::string path = Path("object.bin");
        {
            auto* file = new CFileStd;
            EXPECT_TRUE(file->CreateWriter(String(path.c_str()), false));
            CObjectSerializerBinaryFile writer(Ptr<CFileWriterContainer>(new CFileWriterContainer(file)));
            EXPECT_TRUE(writer.m_valid);
            write(writer);
        }
        return ReadText("object.bin");
    }

    // A reader over bytes held in memory, preloaded when asked.
    std::unique_ptr<CObjectSerializerBinaryFile> OpenReader(const std::string& bytes, bool preload = false)
    {
        CVirtualFileStorage& storage = m_storages.emplace_back();
        storage.Resize(static_cast<uint32_t>(bytes.size()));
        if (!bytes.empty())
            std::memcpy(storage.Data(), bytes.data(), bytes.size());
        Ptr<CFileReaderContainer> reader(new CFileReaderContainer(new CFileVirtual(storage)));
        if (preload)
        {
            EXPECT_TRUE(reader->Preload());
        }
        return std::make_unique<CObjectSerializerBinaryFile>(reader);
    }

    // The object written alone, then read back into a fresh CProbe.
    std::unique_ptr<CProbe> RoundTrip(CProbe& written, bool preload = false)
    {
        const std::string bytes = WriteFile([&](CObjectSerializerBinaryFile& file) { written.Serialize(file); });
        auto reader = OpenReader(bytes, preload);
        auto read = std::make_unique<CProbe>();
        EXPECT_TRUE(reader->m_valid);
        EXPECT_EQ(std::string(reader->ReadClassName().c_str()), "CProbe");
        read->Deserialize(*reader);
        return read;
    }

    std::vector<std::string> LogTexts() const { return m_log.Texts(); }

    CRecordingLog m_log;
    std::list<CVirtualFileStorage> m_storages; // outlive the readers over them
};
