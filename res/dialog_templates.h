// Dialog templates as data: both backends build their windows from these.
#pragma once
#include <string>
#include <vector>

namespace res {

enum class ControlKind {
    PushButton,
    DefPushButton,
    GroupBox,
    RadioButton,  // check set by code only
    AutoCheckBox,
    Edit,
    Static,
    ListView,
    Progress,
    BitmapPicture,
    IconPicture,
    Chart,  // series of points over days (platform/chart.h)
};

// Style bits that matter to the backends.
enum ControlStyle : unsigned {
    StyleNone = 0,
    StyleHidden = 1u << 0,
    StyleDisabled = 1u << 1,
    StyleNoTabStop = 1u << 2,
    StyleMultiLine = 1u << 3,   // button text on several lines
    StyleRightAlign = 1u << 4,  // edit: right-aligned text
    StyleReadOnly = 1u << 5,
    StyleAutoHScroll = 1u << 6,
    StyleBorder = 1u << 7,
    StyleSunken = 1u << 8,     // thin sunken edge / client edge
    StyleCenterV = 1u << 9,    // static: text centred vertically
    StyleNoPrefix = 1u << 10,  // static: no mnemonic processing
    StyleSmooth = 1u << 11,    // progress bar
    StyleReport = 1u << 12,    // list view: report view with headers
};

struct ControlTemplate {
    int id;
    ControlKind kind;
    std::string text;  // UTF-8 in the source; backends convert it to Shift-JIS when they build the window
    int x, y, cx, cy;  // dialog units
    unsigned style;
    int image = 0;  // resource id of a picture's bitmap or icon
};

struct DialogTemplate {
    int id;
    std::string caption;  // UTF-8
    int cx, cy;           // dialog units
    std::string fontName;
    int pointSize;
    bool minimizeBox;
    bool appWindow;                         // own taskbar button
    std::vector<ControlTemplate> controls;  // template order = tab order
};

// The template of a dialog id, or nullptr when there is none.
const DialogTemplate* FindTemplate(int id);

// String table.
const char* LoadStringUtf8(int id);

// Embedded images (PNG bytes).
struct EmbeddedImage {
    const unsigned char* data;
    unsigned size;
};
// Icon 128 is drawn at these sizes (pixels square), smallest first.
std::vector<int> IconSizes();
// Icon 128 at the smallest of its sizes with at least `pixels` pixels, or at
// its largest.
EmbeddedImage IconImage(int pixels);
// Bitmap 129, 141 x 79 pixels; at twice that for a scale of 2 and more.
EmbeddedImage LogoImage(int scale = 1);

}  // namespace res
