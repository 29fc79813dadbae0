/*
 * Answers three questions for the localisation by forwarding each to the installed settings, at
 * first a default object that overrides nothing.
 */
#include "core/localisation/LocalisationSettings.h"

#include "core/base/UniString.h"

namespace
{
class CDefaultLocalisationSettings final : public ILocalisationSettings
{
};
CDefaultLocalisationSettings GDefaultLocalisationSettings;
} // namespace

UniString ILocalisationSettings::ForceCondition() const { return UniString(); }

// Initialised at compile time, so globals of other files can ask for settings during their own
// construction.
constinit TInstalledService<ILocalisationSettings> GLocalisationSettings{GDefaultLocalisationSettings};

bool GUIFontAlwaysUpper() { return GLocalisationSettings.Get().FontAlwaysUpper(); }

bool GUsePadOrientedUI() { return GLocalisationSettings.Get().PadOrientedUI(); }

UniString GLocalisationForceCondition() { return GLocalisationSettings.Get().ForceCondition(); }
