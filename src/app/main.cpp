#include "app/app.h"
#include "console/menubar.h"
#include "console/win_main.h"
#include "showdata/module1_routines.h"

int main(int argc, char** argv)
{
    Module1::initialise();
    App app(argc, argv);
    MenuBar1::instance();
    return app.run([] { WinMain::instance()->show(); });
}
