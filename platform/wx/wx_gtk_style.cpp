#include "platform/wx/wx_gtk_style.h"

#include <wx/dataview.h>

#include "platform/wx/gtk_api.h"

namespace platform::wx::style {

#ifdef __WXGTK__
namespace {

// The dialog templates were laid out for controls with little inner space;
// the default GTK theme pads buttons, entries and check boxes to 30 pixels
// and more, which would cut their text inside the template's rectangles.
const char kCss[] = R"css(
window.kovantis-dialog button {
    min-height: 0;
    min-width: 0;
    padding: 1px 4px;
}
window.kovantis-dialog entry {
    min-height: 0;
    padding: 0 3px;
}
window.kovantis-dialog checkbutton,
window.kovantis-dialog radiobutton {
    min-height: 0;
    padding: 0;
}
window.kovantis-dialog checkbutton check,
window.kovantis-dialog radiobutton radio {
    min-width: 13px;
    min-height: 13px;
    margin: 0 3px 0 0;
}
window.kovantis-dialog progressbar trough,
window.kovantis-dialog progressbar progress {
    min-height: 14px;
}
window.kovantis-dialog treeview header button {
    padding-left: 4px;
    padding-right: 4px;
}
window.kovantis-dialog entry.kovantis-readonly {
    background-color: #f0f0f0;
}
window.kovantis-dialog .kovantis-sunken {
    border-style: solid;
    border-width: 1px;
    border-color: #a0a0a0 #ffffff #ffffff #a0a0a0;
}
)css";

void InstallOnce(const gtk::Api& g) {
    static bool installed = false;
    if (installed) return;
    installed = true;
    GtkCssProvider* provider = g.css_provider_new();
    g.css_provider_load_from_data(provider, kCss, -1, nullptr);
    g.style_context_add_provider_for_screen(g.screen_get_default(), reinterpret_cast<GtkStyleProvider*>(provider),
                                            gtk::kStyleProviderPriorityApplication);
    g.object_unref(provider);
}

void AddClass(const gtk::Api& g, wxWindow* w, const char* cls) {
    if (auto* widget = static_cast<GtkWidget*>(w->GetHandle()))
        g.style_context_add_class(g.widget_get_style_context(widget), cls);
}

}  // namespace

void MarkDialog(wxTopLevelWindow* frame, bool appWindow) {
    const gtk::Api* g = gtk::Get();
    if (!g) return;
    InstallOnce(*g);
    AddClass(*g, frame, "kovantis-dialog");
    if (appWindow) {
        // A window of its own with a taskbar entry and a minimise button,
        // rather than a transient dialog that window managers may not minimise.
        g->window_set_type_hint(reinterpret_cast<GtkWindow*>(frame->GetHandle()), gtk::kWindowTypeHintNormal);
    }
}

void SetReadOnlyLook(wxWindow* field) {
    if (const gtk::Api* g = gtk::Get()) AddClass(*g, field, "kovantis-readonly");
}

void SetSunken(wxWindow* control) {
    if (const gtk::Api* g = gtk::Get()) AddClass(*g, control, "kovantis-sunken");
}

void AlignLabel(wxStaticText* label, bool centreVertically) {
    const gtk::Api* g = gtk::Get();
    void* widget = label->GetHandle();
    if (!g || !g->IsA(widget, g->label_get_type())) return;
    auto* l = static_cast<GtkLabel*>(widget);
    g->label_set_xalign(l, 0.0f);
    g->label_set_yalign(l, centreVertically ? 0.5f : 0.0f);
}

void CentreButtonLines(wxButton* button) {
    const gtk::Api* g = gtk::Get();
    void* widget = button->GetHandle();
    if (!g || !g->IsA(widget, g->bin_get_type())) return;
    GtkWidget* child = g->bin_get_child(static_cast<GtkBin*>(widget));
    if (g->IsA(child, g->label_get_type()))
        g->label_set_justify(reinterpret_cast<GtkLabel*>(child), gtk::kJustifyCenter);
}

void PlainList(wxWindow* list) {
    const gtk::Api* g = gtk::Get();
    auto* dv = dynamic_cast<wxDataViewCtrl*>(list);
    if (!g || !dv) return;
    if (GtkWidget* tree = dv->GtkGetTreeView()) g->tree_view_set_enable_search(reinterpret_cast<GtkTreeView*>(tree), 0);
}

#else

void MarkDialog(wxTopLevelWindow*, bool) {}
void SetSunken(wxWindow*) {}
void SetReadOnlyLook(wxWindow*) {}
void AlignLabel(wxStaticText*, bool) {}
void CentreButtonLines(wxButton*) {}
void PlainList(wxWindow*) {}

#endif

}  // namespace platform::wx::style
