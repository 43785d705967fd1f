#pragma once
#include "platform/ui/dialog.h"

class CmolvarApp : public CWinApp {
public:
    // Registers the program's resources, which every window is built from.
    CmolvarApp();
    BOOL InitInstance() override;

protected:
    bool RouteCommand(UINT id) override;
};
