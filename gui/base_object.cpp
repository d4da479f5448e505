/*
 * Answers a message as unknown unless a derived class overrides notify.
 */
#include "gui/base_object.h"

CMessageResult CBaseObject::notify(CBaseObject*, IdStringPtr)
{
    return kMessageUnknown;
}
