/*
 * Sets up a simulated desktop, runs setup's real window and logo code on it, and reads the result
 * back as screen pixels. StartScreen comes first, since it fills ctx and origin_, which the
 * stepping and reading helpers rely on. Time is chosen by moving the animation's start tick, not
 * by waiting.
 */
#include "backdrop_fixture.h"

#include <algorithm>

#include "backdrop/backdrop.h"
#include "driver/main_window.h"
#include "tests/support/host_files.h"

namespace backdrop_test {

// No pixels at all counts as within, so a caller that needs some must check count too.
bool Found::Within(const RECT &box) const {
    return count == 0 || (bounds.left >= box.left && bounds.top >= box.top && bounds.right <= box.right &&
                          bounds.bottom <= box.bottom);
}

void BackdropTest::StartScreen(int width, int height, bool palette, const std::string &more, HINSTANCE instance) {
    std::string screen = std::to_string(width) + "x" + std::to_string(height) + (palette ? ", palette" : "");
    // The extra text comes last so that it can open sections of its own, such as [faults], in
    // force before the window exists.
    w32test::LoadDesktop("[desktop]\nscreen = " + screen + "\ndrive C = c\n" + more, support::NewDirectory("backdrop"));
    ResetSetupContext();
    ctx.instance = instance;
    ctx.screenWidth = width;
    ctx.screenHeight = height;
    RegisterSetupClass(instance);
    ASSERT_TRUE(CreateMainWindow());
    SetUpLogo();
    ShowWindow(ctx.mainWindow, SW_SHOW);
    UpdateWindow(ctx.mainWindow);
    origin_ = POINT{0, 0};
    ClientToScreen(ctx.mainWindow, &origin_);
    ctx.logoAnimation.startTick = GetTickCount();
}

void BackdropTest::TearDown() {
    ReleaseBackdrop();
    w32test::ResetDesktop();
}

void BackdropTest::StepAt(DWORD elapsed) {
    // Unsigned subtraction wraps, so now minus start is still the elapsed time when the tick count
    // is smaller than it.
    ctx.logoAnimation.startTick = GetTickCount() - elapsed;
    LogoStep();
}

void BackdropTest::StepThrough(std::initializer_list<DWORD> times) {
    for (DWORD t : times) StepAt(t);
}

void BackdropTest::Tick() {
    SendMessageA(ctx.mainWindow, WM_TIMER, TWINKLE_TIMER_ID, 0);
    UpdateWindow(ctx.mainWindow);
}

COLORREF BackdropTest::Pixel(int x, int y) {
    HDC screen = GetDC(NULL);
    COLORREF colour = GetPixel(screen, x + origin_.x, y + origin_.y);
    ReleaseDC(NULL, screen);
    return colour;
}

RECT BackdropTest::Shown() {
    RECT client;
    GetClientRect(ctx.mainWindow, &client);
    // With origin_.y at 20 on a 480-pixel screen, a client bottom of 480 is cut to 460.
    client.left = std::max<LONG>(client.left, -origin_.x);
    client.top = std::max<LONG>(client.top, -origin_.y);
    client.right = std::min<LONG>(client.right, ctx.screenWidth - origin_.x);
    client.bottom = std::min<LONG>(client.bottom, ctx.screenHeight - origin_.y);
    return client;
}

int BackdropTest::ShownPixels() {
    RECT shown = Shown();
    return (shown.right - shown.left) * (shown.bottom - shown.top);
}

Found BackdropTest::Find(COLORREF colour) { return Find(colour, Shown()); }

Found BackdropTest::Find(COLORREF colour, const RECT &area) {
    Found found;
    HDC screen = GetDC(NULL);
    RECT shown = Shown();
    for (int y = std::max(area.top, shown.top); y < std::min(area.bottom, shown.bottom); y++) {
        for (int x = std::max(area.left, shown.left); x < std::min(area.right, shown.right); x++) {
            if (GetPixel(screen, x + origin_.x, y + origin_.y) != colour) continue;
            // The first hit sets the bounds, as zeros would pin left and top at 0. Hits at (5,3)
            // and (2,4) give 2,3-6,5, right and bottom exclusive.
            if (found.count++ == 0) {
                found.bounds = RECT{x, y, x + 1, y + 1};
                continue;
            }
            found.bounds.left = std::min<LONG>(found.bounds.left, x);
            found.bounds.top = std::min<LONG>(found.bounds.top, y);
            found.bounds.right = std::max<LONG>(found.bounds.right, x + 1);
            found.bounds.bottom = std::max<LONG>(found.bounds.bottom, y + 1);
        }
    }
    ReleaseDC(NULL, screen);
    return found;
}

// GetUpdateRect does not validate anything, so asking leaves a pending repaint pending.
bool BackdropTest::NothingToRepaint() { return !GetUpdateRect(ctx.mainWindow, NULL, FALSE); }

}  // namespace backdrop_test
