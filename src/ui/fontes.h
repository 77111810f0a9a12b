#pragma once
// The faces the windows ask for, or the nearest metric-compatible ones
// installed (Liberation Sans for "MS Sans Serif", Liberation Mono for
// "Courier New").
#include <QFont>

namespace kurno::qtui {

// The window's default font: 11 pixels.
QFont FonteJanela();
// The message text: bold, 16 pixels.
QFont FonteMensagem();

}  // namespace kurno::qtui
