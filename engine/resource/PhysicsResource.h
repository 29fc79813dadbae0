#pragma once
// CPhysicsResource<T>: one kit file loaded through the physics kit, kept as
// the kit's resource handle (reference-counted by the kit, which frees the
// loaded objects with it) and the typed pointer to its contents, an object
// of class T. The physics-kit resource holds one over its root-level
// container; the physics shape resource one per kit block of its cache.
//
// Failure: Load answers false for a file that is not open or that the kit
// refuses (the kit warns); a loaded file whose contents are not of class T
// still answers true, with the handle held and a null contents pointer, so
// that the caller tells the two apart.
//
// Lifetime: the handle is released by Release, by the next Load and by the
// destructor; the contents are valid only while it is held.
//
// Threads: one thread at a time; the loading thread must be registered with
// the kit's memory system.

#include "core/base/Ptr.h"
#include "core/files/FileReaderContainer.h"
#include "engine/physics/PhysicsStreams.h"
#include "platform/havok/KitFile.h"
#include "platform/havok/KitRootLevelContainer.h"
#include "platform/havok/KitTypeRegistry.h"

template <class T>
class CPhysicsResource
{
public:
    CPhysicsResource() = default;
    ~CPhysicsResource() { Release(); }
    CPhysicsResource(const CPhysicsResource&) = delete;
    CPhysicsResource& operator=(const CPhysicsResource&) = delete;

    // Reads a kit file from the open file's current position to its end and
    // takes its contents as T. Releases what was held before.
    bool Load(Ptr<CFileReaderContainer>& file)
    {
        Release();
        if (!file || !file->GetFile()->IsValid())
            return false;
        CPhysicsStreamReader stream(file);
        m_resource = hkSerializeUtil::load(
            &stream, nullptr, hkSerializeUtil::LoadOptions(hkSerializeUtil::LoadOptions::LOAD_FAIL_IF_VERSIONING));
        if (!m_resource)
            return false;
        m_contents = static_cast<T*>(m_resource->getContentsPointer(
            T::staticClass().getName(), hkBuiltinTypeRegistry::getInstance().getTypeInfoRegistry()));
        return true;
    }

    // Gives the kit reference back and clears both pointers.
    void Release()
    {
        m_contents = nullptr;
        if (m_resource)
        {
            m_resource->removeReference();
            m_resource = nullptr;
        }
    }

    T* GetContents() const { return m_contents; }
    hkResource* GetResource() const { return m_resource; }

private:
    T* m_contents = nullptr;
    hkResource* m_resource = nullptr;
};
