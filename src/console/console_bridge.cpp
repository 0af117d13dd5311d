/*
 * Holds the process-wide bridge slot and chooses the bridge that a console context works through.
 */
#include "console/console_bridge.hpp"

namespace velmora {

ConsoleBridgeSlot& console_bridge() {
    // Built on the first call, so the order of static initialisation elsewhere does not matter.
    static ConsoleBridgeSlot slot;
    return slot;
}

void install_console_bridge(std::shared_ptr<ConsoleBridge> bridge, ConsoleBridgeSlot& slot) {
    (void)slot.set(std::move(bridge));
}

std::expected<std::shared_ptr<ConsoleBridge>, std::string> current_console_bridge(const ConsoleContext& context,
                                                                                  const ConsoleBridgeSlot& slot) {
    if (context.bridge) return context.bridge;
    // Copies the shared pointer, so the caller shares ownership of the bridge while using it.
    if (const auto* installed = slot.get()) return *installed;
    return std::unexpected(std::string("the app is not started yet"));
}

}  // namespace velmora
