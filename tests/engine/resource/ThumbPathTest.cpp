// Thumbnail paths: the name between the last separator and the last '.', in
// the data folder's "thumbs" folder, within the caller's buffer.
#include "core/files/FileSystem.h"
#include "engine/resource/ThumbPath.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

TEST(ThumbPath, NamesTheThumbnailInTheDataFolder)
{
    const std::string thumbs = std::string(GFileSystem.GetDataFolder().c_str()) + "\\thumbs\\";
    // Either separator counts, and only the last '.' ends the name. A path is refused if it has no
    // separator or no '.' at all; in the fourth row the only '.' belongs to the folder, and the
    // name runs to the end.
    const struct
    {
        const char* path;
        const char* name; // null: no thumbnail path
    } cases[] = {
        {"data\\textures\\rock.dds", "rock"},
        {"data/textures/rock.dds", "rock"},
        {"data/textures\\rock.dds", "rock"},
        {"data\\tex.v2\\rock", "rock"},
        {"data\\textures\\rock.final.dds", "rock.final"},
        {"rock.dds", nullptr},
        {"data\\textures\\rock", nullptr},
    };
    for (const auto& c : cases)
    {
        // The filler shows that a refused path leaves the buffer as it was.
        char out[1024] = "untouched";
        EXPECT_EQ(RUtils::GetThumbPath(out, sizeof(out), c.path), c.name != nullptr) << c.path;
        EXPECT_EQ(std::string(out), c.name ? thumbs + c.name + ".thumb" : "untouched") << c.path;
    }
}

TEST(ThumbPath, KeepsWithinTheBuffer)
{
    const std::string expected = std::string(GFileSystem.GetDataFolder().c_str()) + "\\thumbs\\rock.thumb";
    std::string out(expected.size() + 8, '#');
    // The text plus its terminator. One byte less would hold the text alone, so it is refused with
    // nothing written. The string is 8 longer than the text, which leaves 7 bytes past the limit
    // that must stay '#'.
    const unsigned fits = static_cast<unsigned>(expected.size() + 1);
    EXPECT_FALSE(RUtils::GetThumbPath(out.data(), fits - 1, "data\\rock.dds"));
    EXPECT_EQ(out, std::string(expected.size() + 8, '#'));
    EXPECT_TRUE(RUtils::GetThumbPath(out.data(), fits, "data\\rock.dds"));
    EXPECT_STREQ(out.c_str(), expected.c_str());
    EXPECT_EQ(out.substr(fits), std::string(7, '#'));
}
