// Show files.
#include "showdata/module1.h"

namespace Module1 {

void writeShow(const QString&) {}
void readShow(const QString&) {}

} // namespace Module1
