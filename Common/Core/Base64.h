#pragma once

// Base64 with the standard alphabet and "=" padding, from one stream into
// another. The streams are any type with the engine stream's byte interface
// (IsEof, ReadByte (char&) and WriteByte), so this layer needs no storage.

namespace Zobrel {

// Three bytes (count 1 to 3 of them used) into four characters.
void Base64EncodeBlock(const unsigned char input[3], int count, char output[4]);
// Four six-bit values into three bytes.
void Base64DecodeBlock(const unsigned char sixBits[4], unsigned char output[3]);
// The six-bit value of an alphabet character, or -1 for any other byte.
int Base64CharValue(char c);

// Writes the input from its position to its end as lines of lineLength / 4
// blocks, each line ended by CR LF; a length below 4 ends a line after
// every block.
template <class InputStream, class OutputStream>
void Base64Encode(InputStream& input, OutputStream& output, int lineLength)
{
    if (input.IsEof())
        return;
    const int blocksPerLine = lineLength / 4;
    int blocksOnLine = 0;
    while (!input.IsEof()) {
        unsigned char bytes[3] = { 0, 0, 0 };
        int count = 0;
        char byte;
        while (count < 3 && !input.IsEof() && input.ReadByte(byte))
            bytes[count++] = static_cast<unsigned char>(byte);
        if (count > 0) {
            char text[4];
            Base64EncodeBlock(bytes, count, text);
            for (char c : text)
                output.WriteByte(c);
            ++blocksOnLine;
        }
        if (blocksOnLine >= blocksPerLine || input.IsEof()) {
            if (blocksOnLine > 0) {
                output.WriteByte('\r');
                output.WriteByte('\n');
            }
            blocksOnLine = 0;
        }
        if (count == 0)
            break; // a stream that claims more data but yields none
    }
}

// Decodes the alphabet characters from the input's position to its end,
// skipping every other byte (line ends, blanks and "=" included). A last
// block of one character gives nothing.
template <class InputStream, class OutputStream>
void Base64Decode(InputStream& input, OutputStream& output)
{
    while (!input.IsEof()) {
        unsigned char sixBits[4] = { 0, 0, 0, 0 };
        int count = 0;
        char c;
        while (count < 4 && !input.IsEof() && input.ReadByte(c)) {
            const int value = Base64CharValue(c);
            if (value >= 0)
                sixBits[count++] = static_cast<unsigned char>(value);
        }
        if (count >= 2) {
            unsigned char bytes[3];
            Base64DecodeBlock(sixBits, bytes);
            for (int i = 0; i < count - 1; ++i)
                output.WriteByte(static_cast<char>(bytes[i]));
        }
    }
}

} // namespace Zobrel
