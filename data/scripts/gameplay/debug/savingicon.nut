// "sqrun savingicon": a second after the level starts, makes a quick save
// with the call the console's "quicksave" makes and asks "screenshot hud"
// once the saving icon the request started has faded in; once the save
// has ended and 3.5 s of engine time have passed since the request (the icon
// is up for 3 s), and half a second more for its fade-out, asks a second
// one, and quits half a second later.

// Polled every tenth of a second of game time (which stands still while the
// full pause holds the world).
function WaitForIconEnd(asked, polls)
{
    ::q_World.AddGlobalEvent(0.1, function() : (asked, polls) {
        local elapsed = ::QTimer.GetEngineTime() - asked;
        if (elapsed >= 3.5 && !::QSaveGameSystem.IsOperating())
        {
            // The icon leaves once the save has ended and fades out over 0.2 s
            // of engine time: a slow save ends after the 3 s, so the picture
            // waits half a second more.
            ::q_World.AddGlobalEvent(0.5, function() : (asked) {
                ::Console.Execute("screenshot hud");
                print(format("savingicon: second screenshot asked %.3f\n", ::QTimer.GetEngineTime() - asked));
                ::q_World.AddGlobalEvent(0.5, function() {
                    ::Console.Execute("quit");
                });
            });
        }
        else if (polls > 600)
        {
            print("savingicon: the save did not end\n");
            ::Console.Execute("quit");
        }
        else
            WaitForIconEnd(asked, polls + 1);
    });
}

// Once the icon has faded in (0.2 s of engine time): polled each frame, by
// engine time, since the game time stands while the full pause holds and a
// slow frame may hold much of it.
function AskFirstScreenshot(asked)
{
    ::q_World.AddGlobalEvent(0.01, function() : (asked) {
        local elapsed = ::QTimer.GetEngineTime() - asked;
        if (elapsed < 0.3)
        {
            AskFirstScreenshot(asked);
            return;
        }
        ::Console.Execute("screenshot hud");
        print(format("savingicon: first screenshot asked %.3f %s\n", elapsed,
                     ::QSaveGameSystem.IsOperating() ? "saving" : "saved"));
    });
}

::q_World.AddGlobalEvent(1.0, function() {
    local asked = ::QTimer.GetEngineTime();
    print("savingicon: asked " + (::q_World.TrySaveGame("checkpoint_manual", true, false) ? "yes" : "no") + "\n");
    AskFirstScreenshot(asked);
    WaitForIconEnd(asked, 0);
});
