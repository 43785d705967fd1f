#pragma once
#include "platform/dialog.h"

class CmolvarApp : public CWinApp {
public:
    BOOL InitInstance() override;

protected:
    bool RouteCommand(UINT id) override;
};
