#pragma once
// Plugs the texture system into the user-service connection: avatar
// textures are looked up in GTexRes under their "<handle>.profile" names.

void InstallSteamTextures();
