#pragma once
#include <QFont>

namespace fw {

// The old framework's "System" font. Its text sizes are points of a 72 dpi
// screen, that is pixels; 0 is the platform's default size (12).
QFont SystemFont(int size = 0);

} // namespace fw
