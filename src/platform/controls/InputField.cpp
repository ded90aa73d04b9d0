/*
 * Edits a single line of UTF-8 text whose caret is kept as a byte offset, while limits and public
 * caret positions count characters. Selection starts editing through OnSelect; OnKey and
 * OnTextInput then change mText and pass through Changed, which refreshes the label and
 * placeholder before telling listeners. Update blinks the caret and places it from the stops that
 * TextCaret supplies for the label. Enter, deselection and disabling all lead to EndEdit, where
 * the mEditing flag makes sure that onEndEdit is called once for an edit.
 */
#include "platform/controls/InputField.h"

#include <algorithm>
#include <cmath>

#include "platform/controls/TextCaret.h"
#include "platform/lua/TypeBuilder.h"
#include "platform/scene/Engine.h"
#include "platform/templates/ObjectField.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "platform/ui/UIRect.h"

namespace host::platform {

HOST_DESCRIBE(InputField) {
    type.Property("text", &InputField::GetText, &InputField::SetText)
        .Field("textComponent", &InputField::textComponent)
        .Field("placeholder", &InputField::placeholder)
        .Field("characterLimit", &InputField::characterLimit)
        .Field("caretBlinkRate", &InputField::caretBlinkRate)
        .Field("caretWidth", &InputField::caretWidth)
        .Property("caretPosition", &InputField::CaretPosition, &InputField::SetCaretPosition)
        .Property("isFocused", &InputField::IsFocused);
}
// Registered during static initialisation under the names used in the type description.
static const ObjectField::Registrar kInputText(InputField::StaticType(), "textComponent", &InputField::textComponent);
static const ObjectField::Registrar kInputPlaceholder(InputField::StaticType(), "placeholder",
                                                      &InputField::placeholder);

namespace {

// In UTF-8 the bytes after the first of a character have the form 10xxxxxx, so the top two bits
// tell them apart. Counting the other bytes counts the characters.
bool IsContinuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

size_t CharacterCount(std::string_view s) {
    return static_cast<size_t>(std::count_if(s.begin(), s.end(), [](char c) { return !IsContinuation(c); }));
}

// The byte offset of character `index` (the end when there are fewer).
size_t ByteOfCharacter(std::string_view s, size_t index) {
    size_t byte = 0;
    // The index goes down only on a byte that starts a character. In "aéb" character 2 is at byte
    // 3, since é takes bytes 1 and 2.
    for (; byte < s.size(); ++byte)
        if (!IsContinuation(s[byte]) && index-- == 0) break;
    return byte;
}

// Steps off the current character and over its continuation bytes; at the end it stays there.
size_t NextCharacter(std::string_view s, size_t byte) {
    if (byte < s.size()) ++byte;
    while (byte < s.size() && IsContinuation(s[byte])) ++byte;
    return byte;
}

// Backs up to the byte that starts the character before; at 0 it stays there.
size_t PreviousCharacter(std::string_view s, size_t byte) {
    if (byte > 0) --byte;
    while (byte > 0 && IsContinuation(s[byte])) --byte;
    return byte;
}

// The first `limit` characters of s, with control characters dropped: the
// field holds one line.
std::string Printable(std::string_view s, size_t limit) {
    std::string out;
    size_t count = 0;
    for (char c : s) {
        const auto byte = static_cast<unsigned char>(c);
        // Bytes of multi-byte characters are 0x80 or above, so this test cannot split one.
        if (byte < 0x20 || byte == 0x7F) continue;
        // Counted at a character's first byte, so the last one allowed still gets its remaining
        // bytes: a limit of 2 turns "aéb" into "aé".
        if (!IsContinuation(c) && count++ == limit) break;
        out.push_back(c);
    }
    return out;
}

}  // namespace

void InputField::SetText(std::string text) {
    // Without a limit the byte count serves as one, as a text cannot have more characters than
    // bytes.
    text = Printable(text, characterLimit > 0 ? static_cast<size_t>(characterLimit) : text.size());
    // Compared after the cut, so input that differs only in what was dropped reports nothing.
    if (text == mText) return;
    mText = std::move(text);
    // The old offset may now lie past the end or inside a character: offset 2 in "aéb" moves back
    // to 1.
    mCaretByte = std::min(mCaretByte, mText.size());
    while (mCaretByte > 0 && mCaretByte < mText.size() && IsContinuation(mText[mCaretByte])) --mCaretByte;
    Changed();
}

int InputField::CaretPosition() const {
    return static_cast<int>(CharacterCount(std::string_view(mText).substr(0, mCaretByte)));
}

void InputField::SetCaretPosition(int position) {
    // Negative positions go to the start and those beyond the text to its end. Restarting the
    // blink makes the caret visible at its new place at once.
    mCaretByte = ByteOfCharacter(mText, static_cast<size_t>(std::max(0, position)));
    mBlinkStart = GetEngine().Time().unscaledTime;
}

void InputField::Changed() {
    ShowText();
    onValueChanged.Invoke(mText);
}

void InputField::ShowText() {
    if (Text* label = textComponent.Get()) label->text = mText;
    if (Graphic* hint = placeholder.Get()) hint->SetEnabled(mText.empty());
}

void InputField::OnPointerClick(PointerEventData& event) {
    if (Accepts(event)) EventSystem::Of(GetEngine()).SetSelected(&Owner());
}

// A field that is not interactable can be selected without entering editing. Otherwise the caret
// starts at the end of the text.
void InputField::OnSelect() {
    if (mEditing || !IsInteractable()) return;
    mEditing = true;
    mCaretByte = mText.size();
    mBlinkStart = GetEngine().Time().unscaledTime;
    MakeCaret();
}

void InputField::OnDeselect() { EndEdit(); }

void InputField::EndEdit() {
    if (!mEditing) return;
    // Cleared before the listeners run, so that a deselection they cause does not end the same
    // edit twice.
    mEditing = false;
    if (SceneObject* caret = mCaret.Get()) caret->SetActive(false);
    onEndEdit.Invoke(mText);
}

void InputField::Deselect() {
    EventSystem& events = EventSystem::Of(GetEngine());
    // Clearing the selection can itself reach EndEdit through OnDeselect; the second call then
    // does nothing.
    if (events.Selected() == &Owner()) events.SetSelected(nullptr);
    EndEdit();  // when it was not the selection, or is disabled and hears no deselection
}

void InputField::OnKey(Key key) {
    if (!mEditing) return;
    mBlinkStart = GetEngine().Time().unscaledTime;
    switch (key) {
        case Key::Backspace:
            if (mCaretByte == 0) return;
            {
                // Whole characters are erased: with the caret at byte 3 of "aé", bytes 1 and 2 go
                // and the caret moves to 1.
                const size_t from = PreviousCharacter(mText, mCaretByte);
                mText.erase(from, mCaretByte - from);
                mCaretByte = from;
            }
            Changed();
            return;
        case Key::Delete:
            if (mCaretByte == mText.size()) return;
            mText.erase(mCaretByte, NextCharacter(mText, mCaretByte) - mCaretByte);
            Changed();
            return;
        case Key::Left: mCaretByte = PreviousCharacter(mText, mCaretByte); return;
        case Key::Right: mCaretByte = NextCharacter(mText, mCaretByte); return;
        case Key::Home: mCaretByte = 0; return;
        case Key::End: mCaretByte = mText.size(); return;
        case Key::Enter: Deselect(); return;
        default: return;
    }
}

void InputField::OnTextInput(std::string_view utf8) {
    if (mEditing) Insert(utf8);
}

void InputField::Insert(std::string_view utf8) {
    // Taking the minimum first keeps the unsigned subtraction from wrapping when the text is
    // already longer than a limit lowered later. With a limit of 5 and three characters present,
    // two more fit.
    const size_t room = characterLimit > 0 ? static_cast<size_t>(characterLimit) -
                                                 std::min(CharacterCount(mText), static_cast<size_t>(characterLimit))
                                           : utf8.size();
    const std::string typed = Printable(utf8, room);
    if (typed.empty()) return;
    mText.insert(mCaretByte, typed);
    mCaretByte += typed.size();
    mBlinkStart = GetEngine().Time().unscaledTime;
    Changed();
}

void InputField::OnEnable() { ShowText(); }

void InputField::OnDisable() {
    if (mEditing) Deselect();
}

void InputField::MakeCaret() {
    Text* label = textComponent.Get();
    // An existing caret is shown again instead of making a second one. Without a label there is
    // nothing to attach one to.
    if (!label || mCaret) {
        if (SceneObject* caret = mCaret.Get()) caret->SetActive(true);
        return;
    }
    SceneObject& caret = CreateUIObject(GetEngine(), "Caret", &label->Owner());
    auto* image = caret.AddComponent<Image>();
    image->color = label->color;
    // The pointer must not hit the caret in place of what lies under it.
    image->raycastTarget = false;
    mCaret = &caret;
    mStops = label->Owner().GetComponent<TextCaret>();
    if (!mStops) mStops = label->Owner().AddComponent<TextCaret>();
}

void InputField::Update() {
    if (!mEditing) return;
    if (SceneObject* caret = mCaret.Get()) {
        // At 2 blinks a second the period is 0.5 s, and the caret shows for the first 0.25 s of
        // each. A rate of 0 gives period 0, which is tested before fmod could divide by it.
        const double period = caretBlinkRate > 0 ? 1 / caretBlinkRate : 0;
        const double since = GetEngine().Time().unscaledTime - mBlinkStart;
        const bool shown = period == 0 || std::fmod(since, period) < period / 2;
        if (Image* image = caret->GetComponent<Image>()) image->SetEnabled(shown);
        PlaceCaret();
    }
}

void InputField::PlaceCaret() {
    Text* label = textComponent.Get();
    auto* rect = mCaret ? dynamic_cast<UIRect*>(&mCaret->GetTransform()) : nullptr;
    auto* labelRect = label ? dynamic_cast<UIRect*>(&label->GetTransform()) : nullptr;
    if (!rect || !labelRect) return;
    const Rect area = labelRect->GetRect();
    // The alignment counts through three columns and three rows from the top left: 5 gives column
    // 2, row 1, the right edge at middle height.
    const auto column = static_cast<int>(label->alignment) % 3, row = static_cast<int>(label->alignment) / 3;
    float x = column == 0 ? area.x : column == 1 ? area.x + area.width / 2 : area.x + area.width;
    if (TextCaret* stops = mStops.Get(); stops && !stops->Stops().empty()) {
        const auto& at = stops->Stops();
        // The stop for the caret's character position replaces the x from the alignment, which
        // serves while there are no stops. The index is capped in case the stops are fewer than
        // the text's positions.
        x = at[std::min(static_cast<size_t>(CaretPosition()), at.size() - 1)];
    }
    // Font size 20 gives a height of 24, or the area's height if that is less. y is the caret's
    // middle, so a top row places it half its height below the upper edge.
    const float height = std::min(area.height, static_cast<float>(label->fontSize) * 1.2f);
    const float y = row == 0   ? area.y + area.height - height / 2
                    : row == 1 ? area.y + area.height / 2
                               : area.y + height / 2;
    // Anchored at the text's pivot, the caret's position is in the text's local space.
    rect->anchorMin = rect->anchorMax = labelRect->pivot;
    rect->sizeDelta = {caretWidth, height};
    rect->anchoredPosition = {x, y};
}

}  // namespace host::platform
