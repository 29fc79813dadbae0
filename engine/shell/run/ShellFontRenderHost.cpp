#include "engine/shell/run/ShellFontRenderHost.h"

#include "engine/visibility/FontRender.h"
#include "engine/vuriviru/VuriviruAtlas.h"
#include "engine/vuriviru/VuriviruManager.h"
#include "engine/world/EntityCamera.h"
#include "engine/world/World.h"

namespace
{
class CShellFontRenderHost final : public IFontRenderHost
{
public:
    float GetStereoShift(float depth) override
    {
        const CEntityCamera* camera = Camera();
        return camera ? camera->GetStereoShift(depth) : 0.0f;
    }
    bool ProjectToScreen(Vec3& out, const Vec3& world) override
    {
        const CEntityCamera* camera = Camera();
        return camera && camera->ProjectToScreen(out, world);
    }
    // The atlas stays cached by the manager, so its texture outlives the
    // reference taken here.
    bool FindAtlasImage(const String& atlas, const String& entry, SFontAtlasImage& out) override
    {
        VuriviruAtlasPtr found = GVuriviruManager.GetAtlas(atlas);
        const CVuriviruAtlas::CAtlasEntry* image = found ? found->FindEntry(entry) : nullptr;
        if (!image || !found->m_texture)
            return false;
        out = SFontAtlasImage{found->m_texture, image->m_uv, image->m_uvSize, image->m_pixelSize};
        return true;
    }

private:
    // The loading screen's text is drawn while start-up still builds the world.
    static const CEntityCamera* Camera() { return GWorld ? GWorld->GetCamera() : nullptr; }
};
} // namespace

IFontRenderHost& ShellFontRenderHost()
{
    static CShellFontRenderHost host;
    return host;
}
