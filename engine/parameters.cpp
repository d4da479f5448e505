#include "engine/base_dll.h"

// PLACEHOLDER until the parameters land.
void BaseDLL::setParameter(int32_t, float) {}
float BaseDLL::getParameter(int32_t)
{
    return 0.0f;
}
void BaseDLL::getParameterName(int32_t, char* text)
{
    *text = 0;
}
void BaseDLL::getParameterDisplay(int32_t, char* text)
{
    *text = 0;
}
void BaseDLL::getParameterLabel(int32_t, char* text)
{
    *text = 0;
}
void BaseDLL::SetPattern(float) {}
