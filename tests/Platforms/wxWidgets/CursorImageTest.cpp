/*
 * Tests of CursorImage: Load reads a PNG from the mounted folder by name and accepts only images
 * with alpha, and Make builds a cursor the X server shows. The fixture mounts the storage test's
 * folder as a bundle and registers a PNG handler if none is present. ShowAndReadBack sets a cursor
 * on a window, warps the pointer onto it and polls the server through a second X connection with
 * XFixes until a predicate accepts what the server shows.
 */
#include "Platforms/wxWidgets/CursorImage.h"

#include "tests/Platforms/wxWidgets/GuiApplication.h"
#include "tests/Common/Storage/StorageFixture.h"

#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/frame.h>
#include <wx/init.h>
#include <wx/utils.h>

#include <X11/Xlib.h>
#include <X11/extensions/Xfixes.h>

#include <chrono>
#include <cstdlib>
#include <thread>
#include <vector>

namespace {

using namespace Zobrel;

// What the X server shows as the pointer right now.
struct ServerCursor {
    int width = 0;
    int height = 0;
    int hotspotX = 0;
    int hotspotY = 0;
    // One pixel per entry, in rows, width times height entries, packed as ARGB in the low 32 bits
    // of each unsigned long.
    std::vector<unsigned long> argb;
};

// Returns a zero-sized cursor with no pixels when XFixes gives no image; otherwise copies the
// pixels and frees the server's copy.
ServerCursor ReadServerCursor(Display* display)
{
    ServerCursor cursor;
    XFixesCursorImage* image = XFixesGetCursorImage(display);
    if (!image)
        return cursor;
    cursor = { image->width, image->height, image->xhot, image->yhot,
               std::vector<unsigned long>(image->pixels, image->pixels + image->width * image->height) };
    XFree(image);
    return cursor;
}

// An RGBA image whose top-left pixel is opaque red, the one right of it
// half-transparent, the rest transparent blue.
wxImage MakeRgbaImage(int width, int height)
{
    // The whole image is made blue, then fully transparent. Pixel (0, 0) becomes opaque red, and
    // pixel (1, 0) stays blue at alpha 128.
    wxImage image(width, height);
    image.SetRGB(wxRect(0, 0, width, height), 0, 0, 255);
    image.InitAlpha();
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.SetAlpha(x, y, 0);
    image.SetRGB(0, 0, 255, 0, 0);
    image.SetAlpha(0, 0, 255);
    image.SetAlpha(1, 0, 128);
    return image;
}

// Lets polling wait for the test's 16-pixel-wide cursor instead of the cursor shown before it.
bool IsSixteenWide(const ServerCursor& cursor) { return cursor.width == 16; }

// True only for a cursor that has pixels and none with a nonzero alpha byte. A failed read has no
// pixels, so polling goes on.
bool IsInvisible(const ServerCursor& cursor)
{
    for (unsigned long pixel : cursor.argb)
        if (pixel & 0xFF000000u)
            return false;
    return !cursor.argb.empty();
}

class CursorImageTest : public VandrilTest::WithGuiApplication<VandrilTest::StorageTest> {
protected:
    void SetUp() override
    {
        // Returns early when the GUI base skips the test. Mounting the folder lets Load find
        // "Cursors/Hand" by name, without the extension.
        WithGuiApplication::SetUp();
        if (IsSkipped())
            return;
        bundles->MountDirectory(dir.Path());
        if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
            wxImage::AddHandler(new wxPNGHandler);
    }

    void SavePng(const std::string& name, const wxImage& image)
    {
        // An empty file is written at the name through the folder helper first; the image is then
        // saved over it at the same full path.
        dir.WriteFile(name, "");
        ASSERT_TRUE(image.SaveFile(At(name), wxBITMAP_TYPE_PNG));
    }

    // Shows the cursor on a window under the pointer and reads it back from
    // the server once `arrived` accepts it (or after two seconds).
    template <class Arrived>
    ServerCursor ShowAndReadBack(const wxCursor& cursor, Arrived arrived)
    {
        // A 200 by 200 frame at the origin. Each of up to 100 tries, 20 ms apart, warps the
        // pointer to (50, 50), lets the toolkit run and syncs before reading, about two seconds in
        // all.
        auto* frame = new wxFrame(nullptr, wxID_ANY, "cursor", wxPoint(0, 0), wxSize(200, 200));
        auto* panel = new wxWindow(frame, wxID_ANY);
        frame->Show();
        panel->SetCursor(cursor);
        Display* display = XOpenDisplay(nullptr);
        ServerCursor shown;
        for (int attempt = 0; attempt < 100; ++attempt) {
            panel->WarpPointer(50, 50);
            wxTheApp->Yield();
            XSync(display, False);
            shown = ReadServerCursor(display);
            if (arrived(shown))
                break;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        // The last reading is returned even when the predicate never accepted it.
        XCloseDisplay(display);
        frame->Destroy();
        wxTheApp->Yield();
        return shown;
    }

};

TEST_F(CursorImageTest, LoadSplitsThirtyTwoBitPixelsIntoColourAndAlpha)
{
    // A 4 by 2 image: (0, 0) is opaque red, (1, 0) has alpha 128, and (3, 1) stays transparent
    // blue.
    SavePng("Cursors/Hand.png", MakeRgbaImage(4, 2));
    wxImage image;
    ASSERT_TRUE(wxWidgets::CursorImage::Load("Cursors/Hand", image));
    EXPECT_EQ(image.GetWidth(), 4);
    EXPECT_EQ(image.GetHeight(), 2);
    EXPECT_EQ(image.GetRed(0, 0), 255);
    EXPECT_EQ(image.GetBlue(0, 0), 0);
    EXPECT_EQ(image.GetAlpha(0, 0), 255);
    EXPECT_EQ(image.GetAlpha(1, 0), 128);
    EXPECT_EQ(image.GetBlue(3, 1), 255);
    EXPECT_EQ(image.GetAlpha(3, 1), 0);
}

TEST_F(CursorImageTest, MissingImageOrOtherPixelFormatCannotBeACursor)
{
    // A new wxImage has no alpha channel, so Load refuses it, as it does a file that is not there.
    wxImage rgb(4, 4);
    SavePng("Cursors/Opaque.png", rgb);
    wxImage image;
    EXPECT_FALSE(wxWidgets::CursorImage::Load("Cursors/Opaque", image));
    EXPECT_FALSE(wxWidgets::CursorImage::Load("Cursors/Missing", image));
}

TEST_F(CursorImageTest, ServerShowsTheImageWithItsClickPoint)
{
    SavePng("Cursors/Hand.png", MakeRgbaImage(16, 16));
    // Hotspot (3, 5). Entry 0 is opaque red, 0xFFFF0000. Entry 17 is pixel (1, 1) in a row of 16,
    // which is transparent.
    const ServerCursor shown = ShowAndReadBack(wxWidgets::CursorImage::Make("Cursors/Hand", 3, 5), IsSixteenWide);
    ASSERT_EQ(shown.width, 16);
    EXPECT_EQ(shown.height, 16);
    EXPECT_EQ(shown.hotspotX, 3);
    EXPECT_EQ(shown.hotspotY, 5);
    EXPECT_EQ(shown.argb[0] & 0xFFFFFFFFu, 0xFFFF0000u);
    EXPECT_EQ(shown.argb[17] & 0xFF000000u, 0u);
}

TEST_F(CursorImageTest, EmptyNameHidesTheCursor)
{
    SavePng("Cursors/Hand.png", MakeRgbaImage(16, 16));
    // Start from a visible image so that the change is seen.
    ShowAndReadBack(wxWidgets::CursorImage::Make("Cursors/Hand", 0, 0), IsSixteenWide);
    const ServerCursor shown = ShowAndReadBack(wxWidgets::CursorImage::Make("", 0, 0), IsInvisible);
    EXPECT_TRUE(IsInvisible(shown));
}

} // namespace
