// The one application object of the program.
#include "app/cmolvar_app.h"

CmolvarApp theApp;
