#pragma once
// CGameMenuMods: the page of "mods", the user mods found as folders under
// the data folder's "\mods": one row per mod with a check box that enables
// it, its caption and up to four lines of description, and arrows that move
// it one row up or down; then Disable all, OK and Cancel. OK stores the
// enabled mods in g_mods_active and the order of all of them in
// g_mods_order, both as folder names joined by ";"; nothing else happens (no
// restart, no reload): the scripts read the two variables when they need
// them. Cancel, Escape and the pad's back key store nothing.
//
// The model (GameMenuModsList.cpp): the folders are read once, when the page
// is built, in the order the disk lists them; the stored order then brings
// the mods it names to the front, in its order, by exchanges (the others
// keep the places the exchanges leave them). A caption is caption.txt, or
// the folder name, in capitals (only a to z change), cut to the width with
// "..."; a description is info.txt in capitals, wrapped to the width, at
// most four lines with "..." after the fourth when there were more. Both
// files are read up to 64 KiB and up to a zero byte.
//
// Failure: no mods folder gives an empty list, unlogged. A folder whose
// name holds ";" could not be told apart in the stored lists: it is left
// out, with a log line. Stored names that match no folder are dropped from
// the lists written next.
//
// Thread-safety: main thread only.

#include "core/base/DynArray.h"
#include "core/base/Map.h"
#include "core/base/Ptr.h"
#include "core/base/String.h"
#include "core/base/UniString.h"
#include "core/math/Vector.h"
#include "engine/menus/GameMenu.h"
#include "engine/ui/UIContainerOrder.h"
#include "engine/ui/UIControlButton.h"
#include "engine/ui/UIControlCheckBox.h"
#include "engine/ui/UIControlLabel.h"

#include <cstdint>

class CGameMenuMods : public CGameMenu
{
public:
    // One mod of the list. The data (folder to enabled) travels with the mod
    // when the list is reordered; the controls belong to the row and stay.
    class CMod
    {
    public:
        CMod();
        CMod(CMod&& other);
        CMod& operator=(CMod&& other);
        ~CMod();

        // Shows the data in the row's controls, those it has: the texts in
        // "Primary" while enabled, else "PrimaryRO", the box's mark, and the
        // caption across both rows of the row while there is no description.
        void Refresh();

        String m_folder;
        UniString m_caption;
        UniString m_info; // at most four lines joined by "\n"
        bool m_enabled = false;
        Ptr<CUIControlCheckBox> m_checkBox;
        Ptr<CUIControlLabel> m_captionLabel;
        Ptr<CUIControlLabel> m_infoLabel;
        Ptr<CUIControlLabel> m_upIcon;   // null on the first row
        Ptr<CUIControlLabel> m_downIcon; // null on the last row
    };

    // How the texts are fitted: the width in pixels and the fonts of the
    // caption and of the description lines.
    struct STextFit
    {
        float width = 0.0f;
        String captionFont;
        String infoFont;
    };

    // The most read of caption.txt and of info.txt.
    static constexpr int32_t MaxTextFileBytes = 64 * 1024;
    // Lines of description shown; one more turns the last into "...".
    static constexpr int MaxInfoLines = 4;

    // --- The model (GameMenuModsList.cpp) ---
    // 0.8 x the screen height less the width of "..." in font.
    static float TextWidthLimit(float screenHeight, const String& font);
    // The file's bytes up to MaxTextFileBytes and its first zero byte; empty
    // for a missing, unreadable or empty file.
    static String ReadText(const String& path);
    // The caption shown for the text of caption.txt, the folder name when
    // that is empty.
    static UniString PrepareCaption(const String& text, const String& folder, const STextFit& fit);
    // The description shown for the text of info.txt.
    static UniString PrepareInfo(const String& text, const STextFit& fit);
    // Appends one mod per folder directly under modsFolder, in listing order,
    // read and prepared, enabled when active (";"-separated) names it.
    static void FindMods(const String& modsFolder, const String& active, const STextFit& fit, TDynArray<CMod>& mods);
    // Exchanges the data of two mods and refreshes both; nothing for a equal
    // to b.
    static void SwapMods(TDynArray<CMod>& mods, int a, int b);
    // Brings the mods that order (";"-separated) names to the front, in its
    // order, by exchanges.
    static void ApplyOrder(TDynArray<CMod>& mods, const String& order);
    // The folder names joined by ";", of every mod or of the enabled ones.
    static String BuildList(const TDynArray<CMod>& mods, bool enabledOnly);

    // --- The window ---
    // Over the data folder's "\mods"; built, shown and focused.
    CGameMenuMods();
    // Over the folder given.
    explicit CGameMenuMods(const String& modsFolder);
    ~CGameMenuMods() override;

    void Swap(int a, int b);
    // Moves the mod of row index one row (offset -1 or +1); the focus goes
    // to the arrow that moves it on in the same direction, the other one
    // where there is none.
    void Move(int index, int offset);
    // The lists of now, and OK usable when they differ from those at
    // opening, Disable all while any mod is enabled.
    void CheckButtons();

    bool OnKeyScroll(int key, bool down) override;
    void OnControlValueChanged(Ptr<CUIControl> control) override;
    void OnControlKeyEvent(Ptr<CUIControl> control, int key, bool pressed) override;
    void OnControlMouseClicked(Ptr<CUIControl> control, Vec2 position, bool pressed) override;

    using TControlRows = TMap<Ptr<CUIControl>, int32_t, TaggedAllocator<MEMTAG_MAP>, CUIControlPtrLess>;

    TDynArray<CMod> m_mods;
    TControlRows m_upIcons;
    TControlRows m_downIcons;
    TControlRows m_checkBoxes;
    Ptr<CUIControlButton> m_disableAllButton;
    Ptr<CUIControlButton> m_okButton;
    Ptr<CUIControlButton> m_cancelButton;
    Ptr<CUIContainerOrder> m_modsList;
    bool m_initialized = false;
    String m_orderAtOpen;
    String m_activeAtOpen;
    String m_order;
    String m_active;

private:
    void Build(const String& modsFolder);
    void BuildRow(int row);
    Ptr<CUIControlButton> AddButton(CUIContainerOrder& buttons, const char* key, bool readOnly);
    void Arrow(Ptr<CUIControl> control);
};
