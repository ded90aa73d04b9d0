/*
 * Shows the chosen option in the caption and builds the list of choices on demand. Show copies the
 * inactive template, stamps out one row per option from the item inside the copy, and removes that
 * item; mList refers to the open list and decides whether a click opens or closes it. A
 * DropdownRow sends its index back through SetValue, which updates the caption and then reports
 * the change, and Hide destroys the whole copy. Opening also selects the dropdown in the event
 * system, so that a later deselection leads back to Hide.
 */
#include "platform/controls/Dropdown.h"

#include <algorithm>
#include <optional>

#include "platform/lua/TypeBuilder.h"
#include "platform/scene/Engine.h"
#include "platform/templates/ObjectTemplate.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/GraphicRaycaster.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "platform/ui/UIRect.h"

namespace host::platform {

// A row of an open list: a click on it chooses its option. The list lies
// under the dropdown, so that the event system takes a press on a row for a
// press on the dropdown, which keeps the selection and the list.
class DropdownRow : public Component, public IPointerClickHandler {
    HOST_OBJECT(DropdownRow, Component)

public:
    Ref<Dropdown> dropdown;
    int index = 0;

    // The owner is held in a local and the index is read first, because Hide destroys the list
    // that this row belongs to. Choosing the option that is already shown reports no change but
    // still closes the list.
    void OnPointerClick(PointerEventData& /*event*/) override {
        if (Dropdown* owner = dropdown.Get()) {
            owner->SetValue(index);
            owner->Hide();
        }
    }
};

HOST_DESCRIBE(DropdownRow) { type.HostOnly(); }

HOST_DESCRIBE(Dropdown) {
    type.Property("value", &Dropdown::Value, &Dropdown::SetValue)
        .Field("captionText", &Dropdown::captionText)
        .Field("captionImage", &Dropdown::captionImage)
        .Field("template", &Dropdown::templateObject)
        .Field("item", &Dropdown::item)
        .Field("itemText", &Dropdown::itemText)
        .Field("itemImage", &Dropdown::itemImage)
        .Property("optionCount", &Dropdown::OptionCount)
        .Property("isExpanded", &Dropdown::IsExpanded)
        .Method<&Dropdown::AddOption>("AddOption")
        .Method<&Dropdown::ClearOptions>("ClearOptions")
        .Method<&Dropdown::RefreshShownValue>("RefreshShownValue")
        .Method<&Dropdown::Show>("Show")
        .Method<&Dropdown::Hide>("Hide");
}
// These registrars run during static initialisation and use the same names as the type description
// above.
static const ObjectField::Registrar kDropdownCaption(Dropdown::StaticType(), "captionText", &Dropdown::captionText);
static const ObjectField::Registrar kDropdownCaptionImage(Dropdown::StaticType(), "captionImage",
                                                          &Dropdown::captionImage);
static const ObjectField::Registrar kDropdownTemplate(Dropdown::StaticType(), "template", &Dropdown::templateObject);
static const ObjectField::Registrar kDropdownItem(Dropdown::StaticType(), "item", &Dropdown::item);
static const ObjectField::Registrar kDropdownItemText(Dropdown::StaticType(), "itemText", &Dropdown::itemText);
static const ObjectField::Registrar kDropdownItemImage(Dropdown::StaticType(), "itemImage", &Dropdown::itemImage);

namespace {

// The path of names from `from` down to `to`; none when `to` is not under it.
std::optional<std::string> PathBelow(const SceneObject& from, const SceneObject& to) {
    // Built from the end upwards, leaving out the name of `from` itself: Template/Viewport/Item
    // seen from Template gives "Viewport/Item". An empty path means that both are the same object,
    // which differs from no path at all. Siblings with the same name yield the same path.
    std::string path;
    for (const SceneObject* o = &to; o; o = o->Parent()) {
        if (o == &from) return path;
        path = path.empty() ? o->Name() : o->Name() + "/" + path;
    }
    return std::nullopt;
}

constexpr int kListSortingOrder = 30000;

// Null when the object's transform is not a UIRect, so callers test the result.
UIRect* RectOf(SceneObject& object) { return dynamic_cast<UIRect*>(&object.GetTransform()); }

}  // namespace

template <class T>
T* Dropdown::InRow(SceneObject& row, T* part) const {
    // The part is located by its path below the item and then looked up below the row. A label at
    // item/Label is found as "Label" in the row, and an empty path means that the part sits on the
    // row object itself. The row's own name is not in the path, so Show can rename rows freely.
    if (!part || !item) return nullptr;
    const auto path = PathBelow(*item, part->Owner());
    SceneObject* found = path ? (path->empty() ? &row : row.Find(*path)) : nullptr;
    return found ? found->template GetComponent<T>() : nullptr;
}

void Dropdown::SetValue(int value) {
    // With three options, 7 becomes 2. The empty case is handled apart because std::clamp needs an
    // upper bound no lower than its lower one, and here that bound would be -1.
    value = options.empty() ? 0 : std::clamp(value, 0, OptionCount() - 1);
    if (value == mValue) return;
    // Stored before the caption and the listeners are told, so that both read the new value.
    mValue = value;
    RefreshShownValue();
    onValueChanged.Invoke(mValue);
}

void Dropdown::AddOption(std::string text) {
    options.push_back({std::move(text), nullptr});
    RefreshShownValue();
}

// The value falls back to 0 without calling onValueChanged.
void Dropdown::ClearOptions() {
    options.clear();
    mValue = 0;
    RefreshShownValue();
}

void Dropdown::RefreshShownValue() {
    // The options are public and can shrink without the value following, so the index is capped
    // here; mValue itself stays as it is.
    const Option* shown =
        options.empty() ? nullptr : &options[static_cast<size_t>(std::min(mValue, OptionCount() - 1))];
    if (Text* caption = captionText.Get()) caption->text = shown ? shown->text : "";
    if (Image* picture = captionImage.Get()) {
        picture->sprite = shown ? shown->image : nullptr;
        // Without a sprite the image is switched off rather than left enabled with nothing to
        // show.
        picture->SetEnabled(picture->sprite != nullptr);
    }
}

void Dropdown::Show() {
    SceneObject* source = templateObject.Get();
    if (mList || !source || !IsInteractable()) return;
    // Taken from the template before copying: the same path then finds the item's counterpart in
    // the copy.
    const auto itemPath = item ? PathBelow(*source, *item) : std::nullopt;
    SceneObject& list = ObjectTemplate::Copy(*source, source->Parent());
    list.SetName("Dropdown List");
    // Over everything else, and hit by the pointer there.
    if (!list.GetComponent<Canvas>()) {
        // A template that brings its own Canvas keeps that canvas and its sorting.
        auto* canvas = list.AddComponent<Canvas>();
        canvas->overrideSorting = true;
        canvas->sortingOrder = kListSortingOrder;
        list.AddComponent<GraphicRaycaster>();
    }
    // Set before the rows are made, so that IsExpanded is already true when OnRowCreated runs.
    mList = &list;
    // No rows are made when the item is unset, lies outside the template or is the template
    // itself; the copied list still opens.
    SceneObject* prototype = itemPath ? (itemPath->empty() ? nullptr : list.Find(*itemPath)) : nullptr;
    if (prototype) {
        const UIRect* prototypeRect = RectOf(*prototype);
        // With rows 20 high and five options, the holder grows by 80 and row 3 lies 60 below the
        // item's place. With no options nothing is added.
        const float step = prototypeRect ? prototypeRect->GetRect().height : 0;
        // The rows go one below the other from the item's place; the item's
        // parent grows to hold them.
        if (UIRect* holder = prototype->Parent() ? RectOf(*prototype->Parent()) : nullptr)
            holder->sizeDelta.y += step * static_cast<float>(std::max(0, OptionCount() - 1));
        for (int i = 0; i < OptionCount(); ++i) {
            SceneObject& row = ObjectTemplate::Copy(*prototype, prototype->Parent());
            const Option& option = options[static_cast<size_t>(i)];
            row.SetName("Item " + std::to_string(i) + ": " + option.text);
            if (UIRect* rect = RectOf(row)) rect->anchoredPosition.y -= step * static_cast<float>(i);
            if (Text* label = InRow(row, itemText.Get())) label->text = option.text;
            if (Image* picture = InRow(row, itemImage.Get())) {
                picture->sprite = option.image;
                picture->SetEnabled(option.image != nullptr);
            }
            auto* choice = row.AddComponent<DropdownRow>();
            choice->dropdown = this;
            choice->index = i;
            OnRowCreated(row, i);
        }
        // The copied item served only as the pattern for the rows and must not show as an extra
        // one.
        prototype->SetActive(false);
        GetEngine().Destroy(*prototype);
    }
    list.SetActive(true);
    // The list closes when the selection moves away.
    EventSystem::Of(GetEngine()).SetSelected(&Owner());
}

void Dropdown::Hide() {
    SceneObject* list = mList.Get();
    if (!list) return;
    // Cleared before the destruction and the callback, so that a nested Hide finds no open list
    // and OnListClosed runs once per list.
    mList = nullptr;
    GetEngine().Destroy(*list);
    OnListClosed();
}

void Dropdown::OnRowCreated(SceneObject& /*row*/, int /*index*/) {}

void Dropdown::OnPointerClick(PointerEventData& event) {
    if (!Accepts(event)) return;
    if (IsExpanded())
        Hide();
    else
        Show();
}

void Dropdown::Start() {
    if (SceneObject* source = templateObject.Get()) source->SetActive(false);
    RefreshShownValue();
}

void Dropdown::OnDisable() { Hide(); }

}  // namespace host::platform
