// main() of the programs: the framework's run of the one application
// object. Kept in a library of its own so that only programs link it.
#include "platform/app/win_app.h"

int main(int argc, char** argv) {
    return plat::WinAppMain(argc, argv);
}
