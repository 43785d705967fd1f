#include "platform/wx/wx_gtk_style.h"

#include <wx/dataview.h>

#include <algorithm>
#include <cstdlib>

#ifdef __WXGTK__
#include <gtk/gtk.h>
#endif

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
window.kovantis-dialog treeview.view header button,
window.kovantis-dialog treeview.view header button:backdrop {
    color: @theme_fg_color;
    font-weight: normal;
}
window.kovantis-dialog entry.kovantis-readonly {
    background-color: #f0f0f0;
}
window.kovantis-dialog .kovantis-sunken {
    border-style: solid;
    border-width: 1px;
    border-color: #a0a0a0 #d4d4d4 #d4d4d4 #a0a0a0;
}
)css";

void InstallOnce() {
    static bool installed = false;
    if (installed) return;
    installed = true;
    GtkCssProvider* provider = gtk_css_provider_new();
    gtk_css_provider_load_from_data(provider, kCss, -1, nullptr);
    gtk_style_context_add_provider_for_screen(gdk_screen_get_default(), GTK_STYLE_PROVIDER(provider),
                                              GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
    g_object_unref(provider);
}

void AddClass(wxWindow* w, const char* cls) {
    if (auto* widget = static_cast<GtkWidget*>(w->GetHandle()))
        gtk_style_context_add_class(gtk_widget_get_style_context(widget), cls);
}

}  // namespace

void MarkDialog(wxTopLevelWindow* frame, bool appWindow) {
    InstallOnce();
    AddClass(frame, "kovantis-dialog");
    if (appWindow) {
        // A window of its own with a taskbar entry and a minimise button,
        // rather than a transient dialog that window managers may not minimise.
        gtk_window_set_type_hint(GTK_WINDOW(frame->GetHandle()), GDK_WINDOW_TYPE_HINT_NORMAL);
    }
}

void SetReadOnlyLook(wxWindow* field, bool readOnly) {
    auto* widget = static_cast<GtkWidget*>(field->GetHandle());
    if (widget == nullptr) return;
    GtkStyleContext* context = gtk_widget_get_style_context(widget);
    if (readOnly)
        gtk_style_context_add_class(context, "kovantis-readonly");
    else
        gtk_style_context_remove_class(context, "kovantis-readonly");
}

void SetSunken(wxWindow* control) { AddClass(control, "kovantis-sunken"); }

void AlignLabel(wxStaticText* label, bool centreVertically) {
    GtkWidget* widget = label->GetHandle();
    if (!GTK_IS_LABEL(widget)) return;
    gtk_label_set_xalign(GTK_LABEL(widget), 0.0f);
    gtk_label_set_yalign(GTK_LABEL(widget), centreVertically ? 0.5f : 0.0f);
}

namespace {

// The frame puts its title at its alignment across the room the frame
// leaves it, and leaves the gap in its edge there. The alignment that puts
// the title `inset` pixels in is found from where the title is now.
struct TitleAlignment {
    GtkWidget* frame;
    float xalign;
};

gboolean ApplyTitleAlignment(gpointer data) {
    auto* pending = static_cast<TitleAlignment*>(data);
    float xalign = 0, yalign = 0;
    gtk_frame_get_label_align(GTK_FRAME(pending->frame), &xalign, &yalign);
    gtk_frame_set_label_align(GTK_FRAME(pending->frame), pending->xalign, yalign);
    g_object_unref(pending->frame);
    delete pending;
    return G_SOURCE_REMOVE;
}

void OnGroupBoxAllocated(GtkWidget* widget, GdkRectangle* frame, gpointer data) {
    GtkWidget* label = gtk_frame_get_label_widget(GTK_FRAME(widget));
    if (!label || !gtk_widget_get_visible(label)) return;
    GtkAllocation title;
    gtk_widget_get_allocation(label, &title);
    float xalign = 0, yalign = 0;
    gtk_frame_get_label_align(GTK_FRAME(widget), &xalign, &yalign);
    const int offset = title.x - frame->x;
    const int inset = GPOINTER_TO_INT(data);
    if (offset == inset) return;
    const double room = xalign > 0 ? offset / xalign : frame->width - title.width;
    if (room < 1) return;
    const float wanted = static_cast<float>(std::min(1.0, inset / room));
    if (wanted == xalign) return;
    // Not from inside the frame's own allocation, which would not see it.
    g_idle_add(&ApplyTitleAlignment, new TitleAlignment{GTK_WIDGET(g_object_ref(widget)), wanted});
}

}  // namespace

void InsetGroupTitle(wxWindow* box, int inset) {
    GtkWidget* widget = box->GetHandle();
    if (!GTK_IS_FRAME(widget)) return;
    g_signal_connect_after(widget, "size-allocate", G_CALLBACK(&OnGroupBoxAllocated), GINT_TO_POINTER(inset));
}

void CentreButtonLines(wxButton* button) {
    GtkWidget* widget = button->GetHandle();
    if (!GTK_IS_BIN(widget)) return;
    GtkWidget* child = gtk_bin_get_child(GTK_BIN(widget));
    if (GTK_IS_LABEL(child)) gtk_label_set_justify(GTK_LABEL(child), GTK_JUSTIFY_CENTER);
}

void PlainList(wxWindow* list) {
    auto* dv = dynamic_cast<wxDataViewCtrl*>(list);
    if (!dv) return;
    if (GtkWidget* tree = dv->GtkGetTreeView()) gtk_tree_view_set_enable_search(GTK_TREE_VIEW(tree), FALSE);
}

#else

void MarkDialog(wxTopLevelWindow*, bool) {}
void SetSunken(wxWindow*) {}
void SetReadOnlyLook(wxWindow*, bool) {}
void AlignLabel(wxStaticText*, bool) {}
void InsetGroupTitle(wxWindow*, int) {}
void CentreButtonLines(wxButton*) {}
void PlainList(wxWindow*) {}

#endif

}  // namespace platform::wx::style
