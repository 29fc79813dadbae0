#pragma once
// CEntityRainBox: a local volume of falling rain and splashes, an oriented
// box [-size, +size] in entity space with a fall and a splash texture. Each
// frame it is visible it adds one rain-box record to the current render list
// (pass bit 0 only): the unit box mapped to the world, the camera's distance
// to the box, its textures and settings.
//
// Threads: setters and GatherRenderListPerChunk on the main thread.

#include "core/math/Vector.h"
#include "engine/world/EntityRenderable.h"

#include <cstdint>

class CTextureRes;

class CEntityRainBox : public CEntityRenderable
{
public:
    static constexpr uint32_t ENTITY_TYPE = TYPE_RAIN_BOX;
    static constexpr float CAMERA_INSIDE_DISTANCE = 0.6f;

    CEntityRainBox();
    // Releases both textures.
    ~CEntityRainBox() override;

    void DebugGatherRenderList() const override {}
    void GatherRenderListPerChunk(unsigned short chunk, unsigned short passFlags, const Box& box) const override;
    int GetAgent() const override { return m_agent; }
    void SetAgent(int agent) override;
    Box GetBoundingBox() const override;

    // Each lets the held texture go; a null or empty name leaves none.
    void SetSplashTexture(const char* name);
    void SetFallTexture(const char* name);

    int m_agent = -1;
    CTextureRes* m_splashTexture = nullptr;
    CTextureRes* m_fallTexture = nullptr;
    float m_splashIntensity = 1.0f;
    float m_fallIntensity = 1.0f;
    float m_fallSpeed = 1.0f;
    float m_falloffSize = 0.5f;
    Vec3 m_size{5.0f, 5.0f, 5.0f}; // half extents
    Vec2 m_fallTextureTile{0.5f, 0.5f};
    Vec2 m_splashTextureTile{0.5f, 0.5f};

private:
    const Matrix& World() const;
};
