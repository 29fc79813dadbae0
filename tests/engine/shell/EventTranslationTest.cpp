// SDL events pushed into SDL's queue on the dummy video driver, fetched
// through the system event ring: the translation of keys, text, mouse buttons
// and the wheel, the ring's overflow rule, double clicks and blocking.
#include "engine/input/Client.h"
#include "engine/shell/run/MainWndProc.h"
#include "tests/engine/shell/ShellTestSupport.h"
#include "tests/squirrel/host/ScriptHostFixture.h"

#include <vector>

namespace
{
// Builds an expected key event: engine key code, 1 for down or 0 for up, then the SDL scancode.
// Mouse buttons and the double click travel as key events too, with scancode 0.
CSystemEvent Key(int code, int pressed, int scancode) { return {ESET_KEY, code, pressed, scancode}; }
CSystemEvent Char(int character) { return {ESET_CHAR, character, 0, 0}; }

// The event starts zeroed, so fields the helper does not set are zero rather than stack garbage.
// SDL_PushEvent copies the event into SDL's queue, which is why a local is enough. Nothing reaches
// the engine until the queue is pumped by Drain or EventLoop.
void PushKey(Uint32 type, SDL_Scancode scancode, SDL_Keycode sym, bool repeat = false)
{
    SDL_Event event{};
    event.type = type;
    event.key.keysym.scancode = scancode;
    event.key.keysym.sym = sym;
    event.key.repeat = repeat ? 1 : 0;
    SDL_PushEvent(&event);
}

void PushButton(Uint32 type, Uint8 button)
{
    SDL_Event event{};
    event.type = type;
    event.button.button = button;
    SDL_PushEvent(&event);
}

// The text goes into a fixed buffer inside the event; SDL_strlcpy cuts longer text and keeps the
// terminator.
void PushText(const char* text)
{
    SDL_Event event{};
    event.type = SDL_TEXTINPUT;
    SDL_strlcpy(event.text.text, text, sizeof(event.text.text));
    SDL_PushEvent(&event);
}

void PushWheel(int x, int y)
{
    SDL_Event event{};
    event.type = SDL_MOUSEWHEEL;
    event.wheel.x = x;
    event.wheel.y = y;
    SDL_PushEvent(&event);
}

// Queues a left press straight into the engine's ring, without SDL. Time and mouse position are
// stored first because a double click is judged by how close two presses are in both.
void LeftPress(float time, float x, float y)
{
    GSystem.m_engineTime.store(time);
    GClient.m_mousePos = Vec2(x, y);
    GSystem.QueueEvent(ESET_KEY, 164, 1, 0);
}
} // namespace

using EventTranslation = CShellSDLTest;

// MapKey needs no window or queue, so this is a plain TEST without the fixture. Letters and digits
// give their ASCII codes (A is 97, the 1 key is 49), other keys the engine's own numbers, and 0
// means the key has no code.
TEST(MapKey, TranslatesScancodesByTheKeyTable)
{
    // Several scancodes may share one code: the right GUI key gives 137 like left control. The
    // left and right shift keys stay apart, as 138 and 139.
    const struct
    {
        SDL_Scancode scancode;
        int code;
    } cases[] = {
        {SDL_SCANCODE_UNKNOWN, 0},   {SDL_SCANCODE_A, 97},         {SDL_SCANCODE_Z, 122},
        {SDL_SCANCODE_1, 49},        {SDL_SCANCODE_0, 48},         {SDL_SCANCODE_RETURN, 13},
        {SDL_SCANCODE_TAB, 9},       {SDL_SCANCODE_NONUSHASH, 92}, {SDL_SCANCODE_SEMICOLON, 59},
        {SDL_SCANCODE_GRAVE, 96},    {SDL_SCANCODE_SLASH, 47},     {SDL_SCANCODE_CAPSLOCK, 129},
        {SDL_SCANCODE_F1, 149},      {SDL_SCANCODE_F12, 160},      {SDL_SCANCODE_PRINTSCREEN, 0},
        {SDL_SCANCODE_PAUSE, 131},   {SDL_SCANCODE_INSERT, 140},   {SDL_SCANCODE_PAGEDOWN, 142},
        {SDL_SCANCODE_UP, 132},      {SDL_SCANCODE_KP_DIVIDE, 0},  {SDL_SCANCODE_KP_MULTIPLY, 42},
        {SDL_SCANCODE_KP_ENTER, 0},  {SDL_SCANCODE_KP_1, 173},     {SDL_SCANCODE_KP_0, 172},
        {SDL_SCANCODE_KP_PERIOD, 0}, {SDL_SCANCODE_LCTRL, 137},    {SDL_SCANCODE_LSHIFT, 138},
        {SDL_SCANCODE_LALT, 136},    {SDL_SCANCODE_RGUI, 137},     {SDL_SCANCODE_RSHIFT, 139},
        {SDL_SCANCODE_AUDIONEXT, 0},
    };
    // The scancode's SDL name is added to a failure, since the codes alone would not tell which
    // row broke.
    for (const auto& c : cases)
        EXPECT_EQ(MapKey(c.scancode), c.code) << SDL_GetScancodeName(c.scancode);
}

// W goes down, repeats and comes up, yet gives two events: the repeat adds nothing. Backspace
// gives a key event and character 8 on the press, then a second character 8, without a key event,
// on the repeat.
TEST_F(EventTranslation, HeldKeyPressesOnceAndOnlyEditingKeysRepeatAsCharacters)
{
    PushKey(SDL_KEYDOWN, SDL_SCANCODE_W, SDLK_w);
    PushKey(SDL_KEYDOWN, SDL_SCANCODE_W, SDLK_w, true);
    PushKey(SDL_KEYUP, SDL_SCANCODE_W, SDLK_w);
    PushKey(SDL_KEYDOWN, SDL_SCANCODE_BACKSPACE, SDLK_BACKSPACE);
    PushKey(SDL_KEYDOWN, SDL_SCANCODE_BACKSPACE, SDLK_BACKSPACE, true);
    PushKey(SDL_KEYDOWN, SDL_SCANCODE_ESCAPE, SDLK_ESCAPE);
    PushKey(SDL_KEYDOWN, SDL_SCANCODE_TAB, SDLK_TAB);
    PushKey(SDL_KEYDOWN, SDL_SCANCODE_RETURN, SDLK_RETURN);
    // Space gives a key event but no character here, unlike escape, tab and return. No text event
    // is pushed for it, so a Char(32) in the result would mean that the key path had made one.
    PushKey(SDL_KEYDOWN, SDL_SCANCODE_SPACE, SDLK_SPACE);
    const std::vector<CSystemEvent> expected = {
        Key(119, 1, SDL_SCANCODE_W),
        Key(119, 0, SDL_SCANCODE_W),
        Key(8, 1, SDL_SCANCODE_BACKSPACE),
        Char(8),
        Char(8),
        Key(27, 1, SDL_SCANCODE_ESCAPE),
        Char(27),
        Key(9, 1, SDL_SCANCODE_TAB),
        Char(9),
        Key(13, 1, SDL_SCANCODE_RETURN),
        Char(13),
        Key(32, 1, SDL_SCANCODE_SPACE),
    };
    EXPECT_EQ(Drain(), expected);
}

// E was never pressed in this test, so its release has no press to match and must not reach the
// ring.
TEST_F(EventTranslation, KeyUpWithoutItsDownIsDropped)
{
    PushKey(SDL_KEYUP, SDL_SCANCODE_E, SDLK_e);
    EXPECT_TRUE(Drain().empty());
}

// Bytes are passed on as signed values: 0xC3 is 195, and 195 - 256 = -61; 0xA9 is 169, and 169 -
// 256 = -87. One accented letter therefore arrives as two character events.
TEST_F(EventTranslation, TextArrivesByteByByteWithHighBytesNegative)
{
    PushText("a\xC3\xA9"); // "a" then U+00E9 in UTF-8
    const std::vector<CSystemEvent> expected = {Char('a'), Char(-61), Char(-87)};
    EXPECT_EQ(Drain(), expected);
}

// The codes do not follow SDL's numbering: buttons 1, 2, 3 and 4 become 164, 167, 166 and 168. Six
// events go in and five come out, as button 5 has no code.
TEST_F(EventTranslation, MouseButtonsHaveFixedCodesAndTheFifthIsIgnored)
{
    PushButton(SDL_MOUSEBUTTONDOWN, 1);
    PushButton(SDL_MOUSEBUTTONUP, 1);
    PushButton(SDL_MOUSEBUTTONDOWN, 2);
    PushButton(SDL_MOUSEBUTTONDOWN, 3);
    PushButton(SDL_MOUSEBUTTONDOWN, 4);
    PushButton(SDL_MOUSEBUTTONDOWN, 5);
    // The left press is far in time from any earlier one: no double click.
    GSystem.m_engineTime.store(100.0f);
    // Pushing merely filled SDL's queue; the translation runs inside Drain, so the engine time
    // stored just above is the one the left press gets.
    const std::vector<CSystemEvent> expected = {Key(164, 1, 0), Key(164, 0, 0), Key(167, 1, 0), Key(166, 1, 0),
                                                Key(168, 1, 0)};
    EXPECT_EQ(Drain(), expected);
}

// The dummy driver never gives a window the mouse focus, so only the refusal
// can be shown here; a wheel over the focused game window needs a display.
TEST_F(EventTranslation, WheelOutsideTheGameWindowIsDropped)
{
    SDL_Window* window = SDL_CreateWindow("wheel", 0, 0, 64, 64, 0);
    ASSERT_NE(window, nullptr) << SDL_GetError();
    PushWheel(0, 1); // no game window
    EXPECT_TRUE(Drain().empty());
    GSystem.m_window = window; // a game window without the mouse focus
    PushWheel(1, -1);
    EXPECT_TRUE(Drain().empty());
    // The engine's pointer is cleared before the window is destroyed, so that it never refers to a
    // dead window. The checks above are EXPECTs, which do not leave the test, so this cleanup is
    // reached even when one fails.
    GSystem.m_window = nullptr;
    SDL_DestroyWindow(window);
}

// Values 0 to EventRingSize are queued, one more than the ring holds. Value 0 is pushed out, so
// slot i of what remains holds i + 1.
TEST_F(EventTranslation, FullRingDropsItsOldestEventWithOneWarning)
{
    CLogRecorder log;
    GLogSystem.TraceLog(&log);
    for (int i = 0; i < CSystem::EventRingSize + 1; ++i)
        GSystem.QueueEvent(ESET_CHAR, i, 0, 0);
    // The recorder is a local, so it has to be detached before it goes out of scope.
    GLogSystem.UnTraceLog(&log);
    EXPECT_EQ(log.Count("System event queue overflow\nevents queued:\n"), 1);
    const std::vector<CSystemEvent> events = Drain();
    // An ASSERT, because the loop below indexes the events by the ring's size.
    ASSERT_EQ(events.size(), static_cast<size_t>(CSystem::EventRingSize));
    for (int i = 0; i < CSystem::EventRingSize; ++i)
        ASSERT_EQ(events[i].value, i + 1);
}

// The presses come at 10.0, 10.3 and 10.4 seconds. With 3 pixels between the first two, the queue
// reads press, press, 165, press. The third is 0.1 seconds and 0 pixels from the second but makes
// no further double click, and this also holds when the second was 6 pixels away and made none.
TEST_F(EventTranslation, DoubleClickFollowsASecondQuickNearPressOnce)
{
    const struct
    {
        const char* name;
        float secondX;
        int doubleClicks;
    } cases[] = {{"3 pixels apart", 3.0f, 1}, {"6 pixels apart", 6.0f, 0}};
    for (const auto& c : cases)
    {
        // Without a reset, the third press of one row could be paired with the first press of the
        // next.
        ResetSystemEvents();
        LeftPress(10.0f, 0.0f, 0.0f);
        LeftPress(10.3f, c.secondX, 0.0f);
        LeftPress(10.4f, c.secondX, 0.0f); // not tested against the second
        int doubleClicks = 0;
        std::vector<CSystemEvent> events = Drain();
        for (size_t i = 0; i < events.size(); ++i)
            if (events[i].value == 165)
            {
                ++doubleClicks;
                EXPECT_EQ(i, 2u) << c.name << ": right behind the second press";
                EXPECT_EQ(events[i], Key(165, 1, 0));
            }
        EXPECT_EQ(doubleClicks, c.doubleClicks) << c.name;
    }
}

// Blocking twice is harmless: the event queued in between is still counted, so written minus read
// stays 1. Unblocking sets the read and written counts equal, which empties the ring, and leaves a
// flag for the next EventLoop.
TEST_F(EventTranslation, UnblockingDropsEverythingGatheredWhileBlocked)
{
    GSystem.BlockEvents(true);
    GSystem.QueueEvent(ESET_KEY, 97, 1, SDL_SCANCODE_A);
    GSystem.BlockEvents(true);
    EXPECT_EQ(GSystem.m_eventsWritten - GSystem.m_eventsRead, 1);
    GSystem.BlockEvents(false);
    EXPECT_TRUE(GSystem.m_discardEvents);
    EXPECT_EQ(GSystem.m_eventsWritten, GSystem.m_eventsRead);

    // The next EventLoop drops what it fetches, also what SDL delivers meanwhile.
    PushKey(SDL_KEYDOWN, SDL_SCANCODE_B, SDLK_b);
    GSystem.EventLoop();
    EXPECT_FALSE(GClient.IsKeyDown('b'));
    EXPECT_FALSE(GSystem.m_discardEvents);
    // The discard lasts for one EventLoop, so the press of C arrives normally.
    PushKey(SDL_KEYDOWN, SDL_SCANCODE_C, SDLK_c);
    GSystem.EventLoop();
    EXPECT_TRUE(GClient.IsKeyDown('c'));
    // No release was pushed for C, and the client is global, so the key is let go by hand for the
    // tests that follow.
    GClient.m_keyStates[int('c')].m_down = false;
}

// The queued A is delivered in the same loop that meets the quit. Pumping ends at the quit, so D
// waits in SDL's queue until the second EventLoop, which still delivers it although m_running is
// already false.
TEST_F(EventTranslation, QuitStopsPumpingButQueuedEventsStillArrive)
{
    GSystem.QueueEvent(ESET_KEY, 97, 1, SDL_SCANCODE_A);
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
    PushKey(SDL_KEYDOWN, SDL_SCANCODE_D, SDLK_d);
    GSystem.EventLoop();
    EXPECT_TRUE(GClient.IsKeyDown('a'));
    EXPECT_FALSE(GClient.IsKeyDown('d')) << "the key behind the quit stays in SDL's queue";
    EXPECT_FALSE(GSystem.m_running);
    GSystem.EventLoop();
    EXPECT_TRUE(GClient.IsKeyDown('d'));
    GClient.m_keyStates[int('a')].m_down = false;
    GClient.m_keyStates[int('d')].m_down = false;
}
