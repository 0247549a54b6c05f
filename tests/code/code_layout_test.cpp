/*
 * Checks that the layout's flags and sizes start from the stored settings, fall back to defaults
 * and go back to the store when set. Each test gets its own settings file in a temporary folder,
 * so nothing carries over from one test to the next.
 */
#include "code/workspace/code_layout.h"

#include "platform/defaults.h"
#include "platform/defaults_keys.h"

#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

class CodeLayoutTest : public testing::Test {
protected:
    // Declared first because the path of the settings file is built from it, and members are made
    // in this order.
    QTemporaryDir m_folder;
    Defaults m_defaults{m_folder.filePath(u"settings.ini"_s)};
};

TEST_F(CodeLayoutTest, AFreshStoreAndUnreadableValuesGiveTheDefaults)
{
    // Text under the key of a flag or a size cannot be read as one, so the defaults true and 300
    // stand, while the valid 512 beside them is kept.
    m_defaults.setString(DefaultsKeys::codeShowsBrowser, u"yes please"_s);
    m_defaults.setString(DefaultsKeys::codeBrowserWidth, u"wide"_s);
    m_defaults.setDouble(DefaultsKeys::codeClaudeWidth, 512);

    const CodeLayout layout(m_defaults);

    using Flag = CodeLayout::Flag;
    using Size = CodeLayout::Size;
    EXPECT_TRUE(layout.flag(Flag::showsBrowser));
    EXPECT_EQ(layout.size(Size::browserWidth), 300);
    EXPECT_FALSE(layout.flag(Flag::showsClaude));
    EXPECT_EQ(layout.size(Size::claudeWidth), 512);
    EXPECT_FALSE(layout.flag(Flag::showsTerminal));
    EXPECT_EQ(layout.size(Size::terminalHeight), 260);
    EXPECT_FALSE(layout.flag(Flag::wraps));
    EXPECT_FALSE(layout.flag(Flag::showsAll));
    EXPECT_TRUE(layout.flag(Flag::sharesActiveFile));
}

TEST_F(CodeLayoutTest, EveryAssignmentIsStoredButOnlyChangesAreTold)
{
    CodeLayout layout(m_defaults);
    QSignalSpy changes(&layout, &CodeLayout::changed);

    // The flag is already true by default, so no change is told, yet the value reaches the store.
    layout.setPersistedFlag(true, CodeLayout::Flag::showsBrowser);
    EXPECT_EQ(changes.count(), 0);
    EXPECT_EQ(m_defaults.boolValue(DefaultsKeys::codeShowsBrowser), true);

    layout.setPersistedFlag(true, CodeLayout::Flag::showsClaude);
    layout.setSize(333, CodeLayout::Size::terminalHeight);
    EXPECT_EQ(changes.count(), 2);
    EXPECT_TRUE(CodeLayout(m_defaults).flag(CodeLayout::Flag::showsClaude));
    EXPECT_EQ(CodeLayout(m_defaults).size(CodeLayout::Size::terminalHeight), 333);
}

} // namespace
