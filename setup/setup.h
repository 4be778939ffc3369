#pragma once

// The setup sequence, entered when start-up is done: chooses the game (binding and
// loading its configuration, and opening the main menu), opens the text screen and
// runs the event loop. Returns when the last window has closed; quitting or
// launching from the menu ends the program instead.
void RunSetup();
