// What the editor asks of the host, implemented by each plug-in face. GUI thread.
#pragma once

class EditorHost {
public:
    virtual ~EditorHost() = default;

    // Sets the parameter in the engine, then tells the host so that it records the change.
    virtual void AutomateParameter(int index, float value) = 0;
    // Gesture brackets around a drag of a parameter's control.
    virtual void BeginGesture(int index) = 0;
    virtual void EndGesture(int index) = 0;
    // Asks the host to give the editor's window this size; false when it will not.
    virtual bool ResizeWindow(int width, int height) = 0;
};
