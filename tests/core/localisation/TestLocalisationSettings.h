#pragma once
// The localisation's settings in the core's own tests, where no shell is
// linked: ui_font_always_upper (on by default, as in the game) and
// d_loc_force_condition, set by hand and plugged in before any test runs.

#include "core/base/UniString.h"
#include "core/localisation/LocalisationSettings.h"
#include "tests/core/localisation/LocFiles.h"

#include <string>

inline bool GTestFontAlwaysUpper = true;
inline std::wstring GTestForceCondition;
class CTestLocalisationSettings final : public ILocalisationSettings
{
public:
    bool FontAlwaysUpper() const override { return GTestFontAlwaysUpper; }
    UniString ForceCondition() const override { return UniString(GTestForceCondition.c_str()); }
};
inline CTestLocalisationSettings GTestLocalisationSettings;
inline const bool GTestLocalisationSettingsPlugged = []
{
    GLocalisationSettings.Install(GTestLocalisationSettings);
    return true;
}();

inline void SetFontAlwaysUpper(bool upper) { GTestFontAlwaysUpper = upper; }
inline void SetForceCondition(const wchar_t* condition) { GTestForceCondition = condition; }

// Localisation files with the settings put back to the defaults after each
// test.
class CLocSettingsTest : public CLocFilesTest
{
protected:
    void TearDown() override
    {
        CLocFilesTest::TearDown();
        SetFontAlwaysUpper(true);
        SetForceCondition(L"");
    }
};
