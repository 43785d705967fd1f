// The yardstick for start-up time: a bare wxWidgets dialog of the main window's
// size, shown modally, built with the same toolkit and options as the program.
#include <wx/wx.h>

class BareApp : public wxApp {
public:
    bool OnInit() override {
        wxDialog dialog(nullptr, wxID_ANY, wxString::FromUTF8("Bare dialog"), wxDefaultPosition, wxSize(803, 460));
        dialog.ShowModal();
        return false;
    }
};
wxIMPLEMENT_APP(BareApp);
