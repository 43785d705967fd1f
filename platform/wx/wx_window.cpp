// One dialog window built from its template.
// clang-format off
#include "platform/wx/wx_backend.h"  // first: it orders the platform's names before wx's
// clang-format on

#include <wx/clipbrd.h>
#include <wx/display.h>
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

#include "platform/ui/ui_texts.h"
#include "platform/wx/wx_chart.h"
#include "platform/wx/wx_gtk_style.h"
#include "platform/wx/wx_item_list.h"
#include "platform/wx/wx_text.h"

namespace platform::wx {

namespace {

// Rounds like the platform's MulDiv, for dialog-unit conversion.
int MulDiv(int value, int num, int den) { return (value * num + den / 2) / den; }

// The template's font, falling back to the first installed face that renders
// Japanese cleanly at dialog sizes. The faces go to Pango as one family list,
// which picks the first installed one itself: asking wx whether a face exists
// enumerates every font on the system, a large part of the start-up time.
wxFont DialogFont(const DialogTemplate& t) {
    wxString faces = wxString::FromUTF8(t.fontName) + ",IPAPGothic,Noto Sans CJK JP,IPAGothic";
    wxFontInfo info(t.pointSize > 0 ? t.pointSize : 9);
    info.FaceName(faces);
    return wxFont(info);
}

wxImage PngImage(const EmbeddedImage& png) {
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
    for (int times = 1; times <= 3; ++times)
        images.push_back(PngImage(platform::Resources().iconImage(pixels * times)));
    return images;
}

bool IsButtonLike(ControlKind k) {
    return k == ControlKind::PushButton || k == ControlKind::DefPushButton || k == ControlKind::RadioButton ||
           k == ControlKind::AutoCheckBox;
}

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

// The text fields' own menu, in the tool's language whatever the desktop's:
// the program gives its words.
enum EditCommand { kEditUndo = 1, kEditCut, kEditCopy, kEditPaste, kEditDelete, kEditSelectAll };
// clang-format off
const struct {
    int command;  // 0: a separator
    std::string UiTexts::*label;
} kEditMenu[] = {
    {kEditUndo, &UiTexts::editUndo},
    {0, nullptr},
    {kEditCut, &UiTexts::editCut},
    {kEditCopy, &UiTexts::editCopy},
    {kEditPaste, &UiTexts::editPaste},
    {kEditDelete, &UiTexts::editDelete},
    {0, nullptr},
    {kEditSelectAll, &UiTexts::editSelectAll},
};
// clang-format on

// Pastes the clipboard's text into a one-line field with every line break
// (CR LF, CR or LF) as one space.
void PasteAsOneLine(wxTextCtrl* field) {
    if (!field->IsEditable() || !wxTheClipboard->Open()) return;
    wxTextDataObject data;
    const bool got = wxTheClipboard->GetData(data);
    wxTheClipboard->Close();
    if (!got) return;
    wxString text = data.GetText();
    text.Replace("\r\n", " ");
    text.Replace("\r", " ");
    text.Replace("\n", " ");
    field->WriteText(text);
}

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

WxWindow::WxWindow(WxBackend& backend, CDialog& dialog, const DialogTemplate& tmpl, WxWindow* owner, unsigned serial)
    : backend_(backend), dialog_(dialog), tmpl_(tmpl), owner_(owner), serial_(serial) {
    caption_ = cp932::FromUtf8(tmpl.caption);
    long style = wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX;
    if (tmpl.minimizeBox) style |= wxMINIMIZE_BOX;
    const bool resizable = !tmpl.anchors.empty();
    if (resizable) style |= wxRESIZE_BORDER | wxMAXIMIZE_BOX;
    frame_ = new wxDialog(owner ? owner->Frame() : nullptr, wxID_ANY, ToWx(caption_), wxDefaultPosition, wxDefaultSize,
                          style);
    // Enter and Escape go through the dialog's own key filter, never through
    // wx's default and escape buttons.
    frame_->SetEscapeId(wxID_NONE);
    // A window that can be maximised is a normal one: window managers offer
    // no maximise button on a transient dialog.
    style::MarkDialog(frame_, tmpl.appWindow || resizable);
    // The font first: dialog units are measured with it. The controls take it
    // from the window through the toolkit's style inheritance; given to each
    // control, it would cost a style sheet of its own per control.
    frame_->SetOwnFont(DialogFont(tmpl));
    dluBase_ = frame_->ConvertDialogToPixels(wxSize(4, 8));
    const wxRect client = DluRect(0, 0, tmpl.cx, tmpl.cy);
    frame_->SetClientSize(client.GetSize());
    templateClient_ = client.GetSize();
    CreateControls();
    if (resizable) {
        frame_->SetMinClientSize(templateClient_);
        frame_->Bind(wxEVT_SIZE, [this](wxSizeEvent& event) {
            event.Skip();
            OnFrameSized();
        });
        frame_->Bind(wxEVT_MOVE, [this](wxMoveEvent& event) {
            event.Skip();
            NoteNormalRect();
        });
        frame_->Bind(wxEVT_MAXIMIZE, [this](wxMaximizeEvent& event) {
            event.Skip();
            if (frame_->IsMaximized() && !formerNormalRect_.IsEmpty()) {
                const int display = wxDisplay::GetFromWindow(frame_);
                const wxRect work =
                    wxDisplay(display == wxNOT_FOUND ? 0u : static_cast<unsigned>(display)).GetClientArea();
                if (normalRect_.width >= work.width && normalRect_.height >= work.height)
                    normalRect_ = formerNormalRect_;
            }
            OnFrameSized();
        });
    }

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
#ifdef __WXGTK__
    g_signal_connect_after(frame_->GetHandle(), "draw", G_CALLBACK(&OnGtkFrameDrawn), this);
#endif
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
    for (const ControlTemplate& t : tmpl_.controls) {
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
        c->laidOut = c->widget->GetRect();
        if (t.style & StyleDisabled) c->widget->Enable(false);
        if (t.style & StyleHidden) c->widget->Hide();
        if ((t.style & StyleNoTabStop) && TakesFocus(t.kind)) c->widget->SetCanFocus(false);
        controls_.push_back(std::move(c));
    }
}

wxWindow* WxWindow::CreateControl(Control& c, const ControlTemplate& t, const wxRect& rect) {
    const wxPoint pos = rect.GetPosition();
    const wxSize size = rect.GetSize();
    const wxString label = ToWxLines(c.text);
    switch (t.kind) {
        case ControlKind::PushButton:
        case ControlKind::DefPushButton: {
            // No button is made wx's default: Enter would press it from any field.
            auto* button = new wxButton(frame_, wxID_ANY, label, pos, size);
            if (t.style & StyleMultiLine) style::CentreButtonLines(button);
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
            if (t.style & StyleSunken) style |= wxBORDER_SUNKEN;
#endif
            auto* check = new wxCheckBox(frame_, wxID_ANY, label, pos, size, style);
            if (t.style & StyleSunken) style::SetSunken(check);
            check->Bind(wxEVT_CHECKBOX, [this, &c](wxCommandEvent&) {
                c.check = static_cast<wxCheckBox*>(c.widget)->GetValue() ? 1 : 0;
                OnButton(c);
            });
            return check;
        }
        case ControlKind::Edit: {
            long style = 0;
            if (t.style & StyleRightAlign) style |= wxTE_RIGHT;
            if (t.style & StyleReadOnly) style |= wxTE_READONLY;
            if (t.style & StylePassword) style |= wxTE_PASSWORD;
            auto* field = new wxTextCtrl(frame_, wxID_ANY, label, pos, size, style);
            if (t.style & StyleReadOnly) style::SetReadOnlyLook(field);
            c.undo = std::make_unique<EditUndo>();
            c.undo->Reset(ToU32(label));
            field->Bind(wxEVT_TEXT, [this, &c](wxCommandEvent& event) {
                event.Skip();
                NoteEdit(c);
                Send(WM_COMMAND, MAKEWPARAM(static_cast<unsigned>(c.id), static_cast<unsigned>(EN_CHANGE)));
            });
            // Reported once the focus has arrived where it went, so the
            // dialog can tell where that is.
            field->Bind(wxEVT_KILL_FOCUS, [this, &c](wxFocusEvent& event) {
                event.Skip();
                const unsigned s = serial_;
                const int id = c.id;
                WxBackend& b = backend_;
                b.dispatch().Post([&b, s, id] {
                    WxWindow* w = b.Find(s);
                    if (w && w->AcceptsInput())
                        w->Send(WM_COMMAND, MAKEWPARAM(static_cast<unsigned>(id), static_cast<unsigned>(EN_KILLFOCUS)));
                });
            });
            // A field holds one line: pasted line breaks become spaces.
            field->Bind(wxEVT_TEXT_PASTE, [field](wxClipboardTextEvent&) { PasteAsOneLine(field); });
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
            if (t.style & StyleSunken) style |= wxBORDER_SUNKEN;
#endif
            wxString text = label;
            if (t.style & StyleNoPrefix) text.Replace("&", "&&");
            auto* st = new wxStaticText(frame_, wxID_ANY, text, pos, size, style);
            style::AlignLabel(st, (t.style & StyleCenterV) != 0);
            if (t.style & StyleSunken) style::SetSunken(st);
            return st;
        }
        case ControlKind::ListView: {
            WxBackend& b = backend_;
            const unsigned serial = serial_;
            const int id = t.id;
            auto list = std::make_unique<ItemList>(
                frame_, pos, size, [this] { return AcceptsInput(); },
                [&b, serial, id](int code) {
                    b.dispatch().Deliver([&b, serial, id, code] {
                        WxWindow* w = b.Find(serial);
                        if (!w) return;
                        NMHDR hdr{id, code};
                        w->Send(WM_NOTIFY, static_cast<WPARAM>(id), reinterpret_cast<LPARAM>(&hdr));
                    });
                });
            wxWindow* widget = list->Widget();
            lists_[id] = std::move(list);
            return widget;
        }
        case ControlKind::Progress: {
            auto* gauge = new wxGauge(frame_, wxID_ANY, 100, pos, size, wxGA_HORIZONTAL | wxGA_SMOOTH);
            progressRange_[t.id] = {0, 100};
            return gauge;
        }
        case ControlKind::BitmapPicture: {
            const std::vector<wxImage> logo{PngImage(platform::Resources().logoImage(1)),
                                            PngImage(platform::Resources().logoImage(2))};
            return new wxStaticBitmap(frame_, wxID_ANY, FitPicture(logo, size), pos, size);
        }
        case ControlKind::IconPicture:
            return new wxStaticBitmap(frame_, wxID_ANY, FitPicture(IconImages(32), size), pos, size);
        case ControlKind::Chart: {
            WxBackend& b = backend_;
            const unsigned serial = serial_;
            const int id = t.id;
            return new ChartView(frame_, pos, size, (t.style & StyleBorder) != 0, [&b, serial, id] {
                b.dispatch().Deliver([&b, serial, id] {
                    WxWindow* w = b.Find(serial);
                    if (!w || !w->AcceptsInput()) return;
                    NMHDR hdr{id, NM_HOVER};
                    w->Send(WM_NOTIFY, static_cast<WPARAM>(id), reinterpret_cast<LPARAM>(&hdr));
                });
            });
        }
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
    for (const ControlTemplate& t : tmpl_.controls) {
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

int WxWindow::FocusedControl() const {
    if (!frame_ || !frame_->IsActive()) return 0;
    // A control built of inner windows (the item list) counts as itself.
    for (const wxWindow* focus = wxWindow::FindFocus(); focus && focus != frame_; focus = focus->GetParent()) {
        for (const auto& c : controls_)
            if (c->widget == focus || c->partner == focus) return c->id;
    }
    return 0;
}

const WxWindow::Control* WxWindow::FindByWidget(wxWindow* widget) const {
    for (wxWindow* w = widget; w && w != frame_; w = w->GetParent()) {
        for (const auto& c : controls_)
            if (c->widget == w) return c.get();
    }
    return nullptr;
}

ItemList* WxWindow::List(int id) const {
    // Only list views have an entry: no search through the controls.
    auto it = lists_.find(id);
    return it == lists_.end() ? nullptr : it->second.get();
}

void WxWindow::CommitLists() {
    for (auto& [id, list] : lists_) list->Commit();
}

wxGauge* WxWindow::Gauge(int id) const {
    const Control* c = FindById(id);
    return c && c->kind == ControlKind::Progress ? static_cast<wxGauge*>(c->widget) : nullptr;
}

// ---------------------------------------------------------------------------
// Modal run

wxWindow* WxWindow::ParentForChildren() const { return frame_ && frame_->IsShown() ? frame_ : nullptr; }

void WxWindow::ShowFirstTime() {
    shownOnce_ = true;
    // A window the program placed appears where it was put.
    if (!placed_) {
        if (owner_ && owner_->Frame()->IsShown())
            frame_->CentreOnParent();
        else
            frame_->Centre();
    }
    if (hiddenBeforeShow_) return;  // shown, and given its focus, when the dialog asks
    CommitLists();                  // the first picture shows the rows loaded at start-up
    frame_->Show();
    frame_->Raise();
    MaximiseIfPlacedSo();
    FocusFirstControl();
}

// Maximised only once it is on the screen: before, the toolkit would keep
// the frame's size as the client's to restore it to.
void WxWindow::MaximiseIfPlacedSo() {
    if (!maximiseWhenShown_ || !shownOnce_ || !FrameShown()) return;
    // Not before the frame has taken its normal size with the window
    // manager's borders: the toolkit restores the window to what it had.
    // The borders are known once the frame is larger than its client area;
    // a window manager that draws none gets a few size events' grace.
    const wxSize borders = frame_->GetSize() - frame_->GetClientSize();
    const bool settled = (borders.x > 0 || borders.y > 0) && frame_->GetSize() == normalRect_.GetSize();
    if (!settled && ++sizesBeforeMaximise_ < 4) return;
    maximiseWhenShown_ = false;
    const unsigned s = serial_;
    WxBackend& b = backend_;
    frame_->CallAfter([&b, s] {
        if (WxWindow* w = b.Find(s)) w->frame_->Maximize(true);
    });
}

void WxWindow::FocusFirstControl() {
    focusGiven_ = true;
    for (const auto& c : controls_) {
        if (!TakesFocus(c->kind) || (c->style & StyleNoTabStop)) continue;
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
    WxBackend& b = backend_;
    const unsigned s = serial_;
    dialog_.SendMessage(message, wParam, lParam);
    // What the handler did to the lists is shown before the toolkit paints.
    if (WxWindow* w = b.Find(s)) w->CommitLists();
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
            if (c->style & StyleNoPrefix) text.Replace("&", "&&");
            c->widget->SetLabel(text);
            break;
        }
        case ControlKind::ListView:
        case ControlKind::Progress:
        case ControlKind::BitmapPicture:
        case ControlKind::IconPicture:
        case ControlKind::Chart:
            break;
        default:
            c->widget->SetLabel(ToWxLines(sjis));
            if (c->style & StyleMultiLine) style::CentreButtonLines(static_cast<wxButton*>(c->widget));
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
int WxWindow::OnGtkFrameDrawn(void*, void*, void* self) {
    auto* w = static_cast<WxWindow*>(self);
    if (w->firstPictureSent_) return FALSE;
    w->firstPictureSent_ = true;
    // Once the toolkit has finished this picture: what starts then never
    // holds it up.
    const unsigned s = w->serial_;
    WxBackend& b = w->backend_;
    b.dispatch().Post([&b, s] {
        if (WxWindow* found = b.Find(s)) found->Send(WM_FIRSTPICTURE);
    });
    return FALSE;
}

void WxWindow::OnGtkRadioClicked(void*, void* control) {
    auto* c = static_cast<Control*>(control);
    c->window->OnRadioClicked(*c);
}
#endif

// ---------------------------------------------------------------------------
// List view

void WxWindow::ListSetExtendedStyle(int id, UINT style) {
    // Whole rows are always selected in the native list; the style is kept
    // for what it says.
    if (ItemList* list = List(id)) list->SetExtendedStyle(style);
}

void WxWindow::ListInsertColumn(int id, int col, int format, int width, const std::string& header) {
    if (ItemList* list = List(id)) list->InsertColumn(col, format, width, header);
}

void WxWindow::ListSetColumnWidth(int id, int col, int width) {
    if (ItemList* list = List(id)) list->SetColumnWidth(col, width);
}

void WxWindow::ListDeleteAllItems(int id) {
    if (ItemList* list = List(id)) list->DeleteAllItems();
}

int WxWindow::ListAppendRow(int id, const std::string_view* cells, int count) {
    ItemList* list = List(id);
    return list ? list->AppendRow(cells, count) : -1;
}

void WxWindow::ListSetItemText(int id, int row, int col, const std::string& sjis) {
    if (ItemList* list = List(id)) list->SetItemText(row, col, sjis);
}

std::string WxWindow::ListGetItemText(int id, int row, int col) const {
    ItemList* list = List(id);
    return list ? list->GetItemText(row, col) : std::string();
}

int WxWindow::ListGetItemCount(int id) const {
    ItemList* list = List(id);
    return list ? list->GetItemCount() : 0;
}

int WxWindow::ListGetNextSelected(int id, int after) const {
    ItemList* list = List(id);
    return list ? list->GetNextSelected(after) : -1;
}
int WxWindow::ListGetFirstSelected(int id) const {
    ItemList* list = List(id);
    return list ? list->GetFirstSelected() : -1;
}

// ---------------------------------------------------------------------------
// Chart

void WxWindow::ChartSetSeries(int id, const std::vector<ChartSeries>& series) {
    Control* c = FindById(id);
    if (c && c->kind == ControlKind::Chart) static_cast<ChartView*>(c->widget)->SetSeries(series);
}

void WxWindow::ChartSetDays(int id, std::int32_t firstDay, std::int32_t lastDay) {
    Control* c = FindById(id);
    if (c && c->kind == ControlKind::Chart) static_cast<ChartView*>(c->widget)->SetDays(firstDay, lastDay);
}

int WxWindow::ChartGetHotPoint(int id, int& series) const {
    series = -1;
    const Control* c = FindById(id);
    if (!c || c->kind != ControlKind::Chart) return -1;
    return static_cast<ChartView*>(c->widget)->HotPoint(series);
}

void WxWindow::ListSelectRow(int id, int row) {
    if (ItemList* list = List(id)) list->SelectRow(row);
}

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
            MaximiseIfPlacedSo();
            break;
        default:
            frame_->Show();
            MaximiseIfPlacedSo();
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

// The controls follow the frame by their anchors; the dialog hears of the new
// size as the platform's windows tell it.
void WxWindow::OnFrameSized() {
    NoteNormalRect();
    MaximiseIfPlacedSo();
    const wxSize client = frame_->GetClientSize();
    const int dx = client.x - templateClient_.x, dy = client.y - templateClient_.y;
    for (const auto& c : controls_) {
        const ControlAnchor* anchor = FindAnchor(tmpl_, c->id);
        if (anchor == nullptr) continue;
        const wxRect& r = c->laidOut;
        const PixelRect to = AnchoredRect({r.x, r.y, r.width, r.height}, anchor, dx, dy);
        c->widget->SetSize(to.x, to.y, to.cx, to.cy);
    }
    frame_->Refresh();
    if (frame_->IsIconized()) return;  // the iconize event tells of that
    const UINT type = frame_->IsMaximized() ? SIZE_MAXIMIZED : SIZE_RESTORED;
    lastSizeType_ = type;
    const unsigned s = serial_;
    WxBackend& b = backend_;
    b.dispatch().Deliver([&b, s, type] {
        WxWindow* w = b.Find(s);
        if (!w) return;
        int cx = 0, cy = 0;
        w->GetClientSize(cx, cy);
        w->Send(WM_SIZE, type, MAKELPARAM(static_cast<unsigned>(cx), static_cast<unsigned>(cy)));
    });
}

// The frame's rectangle while it is neither maximised nor minimised: what a
// maximised window is restored to, and what the settings keep.
void WxWindow::NoteNormalRect() {
    if (maximiseWhenShown_ || !shownOnce_ || !FrameShown() || frame_->IsMaximized() || frame_->IsIconized()) return;
    const wxRect now = frame_->GetRect();
    if (now == normalRect_) return;
    // The toolkit may report the maximised size before it reports the window
    // maximised; the rectangle before it is then the normal one.
    if (now.GetSize() != normalRect_.GetSize()) formerNormalRect_ = normalRect_;
    normalRect_ = now;
}

WindowPlacement WxWindow::GetPlacement() const {
    wxRect r = normalRect_;
    if (r.IsEmpty()) r = frame_->GetRect();
    return {{r.x, r.y, r.width, r.height}, frame_->IsMaximized()};
}

void WxWindow::SetPlacement(const WindowPlacement& placement) {
    const wxRect wanted(placement.rect.x, placement.rect.y, placement.rect.cx, placement.rect.cy);
    int display = wxDisplay::GetFromPoint(wanted.GetPosition() + wanted.GetSize() / 2);
    if (display == wxNOT_FOUND) display = wxDisplay::GetFromPoint(wanted.GetPosition());
    const wxRect work = wxDisplay(display == wxNOT_FOUND ? 0u : static_cast<unsigned>(display)).GetClientArea();
    const wxSize least = frame_->GetSize() - frame_->GetClientSize() + templateClient_;
    PixelRect r = placement.rect;
    const bool resizable = !tmpl_.anchors.empty();
    if (!resizable) {
        r.cx = frame_->GetSize().x;
        r.cy = frame_->GetSize().y;
    }
    r = FitIntoWorkArea(r, {work.x, work.y, work.width, work.height}, least.x, least.y);
    placed_ = true;
    if (frame_->IsMaximized()) frame_->Maximize(false);
    frame_->SetSize(r.x, r.y, r.cx, r.cy);
    normalRect_ = wxRect(r.x, r.y, r.cx, r.cy);
    maximiseWhenShown_ = resizable && placement.maximized;
    MaximiseIfPlacedSo();
}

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

void WxWindow::InsertSystemMenuItem(UINT before, UINT command, const std::string& sjis) {
    auto at = std::find_if(menuEntries_.begin(), menuEntries_.end(),
                           [before](const MenuEntry& e) { return e.command != 0 && e.command == before; });
    menuEntries_.insert(at, MenuEntry{command, sjis});
}

void WxWindow::EnableSystemMenuItem(UINT command, bool enable) {
    for (MenuEntry& e : menuEntries_)
        if (e.command != 0 && e.command == command) e.enabled = enable;
}

void WxWindow::CheckSystemMenuItem(UINT command, bool check) {
    for (MenuEntry& e : menuEntries_) {
        if (e.command != 0 && e.command == command) {
            e.checkable = true;
            e.checked = check;
        }
    }
}

void WxWindow::OnContextMenu(wxContextMenuEvent& event) {
    const Control* source = FindByWidget(dynamic_cast<wxWindow*>(event.GetEventObject()));
    if (source && source->kind == ControlKind::ListView) return;  // its right-click is a command of its own
    if (!AcceptsInput()) return;
    if (source && source->kind == ControlKind::Edit) {
        if (Control* field = FindById(source->id)) ShowEditMenu(*field, event.GetPosition());
        return;
    }
    if (menuEntries_.empty()) return;
    // As the system menu: the window sets its entries' states as it opens.
    const unsigned s = serial_;
    Send(WM_INITMENU);
    if (!backend_.Find(s)) return;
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
        const int id = static_cast<int>(commands.size()) + 1;
        wxMenuItem* item = e.checkable ? menu.AppendCheckItem(id, ToWx(e.text)) : menu.Append(id, ToWx(e.text));
        item->Enable(e.enabled);
        if (e.checkable) item->Check(e.checked);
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
    // A secret's field gives nothing to the clipboard, as the platform's does.
    const bool secret = (c.style & StylePassword) != 0;
    long from = 0, to = 0;
    field->GetSelection(&from, &to);
    const bool selected = from != to;
    const long length = field->GetLastPosition();
    auto enabled = [&](int command) {
        switch (command) {
            case kEditUndo:
                return editable && c.undo && c.undo->CanUndo();
            case kEditCut:
                return editable && selected && !secret;
            case kEditDelete:
                return editable && selected;
            case kEditCopy:
                return selected && !secret;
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
        menu.Append(entry.command, ToWx(platform::Resources().uiTexts().*entry.label))->Enable(enabled(entry.command));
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
            PasteAsOneLine(field);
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
    Send(WM_COMMAND, MAKEWPARAM(static_cast<unsigned>(c.id), static_cast<unsigned>(EN_CHANGE)));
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
    CommitLists();
    if (wxEventLoopBase* loop = wxEventLoopBase::GetActive()) loop->YieldFor(wxEVT_CATEGORY_UI);
}

}  // namespace platform::wx
