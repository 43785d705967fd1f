// One dialog window built from its template: the frame and its events, the
// timers, and the messages it sends to the dialog. Its controls, menus, modal
// loop and placement each have a file of their own (wx_window_*.cpp).
// clang-format off
#include "platform/wx/wx_backend.h"  // first: it orders the platform's names before wx's
// clang-format on

#include <wx/display.h>

#ifdef __WXGTK__
#include <gtk/gtk.h>
#endif

#include <algorithm>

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

void WxWindow::SetCaption(const std::string& sjis) {
    caption_ = sjis;
    frame_->SetTitle(ToWx(sjis));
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
// Messages

void WxWindow::Send(UINT message, WPARAM wParam, LPARAM lParam) {
    Dispatcher::Hold hold(backend_.dispatch());
    WxBackend& b = backend_;
    const unsigned s = serial_;
    dialog_.SendMessage(message, wParam, lParam);
    // What the handler did to the lists is shown before the toolkit paints.
    if (WxWindow* w = b.Find(s)) w->CommitLists();
}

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
#endif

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

int WxWindow::MessageBox(const std::string& text, const std::string& caption, UINT type) {
    return backend_.MessageBox(this, text, caption, type);
}

bool WxWindow::TrayAvailable() const { return backend_.TrayAvailable(); }

bool WxWindow::TrayNotify(UINT op, const TrayIconRecord& record) { return backend_.TrayNotify(*this, op, record); }

}  // namespace platform::wx
