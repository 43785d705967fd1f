// The controls of a dialog window: made from the template's entries, then
// read and set by id (texts, states, checks, the list view, the chart and
// the progress bar).
// clang-format off
#include "platform/wx/wx_backend.h"  // first: it orders the platform's names before wx's
// clang-format on

#include <wx/gauge.h>
#include <wx/mstream.h>
#include <wx/statbmp.h>

#ifdef __WXGTK__
#include <gtk/gtk.h>
#endif

#include <algorithm>
#include <vector>

#include "platform/wx/wx_chart.h"
#include "platform/wx/wx_gtk_style.h"
#include "platform/wx/wx_item_list.h"
#include "platform/wx/wx_text.h"

namespace platform::wx {

namespace {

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

}  // namespace

bool WxWindow::IsButtonLike(ControlKind k) {
    return k == ControlKind::PushButton || k == ControlKind::DefPushButton || k == ControlKind::RadioButton ||
           k == ControlKind::AutoCheckBox;
}

bool WxWindow::TakesFocus(ControlKind k) {
    return IsButtonLike(k) || k == ControlKind::Edit || k == ControlKind::ListView;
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
        // A radio button without a tab stop still takes the focus where the
        // window moves it itself: its group is one stop, at the checked one.
        const bool ownOrder = !tmpl_.tabOrder.empty() && t.kind == ControlKind::RadioButton;
        if ((t.style & StyleNoTabStop) && TakesFocus(t.kind) && !ownOrder) c->widget->SetCanFocus(false);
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
                [&b, serial, id](int code, int column) {
                    b.dispatch().Deliver([&b, serial, id, code, column] {
                        WxWindow* w = b.Find(serial);
                        if (!w) return;
                        NMLISTVIEW note{{id, code}, -1, column};
                        w->Send(WM_NOTIFY, static_cast<WPARAM>(id), reinterpret_cast<LPARAM>(&note.hdr));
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

void WxWindow::FocusControl(int id) {
    if (Control* c = FindById(id)) c->widget->SetFocus();
}

void WxWindow::SetReadOnly(int id, bool readOnly) {
    Control* c = FindById(id);
    if (!c || c->kind != ControlKind::Edit) return;
    static_cast<wxTextCtrl*>(c->widget)->SetEditable(!readOnly);
    style::SetReadOnlyLook(c->widget, readOnly);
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
// Texts, states and checks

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

void WxWindow::ListSetEmptyText(int id, const std::string& sjis) {
    if (ItemList* list = List(id)) list->SetEmptyText(sjis);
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

void WxWindow::ListEnsureVisible(int id, int row) {
    if (ItemList* list = List(id)) list->ScrollToRow(row);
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

}  // namespace platform::wx
