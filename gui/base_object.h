// Reference-counted base of every toolkit object. A new object holds one reference; remember()
// adds one, forget() drops one and deletes the object at zero. GUI thread only.
#pragma once

#include <cstdint>
#include <utility>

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

// Holds one reference for its lifetime.
template <class T>
class SharedPointer {
public:
    SharedPointer() = default;
    // Takes over the caller's reference (adopt) or adds one of its own.
    SharedPointer(T* object, bool adopt) : object(object)
    {
        if (object && !adopt) {
            object->remember();
        }
    }
    SharedPointer(const SharedPointer& other) : SharedPointer(other.object, false) {}
    SharedPointer& operator=(const SharedPointer& other)
    {
        SharedPointer copy(other);
        std::swap(object, copy.object);
        return *this;
    }
    ~SharedPointer()
    {
        if (object) {
            object->forget();
        }
    }
    T* get() const { return object; }
    T* operator->() const { return object; }
    explicit operator bool() const { return object != nullptr; }

private:
    T* object = nullptr;
};
