#pragma once
// Stand-in for the user service over Steam until it is built: the interface
// the application shell drives and its one implementation, the global GUsers,
// under their real names. The shell's operations do nothing yet; the user
// images (avatars) are served from a table of images that stands in for the
// platform's utilities, which tests and tools fill with SetPlatformImage. The
// user service replaces this file and its source.
//
// User images: a handle's low 32 bits are the platform's image handle.
// AcquireHandle reserves a buffer of width x height x 4 bytes for a handle
// the platform knows; GetHandleData fills it with 8-bit RGBA pixels;
// ReleaseHandle frees it. Unknown handles are refused with false (nothing is
// logged).
//
// Threads: the shell's calls on the main and start-up threads. The image
// calls come from the threads that create textures and from the loader
// thread; they are serialised by one lock.

#include "core/base/InstalledService.h"
#include "core/base/UniString.h"

#include <cstdint>
#include <map>
#include <mutex>
#include <vector>

class IUsers
{
public:
    virtual ~IUsers() = default;

    virtual void Init() {}
    virtual void InitResources() {}
    virtual void PostSquirrelInit() {}
    virtual void Update() {}
    virtual void Shutdown() {}
    // Picks the language from the shell's language list.
    virtual void ChooseLanguage() const {}
    // Whether the player may change profiles inside the game (user -1: the
    // signed-in user).
    virtual bool IsInternalProfileChangeAllowed(int) const { return true; }
    // Writes the active profile's statistics to the platform user; there is
    // no platform user yet.
    virtual void SaveToExternalProfile(int) {}
    // The user's name: with the service off, the localised
    // "UI_profile_default_name".
    virtual UniString GetUserName(int) const;
    // The game's status line for the platform (user -1: the signed-in user);
    // the platform takes no action with it.
    virtual void SetGameStatus(const String&, int) {}

    // --- The platform profile the save system's tick exchanges ---
    // 1 while loading, 2 loaded, 3 loaded with a failure; without a platform
    // user the load has failed.
    virtual int GetLoadExternalProfileStatus(int) { return 3; }
    // Not 0: once loaded, the platform's values win over the local profile's.
    virtual int GetOverridingMethod() const { return 1; }
    // A profile value by name (GetProfileValueName); false when the platform
    // refuses or lacks it (a refused write leaves the platform's value in the
    // variable).
    virtual bool SetProfileValue(const char*, float*, int) { return false; }
    virtual bool SetProfileValue(const char*, int32_t*, int) { return false; }
    virtual bool GetProfileValue(const char*, float*, int) const { return false; }
    virtual bool GetProfileValue(const char*, int32_t*, int) const { return false; }
    virtual bool IsAchievementUnlocked(const char*, int) { return false; }
    virtual bool UploadScore(const char*, int32_t, int) { return false; }
    virtual void UpdateViolenceBonuses() {}

    static constexpr int ACHIEVEMENT_SLOTS = 128;
    static constexpr int ACHIEVEMENT_NAME_SIZE = 64;
    static constexpr int PROFILE_VALUE_COUNT = 31;
    static constexpr int BOARD_COUNT = 5;
    // The slot's achievement name ("" for an empty slot); id 0 to 127.
    const char* GetAchievementName(int id) const { return m_achievementNames[id]; }
    // The platform statistic of a profile value (id 0 to 30) and the name of
    // a board (id 0 to 4).
    static const char* GetProfileValueName(int id);
    static const char* GetBoardName(int id);

    // The platform names of the achievements, in the scripts' order; empty
    // slots are all zero.
    char m_achievementNames[ACHIEVEMENT_SLOTS][ACHIEVEMENT_NAME_SIZE] = {};
};

class CUsersSteam : public IUsers
{
public:
    // Nothing for a held handle; otherwise reserves the image's buffer when
    // the platform knows its size.
    void AcquireHandle(long long handle);
    // The held handle's buffer filled with its RGBA pixels; false for a
    // handle not held or an image the platform no longer has.
    bool GetHandleData(long long handle, void*& data, unsigned& size);
    // Frees the buffer and forgets the handle.
    void ReleaseHandle(long long handle);
    // The image's size from the platform; false when it has no such image.
    bool GetImageSize(long long handle, unsigned& width, unsigned& height) const;

    // The platform's side: an image it serves under the 32-bit handle, with
    // width x height x 4 bytes of RGBA pixels.
    void SetPlatformImage(uint32_t image, unsigned width, unsigned height, std::vector<uint8_t> pixels);
    void RemovePlatformImage(uint32_t image);

private:
    struct SPlatformImage
    {
        unsigned m_width = 0;
        unsigned m_height = 0;
        std::vector<uint8_t> m_pixels;
    };

    const SPlatformImage* FindPlatformImage(long long handle) const;

    mutable std::mutex m_lock; // guards both maps
    std::map<uint32_t, SPlatformImage> m_platformImages;
    std::map<long long, std::vector<uint8_t>> m_heldImages; // buffer of width x height x 4 bytes
};

extern CUsersSteam GUsers;
// The service the save system exchanges the platform profile with: GUsers
// unless a test installs its own.
extern TInstalledService<IUsers> GUsersService;
inline IUsers& UsersService() { return GUsersService.Get(); }
