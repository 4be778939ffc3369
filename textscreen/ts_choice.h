#pragma once

#include <string>

#include "ts_widget.h"

// What check boxes and radio buttons share: both read "(•) Label", with the mark
// showing the state of their variable.

// Natural size: the bracketed mark and a space (4 cells), the label and one cell more.
void TS_CalcChoiceSize(TS_Widget *widget, const std::string &label);

// Draws the bracketed mark (• when marked) on the container's background, then the label
// on the widget's focus or hover background, padded with spaces to label_width cells.
void TS_DrawChoice(TS_Widget *widget, const std::string &label, bool marked, int label_width);
