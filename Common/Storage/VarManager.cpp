/*
 * Keeps the engine's named variables in a map keyed by the upper-cased name, so every lookup
 * ignores case. Each set call replaces the flags with the type in bits 4-7 and, in bits 0-2, only
 * the one form it stored, which drops any cached conversion. Each get call converts from the
 * stored type on first use, stores the result beside it and sets that form's bit. The one instance
 * comes from SubSystemSingleton, and the constructor seeds six defaults.
 */
#include "Common/Storage/VarManager.h"

#include "Common/Core/Fatal.h"
#include "Common/Core/Strings.h"
#include "Common/Core/SubSystemSingleton.h"

#include <cmath>

namespace Zobrel {

namespace {

int StringToInt(const std::string& text)
{
    int value = 0;
    // Text that ParseInt rejects is fatal rather than read as 0.
    if (!ParseInt(text.c_str(), &value))
        PanicErrorString(__FILE__, __LINE__, Sprintf("Failed to convert \"%s\" to integer", text.c_str()));
    return value;
}

float StringToFloat(const std::string& text)
{
    float value = 0;
    if (!ParseFloat(text.c_str(), &value))
        PanicErrorString(__FILE__, __LINE__, Sprintf("Failed to convert \"%s\" to float", text.c_str()));
    return value;
}

} // namespace

VarManager* VarManager::GetInstance()
{
    return SubSystemSingleton<VarManager>::Instance();
}

VarManager::VarManager()
{
    SetString("CompanyName", "Company name");
    SetString("ProductName", "Vandril");
    SetString("ProductVersion", "1.00");
    SetInteger("RenderWidth", 800);
    SetInteger("RenderHeight", 600);
    SetInteger("Fullscreen", 0);
}

VarManager::~VarManager() = default;

VarManager::Variable& VarManager::Slot(const std::string& name)
{
    // operator[] creates an empty variable (flags 0, so type VAR_TYPE_NODATA) for a new name;
    // every caller overwrites it at once.
    return variables_[UpperCase(name)];
}

VarManager::Variable* VarManager::Find(const std::string& name)
{
    // find rather than operator[], so reading a missing name never creates it.
    auto found = variables_.find(UpperCase(name));
    return found == variables_.end() ? nullptr : &found->second;
}

const VarManager::Variable* VarManager::Find(const std::string& name) const
{
    auto found = variables_.find(UpperCase(name));
    return found == variables_.end() ? nullptr : &found->second;
}

void VarManager::SetInteger(const std::string& name, int value)
{
    Variable& variable = Slot(name);
    variable.integer = value;
    // The flags are assigned, not ORed: real and text keep their old contents but are no longer
    // marked valid, so the next read converts afresh.
    variable.flags = (VAR_TYPE_INTEGER << 4) | Variable::HAS_INTEGER;
}

void VarManager::SetFloat(const std::string& name, float value)
{
    Variable& variable = Slot(name);
    variable.real = value;
    variable.flags = (VAR_TYPE_FLOAT << 4) | Variable::HAS_FLOAT;
}

void VarManager::SetString(const std::string& name, const std::string& value)
{
    Variable& variable = Slot(name);
    variable.text = value;
    variable.flags = (VAR_TYPE_STRING << 4) | Variable::HAS_TEXT;
}

int VarManager::GetAsInteger(const std::string& name)
{
    Variable* variable = Find(name);
    if (!variable)
        return 0;
    if (!(variable->flags & Variable::HAS_INTEGER)) {
        // A float rounds half up through floor(x + 0.5): 2.5 gives 3 and -2.5 gives -2. Any other
        // type without an integer form is a string, so its text is parsed.
        variable->integer = variable->Type() == VAR_TYPE_FLOAT
            ? static_cast<std::int32_t>(std::floor(variable->real + 0.5f))
            : StringToInt(variable->text);
        variable->flags |= Variable::HAS_INTEGER;
    }
    return variable->integer;
}

float VarManager::GetAsFloat(const std::string& name)
{
    Variable* variable = Find(name);
    if (!variable)
        return 0.0f;
    if (!(variable->flags & Variable::HAS_FLOAT)) {
        variable->real = variable->Type() == VAR_TYPE_INTEGER ? static_cast<float>(variable->integer)
                                                              : StringToFloat(variable->text);
        variable->flags |= Variable::HAS_FLOAT;
    }
    return variable->real;
}

std::string VarManager::GetAsString(const std::string& name)
{
    Variable* variable = Find(name);
    if (!variable)
        return std::string();
    if (!(variable->flags & Variable::HAS_TEXT)) {
        // A float prints with six decimals, so 1.5 becomes "1.500000". Otherwise the integer
        // prints, because a string variable always carries HAS_TEXT.
        variable->text = variable->Type() == VAR_TYPE_FLOAT ? Sprintf("%.6f", double(variable->real))
                                                            : Sprintf("%d", variable->integer);
        variable->flags |= Variable::HAS_TEXT;
    }
    return variable->text;
}

int VarManager::GetDataType(const std::string& name) const
{
    const Variable* variable = Find(name);
    // Every set call writes a type, so only a missing name reports VAR_TYPE_NODATA.
    return variable ? variable->Type() : VAR_TYPE_NODATA;
}

} // namespace Zobrel
