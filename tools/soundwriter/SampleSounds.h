#pragma once
// The sample data's event projects: "global" (the categories the engine
// names, the group "category_ducking" with its category rules and the
// paused-game and movie ducking events, the sample level's sounds in
// "sample", the level's four-channel cutscene opening among them, and the
// player's jump and landing in "player"), "gui" (the
// console's sounds, the briefings' chimes, the level results' clicks and the
// menu skin's sounds), "music" (the credits music "music/menu/credits" and
// the menus' theme "music/menu/theme") and "VO" (the voice-overs of
// localised texts and of the mission log).

#include <string>

namespace SoundWriter
{
// Writes global.fev, gui.fev, music.fev and vo.fev with their sounds into folder
// (the data's "sound" folder); false when a file cannot be written.
bool WriteSampleSounds(const std::string& folder);
} // namespace SoundWriter
