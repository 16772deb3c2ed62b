#pragma once

namespace Zobrel::wxWidgets {

// Writes the names of every registered class, sorted, one a line with no line
// end after the last, to "classes.txt" in the working directory. A file that
// cannot be written is fatal.
void WriteClassListFile();

} // namespace Zobrel::wxWidgets
