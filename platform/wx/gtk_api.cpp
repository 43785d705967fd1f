#include "platform/wx/gtk_api.h"

#ifdef __WXGTK__
#include <dlfcn.h>

namespace platform::wx::gtk {

namespace {

template <class F>
bool Bind(F& f, const char* name) {
    f = reinterpret_cast<F>(dlsym(RTLD_DEFAULT, name));
    return f != nullptr;
}

bool Load(Api& a) {
    return Bind(a.label_get_type, "gtk_label_get_type") && Bind(a.bin_get_type, "gtk_bin_get_type") &&
           Bind(a.type_check_instance_is_a, "g_type_check_instance_is_a") && Bind(a.object_unref, "g_object_unref") &&
           Bind(a.signal_connect_data, "g_signal_connect_data") && Bind(a.css_provider_new, "gtk_css_provider_new") &&
           Bind(a.css_provider_load_from_data, "gtk_css_provider_load_from_data") &&
           Bind(a.screen_get_default, "gdk_screen_get_default") &&
           Bind(a.style_context_add_provider_for_screen, "gtk_style_context_add_provider_for_screen") &&
           Bind(a.widget_get_style_context, "gtk_widget_get_style_context") &&
           Bind(a.style_context_add_class, "gtk_style_context_add_class") &&
           Bind(a.window_set_type_hint, "gtk_window_set_type_hint") &&
           Bind(a.window_set_modal, "gtk_window_set_modal") && Bind(a.label_set_xalign, "gtk_label_set_xalign") &&
           Bind(a.label_set_yalign, "gtk_label_set_yalign") && Bind(a.label_set_justify, "gtk_label_set_justify") &&
           Bind(a.bin_get_child, "gtk_bin_get_child") &&
           Bind(a.tree_view_set_enable_search, "gtk_tree_view_set_enable_search") &&
           Bind(a.tree_view_get_bin_window, "gtk_tree_view_get_bin_window") &&
           Bind(a.tree_view_get_path_at_pos, "gtk_tree_view_get_path_at_pos") &&
           Bind(a.tree_path_get_depth, "gtk_tree_path_get_depth") &&
           Bind(a.tree_path_get_indices, "gtk_tree_path_get_indices") && Bind(a.tree_path_free, "gtk_tree_path_free") &&
           Bind(a.event_get_event_type, "gdk_event_get_event_type") &&
           Bind(a.event_get_window, "gdk_event_get_window") && Bind(a.event_get_coords, "gdk_event_get_coords") &&
           Bind(a.event_get_button, "gdk_event_get_button");
}

}  // namespace

const Api* Get() {
    static Api api{};
    static const bool loaded = Load(api);
    return loaded ? &api : nullptr;
}

}  // namespace platform::wx::gtk

#endif  // __WXGTK__
