/*
 * Turns a command's answer into reply text, either from text made beforehand or by writing the
 * value tree.
 */
#include "services/command_result.hpp"

#include "platform/json_writer.hpp"

namespace velmora {

CommandValue CommandValue::from_text(std::string json_text) {
    CommandValue value;
    value.text_ = std::move(json_text);
    return value;
}

std::string CommandValue::to_text() const {
    if (text_) return *text_;
    std::string out;
    JsonWriter writer(out);
    writer.value(value_);
    return out;
}

}  // namespace velmora
