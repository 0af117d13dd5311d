/*
 * Turns a menu accelerator into GTK's syntax in one pass, cutting the text at each plus sign and
 * appending the translation of every part in the order given.
 */
#include "platform/accelerator.hpp"

namespace velmora {

std::string gtk_accelerator_text(std::string_view text) {
    std::string out;
    while (!text.empty()) {
        auto plus = text.find('+', 1);  // a lone "+" is the key itself
        std::string_view part = text.substr(0, plus);
        // "Ctrl++" leaves "+" here, which the next round takes whole, giving "<Control>plus".
        text = plus == std::string_view::npos ? std::string_view{} : text.substr(plus + 1);
        if (part == "CmdOrCtrl" || part == "CommandOrControl" || part == "Ctrl" || part == "Control") {
            out += "<Control>";
        } else if (part == "Shift") {
            out += "<Shift>";
        } else if (part == "Alt" || part == "Option") {
            out += "<Alt>";
        } else if (part == "Super" || part == "Meta") {
            out += "<Super>";
        } else if (part == "+" || part == "Plus") {
            out += "plus";
        } else if (part == "-") {
            out += "minus";
        } else if (part.size() == 1) {
            char c = part[0];
            // Only ASCII capitals change, so "S" gives "s"; Shift comes solely from its own part.
            if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
            out += c;
        } else {
            // Longer key names such as "F5" pass unchanged, case included, so they must already be
            // spelled GTK's way.
            out += std::string(part);
        }
    }
    return out;
}

}  // namespace velmora
