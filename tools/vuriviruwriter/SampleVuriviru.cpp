#include "tools/vuriviruwriter/SampleVuriviru.h"

#include "core/files/FileSystem.h"
#include "game/GlobalNames.h"

#include <initializer_list>

namespace
{
// The UI atlas of the sample data, whose tiles the sample trees show.
const String UiAtlas("ui\\atlas\\ui.hat");
// How long a menu window's closing plays, in seconds.
constexpr float MenuWindowFade = 0.1f;

// A value curve through the keys (x time, y value), timed by x.
void SetCurve(CVuriviruObject& node, CVuriviruCurvePtr& curve, std::initializer_list<Vec2> keys)
{
    node.CheckCurve(curve);
    for (const Vec2& key : keys)
        curve->AddNode(key, false, -1.0f);
}

// A node as a file gives it: no text line limit (-1 is only a new node's).
CVuriviruObjectPtr AddNode(CVuriviruObject& parent, const char* name)
{
    CVuriviruObjectPtr node = parent.CreateItem(String(name));
    node->text_max_lines = 0;
    return node;
}

// A sample tree's root: drawn from the UI atlas, its timeline a looping
// second.
CVuriviruObjectPtr NewRoot(const char* name)
{
    CVuriviruObjectPtr root(new CVuriviruObject(String(name)));
    root->text_max_lines = 0;
    root->atlas = UiAtlas;
    root->timeline_length = 1.0f;
    root->timeline_loop = true;
    return root;
}

bool SaveTree(const CVuriviruObjectPtr& tree, const String& path)
{
    const bool saved = tree->Save(path);
    tree->Destroy();
    return saved;
}
} // namespace

CVuriviruObjectPtr BuildLoadingMenu()
{
    CVuriviruObjectPtr root = NewRoot("loading_menu");

    CVuriviruObjectPtr progress = AddNode(*root, "progress_all");
    progress->sprite = String("loading_bar");
    progress->timeline_length = -1.0f;
    progress->base_size = Vec2(0.6f, 0.02f);
    progress->base_position_vertical = GVuriviruAlignBottom;
    SetCurve(*progress, progress->position, {{0.5f, 0.9f}});

    CVuriviruObjectPtr prompt = AddNode(*root, "press_any_key_to_start");
    prompt->timeline_length = 2.0f;
    prompt->timeline_loop = true;
    // Started when loading ends, at the root's time then: shown also while
    // the root's looping second has not reached that time again.
    prompt->timeline_visible_before_start = true;
    prompt->text = UniString(L"Press any key to start");
    prompt->text_font = String("vx_24");
    prompt->base_size = Vec2(0.6f, 0.05f);
    // Alone in the middle of the screen, a node's place without a position
    // curve (the jump hint is among the loading screen's hints).
    SetCurve(*prompt, prompt->alpha, {{0.0f, 1.0f}, {0.5f, 0.25f}, {1.0f, 1.0f}});

    // The last child is drawn first: the background under the items above.
    CVuriviruObjectPtr background = AddNode(*root, "background");
    background->sprite = String("loading_back");
    background->timeline_length = -1.0f;
    return root;
}

CVuriviruObjectPtr BuildSampleHud()
{
    // The HUD of play: the player's health as a bar in the bottom left
    // whose width the game's scripts set from the player, and the
    // ammunition held as a number on the right. The crosshair is a tree of
    // its own (vx/hud/crosshair_custom), the one the game page's preview
    // plays, styled by that page's settings.
    CVuriviruObjectPtr root = NewRoot("sample_hud");

    CVuriviruObjectPtr health = AddNode(*root, "health");
    health->sprite = String("hud_health");
    health->timeline_length = -1.0f;
    health->base_size = Vec2(0.25f, 0.025f);
    health->anchor_horizontal = GVuriviruAlignLeft;
    SetCurve(*health, health->position, {{0.05f, 0.08f}});

    CVuriviruObjectPtr ammo = AddNode(*root, "ammo");
    ammo->timeline_length = -1.0f;
    ammo->text = UniString(L"0");
    ammo->text_font = String("vx_20");
    ammo->text_align = 2;
    ammo->anchor_horizontal = GVuriviruAlignRight;
    ammo->base_size_type = 1;
    // Above the corner where the saving icon shows.
    SetCurve(*ammo, ammo->position, {{0.95f, 0.18f}});
    return root;
}

CVuriviruObjectPtr BuildSavingIcon()
{
    CVuriviruObjectPtr root = NewRoot("saving");

    // A square of 48 pixels (the size in pixels keeps it square on any
    // screen) in the bottom-right corner of the safe region (y counts up
    // from the bottom), pulsing.
    CVuriviruObjectPtr icon = AddNode(*root, "icon");
    icon->sprite = String("hud_saving");
    icon->timeline_length = 1.0f;
    icon->timeline_loop = true;
    icon->base_size = Vec2(48.0f, 48.0f);
    icon->base_size_type = 2;
    icon->anchor_horizontal = GVuriviruAlignRight;
    icon->base_position_vertical = GVuriviruAlignBottom;
    SetCurve(*icon, icon->position, {{0.95f, 0.08f}});
    SetCurve(*icon, icon->alpha, {{0.0f, 1.0f}, {0.5f, 0.6f}, {1.0f, 1.0f}});
    return root;
}

CVuriviruObjectPtr BuildMenuWindow(const char* name, const Vec2& size, const Vec2& centre, const char* backdrop)
{
    CVuriviruObjectPtr root = NewRoot(name);
    root->atlas = String();
    // Played once and kept: the window stays as long as it is open.
    root->timeline_length = MenuWindowFade;
    root->timeline_loop = false;
    root->timeline_keep_final_visible = 1;
    // The window places and sizes itself by this element's rectangle, shown
    // at once and kept; its closing plays the element's quarter second
    // backwards, at whose start the window goes.
    CVuriviruObjectPtr window = AddNode(*root, "window");
    window->timeline_length = MenuWindowFade;
    window->timeline_keep_final_visible = 1;
    window->base_size = size;
    SetCurve(*window, window->position, {centre});
    if (backdrop)
    {
        // The last child is drawn first: under the window it backs.
        root->atlas = UiAtlas;
        CVuriviruObjectPtr back = AddNode(*root, "backdrop");
        back->sprite = String(backdrop);
        back->timeline_length = MenuWindowFade;
        back->timeline_keep_final_visible = 1;
        back->base_size = size;
        SetCurve(*back, back->position, {centre});
    }
    return root;
}

CVuriviruObjectPtr BuildTextFrame(const char* name, const Vec2& size, const Vec2& position)
{
    // Its looping second keeps it shown until it is stopped.
    CVuriviruObjectPtr root = NewRoot(name);
    const auto place = [&](CVuriviruObjectPtr& node, const Vec2& at)
    {
        node->timeline_length = -1.0f;
        SetCurve(*node, node->position, {{at.x, at.y}});
    };
    CVuriviruObjectPtr text = AddNode(*root, "text");
    text->base_size = size;
    place(text, position);
    // The more-text mark under the box, hidden until the text scrolls.
    CVuriviruObjectPtr arrows = AddNode(*root, "arrows");
    arrows->sprite = String("loading_bar");
    arrows->base_size = Vec2(0.03f, 0.01f);
    arrows->visible = false;
    place(arrows, Vec2(position.x, position.y + size.y * 0.5f + 0.02f));
    // Drawn first: the box under the text.
    CVuriviruObjectPtr back = AddNode(*root, "back");
    back->sprite = String("loading_back");
    back->base_size = size + Vec2(0.04f, 0.04f);
    place(back, position);
    SetCurve(*back, back->alpha, {{0.0f, 0.7f}});
    return root;
}

bool WriteSampleVuriviru(const String& folder)
{
    const String hud = folder + "/vuriviru/vx/hud/";
    GFileSystem.CreateDirectory(hud);
    const bool menu = SaveTree(BuildLoadingMenu(), hud + "loading_menu.aix");
    const bool sample = SaveTree(BuildSampleHud(), hud + "sample_hud.aix");
    const bool saving = SaveTree(BuildSavingIcon(), hud + "saving.aix");
    const bool briefing =
        SaveTree(BuildTextFrame("briefing", Vec2(0.5f, 0.2f), Vec2(0.5f, 0.7f)), hud + "briefing.aix");
    const bool floating =
        SaveTree(BuildTextFrame("floating", Vec2(0.4f, 0.08f), Vec2(0.5f, 0.45f)), hud + "floating.aix");
    const String windows = folder + "/vuriviru/vx/menu/";
    GFileSystem.CreateDirectory(windows);
    const bool hub = SaveTree(BuildMenuWindow("window_1x1", Vec2(0.3f, 0.52f)), windows + "window_1x1.aix");
    const bool page = SaveTree(BuildMenuWindow("window_3x2", Vec2(0.72f, 0.62f)), windows + "window_3x2.aix");
    // A question covers the page it is asked over: its window has a backdrop.
    const bool dialog = SaveTree(BuildMenuWindow("window_3x1", Vec2(0.6f, 0.3f), Vec2(0.5f, 0.5f), "ui_dialog_bg"),
                                 windows + "window_3x1.aix");
    // The artbook's pictures fill the screen: its window only holds the
    // buttons, in the bottom right corner.
    const bool artbook = SaveTree(BuildMenuWindow("window_3x2_artbook", Vec2(0.42f, 0.12f), Vec2(0.76f, 0.1f)),
                                  windows + "window_3x2_artbook.aix");
    return menu && sample && saving && briefing && floating && hub && page && dialog && artbook;
}
