#pragma once
// CUIControlLabel: the display control: lines of text (broken only at line
// breaks), a picture with an optional overlay from texture files or an
// atlas, a playing Vuriviru animation, a progress bar, a comment after a
// single line. A line too wide is cut to a prefix and "..." or drawn in a
// smaller font (m_fitFont); the text may fade and pulse; a background (on
// a checkerboard), a frame and a strike-through are optional. Callers set
// the members directly after construction; the next PrecalculateSize and
// Render read them.
//
// Ownership: the label holds one reference of every image texture that
// does not come from the atlas and gives it back when the image is
// replaced and in Destroy; atlas images share the atlas texture. The
// animation is the label's from SetVuriviru to the next one or Destroy.
//
// Failure: an image found neither in the atlas nor as a texture file
// leaves its slot empty; an animation that does not start leaves no id;
// a picture of width or height 0 is skipped. Nothing is logged.
// Thread-safety: main thread only.

#include "core/base/DynArray.h"
#include "core/base/String.h"
#include "core/base/UniString.h"
#include "core/math/Vector.h"
#include "engine/render/SortGroups.h"
#include "engine/resource/UIImageInfo.h"
#include "engine/ui/UIControl.h"
#include "engine/vuriviru/VuriviruManager.h"

#include <cstdint>

class CTextureRes;

class CUIControlLabel : public CUIControl
{
public:
    // Callers that want no image limit and no tint pass (99999, 99999) and
    // 0xFFFFFFFF.
    CUIControlLabel(const UniString& text, const String& image, const Vec2& imageBox, unsigned imageColor,
                    const String& atlas);
    // A picture of a texture the caller holds: the label takes over the
    // caller's reference.
    CUIControlLabel(CTextureRes* texture, bool, const Vec2& imageBox);
    // A text in a colour of its own.
    CUIControlLabel(const UniString& text, unsigned color, int align, int widthInChars, bool);

    // --- Virtual operations ---
    void Destroy() override;
    const char* GetClassName() const override { return "CUIControlLabel"; }
    String GetControlType() override;
    // A layout request instead of a notice.
    void ValueChanged() override;
    // Also tells the observers of a press (a read-only label too); false.
    bool OnMouseClicked(Vec2 position, bool down) override;
    void OnGotFocus(bool ensureVisible) override { CUIControl::OnGotFocus(ensureVisible); }
    bool PrecalculateSize() override;
    void Render(Vec2 position, Vec2 size, Rect* clip) override;
    bool AllowFocus() override { return m_allowFocus; }
    // Scrolled out of its container's view: the animation hides.
    void NotVisibleInContainer() override;

    // --- Images, atlas, animation, comment ---
    // Nothing for an empty name.
    void SetAtlas(const String& name);
    // Nothing for an index above 1 or an unchanged name.
    void SetImage(const String& name, int index);
    // The whole texture in the slot; the label takes over the reference.
    void SetImageRes(CTextureRes* texture, int index);
    // Resolves the image names again when they changed.
    void RefreshImages();
    // Stops the animation; a file name starts another.
    void SetVuriviru(const String& file, float fadeIn, float drawOrder, bool safeRegion);
    void SetComment(const UniString& comment);
    void SetFont(const String& fontName);
    void SetValueAndColor(const UniString& text, unsigned color);
    // The display settings back to their initial values; texts, colours,
    // images and the atlas stay.
    void Init();
    // Cuts the text into lines and measures them, when text, font or
    // comment changed.
    void Split();

    // --- Setters of the tree rows ---
    void SetTextColor(unsigned color);
    void SetBackgroundColor(unsigned color);
    // The margin becomes the caller's; a different one requests a layout.
    void SetMargin(float margin);
    void SetWidthChars(int32_t chars);
    void SetFocusable(bool focusable) { m_allowFocus = focusable; }

    // --- Members, in declaration order ---
    unsigned m_textColor = 0;
    bool m_customTextColor = false;
    unsigned m_backgroundColor = 0;
    bool m_drawBackground = false;
    bool m_checkerBackground = false;
    float m_margin = 0.0f;
    bool m_customMargin = false;
    bool m_allowFocus = false;
    int32_t m_align = 1; // 1 left, 2 centred, 4 right; 0x400 top, 0x1000 bottom
    int32_t m_widthInChars = -1;
    float m_fixedWidth = -1.0f;
    bool m_minWidthIsPreferred = false;
    bool m_maxWidthIsPreferred = false;
    String m_imageNames[2];
    CUIImageInfo m_images[2];
    float m_imageScale = 1.0f;
    float m_overlayScale = 1.0f;
    bool m_imagesDirty = false;
    unsigned m_imageColor = 0xFFFFFFFFu;
    Vec2 m_imageBox{99999.0f, 99999.0f};
    Vec2 m_minImageBox{0.0f, 0.0f};
    bool m_imageFrame = false;
    bool m_shrinkable = false;
    String m_font;
    float m_textScale = 1.0f;
    UniString m_comment;
    UniString m_splitComment;
    bool m_outline = false;
    TDynArray<UniString> m_lines;
    UniString m_splitText;
    String m_splitFont;
    bool m_splitDone = false;        // the caches hold a split
    uint32_t m_splitFonts = 0;       // the font renderer's generation at the split
    float m_splitFontHeight = 0.0f;  // the line height of m_splitFont at the split
    TDynArray<float> m_lineWidths;   // of each line's shown part at the split, unscaled
    int32_t m_splitMaxLineChars = 0; // m_maxLineChars at the split
    bool m_splitMarked = false;      // a line holds a mark character
    float m_textWidth = 0.0f;
    int32_t m_maxLineChars = 999999;
    bool m_strikeThrough = false;
    float m_fadeTime = 0.0f;
    float m_fadeDuration = -1.0f;
    float m_fadeFrom = 0.0f;
    float m_fadeTo = 1.0f;
    bool m_noHeightWhenEmpty = false;
    bool m_stretchImage = false;
    bool m_relayoutOnChange = true;
    ESortGroup m_imageSortGroup;
    bool m_fitFont = false;
    bool m_pulse = false;
    float m_pulseStart = 0.0f;
    float m_pulsePeriod = 1.0f;
    float m_progress = -1.0f;
    Vec2 m_progressInset{0.0f, 0.0f};
    int32_t m_vuriviruId = -1;
    VuriviruAtlasPtr m_atlas;

private:
    // The line's first m_maxLineChars characters.
    UniString ShownPart(const UniString& line) const;
    // Whether the last split is of this text and font, with the comment
    // and the fonts as they are.
    bool SplitHolds(const UniString& shown, const String& font) const;
    // Split's work when the text is typed or changed.
    void SplitAgain(const String& font);
    // The label's own font, else its skin's; empty without either.
    const String& TextFont();
    // Gives back the slot's texture unless it is the atlas's; the slot
    // empties.
    void ReleaseImage(int index);
    // Places the animation over the visible rectangle, or hides it.
    void PlaceAnimation(const Vec2& position, const Vec2& size, const Rect* clip);
    // With m_drawBackground.
    void RenderBackground(const Vec2& position, const Vec2& size);
    // With a texture in image 0.
    void RenderPicture(const Vec2& position, const Vec2& size);
    // Its own skin style other than "empty": drawn as a band instead of
    // the progress bar.
    bool HasStyleBand() const;
    // With a style band or m_progress at 0 or above.
    void RenderBar(const Vec2& position, const Vec2& size);
    void RenderLines(const Vec2& position, const Vec2& size);
};
