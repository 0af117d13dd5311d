// The program's own settings that the page shows or uses: read once by the page at its start, so
// that it never shows a built-in constant where the program is set otherwise.

#include "commands/command_groups.hpp"
#include "commands/dispatcher.hpp"
#include "feedback/web_site.hpp"
#include "model/hardware_config.hpp"

namespace velmora {
namespace {

CommandResult get_program_settings() {
    return nlohmann::json{
        {"web_site", web_site_base_url()},
        {"support_email", std::string(support_email_address())},
        {"default_station_host", default_station_host()},
    };
}

}  // namespace

void register_program_settings_commands(CommandTable& table) {
    add_command(table, "get_program_settings", Runs::Direct, get_program_settings);
}

}  // namespace velmora
