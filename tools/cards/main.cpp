// tarvik-cards: printable flash cards and an Anki import file from a program folder.
#include "cards/command.h"
#include "store/paths.h"

#include <QGuiApplication>
#include <iostream>

int main(int argc, char** argv) {
    // A command-line tool: fonts and PDF drawing need no display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    int qtArgc = 1;
    QGuiApplication app(qtArgc, argv);
    return cards::runCommand(std::vector<std::string>(argv + 1, argv + argc),
                             store::executableFolder().string(), std::cout, std::cerr);
}
