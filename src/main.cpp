/*
 * Starts the program by handing app_main the GTK runtime, the arguments, the embedded interface
 * files and the function that starts the console thread.
 */
#include <string>
#include <vector>

#include "app/app_main.hpp"
#include "console/console_loop.hpp"
#include "platform/embedded_files.hpp"
#include "shell/gtk_shell.hpp"

int main(int argc, char** argv) {
    std::vector<std::string> args(argv, argv + argc);
    auto runtime = velmora::make_gtk_runtime();
    velmora::StartupSeams seams;
    seams.start_console_thread = velmora::start_console_thread;
    velmora::app_main(*runtime, args, velmora::embedded_ui_files(), seams);
}
