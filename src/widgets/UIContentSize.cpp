/*
 * Adds up the sizes of the rectangles gathered by AddRect and writes the result to targetRect.
 * Start remembers the first target, Caculate does the sums on request, and Resetting undoes
 * changes to the offsets and the target between uses.
 */
#include "widgets/UIContentSize.h"

#include "platform/lua/TypeBuilder.h"
#include "platform/scene/SceneObject.h"
#include "platform/templates/ObjectField.h"
#include "util/Util.h"

namespace host {

HOST_DESCRIBE(UIContentSize) {
    type.Field("targetRect", &UIContentSize::targetRect)
        .Field("heigthOffset", &UIContentSize::heigthOffset)
        .Field("widthOffset", &UIContentSize::widthOffset)
        .Field("elideWidth", &UIContentSize::elideWidth)
        .Field("firstHight", &UIContentSize::firstHight)
        .Field("elideFirst", &UIContentSize::elideFirst)
        .Method<&UIContentSize::AddRect>("AddRect")
        .Method<&UIContentSize::Caculate>("Caculate")
        .Method<&UIContentSize::Resetting>("Resetting");
}
static const platform::ObjectField::Registrar kContentSizeTarget(UIContentSize::StaticType(), "targetRect",
                                                                 &UIContentSize::targetRect);

namespace {

// The sum of one coordinate of the size deltas of the active children.
float ActiveSum(const std::vector<platform::Ref<platform::UIRect>>& children, float platform::Vec2::*part) {
    float sum = 0;
    for (const auto& child : children)
        if (const platform::UIRect* rect = child.Get(); rect && rect->Owner().ActiveSelf())
            sum += static_cast<platform::Vec2>(rect->sizeDelta).*part;
    return sum;
}

}  // namespace

void UIContentSize::Start() {
    if (!targetRect) Util::LogError("Parent Is Null");
    startRect = targetRect;
}

float UIContentSize::Height() const {
    const float height = ActiveSum(childRect, &platform::Vec2::y) + heigthOffset;
    // Children of 30 and 40 with an offset of 10 give 80; a firstHight of 100 raises that to 100,
    // but only with elideFirst.
    return elideFirst && firstHight > height ? firstHight : height;
}

float UIContentSize::Width() const { return ActiveSum(childRect, &platform::Vec2::x) + widthOffset; }

void UIContentSize::Caculate() {
    platform::UIRect* target = targetRect.Get();
    if (!target) return;  // told once at the start
    // Taken before the width is written, since that write sets y to 0 and the target may itself be
    // in childRect.
    const float height = Height();
    if (elideWidth) target->sizeDelta = platform::Vec2{Width(), 0};
    target->sizeDelta = platform::Vec2{target->sizeDelta.x, height};
}

// Leaves childRect, firstHight and both elide flags as they are. Before Start has run, startRect
// is empty, and so targetRect becomes empty too.
void UIContentSize::Resetting() {
    heigthOffset = 0;
    widthOffset = 0;
    targetRect = startRect;
}

}  // namespace host
