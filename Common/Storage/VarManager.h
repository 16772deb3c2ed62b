#pragma once

#include <cstdint>
#include <map>
#include <string>

namespace Zobrel {

enum VarType : int {
    VAR_TYPE_NODATA = 0,
    VAR_TYPE_INTEGER = 1,
    VAR_TYPE_FLOAT = 2,
    VAR_TYPE_STRING = 3,
};

// The engine's named variables: small values that scripts and engine parts
// set and read by name, case-insensitively. Each holds an integer, a float
// or a string and reads as any of the three; conversions are made on demand
// and kept until the variable is set again.
class VarManager {
public:
    static VarManager* GetInstance();

    VarManager();
    virtual ~VarManager();

    void SetInteger(const std::string& name, int value);
    void SetFloat(const std::string& name, float value);
    void SetString(const std::string& name, const std::string& value);

    // A missing variable reads as 0, 0.0 or "" and is not created. A text
    // that is no number is fatal when read as one.
    int GetAsInteger(const std::string& name);
    float GetAsFloat(const std::string& name);
    std::string GetAsString(const std::string& name);
    int GetDataType(const std::string& name) const;

private:
    struct Variable {
        static constexpr std::uint32_t HAS_INTEGER = 0x01;
        static constexpr std::uint32_t HAS_FLOAT = 0x02;
        static constexpr std::uint32_t HAS_TEXT = 0x04;

        std::int32_t integer = 0;
        float real = 0;
        std::string text;
        std::uint32_t flags = 0; // bits 4-7: the type; bits 0-2: the forms held

        int Type() const { return static_cast<int>((flags >> 4) & 0x0F); }
    };

    Variable& Slot(const std::string& name);
    Variable* Find(const std::string& name);
    const Variable* Find(const std::string& name) const;

    std::map<std::string, Variable> variables_;
};

} // namespace Zobrel
