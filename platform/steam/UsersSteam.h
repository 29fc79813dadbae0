#pragma once
// The user service over the connection GSteam: CUsersSteam answers IUsers
// from the connection's statistics manager (achievements, profile values) and
// leaderboards manager (boards), reads the scripts' achievement table, copies
// downloaded rows into the board records and keeps the pixels of the avatar
// images the texture system holds. The one instance is GUsers.
//
// The console variable s_use_steam switches the platform on: while it is not
// 1 the service never connects, the user name is the localised default name,
// the language is empty and the platform's answers are those of a stopped
// connection (not signed in, no achievements, no boards).
//
// Avatar pixels: a store of one buffer per image handle, counted by holders:
// each AcquireHandle adds a holder (the first allocates the buffer from the
// image's size), each ReleaseHandle removes one and the last frees it, so
// rows copied by value do not free each other's images.
//
// Failure: the service logs nothing of its own beyond the achievement table's
// skipped entries and the first arrival of the values; the connection's
// layers log their failures.
//
// Threads: main thread, except the pixel store, which the texture loader's
// threads reach and which one lock serialises.

#include "platform/steam/Users.h"

#include <atomic>
#include <mutex>
#include <vector>

class CUsersSteam : public IUsers
{
public:
    // The platform's language names and the game's codes, first match wins.
    static constexpr int LanguageCount = 23;

    ~CUsersSteam() override;

    void PostSquirrelInit() override;
    void Shutdown() override;
    void Update() override;
    UniString GetUserName(int user) const override;
    int GetCurrentUserId() const override { return 0; }
    String GetLanguage() const override;
    bool IsSignedIn(int user) const override;
    bool IsUsingExternalProfile(int user) const override;
    void SaveToExternalProfile(int user) override;
    int GetLoadExternalProfileStatus(int user) override;
    bool IsExternalInterfaceUp() const override;
    void SetAchievementUnlocked(int id, bool unlocked, int user) override;
    void SetAchievementUnlocked(const char* name, bool unlocked, int user) override;
    bool IsAchievementUnlocked(int id, int user) override;
    bool IsAchievementUnlocked(const char* name, int user) override;
    bool SetProfileValue(int id, float* value, int user) override;
    bool SetProfileValue(const char* name, float* value, int user) override;
    bool SetProfileValue(int id, int32_t* value, int user) override;
    bool SetProfileValue(const char* name, int32_t* value, int user) override;
    bool GetProfileValue(int id, float* value, int user) const override;
    bool GetProfileValue(const char* name, float* value, int user) const override;
    bool GetProfileValue(int id, int32_t* value, int user) const override;
    bool GetProfileValue(const char* name, int32_t* value, int user) const override;
    bool UploadScore(int board, int32_t score, int user) override;
    bool UploadScore(const char* board, int32_t score, int user) override;
    bool DownloadScores(int board, int32_t first, int32_t last, EBoardRequestType type, int user) override;
    bool DownloadScores(const char* board, int32_t first, int32_t last, EBoardRequestType type, int user) override;
    using IUsers::GetBoardState;
    int GetBoardState(int board) override;
    bool SaveDataDelete(const char*, int) override { return false; }
    bool SaveDataWrite(const char*, const void*, uint32_t, int) override { return false; }
    bool SaveDataRead(const char*, void*, uint32_t, int) override { return false; }
    CTextureRes* GetImage(int64_t handle) override;
    bool GetHandleData(int64_t handle, void*& data, uint32_t& size) override;
    void AcquireHandle(int64_t handle) override;
    void ReleaseHandle(int64_t handle) override;

    // Starts the platform side when s_use_steam is 1: the connection, the
    // profile values' statistics and the boards' finds.
    void InitSteam();
    // The image's size from the platform, for the texture that shows it;
    // false when it has no such image.
    bool GetImageSize(int64_t handle, uint32_t& width, uint32_t& height) const;
    // How many holders the image's pixels have (0: not held).
    int CountHolders(int64_t handle) const;

private:
    struct SHandleData
    {
        int32_t m_imageHandle = 0;
        std::vector<uint8_t> m_pixels;
        int m_holders = 0;
    };

    SHandleData* FindHandle(int64_t handle);
    // The achievement names of the table read last, registered with the
    // statistics on the main thread.
    void RegisterAchievements();

    mutable std::mutex m_handleLock; // guards m_handleData
    std::vector<SHandleData> m_handleData;
    std::atomic<bool> m_registrationPending{false};
    bool m_reportPending = false; // the values' arrival after a registration is logged
};

extern CUsersSteam GUsers;
// The service the save system exchanges the platform profile with: GUsers
// unless a test installs its own.
extern constinit TInstalledService<IUsers> GUsersService;
inline IUsers& UsersService() { return GUsersService.Get(); }
