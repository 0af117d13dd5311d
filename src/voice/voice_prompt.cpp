/*
 * Turns one recognised sentence into the text a chat model completes as a JSON command. A system
 * message gives the allowed names and five answer shapes, five worked exchanges follow, and the
 * sentence comes last as the user's turn. The text stops inside an answer that has already begun,
 * so the model only has to finish it.
 */
#include "voice/voice_prompt.hpp"

#include <fmt/format.h>

namespace velmora {

std::string build_voice_prompt(const std::vector<std::string>& locomotives, const std::vector<std::string>& blocks,
                               std::string_view sentence) {
    std::string prompt;
    prompt.reserve(1800);
    const auto line = [&](std::string_view text) {
        prompt += text;
        prompt += '\n';
    };
    line("<|im_start|>system");
    line("Tu es un assistant spécialisé dans la commande de trains miniatures.");
    line("Le texte provient d'une reconnaissance vocale, il peut donc contenir des transcriptions phonétiques "
         "(ex: \"bébé\" pour \"BB\", \"trois\" pour \"3\").");
    line("Interprète ces variations pour les faire correspondre aux noms autorisés.");
    line("Extraire les informations au format JSON uniquement.");
    // Names are joined as given: two entries "A" and "B" become "A, B.", and an empty list leaves
    // only the full stop.
    line(fmt::format("Locomotives autorisées: {}.", fmt::join(locomotives, ", ")));
    line(fmt::format("Cantons autorisés: {}.", fmt::join(blocks, ", ")));
    line("Réponses possibles:");
    line(R"(- {"action": "START", "locomotive": "<nom>"})");
    line(R"(- {"action": "STOP", "locomotive": "<nom>"})");
    line(R"(- {"action": "SPEED", "locomotive": "<nom>", "speed": "<nombre>"})");
    line(R"(- {"action": "TOGGLE", "turnout": "<nombre>"})");
    line(R"(- {"action": "TRAVEL", "locomotive": "<nom>", "block": "<nom>"})");
    line("<|im_end|>");
    line("<|im_start|>user");
    line("démarre l'autorail<|im_end|>");
    line("<|im_start|>assistant");
    line(R"({"action": "START", "locomotive": "Autorail"}<|im_end|>)");
    line("<|im_start|>user");
    // Pairs with the "BB67000" answer below to show both repairs at once: "bébé" becomes "BB" and
    // the space between the digits goes.
    line("démarre bébé 67 000<|im_end|>");
    line("<|im_start|>assistant");
    line(R"({"action": "START", "locomotive": "BB67000"}<|im_end|>)");
    line("<|im_start|>user");
    line("vitesse 100 pour la X1234<|im_end|>");
    line("<|im_start|>assistant");
    // Numbers are shown as JSON strings here and in the shapes above, so an answer that follows
    // them carries "100", not 100.
    line(R"({"action": "SPEED", "locomotive": "X1234", "speed": "100"}<|im_end|>)");
    line("<|im_start|>user");
    line("envoie la Fleischmann à la Gare Voyageurs Centre<|im_end|>");
    line("<|im_start|>assistant");
    line(R"({"action": "TRAVEL", "locomotive": "Fleischmann", "block": "Gare Voyageurs Centre"}<|im_end|>)");
    line("<|im_start|>user");
    line("bascule l'aiguillage 3<|im_end|>");
    line("<|im_start|>assistant");
    line(R"({"action": "TOGGLE", "turnout": "3"}<|im_end|>)");
    line("<|im_start|>user");
    line(fmt::format("{}<|im_end|>", sentence));
    line("<|im_start|>assistant");
    // Appended without the line feed that `line` adds, which would land inside the opened string.
    // The completion starts right after the quote, for example with START", so this opening has to
    // be put back before the answer is parsed.
    prompt += voice_answer_opening;
    return prompt;
}

}  // namespace velmora
