#pragma once

#include <X11/Xlib.h>

#include <cstdint>
#include <string>
#include <vector>

namespace VandrilTest {

// 8-bit RGBA pixels, rows top to bottom.
struct RgbaImage {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> pixels;
};

// The window's pixels as the X server has them (XGetImage), opaque.
RgbaImage CaptureWindow(Display* display, Window window);

RgbaImage ReadPng(const std::string& path);
void WritePng(const std::string& path, const RgbaImage& image);

// Empty when every pixel of `shot` is within `tolerance` levels per channel
// of the reference image; pixels whose reference alpha is 0 may be anything.
// Otherwise what differs, for the failure message.
std::string CompareWithReference(const RgbaImage& shot, const RgbaImage& reference, int tolerance = 3);

// The rectangle of `image` at (x, y); parts outside the image stay transparent.
RgbaImage Crop(const RgbaImage& image, int x, int y, int width, int height);

struct Rgb {
    int r, g, b;
};

// Pixels of the rectangle [x0, x1) x [y0, y1) within `tolerance` levels of
// `colour` in every channel.
int CountPixels(const RgbaImage& shot, int x0, int y0, int x1, int y1, Rgb colour, int tolerance = 24);

} // namespace VandrilTest
