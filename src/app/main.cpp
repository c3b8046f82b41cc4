#include "app/app.h"
#include "console/menubar.h"
#include "console/win_main.h"
#include "showdata/module1_routines.h"

int main(int argc, char** argv)
{
    // The console repaints small rectangles many times a second. Through X's
    // shared memory every repaint waits for the server to let go of the
    // previous one (a round trip each); sent over the connection it is a copy
    // of the few rows that changed and no wait.
    if (!qEnvironmentVariableIsSet("QT_XCB_NO_MITSHM")) qputenv("QT_XCB_NO_MITSHM", "1");
    Module1::initialise();
    App app(argc, argv);
    MenuBar1::instance();
    return app.run([] { WinMain::instance()->show(); });
}
