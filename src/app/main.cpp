#include "app/app.h"
#include "console/menubar.h"
#include "console/win_main.h"
#include "showdata/module1.h"

int main(int argc, char** argv)
{
    Module1::initialise();
    App app(argc, argv);
    MenuBar1::instance();
    int result = 0;
    try {
        WinMain::instance()->show();
        result = App::exec();
    } catch (const std::exception& e) {
        app.Event_UnhandledException(QString::fromLocal8Bit(e.what()), App::lastThrowStack());
        result = 1;
    }
    return result;
}
