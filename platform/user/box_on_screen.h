// A message box drawn on the screen while it waits for its answer, when the
// desktop asks for pictures of the boxes; the windows under it repaint once it
// has gone.
#ifndef W32_USER_BOX_ON_SCREEN_H
#define W32_USER_BOX_ON_SCREEN_H

#include <windows.h>

#include <string>

namespace w32 {

class BoxOnScreen {
public:
    // The box's buttons by their ids, in order (0 ends the list early).
    BoxOnScreen(const std::string &title, const std::string &text, UINT type, const int (&buttons)[3]);
    ~BoxOnScreen();
    BoxOnScreen(const BoxOnScreen &) = delete;
    BoxOnScreen &operator=(const BoxOnScreen &) = delete;

private:
    RECT outer_ = {0, 0, 0, 0};
    bool shown_ = false;
};

}  // namespace w32

#endif
