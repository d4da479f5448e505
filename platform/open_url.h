// Web addresses and help. GUI thread; neither call waits.
#pragma once

// Opens url with the desktop's default handler; the address is one argument, never shell text.
void OpenUrl(const char* url);

// The help context of the right-click menu; its values are the controls' own.
enum HelpIDEnum : int;

// The help hook: there is no help to show, so it returns at once.
void SpawnHelp(HelpIDEnum context);
