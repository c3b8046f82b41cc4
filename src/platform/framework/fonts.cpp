/*
 * Makes a pixel-sized font; negative sizes also give 12.
 */
#include "fonts.h"

namespace fw {

QFont SystemFont(int size)
{
    QFont f(QStringLiteral("System"));
    f.setPixelSize(size > 0 ? size : 12);
    return f;
}

} // namespace fw
