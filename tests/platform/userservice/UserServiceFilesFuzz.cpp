// Fuzz target of the user service layer's file readers: any bytes are either
// refused or read into values that write back into a text that reads again
// to the same values.
#include "platform/userservice/UserServiceFiles.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

namespace
{
template <class TValue, class TRead, class TWrite>
void CheckRoundTrip(std::string_view text, TRead read, TWrite write)
{
    TValue value;
    if (!read(text, value))
        return;
    const std::string written = write(value);
    TValue again;
    if (!read(written, again) || write(again) != written)
        std::abort();
}

bool SameUser(const UserServiceFiles::SUser& a, const UserServiceFiles::SUser& b)
{
    return a.m_name == b.m_name && a.m_language == b.m_language && a.m_id == b.m_id && a.m_loggedOn == b.m_loggedOn;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace UserServiceFiles;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    CheckRoundTrip<TStats>(text, ReadStats, WriteStats);
    CheckRoundTrip<TAchievements>(text, ReadAchievements, WriteAchievements);
    CheckRoundTrip<TBoardRows>(text, ReadBoard, WriteBoard);
    SUser user;
    if (ReadUser(text, user))
    {
        SUser again;
        if (!ReadUser(WriteUser(user), again) || !SameUser(user, again))
            std::abort();
    }
    return 0;
}
