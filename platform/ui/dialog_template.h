// Dialog templates and images as data: what the program's resources hold and
// every backend builds its windows from.
#pragma once
#include <string>
#include <vector>

namespace platform {

struct UiTexts;  // platform/ui/ui_texts.h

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
    Chart,  // series of points over days (platform/ui/chart.h)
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
    StyleSunken = 1u << 8,      // thin sunken edge / client edge
    StyleCenterV = 1u << 9,     // static: text centred vertically
    StyleNoPrefix = 1u << 10,   // static: no mnemonic processing
    StyleSmooth = 1u << 11,     // progress bar
    StyleReport = 1u << 12,     // list view: report view with headers
    StylePassword = 1u << 13,   // edit: shows a mark for each character, never the text
    StyleOwnerData = 1u << 14,  // list view: the program keeps the rows (ListSetRowSource)
};

struct ControlTemplate {
    int id;
    ControlKind kind;
    std::string text;  // UTF-8 in the source; backends convert it to Shift-JIS when they build the window
    int x, y, cx, cy;  // dialog units
    unsigned style;
    int image = 0;  // resource id of a picture's bitmap or icon
};

// How a control follows a window that is resized: each edge moves by this
// many percent of the change in the window's width (left, right) or height
// (top, bottom). A control with no anchor keeps its place and size.
struct ControlAnchor {
    int id;
    int left, top, right, bottom;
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
    // Non-empty: the window can be resized and maximised, never below cx x cy.
    std::vector<ControlAnchor> anchors = {};
};

// The anchor of control `id` in `tmpl`, or nullptr.
const ControlAnchor* FindAnchor(const DialogTemplate& tmpl, int id);

// PNG bytes built into the executable.
struct EmbeddedImage {
    const unsigned char* data;
    unsigned size;
};

// The program's own resources, looked up by id as the platform's resource
// section is. The program registers its table once, before its first dialog.
struct ProgramResources {
    // The template of a dialog id, or nullptr when there is none.
    const DialogTemplate* (*findTemplate)(int id);
    // Icon 128 is drawn at these sizes (pixels square), smallest first.
    std::vector<int> (*iconSizes)();
    // Icon 128 at the smallest of its sizes with at least `pixels` pixels, or at its largest.
    EmbeddedImage (*iconImage)(int pixels);
    // Bitmap 129 at one pixel per unit, or at two for a scale of 2 and more.
    EmbeddedImage (*logoImage)(int scale);
    // The words the platform shows of its own accord.
    const UiTexts& (*uiTexts)();
};

void SetProgramResources(const ProgramResources* resources);
// The registered table; before the program registered one, a table that
// holds no template, no image and empty texts.
const ProgramResources& Resources();

}  // namespace platform
