// Window animations over the Vuriviru manager. The manager does not fade its
// playing trees yet: a playing tree counts as fully faded in; a window's tree
// is drawn at the window's turn in the forms' order, so the draw order switch
// changes nothing; the drawing and timing switches are
// the manager's (a label shows its tree only while the label is in view, and
// windows play on the engine's clock, so a paused game does not hold a
// closing window on screen). An element's alpha and
// rectangle are those its record accumulated. A form's left button and mouse
// moves reach the playing tree of its id.
#include "engine/ui/UIWindowAnimations.h"

#include "engine/ui/UIWindow.h"
#include "engine/vuriviru/VuriviruManager.h"
#include "engine/vuriviru/VuriviruWindow.h"

namespace
{
// The handle an element keeps of the window drawn inside it; it holds the
// window until the element lets it go.
class CUIWindowInVuriviru final : public IVuriviruWindow
{
public:
    explicit CUIWindowInVuriviru(Ptr<CUIWindow> window)
        : m_window(window)
    {
    }
    const char* GetClassName() const override { return "CUIWindowInVuriviru"; }
    // The window places itself by its own members.
    void Render(const Vec2& position, const Vec2&, const Rect*) override
    {
        m_window->Render(position, Vec2(0.0f, 0.0f), nullptr);
    }

private:
    Ptr<CUIWindow> m_window;
};

class CVuriviruWindowAnimations final : public IUIWindowAnimations
{
public:
    int StartFile(String name, float fadeIn, float drawOrder, bool flag, bool safeRegion) override
    {
        return GVuriviruManager.StartFile(name, fadeIn, drawOrder, flag, safeRegion);
    }
    void Stop(int id, float fadeOut) override { GVuriviruManager.Stop(id, fadeOut); }
    CVuriviruObjectPtr GetById(int id) override { return GVuriviruManager.GetById(id); }
    void SetZIndex(int, float) override {}
    void SetUseEngineTime(int id, bool engineTime) override { GVuriviruManager.SetUseEngineTime(id, engineTime); }
    void SetDrawInVideo(int, bool) override {}
    void SetDrawInPause(int, bool) override {}
    void SetDraw(int id, bool draw) override { GVuriviruManager.SetDraw(id, draw); }
    void SetDrawnByOwner(int id, bool owned) override { GVuriviruManager.SetDrawnByOwner(id, owned); }
    void DrawNow(int id) override { GVuriviruManager.DrawNow(id); }
    float PlayingAlpha(int id) override { return GVuriviruManager.GetById(id) ? 1.0f : 0.0f; }
    float ElementAlpha(const CVuriviruObjectPtr& element) override { return element->m_absolute.m_alpha; }
    // The element's corners of this frame: its rectangle is brought up to
    // date first.
    Vec2 GetRectPosition(const CVuriviruObjectPtr& element) override { return element->GetRectPosition(); }
    Vec2 GetRectSize(const CVuriviruObjectPtr& element) override { return element->GetRectSize(); }
    void ForceStartReversed(const CVuriviruObjectPtr& element, float speed) override
    {
        element->ForceStart(element->m_delta, speed, true);
    }
    void SetWindowInside(const CVuriviruObjectPtr& element, Ptr<CUIWindow> window) override
    {
        element->m_window = IVuriviruWindowPtr(new CUIWindowInVuriviru(window));
    }
    bool KeyEvent(int id, int key, bool down) override { return GVuriviruManager.KeyEvent(id, key, down); }
    bool MouseMove(int id, const Vec2& position) override { return GVuriviruManager.MouseMove(id, position); }
};
CVuriviruWindowAnimations GVuriviruWindowAnimations;
} // namespace

constinit TInstalledService<IUIWindowAnimations> GUIWindowAnimations{GVuriviruWindowAnimations};
