#pragma once

#include <string>

namespace Zobrel {

// Whether the record a script value points at, seen as the class ownName
// (a property or collection record found under its base class), really is
// of the class typeName, one of the typed record classes scripts cast such
// records to. False for any other pair of classes.
bool IsRecordOfClass(const void* record, const std::string& ownName, const std::string& typeName);

} // namespace Zobrel
