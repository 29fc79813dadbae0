#pragma once
// CUIControlButton: the push button: a caption with an optional image
// beside it in a skinned or bevelled box, pressed by the left mouse button
// or by Enter, Space or the pad's accept key. A toggle button flips its on
// state and reports at every press. A plain button locks its window
// (read-only) while the mouse holds it; the first frame drawn with the
// mouse button up queues GEventButtonClicked at the button, and the bus's
// next dispatch unlocks the window and reports the click when the press
// came from a key or the mouse is still over the button. Reports are
// OnControlClicked then OnControlValueChanged to every observer.
//
// Ownership: each image slot (0 normal, 1 read-only, 2 on) holds one
// reference of its texture. Destroyed before the queued click arrives, the
// button drops the event (the listener base) and unlocks the window its
// own press locked.
//
// Failure: a missing image file leaves its slot empty; an empty slot 1 or
// 2 shows slot 0; a button in no window skips the lock and is never
// hovered. Nothing is logged. Thread-safety: main thread only.

#include "core/base/DynArray.h"
#include "core/base/Ptr.h"
#include "core/base/String.h"
#include "core/base/UniString.h"
#include "core/messaging/EventListener.h"
#include "core/math/Vector.h"
#include "engine/ui/UIControl.h"

#include <cstdint>

class CTextureRes;
class CUIWindow;
class CUIWindowSkin;

class CUIControlButton : public CUIControl, public IEventListener
{
public:
    // A maximum caption width of this many font heights means none.
    static constexpr int32_t NoMaximumWidth = 9999;
    static constexpr int ImageSlots = 3;

    CUIControlButton(const UniString& caption, bool toggle);

    // --- Virtual operations ---
    // Gives back the images and the window lock of a press still held.
    void Destroy() override;
    const char* GetClassName() const override { return "CUIControlButton"; }
    String GetControlType() override;
    bool OnKeyEvent(int key, bool down) override;
    bool OnMouseClicked(Vec2 position, bool down) override;
    void OnMouseEnter(Vec2 position) override;
    // Answers GEventButtonClicked only.
    bool ProcessEvent(String name, void* data, int ticks, float seconds) override;
    bool PrecalculateSize() override;
    void Render(Vec2 position, Vec2 size, Rect* clip) override;
    bool AllowFocus() override { return !m_readOnly; }

    // Normal, read-only and on images; names beyond the third are ignored.
    void SetImage(const String& normal, const String& readOnly, const String& on);
    void SetImage(const TDynArray<String>& names);
    // A new caption without notice.
    void SetCaption(const UniString& caption);
    // OnControlClicked, then ValueChanged.
    void Clicked();
    // The image slot Render shows: read-only 1, a toggle switched on 2, else
    // 0, an empty slot falling back to 0; -1 when slot 0 is empty too.
    int ShownImage() const;

    // --- Members, in declaration order ---
    float m_margin = 4.0f;
    float m_scale = 1.0f;
    bool m_customMargin = false;
    float m_boxTop = 0.0f;
    float m_pressedLook = -1.0f;         // not -1: the fallback bevel drawn pressed
    int32_t m_maxWidth = NoMaximumWidth; // scaled font heights
    int32_t m_minWidth = 0;              // scaled font heights
    bool m_pressed = false;
    bool m_pressedByMouse = false;
    bool m_toggle;
    CTextureRes* m_images[ImageSlots] = {};
    String m_imageNames[ImageSlots];
    unsigned m_textColor = 0;
    bool m_customTextColor = false;
    bool m_ellipsisInMiddle = false;
    bool m_shrinkFontToFit = true;
    bool m_fixedSize = false;

private:
    // Read-only on or off, telling the window.
    static void SetWindowLocked(const Ptr<CUIWindow>& window, bool locked);
    // The caption cut or its font shrunk to the available width; the last
    // fit is kept for the same caption, font, width and fonts.
    UniString FitCaption(const UniString& caption, float available, String& font);
    // Cuts or shrinks without the kept fit.
    UniString FitCaptionAnew(const UniString& caption, float available, String& font);
    // The text's width in the font, measured again only for another text
    // or font than the last.
    float CaptionWidth(const UniString& caption, const String& font);
    void RenderBox(const Ptr<CUIWindowSkin>& skin, const Vec2& origin, const Vec2& size, float boxHeight,
                   unsigned caption, unsigned background, unsigned light, unsigned dark);
    void UpdateHoverZoom(const Ptr<CUIWindowSkin>& skin, const Vec2& origin, const Vec2& box);

    // The font's height and widest advance, looked up again only for
    // another font or after fonts were loaded or unloaded.
    struct SFontMetrics
    {
        String m_font;
        uint32_t m_generation = 0;
        bool m_valid = false;
        float m_height = 0.0f;
        float m_glyph = 0.0f;
    };
    const SFontMetrics& Metrics(const String& font);

    // The window this button's mouse press locked, until the click is
    // delivered or the button goes.
    Ptr<CUIWindow> m_lockedWindow;
    UniString m_measuredCaption;
    String m_measuredFont;
    float m_measuredWidth = 0.0f;
    // The last fit: its inputs and what it gave.
    struct SFit
    {
        UniString m_caption;
        String m_font;
        float m_available = 0.0f;
        bool m_shrink = false;
        bool m_middle = false;
        uint32_t m_fontsGeneration = 0;
        UniString m_text;
        String m_fittedFont;
    } m_fit;
    SFontMetrics m_metrics;
};
