#include "migrate/migrate.h"

#include <iostream>

int main(int argc, char** argv) {
    return migrate::runCommand(std::vector<std::string>(argv + 1, argv + argc), std::cout,
                               std::cerr);
}
