// Writes the Windows resource script of the dialog templates in res/, so that
// the Windows program's DIALOGEX resources and the other backends' windows
// come from one source. The script is UTF-8 (windres mangles Shift-JIS, whose
// second bytes may be a backslash); the resource compiler stores UTF-16.
//   gen_dialog_rc <out.rc> <icon.ico> <logo.bmp>
#include <cstdio>
#include <string>

#include "platform/ui/tab_order.h"
#include "res/dialog_templates.h"
#include "res/resource.h"

namespace {

using res::ControlKind;

// A string literal of the resource script: quotes doubled, CR and LF escaped.
std::string Quoted(const std::string& text) {
    std::string out = "\"";
    for (char c : text) {
        if (c == '"')
            out += "\"\"";
        else if (c == '\\')
            out += "\\\\";
        else if (c == '\r')
            out += "\\r";
        else if (c == '\n')
            out += "\\n";
        else
            out += c;
    }
    return out + "\"";
}

struct KindShape {
    ControlKind kind;
    const char* windowClass;
    const char* style;
    bool tabStop;
};

// clang-format off
constexpr KindShape kShapes[] = {
    {ControlKind::PushButton,    "Button",            "BS_PUSHBUTTON",    true},
    {ControlKind::DefPushButton, "Button",            "BS_DEFPUSHBUTTON", true},
    {ControlKind::GroupBox,      "Button",            "BS_GROUPBOX",      false},
    {ControlKind::RadioButton,   "Button",            "BS_RADIOBUTTON",   true},
    {ControlKind::AutoCheckBox,  "Button",            "BS_AUTOCHECKBOX",  true},
    {ControlKind::Edit,          "Edit",              "ES_LEFT",          true},
    {ControlKind::Static,        "Static",            "SS_LEFT",          false},
    {ControlKind::ListView,      "SysListView32",     "LVS_SHOWSELALWAYS", true},
    {ControlKind::Progress,      "msctls_progress32", "0",                false},
    {ControlKind::BitmapPicture, "Static",            "SS_BITMAP",        false},
    {ControlKind::IconPicture,   "Static",            "SS_ICON",          false},
    // The program's own control, registered by the Windows backend.
    {ControlKind::Chart,         "KovantisChart",     "0",                false},
};
// clang-format on

const KindShape* ShapeOf(ControlKind kind) {
    for (const KindShape& s : kShapes)
        if (s.kind == kind) return &s;
    return nullptr;
}

// `groupStart`: the control begins a group of the dialog manager (the arrows
// move inside a group; radio buttons next to each other make one).
bool WriteControl(std::FILE* out, const res::ControlTemplate& c, bool groupStart) {
    const KindShape* shape = ShapeOf(c.kind);
    if (shape == nullptr) return false;
    std::string style = shape->style;
    std::string exStyle;
    auto add = [&](unsigned bit, const char* name) {
        if (c.style & bit) style += std::string(" | ") + name;
    };
    // A CONTROL statement is visible unless it says otherwise.
    style += (c.style & res::StyleHidden) ? " | NOT WS_VISIBLE" : " | WS_VISIBLE";
    if (shape->tabStop && !(c.style & res::StyleNoTabStop)) style += " | WS_TABSTOP";
    if (groupStart) style += " | WS_GROUP";
    add(res::StyleDisabled, "WS_DISABLED");
    add(res::StyleMultiLine, "BS_MULTILINE");
    add(res::StyleRightAlign, "ES_RIGHT");
    add(res::StyleReadOnly, "ES_READONLY");
    add(res::StyleAutoHScroll, "ES_AUTOHSCROLL");
    add(res::StyleBorder, "WS_BORDER");
    add(res::StyleCenterV, "SS_CENTERIMAGE");
    add(res::StyleNoPrefix, "SS_NOPREFIX");
    add(res::StyleSmooth, "PBS_SMOOTH");
    add(res::StyleReport, "LVS_REPORT");
    add(res::StylePassword, "ES_PASSWORD");
    add(res::StyleOwnerData, "LVS_OWNERDATA");
    if (c.style & res::StyleSunken) {
        // A static draws its own thin sunken edge; other controls get the window's.
        if (c.kind == ControlKind::Static)
            style += " | SS_SUNKEN";
        else
            exStyle = ", WS_EX_STATICEDGE";
    }
    const bool picture = c.kind == ControlKind::BitmapPicture || c.kind == ControlKind::IconPicture;
    const std::string text = picture ? std::to_string(c.image) : Quoted(c.text);
    std::fprintf(out, "    CONTROL %s, %d, \"%s\", %s, %d, %d, %d, %d%s\n", text.c_str(), c.id, shape->windowClass,
                 style.c_str(), c.x, c.y, c.cx, c.cy, exStyle.c_str());
    return true;
}

bool WriteDialog(std::FILE* out, const res::DialogTemplate& d) {
    std::string style = "DS_MODALFRAME | DS_SETFONT | WS_POPUP | WS_CAPTION | WS_SYSMENU";
    if (d.fontName == "MS Shell Dlg") style += " | DS_FIXEDSYS";
    if (d.minimizeBox) style += " | WS_MINIMIZEBOX";
    if (!d.anchors.empty()) style += " | WS_THICKFRAME | WS_MAXIMIZEBOX";
    std::fprintf(out, "\n%d DIALOGEX 0, 0, %d, %d\nSTYLE %s\n", d.id, d.cx, d.cy, style.c_str());
    if (d.appWindow) std::fprintf(out, "EXSTYLE WS_EX_APPWINDOW\n");
    std::fprintf(out, "CAPTION %s\nFONT %d, %s, 0, 0, 0x80\nBEGIN\n", Quoted(d.caption).c_str(), d.pointSize,
                 Quoted(d.fontName).c_str());
    // The dialog manager's tab order is the order of the script. Where the
    // template gives its own order, each stop is a group of its own.
    bool afterRadio = false;
    for (const res::ControlTemplate* c : platform::ControlsInTabOrder(d)) {
        const bool radio = c->kind == ControlKind::RadioButton;
        const bool groupStart = !d.tabOrder.empty() && ShapeOf(c->kind) != nullptr && ShapeOf(c->kind)->tabStop &&
                                !(c->style & res::StyleHidden) && !(radio && afterRadio);
        afterRadio = radio;
        if (!WriteControl(out, *c, groupStart)) return false;
    }
    std::fprintf(out, "END\n");
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s out.rc icon.ico logo.bmp\n", argv[0]);
        return 2;
    }
    std::FILE* out = std::fopen(argv[1], "wb");
    if (out == nullptr) return 1;
    std::fprintf(out,
                 "// Generated from res/dialog_templates.cpp by tools/gen_dialog_rc.cpp; do not edit.\n"
                 "#pragma code_page(65001)\n#include <windows.h>\n#include <commctrl.h>\n\n");
    std::fprintf(out, "%d ICON %s\n%d BITMAP %s\n", IDR_MAINFRAME, Quoted(argv[2]).c_str(), IDB_LOGO,
                 Quoted(argv[3]).c_str());
    bool ok = true;
    for (int id : {IDD_ABOUTBOX, IDD_MAIN, IDD_ITEM, IDD_HISTORY, IDD_SOURCES, IDD_RUN_SUMMARY, IDD_RUN_PROBLEMS,
                   IDD_RUN_SETTINGS}) {
        const res::DialogTemplate* d = res::FindTemplate(id);
        ok = ok && d != nullptr && WriteDialog(out, *d);
    }
    ok = std::fclose(out) == 0 && ok;
    return ok ? 0 : 1;
}
