/*
 * Serves user images from an in-memory table and supplies the fixed names of profile values and
 * boards. SetPlatformImage fills the table, AcquireHandle reserves a buffer of the image's size,
 * and GetHandleData copies the pixels into it. Both maps share m_lock, which the public image
 * methods take before they call FindPlatformImage.
 */
#include "platform/steam/UsersSteamStandIn.h"

#include "core/localisation/LocStringTable.h"

#include <cstring>
#include <utility>

CUsersSteam GUsers;
constinit TInstalledService<IUsers> GUsersService{GUsers};

// The id is not checked and must be 0 to 30. The order is the id: LevelPoints0 is 14, so
// LevelPoints16 is 30.
const char* IUsers::GetProfileValueName(int id)
{
    static const char* const names[PROFILE_VALUE_COUNT] = {
        "Time",          "Deaths",          "Secrets",         "Achievements",    "AchievementsPoints",
        "Kills",         "ViolenceActions", "Destructions",    "DmgApplied",      "DmgReceived",
        "TotalPoints",   "SurvivalPoints0", "SurvivalPoints1", "SurvivalPoints2", "LevelPoints0",
        "LevelPoints1",  "LevelPoints2",    "LevelPoints3",    "LevelPoints4",    "LevelPoints5",
        "LevelPoints6",  "LevelPoints7",    "LevelPoints8",    "LevelPoints9",    "LevelPoints10",
        "LevelPoints11", "LevelPoints12",   "LevelPoints13",   "LevelPoints14",   "LevelPoints15",
        "LevelPoints16"};
    return names[id];
}

const char* IUsers::GetBoardName(int id)
{
    static const char* const names[BOARD_COUNT] = {"Total Score", "Achievements Score", "Survival: Cemetery",
                                                   "Survival: Old Town", "Survival: Fortress"};
    return names[id];
}

UniString IUsers::GetUserName(int) const { return GLocStringTable.GetString(String("UI_profile_default_name")); }

// The caller must hold m_lock, as the pointer leads into the map.
const CUsersSteam::SPlatformImage* CUsersSteam::FindPlatformImage(long long handle) const
{
    const auto found = m_platformImages.find(static_cast<uint32_t>(handle));
    return found == m_platformImages.end() ? nullptr : &found->second;
}

void CUsersSteam::AcquireHandle(long long handle)
{
    std::lock_guard<std::mutex> lock(m_lock);
    // Holders are not counted: a second acquire changes nothing and one release frees the buffer.
    // The key is the full handle, so two handles with equal low halves get separate buffers.
    if (m_heldImages.count(handle) != 0)
        return;
    if (const SPlatformImage* image = FindPlatformImage(handle))
        m_heldImages[handle].resize(size_t(image->m_width) * image->m_height * 4);
}

bool CUsersSteam::GetHandleData(long long handle, void*& data, unsigned& size)
{
    std::lock_guard<std::mutex> lock(m_lock);
    const auto held = m_heldImages.find(handle);
    const SPlatformImage* image = FindPlatformImage(handle);
    // The platform's image must still fit the buffer reserved for it.
    if (held == m_heldImages.end() || !image || image->m_pixels.size() != held->second.size())
        return false;
    // The copy lets the caller keep reading after the platform's image is replaced or removed; the
    // pointer lasts until ReleaseHandle.
    std::memcpy(held->second.data(), image->m_pixels.data(), held->second.size());
    data = held->second.data();
    size = static_cast<unsigned>(held->second.size());
    return true;
}

void CUsersSteam::ReleaseHandle(long long handle)
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_heldImages.erase(handle);
}

bool CUsersSteam::GetImageSize(long long handle, unsigned& width, unsigned& height) const
{
    std::lock_guard<std::mutex> lock(m_lock);
    const SPlatformImage* image = FindPlatformImage(handle);
    if (!image)
        return false;
    width = image->m_width;
    height = image->m_height;
    return true;
}

void CUsersSteam::SetPlatformImage(uint32_t image, unsigned width, unsigned height, std::vector<uint8_t> pixels)
{
    std::lock_guard<std::mutex> lock(m_lock);
    // Replaces an image already under this number but leaves held buffers alone. If 2 x 2 (16
    // bytes) becomes 4 x 4 (64 bytes), GetHandleData returns false until the handle is released
    // and acquired again.
    m_platformImages[image] = SPlatformImage{width, height, std::move(pixels)};
}

void CUsersSteam::RemovePlatformImage(uint32_t image)
{
    std::lock_guard<std::mutex> lock(m_lock);
    // A held buffer stays in place, but GetHandleData refuses it from now on.
    m_platformImages.erase(image);
}
