/*
 * Swaps global state for the length of a test: the save-system host, the frame delta and the
 * localized texts. SetUp runs the base fixture's setup first and TearDown runs the base's teardown
 * last, so the steps here work inside a live base fixture. A test may call SetOptionTexts again to
 * change texts, then use Dialog to find a window by text key and m_host to read the restart count.
 */
#pragma once
// The menu windows' fixture with the options pages' texts ("<key>" in
// angle brackets for every key, so a test reads which text a dialog shows)
// and a sound-system host that counts the sound engine's rebuilds. The
// engine's frame delta is put back after the test.

#include "engine/menus/GameMenuOptionsBase.h"
#include "engine/save/SaveSystemHost.h"
#include "engine/ui/UIDialogQuestion.h"
#include "tests/engine/menus/GameMenuWindowsFixture.h"

#include <map>
#include <string>
#include <utility>
#include <vector>

class CCountingSoundHost : public CSaveSystemHostNone
{
public:
    void RestartSound() override { ++m_restarts; }
    // Starts at zero with each fixture object, because the host is a member of the fixture.
    int m_restarts = 0;
};

class GameMenuOptionsTest : public GameMenuWindowsTest
{
protected:
    void SetUp() override
    {
        GameMenuWindowsTest::SetUp();
        m_engineDelta = GSystem.m_engineDelta;
        // The notice is reached through a static call, not through this object, so it is released
        // both here and in TearDown to keep one test's notice from reaching the next.
        CGameMenuOptionsBase::ReleaseNoPadNotice();
        SetOptionTexts({});
        // Install hands back the host it replaces; its address is kept so TearDown can reinstall
        // it.
        m_previousHost = &GSaveSystemHost.Install(m_host);
    }
    void TearDown() override
    {
        // m_host dies with the fixture, so the global must stop referring to it before then.
        GSaveSystemHost.Install(*m_previousHost);
        CloseAllWindows();
        CGameMenuOptionsBase::ReleaseNoPadNotice();
        GSystem.m_engineDelta = m_engineDelta;
        GameMenuWindowsTest::TearDown();
    }

    // The options texts, then the extra ones (which may replace them).
    void SetOptionTexts(const std::vector<std::pair<const char*, const wchar_t*>>& extra)
    {
        static const char* const keys[] = {"UI_label_ok",
                                           "UI_label_undo",
                                           "UI_label_apply",
                                           "UI_label_default",
                                           "UI_label_cancel",
                                           "UI_label_no_pad",
                                           "UI_question_keep_changes",
                                           "UI_info_changes_error",
                                           "UI_info_restore_changes_error",
                                           "UI_info_changes_requires_restart",
                                           "UI_info_changing",
                                           "UI_option_quality_custom",
                                           "UI_menu_options",
                                           "UI_menu_options_game",
                                           "UI_menu_options_video",
                                           "UI_menu_options_audio",
                                           "UI_menu_options_controls",
                                           "UI_menu_back",
                                           "UI_menu_label_options_audio",
                                           "sound_speakermode",
                                           "sound_speakermode_unknown"};
        // Drops extras from an earlier call, so each call starts again from the defaults.
        m_texts.clear();
        // Widens the key character by character, which suits these ASCII names: "UI_label_ok"
        // becomes "<UI_label_ok>".
        for (const char* key : keys)
            m_texts[key] = L"<" + std::wstring(key, key + std::char_traits<char>::length(key)) + L">";
        // Keeps a %d placeholder for a number: formatted with 15, it reads "<keep 15>".
        m_texts["UI_question_keep_changes_time"] = L"<keep %d>";
        // Assignment by key lets an extra override a default; if extra repeats a key, the last
        // entry wins.
        for (const auto& text : extra)
            m_texts[text.first] = text.second;
        // These pointers borrow from the strings in m_texts, a member, so they stay valid after
        // this function returns, until the next call clears the map.
        std::vector<std::pair<const char*, const wchar_t*>> texts;
        for (const auto& text : m_texts)
            texts.push_back({text.first.c_str(), text.second.c_str()});
        SetTexts(texts);
    }

    // The open question or notice whose message is the text of key.
    static CUIDialogQuestion* Dialog(const char* key)
    {
        // The key goes through the current string table, so the match follows the latest texts. If
        // two keys share a text, the first open match is returned; with no match the result is
        // null.
        const UniString text = GLocStringTable.GetString(String(key));
        for (CUIDialogQuestion* question : Open<CUIDialogQuestion>())
        {
            if (question->m_message == text)
                return question;
        }
        return nullptr;
    }

    CCountingSoundHost m_host;
    ISaveSystemHost* m_previousHost = nullptr;
    float m_engineDelta = 0.0f;
    std::map<std::string, std::wstring> m_texts;
};
