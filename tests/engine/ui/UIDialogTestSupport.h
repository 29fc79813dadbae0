#pragma once
// What the dialog tests share: an observer that records every answer as
// (dialog id, answer) in order.

#include "engine/ui/UIDialog.h"

#include <utility>
#include <vector>

class CAnswerRecorder : public CUIDialogObserver
{
public:
    void OnDialogAnswer(int dialogId, int answer) override { m_answers.push_back({dialogId, answer}); }
    std::vector<std::pair<int, int>> m_answers;
};
