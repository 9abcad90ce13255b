// locopilot: the game and its headless tools. See app/Cli.h for the commands.
#include <iostream>
#include <string>
#include <vector>

#include "app/Cli.h"

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    return lp::app::runCli(args, std::cout, std::cerr);
}
