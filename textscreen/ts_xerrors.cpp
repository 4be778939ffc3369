/*
 * Filters X errors, dropping BadWindow from X_SendEvent and passing others on.
 */
#include "ts_xerrors.h"

#include <X11/Xlib.h>
#include <X11/Xproto.h>

namespace {

XErrorHandler next_handler = nullptr;

int IgnoreSendToGoneWindow(Display *display, XErrorEvent *error) {
    if (error->error_code == BadWindow && error->request_code == X_SendEvent) {
        return 0;
    }
    return next_handler(display, error);
}

}  // namespace

void TS_IgnoreEventsToGoneWindows() {
    // Installing twice would make the handler its own successor and recurse endlessly.
    if (next_handler == nullptr) {
        next_handler = XSetErrorHandler(IgnoreSendToGoneWindow);
    }
}
