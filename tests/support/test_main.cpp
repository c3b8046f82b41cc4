// gtest entry point: one offscreen application object for the whole process.
#include <QApplication>
#include <gtest/gtest.h>
#include <memory>

// The console's tests supply the console's own application object.
QApplication* tvCreateApplication(int& argc, char** argv) __attribute__((weak));

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    ::testing::InitGoogleTest(&argc, argv);
    std::unique_ptr<QApplication> app(tvCreateApplication ? tvCreateApplication(argc, argv)
                                                          : new QApplication(argc, argv));
    return RUN_ALL_TESTS();
}
