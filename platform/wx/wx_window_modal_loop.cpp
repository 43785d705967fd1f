// The modal run of a dialog window: its first showing and focus, the loop
// that lasts until the dialog ends, the dialog keys, and the repaint during
// a synchronous run.
// clang-format off
#include "platform/wx/wx_backend.h"  // first: it orders the platform's names before wx's
// clang-format on

#include <wx/evtloop.h>

#include "platform/ui/tab_order.h"

#ifdef __WXGTK__
#include <gtk/gtk.h>
#endif

namespace platform::wx {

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

bool WxWindow::FilterDialogKey(wxWindow* focus, WPARAM vk, bool shift) {
    const Control* c = FindByWidget(focus);
    MSG msg{WM_KEYDOWN, vk, 0, c ? c->id : 0, shift};
    bool taken;
    {
        Dispatcher::Hold hold(backend_.dispatch());
        taken = dialog_.TranslateInput(msg);
    }
    if (taken) return true;
    // The key goes to the control as an ordinary keystroke. A button ignores
    // Enter and Escape, but GTK would press the focused one on Enter.
    return (vk == VK_RETURN || vk == VK_ESCAPE) && c && IsButtonLike(c->kind);
}

bool WxWindow::MoveFocusByKey(wxWindow* focus, int keyCode, bool shift) {
    if (tmpl_.tabOrder.empty()) return false;  // the toolkit's own order is the template's
    const Control* c = FindByWidget(focus);
    const TabStopProbe probe = [this](int id) {
        const Control* control = FindById(id);
        TabStopState state;
        state.available = control && control->widget->IsShown() && control->widget->IsThisEnabled();
        state.checked = control && GetCheck(id) != 0;
        return state;
    };
    int to = 0;
    if (keyCode == WXK_TAB) {
        to = NextTabStop(tmpl_, c ? c->id : 0, !shift, probe);
    } else {
        // In a list or a field the arrows are the control's own.
        if (!c || c->kind != ControlKind::RadioButton) return false;
        to = NextInRadioGroup(tmpl_, c->id, keyCode == WXK_DOWN || keyCode == WXK_RIGHT, probe);
    }
    Control* target = FindById(to);
    if (!target) return keyCode == WXK_TAB;
    target->widget->SetFocus();
    // An arrow chooses the radio button it moves to, as the platform's dialogs do.
    if (keyCode != WXK_TAB) OnButton(*target);
    return true;
}

void WxWindow::PaintPending() {
    // Only what repaints the window is handled; input waits in the toolkit,
    // and timers that fire meanwhile wait in the dispatcher.
    Dispatcher::Hold hold(backend_.dispatch());
    CommitLists();
    if (wxEventLoopBase* loop = wxEventLoopBase::GetActive()) loop->YieldFor(wxEVT_CATEGORY_UI);
}

}  // namespace platform::wx
