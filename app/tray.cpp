#include "app/tray.h"

#include <cstring>

#include "platform/base/codepage932.h"

platform::TrayIconRecord TrayRecord;

namespace {
constexpr UINT kTrayIconId = 1;
constexpr int kTrayIconSize = 16;
constexpr char kTrayTip[] = "Kovantis";

// Copies `text` into a fixed area of `size` bytes, cut at a whole character.
template <std::size_t N>
void CopyInto(char (&dest)[N], const std::string& text) {
    const std::size_t len = platform::cp932::WholeCharPrefix(text, N - 1);
    std::memcpy(dest, text.data(), len);
    dest[len] = '\0';
}

}  // namespace

void Tray::Fill() {
    TrayRecord = platform::TrayIconRecord{};
    TrayRecord.ownerWindow = &window_;
    TrayRecord.iconId = kTrayIconId;
    TrayRecord.flags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
    TrayRecord.callbackMessage = WM_MOUSEMOVE;
    TrayRecord.icon = platform::CurrentBackend().LoadAppIcon(kTrayIconSize);
    if (tip_.empty()) tip_ = kTrayTip;
    CopyInto(TrayRecord.tip, tip_);
}

bool Tray::Add() {
    platform::WindowImpl* impl = window_.Impl();
    if (impl == nullptr) return false;
    // The desktop may have taken the icon away meanwhile: asked, not assumed.
    if (present_ && impl->TrayNotify(NIM_MODIFY, TrayRecord)) return true;
    present_ = false;
    if (!impl->TrayAvailable() || !impl->TrayNotify(NIM_ADD, TrayRecord)) return false;
    present_ = true;
    return true;
}

void Tray::Remove() {
    if (window_.Impl() != nullptr) window_.Impl()->TrayNotify(NIM_DELETE, TrayRecord);
    present_ = false;
    forBalloon_ = false;
}

// Once the icon is there: a hidden window without an icon would have no way back.
void Tray::HideWindow() {
    if (!Add()) return;
    // The icon now leads back to the window: it stays after the balloon.
    forBalloon_ = false;
    window_.ShowWindow(SW_HIDE);
}

bool Tray::OnIconMessage(int mouseMessage) {
    // Only the left double-click acts.
    if (mouseMessage != static_cast<int>(WM_LBUTTONDBLCLK)) return false;
    Remove();
    window_.ShowWindow(SW_SHOWNORMAL);
    window_.SetForegroundWindow();
    return true;
}

bool Tray::BringBack() {
    if (!present_ || forBalloon_) return false;
    Remove();
    window_.ShowWindow(SW_SHOWNORMAL);
    return true;
}

void Tray::RemoveIcon() {
    if (present_) Remove();
}

void Tray::AddForBalloon() {
    if (!present_ && Add()) forBalloon_ = true;
}

void Tray::SetTip(const std::string& tip) {
    if (tip == tip_) return;
    tip_ = tip;
    CopyInto(TrayRecord.tip, tip_);
    if (present_ && window_.Impl() != nullptr) window_.Impl()->TrayNotify(NIM_MODIFY, TrayRecord);
}

void Tray::ShowBalloon(const std::string& title, const std::string& body, bool warning) {
    if (!present_) {
        if (!Add()) return;
        forBalloon_ = true;
    }
    if (window_.Impl() == nullptr) return;
    CopyInto(TrayRecord.info, body);
    CopyInto(TrayRecord.infoTitle, title);
    TrayRecord.infoFlags = warning ? NIIF_WARNING : NIIF_INFO;
    TrayRecord.flags |= NIF_INFO;
    window_.Impl()->TrayNotify(NIM_MODIFY, TrayRecord);
    TrayRecord.flags &= ~NIF_INFO;
    if (forBalloon_) window_.SetTimer(TIMER_BALLOON_SHOWN, TIMER_BALLOON_SHOWN_MS);
}

void Tray::OnBalloonShown() {
    window_.KillTimer(TIMER_BALLOON_SHOWN);
    if (!forBalloon_ || window_.Impl() == nullptr || !window_.Impl()->IsWindowVisible()) return;
    Remove();
}
