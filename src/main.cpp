#include <string>
#include <vector>

#include "app/app_main.hpp"
#include "platform/embedded_files.hpp"
#include "shell/gtk_shell.hpp"

int main(int argc, char** argv) {
    std::vector<std::string> args(argv, argv + argc);
    auto runtime = velmora::make_gtk_runtime();
    velmora::app_main(*runtime, args, velmora::embedded_ui_files());
}
