// Placeholder entry point until the wx backend lands.
#include <wx/wx.h>

class KovantisWxApp : public wxApp {
public:
    bool OnInit() override { return false; }
};
wxIMPLEMENT_APP(KovantisWxApp);
