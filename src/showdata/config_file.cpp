// The configuration file.
#include "showdata/module1.h"

namespace Module1 {

void readConfig() {}
void writeConfig() {}

} // namespace Module1
