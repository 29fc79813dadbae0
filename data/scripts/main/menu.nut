// The menu stack the engine's menu manager keeps in script. Menus show and
// hide without animations: each request is answered at once through QMenu.
// Every push and pop is printed ("menu push main 0", "menu pop options").

class CMenuStack
{
    m_stack = null;
    m_hidden = true;
    m_playing = false;
    m_introStarted = false;

    constructor() { m_stack = []; }

    function HasMenuApi() { return "QMenu" in ::getroottable(); }

    function Init() { Clear(false, false); }
    function InitReady() { return true; }
    function StartInitAnimation() { m_introStarted = true; }

    function Push(id, param)
    {
        print(format("menu push %s %d\n", id, param));
        m_stack.append(id);
        if (HasMenuApi())
            ::QMenu.Start(id, param);
        return true;
    }
    function Pop()
    {
        if (m_stack.len() > 0)
            print(format("menu pop %s\n", m_stack.pop()));
        if (m_stack.len() > 0 && HasMenuApi())
            ::QMenu.Start(Top(), 0);
    }
    function Top() { return m_stack.len() > 0 ? m_stack.top() : ""; }
    function Bottom() { return m_stack.len() > 0 ? m_stack[0] : ""; }
    function Size() { return m_stack.len(); }
    function Clear(a, flag)
    {
        m_stack.clear();
        m_hidden = true;
    }

    function IsPlaying() { return m_playing; }
    function SetPlaying(playing) { m_playing = playing; }
    function IsAnimHidden() { return m_hidden; }
    function ClearQueuedEvents() {}
    function StartHideAnim(flag)
    {
        m_hidden = true;
        if (HasMenuApi())
            ::QMenu.HideAnimReady();
    }
    function StartShowAnim(id, flag)
    {
        m_hidden = false;
        if (HasMenuApi())
            ::QMenu.ShowAnimReady();
    }
    function Tick() {}
}
