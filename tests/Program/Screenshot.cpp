/*
 * Captures X windows as RGBA byte images, reads and writes them as PNG through libpng's simplified
 * API, and compares, crops and counts their pixels. Each RgbaImage holds width × height pixels of
 * four bytes (red, green, blue, alpha), row after row from the top; a capture always has alpha
 * 255. CompareWithReference skips the reference pixels whose alpha is zero, so a reference PNG can
 * leave parts of a window unchecked. The screen saver tests poll captures against a reference
 * until the difference string comes back empty.
 */
#include "Screenshot.h"

#include <X11/Xutil.h>
#include <png.h>

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <stdexcept>

namespace VandrilTest {

namespace {

    std::uint8_t Channel(unsigned long pixel, unsigned long mask)
    {
        // Scales the colour field under `mask` to 0..255: fields of 8 bits or more keep their top
        // 8 bits, and narrower ones are stretched. For mask 0xF800 and pixel 0xF800, shift is 11,
        // bits is 5, value is 31, and 31 * 255 / 31 gives 255.
        const int shift = std::countr_zero(mask);
        const int bits = std::popcount(mask);
        const unsigned long value = (pixel & mask) >> shift;
        return std::uint8_t(bits >= 8 ? value >> (bits - 8) : value * 255 / ((1ul << bits) - 1));
    }

} // namespace

RgbaImage CaptureWindow(Display* display, Window window)
{
    XWindowAttributes attributes {};
    // A missing window throws here rather than giving an empty image, so a polling wait ends with
    // the exception.
    if (!XGetWindowAttributes(display, window, &attributes))
        throw std::runtime_error("no such window");
    XImage* image = XGetImage(display, window, 0, 0, unsigned(attributes.width), unsigned(attributes.height),
                              AllPlanes, ZPixmap);
    if (!image)
        throw std::runtime_error("XGetImage failed");
    RgbaImage shot { attributes.width, attributes.height, {} };
    shot.pixels.reserve(std::size_t(shot.width) * std::size_t(shot.height) * 4);
    for (int y = 0; y < shot.height; ++y) {
        for (int x = 0; x < shot.width; ++x) {
            // XGetPixel gives the raw pixel in the window's visual, and the channels are then
            // split out by that visual's masks.
            const unsigned long pixel = XGetPixel(image, x, y);
            shot.pixels.push_back(Channel(pixel, attributes.visual->red_mask));
            shot.pixels.push_back(Channel(pixel, attributes.visual->green_mask));
            shot.pixels.push_back(Channel(pixel, attributes.visual->blue_mask));
            shot.pixels.push_back(255);
        }
    }
    // Frees the server image once every pixel has been copied into `shot`.
    XDestroyImage(image);
    return shot;
}

RgbaImage ReadPng(const std::string& path)
{
    png_image png {};
    png.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&png, path.c_str()))
        throw std::runtime_error("cannot read " + path);
    // The format is set after begin_read, so libpng converts grey, palette or alpha-less files to
    // 8-bit RGBA. PNG_IMAGE_SIZE reads this format, so the buffer must be sized after it is set.
    png.format = PNG_FORMAT_RGBA;
    RgbaImage image { int(png.width), int(png.height), std::vector<std::uint8_t>(PNG_IMAGE_SIZE(png)) };
    if (!png_image_finish_read(&png, nullptr, image.pixels.data(), 0, nullptr))
        throw std::runtime_error("cannot decode " + path);
    return image;
}

void WritePng(const std::string& path, const RgbaImage& image)
{
    png_image png {};
    png.version = PNG_IMAGE_VERSION;
    png.width = png_uint_32(image.width);
    png.height = png_uint_32(image.height);
    png.format = PNG_FORMAT_RGBA;
    // Stride 0 means tightly packed rows, so `pixels` must hold width × height × 4 bytes.
    if (!png_image_write_to_file(&png, path.c_str(), 0, image.pixels.data(), 0, nullptr))
        throw std::runtime_error("cannot write " + path);
}

std::string CompareWithReference(const RgbaImage& shot, const RgbaImage& reference, int tolerance)
{
    // Sizes are checked first because the loop indexes the reference by the shot's offsets.
    if (shot.width != reference.width || shot.height != reference.height) {
        return "size " + std::to_string(shot.width) + "x" + std::to_string(shot.height) + ", expected "
            + std::to_string(reference.width) + "x" + std::to_string(reference.height);
    }
    int differing = 0;
    std::string first;
    for (std::size_t i = 0; i < shot.pixels.size(); i += 4) {
        if (reference.pixels[i + 3] == 0)
            continue;
        for (std::size_t c = 0; c < 3; ++c) {
            if (std::abs(int(shot.pixels[i + c]) - int(reference.pixels[i + c])) > tolerance) {
                // Each pixel counts once, however many of its channels differ. For width 160,
                // offset i = 648 is pixel 162, reported as (2, 1).
                if (differing++ == 0) {
                    const int pixel = int(i / 4);
                    first = "first at (" + std::to_string(pixel % shot.width) + ", "
                        + std::to_string(pixel / shot.width) + ")";
                }
                break;
            }
        }
    }
    return differing == 0 ? std::string() : std::to_string(differing) + " pixels differ, " + first;
}

RgbaImage Crop(const RgbaImage& image, int x, int y, int width, int height)
{
    // Parts of the crop outside the source stay zero bytes, which is transparent black.
    RgbaImage cropped { width, height,
        std::vector<std::uint8_t>(std::size_t(width) * std::size_t(height) * 4) };
    for (int row = 0; row < height; ++row) {
        for (int column = 0; column < width; ++column) {
            const int sx = x + column;
            const int sy = y + row;
            if (sx < 0 || sy < 0 || sx >= image.width || sy >= image.height)
                continue;
            const std::size_t from = (std::size_t(sy) * std::size_t(image.width) + std::size_t(sx)) * 4;
            const std::size_t to = (std::size_t(row) * std::size_t(width) + std::size_t(column)) * 4;
            std::copy_n(
                image.pixels.begin() + std::ptrdiff_t(from), 4, cropped.pixels.begin() + std::ptrdiff_t(to));
        }
    }
    return cropped;
}

int CountPixels(const RgbaImage& shot, int x0, int y0, int x1, int y1, Rgb colour, int tolerance)
{
    int count = 0;
    // The rectangle is clamped to the image, with x1 and y1 exclusive; alpha is ignored.
    for (int y = std::max(y0, 0); y < y1 && y < shot.height; ++y) {
        for (int x = std::max(x0, 0); x < x1 && x < shot.width; ++x) {
            const std::uint8_t* p
                = &shot.pixels[(std::size_t(y) * std::size_t(shot.width) + std::size_t(x)) * 4];
            count += std::abs(p[0] - colour.r) <= tolerance && std::abs(p[1] - colour.g) <= tolerance
                    && std::abs(p[2] - colour.b) <= tolerance
                ? 1
                : 0;
        }
    }
    return count;
}

} // namespace VandrilTest
