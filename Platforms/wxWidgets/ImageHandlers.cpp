/*
 * Adds the PNG handler to wxImage once; later calls find it and add none.
 */
#include "Platforms/wxWidgets/ImageHandlers.h"

#include <wx/image.h>

namespace Zobrel::wxWidgets {

void EnsurePngImageHandler()
{
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
        wxImage::AddHandler(new wxPNGHandler);
}

} // namespace Zobrel::wxWidgets
