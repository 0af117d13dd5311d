/*
 * Checks text lookup by locale and key, and the choice of locale from a language tag. An unknown
 * key comes back unchanged in both locales, and the sweep over translation_keys uses that to find
 * entries without a text.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/translations.hpp"

namespace velmora {
namespace {

struct Case {
    Locale locale;
    std::string key;
    std::string expected;
};

TEST(Translate, Table) {
    // Keys are case-sensitive, so Menu.file is unknown and returned as it is. Placeholders such as
    // {train} are not filled in by translate.
    const std::vector<Case> cases{
        {Locale::French, "history.add_track", "l'ajout de la voie"},
        {Locale::English, "history.add_track", "Add Track"},
        {Locale::English, "not.a.key", "not.a.key"},
        {Locale::French, "not.a.key", "not.a.key"},
        {Locale::French, "", ""},
        {Locale::English, "Menu.file", "Menu.file"},
        {Locale::English, "window.title", "Velmora"},
        {Locale::French, "window.title", "Velmora"},
        {Locale::French, "menu.console", "Console"},
        {Locale::French, "menu.edit", "Édition"},
        {Locale::English, "menu.open", "Open..."},
        {Locale::French, "history.switch_actuator", "la manœuvre de l'actionneur"},
        {Locale::English, "turnout.error.under_train", "This turnout cannot be switched: train {train} is on it."},
        {Locale::French, "dialog.unsaved_changes",
         "Vous avez des modifications non enregistrées. Voulez-vous continuer et les abandonner ?"},
    };
    for (const auto& c : cases) EXPECT_EQ(translate(c.locale, c.key), c.expected) << c.key;
}

TEST(Translate, TextsUseOnlyPlainPunctuation) {
    // Typographic ellipsis, non-breaking spaces and curly apostrophes would differ from the
    // interface's own texts.
    const std::vector<std::string> forbidden{"\u2026", "\u00A0", "\u202F", "\u2019", "\u2018"};
    // Adding or removing a key means changing this number; it also stops the loop from passing on
    // an empty list.
    ASSERT_EQ(translation_keys().size(), 71u);
    for (std::string_view key_view : translation_keys()) {
        const std::string key(key_view);
        for (Locale l : {Locale::English, Locale::French}) {
            const std::string text = translate(l, key);
            // A text equal to its own key would fail here too, since it looks just like the
            // fallback.
            EXPECT_NE(text, key) << key << " is missing from the table";
            for (const auto& bad : forbidden) EXPECT_EQ(text.find(bad), std::string::npos) << key;
        }
    }
}

TEST(LocaleFromLanguageTag, FrenchForEveryFrenchTag) {
    // The part before the first hyphen must be exactly fr, in either case. So french and de-fr
    // give English, as does an empty tag.
    for (const char* tag : {"fr", "FR", "fr-FR", "fr-ca", "fr-CH"}) EXPECT_EQ(locale_from_language_tag(tag), Locale::French) << tag;
    for (const char* tag : {"en", "en-US", "", "french", "f", "de-fr"}) EXPECT_EQ(locale_from_language_tag(tag), Locale::English) << tag;
}

}  // namespace
}  // namespace velmora
