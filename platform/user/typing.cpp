// The texts that the scripted user types, carried by the layer's typing message
// to the edit field or combo box that takes them.
#include "desktop/desktop.h"
#include "user/window_state.h"

namespace w32 {
namespace {

std::vector<std::string> &TypedTexts() {
    static std::vector<std::string> texts;
    return texts;
}

void Forget() { TypedTexts().clear(); }

const bool registered = (RegisterReset(Forget), true);

}  // namespace

MSG TypingMessage(HWND control, const std::string &text) {
    (void)registered;
    TypedTexts().push_back(text);
    return MakeMessage(control, kTypeMessage, TypedTexts().size() - 1, 0);
}

const std::string *TypedText(WPARAM index) {
    std::vector<std::string> &texts = TypedTexts();
    return index < texts.size() ? &texts[index] : nullptr;
}

}  // namespace w32
