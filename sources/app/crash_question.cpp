#include "crash_question.h"

#include "kesto/logs/crash_handler.h"

#include <SDL.h>

namespace tarbell {

int AskCrashQuestion() {
    enum : int { kNo = 0, kYes = 1 };
    // Yes comes first and takes Return, as a Yes/No box does elsewhere; Escape
    // means No.
    const SDL_MessageBoxButtonData buttons[] = {
        {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, kYes, "Yes"},
        {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, kNo, "No"},
    };
    SDL_MessageBoxData box {};
    box.flags = SDL_MESSAGEBOX_ERROR | SDL_MESSAGEBOX_BUTTONS_LEFT_TO_RIGHT;
    box.window = nullptr;
    box.title = kesto::logs::kCrashQuestionCaption;
    box.message = kesto::logs::kCrashQuestionText;
    box.numbuttons = SDL_arraysize(buttons);
    box.buttons = buttons;
    int pressed = kNo;
    if (SDL_ShowMessageBox(&box, &pressed) != 0)
        return kNo;
    return pressed == kYes ? kYes : kNo;
}

} // namespace tarbell
