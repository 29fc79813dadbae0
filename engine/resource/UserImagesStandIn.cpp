/*
 * Keeps copies of user images in one table, searched linearly by handle. The three public
 * functions take the mutex before they touch the table; the helpers take no lock themselves and
 * rely on their caller holding it.
 */
#include "engine/resource/UserImagesStandIn.h"

#include "core/base/DynArray.h"
#include "core/system/Mutex.h"

#include <cstring>

namespace
{
struct SUserImage
{
    long long m_handle;
    unsigned m_width;
    unsigned m_height;
    unsigned char* m_pixels; // width x height x 4 bytes, from new[]
};

// Created on first use, so it is ready even for a call made during static initialisation.
CMutex& UserImageMutex()
{
    static CMutex mutex;
    return mutex;
}

// Guarded by UserImageMutex().
TDynArray<SUserImage>& UserImageTable()
{
    static TDynArray<SUserImage> images;
    return images;
}

int FindUserImage(long long handle)
{
    TDynArray<SUserImage>& images = UserImageTable();
    for (uint32_t i = 0; i < images.Count(); ++i)
    {
        if (images[i].m_handle == handle)
            return static_cast<int>(i);
    }
    return -1;
}

void ForgetUserImage(long long handle)
{
    const int index = FindUserImage(handle);
    if (index < 0)
        return;
    delete[] UserImageTable()[index].m_pixels;
    // Moves the last entry into the gap, so an index is good only until the next removal.
    UserImageTable().RemoveAtSwap(static_cast<uint32_t>(index));
}
} // namespace

namespace UserImages
{
void AcquireHandle(long long handle, unsigned width, unsigned height, const void* pixels)
{
    // Widened before multiplying, so the product is computed in size_t.
    const size_t size = static_cast<size_t>(width) * height * 4;
    unsigned char* copy = new unsigned char[size];
    std::memcpy(copy, pixels, size);
    // Locked only after the copy is made, which keeps other threads from waiting on it.
    CMutex::CScopedLock lock(&UserImageMutex());
    // Keeps one entry per handle. The old pixels are freed here, so pointers handed out for them
    // end with the replacement.
    ForgetUserImage(handle);
    UserImageTable().PushBack({handle, width, height, copy});
}

bool GetHandleData(long long handle, void*& data, unsigned& size, unsigned& width, unsigned& height)
{
    CMutex::CScopedLock lock(&UserImageMutex());
    const int index = FindUserImage(handle);
    if (index < 0)
        return false;
    const SUserImage& image = UserImageTable()[index];
    // Points into the table's own copy; the caller must not free it.
    data = image.m_pixels;
    width = image.m_width;
    height = image.m_height;
    size = width * height * 4;
    return true;
}

void ReleaseHandle(long long handle)
{
    CMutex::CScopedLock lock(&UserImageMutex());
    ForgetUserImage(handle);
}
} // namespace UserImages
