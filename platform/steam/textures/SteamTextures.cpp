#include "platform/steam/textures/SteamTextures.h"

#include "platform/steam/Steam.h"

#include "engine/resource/ResourceManagers.h"

namespace
{
CTextureRes* LookUpTexture(const String& name) { return GTexRes.GetRes(name, 0); }
} // namespace

void InstallSteamTextures() { GSteamTextureLookup.Install(LookUpTexture); }
