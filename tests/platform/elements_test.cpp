#include "platform/elements.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

TEST(CheckBox, DifferentStateRaisesClickAtOnceSameStateNothing) {
    platform::CheckBox box;
    std::vector<int> seen;
    box.onClick = [&] { seen.push_back(box.value()); };
    box.setValue(1);
    ASSERT_EQ(seen, (std::vector<int>{1})); // raised before setValue returned
    box.setValue(1);
    EXPECT_EQ(seen.size(), 1u);
    box.setValue(2);
    box.setValue(0);
    EXPECT_EQ(seen, (std::vector<int>{1, 2, 0}));
    box.setValue(7); // not a state
    EXPECT_EQ(box.value(), 0);
    EXPECT_EQ(seen.size(), 3u);
}

TEST(CheckBox, HandlerThatChangesAnotherBoxNestsInside) {
    platform::CheckBox a, b;
    std::vector<std::string> order;
    a.onClick = [&] {
        order.push_back("a begins");
        b.setValue(0);
        order.push_back("a ends");
    };
    b.onClick = [&] { order.push_back("b"); };
    b.setValue(1);
    order.clear();
    a.setValue(1);
    EXPECT_EQ(order, (std::vector<std::string>{"a begins", "b", "a ends"}));
}

TEST(CheckBox, UserClickTogglesOnlyWhenEnabled) {
    platform::CheckBox box;
    box.click();
    EXPECT_EQ(box.value(), 1);
    box.click();
    EXPECT_EQ(box.value(), 0);
    box.setValue(2);
    box.click();
    EXPECT_EQ(box.value(), 1); // a greyed box becomes checked
    box.setEnabled(false);
    box.click();
    EXPECT_EQ(box.value(), 1);
}

TEST(Label, ChangeHandlingOnlyForNewText) {
    platform::Label label;
    int changes = 0, redraws = 0;
    label.onChange = [&] { ++changes; };
    label.onRedraw = [&] { ++redraws; };
    label.setText("家");
    label.setText("家");
    label.setText("");
    EXPECT_EQ(changes, 2);
    EXPECT_EQ(redraws, 2);
}

TEST(Button, PressRunsHandlerOnlyWhenUsable) {
    platform::Button button;
    int presses = 0;
    button.onClick = [&] { ++presses; };
    button.press();
    button.setEnabled(false);
    button.press();
    button.setEnabled(true);
    button.setVisible(false);
    button.press();
    EXPECT_EQ(presses, 1);
}

TEST(TextBox, CutsToMaxLengthInCharacters) {
    platform::TextBox box;
    box.setMaxLength(2);
    box.setText("가나다");
    EXPECT_EQ(box.text(), "가나");
    box.setText("123");
    EXPECT_EQ(box.text(), "12");
}

} // namespace
