/*
 * Checks how menu shortcut texts become GTK accelerator strings: modifiers turn into bracketed
 * names, single letters are lowercased and punctuation gets its key name.
 */
#include <gtest/gtest.h>

#include "platform/accelerator.hpp"

TEST(Accelerator, MenuTextsInGtkSyntax) {
    struct Case {
        const char* text;
        const char* gtk;
    };
    // In "CmdOrCtrl++" the last plus is the key itself, so splitting at each plus would lose it.
    const Case cases[] = {
        {"CmdOrCtrl+S", "<Control>s"},
        {"CmdOrCtrl+Shift+S", "<Control><Shift>s"},
        {"CmdOrCtrl+Shift+Z", "<Control><Shift>z"},
        {"Alt+F4", "<Alt>F4"},
        {"CmdOrCtrl+Plus", "<Control>plus"},
        {"CmdOrCtrl++", "<Control>plus"},
        {"CmdOrCtrl+-", "<Control>minus"},
        {"F11", "F11"},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(velmora::gtk_accelerator_text(c.text), c.gtk) << c.text;
}
