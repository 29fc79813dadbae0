// The language refresh and the localised choice lists of the option
// variables. Values are fixed texts; only their labels and the list of
// languages follow the language, so every record is rebuilt from scratch
// after the new database and the language's configuration are in effect.
#include "core/base/UniString.h"
#include "core/localisation/LocStringParser.h"
#include "core/localisation/LocStringTable.h"
#include "core/log/Log.h"
#include "core/messaging/EventManager.h"
#include "engine/console/CVar.h"
#include "engine/console/Commands.h"
#include "engine/console/Globals.h"
#include "engine/input/InputVars.h"
#include "engine/menus/GameMenuManager.h"
#include "engine/render/RenderVars.h"
#include "engine/resource/ResourceSystem.h"
#include "engine/resource/ResourceVars.h"
#include "engine/shell/ShellGlobals.h"
#include "engine/shell/System.h"
#include "engine/ui/UIFormsManager.h"
#include "engine/vuriviru/VuriviruManager.h"

#include <SDL.h>

#include <cctype>
#include <cstdlib>
#include <string>

namespace
{
using Choice = TPair<UniString, UniString>;

// Tells Label() how to turn a row's label column into the text that is shown. The kind is set per
// row because one list can mix both sorts: in the anisotropy list "off" is a key to look up, while
// "2x" reads the same in every language.
enum ELabel
{
    eLabelKey,        // the localised text of the key
    eLabelText,       // the text itself
    // The label column stays empty for this kind; the digits in the value column are the input.
    eLabelDifficulty, // the menu manager's name of the level in the value
};

// Holds plain literals only, so the tables never contain text of a particular language; Label()
// produces that anew at every rebuild.
struct SChoiceRow
{
    const char* value;
    const char* label;
    ELabel kind;
};

// Rows left out of an initialiser are zeroed by aggregate initialisation, so their value is null,
// and RebuildFixedRecord relies on that to find the unused slots. Room for a seventh choice would
// need a larger array here, and a longer array, loop and argument list there.
struct SFixedRecord
{
    CVar* variable;
    const char* description; // empty: the variable keeps its own
    SChoiceRow choices[6];
};

// Shared by the three pad layout records, whose rows are copies of these two.
constexpr SChoiceRow PadLayout[] = {{"0", "UI_option_controls_pad_layout_default", eLabelKey},
                                    {"1", "UI_option_controls_pad_layout_lefty", eLabelKey}};

// Table order is the order of rebuilding; choice order decides the value a
// variable falls back to (the first).
const SFixedRecord FixedRecords[] = {
    {&VGameDifficulty,
     "Game difficulty",
     {{"0", "", eLabelDifficulty},
      {"1", "", eLabelDifficulty},
      {"2", "", eLabelDifficulty},
      {"3", "", eLabelDifficulty}}},
    {&VTexQuality,
     "Texture quality",
     {{"3", "UI_option_video_textures_low", eLabelKey},
      {"2", "UI_option_video_textures_normal", eLabelKey},
      {"1", "UI_option_video_textures_high", eLabelKey},
      {"0", "UI_option_video_textures_ultra", eLabelKey}}},
    {&VAAQuality,
     "Anti aliasing",
     {{"0", "UI_option_video_aa_none", eLabelKey}, {"1", "UI_option_video_aa_mlaa", eLabelKey}}},
    {&VShadowsQuality,
     "Shadows quality",
     {{"0", "UI_option_video_shadows_low", eLabelKey},
      {"1", "UI_option_video_shadows_medium", eLabelKey},
      {"2", "UI_option_video_shadows_high", eLabelKey}}},
    {&VPPQuality,
     "Post process quality",
     {{"0", "UI_option_video_pp_low", eLabelKey},
      {"1", "UI_option_video_pp_medium", eLabelKey},
      {"2", "UI_option_video_pp_high", eLabelKey}}},
    {&VSSAO,
     "SSAO quality",
     {{"0", "UI_option_video_ssao_disabled", eLabelKey}, {"1", "UI_option_video_ssao_enabled", eLabelKey}}},
    {&VDrawMirror,
     "Mirrors",
     {{"0", "UI_option_video_mirrors_disabled", eLabelKey}, {"1", "UI_option_video_mirrors_enabled", eLabelKey}}},
    {&VParticleQuality,
     "Particle quality",
     {{"0", "UI_option_video_particles_low", eLabelKey},
      {"1", "UI_option_video_particles_medium", eLabelKey},
      {"2", "UI_option_video_particles_high", eLabelKey},
      {"3", "UI_option_video_particles_ultra", eLabelKey}}},
    {&VAnisotropy,
     "Anisotropy",
     {{"0", "UI_option_video_anizotropy_off", eLabelKey},
      {"1", "2x", eLabelText},
      {"2", "4x", eLabelText},
      {"3", "8x", eLabelText},
      {"4", "16x", eLabelText}}},
    {&VPadLayoutButtons, "Pad buttons layout", {PadLayout[0], PadLayout[1]}},
    {&VPadLayoutTriggers, "Pad buttons layout", {PadLayout[0], PadLayout[1]}},
    {&VPadLayoutSticks, "Pad sticks layout", {PadLayout[0], PadLayout[1]}},
    {&VPadSwapTriggersAndButtons,
     "Pad triggers layout",
     {{"0", "UI_option_controls_triggers_layout_default", eLabelKey},
      {"1", "UI_option_controls_triggers_layout_reversed", eLabelKey}}},
    {&VRemainsQuality,
     "Remains quality",
     {{"0", "UI_option_video_remains_low", eLabelKey},
      {"1", "UI_option_video_remains_medium", eLabelKey},
      {"2", "UI_option_video_remains_high", eLabelKey},
      {"3", "UI_option_video_remains_ultra", eLabelKey}}},
    {&VFoliageQuality,
     "Foliage quality",
     {{"0", "UI_option_video_foliage_disabled", eLabelKey},
      {"1", "UI_option_video_foliage_low", eLabelKey},
      {"2", "UI_option_video_foliage_high", eLabelKey},
      {"3", "UI_option_video_foliage_ultra", eLabelKey}}},
    {&VPhysicsQuality,
     "Physics quality",
     {{"0", "UI_option_video_physics_default", eLabelKey}, {"1", "UI_option_video_physics_ultra", eLabelKey}}},
    {&VKatanaUseMouseDirection,
     "",
     {{"7", "UI_option_game_katana_0", eLabelKey},
      {"10", "UI_option_game_katana_1", eLabelKey},
      {"11", "UI_option_game_katana_2", eLabelKey}}},
    {&VHudExpBonusMessages,
     "Bonus exp info",
     {{"2", "UI_option_hud_bonus_exp_messages_floating", eLabelKey},
      {"1", "UI_option_hud_bonus_exp_messages_hud", eLabelKey},
      {"0", "UI_option_hud_bonus_exp_messages_disabled", eLabelKey}}},
};

// The skins after the default, labelled by their identifier with "w1_"
// replaced by "UI_option_".
const char* const SwordSkins[] = {"w1_sword_energetic",        "w1_sword_vx_classic",   "w1_sword_neon_harbor",
                                  "w1_sword_dv9_sledgehammer", "w1_sword_brass_parade", "w1_sword_iceaxe",
                                  "w1_sword_excalibat"};

// Looks the text up at the moment of the call, so it has to run after the database of the wanted
// language has been read; a label made earlier would stay in the previous language.
UniString Label(const SChoiceRow& row)
{
    switch (row.kind)
    {
        case eLabelKey: return GLocStringTable.GetString(String(row.label));
        case eLabelText: return UniString::FromString(row.label);
        case eLabelDifficulty: return CGameMenuManager::DifficultyName(std::atoi(row.value));
    }
    // Reached only by a kind outside the enum; it gives every path a return value.
    return UniString();
}

// Replaces the variable's whole record in one call. Choices are passed by position: VAAQuality has
// two rows, so choices[0] and choices[1] are filled, and choices[2] to choices[5] go in as
// default-constructed pairs.
void RebuildFixedRecord(const SFixedRecord& record)
{
    Choice choices[6];
    for (int i = 0; i < 6; ++i)
    {
        // A null value marks the unused slot, not an empty label: the difficulty rows have the
        // label "" and must still get through.
        if (record.choices[i].value)
            choices[i] = {UniString::FromString(record.choices[i].value), Label(record.choices[i])};
    }
    record.variable->SetInformation(CVar::CVarInformation(UniString::FromString(record.description), choices[0],
                                                          choices[1], choices[2], choices[3], choices[4], choices[5]));
}

// The variable's record without its choices, as a choice list.
CVar::CVarInformation EmptyChoiceRecord(const CVar& variable)
{
    // Works on a copy; the variable itself changes only when the caller hands the finished record
    // to SetInformation.
    CVar::CVarInformation record = variable.GetInformation();
    // Without this, each refresh would append the full list again behind the labels of the
    // previous language.
    record.m_choices.Clear();
    record.m_type = CVar::eTypeChoice;
    return record;
}

// The value is stored as given, while the label is resolved now from its key, so the loaded
// database decides the label's language.
void AddChoice(CVar::CVarInformation& record, const String& value, const String& labelKey)
{
    record.m_choices.PushBack({UniString::FromString(value), GLocStringTable.GetString(labelKey)});
}

// English comes first whatever the order of the list, and is offered even when the list is empty.
// The languages DE, EN, FR give the choices EN, DE, FR.
void RebuildLanguageRecord(const TDynArray<String>& languages)
{
    CVar::CVarInformation record = EmptyChoiceRecord(VLanguage);
    const String english("EN");
    AddChoice(record, english, String("UI_language_en"));
    for (const String& code : languages)
    {
        // Already added above; a second entry would show English twice.
        if (code == english)
            continue;
        // Only the label key is in lower case. The code "PL" looks up "UI_language_pl" but keeps
        // "PL" as its value, because RefreshLanguage builds the names of the database and the
        // configuration from that value.
        std::string lower = code.c_str();
        // The cast to unsigned char is needed because tolower is undefined for negative values
        // other than EOF, and plain char may be signed.
        for (char& c : lower)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        AddChoice(record, code, String("UI_language_") + lower.c_str());
    }
    VLanguage.SetInformation(record);
}

// Needs the database to be loaded, like the other rebuilds, since each label is looked up here.
void RebuildSwordRecord()
{
    CVar::CVarInformation record = EmptyChoiceRecord(VPlayerSword);
    // Added by hand because the rule for the other skins does not fit: it would turn "w1_sword"
    // into "UI_option_sword", not the key used here.
    AddChoice(record, String("w1_sword"), String("UI_option_sword_default"));
    // Skipping three characters drops "w1_", so "w1_sword_iceaxe" looks up
    // "UI_option_sword_iceaxe". A new entry in SwordSkins must start with a prefix of exactly that
    // length.
    for (const char* skin : SwordSkins)
        AddChoice(record, String(skin), String("UI_option_") + (skin + 3));
    VPlayerSword.SetInformation(record);
}

// Both holders of fonts let go of theirs before the preload starts, so nothing loaded for the
// previous language is left when the new fonts come in.
void ReloadFonts()
{
    GFontRender.UnloadFonts();
    GResourceSystem.UnloadFonts();
    GResourceSystem.PreloadFonts(false);
}
} // namespace

// Returns false only when there was nothing to do. It returns true after a refresh, also when the
// wanted database could not be read and English took its place. The records come last because
// their labels are read from the database loaded at the top.
bool CSystem::RefreshLanguage(bool force)
{
    if (!force && VLanguage.GetValue() == m_appliedLanguage)
        return false;

    const String database = String("Database_") + VLanguage.GetValue();
    if (!GLocStringTable.ReadFile(database))
    {
        GLogSystem.PrintF(nullptr, LOG_ERROR, "Cannot read loc database: %s\n", database.c_str());
        // The variable itself is switched, not just the file name, so that all the steps below,
        // from the configuration's name to the applied language, work with "EN" as well.
        VLanguage.ForceSet("EN");
        GLocStringTable.ReadFile(String("Database_EN"));
    }
    // The format puts no separator after the directory, so the directory string has to bring its
    // own. For the language FR the file name is "config_FR.cfg".
    GCommands.ExecuteFile(
        String::PrintfToString("%sconfig_%s.cfg", StringUniFilesDirectory.c_str(), VLanguage.GetValue().c_str()));
    // An unforced call gets this far only when the language differs from the applied one. A forced
    // call leaves the loaded fonts alone.
    if (!force)
        ReloadFonts();
    GEventManager.DelayEventByTicks(0, GEventViewportResized, nullptr, &GGameMenuManager);
    GEventManager.DelayEventByTicks(0, GEventViewportResized, nullptr, &GUIFormsManager);
    // Taken after the fallback: if "XX" had no database, "EN" is remembered, and the next unforced
    // call returns at once instead of trying "XX" again.
    if (m_appliedLanguage != VLanguage.GetValue())
        m_appliedLanguage = VLanguage.GetValue();

    for (const SFixedRecord& record : FixedRecords)
        RebuildFixedRecord(record);
    RebuildLanguageRecord(m_languages);
    RebuildSwordRecord();
    return true;
}

// Only asks; applying the answer is left to the caller. The texts are literals, so the box needs
// no localisation database, and with no parent given it needs no game window either.
bool CSystem::SafeModeChooseEnglish()
{
    // The first number after the flag is the id reported back: Escape answers 0 and Return answers
    // 1.
    const SDL_MessageBoxButtonData buttons[] = {
        {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, 0, "No"},
        {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, 1, "Yes"},
    };
    const SDL_MessageBoxData box = {SDL_MESSAGEBOX_INFORMATION,
                                    nullptr,
                                    "Vexmoor - Safe Mode",
                                    "Do you want to set english language?",
                                    2,
                                    buttons,
                                    nullptr};
    int chosen = 0;
    // SDL returns 0 on success. A box that cannot be shown, or any answer other than the id 1,
    // counts as No.
    return SDL_ShowMessageBox(&box, &chosen) == 0 && chosen == 1;
}
