#pragma once
// IUIWindowAnimations: what a window asks of Vuriviru about its window
// animation (an .aix file under "vuriviru\" whose element "window" gives the
// window's rectangle and alpha and draws it), and a label of the animation
// it shows: starting and stopping it, its draw order, drawing and timing
// switches, the playing alpha times the fade factor,
// and of its elements the rectangle, the alpha, a reversed start and the
// window held inside. Vuriviru stands below the toolkit; the default answers
// over GVuriviruManager, and tests install one that registers playing
// animations of their own.
//
// Threads: main thread only.

#include "core/base/InstalledService.h"
#include "core/base/Ptr.h"
#include "core/base/String.h"
#include "core/math/Vector.h"
#include "engine/vuriviru/VuriviruObject.h"

class CUIWindow;

// The elements of a window animation that the window and the forms manager
// read.
namespace UIWindowElements
{
inline const String Window("window");
inline const String Caption("window_caption");
inline const String Border("window_border");
} // namespace UIWindowElements

class IUIWindowAnimations
{
public:
    // The playing id of the animation of that name, or -1 when it cannot be
    // started.
    virtual int StartFile(String name, float fadeIn, float drawOrder, bool flag, bool safeRegion) = 0;
    virtual void Stop(int id, float fadeOut) = 0;
    // The playing tree of the id, or null.
    virtual CVuriviruObjectPtr GetById(int id) = 0;
    virtual void SetZIndex(int id, float order) = 0;
    virtual void SetUseEngineTime(int id, bool use) = 0;
    virtual void SetDrawInVideo(int id, bool draw) = 0;
    virtual void SetDrawInPause(int id, bool draw) = 0;
    // Whether the animation is drawn at all.
    virtual void SetDraw(int id, bool draw) = 0;
    // The playing alpha times the current fade factor; 0 for an unknown id.
    virtual float PlayingAlpha(int id) = 0;
    // An element's current alpha, the centre of its rectangle in renderer
    // coordinates and its size in pixels.
    virtual float ElementAlpha(const CVuriviruObjectPtr& element) = 0;
    virtual Vec2 GetRectPosition(const CVuriviruObjectPtr& element) = 0;
    virtual Vec2 GetRectSize(const CVuriviruObjectPtr& element) = 0;
    // Plays the element backward from its current point.
    virtual void ForceStartReversed(const CVuriviruObjectPtr& element, float speed) = 0;
    // The element keeps the window (a counted handle) and draws it.
    virtual void SetWindowInside(const CVuriviruObjectPtr& element, Ptr<CUIWindow> window) = 0;
    // A window's animation, and a label's, is drawn by its owner (a window at
    // its turn in the forms' order, modal windows last; a label where it
    // draws), not by the z-ordered pass of the other animations: marked once
    // it plays, then drawn when the owner asks.
    virtual void SetDrawnByOwner(int, bool) {}
    virtual void DrawNow(int) {}
    // Input for the playing animation of the id (the left button, a window
    // position); true when it took it. Nothing is taken here.
    virtual bool KeyEvent(int, int, bool) { return false; }
    virtual bool MouseMove(int, const Vec2&) { return false; }

protected:
    ~IUIWindowAnimations() = default;
};

extern constinit TInstalledService<IUIWindowAnimations> GUIWindowAnimations;
inline IUIWindowAnimations& UIWindowAnimations() { return GUIWindowAnimations.Get(); }
