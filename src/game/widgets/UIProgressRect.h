#pragma once

#include "ui/UIWidget.h"

// A cover over the padding rect in the background colour that opens clockwise from the top
// centre as the percent grows (cooldowns): whole at 0, gone at 100.
class UIProgressRect : public UIWidget
{
public:
    // clamped to 0..100; what is no number is 0
    void setPercent(float percent);
    float getPercent() const { return m_percent; }

protected:
    void drawSelf(Fw::DrawPane drawPane) override;
    void onStyleApply(const std::string& styleName, const QVMLNodePtr& styleNode) override;

private:
    float m_percent = 0;
};

using UIProgressRectPtr = stdext::shared_object_ptr<UIProgressRect>;
