// Game runs: what a player hears, recorded through the disk driver.
#include "tests/engine/shell/VexmoorRunFixture.h"

// A new user's first sound: under SDL's "disk" driver, "sqrun soundtone"
// starts the sample project's looping 3D tone left of the player through
// CSoundEngine.PlayAndForget, stops every sound two seconds later and quits.
// The file holds the tone, louder on the left, and ends in silence; the
// engine ticked on every frame between the start and the quit.
TEST_F(VexmoorRun, APlayAndForgetToneLeftOfThePlayerIsHeardOnTheLeftUntilEverySoundStops)
{
    const std::string output = Path("audio.raw");
    // A millisecond between buffers keeps the driver well ahead of real time
    // (about 4 MB a second) without filling the disk as fast as it can write.
    m_audio = "SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE='" + output + "' SDL_DISKAUDIODELAY=1";
    WriteText("tone.cfg", "map levels/sample\nsqrun soundtone\n");
    ASSERT_EQ(Wait(StartGame("run.out", true, "tone.cfg"), "run.out"), 0) << ReadFile(Path("run.out"));
    const std::string log = Log();
    ExpectInOrder(log, {"Sound: loaded data/sound/global.fev", "soundtone: started the tone",
                        "soundtone: stopped every sound", "soundtone: quitting", "Sound: released after"});
    const int started = FrameOf(log, "soundtone: started the tone");
    const int quitting = FrameOf(log, "soundtone: quitting");
    unsigned ticks = 0;
    ASSERT_EQ(std::sscanf(log.c_str() + log.find("Sound: released after") + 21, " %u", &ticks), 1) << log;
    EXPECT_GE(static_cast<int>(ticks), quitting - started) << log;

    // 16-bit stereo frames: the loud ones, their energy per side, and the
    // silence after the last.
    std::ifstream in(output, std::ios::binary);
    ASSERT_TRUE(in) << output;
    constexpr int Loud = 200;
    double left = 0.0;
    double right = 0.0;
    long frames = 0;
    long loud = 0;
    long lastLoud = -1;
    int16_t frame[2];
    while (in.read(reinterpret_cast<char*>(frame), sizeof(frame)))
    {
        if (std::abs(frame[0]) > Loud || std::abs(frame[1]) > Loud)
        {
            left += double(frame[0]) * frame[0];
            right += double(frame[1]) * frame[1];
            ++loud;
            lastLoud = frames;
        }
        ++frames;
    }
    in.close();
    std::filesystem::remove(output);
    ASSERT_GT(loud, 48000 / 10) << "the tone is in the file";
    EXPECT_GT(left, 2.0 * right) << "louder on the left: " << left << " against " << right;
    EXPECT_GT(frames - lastLoud, 48000 / 10) << "silence after the stop";
}

// "sqrun audiosync" lets the sample project's three-second tone drive the
// frame clock and logs, each frame it plays, the game time since the start
// against the tone's position read by its id. Beyond half a second of drift
// the timer runs the game at half or twice the wall clock's pace, so at any
// frame rate the game stays within a second of the sound (that half second,
// and as much again for a sound device that falls behind the wall clock on a
// loaded machine), widened by what a frame can carry past: a game step and a
// position step, each twice, since the stored position is a frame old and the
// script's start may be a frame off the timer's. Once the tone has ended the
// timer leaves audio sync by itself, so stopping it finds nothing to stop,
// and the normal clock caps the game steps again.
TEST_F(VexmoorRun, AToneDrivesTheFrameClockUntilItEndsThenTheNormalClockReturns)
{
    WriteText("audiosync.cfg", "map levels/sample\nsqrun audiosync\n");
    ASSERT_EQ(Wait(StartGame("run.out", true, "audiosync.cfg"), "run.out"), 0) << ReadFile(Path("run.out"));
    const std::string log = Log();
    ExpectInOrder(log, {"level sample: state full, player 1", "audiosync: following true, tone ", " playing true",
                        "audiosync: game ", "audiosync: tone ended at game ", "audiosync: stop after the end false",
                        "audiosync: normal clock game ", "audiosync: quitting", "LogSystem closed"});
    EXPECT_EQ(log.find("Problem running squirrel call"), std::string::npos) << log;

    struct SReading
    {
        float game;
        float position;
    };
    std::vector<SReading> playing;
    std::vector<float> afterwards;
    std::istringstream lines(log);
    for (std::string line; std::getline(lines, line);)
    {
        SReading reading{};
        float game = 0.0f;
        if (const size_t at = line.find("audiosync: game "); at != std::string::npos)
        {
            ASSERT_EQ(
                std::sscanf(line.c_str() + at, "audiosync: game %f position %f", &reading.game, &reading.position), 2)
                << line;
            playing.push_back(reading);
        }
        else if (const size_t after = line.find("audiosync: normal clock game "); after != std::string::npos)
        {
            ASSERT_EQ(std::sscanf(line.c_str() + after, "audiosync: normal clock game %f", &game), 1) << line;
            afterwards.push_back(game);
        }
    }
    ASSERT_FALSE(playing.empty()) << log;
    ASSERT_GE(afterwards.size(), 2u) << log;

    constexpr float ToneLength = 3.0f;
    constexpr float Rounding = 0.0002f; // the log's four decimals, twice
    float gameStep = 0.0f;
    float positionStep = 0.0f;
    SReading previous{}; // the start
    for (size_t i = 0; i < playing.size(); ++i)
    {
        EXPECT_LE(playing[i].position, ToneLength + Rounding);
        EXPECT_GE(playing[i].game, previous.game) << "reading " << i;
        EXPECT_GE(playing[i].position, previous.position) << "reading " << i;
        gameStep = std::max(gameStep, playing[i].game - previous.game);
        positionStep = std::max(positionStep, playing[i].position - previous.position);
        previous = playing[i];
    }
    EXPECT_GT(previous.position, 0.0f) << "heard\n" << log;
    const float bound = 1.0f + 2.0f * (gameStep + positionStep) + Rounding;
    float drift = 0.0f;
    for (const SReading& reading : playing)
        drift = std::max(drift, std::abs(reading.game - reading.position));
    EXPECT_LE(drift, bound) << log;

    // The normal clock caps a frame's game step; audio sync does not.
    for (size_t i = 1; i < afterwards.size(); ++i)
    {
        EXPECT_GT(afterwards[i], afterwards[i - 1]);
        EXPECT_LE(afterwards[i] - afterwards[i - 1], 0.0667f + Rounding) << "step " << i;
    }
}

// A new player's start, heard: the intro video's tone comes first and
// carries the mix (the prompt, and with it the menus' music, can come while
// it plays; the start key waits for its 1.5 s); the start prompt and the
// main menu carry the menus' music, above -30 dBFS in every half second; Down and Return on the main menu's first button open
// the new game menu with the button's chime (its upper tone, which the
// music never plays) at the moment of the press, not before.
TEST_F(VexmoorRun, TheIntroTheMenusMusicAndAMenuPressAreHeard)
{
    if (std::system("command -v xdotool > /dev/null 2>&1") != 0)
        GTEST_SKIP() << "xdotool is not installed (tools/setup.sh installs it)";
    const std::string heard = Path("heard.raw");
    m_audio = PacedDiskAudio + "'" + heard + "'";
    m_switches = "-set:d_screenshot_start_prompt=1";
    // Until the file has grown to bytes (false when it stops short).
    const auto recordedUpTo = [&heard](uintmax_t bytes)
    {
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (RecordedBytes(heard) < bytes && std::chrono::steady_clock::now() < limit)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        return RecordedBytes(heard) >= bytes;
    };
    // Nothing to run after the start: the keys lead.
    WriteText("keys.cfg", "\n");
    const pid_t game = StartGame("run.out", true, "keys.cfg");
    ASSERT_TRUE(WaitForLog(game, "CSystem: start prompt photographed")) << Log();
    const uintmax_t prompt = RecordedBytes(heard);
    const std::string window = GameWindow(game);
    ASSERT_FALSE(window.empty());
    // The start key stops the intro: it waits for the intro's whole length.
    ASSERT_TRUE(recordedUpTo(2 * 4 * SoundMeasures::Rate)) << Log();
    const uintmax_t start = RecordedBytes(heard);
    Xdo("mousemove 0 0");
    Keys(window, "x");
    ASSERT_TRUE(WaitForLog(game, "menu push main 0")) << Log();
    // The main menu as built; then its first button pressed.
    ASSERT_TRUE(recordedUpTo(RecordedBytes(heard) + 4 * SoundMeasures::Rate)) << Log();
    // The first arrow key takes the menus to the keyboard, on New game.
    const uintmax_t press = RecordedBytes(heard);
    Keys(window, "Down Return");
    ASSERT_TRUE(WaitForLog(game, "menu push new_game 0")) << Log();
    ASSERT_TRUE(recordedUpTo(RecordedBytes(heard) + 4 * SoundMeasures::Rate / 2));
    const uintmax_t after = RecordedBytes(heard);
    Keys(window, "ctrl+grave");
    Xdo("type quit");
    Keys(window, "Return");
    EXPECT_EQ(Wait(game, "run.out"), 0) << ReadFile(Path("run.out"));

    const std::vector<float> intro = RecordedBetween(heard, 0, start);
    EXPECT_GE(LongestTone(intro, 440.0, 0.5), 5) << "the intro's tone over the mix for half a second";
    const std::vector<float> menus = RecordedBetween(heard, prompt, press);
    const float seconds = float(menus.size() / 2) / SoundMeasures::Rate;
    ASSERT_GT(seconds, 1.0f);
    for (float at = 0.5f; at + 0.5f <= seconds; at += 0.5f)
        EXPECT_GT(SoundMeasures::Decibels(SoundMeasures::PeakBetween(menus, at, at + 0.5f)), -30.0f) << at;
    // The chime's 990 Hz against the music's last second before the press.
    const std::vector<float> before = RecordedBetween(heard, press - 4 * SoundMeasures::Rate, press);
    const std::vector<float> chime = RecordedBetween(heard, press, after);
    EXPECT_EQ(LongestTone(before, 990.0, 0.1), 0);
    EXPECT_GE(LongestTone(chime, 990.0, 0.1), 1) << "the press's chime";
    std::filesystem::remove(heard);
}

// The sample level as the player hears it ("sqrun soundwalk", the listener
// at the player's eyes): standing still brings no footstep; walking brings
// one each 1.6 m walked, as loud as a step under the listener is; the
// fountain's sparks, the flame jet and the lightning are louder near them
// than far from all of them; inside the level's audio volume its ambience
// is in both channels alike.
TEST_F(VexmoorRun, FootstepsTheLevelsEffectsAndItsAmbienceAreHeardWhereTheyAre)
{
    const std::string heard = Path("heard.raw");
    m_audio = PacedDiskAudio + "'" + heard + "'";
    WriteText("walk.cfg", "map levels/sample\nsqrun soundwalk\n");
    const pid_t game = StartGame("run.out", true, "walk.cfg");
    const char* const phases[] = {"soundwalk: standing",
                                  "soundwalk: walking",
                                  "soundwalk: stopped",
                                  "soundwalk: jumping",
                                  "soundwalk: listening near the sparks",
                                  "soundwalk: listening near the flame jet",
                                  "soundwalk: listening near the lightning",
                                  "soundwalk: listening far from the effects",
                                  "soundwalk: listening inside the audio volume",
                                  "soundwalk: quitting"};
    const std::vector<uintmax_t> marks = RecordedAtPhases(heard, {std::begin(phases), std::end(phases)},
                                                          [&](const char* phase) { return WaitForLog(game, phase); });
    ASSERT_EQ(marks.size(), std::size(phases)) << Log();
    EXPECT_EQ(Wait(game, "run.out"), 0) << ReadFile(Path("run.out"));
    const std::string log = Log();
    // A phase's mix, less its first half second (a change is heard a block
    // of the mixer after it is made).
    const auto phase = [&](size_t index)
    {
        const uintmax_t skip = SoundMeasures::Rate * 4 / 2;
        return RecordedBetween(heard, marks[index] + skip, marks[index + 1]);
    };
    float walking[4] = {}, stopped[4] = {};
    ASSERT_TRUE(LoggedPosition(log, "soundwalk", "walking", walking)) << log;
    ASSERT_TRUE(LoggedPosition(log, "soundwalk", "stopped", stopped)) << log;
    const float walked = std::hypot(stopped[0] - walking[0], stopped[1] - walking[1]);
    ASSERT_GT(walked, 3.2f) << log;

    const std::vector<float> walk = RecordedBetween(heard, marks[1], marks[2]);
    EXPECT_GT(SoundMeasures::Decibels(SoundMeasures::PeakBetween(walk, 0.0f, 1e6f)), -24.0f)
        << "a step under the listener";
    // Half a step's loudness: the level's own sounds where the player
    // stands reach half a step's peak, but not half its loudness.
    const std::vector<float> loudness = WindowLoudness(walk);
    ASSERT_FALSE(loudness.empty());
    const float step = *std::max_element(loudness.begin(), loudness.end());
    const int steps = Bursts(walk, 0.5f * step);
    EXPECT_GE(steps, static_cast<int>(walked / 1.6f) - 1) << walked << " m walked";
    EXPECT_LE(steps, static_cast<int>(walked / 1.6f) + 1) << walked << " m walked";
    EXPECT_EQ(Bursts(phase(0), 0.5f * step), 0) << "standing still";

    const float far = ChannelRms(phase(7), 0) + ChannelRms(phase(7), 1);
    for (size_t near : {4u, 5u, 6u})
    {
        const std::vector<float> mix = phase(near);
        EXPECT_GT(ChannelRms(mix, 0) + ChannelRms(mix, 1), 2.0f * far) << phases[near];
    }
    const std::vector<float> inside = phase(8);
    const float left = ChannelRms(inside, 0);
    const float right = ChannelRms(inside, 1);
    EXPECT_GT(SoundMeasures::Decibels(std::min(left, right)), -45.0f);
    EXPECT_LT(std::fabs(SoundMeasures::Decibels(left) - SoundMeasures::Decibels(right)), 6.0f);
    std::filesystem::remove(heard);
}

// The sample player's jump on the sample level, as the player meets it:
// the view leaves the floor in the frames right after the jump key goes
// down (the camera well above its resting height within a quarter of a
// second of game time), rises the whole height the jump's speed gives
// against the player's gravity (4.5 m/s: 0.52 m) and comes back down to
// where it stood. Under SDL's disk driver the jump adds one sound in the
// flight and the landing a second one, each louder than anything the level
// plays at the player's start, where standing still brings none.
TEST_F(VexmoorRun, AJumpLeavesTheFloorAtOnceAndItsJumpAndLandingAreHeard)
{
    const std::string heard = Path("heard.raw");
    m_audio = PacedDiskAudio + "'" + heard + "'";
    WriteText("jump.cfg", "map levels/sample\nsqrun jumpsound\n");
    const pid_t game = StartGame("run.out", true, "jump.cfg");
    const std::vector<uintmax_t> marks = RecordedAtPhases(
        heard, {"jumpsound: standing", "jumpsound: jumping", "jumpsound: landed", "jumpsound: quitting"},
        [&](const char* phase) { return WaitForLog(game, phase); });
    ASSERT_EQ(marks.size(), 4u) << Log();
    EXPECT_EQ(Wait(game, "run.out"), 0) << ReadFile(Path("run.out"));
    const std::string log = Log();
    EXPECT_EQ(log.find("Problem running squirrel call"), std::string::npos) << log;

    size_t from = 0;
    float start = 0.0f, pressed = 0.0f;
    ASSERT_TRUE(ReadJumpLine(log, "jumping", from, start, pressed)) << log;
    float highest = start, soonest = start, camera = 0.0f, time = 0.0f;
    while (ReadJumpLine(log, "flight", from, camera, time))
    {
        highest = std::max(highest, camera);
        if (time <= pressed + 0.25f)
            soonest = std::max(soonest, camera);
    }
    EXPECT_GT(soonest, start + 0.3f) << "off the floor at once\n" << log;
    EXPECT_GT(highest, start + 0.45f) << "the jump's whole height\n" << log;
    from = 0;
    ASSERT_TRUE(ReadJumpLine(log, "landed", from, camera, time)) << log;
    EXPECT_NEAR(camera, start, 0.05f) << "back down";

    // Standing still, less the level's first half second of sound.
    const std::vector<float> standing = RecordedBetween(heard, marks[0] + SoundMeasures::Rate * 4 / 2, marks[1]);
    // From half a second before the jumping line is noticed (a late notice
    // must not cut off the jump's sound; standing still is silent) to the end.
    const uintmax_t before = SoundMeasures::Rate * 4 / 2;
    const std::vector<float> jump = RecordedBetween(heard, marks[1] > before ? marks[1] - before : 0, marks[3]);
    ASSERT_FALSE(standing.empty());
    const float loudest = SoundMeasures::PeakBetween(jump, 0.0f, 1e6f);
    EXPECT_GT(SoundMeasures::Decibels(loudest), -24.0f);
    EXPECT_GT(loudest, 2.0f * SoundMeasures::PeakBetween(standing, 0.0f, 1e6f)) << "louder than the level";
    // Bursts at half the loudest 10 ms window: the level's crackles peak high
    // in single samples but carry far less.
    const std::vector<float> loudness = WindowLoudness(jump);
    ASSERT_FALSE(loudness.empty());
    const float level = 0.5f * *std::max_element(loudness.begin(), loudness.end());
    EXPECT_EQ(Bursts(standing, level), 0) << "standing still";
    // The jump's sound, then the landing's a flight later: the two are told
    // apart by the time between them, not by the log's marks, which are
    // noticed late under load.
    const std::vector<float> starts = BurstStarts(jump, level);
    ASSERT_EQ(starts.size(), 2u) << "the jump's sound and the landing's";
    EXPECT_GT(starts[1] - starts[0], 0.5f) << "the landing's after the flight";
    std::filesystem::remove(heard);
}

// A new game's opening, heard: once the key prompt is answered the level
// plays its four-channel cutscene sound, whose front pair (the scene's
// 587 Hz) plays at its own level and whose rear pair (the music's 392 Hz)
// at the music volume, both on the front speakers, each channel on its own
// side. "sqrun opening", half a second into play, keeps the music volume
// full for a second and a half, then sets it to a quarter: the music's part
// falls to a quarter of the scene's, which stays as it was.
TEST_F(VexmoorRun, ANewGamesOpeningPlaysItsMusicPartAtTheMusicVolume)
{
    if (std::system("command -v xdotool > /dev/null 2>&1") != 0)
        GTEST_SKIP() << "xdotool is not installed (tools/setup.sh installs it)";
    const std::string heard = Path("heard.raw");
    m_audio = PacedDiskAudio + "'" + heard + "'";
    WriteText("opening.cfg", "sqrun menus unphotographed \"start_level 1 1\" \"sqrun opening\"\n");
    const pid_t game = StartGame("run.out", true, "opening.cfg");
    ASSERT_TRUE(WaitForLog(game, "playthrough: prompt")) << Log();
    const std::string window = GameWindow(game);
    ASSERT_FALSE(window.empty());
    Keys(window, "space");
    const std::vector<uintmax_t> marks =
        RecordedAtPhases(heard, {"opening: full music", "opening: quarter music", "opening: quitting"},
                         [&](const char* phase) { return WaitForLog(game, phase); });
    ASSERT_EQ(marks.size(), 3u) << Log();
    EXPECT_EQ(Wait(game, "run.out"), 0) << ReadFile(Path("run.out"));
    const std::string log = Log();
    ExpectInOrder(log, {"playthrough: prompt", "level opening: playing global/sample/opening", "opening: full music",
                        "opening: quarter music"});

    // Each phase less its first half second (a change is heard a block of
    // the mixer after it is made, and a mark is noticed late under load).
    const auto phase = [&](size_t index)
    {
        const uintmax_t skip = SoundMeasures::Rate * 4 / 2;
        return RecordedBetween(heard, marks[index] + skip, marks[index + 1]);
    };
    // A tone's amplitude in one channel over the whole phase.
    const auto level = [](const std::vector<float>& mix, int channel, double hertz)
    { return SoundMeasures::ToneLevel(mix, channel, hertz, 0, mix.size() / 2); };
    constexpr double Scene = 587.3;
    constexpr double Music = 392.0;
    const std::vector<float> full = phase(0);
    std::vector<float> quarter = phase(1);
    ASSERT_GT(full.size(), size_t(SoundMeasures::Rate)) << "a second of the full music's phase";
    // The opening lasts twelve seconds of sound, the phases run on the game's
    // time, which a loaded machine slows: the quarter phase is heard while
    // the scene's part still sounds, up to the first tenth of a second it
    // has fallen below half its full level in.
    const double sceneFull = level(full, 0, Scene);
    constexpr size_t Tenth = SoundMeasures::Rate / 10;
    for (size_t at = 0; at + Tenth <= quarter.size() / 2; at += Tenth)
        if (SoundMeasures::ToneLevel(quarter, 0, Scene, at, at + Tenth) < 0.5 * sceneFull)
        {
            quarter.resize(at * 2);
            break;
        }
    ASSERT_GT(quarter.size(), size_t(SoundMeasures::Rate)) << "half a second of the quarter music's phase";
    for (int side = 0; side < 2; ++side)
    {
        SCOPED_TRACE(side);
        // Heard well above the level's own sounds, the two parts alike at
        // full music volume.
        EXPECT_GT(SoundMeasures::Decibels(static_cast<float>(level(full, side, Scene))), -30.0f);
        EXPECT_NEAR(level(full, side, Music) / level(full, side, Scene), 1.0, 0.15);
        EXPECT_NEAR(level(quarter, side, Music) / level(quarter, side, Scene), 0.25, 0.05);
        EXPECT_NEAR(level(quarter, side, Scene) / level(full, side, Scene), 1.0, 0.15);
    }
    std::filesystem::remove(heard);
}
