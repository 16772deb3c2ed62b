#pragma once

// Writes with one archive form and reads back with the same form, in memory.

#include "Common/Objects/IArchive.h"
#include "Common/Objects/OArchive.h"

#include <functional>
#include <string>

namespace AnimationTest {

enum class ArchiveForm { Text, Binary };

const char* ToString(ArchiveForm form);

// The bytes that `write` produces.
std::string WriteArchive(ArchiveForm form, const std::function<void(Zobrel::OArchive&)>& write);

void ReadArchive(ArchiveForm form, const std::string& bytes, const std::function<void(Zobrel::IArchive&)>& read);

} // namespace AnimationTest
