// Native touches that wx does not expose: compact GTK widgets so that the
// controls fit the places the templates give them, sunken edges, label
// alignment. Each does nothing where the toolkit is not GTK.
#pragma once
#include <wx/wx.h>

namespace platform::wx::style {

// Marks a dialog window so that the compact style applies to its controls
// (and to nothing else, such as the message boxes).
void MarkDialog(wxTopLevelWindow* frame, bool appWindow);
// A thin sunken edge around a static text or a check box.
void SetSunken(wxWindow* control);
// A read-only field looks different from an editable one, as on the platform.
void SetReadOnlyLook(wxWindow* field, bool readOnly = true);
// Static text: left-aligned, centred vertically or at the top.
void AlignLabel(wxStaticText* label, bool centreVertically);
// A group box's title starts `inset` pixels in from its left edge, on the
// top edge, as the platform draws it (the toolkit puts it in the corner).
void InsetGroupTitle(wxWindow* box, int inset);
// Several lines of a push button's text are centred like the platform's.
void CentreButtonLines(wxButton* button);
// The list shows no type-ahead search box (it would take Enter and Escape).
void PlainList(wxWindow* list);

}  // namespace platform::wx::style
