// "sqrun credits_final": shows the final credits as the scripts do after the
// campaign (the menu "credits" with a non-zero value), photographs the band
// with the HUD eight seconds of engine time later ("credits_final: band")
// and quits half a second after that, once the picture is written.

::q_Common.m_creditsFinal <- { since = -1.0, shot = false, done = false };

::q_Common.m_observer <- function(top) {
    local watch = ::q_Common.m_creditsFinal;
    if (top != "credits" || watch.done)
        return;
    local now = ::QTimer.GetEngineTime();
    if (watch.since < 0.0)
    {
        watch.since = now;
        print("credits_final: shown\n");
    }
    ::q_menuManager.m_observedTop = "";
    if (!watch.shot && now - watch.since >= 8.0)
    {
        watch.shot = true;
        print("credits_final: band\n");
        ::Console.Execute("screenshot hud");
    }
    else if (watch.shot && now - watch.since >= 8.5)
    {
        watch.done = true;
        ::Console.Execute("quit");
    }
};
::q_menuManager.Push("credits", 1);
