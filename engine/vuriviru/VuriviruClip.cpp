#include "engine/vuriviru/VuriviruClip.h"

namespace
{
CVuriviruPoint Between(const CVuriviruPoint& a, const CVuriviruPoint& b, float t)
{
    const auto mix = [t](float p, float q) { return p + (q - p) * t; };
    return CVuriviruPoint{mix(a.x, b.x), mix(a.y, b.y), mix(a.u, b.u), mix(a.v, b.v), mix(a.mu, b.mu), mix(a.mv, b.mv)};
}

// Twice the signed area; its sign tells the winding.
float Area(const TVuriviruPoints& polygon)
{
    float sum = 0.0f;
    for (uint32_t i = 0, n = polygon.Count(); i < n; ++i)
    {
        const CVuriviruPoint& p = polygon[i];
        const CVuriviruPoint& q = polygon[(i + 1) % n];
        sum += p.x * q.y - q.x * p.y;
    }
    return sum;
}
} // namespace

void Clip2D(const TVuriviruPoints& subject, const TVuriviruPoints& clip, TVuriviruPoints& output)
{
    if (clip.Count() < 3)
    {
        if (&output != &subject)
            output = subject;
        return;
    }
    // A convex polygon clipped by a convex one keeps at most the points of
    // both. Room for that, in powers of two from 16, is made at once, so
    // that polygons whose shapes change from frame to frame do not grow
    // point by point.
    uint32_t bound = 16;
    while (bound < subject.Count() + clip.Count())
        bound *= 2;
    static TVuriviruPoints current;
    static TVuriviruPoints next;
    current.Reserve(bound);
    next.Reserve(bound);
    output.Reserve(bound);
    current = subject;
    const float winding = Area(clip) < 0.0f ? -1.0f : 1.0f;
    for (uint32_t e = 0, edges = clip.Count(); e < edges && current.Count() != 0; ++e)
    {
        const CVuriviruPoint& a = clip[e];
        const CVuriviruPoint& b = clip[(e + 1) % edges];
        // Positive inside (on the left of a counter-clockwise edge).
        const auto side = [&](const CVuriviruPoint& p)
        { return winding * ((b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x)); };
        next.Clear();
        for (uint32_t i = 0, n = current.Count(); i < n; ++i)
        {
            const CVuriviruPoint& p = current[i];
            const CVuriviruPoint& q = current[(i + 1) % n];
            const float sp = side(p);
            const float sq = side(q);
            if (sp >= 0.0f)
                next.PushBack(p);
            if ((sp > 0.0f && sq < 0.0f) || (sp < 0.0f && sq > 0.0f))
                next.PushBack(Between(p, q, sp / (sp - sq)));
        }
        current = next;
    }
    output = current;
}
