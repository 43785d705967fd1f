// Where a dialog window is and how it shows: shown, hidden, minimised or
// maximised, its size and the controls that follow it, the place the
// settings keep, and its icons.
// clang-format off
#include "platform/wx/wx_backend.h"  // first: it orders the platform's names before wx's
// clang-format on

#include <wx/display.h>

#ifdef __WXGTK__
#include <gtk/gtk.h>
#endif

namespace platform::wx {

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

}  // namespace platform::wx
