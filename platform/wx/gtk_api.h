// The few GTK 3 calls the wx backend makes past wx. The build gives this
// target wx's headers and libraries only, so the calls are looked up by name
// in the GTK that wx has already loaded. Opaque types carry GTK's own tag
// names, as wx's headers declare them; every function is part of GTK 3's
// stable interface.
#pragma once
#ifdef __WXGTK__
#include <cstddef>

extern "C" {
typedef struct _GtkWidget GtkWidget;
typedef struct _GtkWindow GtkWindow;
typedef struct _GtkLabel GtkLabel;
typedef struct _GtkBin GtkBin;
typedef struct _GtkTreeView GtkTreeView;
typedef struct _GtkTreePath GtkTreePath;
typedef struct _GtkTreeViewColumn GtkTreeViewColumn;
typedef struct _GtkCssProvider GtkCssProvider;
typedef struct _GtkStyleProvider GtkStyleProvider;
typedef struct _GtkStyleContext GtkStyleContext;
typedef struct _GdkScreen GdkScreen;
typedef struct _GdkWindow GdkWindow;
typedef union _GdkEvent GdkEvent;
typedef struct _GError GError;
typedef struct _GTypeInstance GTypeInstance;
}

namespace platform::wx::gtk {

using GType = unsigned long;
using Callback = void (*)();

// Values of GTK's enumerations that are used here.
enum : int { kButtonPress = 4, k2ButtonPress = 5, kButtonRelease = 7 };
enum : int { kWindowTypeHintNormal = 0 };
enum : int { kJustifyCenter = 2 };
enum : unsigned { kStyleProviderPriorityApplication = 600 };
enum : int { kConnectAfter = 1 };

struct Api {
    GType (*label_get_type)();
    GType (*bin_get_type)();
    int (*type_check_instance_is_a)(GTypeInstance*, GType);
    void (*object_unref)(void*);
    unsigned long (*signal_connect_data)(void*, const char*, Callback, void*, void (*)(void*, void*), int);

    GtkCssProvider* (*css_provider_new)();
    int (*css_provider_load_from_data)(GtkCssProvider*, const char*, std::ptrdiff_t, GError**);
    GdkScreen* (*screen_get_default)();
    void (*style_context_add_provider_for_screen)(GdkScreen*, GtkStyleProvider*, unsigned);
    GtkStyleContext* (*widget_get_style_context)(GtkWidget*);
    void (*style_context_add_class)(GtkStyleContext*, const char*);

    void (*window_set_type_hint)(GtkWindow*, int);
    void (*window_set_modal)(GtkWindow*, int);
    void (*label_set_xalign)(GtkLabel*, float);
    void (*label_set_yalign)(GtkLabel*, float);
    void (*label_set_justify)(GtkLabel*, int);
    GtkWidget* (*bin_get_child)(GtkBin*);

    void (*tree_view_set_enable_search)(GtkTreeView*, int);
    GdkWindow* (*tree_view_get_bin_window)(GtkTreeView*);
    int (*tree_view_get_path_at_pos)(GtkTreeView*, int, int, GtkTreePath**, GtkTreeViewColumn**, int*, int*);
    int (*tree_path_get_depth)(GtkTreePath*);
    int* (*tree_path_get_indices)(GtkTreePath*);
    void (*tree_path_free)(GtkTreePath*);

    int (*event_get_event_type)(const GdkEvent*);
    GdkWindow* (*event_get_window)(const GdkEvent*);
    int (*event_get_coords)(const GdkEvent*, double*, double*);
    int (*event_get_button)(const GdkEvent*, unsigned*);

    bool IsA(const void* instance, GType type) const {
        return instance && type_check_instance_is_a(static_cast<GTypeInstance*>(const_cast<void*>(instance)), type);
    }
};

// The calls, or nullptr when one of them cannot be found.
const Api* Get();

}  // namespace platform::wx::gtk

#endif  // __WXGTK__
