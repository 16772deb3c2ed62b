/*
 * Converts between bytes and Base64 one block at a time: three bytes become four six-bit alphabet
 * indices, four indices become three bytes, and a lookup maps a character back to its index.
 */
#include "Common/Core/Base64.h"

namespace Zobrel {

namespace {

    constexpr char ALPHABET[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

} // namespace

void Base64EncodeBlock(const unsigned char input[3], int count, char output[4])
{
    output[0] = ALPHABET[input[0] >> 2];
    output[1] = ALPHABET[((input[0] & 0x03) << 4) | (input[1] >> 4)];
    // With count 1 only two characters carry data and two '=' pad the block; with count 2, one '='
    // does.
    output[2] = count > 1 ? ALPHABET[((input[1] & 0x0F) << 2) | (input[2] >> 6)] : '=';
    output[3] = count > 2 ? ALPHABET[input[2] & 0x3F] : '=';
}

void Base64DecodeBlock(const unsigned char sixBits[4], unsigned char output[3])
{
    output[0] = static_cast<unsigned char>(sixBits[0] << 2 | sixBits[1] >> 4);
    output[1] = static_cast<unsigned char>(sixBits[1] << 4 | sixBits[2] >> 2);
    output[2] = static_cast<unsigned char>(sixBits[2] << 6 | sixBits[3]);
}

int Base64CharValue(char c)
{
    if (c >= 'A' && c <= 'Z')
        return c - 'A';
    if (c >= 'a' && c <= 'z')
        return c - 'a' + 26;
    if (c >= '0' && c <= '9')
        return c - '0' + 52;
    if (c == '+')
        return 62;
    if (c == '/')
        return 63;
    return -1;
}

} // namespace Zobrel
