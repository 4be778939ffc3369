#pragma once

// The setup sequence, entered when start-up is done. For now it returns at once:
// start-up ends at this hand-over.
void RunSetup();
