// One dialog window built from its template.
// clang-format off
#include "platform/wx/wx_backend.h"  // first: it orders the platform's names before wx's
// clang-format on

#include <wx/clipbrd.h>
#include <wx/dataview.h>
#include <wx/evtloop.h>
#include <wx/fontenum.h>
#include <wx/gauge.h>
#include <wx/mstream.h>
#include <wx/statbmp.h>

#ifdef __WXGTK__
#include <gtk/gtk.h>
#endif

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/column_widths.h"
#include "platform/wx/wx_gtk_style.h"
#include "platform/wx/wx_text.h"

namespace platform::wx {

namespace {

using res::ControlKind;

// Rounds like the platform's MulDiv, for dialog-unit conversion.
int MulDiv(int value, int num, int den) { return (value * num + den / 2) / den; }

// The template's font, falling back to the first installed face that renders
// Japanese cleanly at dialog sizes. The faces go to Pango as one family list,
// which picks the first installed one itself: asking wx whether a face exists
// enumerates every font on the system, a large part of the start-up time.
wxFont DialogFont(const res::DialogTemplate& t) {
    wxString faces = wxString::FromUTF8(t.fontName) + ",IPAPGothic,Noto Sans CJK JP,IPAGothic";
    wxFontInfo info(t.pointSize > 0 ? t.pointSize : 9);
    info.FaceName(faces);
    return wxFont(info);
}

wxImage PngImage(const res::EmbeddedImage& png) {
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG)) wxImage::AddHandler(new wxPNGHandler);
    wxMemoryInputStream in(png.data, png.size);
    return wxImage(in, wxBITMAP_TYPE_PNG);
}

// A picture for a place of `box` pixels, from its images at one, two (and
// more) pixels per unit, smallest first: the toolkit draws the one with the
// pixels of the window's scale. A picture that fits is shown as drawn, pixel
// for pixel; a larger one is made smaller to fit, keeping its proportions.
wxBitmapBundle FitPicture(const std::vector<wxImage>& images, const wxSize& box) {
    if (images.empty() || !images[0].IsOk() || box.x <= 0 || box.y <= 0) return wxBitmapBundle();
    const wxSize natural = images[0].GetSize();
    const double fit = std::min({1.0, static_cast<double>(box.x) / natural.x, static_cast<double>(box.y) / natural.y});
    const wxSize size(std::max(1, static_cast<int>(natural.x * fit + 0.5)),
                      std::max(1, static_cast<int>(natural.y * fit + 0.5)));
    wxVector<wxBitmap> bitmaps;
    for (wxImage image : images) {
        if (!image.IsOk()) continue;
        const int times = std::max(1, (image.GetWidth() + natural.x / 2) / natural.x);
        if (image.GetSize() != size * times) image.Rescale(size.x * times, size.y * times, wxIMAGE_QUALITY_HIGH);
        bitmaps.push_back(wxBitmap(image));
    }
    return wxBitmapBundle::FromBitmaps(bitmaps);
}

// Icon 128 at `pixels` pixels per unit, and at two and three times that.
std::vector<wxImage> IconImages(int pixels) {
    std::vector<wxImage> images;
    for (int times = 1; times <= 3; ++times) images.push_back(PngImage(res::IconImage(pixels * times)));
    return images;
}

bool IsButtonLike(ControlKind k) {
    return k == ControlKind::PushButton || k == ControlKind::DefPushButton || k == ControlKind::RadioButton ||
           k == ControlKind::AutoCheckBox;
}

// Room a column header needs beside its text (the header button's padding
// and edges in the compact style).
constexpr int kHeaderPadding = 12;
// Room a cell needs beside its text (the cell's padding and the column's
// separator).
constexpr int kCellPadding = 12;

bool TakesFocus(ControlKind k) { return IsButtonLike(k) || k == ControlKind::Edit || k == ControlKind::ListView; }

std::u32string ToU32(const wxString& text) {
    std::u32string out;
    out.reserve(text.length());
    for (wxUniChar ch : text) out.push_back(static_cast<char32_t>(ch.GetValue()));
    return out;
}

wxString FromU32(const std::u32string& text) {
    wxString out;
    for (char32_t ch : text) out.Append(wxUniChar(static_cast<wxUint32>(ch)));
    return out;
}

// The text fields' own menu, in the tool's language whatever the desktop's.
enum EditCommand { kEditUndo = 1, kEditCut, kEditCopy, kEditPaste, kEditDelete, kEditSelectAll };
// clang-format off
const struct {
    int command;  // 0: a separator
    const char* label;
} kEditMenu[] = {
    {kEditUndo, "元に戻す(&U)"},
    {0, nullptr},
    {kEditCut, "切り取り(&T)"},
    {kEditCopy, "コピー(&C)"},
    {kEditPaste, "貼り付け(&P)"},
    {kEditDelete, "削除(&D)"},
    {0, nullptr},
    {kEditSelectAll, "すべて選択(&A)"},
};
// clang-format on

bool ClipboardHasText() {
    if (!wxTheClipboard->Open()) return false;
    const bool text = wxTheClipboard->IsSupported(wxDF_UNICODETEXT) || wxTheClipboard->IsSupported(wxDF_TEXT);
    wxTheClipboard->Close();
    return text;
}

}  // namespace

// A window timer: periodic until killed, as the platform's.
class WxWindow::Timer : public wxTimer {
public:
    Timer(WxWindow& window, UINT_PTR id, unsigned gen) : generation(gen), window_(window), id_(id) {}
    void Notify() override { window_.DeliverTimer(id_); }
    const unsigned generation;
    bool pending = false;  // one WM_TIMER waits at most, as in the platform's queue

private:
    WxWindow& window_;
    UINT_PTR id_;
};

namespace {
unsigned gTimerGeneration = 0;
}

WxWindow::WxWindow(WxBackend& backend, CDialog& dialog, const res::DialogTemplate& tmpl, WxWindow* owner,
                   unsigned serial)
    : backend_(backend), dialog_(dialog), tmpl_(tmpl), owner_(owner), serial_(serial) {
    caption_ = cp932::FromUtf8(tmpl.caption);
    long style = wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX;
    if (tmpl.minimizeBox) style |= wxMINIMIZE_BOX;
    frame_ = new wxDialog(owner ? owner->Frame() : nullptr, wxID_ANY, ToWx(caption_), wxDefaultPosition, wxDefaultSize,
                          style);
    // Enter and Escape go through the dialog's own key filter, never through
    // wx's default and escape buttons.
    frame_->SetEscapeId(wxID_NONE);
    style::MarkDialog(frame_, tmpl.appWindow);
    // The font first: dialog units are measured with it. The controls take it
    // from the window through the toolkit's style inheritance; given to each
    // control, it would cost a style sheet of its own per control.
    frame_->SetOwnFont(DialogFont(tmpl));
    dluBase_ = frame_->ConvertDialogToPixels(wxSize(4, 8));
    const wxRect client = DluRect(0, 0, tmpl.cx, tmpl.cy);
    frame_->SetClientSize(client.GetSize());
    CreateControls();

    frame_->Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent& event) {
        // The window stays until the dialog ends; closing is the close command.
        if (event.CanVeto()) event.Veto();
        if (!AcceptsInput()) return;
        const unsigned s = serial_;
        WxBackend& b = backend_;
        b.dispatch().Deliver([&b, s] {
            if (WxWindow* w = b.Find(s)) w->Send(WM_SYSCOMMAND, SC_CLOSE);
        });
    });
    frame_->Bind(wxEVT_ICONIZE, [this](wxIconizeEvent& event) {
        const bool minimised = event.IsIconized();
        const unsigned s = serial_;
        WxBackend& b = backend_;
        b.dispatch().Deliver([&b, s, minimised] {
            WxWindow* w = b.Find(s);
            if (!w) return;
            int cx = 0, cy = 0;
            if (!minimised) w->GetClientSize(cx, cy);
            w->Send(WM_SIZE, minimised ? SIZE_MINIMIZED : SIZE_RESTORED,
                    MAKELPARAM(static_cast<unsigned>(cx), static_cast<unsigned>(cy)));
        });
    });
    frame_->Bind(wxEVT_MOTION, [this](wxMouseEvent& event) {
        event.Skip();
        PostMouseMove(event.GetX(), event.GetY());
    });
    frame_->Bind(wxEVT_CONTEXT_MENU, [this](wxContextMenuEvent& event) { OnContextMenu(event); });
}

WxWindow::~WxWindow() {
    timers_.clear();
    if (frame_) {
        frame_->Hide();
        delete frame_;
        frame_ = nullptr;
    }
}

wxRect WxWindow::DluRect(int x, int y, int cx, int cy) const {
    const int left = MulDiv(x, dluBase_.x, 4), top = MulDiv(y, dluBase_.y, 8);
    const int right = MulDiv(x + cx, dluBase_.x, 4), bottom = MulDiv(y + cy, dluBase_.y, 8);
    return wxRect(left, top, right - left, bottom - top);
}

void WxWindow::CreateControls() {
    // Template order is creation order, which is also the tab order.
    for (const res::ControlTemplate& t : tmpl_.controls) {
        auto c = std::make_unique<Control>();
        c->id = t.id;
        c->kind = t.kind;
        c->style = t.style;
        c->text = cp932::FromUtf8(t.text);
        c->window = this;
        const wxRect rect = DluRect(t.x, t.y, t.cx, t.cy);
        c->widget = CreateControl(*c, t, rect);
        if (!c->widget) continue;
        FitToText(*c, rect);
        if (t.style & res::StyleDisabled) c->widget->Enable(false);
        if (t.style & res::StyleHidden) c->widget->Hide();
        if ((t.style & res::StyleNoTabStop) && TakesFocus(t.kind)) c->widget->SetCanFocus(false);
        controls_.push_back(std::move(c));
    }
}

wxWindow* WxWindow::CreateControl(Control& c, const res::ControlTemplate& t, const wxRect& rect) {
    const wxPoint pos = rect.GetPosition();
    const wxSize size = rect.GetSize();
    const wxString label = ToWxLines(c.text);
    switch (t.kind) {
        case ControlKind::PushButton:
        case ControlKind::DefPushButton: {
            // No button is made wx's default: Enter would press it from any field.
            auto* button = new wxButton(frame_, wxID_ANY, label, pos, size);
            if (t.style & res::StyleMultiLine) style::CentreButtonLines(button);
            button->Bind(wxEVT_BUTTON, [this, &c](wxCommandEvent&) { OnButton(c); });
            return button;
        }
        case ControlKind::GroupBox: {
            auto* box = new wxStaticBox(frame_, wxID_ANY, label, pos, size);
            // About one character in, as the platform's group boxes have it.
            style::InsetGroupTitle(box, dluBase_.x);
            return box;
        }
        case ControlKind::RadioButton: {
            // Clicking never checks it by itself: the handlers set the check.
            // A hidden partner in its group is what lets the toolkit show
            // it unchecked.
            auto* radio = new wxRadioButton(frame_, wxID_ANY, label, pos, size, wxRB_GROUP);
            c.partner = new wxRadioButton(frame_, wxID_ANY, wxString(), pos, wxSize(1, 1));
            c.partner->Hide();
            c.partner->SetCanFocus(false);
            settingRadio_ = true;
            c.partner->SetValue(true);
            settingRadio_ = false;
#ifdef __WXGTK__
            g_signal_connect_after(radio->GetHandle(), "clicked", G_CALLBACK(&OnGtkRadioClicked), &c);
#else
            radio->Bind(wxEVT_RADIOBUTTON, [this, &c](wxCommandEvent&) { OnRadioClicked(c); });
#endif
            return radio;
        }
        case ControlKind::AutoCheckBox: {
            long style = 0;
#ifndef __WXGTK__
            if (t.style & res::StyleSunken) style |= wxBORDER_SUNKEN;
#endif
            auto* check = new wxCheckBox(frame_, wxID_ANY, label, pos, size, style);
            if (t.style & res::StyleSunken) style::SetSunken(check);
            check->Bind(wxEVT_CHECKBOX, [this, &c](wxCommandEvent&) {
                c.check = static_cast<wxCheckBox*>(c.widget)->GetValue() ? 1 : 0;
                OnButton(c);
            });
            return check;
        }
        case ControlKind::Edit: {
            long style = 0;
            if (t.style & res::StyleRightAlign) style |= wxTE_RIGHT;
            if (t.style & res::StyleReadOnly) style |= wxTE_READONLY;
            auto* field = new wxTextCtrl(frame_, wxID_ANY, label, pos, size, style);
            if (t.style & res::StyleReadOnly) style::SetReadOnlyLook(field);
            c.undo = std::make_unique<EditUndo>();
            c.undo->Reset(ToU32(label));
            field->Bind(wxEVT_TEXT, [this, &c](wxCommandEvent& event) {
                event.Skip();
                NoteEdit(c);
            });
            field->Bind(wxEVT_KEY_DOWN, [this, &c](wxKeyEvent& event) {
                if (event.GetModifiers() == wxMOD_CONTROL && event.GetKeyCode() == 'Z')
                    UndoEdit(c);
                else
                    event.Skip();
            });
            return field;
        }
        case ControlKind::Static: {
            long style = wxST_NO_AUTORESIZE | wxALIGN_LEFT;
#ifndef __WXGTK__
            if (t.style & res::StyleSunken) style |= wxBORDER_SUNKEN;
#endif
            wxString text = label;
            if (t.style & res::StyleNoPrefix) text.Replace("&", "&&");
            auto* st = new wxStaticText(frame_, wxID_ANY, text, pos, size, style);
            style::AlignLabel(st, (t.style & res::StyleCenterV) != 0);
            if (t.style & res::StyleSunken) style::SetSunken(st);
            return st;
        }
        case ControlKind::ListView: {
            // The native tree view: it shows its rows and cells to
            // accessibility tools, which the drawn report list does not.
            auto* list = new wxDataViewListCtrl(frame_, wxID_ANY, pos, size, wxDV_MULTIPLE | wxBORDER_THEME);
            style::PlainList(list);
            lists_[t.id];
            bool rawMouse = false;
#ifdef __WXGTK__
            g_signal_connect(list->GtkGetTreeView(), "event", G_CALLBACK(&OnGtkListButton), &c);
            rawMouse = true;
#endif
            if (rawMouse) {
                // Enter, Space and the Menu key do nothing in the list: its
                // commands come from the mouse alone.
                list->Bind(wxEVT_DATAVIEW_ITEM_ACTIVATED, [](wxDataViewEvent&) {});
                list->Bind(wxEVT_DATAVIEW_ITEM_CONTEXT_MENU, [](wxDataViewEvent&) {});
            } else {
                // Where the mouse cannot be followed directly, the list's own
                // activation and context events stand in for it.
                const int id = t.id;
                list->Bind(wxEVT_DATAVIEW_ITEM_ACTIVATED, [this, id, list](wxDataViewEvent& e) {
                    const int row = list->ItemToRow(e.GetItem());
                    OnListMouse(id, 1, true, false, row);
                    OnListMouse(id, 1, false, true, row);
                });
                list->Bind(wxEVT_DATAVIEW_ITEM_CONTEXT_MENU, [this, id, list](wxDataViewEvent& e) {
                    const int row = list->ItemToRow(e.GetItem());
                    OnListMouse(id, 3, false, false, row);
                    OnListMouse(id, 3, false, true, row);
                });
            }
            return list;
        }
        case ControlKind::Progress: {
            auto* gauge = new wxGauge(frame_, wxID_ANY, 100, pos, size, wxGA_HORIZONTAL | wxGA_SMOOTH);
            progressRange_[t.id] = {0, 100};
            return gauge;
        }
        case ControlKind::BitmapPicture: {
            const std::vector<wxImage> logo{PngImage(res::LogoImage(1)), PngImage(res::LogoImage(2))};
            return new wxStaticBitmap(frame_, wxID_ANY, FitPicture(logo, size), pos, size);
        }
        case ControlKind::IconPicture:
            return new wxStaticBitmap(frame_, wxID_ANY, FitPicture(IconImages(32), size), pos, size);
    }
    return nullptr;
}

// Check boxes and radio buttons whose text needs more width than the
// template gives grow to the right, up to the next control on their line or
// the enclosing group's edge; where that is not enough, their text is set a
// little smaller, so that none of it is cut.
void WxWindow::FitToText(Control& c, const wxRect& rect) {
    if (c.kind != ControlKind::AutoCheckBox && c.kind != ControlKind::RadioButton) return;
    if (c.widget->GetBestSize().x <= rect.width) return;
    int limit = frame_->GetClientSize().x - 2;
    for (const res::ControlTemplate& t : tmpl_.controls) {
        const wxRect other = DluRect(t.x, t.y, t.cx, t.cy);
        if (other == rect) continue;
        const bool sameLine = other.GetTop() < rect.GetBottom() && other.GetBottom() > rect.GetTop();
        if (t.kind == ControlKind::GroupBox) {
            if (other.Contains(rect.GetTopLeft())) limit = std::min(limit, other.GetRight() - 2);
        } else if (sameLine && other.GetLeft() >= rect.GetRight()) {
            limit = std::min(limit, other.GetLeft() - 2);
        }
    }
    const int room = std::max(rect.width, limit - rect.x + 1);
    // The toolkit measures a new font only once the window is shown, so the
    // text is measured here and the indicator's share is taken as fixed.
    wxFont font = frame_->GetFont();
    const wxString text = wxControl::RemoveMnemonics(c.widget->GetLabel());
    auto textWidth = [&](const wxFont& f) {
        int w = 0, h = 0;
        c.widget->GetTextExtent(text, &w, &h, nullptr, nullptr, &f);
        return w;
    };
    const int indicator = c.widget->GetBestSize().x - textWidth(font);
    bool smaller = false;
    while (indicator + textWidth(font) > room && font.GetFractionalPointSize() > 7.0) {
        font.SetFractionalPointSize(font.GetFractionalPointSize() - 0.5);
        smaller = true;
    }
    if (smaller) c.widget->SetFont(font);
    c.widget->SetSize(rect.x, rect.y, std::clamp(indicator + textWidth(font), rect.width, room), rect.height);
}

WxWindow::Control* WxWindow::FindById(int id) {
    if (id == IDC_STATIC) return nullptr;
    for (auto& c : controls_)
        if (c->id == id) return c.get();
    return nullptr;
}

const WxWindow::Control* WxWindow::FindById(int id) const { return const_cast<WxWindow*>(this)->FindById(id); }

const WxWindow::Control* WxWindow::FindByWidget(wxWindow* widget) const {
    for (wxWindow* w = widget; w && w != frame_; w = w->GetParent()) {
        for (const auto& c : controls_)
            if (c->widget == w) return c.get();
    }
    return nullptr;
}

wxDataViewListCtrl* WxWindow::List(int id) const {
    const Control* c = FindById(id);
    return c && c->kind == ControlKind::ListView ? static_cast<wxDataViewListCtrl*>(c->widget) : nullptr;
}

wxGauge* WxWindow::Gauge(int id) const {
    const Control* c = FindById(id);
    return c && c->kind == ControlKind::Progress ? static_cast<wxGauge*>(c->widget) : nullptr;
}

WxWindow::ListState* WxWindow::ListStateOf(int id) {
    auto it = lists_.find(id);
    return it == lists_.end() ? nullptr : &it->second;
}

// ---------------------------------------------------------------------------
// Modal run

wxWindow* WxWindow::ParentForChildren() const { return frame_ && frame_->IsShown() ? frame_ : nullptr; }

void WxWindow::ShowFirstTime() {
    shownOnce_ = true;
    if (owner_ && owner_->Frame()->IsShown())
        frame_->CentreOnParent();
    else
        frame_->Centre();
    if (hiddenBeforeShow_) return;  // shown, and given its focus, when the dialog asks
    frame_->Show();
    frame_->Raise();
    FocusFirstControl();
}

void WxWindow::FocusFirstControl() {
    focusGiven_ = true;
    for (const auto& c : controls_) {
        if (!TakesFocus(c->kind) || (c->style & res::StyleNoTabStop)) continue;
        if (!c->widget->IsShown() || !c->widget->IsThisEnabled()) continue;
        c->widget->SetFocus();
        return;
    }
}

void WxWindow::RunModal() {
    if (ended_) return;
    if (!shownOnce_) ShowFirstTime();
    if (owner_) owner_->Block();
#ifdef __WXGTK__
    // Input to the owner waits while this window is open, as the platform's
    // modal dialogs disable their owner.
    if (owner_) gtk_window_set_modal(GTK_WINDOW(frame_->GetHandle()), TRUE);
#endif
    {
        Dispatcher::NestedLoop nested(backend_.dispatch());
        wxGUIEventLoop loop;
        loop_ = &loop;
        if (!ended_) loop.Run();
        loop_ = nullptr;
    }
#ifdef __WXGTK__
    if (owner_) gtk_window_set_modal(GTK_WINDOW(frame_->GetHandle()), FALSE);
#endif
    if (owner_) {
        owner_->Unblock();
        owner_->ExitLoopIfEnded();
    }
}

void WxWindow::EndModal(int result) {
    result_ = result;
    ended_ = true;
    ExitLoopIfEnded();
}

void WxWindow::ExitLoopIfEnded() {
    // A loop can only be left while it is the innermost one; otherwise it
    // ends when the loops inside it have returned.
    if (ended_ && loop_ && loop_->IsRunning()) loop_->Exit(result_);
}

void WxWindow::Destroy() {
    Send(WM_DESTROY);
    timers_.clear();
    backend_.RemoveTrayOf(serial_);
    if (frame_) {
        frame_->Hide();
        if (owner_ && owner_->Frame() && owner_->Frame()->IsShown()) owner_->Frame()->Raise();
    }
    backend_.Forget(this);  // deletes this
}

void WxWindow::Send(UINT message, WPARAM wParam, LPARAM lParam) {
    Dispatcher::Hold hold(backend_.dispatch());
    dialog_.SendMessage(message, wParam, lParam);
}

// ---------------------------------------------------------------------------
// Caption and controls

void WxWindow::SetCaption(const std::string& sjis) {
    caption_ = sjis;
    frame_->SetTitle(ToWx(sjis));
}

void WxWindow::SetText(int id, const std::string& sjis) {
    Control* c = FindById(id);
    if (!c) return;
    c->text = sjis;
    switch (c->kind) {
        case ControlKind::Edit:
            static_cast<wxTextCtrl*>(c->widget)->ChangeValue(ToWx(sjis));
            // As the platform's edit controls: text set by the program leaves nothing to undo.
            if (c->undo) c->undo->Reset(ToU32(static_cast<wxTextCtrl*>(c->widget)->GetValue()));
            break;
        case ControlKind::Static: {
            wxString text = ToWxLines(sjis);
            if (c->style & res::StyleNoPrefix) text.Replace("&", "&&");
            c->widget->SetLabel(text);
            break;
        }
        case ControlKind::ListView:
        case ControlKind::Progress:
        case ControlKind::BitmapPicture:
        case ControlKind::IconPicture:
            break;
        default:
            c->widget->SetLabel(ToWxLines(sjis));
            if (c->style & res::StyleMultiLine) style::CentreButtonLines(static_cast<wxButton*>(c->widget));
            break;
    }
}

std::string WxWindow::GetText(int id) const {
    const Control* c = FindById(id);
    if (!c) return {};
    if (c->kind == ControlKind::Edit) return FromWx(static_cast<wxTextCtrl*>(c->widget)->GetValue());
    return c->text;
}

void WxWindow::Enable(int id, bool enable) {
    if (Control* c = FindById(id)) c->widget->Enable(enable);
}

bool WxWindow::IsEnabled(int id) const {
    // The control's own state: a modal child does not change it.
    const Control* c = FindById(id);
    return c && c->widget->IsThisEnabled();
}

void WxWindow::Show(int id, bool show) {
    if (Control* c = FindById(id)) c->widget->Show(show);
}

bool WxWindow::IsVisible(int id) const {
    const Control* c = FindById(id);
    return c && c->widget->IsShown();
}

void WxWindow::SetWidgetCheck(Control& c, int state) {
    c.check = state;
    if (c.kind == ControlKind::RadioButton) {
        settingRadio_ = true;
        if (state != 0)
            static_cast<wxRadioButton*>(c.widget)->SetValue(true);
        else
            c.partner->SetValue(true);
        settingRadio_ = false;
    } else if (c.kind == ControlKind::AutoCheckBox) {
        static_cast<wxCheckBox*>(c.widget)->SetValue(state != 0);
    }
}

void WxWindow::SetCheck(int id, int state) {
    if (Control* c = FindById(id)) SetWidgetCheck(*c, state ? 1 : 0);
}

int WxWindow::GetCheck(int id) const {
    const Control* c = FindById(id);
    if (!c) return 0;
    if (c->kind == ControlKind::AutoCheckBox) return static_cast<wxCheckBox*>(c->widget)->GetValue() ? 1 : 0;
    if (c->kind == ControlKind::RadioButton) return static_cast<wxRadioButton*>(c->widget)->GetValue() ? 1 : 0;
    return c->check;
}

void WxWindow::OnButton(Control& c) {
    if (!AcceptsInput()) return;
    const unsigned s = serial_;
    const int id = c.id;
    WxBackend& b = backend_;
    b.dispatch().Deliver([&b, s, id] {
        if (WxWindow* w = b.Find(s)) w->Send(WM_COMMAND, MAKEWPARAM(static_cast<unsigned>(id), BN_CLICKED));
    });
}

void WxWindow::OnRadioClicked(Control& c) {
    if (settingRadio_) return;
    // Undo the toolkit's own check; the handler sets the one it wants.
    SetWidgetCheck(c, c.check);
    OnButton(c);
}

#ifdef __WXGTK__
void WxWindow::OnGtkRadioClicked(void*, void* control) {
    auto* c = static_cast<Control*>(control);
    c->window->OnRadioClicked(*c);
}
#endif

// ---------------------------------------------------------------------------
// List view

void WxWindow::AppendListColumn(wxDataViewListCtrl* list, const ListState::Column& column) {
    wxDataViewColumn* c =
        list->AppendTextColumn(ToWx(column.header), wxDATAVIEW_CELL_INERT, std::max(column.width, column.headerWidth),
                               (column.format & LVCFMT_RIGHT) ? wxALIGN_RIGHT : wxALIGN_LEFT, wxDATAVIEW_COL_RESIZABLE);
    // A text longer than its cell ends in an ellipsis, as in the platform's list.
    if (c && c->GetRenderer()) c->GetRenderer()->EnableEllipsize(wxELLIPSIZE_END);
}

void WxWindow::ListSetExtendedStyle(int id, UINT style) {
    // Whole rows are always selected in the native list; the style is kept
    // for what it says.
    if (ListState* s = ListStateOf(id)) s->exStyle = style;
}

void WxWindow::ListInsertColumn(int id, int col, int format, int width, const std::string& header) {
    wxDataViewListCtrl* list = List(id);
    ListState* s = ListStateOf(id);
    if (!list || !s) return;
    const int count = static_cast<int>(s->columns.size());
    col = std::clamp(col, 0, count);
    int textWidth = 0, textHeight = 0;
    const wxFont font = frame_->GetFont();
    list->GetTextExtent(ToWx(header), &textWidth, &textHeight, nullptr, nullptr, &font);
    s->columns.insert(s->columns.begin() + col, ListState::Column{format, width, header, textWidth + kHeaderPadding});
    if (col == count) {
        AppendListColumn(list, s->columns.back());
    } else {
        RebuildListColumns(id, col);
    }
    FitListColumns(id);
}

// The widths asked for were chosen for a narrower font. A column is never
// narrower than its header's text (a cut header leaves the user guessing what
// the column holds) nor than the figures in it (an item number or a total cut
// by an ellipsis reads as another number). Longer text may still end in an
// ellipsis, as in the platform's list.
void WxWindow::FitListColumns(int id) {
    wxDataViewListCtrl* list = List(id);
    ListState* s = ListStateOf(id);
    if (!list || !s || list->GetColumnCount() != s->columns.size()) return;
    std::vector<ColumnWidthNeed> needs;
    for (const auto& c : s->columns) needs.push_back({c.width, c.Needs()});
    const std::vector<int> widths = FitColumnWidths(needs, list->GetClientSize().x - 4);
    for (std::size_t i = 0; i < widths.size(); ++i) {
        wxDataViewColumn* column = list->GetColumn(static_cast<unsigned>(i));
        if (column->GetWidth() != widths[i]) column->SetWidth(widths[i]);
    }
}

// A column inserted before others: the native list cannot shift its model
// columns, so the columns and rows are built again with the cells moved.
void WxWindow::RebuildListColumns(int id, int inserted) {
    wxDataViewListCtrl* list = List(id);
    ListState* s = ListStateOf(id);
    const int oldCols = static_cast<int>(list->GetColumnCount());
    const int rows = list->GetItemCount();
    std::vector<std::vector<wxString>> cells(static_cast<std::size_t>(rows));
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < oldCols; ++c) cells[r].push_back(list->GetTextValue(r, c));
    list->DeleteAllItems();
    list->ClearColumns();
    for (const auto& column : s->columns) AppendListColumn(list, column);
    for (auto& row : cells) {
        row.insert(row.begin() + std::min(inserted, static_cast<int>(row.size())), wxString());
        row.resize(s->columns.size());
        wxVector<wxVariant> values;
        for (const wxString& cell : row) values.push_back(wxVariant(cell));
        list->AppendItem(values);
    }
}

void WxWindow::ListDeleteAllItems(int id) {
    wxDataViewListCtrl* list = List(id);
    ListState* s = ListStateOf(id);
    if (!list || !s) return;
    list->DeleteAllItems();
    bool hadFigures = false;
    for (auto& c : s->columns) {
        hadFigures = hadFigures || c.figureWidth != 0;
        c.figureWidth = 0;
    }
    if (hadFigures) FitListColumns(id);
}

// A cell's text made only of digits is a figure: its column widens to show it
// whole, up to the list's own width. A figure is taken as wide as that many of
// the font's widest digit, so that no cell needs measuring on its own.
void WxWindow::NoteListCell(int id, int col, const wxString& text) {
    ListState* s = ListStateOf(id);
    wxDataViewListCtrl* list = List(id);
    if (!s || !list || col < 0 || col >= static_cast<int>(s->columns.size()) || text.empty()) return;
    for (wxUniChar ch : text)
        if (ch < '0' || ch > '9') return;
    if (widestDigit_ == 0) {
        const wxFont font = frame_->GetFont();
        for (char d = '0'; d <= '9'; ++d) {
            int w = 0, h = 0;
            list->GetTextExtent(wxString(d), &w, &h, nullptr, nullptr, &font);
            widestDigit_ = std::max(widestDigit_, w);
        }
    }
    const long long wanted = static_cast<long long>(text.length()) * widestDigit_ + kCellPadding;
    const int needs = static_cast<int>(std::min<long long>(wanted, list->GetClientSize().x - 4));
    if (needs <= s->columns[col].figureWidth) return;
    s->columns[col].figureWidth = needs;
    FitListColumns(id);
}

int WxWindow::ListAppendRow(int id, const std::string& col0) {
    wxDataViewListCtrl* list = List(id);
    ListState* s = ListStateOf(id);
    if (!list || !s || s->columns.empty()) return -1;
    wxVector<wxVariant> values;
    values.push_back(wxVariant(ToWx(col0)));
    for (std::size_t i = 1; i < s->columns.size(); ++i) values.push_back(wxVariant(wxString()));
    list->AppendItem(values);
    NoteListCell(id, 0, values[0].GetString());
    return list->GetItemCount() - 1;
}

void WxWindow::ListSetItemText(int id, int row, int col, const std::string& sjis) {
    wxDataViewListCtrl* list = List(id);
    if (!list || row < 0 || row >= list->GetItemCount() || col < 0 || col >= static_cast<int>(list->GetColumnCount()))
        return;
    const wxString text = ToWx(sjis);
    list->SetTextValue(text, static_cast<unsigned>(row), static_cast<unsigned>(col));
    NoteListCell(id, col, text);
}

std::string WxWindow::ListGetItemText(int id, int row, int col) const {
    wxDataViewListCtrl* list = List(id);
    if (!list || row < 0 || row >= list->GetItemCount() || col < 0 || col >= static_cast<int>(list->GetColumnCount()))
        return {};
    return FromWx(list->GetTextValue(static_cast<unsigned>(row), static_cast<unsigned>(col)));
}

int WxWindow::ListGetItemCount(int id) const {
    wxDataViewListCtrl* list = List(id);
    return list ? list->GetItemCount() : 0;
}

int WxWindow::ListGetFirstSelected(int id) const {
    wxDataViewListCtrl* list = List(id);
    if (!list) return -1;
    wxDataViewItemArray selected;
    list->GetSelections(selected);
    int first = -1;
    for (const wxDataViewItem& item : selected) {
        const int row = list->ItemToRow(item);
        if (row >= 0 && (first < 0 || row < first)) first = row;
    }
    return first;
}

// A click in the list, as the platform's list reports it: a right-click on
// a row outside the selection selects that row alone, one inside keeps the
// selection; a click on empty space clears it; a double-click selects the
// row. The notification goes out when the button is released, after the
// toolkit has finished with the click.
void WxWindow::OnListMouse(int id, int button, bool doubleClick, bool release, int row) {
    wxDataViewListCtrl* list = List(id);
    ListState* s = ListStateOf(id);
    if (!list || !s || !AcceptsInput()) return;
    int code = 0;
    if (button == 3) {
        if (!release) {
            if (row < 0) {
                list->UnselectAll();
            } else if (!list->IsRowSelected(row)) {
                list->UnselectAll();
                list->SelectRow(static_cast<unsigned>(row));
                list->SetCurrentItem(list->RowToItem(row));
            }
            list->SetFocus();
            s->rightClickPending = true;
            return;
        }
        if (!s->rightClickPending) return;
        s->rightClickPending = false;
        code = NM_RCLICK;
    } else if (button == 1) {
        if (!release) {
            if (row < 0) list->UnselectAll();
            if (doubleClick) {
                if (row >= 0) {
                    list->UnselectAll();
                    list->SelectRow(static_cast<unsigned>(row));
                }
                s->doubleClickPending = true;
            }
            return;
        }
        if (!s->doubleClickPending) return;
        s->doubleClickPending = false;
        code = NM_DBLCLK;
    } else {
        return;
    }
    const unsigned serial = serial_;
    WxBackend& b = backend_;
    b.dispatch().Post([&b, serial, id, code] {
        WxWindow* w = b.Find(serial);
        if (!w) return;
        NMHDR hdr{id, code};
        w->Send(WM_NOTIFY, static_cast<WPARAM>(id), reinterpret_cast<LPARAM>(&hdr));
    });
}

#ifdef __WXGTK__
int WxWindow::OnGtkListButton(void* treeWidget, void* eventPtr, void* control) {
    auto* c = static_cast<Control*>(control);
    const auto* event = static_cast<const GdkEvent*>(eventPtr);
    const GdkEventType type = gdk_event_get_event_type(event);
    if (type != GDK_BUTTON_PRESS && type != GDK_2BUTTON_PRESS && type != GDK_BUTTON_RELEASE) return FALSE;
    auto* tree = GTK_TREE_VIEW(treeWidget);
    if (gdk_event_get_window(event) != gtk_tree_view_get_bin_window(tree)) return FALSE;  // the header row
    double x = 0, y = 0;
    unsigned button = 0;
    if (!gdk_event_get_coords(event, &x, &y) || !gdk_event_get_button(event, &button)) return FALSE;
    int row = -1;
    GtkTreePath* path = nullptr;
    if (gtk_tree_view_get_path_at_pos(tree, static_cast<int>(x), static_cast<int>(y), &path, nullptr, nullptr,
                                      nullptr) &&
        path) {
        if (gtk_tree_path_get_depth(path) > 0) row = gtk_tree_path_get_indices(path)[0];
        gtk_tree_path_free(path);
    }
    c->window->OnListMouse(c->id, static_cast<int>(button), type == GDK_2BUTTON_PRESS, type == GDK_BUTTON_RELEASE, row);
    // The right button is ours alone: the toolkit would start a selection
    // rectangle or a context menu with it.
    return button == 3 ? TRUE : FALSE;
}
#endif

// ---------------------------------------------------------------------------
// Progress bar

void WxWindow::ProgressSetRange(int id, int lo, int hi) {
    wxGauge* gauge = Gauge(id);
    if (!gauge) return;
    if (hi <= lo) hi = lo + 1;
    progressRange_[id] = {lo, hi};
    gauge->SetRange(hi - lo);
}

void WxWindow::ProgressSetPos(int id, int pos) {
    wxGauge* gauge = Gauge(id);
    if (!gauge) return;
    const auto [lo, hi] = progressRange_[id];
    gauge->SetValue(std::clamp(pos, lo, hi) - lo);
}

// ---------------------------------------------------------------------------
// Timers

void WxWindow::SetTimer(UINT_PTR id, UINT ms) {
    auto timer = std::make_unique<Timer>(*this, id, ++gTimerGeneration);
    timer->Start(static_cast<int>(std::max<UINT>(ms, 1)));
    timers_[id] = std::move(timer);
}

void WxWindow::KillTimer(UINT_PTR id) { timers_.erase(id); }

void WxWindow::DeliverTimer(UINT_PTR id) {
    auto it = timers_.find(id);
    if (it == timers_.end() || it->second->pending) return;
    it->second->pending = true;
    const unsigned s = serial_, generation = it->second->generation;
    WxBackend& b = backend_;
    b.dispatch().Deliver([&b, s, id, generation] {
        WxWindow* w = b.Find(s);
        if (!w) return;
        auto t = w->timers_.find(id);
        // Killed, or set again, while the message waited.
        if (t == w->timers_.end() || t->second->generation != generation) return;
        t->second->pending = false;
        w->Send(WM_TIMER, id);
    });
}

// ---------------------------------------------------------------------------
// Window

void WxWindow::PostMouseMove(int x, int y) {
    if (!AcceptsInput()) return;
    lastMouse_ = wxPoint(x, y);
    if (mouseMovePending_) return;  // the platform keeps one mouse move: the latest
    mouseMovePending_ = true;
    const unsigned s = serial_;
    WxBackend& b = backend_;
    b.dispatch().Deliver([&b, s] {
        WxWindow* w = b.Find(s);
        if (!w) return;
        w->mouseMovePending_ = false;
        w->Send(WM_MOUSEMOVE, 0,
                MAKELPARAM(static_cast<unsigned>(w->lastMouse_.x), static_cast<unsigned>(w->lastMouse_.y)));
    });
}

// Whether the window is meant to be on the screen. wx marks a window shown
// again when the news of its mapping arrives after it has been hidden (a
// window hidden right after it was first shown, on a busy desktop); the
// toolkit's own record is the one to trust.
bool WxWindow::FrameShown() const {
#ifdef __WXGTK__
    return gtk_widget_get_visible(frame_->GetHandle());
#else
    return frame_->IsShown();
#endif
}

void WxWindow::ShowWindow(int cmd) {
    // A stale mark would make wx take the window for shown and not show it.
    if (frame_->IsShown() != FrameShown()) frame_->wxWindowBase::Show(FrameShown());
    if (!shownOnce_) {
        // Before the modal run shows the window for the first time.
        if (cmd == SW_HIDE) {
            hiddenBeforeShow_ = true;
            return;
        }
        hiddenBeforeShow_ = false;
        ShowFirstTime();
    }
    switch (cmd) {
        case SW_HIDE:
            frame_->Hide();
            break;
        case SW_MINIMIZE:
            frame_->Show();
            frame_->Iconize(true);
            break;
        case SW_SHOWNORMAL:
            // Unconditionally: a window hidden while minimised no longer
            // reports itself minimised, yet the toolkit would map it
            // minimised again.
            frame_->Iconize(false);
            frame_->Show();
            break;
        default:
            frame_->Show();
            break;
    }
    if (cmd != SW_HIDE && !focusGiven_) FocusFirstControl();
}

bool WxWindow::IsWindowVisible() const { return shownOnce_ ? FrameShown() : !hiddenBeforeShow_; }

bool WxWindow::IsIconic() const { return frame_->IsIconized(); }

void WxWindow::SetForegroundWindow() {
    if (FrameShown()) frame_->Raise();
}

void WxWindow::GetClientSize(int& cx, int& cy) const { frame_->GetClientSize(&cx, &cy); }

void WxWindow::ApplyIcons() {
    if (iconsSet_) return;
    iconsSet_ = true;
    frame_->SetIcons(backend_.IconBundle());
}

void WxWindow::SetIcon(HICON, bool) {
    // Every size of icon 128, so that the window manager picks the one it shows.
    ApplyIcons();
}

// The window system draws the icon of a minimised window itself; nothing is
// painted into a minimised window here.
void WxWindow::DrawIcon(int, int, HICON) {}

// X11 gives a program no way into the window manager's menu; the entries go
// into the window's context menu instead.
void WxWindow::AppendSystemMenuSeparator() { menuEntries_.push_back({0, {}}); }

void WxWindow::AppendSystemMenuItem(UINT command, const std::string& sjis) { menuEntries_.push_back({command, sjis}); }

void WxWindow::OnContextMenu(wxContextMenuEvent& event) {
    const Control* source = FindByWidget(dynamic_cast<wxWindow*>(event.GetEventObject()));
    if (source && source->kind == ControlKind::ListView) return;  // its right-click is a command of its own
    if (!AcceptsInput()) return;
    if (source && source->kind == ControlKind::Edit) {
        if (Control* field = FindById(source->id)) ShowEditMenu(*field, event.GetPosition());
        return;
    }
    wxMenu menu;
    std::vector<UINT> commands;
    bool separatorWanted = false;
    for (const MenuEntry& e : menuEntries_) {
        if (e.command == 0) {
            separatorWanted = !commands.empty();
            continue;
        }
        if (separatorWanted) menu.AppendSeparator();
        separatorWanted = false;
        menu.Append(static_cast<int>(commands.size()) + 1, ToWx(e.text));
        commands.push_back(e.command);
    }
    if (commands.empty()) return;
    wxPoint pos = event.GetPosition();
    if (pos != wxDefaultPosition) pos = frame_->ScreenToClient(pos);
    int chosen;
    {
        Dispatcher::NestedLoop nested(backend_.dispatch());
        chosen = frame_->GetPopupMenuSelectionFromUser(menu, pos);
    }
    if (chosen < 1 || chosen > static_cast<int>(commands.size())) return;
    const UINT command = commands[static_cast<std::size_t>(chosen - 1)];
    const unsigned s = serial_;
    WxBackend& b = backend_;
    b.dispatch().Post([&b, s, command] {
        if (WxWindow* w = b.Find(s)) w->Send(WM_SYSCOMMAND, command);
    });
}

// The editing menu of a text field, as the platform's edit controls have it:
// what cannot be done is greyed, and a read-only field offers only to copy
// and to select.
void WxWindow::ShowEditMenu(Control& c, const wxPoint& screenPos) {
    auto* field = static_cast<wxTextCtrl*>(c.widget);
    if (!field->HasFocus()) {
#ifdef __WXGTK__
        // A click on the field gives it the focus, as the toolkit would,
        // without selecting its text as a focus from the keyboard does.
        if (GTK_IS_ENTRY(field->GetHandle()))
            gtk_entry_grab_focus_without_selecting(GTK_ENTRY(field->GetHandle()));
        else
            field->SetFocus();
#else
        field->SetFocus();
#endif
    }
    const bool editable = field->IsEditable();
    long from = 0, to = 0;
    field->GetSelection(&from, &to);
    const bool selected = from != to;
    const long length = field->GetLastPosition();
    auto enabled = [&](int command) {
        switch (command) {
            case kEditUndo:
                return editable && c.undo && c.undo->CanUndo();
            case kEditCut:
            case kEditDelete:
                return editable && selected;
            case kEditCopy:
                return selected;
            case kEditPaste:
                return editable && ClipboardHasText();
            case kEditSelectAll:
                return length > 0 && !(from == 0 && to == length);
        }
        return false;
    };
    wxMenu menu;
    for (const auto& entry : kEditMenu) {
        if (entry.command == 0) {
            menu.AppendSeparator();
            continue;
        }
        menu.Append(entry.command, wxString::FromUTF8(entry.label))->Enable(enabled(entry.command));
    }
    // From the keyboard, the menu opens below the field.
    const wxPoint pos = screenPos == wxDefaultPosition ? field->GetPosition() + wxPoint(0, field->GetSize().y)
                                                       : frame_->ScreenToClient(screenPos);
    int chosen;
    {
        Dispatcher::NestedLoop nested(backend_.dispatch());
        chosen = frame_->GetPopupMenuSelectionFromUser(menu, pos);
    }
    if (chosen == wxID_NONE || !enabled(chosen)) return;
    switch (chosen) {
        case kEditUndo:
            UndoEdit(c);
            break;
        case kEditCut:
            field->Cut();
            break;
        case kEditCopy:
            field->Copy();
            break;
        case kEditPaste:
            field->Paste();
            break;
        case kEditDelete:
            field->Remove(from, to);
            break;
        case kEditSelectAll:
            field->SelectAll();
            break;
    }
}

// Each change of a field's text goes to its undo; the changes the toolkit
// reports for one action (a replacement is a deletion and an insertion)
// arrive before it is done with the event, and make one change.
void WxWindow::NoteEdit(Control& c) {
    if (!c.undo) return;
    c.undo->Changed(ToU32(static_cast<wxTextCtrl*>(c.widget)->GetValue()));
    if (c.undoSealPending) return;
    c.undoSealPending = true;
    const unsigned s = serial_;
    const int id = c.id;
    WxBackend& b = backend_;
    wxTheApp->CallAfter([&b, s, id] {
        WxWindow* w = b.Find(s);
        Control* field = w ? w->FindById(id) : nullptr;
        if (!field || !field->undo) return;
        field->undoSealPending = false;
        field->undo->Seal();
    });
}

void WxWindow::UndoEdit(Control& c) {
    auto* field = static_cast<wxTextCtrl*>(c.widget);
    if (!c.undo || !field->IsEditable()) return;
    const auto undone = c.undo->Undo();
    if (!undone) return;
    field->ChangeValue(FromU32(undone->text));
    field->SetSelection(static_cast<long>(undone->selectionStart), static_cast<long>(undone->selectionEnd));
}

bool WxWindow::FilterDialogKey(wxWindow* focus, WPARAM vk) {
    const Control* c = FindByWidget(focus);
    MSG msg{WM_KEYDOWN, vk, 0, c ? c->id : 0};
    bool taken;
    {
        Dispatcher::Hold hold(backend_.dispatch());
        taken = dialog_.TranslateInput(msg);
    }
    if (taken) return true;
    // The key goes to the control as an ordinary keystroke. A button ignores
    // Enter and Escape, but GTK would press the focused one on Enter.
    return c && IsButtonLike(c->kind);
}

int WxWindow::MessageBox(const std::string& text, const std::string& caption, UINT type) {
    return backend_.MessageBox(this, text, caption, type);
}

bool WxWindow::TrayAvailable() const { return backend_.TrayAvailable(); }

bool WxWindow::TrayNotify(UINT op, const TrayIconRecord& record) { return backend_.TrayNotify(*this, op, record); }

void WxWindow::PaintPending() {
    // Only what repaints the window is handled; input waits in the toolkit,
    // and timers that fire meanwhile wait in the dispatcher.
    Dispatcher::Hold hold(backend_.dispatch());
    if (wxEventLoopBase* loop = wxEventLoopBase::GetActive()) loop->YieldFor(wxEVT_CATEGORY_UI);
}

}  // namespace platform::wx
