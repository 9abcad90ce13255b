// locopilot: the game and its headless tools. See app/Cli.h for the commands.
// With no command (or only options such as --level N), the game window opens when it is built.
#include <iostream>
#include <string>
#include <vector>

#include "app/Cli.h"
#ifdef LP_HAVE_WINDOW
#include "app/window/Window.h"
#endif

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
#ifdef LP_HAVE_WINDOW
    lp::app::setWindowCommand(lp::window::windowCommand);
#endif
    return lp::app::runCli(args, std::cout, std::cerr);
}
