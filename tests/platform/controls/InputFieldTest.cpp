// The text field driven through its click, selection and keyboard handlers.
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "support/EngineFixture.h"
#include "platform/controls/InputField.h"
#include "platform/graphics/Font.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Image.h"
#include "platform/ui/PointerEventData.h"
#include "platform/ui/Text.h"
#include "platform/ui/UIRect.h"

namespace host::platform {
namespace {

using testing::ElementsAre;

// Every glyph 10 pixels wide; a space is an empty quad.
class FixedFont : public Font {
public:
    // The metrics ignore the size asked for, so caret positions come out as plain multiples of 10.
    float Ascent(int) override { return 10; }
    float LineHeight(int) override { return 14; }
    Glyph GetGlyph(char32_t c, int) override {
        // The space advances like any glyph but has nothing to draw, so a caret placed by quads
        // instead of advances would be wrong after it.
        if (c == U' ') return {10, {}, {}};
        return {10, {0, -2, 10, 12}, {}};
    }
};

// Builds a field with its text and placeholder by hand and calls its handlers directly. Both
// events go into one log, so tests can check their order as well as their content.
class InputFieldTest : public EngineTest {
protected:
    InputFieldTest() {
        // The label is 200 wide around its centre, which puts the left edge at -100 for the caret
        // test.
        static_cast<UIRect&>(label.GetTransform()).sizeDelta = {200, 40};
        field.textComponent = &text;
        field.placeholder = &hint;
        field.onValueChanged.Subscribe([this](const std::string& t) { log.push_back("change:" + t); });
        field.onEndEdit.Subscribe([this](const std::string& t) { log.push_back("end:" + t); });
    }
    // A field still edited ends its editing as it goes, into the log.
    ~InputFieldTest() override { engine.Shutdown(); }

    void Click() {
        PointerEventData pointer;
        field.OnPointerClick(pointer);
    }
    void Keys(std::initializer_list<Key> keys) {
        for (Key k : keys) field.OnKey(k);
    }
    // Hands over the entries and empties the log, so each check sees just what happened since the
    // last one.
    std::vector<std::string> TakeLog() { return std::exchange(log, {}); }

    SceneObject& object = CreateUIObject(engine, "Field");
    InputField& field = *object.AddComponent<InputField>();
    SceneObject& label = CreateUIObject(engine, "Text", &object);
    Text& text = *label.AddComponent<Text>();
    Text& hint = *CreateUIObject(engine, "Placeholder", &object).AddComponent<Text>();
    EventSystem& events = EventSystem::Of(engine);
    // Destroyed before the base fixture's engine. An edit still open would then report into a dead
    // vector, which is why the destructor shuts the engine down first.
    std::vector<std::string> log;
};

TEST_F(InputFieldTest, AClickSelectsItAndTypedTextGoesInUntilEnter) {
    field.OnTextInput("ignored");
    EXPECT_TRUE(TakeLog().empty()) << "typing reaches a field only while it is edited";
    Click();
    EXPECT_EQ(events.Selected(), &object);
    EXPECT_TRUE(field.IsFocused());
    field.OnTextInput("hi");
    field.OnTextInput(" you\n");
    EXPECT_EQ(text.text, "hi you") << "one line: control characters are dropped";
    EXPECT_FALSE(hint.Enabled());
    // Enter ends the edit and also clears the selection, and "end" comes after the last change.
    field.OnKey(Key::Enter);
    EXPECT_THAT(TakeLog(), ElementsAre("change:hi", "change:hi you", "end:hi you"));
    EXPECT_FALSE(field.IsFocused());
    EXPECT_EQ(events.Selected(), nullptr);
    field.OnKey(Key::Backspace);
    EXPECT_EQ(field.GetText(), "hi you") << "keys after the end are not its";
}

TEST_F(InputFieldTest, EditingKeysMoveByCharactersOfUtf8) {
    field.SetText("a\u00e9c");  // four bytes, three characters
    Click();
    // Caret positions count characters, not bytes: 3 here, although the text has four bytes.
    EXPECT_EQ(field.CaretPosition(), 3) << "editing starts at the end";
    // Each step goes on from the text and caret the one before left, with its keys sent before its
    // typed text. In the second, Left moves from 3 to 2 and Backspace removes both bytes of the
    // accented letter, giving "aXc" with the caret at 1. Extra Delete, Right and Backspace keys at
    // either end of the text change nothing.
    const struct {
        std::initializer_list<Key> keys;
        const char* typed;
        const char* text;
        int caret;
    } steps[] = {
        {{Key::Left}, "X", "a\xc3\xa9Xc", 3},
        {{Key::Left, Key::Backspace}, "", "aXc", 1},
        {{Key::Home, Key::Delete}, "", "Xc", 0},
        {{Key::End, Key::Left, Key::Delete, Key::Delete}, "", "X", 1},
        {{Key::Right, Key::Backspace, Key::Backspace}, "\xc3\xa9\xc3\xa9", "\xc3\xa9\xc3\xa9", 2},
        {{Key::Home, Key::Right}, "!", "\xc3\xa9!\xc3\xa9", 2},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.text);
        Keys(step.keys);
        field.OnTextInput(step.typed);
        EXPECT_EQ(field.GetText(), step.text);
        EXPECT_EQ(field.CaretPosition(), step.caret);
    }
    EXPECT_TRUE(hint.Enabled() == field.GetText().empty());
}

TEST_F(InputFieldTest, TheCharacterLimitCountsCharacters) {
    field.characterLimit = 4;
    // The limit holds for text set from code too, and the event carries the cut text.
    field.SetText("abcdef");
    EXPECT_EQ(field.GetText(), "abcd");
    Click();
    field.OnTextInput("x");
    EXPECT_EQ(field.GetText(), "abcd") << "full";
    field.OnKey(Key::Backspace);
    field.OnKey(Key::Backspace);
    // "ab" leaves room for two of the three typed letters. The result has four characters but six
    // bytes, so a limit on bytes would cut too early.
    field.OnTextInput("\xc3\xa9\xc3\xa9\xc3\xa9");
    EXPECT_EQ(field.GetText(), "ab\xc3\xa9\xc3\xa9") << "cut to what is left, at a character's end";
    // The refused "x" has no entry, since the text did not change.
    EXPECT_THAT(TakeLog(), ElementsAre("change:abcd", "change:abc", "change:ab", "change:ab\xc3\xa9\xc3\xa9"));
}

TEST_F(InputFieldTest, EditingEndsWithAnyDeselectionOnce) {
    SceneObject& other = CreateUIObject(engine, "Other");
    Click();
    events.SetSelected(&other);
    // A single entry, with nothing after the colon because the text is empty.
    EXPECT_THAT(TakeLog(), ElementsAre("end:"));
    Click();
    // Disabling ends the edit and gives up the selection as well.
    field.SetEnabled(false);
    EXPECT_THAT(TakeLog(), ElementsAre("end:"));
    EXPECT_EQ(events.Selected(), nullptr);
    field.SetEnabled(true);
    field.interactable = false;
    // Enabled but not interactable: the click starts no edit, so there is none to end.
    Click();
    EXPECT_FALSE(field.IsFocused());
    EXPECT_TRUE(TakeLog().empty());
}

TEST_F(InputFieldTest, TheCaretBlinksOnUnscaledTimeAtTheEditingPlace) {
    // Scaled time stands still from here on, so any blinking must come from unscaled time.
    engine.SetTimeScale(0);
    field.SetText("ab cd");
    Click();
    ASSERT_NE(field.Caret(), nullptr);
    EXPECT_EQ(field.Caret()->Parent(), &label);
    const auto& caret = *field.Caret()->GetComponent<Image>();
    // It must not catch pointer hits meant for the field below it.
    EXPECT_FALSE(caret.raycastTarget);
    // 0.85 blinks a second: shown for the first 0.588 s of each 1.176 s.
    std::vector<bool> shown;
    // Samples fall at 0.5, 1.0, 1.5 and 2.0 s. Within the 1.176 s period these are 0.5, 1.0, 0.324
    // and 0.824, so the first and third are in the shown part.
    for (int i = 0; i < 4; ++i) {
        engine.RunFrame(0.5);
        shown.push_back(caret.Enabled());
    }
    EXPECT_THAT(shown, ElementsAre(true, false, true, false));

    const auto font = std::make_shared<FixedFont>();
    text.Mesh(font, 1);  // as the screen does when it draws the text
    const auto& rect = static_cast<const UIRect&>(field.Caret()->GetTransform());
    const float left = -100;
    // "ab cd" is five glyphs of 10: End stands at +50, Left at +40 and Home at the left edge. The
    // caret is moved during the frame that follows the key.
    for (auto [keys, x] : {std::pair{Key::End, left + 50}, {Key::Left, left + 40}, {Key::Home, left}}) {
        field.OnKey(keys);
        engine.RunFrame(0.1);
        EXPECT_FLOAT_EQ(rect.anchoredPosition.x, x);
        EXPECT_TRUE(caret.Enabled()) << "a key shows the caret at once";
    }
    // Three steps from Home pass "a", "b" and the space.
    field.OnKey(Key::Right);
    field.OnKey(Key::Right);
    field.OnKey(Key::Right);
    engine.RunFrame(0.1);
    EXPECT_FLOAT_EQ(rect.anchoredPosition.x, left + 30) << "after the space";
    field.OnKey(Key::Enter);
    // Ending the edit deactivates the caret's object, whereas blinking only switches its image.
    EXPECT_FALSE(field.Caret()->ActiveSelf());
}

}  // namespace
}  // namespace host::platform
