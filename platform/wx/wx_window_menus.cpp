// The menus of a dialog window: the system menu's entries (on X11 the
// window's context menu) and the text fields' editing menu with its undo.
// clang-format off
#include "platform/wx/wx_backend.h"  // first: it orders the platform's names before wx's
// clang-format on

#include <wx/clipbrd.h>

#ifdef __WXGTK__
#include <gtk/gtk.h>
#endif

#include <algorithm>
#include <vector>

#include "platform/ui/ui_texts.h"
#include "platform/wx/wx_text.h"

namespace platform::wx {

namespace {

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

bool ClipboardHasText() {
    if (!wxTheClipboard->Open()) return false;
    const bool text = wxTheClipboard->IsSupported(wxDF_UNICODETEXT) || wxTheClipboard->IsSupported(wxDF_TEXT);
    wxTheClipboard->Close();
    return text;
}

}  // namespace

// Pastes the clipboard's text into a one-line field with every line break
// (CR LF, CR or LF) as one space.
void WxWindow::PasteAsOneLine(wxTextCtrl* field) {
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
    wxPoint pos = event.GetPosition();
    if (pos != wxDefaultPosition) pos = frame_->ScreenToClient(pos);
    ShowSystemMenu(pos);
}

void WxWindow::ShowWindowMenu() {
    if (!AcceptsInput()) return;
    // From the keyboard: under the control that has the focus, or at the
    // window's top left.
    wxPoint pos(0, 0);
    if (const Control* c = FindById(FocusedControl())) pos = c->widget->GetPosition() + wxPoint(8, 8);
    ShowSystemMenu(pos);
}

bool WxWindow::CopyToClipboard(const std::string& sjis) {
    if (!wxTheClipboard->Open()) return false;
    wxString text = ToWx(sjis);
    text.Replace("\r\n", "\n");
    const bool done = wxTheClipboard->SetData(new wxTextDataObject(text));
    wxTheClipboard->Flush();  // the text stays when the program ends
    wxTheClipboard->Close();
    return done;
}

void WxWindow::ShowWindowMenuAt(int id) {
    if (!AcceptsInput()) return;
    // Below a button, its left edge under the menu's; or where the pointer is.
    wxPoint pos = wxDefaultPosition;
    if (const Control* c = id != 0 ? FindById(id) : nullptr)
        pos = c->widget->GetPosition() + wxPoint(0, c->widget->GetSize().y);
    ShowSystemMenu(pos);
}

void WxWindow::ShowSystemMenu(const wxPoint& pos) {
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

}  // namespace platform::wx
