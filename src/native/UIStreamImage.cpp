/*
 * Loads a picture from the web or the package and puts it on the object's RawImage. Both routes
 * end in Apply, which decodes the bytes and shows them, or in Fail, which logs and deactivates the
 * object. A download gets there in a later step of its task, a packaged file within the call.
 */
#include "native/UIStreamImage.h"

#include <utility>

#include "native/SDKAdapter.h"
#include "platform/backend/Backend.h"
#include "platform/base/Log.h"
#include "platform/graphics/ImageDecoder.h"
#include "platform/http/HttpClient.h"
#include "platform/lua/TypeBuilder.h"
#include "platform/scene/SceneObject.h"
#include "util/Util.h"

namespace host {

HOST_DESCRIBE(UIStreamImage) {
    type.Field("path", &UIStreamImage::path)
        .Method<&UIStreamImage::LoadURL>("LoadURL")
        .Method<&UIStreamImage::LoadStream>("LoadStream");
}

void UIStreamImage::Start() {
    if (path.empty()) return;
    if (path.find("://") != std::string::npos)
        LoadURL(path);
    else
        LoadStream(path);
}

void UIStreamImage::LoadURL(const std::string& url) { StartTask(Download(url)); }

// The path relative to the package's streaming files names the same file as
// the full one, and the package reader refuses any path that leaves the
// package.
void UIStreamImage::LoadStream(const std::string& file) {
    const auto bytes = SDKAdapter::GetInstance()->LoadAsset(file);
    if (!bytes)
        Fail(file, "no such file in the package");
    else
        Apply(*bytes, file);
}

// The address is held by value because it is still needed for the log after the wait.
platform::Task UIStreamImage::Download(std::string url) {
    auto request = platform::HttpClient::Of(GetEngine()).Get(url, kMaxBytes);
    co_await platform::Wait::For(request);
    if (request->Failed())
        Fail(url, request->Error());
    else
        Apply(request->Text(), url);
}

void UIStreamImage::Apply(std::string_view bytes, const std::string& source) {
    if (bytes.empty()) {
        Fail(source, "nothing in it");
        return;
    }
    platform::RawImage* image = Image();
    // A missing RawImage is only logged; the object's active state is left alone.
    if (!image) {
        platform::Log::Warning("UIStreamImage on " + Owner().Path() + " has no RawImage to show " + source + " in");
        return;
    }
    auto texture = platform::Backend::Current().Images().Decode(source, bytes);
    if (!texture) {
        Fail(source, "not a PNG or JPEG picture");
        return;
    }
    image->texture = std::move(texture);
    // Must follow the texture assignment, as the size comes from the new texture.
    image->SetNativeSize();
    // Undoes the hiding of an earlier Fail.
    if (!Owner().ActiveSelf()) Owner().SetActive(true);
}

void UIStreamImage::Fail(const std::string& source, const std::string& reason) {
    Util::Log("Failed to Load Texture: " + source + "\n" + reason);
    Owner().SetActive(false);
}

platform::RawImage* UIStreamImage::Image() {
    // A failed lookup is not remembered, so a RawImage added later is found.
    if (!mImage) mImage = Owner().GetComponent<platform::RawImage>();
    return mImage.Get();
}

}  // namespace host
