// The gamepad layout page and its labelled picture.
#include "engine/menus/GameMenuOptionsControlsPad.h"

#include "core/localisation/LocStringTable.h"
#include "engine/console/CVar.h"
#include "engine/input/GamepadInput.h"
#include "engine/menus/FormatLocalised.h"
#include "engine/menus/GameMenuManager.h"
#include "engine/menus/GameMenuOptionsControls.h"
#include "engine/render/Render.h"
#include "engine/ui/UIWindow.h"
#include "engine/visibility/FontRender.h"
#include "game/GlobalNames.h"
#include "game/GlobalVars.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr int PictureAlign = 8194; // centred, filling the row's height
constexpr int SpacerAlign = 8192;
// For a rectangle 1000 wide centred at x = 500, right labels are anchored at 830 and left ones at
// 175.
constexpr float RightAnchor = 0.33f; // of the rectangle's width from its centre
constexpr float LeftAnchor = -0.325f;

// One place of the picture: its texts at value 0 and 1 of the variable
// (none: the first always), a push text when push is set.
struct SPlace
{
    // Picks RightAnchor or LeftAnchor in Render and is handed to PreparePrintText along with the
    // text.
    bool right;
    // Offset from the rectangle's centre as a part of its height, positive upwards.
    float factor;
    const char* key0;
    const char* key1;
    const CVar* var;
    bool push;
};

// The index of a place is also its index in Labels, m_labels and m_texts, so the 18 is shared by
// all of them. A place with a variable needs both keys, because key1 becomes a string as soon as
// the variable is 1. Places that share a variable come in left and right pairs with their keys
// exchanged, which is how an action changes sides.
const SPlace Places[18] = {
    {true, 0.395f, "UI_option_controls_key_attack1", "UI_option_controls_key_attack2", &VPadLayoutTriggers, false},
    {true, 0.275f, "UI_option_controls_key_sprint", "UI_option_controls_key_weapons", &VPadLayoutButtons, false},
    {true, 0.18f, "UI_option_controls_key_pad_menu", nullptr, nullptr, false},
    {true, 0.10f, "UI_option_controls_key_weapon_last", nullptr, nullptr, false},
    {true, 0.02f, "UI_option_controls_key_fast_attack", nullptr, nullptr, false},
    {true, -0.05f, "UI_option_controls_key_jump", nullptr, nullptr, false},
    {true, -0.13f, "UI_option_controls_key_reload_use", nullptr, nullptr, false},
    {true, -0.21f, "UI_option_controls_key_pad_look", "UI_option_controls_key_pad_move", &VPadLayoutSticks, false},
    {true, -0.445f, "UI_option_controls_key_weapon_zoom_toggle", "UI_option_controls_key_crouch", &VPadLayoutSticks,
     true},
    {false, 0.395f, "UI_option_controls_key_attack2", "UI_option_controls_key_attack1", &VPadLayoutTriggers, false},
    {false, 0.275f, "UI_option_controls_key_weapons", "UI_option_controls_key_sprint", &VPadLayoutButtons, false},
    {false, 0.18f, "UI_option_controls_key_upgrades", nullptr, nullptr, false},
    {false, 0.08f, "UI_option_controls_key_pad_move", "UI_option_controls_key_pad_look", &VPadLayoutSticks, false},
    {false, -0.01f, "UI_option_controls_key_crouch", "UI_option_controls_key_weapon_zoom_toggle", &VPadLayoutSticks,
     true},
    {false, -0.11f, "UI_option_controls_key_status", nullptr, nullptr, false},
    {false, -0.185f, "UI_option_controls_key_switch_to_katana", nullptr, nullptr, false},
    {false, -0.26f, "UI_option_controls_key_upgrades", nullptr, nullptr, false},
    {false, -0.445f, "UI_option_controls_key_flashlight", nullptr, nullptr, false},
};

// Asks the manager's current skin on each call, so a changed skin shows up at the next call.
// Without a skin the result is 0, whose alpha is 0 too.
unsigned PrimaryColour()
{
    const Ptr<CUIWindowSkin> skin = GGameMenuManager.m_skin;
    return skin ? skin->GetColor(GUIWindowColorPrimary) : 0u;
}

} // namespace

// The width limit is too large to matter, so the height bounds the picture: 378 for an output
// height of 1080.
CPadLayout::CPadLayout()
    : CUIControlLabel(UniString(), String("pad_layout"),
                      Vec2(99999.9f, ImageHeightFraction * float(GRender.m_outputHeight)), 0xFFFFFFFFu, String())
{
    // The picture's colour is taken once here, while Render asks for the labels' colour again
    // every frame.
    m_imageColor = PrimaryColour();
}

void CPadLayout::Labels(SLabel (&out)[18])
{
    static const String pushKey("UI_option_controls_key_pad_push_to");
    for (int i = 0; i < 18; ++i)
    {
        const SPlace& place = Places[i];
        // Only the value 1 swaps. Any other value, or a place without a variable, takes key0.
        const bool swapped = place.var && place.var->GetInt() == 1;
        const String key(swapped ? place.key1 : place.key0);
        UniString text = GLocStringTable.GetString(key);
        // The action's own text becomes the argument of the push text. With VPadLayoutSticks at 0,
        // the lowest right label puts the zoom text into it, and at 1 the crouch text.
        if (place.push)
            text = FormatLocalised(pushKey, {text});
        out[i] = SLabel{text, place.factor, place.right};
    }
}

void CPadLayout::Render(Vec2 position, Vec2 size, Rect* clip)
{
    CUIControlLabel::Render(position, size, clip);
    const float height = float(GRender.m_outputHeight);
    const float cx = std::floor(position.x + 0.5f * size.x);
    // The labels' y runs upwards while position.y runs downwards, hence the subtraction. With an
    // output height of 1000, position.y 200 and size.y 400, cy is 600, and a factor of 0.395 gives
    // 758, which is 242 below the top edge.
    const float cy = height - std::floor(position.y + 0.5f * size.y);
    unsigned colour = PrimaryColour();
    const Ptr<CUIWindow> window = GetWindow();
    const float alpha = window ? window->GetAlpha() : 1.0f;
    // The window's alpha scales the colour's top byte so that the labels fade with the window.
    // Adding 0.5 rounds to the nearest value: 255 at alpha 0.5 gives 128.
    const auto alphaByte = unsigned(float(colour >> 24) * alpha + 0.5f);
    colour = (colour & 0x00FFFFFFu) | (alphaByte << 24);
    // Must precede the loop, which reads the labels and texts it fills. Colour and position are no
    // part of the prepared texts, so fading or moving the window does not rebuild them.
    Prepare();
    for (int i = 0; i < 18; ++i)
    {
        const SLabel& label = m_prepared.m_labels[i];
        const float x = cx + (label.m_right ? RightAnchor : LeftAnchor) * size.x;
        PrintPreparedText(m_prepared.m_texts[i], colour, Vec2(x, cy + label.m_factor * size.y));
    }
}

void CPadLayout::Prepare()
{
    // The order only has to be the same in the comparison and the copy below, since nothing reads
    // the entries singly.
    const int variables[3] = {VPadLayoutButtons.GetInt(), VPadLayoutTriggers.GetInt(), VPadLayoutSticks.GetInt()};
    const uint32_t revision = GLocStringTable.Revision();
    const String font = GGameMenuManager.GetSkinFont();
    const uint32_t generation = CFontRender::FontsGeneration();
    SPrepared& p = m_prepared;
    // m_valid starts false, so the first call builds the texts whatever the other fields hold.
    // Anything new that changes how the labels read or print has to join this test, or old texts
    // stay on screen.
    if (p.m_valid && std::equal(variables, variables + 3, p.m_variables) && p.m_textsRevision == revision &&
        p.m_font == font && p.m_outputHeight == GRender.m_outputHeight && p.m_fontsGeneration == generation)
        return;
    std::copy(variables, variables + 3, p.m_variables);
    p.m_textsRevision = revision;
    p.m_font = font;
    p.m_outputHeight = GRender.m_outputHeight;
    p.m_fontsGeneration = generation;
    p.m_valid = true;
    // Fills m_labels, from which the loop below prepares the printed texts.
    Labels(p.m_labels);
    for (int i = 0; i < 18; ++i)
        p.m_texts[i] = PreparePrintText(p.m_labels[i].m_text, p.m_labels[i].m_right);
}

CGameMenuOptionsControlsPad::CGameMenuOptionsControlsPad()
    : CGameMenuOptionsBase(LocalisedText("UI_menu_label_options_controls_pad"))
{
    m_vuriviruName = String("vx\\menu\\window_3x2") + GGameMenuManager.m_windowVuriviruSuffix;
    m_padLayout = Ptr<CUIControlLabel>(new CPadLayout);
    AddControl(UniString(), Ptr<CUIItem>(m_padLayout), PictureAlign, true);
    // Carries neither text nor image and only separates the picture from the three choices added
    // after it.
    Ptr<CUIControlLabel> spacer(
        new CUIControlLabel(UniString(), String(), Vec2(99999.0f, 99999.0f), 0xFFFFFFFFu, String()));
    spacer->m_noHeightWhenEmpty = true;
    AddControl(UniString(), Ptr<CUIItem>(spacer), SpacerAlign, true);
    AddInstantVar(*this, VPadLayoutButtons, "UI_option_controls_pad_layout_buttons");
    AddInstantVar(*this, VPadLayoutTriggers, "UI_option_controls_pad_layout_triggers");
    AddInstantVar(*this, VPadLayoutSticks, "UI_option_controls_pad_layout_sticks");
    Show();
}

CGameMenuOptionsControlsPad::~CGameMenuOptionsControlsPad() { m_padLayout = nullptr; }

void CGameMenuOptionsControlsPad::Destroy() { CGameMenuOptionsBase::Destroy(); }

void CGameMenuOptionsControlsPad::Render(Vec2 position, Vec2 size, Rect* clip)
{
    CGameMenuOptionsBase::Render(position, size, clip);
    // Polled every frame, so connecting or disconnecting a pad while the page is open unlocks or
    // locks the rows without any event.
    for (CVar* var : {&VPadLayoutButtons, &VPadLayoutTriggers, &VPadLayoutSticks})
        SetReadOnly(var, !GGamepadInput.m_state.connected);
}
