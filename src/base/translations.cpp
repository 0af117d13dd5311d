/*
 * Holds the back end's own English and French texts in a constant table and looks them up by key.
 * translate() finds an entry by binary search and picks one of its two texts by locale, while
 * locale_from_language_tag() turns a language tag into that locale. The search relies on the order
 * of the keys, so the table is checked during compilation. The table cannot change at run time, so
 * reading it needs no lock; the current language is kept in SharedLocale, which these functions do
 * not touch.
 */
#include "base/translations.hpp"

#include <algorithm>
#include <array>
#include <cctype>

namespace velmora {

namespace {

// The views point at string literals, which live as long as the program does. A text may hold a
// placeholder such as {train}; translate() returns it as it stands, and filling it in is left to
// the caller.
struct Entry {
    std::string_view key;
    std::string_view english;
    std::string_view french;
};

// Sorted by key bytes, so a lookup is a binary search.
constexpr std::array table{
    // clang-format off
    Entry{"dialog.replace_file", "A file with this name already exists. Do you want to replace it?", "Un fichier de ce nom existe déjà. Voulez-vous le remplacer ?"},
    Entry{"dialog.unsaved_changes", "You have unsaved changes. Do you want to continue and discard them?", "Vous avez des modifications non enregistrées. Voulez-vous continuer et les abandonner ?"},
    Entry{"history.add_block", "Add Block", "l'ajout du canton"},
    Entry{"history.add_locomotive", "Add Locomotive", "l'ajout de la locomotive"},
    Entry{"history.add_scenery", "Add Scenery", "l'ajout de décor"},
    Entry{"history.add_sensor", "Add Sensor", "l'ajout du détecteur"},
    Entry{"history.add_track", "Add Track", "l'ajout de la voie"},
    Entry{"history.assign_locomotive", "Assign Locomotive", "l'affectation de la locomotive"},
    Entry{"history.configure_actuator", "Configure Actuator", "la configuration de l'actionneur"},
    Entry{"history.connect_tracks", "Connect Tracks", "la connexion des voies"},
    Entry{"history.create_ramp", "Create Ramp", "la création de la rampe"},
    Entry{"history.create_terrain", "Create Terrain", "la création du relief"},
    Entry{"history.delete_baseboard", "Delete Baseboard", "la suppression du cadre du réseau"},
    Entry{"history.delete_block", "Delete Block", "la suppression du canton"},
    Entry{"history.delete_locomotive", "Delete Locomotive", "la suppression de la locomotive"},
    Entry{"history.delete_scenery", "Delete Scenery", "la suppression du décor"},
    Entry{"history.delete_sensor", "Delete Sensor", "la suppression du détecteur"},
    Entry{"history.delete_terrain", "Delete Terrain", "la suppression du relief"},
    Entry{"history.delete_track", "Delete Track", "la suppression de la voie"},
    Entry{"history.disconnect_track", "Disconnect Track", "la déconnexion de la voie"},
    Entry{"history.disconnect_tracks", "Disconnect Tracks", "la déconnexion des voies"},
    Entry{"history.edit_baseboard", "Edit Baseboard", "la modification du cadre du réseau"},
    Entry{"history.edit_flexible_track", "Edit Flexible Track", "la modification de la voie flexible"},
    Entry{"history.edit_levels", "Edit Levels", "la modification des niveaux"},
    Entry{"history.edit_scenery", "Edit Scenery", "la modification du décor"},
    Entry{"history.edit_structures", "Change Bridges and Tunnels", "le changement des ponts et tunnels"},
    Entry{"history.edit_train_composition", "Edit Train Composition", "la modification de la composition"},
    Entry{"history.move_scenery", "Move Scenery", "le déplacement du décor"},
    Entry{"history.move_track", "Move Track", "le déplacement de la voie"},
    Entry{"history.remove_locomotive_from_network", "Remove Locomotive from Network", "le retrait de la locomotive du réseau"},
    Entry{"history.rename_train", "Rename Train", "le renommage du train"},
    Entry{"history.sculpt_terrain", "Sculpt Terrain", "le modelage du relief"},
    Entry{"history.set_altitude", "Change Altitude", "le changement d'altitude"},
    Entry{"history.set_real_length", "Set Real Length", "le changement de longueur réelle"},
    Entry{"history.set_speed_limit", "Change Speed Limit", "le changement de limitation de vitesse"},
    Entry{"history.set_train_speed", "Change Train Speed", "le changement de vitesse du train"},
    Entry{"history.switch_actuator", "Switch Actuator", "la manœuvre de l'actionneur"},
    Entry{"history.switch_turnout", "Switch Turnout", "la manœuvre de l'aiguillage"},
    Entry{"history.trim_track", "Trim Track", "la découpe de la voie"},
    Entry{"history.update_block", "Update Block", "la modification du canton"},
    Entry{"history.update_block_name", "Update Block Name", "le renommage du canton"},
    Entry{"history.update_hardware", "Update Command Station", "la modification de la centrale"},
    Entry{"history.update_locomotive", "Update Locomotive", "la modification de la locomotive"},
    Entry{"history.update_project_settings", "Update Project Settings", "la modification des réglages du projet"},
    Entry{"history.update_sensor", "Update Sensor", "la modification du détecteur"},
    Entry{"menu.about", "About...", "À propos..."},
    Entry{"menu.bill_of_materials", "Bill of Materials...", "Liste du matériel..."},
    Entry{"menu.check_update", "Check for Updates...", "Rechercher une mise à jour..."},
    Entry{"menu.clear_recents", "Clear Recents", "Effacer récents"},
    Entry{"menu.console", "Console", "Console"},
    Entry{"menu.edit", "Edit", "Édition"},
    Entry{"menu.examples", "Examples", "Exemples"},
    Entry{"menu.exit", "Exit", "Quitter"},
    Entry{"menu.feedback", "Report a Problem or an Idea...", "Signaler un problème ou une idée..."},
    Entry{"menu.file", "File", "Fichier"},
    Entry{"menu.fix_connectivity", "Check Connectivity...", "Vérifier les connexions..."},
    Entry{"menu.help", "Help", "Aide"},
    Entry{"menu.language", "Language", "Langue"},
    Entry{"menu.level_picker", "Level Picker", "Sélecteur de niveaux"},
    Entry{"menu.new", "New", "Nouveau"},
    Entry{"menu.open", "Open...", "Ouvrir..."},
    Entry{"menu.print_layout", "Print Layout...", "Imprimer le réseau..."},
    Entry{"menu.redo", "Redo", "Rétablir"},
    Entry{"menu.save", "Save", "Enregistrer"},
    Entry{"menu.save_as", "Save As...", "Enregistrer sous..."},
    Entry{"menu.scenery", "Scenery", "Décor"},
    Entry{"menu.undo", "Undo", "Annuler"},
    Entry{"menu.view", "View", "Affichage"},
    Entry{"turnout.error.under_train", "This turnout cannot be switched: train {train} is on it.", "Cet aiguillage ne peut pas être manœuvré : le train {train} est dessus."},
    Entry{"window.title", "Velmora", "Velmora"},
    Entry{"window.untitled", "Untitled", "Sans titre"},
    // clang-format on
};

// Compares each key with the one before it. The comparison is strict, so two equal keys fail just
// as a wrong order does.
constexpr bool table_is_sorted() {
    for (std::size_t i = 1; i < table.size(); ++i) {
        // string_view compares byte by byte and puts a prefix first: history.update_block comes
        // before history.update_block_name, and menu.save before menu.save_as.
        if (!(table[i - 1].key < table[i].key)) return false;
    }
    return true;
}
// A misplaced or repeated key stops the build. Without this check the binary search could miss an
// entry that exists, and translate() would return the bare key in place of its text.
static_assert(table_is_sorted(), "translation keys must stay sorted");

}  // namespace

// Works on a lower-case copy of the tag. FR-ca becomes fr-ca and gives French; fr_CA, with an
// underscore, gives English, and so does an empty tag.
Locale locale_from_language_tag(std::string_view tag) {
    std::string lower(tag);
    // The lambda takes unsigned char because std::tolower is undefined for negative values other
    // than EOF, and a plain char holding a byte above 127 may be negative.
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    // The hyphen is part of the prefix: without it a different language whose tag merely starts
    // with the same letters, such as frr, would count as French.
    if (lower == "fr" || lower.starts_with("fr-")) return Locale::French;
    return Locale::English;
}

// The returned views refer to the table's literals, so they stay valid after the vector is gone.
std::vector<std::string_view> translation_keys() {
    std::vector<std::string_view> keys;
    keys.reserve(table.size());
    for (const auto& e : table) keys.push_back(e.key);
    return keys;
}

// Returns a copy of the text, so the caller may change it or keep it. An unknown key is not an
// error: it comes back as its own text.
std::string translate(Locale locale, std::string_view key) {
    // Finds the first entry whose key is not less than the wanted one, which is the entry itself
    // when the key exists and its successor otherwise.
    auto it = std::lower_bound(table.begin(), table.end(), key, [](const Entry& e, std::string_view k) { return e.key < k; });
    // The end test must come first, since a key after the last entry gives an iterator that may
    // not be dereferenced. For menu.opened the search stops at menu.print_layout, the keys differ,
    // and menu.opened is returned.
    if (it == table.end() || it->key != key) return std::string(key);
    return std::string(locale == Locale::French ? it->french : it->english);
}

}  // namespace velmora
