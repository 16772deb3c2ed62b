/*
 * Writes the text archive format to a stream. A stack of contexts records what is open, and Pop
 * stops with a fatal error when an End does not match its Begin. A count of open single-line
 * collections is kept beside the stack. OnSingleLine chooses between spaced, one-line output and
 * indented lines.
 */
#include "Common/Objects/OTextArchive.h"

#include "Common/Core/Fatal.h"
#include "Common/Storage/Stream.h"
#include "Common/Core/Strings.h"

#include <cfloat>
#include <cmath>

namespace Zobrel {

OTextArchive::OTextArchive(Stream& stream, int flags)
    : flags_(flags)
    , stream_(stream)
{
}

void OTextArchive::Push(Context context)
{
    contexts_.push_back(context);
    if (context == SingleLineCollectionContext)
        ++singleLineCollections_;
}

void OTextArchive::Pop(Context expected)
{
    if (contexts_.empty() || contexts_.back() != expected)
        PanicError(__FILE__, __LINE__, "Mismatch archive context");
    contexts_.pop_back();
    if (expected == SingleLineCollectionContext)
        --singleLineCollections_;
}

void OTextArchive::PopCollection()
{
    // The top of the stack tells which kind of collection to pop. Anything else fails inside Pop.
    const bool singleLine = !contexts_.empty() && contexts_.back() == SingleLineCollectionContext;
    Pop(singleLine ? SingleLineCollectionContext : MultiLineCollectionContext);
}

void OTextArchive::Put(std::string_view text)
{
    stream_.Write(text.data(), static_cast<int>(text.size()));
}

void OTextArchive::PutIndent()
{
    static constexpr std::string_view TABS = "\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t\t";
    // Writes the indentation in pieces of at most 16 tabs. For example, a depth of 20 writes 16
    // tabs and then 4.
    for (int left = indentation_; left > 0; left -= static_cast<int>(TABS.size()))
        Put(TABS.substr(0, std::min<size_t>(left, TABS.size())));
}

void OTextArchive::PutNewline()
{
    Put((flags_ & CR_LF_LINE_ENDS) ? "\r\n" : "\n");
}

void OTextArchive::BeginStructure(const std::string& tag)
{
    EnterNesting();
    // This is asked before the push, so the enclosing context decides how the opening is written.
    // EndStructure asks after its pop to match.
    const bool singleLine = OnSingleLine();
    Push(StructureContext);
    if (singleLine) {
        WriteString(tag);
        Put(" { ");
        return;
    }
    PutIndent();
    WriteString(tag);
    Put(" {");
    PutNewline();
    ++indentation_;
}

void OTextArchive::EndStructure()
{
    LeaveNesting();
    Pop(StructureContext);
    if (OnSingleLine()) {
        Put("}");
        return;
    }
    --indentation_;
    PutIndent();
    Put("}");
    PutNewline();
}

void OTextArchive::BeginCollection(bool multiline)
{
    EnterNesting();
    Push(multiline ? MultiLineCollectionContext : SingleLineCollectionContext);
    Put("[");
    if (OnSingleLine())
        return;
    PutNewline();
    ++indentation_;
}

void OTextArchive::EndCollection()
{
    LeaveNesting();
    // As in BeginCollection after its push, the collection's own kind decides the layout. A
    // single-line collection comes out as "[ 1.00000 2.00000 ]".
    if (OnSingleLine()) {
        PopCollection();
        Put(" ]");
        return;
    }
    PopCollection();
    // No newline is written after "]". Inside a field, EndField supplies it.
    --indentation_;
    PutIndent();
    Put("]");
}

void OTextArchive::BeginItem()
{
    Push(ItemContext);
    if (OnSingleLine())
        Put(" ");
}

void OTextArchive::EndItem()
{
    Pop(ItemContext);
}

void OTextArchive::BeginField(const std::string& name)
{
    const bool singleLine = OnSingleLine();
    Push(FieldContext);
    // Within a single-line context, the name follows the space before it instead of starting a new
    // line.
    if (!singleLine)
        PutIndent();
    Put(name);
    Put(" ");
}

void OTextArchive::EndField()
{
    Pop(FieldContext);
    if (OnSingleLine())
        Put(" ");
    else
        PutNewline();
}

void OTextArchive::WriteFloat(float value)
{
    // "%0.5f" of an infinity could never be read back; the largest finite
    // float of the same sign reads back as itself.
    if (std::isinf(value))
        value = std::signbit(value) ? -FLT_MAX : FLT_MAX;
    Put(FloatToString(value));
}

void OTextArchive::WriteInt(int32_t value)
{
    Put(IntToString(value));
}

void OTextArchive::WriteUInt(uint32_t value)
{
    Put(UIntToString(value));
}

void OTextArchive::WriteHex(uint32_t value)
{
    char text[16];
    // "0x%08X" always takes ten characters plus the terminator, so it fits. For example, 255 gives
    // 0x000000FF.
    FormatToBuffer(sizeof text, text, "0x%08X", value);
    Put(text);
}

void OTextArchive::WriteBool(bool value)
{
    Put(value ? "true" : "false");
}

void OTextArchive::WriteString(const std::string& value)
{
    std::string quoted;
    quoted.reserve(value.size() + 2);
    quoted += '"';
    for (char c : value) {
        switch (c) {
        case '\t': quoted += "\\t"; break;
        case '\n': quoted += "\\n"; break;
        case '\r': quoted += "\\r"; break;
        case '"': quoted += "\\\""; break;
        // Single quotes are escaped as well, since tags and strings may be quoted either way.
        case '\'': quoted += "\\'"; break;
        case '\\': quoted += "\\\\"; break;
        default: quoted += c;
        }
    }
    quoted += '"';
    Put(quoted);
}

} // namespace Zobrel
