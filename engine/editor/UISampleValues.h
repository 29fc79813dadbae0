#pragma once
// The value controls of the first "ui_sample" window: a check box, a slider
// from 0 to 1 in steps of 0.05, a number edit of 0 to 100 (8 characters),
// a display-only percentage of the slider's value and a text area four
// lines high. Their observers log "UI sample: <name> value <value>" (the
// text area one line "UI sample: text line <n> '<line>'" for each of its
// lines), and the percentage "UI sample: percent shows <text>" whenever
// what it shows changes. Thread-safety: main thread.

class CUIContainerOrder;

// Appends the controls, each with its caption, below what the content has.
void AddSampleValueControls(CUIContainerOrder& content);
