// The module manager program: its one application object. The framework's
// main routine (platform_main) runs it.
#include "modmanager/brantel_app.h"

CBrantelApp theApp;
