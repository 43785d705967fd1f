// A second yardstick for start-up time: the main window's controls, at their
// template places and with the window's font, made as plain wx controls in a
// plain wx dialog. None of the program's own work happens: no settings, no
// item file, no style adjustments. The gap between this and the bare dialog
// is what the toolkit needs for these controls; the gap between the program
// and this is the program's own.
#include <wx/dataview.h>
#include <wx/mstream.h>
#include <wx/wx.h>

#include "platform/ui/dialog_template.h"
#include "res/dialog_templates.h"
#include "res/resource.h"

namespace {

using res::ControlKind;

// The item list's headers, as the program gives them.
const char* const kHeaders[10] = {"管理No.",      "項目名",    "検索URL", "キーワード１", "キーワード２",
                                  "キーワード３", "Y検索総数", "Y順位",   "G検索総数",    "G順位"};

wxBitmap Png(const res::EmbeddedImage& png) {
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG)) wxImage::AddHandler(new wxPNGHandler);
    wxMemoryInputStream in(png.data, png.size);
    return wxBitmap(wxImage(in, wxBITMAP_TYPE_PNG));
}

class PlainApp : public wxApp {
public:
    bool OnInit() override {
        const res::DialogTemplate& t = *res::FindTemplate(IDD_MAIN);
        wxDialog dialog(nullptr, wxID_ANY, wxString::FromUTF8(t.caption.c_str()));
        wxFontInfo info(t.pointSize);
        info.FaceName(wxString::FromUTF8(t.fontName.c_str()) + ",IPAPGothic,Noto Sans CJK JP,IPAGothic");
        dialog.SetOwnFont(wxFont(info));
        const wxSize base = dialog.ConvertDialogToPixels(wxSize(4, 8));
        auto px = [&](int x, int y) { return wxPoint(x * base.x / 4, y * base.y / 8); };
        auto sz = [&](int x, int y) { return wxSize(x * base.x / 4, y * base.y / 8); };
        dialog.SetClientSize(sz(t.cx, t.cy));
        for (const res::ControlTemplate& c : t.controls) {
            const wxPoint pos = px(c.x, c.y);
            const wxSize size = sz(c.cx, c.cy);
            wxString text = wxString::FromUTF8(c.text.c_str());
            text.Replace("\r\n", "\n");
            wxWindow* w = nullptr;
            switch (c.kind) {
                case ControlKind::PushButton:
                case ControlKind::DefPushButton:
                    w = new wxButton(&dialog, wxID_ANY, text, pos, size);
                    break;
                case ControlKind::GroupBox:
                    w = new wxStaticBox(&dialog, wxID_ANY, text, pos, size);
                    break;
                case ControlKind::RadioButton:
                    w = new wxRadioButton(&dialog, wxID_ANY, text, pos, size, wxRB_GROUP);
                    break;
                case ControlKind::AutoCheckBox:
                    w = new wxCheckBox(&dialog, wxID_ANY, text, pos, size);
                    break;
                case ControlKind::Edit:
                    w = new wxTextCtrl(&dialog, wxID_ANY, text, pos, size, wxTE_RIGHT);
                    break;
                case ControlKind::Static:
                    w = new wxStaticText(&dialog, wxID_ANY, text, pos, size, wxST_NO_AUTORESIZE);
                    break;
                case ControlKind::ListView: {
                    auto* list = new wxDataViewListCtrl(&dialog, wxID_ANY, pos, size, wxDV_MULTIPLE);
                    for (const char* h : kHeaders) list->AppendTextColumn(wxString::FromUTF8(h));
                    w = list;
                    break;
                }
                case ControlKind::Progress:
                    w = new wxGauge(&dialog, wxID_ANY, 100, pos, size, wxGA_HORIZONTAL | wxGA_SMOOTH);
                    break;
                case ControlKind::BitmapPicture:
                    w = new wxStaticBitmap(&dialog, wxID_ANY, Png(res::LogoImage()), pos, size);
                    break;
                case ControlKind::IconPicture:
                    w = new wxStaticBitmap(&dialog, wxID_ANY, Png(res::IconImage(32)), pos, size);
                    break;
                case ControlKind::Chart:  // the main window has none
                    break;
            }
            if (w && (c.style & res::StyleHidden)) w->Hide();
            if (w && (c.style & res::StyleDisabled)) w->Disable();
        }
        dialog.ShowModal();
        return false;
    }
};

}  // namespace

wxIMPLEMENT_APP(PlainApp);
