// Test entry point: GoogleTest, inside a headless Qt application where the code under test uses
// Qt (text documents need a QGuiApplication, window tests a QApplication).
#include <gtest/gtest.h>
#if defined(TARVIK_TEST_WIDGETS)
#include <QApplication>
using TestApplication = QApplication;
#elif defined(TARVIK_TEST_GUI)
#include <QGuiApplication>
using TestApplication = QGuiApplication;
#endif

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
#if defined(TARVIK_TEST_WIDGETS) || defined(TARVIK_TEST_GUI)
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    TestApplication app(argc, argv);
#endif
    return RUN_ALL_TESTS();
}
