// The viewer program: its one application object. The framework's main
// routine (platform_main) runs it.
#include "viewer/kalvon_app.h"

CKalvonApp theApp;
