#pragma once

// Keeps one harmless X error from ending the program: an event sent to a window that is
// gone. SDL's X11 video wakes its own event wait by sending an event to the window on a
// second connection to the X server, also from the thread that waits while it takes in X
// events. The server orders requests only within one connection, so it may see that send
// after the first connection destroyed the window (at every close of the screen); Xlib's
// default handler would then end the program with status 1. Every other error still goes
// to the handler that was in place. Call before SDL's video starts, which wraps the
// handler it finds and puts it back when it ends; later calls do nothing.
void TS_IgnoreEventsToGoneWindows();
