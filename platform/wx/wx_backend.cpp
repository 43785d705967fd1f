// clang-format off
#include "platform/wx/wx_backend.h"  // first: it orders the platform's names before wx's
// clang-format on

#include <wx/filedlg.h>
#include <wx/mstream.h>

#ifdef __WXGTK__
#include <gtk/gtk.h>
#endif

#include <algorithm>
#include <cstring>

#include "platform/ui/ui_texts.h"
#include "platform/wx/wx_text.h"
#include "platform/wx/wx_tray_icon.h"

namespace platform::wx {

// ---------------------------------------------------------------------------
// Dispatcher

void Dispatcher::Deliver(std::function<void()> fn) {
    if (depth_ > 0 || !deferred_.empty()) {
        // Behind what already waits, so that the order stays.
        deferred_.push_back(std::move(fn));
        if (depth_ == 0) ScheduleFlush();
        return;
    }
    Run(fn);
}

void Dispatcher::Post(std::function<void()> fn) {
    wxTheApp->CallAfter([this, fn = std::move(fn)]() mutable { Deliver(std::move(fn)); });
}

void Dispatcher::Run(const std::function<void()>& fn) {
    ++depth_;
    fn();
    Release();
}

void Dispatcher::Release() {
    --depth_;
    if (depth_ == 0 && !deferred_.empty()) ScheduleFlush();
}

void Dispatcher::ScheduleFlush() {
    if (flushScheduled_) return;
    flushScheduled_ = true;
    wxTheApp->CallAfter([this] { Flush(); });
}

void Dispatcher::Flush() {
    flushScheduled_ = false;
    // A handler that runs here may hold the thread again; what is left then
    // waits for the next flush.
    while (depth_ == 0 && !deferred_.empty()) {
        std::function<void()> fn = std::move(deferred_.front());
        deferred_.pop_front();
        Run(fn);
    }
}

// ---------------------------------------------------------------------------
// Backend

WxBackend::WxBackend() = default;

WxBackend::~WxBackend() {
    tray_.reset();
    owned_.clear();
}

WxWindow* WxBackend::MainWindow() const {
    for (const auto& [serial, w] : windows_)
        if (!w->HasOwner()) return w;
    return nullptr;
}

WindowImpl* WxBackend::CreateDialogWindow(CDialog& dialog, const DialogTemplate& tmpl, WindowImpl* owner) {
    const unsigned serial = nextSerial_++;
    owned_.push_back(std::make_unique<WxWindow>(*this, dialog, tmpl, static_cast<WxWindow*>(owner), serial));
    WxWindow* w = owned_.back().get();
    windows_[serial] = w;
    return w;
}

WxWindow* WxBackend::Find(unsigned serial) const {
    auto it = windows_.find(serial);
    return it == windows_.end() ? nullptr : it->second;
}

WxWindow* WxBackend::FindByFrame(const wxWindow* frame) const {
    for (const auto& [serial, w] : windows_)
        if (w->Frame() == frame) return w;
    return nullptr;
}

void WxBackend::Forget(WxWindow* window) {
    windows_.erase(window->Serial());
    auto it = std::find_if(owned_.begin(), owned_.end(), [window](const auto& p) { return p.get() == window; });
    if (it != owned_.end()) owned_.erase(it);
}

#ifdef __WXGTK__
namespace {

// GTK's message boxes no longer show the picture of their kind, and the
// tool's messages lean on it: an error must look like one. The picture is put
// in as the box is shown.
const char* gPendingBoxIcon = nullptr;

gboolean OnWidgetShown(GSignalInvocationHint*, guint count, const GValue* params, gpointer) {
    if (gPendingBoxIcon && count > 0) {
        auto* shown = static_cast<GObject*>(g_value_get_object(&params[0]));
        if (GTK_IS_MESSAGE_DIALOG(shown)) {
            GtkWidget* image = gtk_image_new_from_icon_name(gPendingBoxIcon, GTK_ICON_SIZE_DIALOG);
            G_GNUC_BEGIN_IGNORE_DEPRECATIONS
            gtk_message_dialog_set_image(GTK_MESSAGE_DIALOG(shown), image);
            G_GNUC_END_IGNORE_DEPRECATIONS
            gtk_widget_show(image);
            gPendingBoxIcon = nullptr;
        }
    }
    return TRUE;  // stays installed
}

void PutIconInNextBox(const char* iconName) {
    static const bool hooked = [] {
        g_signal_add_emission_hook(g_signal_lookup("show", GTK_TYPE_WIDGET), 0, OnWidgetShown, nullptr, nullptr);
        return true;
    }();
    (void)hooked;
    gPendingBoxIcon = iconName;
}

}  // namespace
#endif

int WxBackend::MessageBox(WindowImpl* owner, const std::string& text, const std::string& caption, UINT type) {
    auto* window = static_cast<WxWindow*>(owner);
    const bool okCancel = (type & MB_TYPEMASK) == MB_OKCANCEL;
    long style = wxCENTRE | (okCancel ? (wxOK | wxCANCEL) : wxOK);
    if (okCancel && (type & MB_DEFMASK) == MB_DEFBUTTON2) style |= wxCANCEL_DEFAULT;
    const char* iconName = nullptr;
    switch (type & MB_ICONMASK) {
        case MB_ICONERROR:
            style |= wxICON_ERROR;
            iconName = "dialog-error";
            break;
        case MB_ICONWARNING:
            style |= wxICON_WARNING;
            iconName = "dialog-warning";
            break;
        case MB_ICONQUESTION:
            style |= wxICON_QUESTION;
            iconName = "dialog-question";
            break;
        case MB_ICONINFORMATION:
            style |= wxICON_INFORMATION;
            iconName = "dialog-information";
            break;
        default:
            style |= wxICON_NONE;
            break;
    }
    wxWindow* parent = window ? window->ParentForChildren() : nullptr;
    wxMessageDialog box(parent, ToWxLines(text), ToWxLines(caption), style);
    // The buttons read as in the rest of the tool, whatever the desktop's language.
    if (okCancel)
        box.SetOKCancelLabels(wxString::FromUTF8("OK"), ToWx(platform::Resources().uiTexts().cancelButton));
    else
        box.SetOKLabel(wxString::FromUTF8("OK"));
#ifdef __WXGTK__
    if (iconName) PutIconInNextBox(iconName);
#else
    (void)iconName;
#endif
    int answer;
    {
        if (window) window->Block();
        Dispatcher::NestedLoop nested(dispatch_);
        answer = box.ShowModal();
        if (window) window->Unblock();
    }
#ifdef __WXGTK__
    gPendingBoxIcon = nullptr;
#endif
    if (window && Find(window->Serial())) window->ExitLoopIfEnded();
    // Closing the box answers Cancel where there is one, else OK.
    if (answer == wxID_OK || !okCancel) return IDOK;
    return IDCANCEL;
}

bool WxBackend::AskFileName(WindowImpl* owner, const FileDialogRequest& request, std::string& path) {
    auto* window = static_cast<WxWindow*>(owner);
    const long style = request.save ? (wxFD_SAVE | wxFD_OVERWRITE_PROMPT) : (wxFD_OPEN | wxFD_FILE_MUST_EXIST);
    wxWindow* parent = window ? window->ParentForChildren() : nullptr;
    wxFileDialog chooser(parent, ToWx(request.caption), wxEmptyString, ToWx(request.defaultName), ToWx(request.filter),
                         style);
    int answer;
    {
        if (window) window->Block();
        Dispatcher::NestedLoop nested(dispatch_);
        answer = chooser.ShowModal();
        if (window) window->Unblock();
    }
    if (window && Find(window->Serial())) window->ExitLoopIfEnded();
    if (answer != wxID_OK) return false;
    // The name as the file system spells it, whatever the locale.
    const wxCharBuffer native = chooser.GetPath().fn_str();
    if (!native.data() || native.length() == 0) return false;
    path.assign(native.data(), native.length());
    return true;
}

const wxIcon& WxBackend::Icon(int size) {
    int actual = 0;
    for (int rendered : platform::Resources().iconSizes()) {
        actual = rendered;
        if (rendered >= size) break;
    }
    auto& slot = icons_[actual];
    if (!slot) {
        const EmbeddedImage png = platform::Resources().iconImage(actual);
        if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG)) wxImage::AddHandler(new wxPNGHandler);
        wxMemoryInputStream in(png.data, png.size);
        wxImage image(in, wxBITMAP_TYPE_PNG);
        slot = std::make_unique<wxIcon>();
        if (image.IsOk()) slot->CopyFromBitmap(wxBitmap(image));
    }
    return *slot;
}

// Every size the icon is drawn at: the window manager picks the one for the
// place and the scale it shows the icon at.
const wxIconBundle& WxBackend::IconBundle() {
    if (!bundle_) {
        bundle_ = std::make_unique<wxIconBundle>();
        for (int size : platform::Resources().iconSizes()) bundle_->AddIcon(Icon(size));
    }
    return *bundle_;
}

HICON WxBackend::LoadAppIcon(int size) { return &Icon(size); }

const wxIcon& WxBackend::IconOf(HICON icon) {
    for (const auto& [size, ptr] : icons_)
        if (ptr.get() == icon) return *ptr;
    return Icon(16);
}

int WxBackend::FilterEvent(wxEvent& event) {
    if (event.GetEventType() != wxEVT_KEY_DOWN) return -1;
    auto& key = static_cast<wxKeyEvent&>(event);
    WPARAM vk;
    switch (key.GetKeyCode()) {
        case WXK_RETURN:
        case WXK_NUMPAD_ENTER:
            vk = VK_RETURN;
            break;
        case WXK_ESCAPE:
            vk = VK_ESCAPE;
            break;
        default:
            return -1;
    }
    if (key.AltDown()) return -1;  // a system key, not a dialog key
    auto* focus = dynamic_cast<wxWindow*>(event.GetEventObject());
    if (!focus) return -1;
    WxWindow* window = FindByFrame(wxGetTopLevelParent(focus));
    if (!window || !window->AcceptsInput()) return -1;
    return window->FilterDialogKey(focus, vk) ? 1 : -1;
}

bool WxBackend::TrayAvailable() const { return TrayIcon::Available(); }

bool WxBackend::TrayNotify(WxWindow& owner, UINT op, const TrayIconRecord& record) {
    if (op == NIM_ADD) {
        // As the shell: an icon that is already there is not added again.
        if (tray_ || !TrayAvailable()) return false;
        const std::string tip(record.tip, strnlen(record.tip, sizeof record.tip));
        const int size = (record.flags & NIF_ICON) ? IconOf(record.icon).GetWidth() : 16;
        TrayIcon::Handlers handlers;
        handlers.doubleClicked = [this] { TrayDoubleClicked(); };
        handlers.lost = [this] { TrayLost(); };
        tray_ = std::make_unique<TrayIcon>(IconBundle(), size > 0 ? size : 16,
                                           (record.flags & NIF_TIP) ? ToWx(tip) : wxString(), std::move(handlers));
        trayOwner_ = owner.Serial();
        trayIconId_ = record.iconId;
        trayMessage_ = (record.flags & NIF_MESSAGE) ? record.callbackMessage : 0;
        return true;
    }
    if (op == NIM_MODIFY) {
        // The desktop's own notifications carry the balloon's text here.
        if (!tray_) return false;
        if (record.flags & NIF_TIP)
            tray_->SetTip(ToWx(std::string(record.tip, strnlen(record.tip, sizeof record.tip))));
        return true;
    }
    if (op == NIM_DELETE) {
        if (!tray_) return false;
        tray_.reset();
        return true;
    }
    return false;
}

void WxBackend::TrayDoubleClicked() {
    if (!tray_ || trayMessage_ == 0) return;
    const unsigned owner = trayOwner_;
    const UINT message = trayMessage_;
    const UINT iconId = trayIconId_;
    // The shell's callback: the icon id and the mouse message that happened.
    dispatch_.Post([this, owner, message, iconId] {
        if (WxWindow* w = Find(owner)) w->Send(message, iconId, MAKELPARAM(WM_LBUTTONDBLCLK, 0));
    });
}

void WxBackend::TrayLost() {
    // A hidden window without its icon would have no way back: it comes back
    // by itself, as a double-click on the icon would bring it.
    dispatch_.Post([this] {
        if (!tray_) return;
        tray_.reset();
        WxWindow* w = Find(trayOwner_);
        if (w && !w->IsWindowVisible()) {
            w->ShowWindow(SW_SHOWNORMAL);
            w->SetForegroundWindow();
        }
    });
}

void WxBackend::RemoveTrayOf(unsigned serial) {
    if (tray_ && trayOwner_ == serial) tray_.reset();
}

}  // namespace platform::wx
