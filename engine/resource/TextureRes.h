#pragma once
// CTextureRes: the rendering resource of one texture name. A name stands for
// a texture file of the global texture repository, an animated texture (a
// ".anim" description listing frame textures shown in turn), a user image of
// the user service ("<image handle>.profile"), or one of the two render
// targets of Vuriviru drawing ("#rtvurivirutarget", "#rtvurivirutext"). The
// resource holds no pixels: its first reference asks the renderer for a
// texture object, which queues the load, and its last one releases that
// object. Size, type and format are read back from the texture object.
//
// Animated-texture description (key-value file, section "Main"):
//   Frames = "a b c"   the first and last characters are dropped, the rest
//                      split at single blanks: one frame texture per piece
//   Speed = 2.0        frames per second ("%f"; kept at 1.0 when unreadable)
//   Mode = 1           1 picks a random frame per step, anything else plays
//                      in order ("%u")
//
// Failure: a name no file answers fails Create (the manager hands out
// "generic"); a file gone before the first reference logs "Texture '%s'
// missing?" and gets no texture object; a ".profile" name that does not read
// as a number fails Create.
//
// Thread-safety: Create, GPULoad and GPUUnload run on the thread that takes
// the first or the last reference, as the managers allow; Tick runs on the
// main thread. The accessors read the renderer's texture table without a
// lock and may see a value before or after the renderer updates it.

#include "core/base/String.h"
#include "engine/resource/RenderingRes.h"

#include <cstdint>

class CTextureRes : public CRenderingRes
{
public:
    // The texture file extensions the texture repository registers, ended by
    // a null entry.
    static inline const char* const TEXTURE_EXT[] = {".anim", ".dds", ".png", ".tga", ".jpg", nullptr};
    // What the texture repository registers at start-up: those and
    // ".jpgimage", the artbook's JPEG pictures (decoded by their content, as
    // every texture file is), ended by a null entry.
    static inline const char* const TEXTURE_REPO_EXT[] = {".anim", ".dds",      ".png", ".tga",
                                                          ".jpg",  ".jpgimage", nullptr};
    // What a resolved path holds when it is an animated-texture description.
    static constexpr const char* TEXTURE_ANIM = ".anim";
    // The renderer's render targets that Vuriviru draws into, and "none".
    static constexpr uint32_t RenderTargetVuriviru = 23;
    static constexpr uint32_t RenderTargetVuriviruText = 24;
    static constexpr uint32_t NoRenderTarget = 28;

    explicit CTextureRes(const CPath& path);
    ~CTextureRes() override;

    bool Create() override;
    // Texture resources keep no file time.
    bool CheckTimeStamp() override { return true; }
    bool GetFileTimeStamp(uint64_t* time, const String& name) const;
    // Game time in seconds: shows the animation frame of that time.
    void Tick(float time) override;
    bool IsAutoTickable() const override { return m_frameCount != 0; }
    // A texture reports the record's defaults.
    void GetStats(CResStats&) override {}
    void GPULoad() override;
    void GPUUnload() override;

    // From the texture object's information: 2 two-dimensional, 3 cube map;
    // size in pixels; whether the format is alpha only. 0 and false without
    // a texture object.
    uint8_t GetType() const;
    unsigned GetWidth() const;
    unsigned GetHeight() const;
    bool IsAlphaOnly() const;
    // Whether the texture object holds the full texture (a streamed or
    // default picture shown meanwhile does not count); false without one.
    bool IsLoaded() const;

    // Reads the description at path; an unreadable one changes nothing.
    void LoadAnimatedTexture(const String& path);
    // Frees the frame list; the dependency list keeps its references.
    void DestroyAnimatedTexture();

    int64_t GetUserImageHandle() const { return m_userImageHandle; }
    uint32_t GetRenderTarget() const { return m_renderTarget; }
    bool IsAnimated() const { return m_animated; }
    uint16_t GetFrameCount() const { return m_frameCount; }
    CTextureRes* GetFrame(uint16_t index) const { return m_frames[index]; }
    float GetSpeed() const { return m_speed; }
    uint32_t GetMode() const { return m_mode; }

private:
    // The frame of the game time, and for random mode the draw it keeps.
    uint16_t ChooseFrame(float time);
    void ReadFrames(const String& value);

    int64_t m_userImageHandle = -1;
    CTextureRes** m_frames = nullptr; // m_frameCount entries, description order
    float m_speed = 1.0f;
    uint32_t m_mode = 0; // 1 random, else in order
    uint16_t m_frameCount = 0;
    uint16_t m_lastStep = 0;    // random mode: the step m_randomFrame was drawn for
    uint16_t m_randomFrame = 0; // random mode: the frame shown for m_lastStep
    uint32_t m_renderTarget = NoRenderTarget;
    bool m_animated = false; // the resolved path holds TEXTURE_ANIM
};
