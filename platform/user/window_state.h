// The user part's shared state: window classes, windows with their placement,
// painting and control data, and the hooks between the window manager, the queue,
// the dialog manager, the controls and the scripted user.
#ifndef W32_USER_WINDOW_STATE_H
#define W32_USER_WINDOW_STATE_H

#include "gdi/graphics.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace w32 {

enum class ControlKind { None, Dialog, Button, Static, Edit, ComboBox, ListBox };

struct ClassRecord {
    std::string name;
    UINT style = 0;
    WNDPROC proc = nullptr;
    HICON icon = nullptr;
    HCURSOR cursor = nullptr;
    HBRUSH background = nullptr;
    int wndExtra = 0;
    HINSTANCE instance = nullptr;
    ControlKind kind = ControlKind::None;
};

// The strings of a list box or of a combo box's list.
struct ListItems {
    std::vector<std::string> text;
    std::vector<LPARAM> data;
    int current = -1;
};

struct DialogState {
    DLGPROC proc = nullptr;
    std::string templateName;   // resource name, or the number as text
    LONG_PTR msgResult = 0;     // DWL_MSGRESULT
    LONG_PTR user = 0;          // DWL_USER
    HWND savedFocus = nullptr;  // the control that had the focus when it was deactivated
    int defId = 0;              // DM_SETDEFID's id, 0 while the template's default holds
    HFONT font = nullptr;
    int baseX = 8;  // dialog base units of the template's font
    int baseY = 16;
};

struct Window {
    HWND hwnd = nullptr;
    ClassRecord cls;
    WNDPROC proc = nullptr;
    HINSTANCE instance = nullptr;
    std::string text;
    DWORD style = 0;
    DWORD exStyle = 0;
    HWND parent = nullptr;     // child windows
    HWND owner = nullptr;      // top-level windows
    LONG_PTR id = 0;           // control id of a child window
    RECT rect = {0, 0, 0, 0};  // window rectangle: screen coordinates for a top-level
                               // window, the parent's client coordinates for a child
    LONG_PTR userData = 0;
    std::vector<unsigned char> extra;
    HFONT font = nullptr;
    bool destroying = false;

    // Painting.
    Region update;  // client coordinates
    bool erasePending = false;
    bool frameDirty = false;

    // Dialogs and controls.
    std::unique_ptr<DialogState> dialog;
    ListItems list;
    HWND comboEdit = nullptr;  // a drop-down combo box's edit field
    UINT textLimit = 0;        // edits: the most characters a user can type
    bool modified = false;     // edits: changed by the user since EM_SETMODIFY
    bool pressed = false;      // buttons: between the mouse press and release
    int check = BST_UNCHECKED;
    HICON icon = nullptr;  // SS_ICON statics
};

// ---- Windows ------------------------------------------------------------------
Window *FindWindowRecord(HWND hwnd);
// Every live window, in creation order (so parents come before their children).
std::vector<Window *> AllWindows();
std::vector<Window *> ChildrenOf(HWND parent);
// The handles of windows, for walking them while procedures run (and may destroy
// windows on the way).
std::vector<HWND> Handles(const std::vector<Window *> &windows);
bool IsTopLevel(const Window &w);
HWND TopLevelOf(HWND hwnd);
// True when the window and all its ancestors are visible.
bool ReallyVisible(HWND hwnd);
// The handle as the transcript prints it.
unsigned long long HandleNumber(HWND hwnd);
const ClassRecord *FindClass(const std::string &name);
void RegisterSystemClasses();
// The owner of a dialog created with this owner: the top-level window of a child.
HWND OwnerWindowFor(HWND owner);

// Copies text into a buffer of size characters (the terminating zero included),
// cut to fit; returns the characters copied.
int CopyText(char *buffer, int size, const std::string &text);

// Sends a message to a window of this process and returns the procedure's result.
LRESULT SendToWindow(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

// ---- Placement ----------------------------------------------------------------
struct Insets {
    int left = 0, top = 0, right = 0, bottom = 0;
};
Insets NonClientInsets(DWORD style, DWORD exStyle);
// The room that an edit's or list box's scroll bars take (right and bottom).
Insets ScrollBarInsets(const Window &w);
RECT WindowRectOnScreen(const Window &w);
RECT ClientRectOnScreen(const Window &w);
// The part of a screen rectangle where a window shows: inside its ancestors and
// not covered by the top-level windows in front of its own.
Region VisiblePart(HWND hwnd, const RECT &screenRect);
// Puts a top-level window in front of the others of its band (topmost or not),
// with its owned windows in front of it.
void BringToTop(HWND hwnd);
void RemoveFromZOrder(HWND hwnd);
std::vector<HWND> ZOrder();
// Windows that a change has uncovered repaint the part of this screen area that
// they now show.
void ExposeScreenArea(const Region &screenArea);
// Where a window's client area lies on the screen and which of it is visible.
bool WindowClientOnScreen(HWND hwnd, POINT &origin, Region &visible);
// Forgets what WindowClientOnScreen worked out: a window was made, destroyed,
// moved, sized, shown, hidden, restyled or restacked.
void WindowTreeChanged();
void MarkVisibilityChange(Window &w, bool visible);

// ---- Painting -----------------------------------------------------------------
// Adds a client-area region to a window's update region (and to its children's,
// unless it clips them).
void InvalidateWindowRegion(HWND hwnd, const Region &clientRegion, bool erase);
// The first visible window with something to paint, or null; frames are painted
// on the way.
HWND WindowNeedingPaint(HWND filter);
void PaintFrames();
// Draws a window's frame, caption and scroll bars (its non-client area).
void PaintNonClient(Window &w);
// The frame and caption of a window of that style at a screen rectangle.
void PaintFrameAt(HDC dc, const RECT &outer, const RECT &client, DWORD style, DWORD exStyle, const std::string &title,
                  bool active);
// A DC on the screen that draws only inside an area of it (removed with RemoveDC).
HDC ScreenDcIn(const Region &area);
// A push button: raised edges, the default button framed in black, the focus
// shown by a dotted frame inside, the text centred (etched when disabled).
void DrawPushButton(HDC dc, RECT r, const std::string &text, HFONT font, bool isDefault, bool focused, bool pressed,
                    bool disabled);
// What a control's scroll bar shows, in lines (vertical) or pixels (horizontal).
struct ScrollState {
    int total = 0;  // the whole content
    int page = 0;   // what the client area shows of it
    int pos = 0;    // the first shown
};
ScrollState ScrollStateOf(const Window &w, bool vertical);
// Paints every window that has something to paint, now: what a person would
// see on the screen at this moment (for its pictures).
void PaintEverything();
// The solid brush of a system colour index, as a class background (COLOR_x + 1)
// names it.
HBRUSH SystemColourBrush(int index);
// The plain drawing of a control or dialog on WM_PAINT and WM_ERASEBKGND.
void FillClient(HWND hwnd, HDC dc, COLORREF colour);

// ---- Focus and activation -----------------------------------------------------
// Sends WM_QUERYNEWPALETTE to a top-level window becoming active (palette screens).
void OfferPalette(HWND top);
void ActivateWindow(HWND hwnd);
HWND FocusWindow();
HWND ActiveWindowHandle();
void ForgetFocusOf(HWND hwnd);

// ---- The queue ----------------------------------------------------------------
// Marks that the program made progress (a posted message, input or a message
// from another process was taken), for the stall rule.
void NoteProgress();
// A queue message stamped with the current tick count.
MSG MakeMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
// Takes the messages posted to a window out of the queue (it is being destroyed).
void ForgetPostedMessages(HWND hwnd);
// A modal loop of the user interface (a message box, the picker) while it waits
// ms for the user: the program's windows get their messages as in ModalWait, and
// a quit request ends the loop, as every modal loop of the platform ends, once
// nothing is posted. True when the loop ended so; the request stays pending for
// the loop outside.
bool UserModalWait(uint64_t ms);
// Whether a quit request waits for a loop to take it.
bool QuitPending();
// Lets each window that waits for its WM_PAINT paint once, as a modal loop that
// starts does before its window is seen (what a destroyed window uncovered is
// painted again under a box).
void PaintWaitingWindows();
// Private messages of the layer for the scripted user's typing.
constexpr UINT kTypeMessage = 0x03F0;  // wParam: index of the text in TypedText()
const std::string *TypedText(WPARAM index);

// ---- Timers -------------------------------------------------------------------
// The earliest due time of a timer of a window matching the filter, or false.
bool NextTimerDue(uint64_t &due);
// Takes a due timer's WM_TIMER (rescheduling it when remove is set).
bool TakeDueTimer(HWND filter, bool remove, MSG &msg);
void KillTimersOf(HWND hwnd);

// ---- Dialogs and controls -----------------------------------------------------
LRESULT CALLBACK DialogWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
LRESULT CALLBACK ButtonProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
LRESULT CALLBACK StaticProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
LRESULT CALLBACK EditProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
LRESULT CALLBACK ComboBoxProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
LRESULT CALLBACK ListBoxProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
// The list box rules that list boxes and combo boxes share.
LRESULT ListMessage(Window &w, bool sorted, UINT msg, WPARAM wParam, LPARAM lParam);
// The default push button's id of a dialog (DM_GETDEFID's low word), or 0.
int DefaultButtonId(HWND dialog);
// Sets the text of a window as WM_SETTEXT's default handling does, recording it.
void StoreWindowText(Window &w, const char *text);
// Replaces an edit control's text as a user typing it would.
bool TypeIntoEdit(HWND edit, const std::string &text, std::string &result);

// ---- The scripted user --------------------------------------------------------
// The routines of the scripted user that the desktop installs (desktop_side.h).
struct UserRule;
void OnDialogShown(HWND dialog);
void OnDialogCommand(HWND dialog, WPARAM wParam, LPARAM lParam);
bool TakeInput(HWND filter, bool remove, MSG &msg);
bool NextInputDue(uint64_t &due);
void QueueFollowingActions(const UserRule &rule, size_t first, HWND owner);
// The message that types a text into an edit field or combo box as a user would.
MSG TypingMessage(HWND control, const std::string &text);
// Ends the run: the program waits for input that the script does not give.
[[noreturn]] void Stall(const std::string &what);
// Writes a picture of the screen next to the transcript.
void TakeSnapshot(const std::string &name);
// The pictures that the desktop asks for: a dialog has become visible; a
// message box is on the screen; the queue looks for a message (settled: with
// nothing posted), when frames and the pictures of shown dialogs are taken.
void NoteDialogShown(HWND dialog);
void PictureBox(const std::string &title);
void TakeDuePictures(bool settled);
// The template name of a dialog, empty for any other window.
std::string DialogTemplateName(HWND dialog);

// ---- Other processes ----------------------------------------------------------
// The routines of the started programs and of the channel to the parent that the
// desktop installs (desktop_side.h).
bool HandleIncomingSends();
void SettleChildren();
bool NextIncomingDue(uint64_t &due);
bool SendToOtherProcess(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT &result);

}  // namespace w32

#endif
