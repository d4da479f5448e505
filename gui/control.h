// Controls: views with a value in a range, a tag and a listener that hears of user changes.
// GUI thread only.
#pragma once

#include "gui/view.h"

class CControl;

class IControlListener {
public:
    virtual ~IControlListener() = default;
    virtual void valueChanged(CControl* control) = 0;
    virtual void controlBeginEdit(CControl*) {}
    virtual void controlEndEdit(CControl*) {}
};

class CControl : public CView {
public:
    CControl(const CRect& size, IControlListener* listener = nullptr, int32_t tag = 0, CBitmap* background = nullptr);
    CControl(const CControl& other);

    // Clamped to the range; the face redraws on the next idle when the value differs from the one
    // last drawn.
    virtual void setValue(float value);
    float getValue() const { return value; }
    virtual void setMin(float minimum);
    virtual void setMax(float maximum);
    float getMin() const { return vmin; }
    float getMax() const { return vmax; }
    void setDefaultValue(float newDefault) { defaultValue = newDefault; }
    float getDefaultValue() const { return defaultValue; }

    virtual void setTag(int32_t newTag) { tag = newTag; }
    int32_t getTag() const { return tag; }
    virtual void setListener(IControlListener* newListener) { listener = newListener; }
    IControlListener* getListener() const { return listener; }

    // Tells the listener that the user changed the value.
    virtual void valueChanged();
    // Bracket a user's gesture; the listener and, through the frame, the editor hear of it once per
    // gesture. An endEdit with no gesture open is ignored.
    virtual void beginEdit();
    virtual void endEdit();
    bool isEditing() const { return editing > 0; }

    // Dirty also while the value differs from the one last drawn; setDirty(false) records it.
    void setDirty(bool state = true) override;
    bool isDirty() const override;

    void removed(CViewContainer* parent) override;

protected:
    IControlListener* listener;
    int32_t tag;
    float value = 0;
    float oldValue = 0;
    float vmin = 0;
    float vmax = 1;
    float defaultValue = 0.5f;

private:
    int32_t editing = 0;
};
