#pragma once
// The fixture of the user service's tests: the preference folder in a fresh
// temporary folder, the service stopped and its test control cleared before
// and after each test, and helpers for the service's files.

#include "platform/userservice/UserServiceApi.h"
#include "platform/userservice/UserServiceControl.h"
#include "tests/core/system/PrefFolder.h"

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

class CUserServiceTest : public CPrefFolderTest
{
protected:
    void SetUp() override
    {
        CPrefFolderTest::SetUp();
        UserServiceControl::Reset();
        std::filesystem::create_directories(PrefPath("userservice/avatars"));
    }
    void TearDown() override
    {
        UserServiceControl::Reset();
        CPrefFolderTest::TearDown();
    }

    std::string ServiceFile(const std::string& name) const { return "Quillmark/Vexmoor/userservice/" + name; }
    void WriteServiceFile(const std::string& name, const std::string& text) const
    {
        WriteText(ServiceFile(name), text);
    }
    std::string ReadServiceFile(const std::string& name) const { return ReadText(ServiceFile(name)); }
    bool ServiceFileExists(const std::string& name) const { return Exists(ServiceFile(name)); }
};

// Keeps every answer of one callback or call-result type it receives.
template <class TData>
class TAnswerRecorder : public CCallbackBase
{
public:
    struct SAnswer
    {
        TData m_data;
        bool m_ioFailure = false;
    };

    void Listen() { SteamAPI_RegisterCallback(this, TData::CallbackId); }
    void Await(SteamAPICall_t call) { SteamAPI_RegisterCallResult(this, call); }
    ~TAnswerRecorder() override { SteamAPI_UnregisterCallback(this, TData::CallbackId); }
    void Run(const void* data, bool ioFailure) override
    {
        m_answers.push_back({*static_cast<const TData*>(data), ioFailure});
    }

    std::vector<SAnswer> m_answers;
};
