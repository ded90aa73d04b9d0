#include <string>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "core/AppConst.h"
#include "core/Config.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Image.h"
#include "platform/base/Log.h"
#include "platform/scene/SceneObject.h"
#include "platform/ui/Text.h"
#include "platform/scene/Transform.h"
#include "platform/ui/UIRect.h"
#include "support/ScriptFixture.h"

namespace host {
namespace {

using platform::SceneObject;
using platform::Vec2;
using platform::Vec3;
using testing::HasSubstr;

class HostClassesTest : public test::ScriptFixture {};

TEST_F(HostClassesTest, ScriptsFindChangeAndDestroyObjects) {
    SceneObject& root = engine.CreateObject("root");
    SceneObject& leaf = engine.CreateObject("leaf", &engine.CreateObject("branch", &root));
    leaf.SetTag("Player");
    Run(R"(
        go = SceneObject.Find('root')
        leaf = go.transform:Find('branch/leaf')
        tagged = SceneObject.FindWithTag('Player')
        go:SetActive(false)
    )");
    EXPECT_FALSE(root.ActiveSelf());
    EXPECT_TRUE(Eval<bool>("tagged == leaf.gameObject and leaf.gameObject.transform == leaf"));
    EXPECT_EQ(Eval<std::string>("go.transform:GetChild(0).gameObject.name .. go.transform.childCount"), "branch1");
    EXPECT_TRUE(Eval<bool>("SceneObject.Find('nothing') == nil"));

    Run("SceneObject.Destroy(leaf.gameObject)");
    engine.RunFrame(0.1);
    EXPECT_TRUE(Eval<bool>("IsNull(leaf) and IsNull(tagged) and not IsNull(go)"));
}

TEST_F(HostClassesTest, ComponentsByClassName) {
    SceneObject& go = engine.CreateObject("go");
    SetGlobal("go", &go);
    platform::ScopedCapture log;
    Run("group = go:AddComponent('CanvasGroup'); group.alpha = 0.25");
    ASSERT_NE(go.GetComponent<platform::CanvasGroup>(), nullptr);
    EXPECT_EQ(go.GetComponent<platform::CanvasGroup>()->alpha, 0.25f);
    EXPECT_TRUE(Eval<bool>("go:GetComponent('CanvasGroup') == group and go:GetComponent('Component') ~= nil"));
    EXPECT_TRUE(Eval<bool>("go:GetComponent('Image') == nil and go:GetComponent('NoSuchClass') == nil"));
    EXPECT_THAT(ErrorOf("go:AddComponent('NoSuchClass')"), HasSubstr("Cannot add NoSuchClass to go: no such class"));
    EXPECT_TRUE(Eval<bool>("go:AddComponent('Config') == nil")) << "a class, but not a component";
    EXPECT_TRUE(log->Contains("Cannot add Config to go: not a component that can be made"));
}

TEST_F(HostClassesTest, InstantiatedTemplatesGoUnderTheParent) {
    SceneObject& layer = CreateUIObject(engine, "layer");
    SetGlobal("layer", &layer.GetTransform());
    Run("view = SceneObject.Instantiate('PreloadView', layer)");
    EXPECT_TRUE(Eval<bool>("view.transform.parent == layer and view.transform:Find('Progress/Text') ~= nil"));
    EXPECT_TRUE(Eval<bool>("SceneObject.Instantiate('NoSuchView', nil) == nil"));
}

TEST_F(HostClassesTest, ScriptsMakeObjectsWithATransformOrAUIRectangle) {
    SceneObject& layer = CreateUIObject(engine, "layer");
    SetGlobal("layer", &layer.GetTransform());
    Run("panel = SceneObject.NewUI('panel', layer); panel.transform.sizeDelta = {x = 40, y = 20}\n"
        "loose = SceneObject.New('loose', nil)");
    EXPECT_EQ(engine.Find("layer/panel")->GetTransform().Type().name, "UIRect");
    EXPECT_EQ(Eval<Vec2>("panel.transform.sizeDelta"), (Vec2{40, 20}));
    EXPECT_TRUE(Eval<bool>("loose.transform.parent == nil and loose.name == 'loose'"));
}

TEST_F(HostClassesTest, ParentsKeepTheWorldPlaceOnlyWhenAsked) {
    SceneObject& pivot = engine.CreateObject("pivot");
    pivot.GetTransform().SetLocalPosition({10, 0, 0});
    SetGlobal("pivot", &pivot.GetTransform());
    SetGlobal("kept", &engine.CreateObject("kept").GetTransform());
    SetGlobal("moved", &engine.CreateObject("moved").GetTransform());
    Run("kept.parent = pivot; moved:SetParent(pivot, false)");
    EXPECT_EQ(Eval<Vec3>("kept.localPosition"), (Vec3{-10, 0, 0}));
    EXPECT_EQ(Eval<Vec3>("moved.position"), (Vec3{10, 0, 0}));
    EXPECT_TRUE(Eval<bool>("kept.parent == pivot and moved.parent == pivot"));
}

TEST_F(HostClassesTest, UIElementsTakeScriptValues) {
    SceneObject& go = CreateUIObject(engine, "panel");
    auto* image = go.AddComponent<platform::Image>();
    auto* text = CreateUIObject(engine, "label", &go).AddComponent<platform::Text>();
    SetGlobal("panel", &go);
    Run(R"(
        local rect = panel.transform
        rect.anchoredPosition = {x = 3, y = 4}
        rect.sizeDelta = {x = 200, y = 50}
        local image = panel:GetComponent('Image')
        image.fillAmount = 1.5
        image.color = {r = 1, g = 0, b = 0}
        panel.transform:Find('label').gameObject:GetComponent('Text').text = 'hello'
    )");
    auto& rect = static_cast<platform::UIRect&>(go.GetTransform());
    EXPECT_EQ(rect.anchoredPosition, (Vec2{3, 4}));
    EXPECT_EQ(rect.sizeDelta, (Vec2{200, 50}));
    EXPECT_EQ(image->FillAmount(), 1.0f) << "clamped";
    EXPECT_EQ(image->color, (platform::Color{1, 0, 0, 1}));
    EXPECT_EQ(text->text, "hello");
}

TEST_F(HostClassesTest, TimeReadsTheEngineClock) {
    engine.RunFrame(0.25);
    engine.RunFrame(0.25);
    EXPECT_EQ(Eval<std::string>("Time.deltaTime .. ' ' .. Time.time .. ' ' .. Time.frameCount"), "0.25 0.5 2");
    Run("Time.SetTimeScale(0.5)");
    engine.RunFrame(0.25);
    EXPECT_EQ(Eval<double>("Time.deltaTime"), 0.125);
    EXPECT_EQ(Eval<double>("Time.unscaledDeltaTime"), 0.25);
    EXPECT_EQ(Eval<double>("Time.timeScale"), 0.5);
    EXPECT_THAT(ErrorOf("Time.SetTimeScale(-1)"), HasSubstr("Time.timeScale must be a finite number, 0 or more"));
    EXPECT_THAT(ErrorOf("Time.SetTimeScale(1 / 0)"), HasSubstr("must be a finite number"));
    EXPECT_EQ(engine.Time().timeScale, 0.5);
}

class AppConstScriptTest : public HostClassesTest {
protected:
    ~AppConstScriptTest() override {
        AppConst::AppVersion.clear();
        AppConst::IsDebug = false;
        Config::dict.clear();
    }
};

TEST_F(AppConstScriptTest, ScriptsReadAndSetTheConstantsAndTheConfigTable) {
    Run("AppConst.AppVersion = '2.1'; AppConst.IsDebug = true");
    EXPECT_EQ(AppConst::AppVersion, "2.1");
    EXPECT_TRUE(AppConst::IsDebug);
    EXPECT_EQ(Eval<std::string>("AppConst.CachePath"), AppConst::CachePath()) << "derived values follow";
    EXPECT_EQ(Eval<std::string>("AppConst.FontName .. AppConst.TimerInterval"), "fonts_text.ab1");
    EXPECT_THAT(ErrorOf("AppConst.TimerInterval = 5"), HasSubstr("AppConst.TimerInterval is read-only"));
    for (const char* secret : {"KEY", "NameTableKey"})
        EXPECT_THAT(ErrorOf(std::string("local k = AppConst.") + secret), HasSubstr("AppConst has no member"))
            << "pass phrases stay with the host";

    Run("Config.Set('ASSET # http://cdn/ \\nLOGGER#0')");
    EXPECT_EQ(Eval<std::string>("Config.Get('ASSET') .. '|' .. Config.Get('NONE') .. '|' .. Config.Get('NONE', 'd')"),
              "http://cdn/||d");
    EXPECT_EQ(Eval<std::string>("AppConst.AssetBundleURI"), "http://cdn/android/");
}

TEST_F(HostClassesTest, UtilTakesScriptValuesAndObjects) {
    SceneObject& root = CreateUIObject(engine, "root");
    SceneObject& a = CreateUIObject(engine, "a", &root);
    CreateUIObject(engine, "b", &root).AddComponent<platform::Image>();
    SetGlobal("a", a.AddComponent<platform::CanvasGroup>());
    const struct {
        const char* expression;
        const char* expected;
    } cases[] = {
        {"Util.Int(2.5) .. Util.Int(-2.5) .. Util.Int('7') .. Util.Int(true)", "2-271"},
        {"Util.Long('12345678901')", "12345678901"},
        {"Util.Float(1.005)", "1"},
        {"Util.MD5('')", "d41d8cd98f00b204e9800998ecf8427e"},
        {"Util.StrInsert(1, 'ac', 'b')", "abc"},
        {"Util.Peer(a, 'b').name", "b"},
        {"Util.Child(a.transform.parent, 'a').name", "a"},
        {"tostring(Util.Get(a.gameObject.transform.parent, 'b', 'Image') ~= nil)", "true"},
        {"tostring(Util.Get(a, 'missing', 'Image'))", "nil"},
        {"tostring(Util.Peer(a.gameObject.transform.parent, 'x'))", "nil"},
    };
    for (auto& c : cases) EXPECT_EQ(Eval<std::string>(c.expression), c.expected) << c.expression;

    EXPECT_THAT(ErrorOf("Util.Int({})"),
                HasSubstr("bad argument #1 to 'Util.Int' (number, string or boolean expected, got table)"));
    EXPECT_THAT(ErrorOf("Util.Int('seven')"), HasSubstr("Util.Int: \"seven\" is not a number"));
    EXPECT_THAT(ErrorOf("Util.Add(a, 'NoSuchClass')"), HasSubstr("Util.Add: no class named NoSuchClass"));

    Run("added = Util.Add(a, 'CanvasGroup')");
    engine.RunFrame(0.1);
    EXPECT_EQ(a.GetComponents<platform::CanvasGroup>().size(), 1u);
    EXPECT_TRUE(Eval<bool>("IsNull(a) and not IsNull(added)")) << "the old one is replaced";
}

}  // namespace
}  // namespace host
