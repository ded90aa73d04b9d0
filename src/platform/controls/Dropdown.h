#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/base/Event.h"
#include "platform/controls/Selectable.h"
#include "platform/graphics/Sprite.h"
#include "platform/ui/EventHandlers.h"

namespace host::platform {

class Image;
class Text;

// A choice among options of text and picture. The caption shows the chosen
// one. A click opens the list: a copy of the template object (kept inactive
// under the dropdown, so that a press on the list is a press on the
// dropdown) made beside it, on a canvas of its own over everything
// else, with one row per option, each a copy of the template's item filled
// through itemText and itemImage (which lie inside the item). A click on a
// row chooses it and closes the list, as do a second click on the dropdown
// and any deselection.
class Dropdown : public Selectable, public IPointerClickHandler, public ISelectHandler {
    HOST_OBJECT(Dropdown, Selectable)

public:
    struct Option {
        std::string text;
        std::shared_ptr<const Sprite> image;
    };

    std::vector<Option> options;
    Ref<Text> captionText;
    Ref<Image> captionImage;
    Ref<SceneObject> templateObject;
    Ref<SceneObject> item;  // the row of the template
    Ref<Text> itemText;
    Ref<Image> itemImage;
    Event<int> onValueChanged;

    int Value() const { return mValue; }
    // Clamped to the options; a change is reported.
    void SetValue(int value);
    void AddOption(std::string text);
    void ClearOptions();
    int OptionCount() const { return static_cast<int>(options.size()); }
    // Shows the chosen option in the caption, after a change of options.
    void RefreshShownValue();

    bool IsExpanded() const { return static_cast<bool>(mList); }
    void Show();
    void Hide();

    void OnPointerClick(PointerEventData& event) override;
    void OnSelect() override {}
    void OnDeselect() override { Hide(); }
    void Start() override;
    void OnDisable() override;

protected:
    // Called for each row made, once it is filled: later kinds of dropdown
    // fill in more of the row here.
    virtual void OnRowCreated(SceneObject& row, int index);
    // Called when an open list has closed.
    virtual void OnListClosed() {}

private:
    // The part of a row at the same place as `part` is in the item.
    template <class T>
    T* InRow(SceneObject& row, T* part) const;

    int mValue = 0;
    Ref<SceneObject> mList;
};

}  // namespace host::platform
