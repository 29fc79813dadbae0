#pragma once
// Avatar images served by the user service layer for one test: the layer
// runs over a fresh temporary preference folder whose avatar files the test
// writes (8-bit RGBA, encoded as PNG), so "<id>.profile" textures and the
// user service's pixel store read them as they read a player's. The folder,
// the environment and the layer are put back when the object goes.
// Main thread; the texture loader's threads may read the images meanwhile.

#include "platform/userservice/UserServiceApi.h"
#include "platform/userservice/UserServiceControl.h"

#include <lodepng.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

class CTestAvatars
{
public:
    CTestAvatars()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "ironvale-avatars-XXXXXX").string();
        if (mkdtemp(pattern.data()))
            m_folder = pattern;
        if (const char* previous = std::getenv("XDG_DATA_HOME"))
            m_previous = previous;
        setenv("XDG_DATA_HOME", m_folder.c_str(), 1);
        std::filesystem::create_directories(AvatarPath(0).parent_path());
        UserServiceControl::Reset();
        m_started = SteamAPI_Init();
    }
    ~CTestAvatars()
    {
        UserServiceControl::Reset();
        if (m_previous)
            setenv("XDG_DATA_HOME", m_previous->c_str(), 1);
        else
            unsetenv("XDG_DATA_HOME");
        std::error_code ignored;
        std::filesystem::remove_all(m_folder, ignored);
    }
    CTestAvatars(const CTestAvatars&) = delete;
    CTestAvatars& operator=(const CTestAvatars&) = delete;

    bool IsStarted() const { return m_started; }
    // The image of the handle: width x height x 4 bytes of RGBA.
    bool Add(int id, unsigned width, unsigned height, const std::vector<uint8_t>& pixels) const
    {
        return lodepng::encode(AvatarPath(id).string(), pixels, width, height) == 0;
    }
    void Remove(int id) const
    {
        std::error_code ignored;
        std::filesystem::remove(AvatarPath(id), ignored);
    }

private:
    std::filesystem::path AvatarPath(int id) const
    {
        return std::filesystem::path(m_folder) / "Quillmark/Vexmoor/userservice/avatars" /
               (std::to_string(id) + ".png");
    }

    std::string m_folder;
    std::optional<std::string> m_previous;
    bool m_started = false;
};
