// What the scripted user sees of a program on the screen: its visible dialogs and
// message boxes, told apart by their controls.
#ifndef REALPLATFORM_SCREEN_H
#define REALPLATFORM_SCREEN_H

#include <windows.h>

#include <string>
#include <vector>

enum WindowKind { KIND_OTHER, KIND_DIALOG, KIND_PICKER, KIND_BOX };

struct SeenWindow {
    HWND hwnd;
    WindowKind kind;
    std::string name;     // the template's name for a dialog or the picker
    std::string caption;  // the window's title
    std::string text;     // a message box's text
};

// The visible dialog windows (message boxes included) of the process, front first.
std::vector<HWND> VisibleDialogs(DWORD processId);
SeenWindow Identify(HWND hwnd);
// A window's text as the window itself reports it (edit fields included).
std::string WindowText(HWND hwnd);
// Writes the screen as a 24-bit bitmap file; false when that fails.
bool WriteScreenBitmap(const std::string &path);

#endif
