// A test desktop for the backdrop: a screen of a chosen size, palette device or
// not, setup's real main window over it with the backdrop made and shown as
// start-up does, the animation stepped at chosen virtual times, and the screen
// read back in the main window's client coordinates.
#ifndef TESTS_BACKDROP_FIXTURE_H
#define TESTS_BACKDROP_FIXTURE_H

#include <gtest/gtest.h>
#include <windows.h>

#include <initializer_list>
#include <string>

#include "archive/setup_context.h"
#include "w32test.h"

namespace backdrop_test {

const COLORREF White = RGB(255, 255, 255);
const COLORREF Black = RGB(0, 0, 0);
const COLORREF PureBlue = RGB(0, 0, 255);

// Where the layer loads the program's image, as the platform does; a null
// instance has no resources, so no tile loads.
const HINSTANCE ProgramInstance = (HINSTANCE)(ULONG_PTR)0x00400000;

// Pixels of one colour found on the screen: how many and where.
struct Found {
    int count = 0;
    RECT bounds = {0, 0, 0, 0};
    bool Within(const RECT &box) const;
};

class BackdropTest : public testing::Test {
protected:
    // A desktop with that screen (and more of the desktop file after its
    // [desktop] section), the main window created, the backdrop made and the
    // window shown; its first paint starts phase 1.
    void StartScreen(int width, int height, bool palette, const std::string &more = "",
                     HINSTANCE instance = ProgramInstance);
    void TearDown() override;
    // One step of the animation at that time after its start.
    void StepAt(DWORD elapsed);
    void StepThrough(std::initializer_list<DWORD> times);
    // One twinkle tick as the message loop delivers it, and the repaint it asked for.
    void Tick();
    // A pixel of the main window's client area as the screen shows it.
    COLORREF Pixel(int x, int y);
    // The part of the client area on the screen: the caption bar of the
    // maximized window takes the top of the screen, so the client area's
    // bottom lies below the screen's edge.
    RECT Shown();
    int ShownPixels();
    // The pixels of that colour in the rectangle (all that is shown by default).
    Found Find(COLORREF colour);
    Found Find(COLORREF colour, const RECT &area);
    // True when the main window has nothing left to repaint.
    bool NothingToRepaint();

    POINT origin_ = {0, 0};  // the client area's top-left corner on the screen
};

}  // namespace backdrop_test

#endif
