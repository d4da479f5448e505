// Reference-counted base of every toolkit object. A new object holds one reference; remember()
// adds one, forget() drops one and deletes the object at zero. GUI thread only.
#pragma once

#include <cstdint>

using IdStringPtr = const char*;

enum CMessageResult {
    kMessageUnknown = 0,
    kMessageNotified = 1,
};

class CBaseObject {
public:
    CBaseObject() = default;
    CBaseObject(const CBaseObject&) : CBaseObject() {}
    CBaseObject& operator=(const CBaseObject&) { return *this; }
    virtual ~CBaseObject() = default;

    void remember() { ++references; }
    void forget()
    {
        if (--references == 0) {
            delete this;
        }
    }
    int32_t getNbReference() const { return references; }

    // Messages between objects (file selectors, dialogs); the base knows none.
    virtual CMessageResult notify(CBaseObject* sender, IdStringPtr message);
    // A new object like this one, or null for objects that cannot be copied.
    virtual CBaseObject* newCopy() const { return nullptr; }

private:
    int32_t references = 1;
};
