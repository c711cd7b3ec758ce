/*
 * Finds the visible dialogs of another process and works out what each one is from the outside.
 * VisibleDialogs collects the handles, and Identify then classifies one handle by comparing the
 * identifiers of its controls with the table of templates made at build time. WindowText and
 * WriteScreenBitmap stand apart from this and read a window's text and the whole screen. No state
 * is kept between calls, so each answer holds for the moment of the look.
 */
#include "realplatform/screen.h"
#include "realplatform/dialog_table.h"
#include "resources/resource.h"

#include <algorithm>
#include <cstdio>

namespace {

// The message box's text is the static whose identifier is 0xFFFF.
#define BOX_TEXT_ID 0xFFFF

struct Search {
    DWORD processId;
    std::vector<HWND> found;
};

BOOL CALLBACK CollectDialog(HWND hwnd, LPARAM data) {
    Search *search = (Search *)data;
    DWORD owner = 0;
    char cls[16];
    GetWindowThreadProcessId(hwnd, &owner);
    // The system's dialog class is shared by dialogs and message boxes, so both pass here and
    // Identify separates them. A longer class name is cut to fit the buffer and cannot compare
    // equal.
    if (owner == search->processId && IsWindowVisible(hwnd) && GetClassNameA(hwnd, cls, sizeof cls) &&
        lstrcmpA(cls, "#32770") == 0)
        search->found.push_back(hwnd);
    return TRUE;
}

// The identifiers of the window's own controls (not of their children), sorted.
std::vector<int> ControlIds(HWND hwnd, HWND *boxText) {
    std::vector<int> ids;
    *boxText = nullptr;
    for (HWND child = GetWindow(hwnd, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        // An identifier of -1 becomes 0xFFFF under the mask and so matches BOX_TEXT_ID.
        int id = GetDlgCtrlID(child) & 0xFFFF;
        if (id == BOX_TEXT_ID) {
            if (!*boxText) *boxText = child;
        } else if (id != 0) {
            ids.push_back(id);
        }
    }
    std::sort(ids.begin(), ids.end());
    // Repeated identifiers collapse, so controls 2, 1, 2 give the list 1, 2. A table entry must be
    // sorted and free of repeats in the same way to match.
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    return ids;
}

const DialogSignature *MatchingTemplate(const std::vector<int> &ids) {
    for (int i = 0; i < kDialogSignatureCount; ++i) {
        const DialogSignature &s = kDialogSignatures[i];
        // The sizes are compared first, which keeps the comparison within the entry's own
        // identifiers. One control more or less means no match, and the first of two equal entries
        // wins.
        if ((int)ids.size() == s.count && std::equal(ids.begin(), ids.end(), s.ids)) return &s;
    }
    return nullptr;
}

}  // namespace

std::vector<HWND> VisibleDialogs(DWORD processId) {
    Search search = {processId, {}};
    EnumWindows(CollectDialog, (LPARAM)&search);
    return search.found;
}

std::string WindowText(HWND hwnd) {
    char text[4096] = "";
    DWORD_PTR copied = 0;
    // Asks the window itself, but gives up after 2 seconds or when the program hangs, so the
    // caller is not blocked for good. The buffer starts empty, and a failed call then gives an
    // empty string.
    SendMessageTimeoutA(hwnd, WM_GETTEXT, sizeof text, (LPARAM)text, SMTO_ABORTIFHUNG, 2000, &copied);
    text[sizeof text - 1] = '\0';
    return text;
}

SeenWindow Identify(HWND hwnd) {
    SeenWindow w = {hwnd, KIND_OTHER, "", "", ""};
    char caption[512] = "";
    GetWindowTextA(hwnd, caption, sizeof caption);
    w.caption = caption;
    HWND boxText = nullptr;
    const DialogSignature *s = MatchingTemplate(ControlIds(hwnd, &boxText));
    // The template is tried before the box text, because a dialog may have a static with
    // identifier 0xFFFF too and would otherwise pass for a message box.
    if (s) {
        w.name = s->name;
        w.kind = w.name == std::to_string(IDD_PICKER) ? KIND_PICKER : KIND_DIALOG;
    } else if (boxText) {
        char text[4096] = "";
        GetWindowTextA(boxText, text, sizeof text);
        w.kind = KIND_BOX;
        w.text = text;
    }
    return w;
}

bool WriteScreenBitmap(const std::string &path) {
    int width = GetSystemMetrics(SM_CXSCREEN), height = GetSystemMetrics(SM_CYSCREEN);
    // Bitmap rows are padded to a multiple of 4 bytes: a width of 1366 needs 4098 bytes and takes
    // 4100.
    int stride = (width * 3 + 3) & ~3;
    BITMAPINFOHEADER info = {};
    info.biSize = sizeof info;
    info.biWidth = width;
    info.biHeight = height;
    info.biPlanes = 1;
    info.biBitCount = 24;
    info.biCompression = BI_RGB;
    void *bits = nullptr;
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateDIBSection(screen, (BITMAPINFO *)&info, DIB_RGB_COLORS, &bits, nullptr, 0);
    bool ok = false;
    if (bitmap) {
        HGDIOBJ old = SelectObject(memory, bitmap);
        BitBlt(memory, 0, 0, width, height, screen, 0, 0, SRCCOPY);
        // GDI may batch its drawing, so the copy has to be finished before the bits are read
        // directly.
        GdiFlush();
        BITMAPFILEHEADER head = {};
        head.bfType = 0x4D42;
        head.bfOffBits = sizeof head + sizeof info;
        head.bfSize = head.bfOffBits + (DWORD)stride * height;
        FILE *f = fopen(path.c_str(), "wb");
        if (f) {
            ok = fwrite(&head, sizeof head, 1, f) == 1 && fwrite(&info, sizeof info, 1, f) == 1 &&
                 fwrite(bits, (size_t)stride * height, 1, f) == 1;
            // The file is closed even after a failed write, and a failure on closing counts too,
            // since buffered data may be written only then.
            ok = fclose(f) == 0 && ok;
        }
        // A bitmap has to be selected out of its device context before it can be deleted.
        SelectObject(memory, old);
        DeleteObject(bitmap);
    }
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
    return ok;
}
