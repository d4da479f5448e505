// Controls that mark whether they belong to the selected sound. GUI thread only.
#pragma once

class IHighlightableControl {
public:
    virtual ~IHighlightableControl() = default;
    // Redraws only when the state changes.
    virtual void SetHighlight(bool on) = 0;
};
