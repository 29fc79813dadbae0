// The user images of the user service: handles acquired for images the
// platform knows, their pixels fetched into the reserved buffer, released.
#include "platform/steam/UsersSteamStandIn.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace
{
TEST(UsersSteam, UserImagesAreFetchedOnlyForAcquiredHandlesOfKnownImages)
{
    CUsersSteam users;
    const std::vector<uint8_t> pixels = {1, 2, 3, 4, 5, 6, 7, 8};
    users.SetPlatformImage(7, 2, 1, pixels);
    // The platform's handle is the low 32 bits of the user image handle.
    const long long handle = (5ll << 32) | 7;
    struct SCase
    {
        long long handle;
        bool acquire;
        bool fetched;
    };
    const SCase cases[] = {
        {handle, true, true},
        {handle, false, false}, // known image, never acquired
        {8, true, false},       // acquired, but the platform has no such image
    };
    for (const SCase& c : cases)
    {
        if (c.acquire)
            users.AcquireHandle(c.handle);
        void* data = nullptr;
        unsigned size = 0;
        ASSERT_EQ(users.GetHandleData(c.handle, data, size), c.fetched) << c.handle;
        if (c.fetched)
        {
            ASSERT_EQ(size, 8u);
            EXPECT_EQ(std::memcmp(data, pixels.data(), 8), 0);
        }
        users.ReleaseHandle(c.handle);
    }
    unsigned width = 0;
    unsigned height = 0;
    EXPECT_TRUE(users.GetImageSize(handle, width, height));
    EXPECT_EQ(width, 2u);
    EXPECT_EQ(height, 1u);
    EXPECT_FALSE(users.GetImageSize(8, width, height));
}

TEST(UsersSteam, AnImageThatChangedSizeSinceTheHandleWasAcquiredIsRefused)
{
    CUsersSteam users;
    users.SetPlatformImage(3, 1, 1, {1, 2, 3, 4});
    users.AcquireHandle(3);
    users.SetPlatformImage(3, 2, 2, std::vector<uint8_t>(16, 9));
    users.AcquireHandle(3); // already held: keeps its buffer
    void* data = nullptr;
    unsigned size = 0;
    EXPECT_FALSE(users.GetHandleData(3, data, size));
    users.ReleaseHandle(3);
    users.AcquireHandle(3);
    EXPECT_TRUE(users.GetHandleData(3, data, size));
    EXPECT_EQ(size, 16u);
}
} // namespace
