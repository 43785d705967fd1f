// The program's dialog templates, strings and images.
#pragma once
#include <vector>

#include "platform/ui/dialog_template.h"

namespace res {

using platform::ControlKind;
using platform::ControlTemplate;
using platform::DialogTemplate;
using platform::EmbeddedImage;
using enum platform::ControlStyle;

// The template of a dialog id, or nullptr when there is none.
const DialogTemplate* FindTemplate(int id);

// String table.
const char* LoadStringUtf8(int id);

// Icon 128 is drawn at these sizes (pixels square), smallest first.
std::vector<int> IconSizes();
// Icon 128 at the smallest of its sizes with at least `pixels` pixels, or at
// its largest.
EmbeddedImage IconImage(int pixels);
// Bitmap 129, 141 x 79 pixels; at twice that for a scale of 2 and more.
EmbeddedImage LogoImage(int scale = 1);

// All of the above as the table the platform layer looks resources up in.
const platform::ProgramResources& Resources();

}  // namespace res
