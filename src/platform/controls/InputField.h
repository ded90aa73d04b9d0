#pragma once

#include <string>
#include <string_view>

#include "platform/base/Event.h"
#include "platform/controls/Selectable.h"
#include "platform/ui/EventHandlers.h"

namespace host::platform {

class Graphic;
class Image;
class Text;
class TextCaret;

// One line of text typed in. A click selects it through the event system
// and starts editing: typed text goes in at the caret (a thin image on the
// text that blinks on unscaled time), Backspace, Delete, Left, Right, Home
// and End edit and move, Enter ends editing, as does any deselection. The
// text counts in characters (code points of UTF-8); characterLimit, when
// above 0, caps it. The placeholder shows while the text is empty.
class InputField : public Selectable, public IPointerClickHandler, public ISelectHandler, public IKeyboardHandler {
    HOST_OBJECT(InputField, Selectable)

public:
    Ref<Text> textComponent;
    Ref<Graphic> placeholder;
    int characterLimit = 0;
    float caretBlinkRate = 0.85f;  // blinks a second; 0 keeps the caret on
    float caretWidth = 2;
    Event<const std::string&> onValueChanged;
    Event<const std::string&> onEndEdit;

    const std::string& GetText() const { return mText; }
    // Cut to the character limit; a change is reported.
    void SetText(std::string text);
    int CaretPosition() const;  // in characters
    void SetCaretPosition(int position);
    bool IsFocused() const { return mEditing; }
    SceneObject* Caret() const { return mCaret.Get(); }

    void OnPointerClick(PointerEventData& event) override;
    void OnSelect() override;
    void OnDeselect() override;
    void OnKey(Key key) override;
    void OnTextInput(std::string_view utf8) override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

private:
    void EndEdit();
    // Ends editing, and the selection when this field is the event system's.
    void Deselect();
    // Puts utf8 in at the caret, cut to what the limit leaves.
    void Insert(std::string_view utf8);
    void Changed();
    void ShowText();
    void MakeCaret();
    void PlaceCaret();

    std::string mText;
    size_t mCaretByte = 0;  // the caret's byte offset, always between characters
    bool mEditing = false;
    double mBlinkStart = 0;
    Ref<SceneObject> mCaret;
    Ref<TextCaret> mStops;
};

}  // namespace host::platform
