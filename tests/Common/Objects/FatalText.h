#pragma once

#include <string>

namespace ObjectsTest {

// A death-test pattern that matches `text` literally.
inline std::string Literally(const std::string& text)
{
    std::string pattern;
    for (char c : text) {
        if (std::string("\\^$.|?*+()[]{}").find(c) != std::string::npos)
            pattern += '\\';
        pattern += c;
    }
    return pattern;
}

} // namespace ObjectsTest
