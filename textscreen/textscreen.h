#pragma once

// The whole text-mode toolkit: screen, input, drawing, the widget model, tables,
// windows, the desktop and event loop, and every general widget kind.

#include "ts_action_menu.h"
#include "ts_button.h"
#include "ts_checkbox.h"
#include "ts_conditional.h"
#include "ts_desktop.h"
#include "ts_draw.h"
#include "ts_dropdown.h"
#include "ts_fileselect.h"
#include "ts_input.h"
#include "ts_inputbox.h"
#include "ts_keys.h"
#include "ts_label.h"
#include "ts_onscreen_keyboard.h"
#include "ts_radiobutton.h"
#include "ts_screen.h"
#include "ts_scrollpane.h"
#include "ts_separator.h"
#include "ts_spinctrl.h"
#include "ts_strut.h"
#include "ts_table.h"
#include "ts_utf8.h"
#include "ts_widget.h"
#include "ts_window.h"
#include "ts_window_action.h"
