#include "setup.h"

void RunSetup() {}
