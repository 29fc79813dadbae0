#pragma once
// Stand-in for the console variable VAnimCurveDefaultSize
// ("a_curve_default_size", int, default "64", range 32..1024): the sample
// count of a curve built without one of its own. Until the console variables
// exist this answers the variable's default; CurveDefaultSize is the only
// place that reads it, so pointing it at the real variable touches no caller.
//
// The value is a setting that the console can change to anything: callers
// that use it as a count clamp it first (ClampCurveDefaultSize, Curve.h).
// Safe to call from any thread.

// The integer value of VAnimCurveDefaultSize, unchecked.
int CurveDefaultSize();
