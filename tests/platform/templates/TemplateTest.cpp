#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "support/EngineFixture.h"
#include "support/TestSupport.h"
#include "platform/base/Log.h"
#include "platform/templates/ObjectTemplate.h"
#include "platform/ui/UIRect.h"
#include "platform/lua/TypeBuilder.h"
#include "platform/templates/TemplateLibrary.h"

namespace host::platform {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;
using testing::StartsWith;

// A component with a field of each kind. Awake notes what it sees, to show
// that every field of the whole tree is set before the first hook runs.
class Probe : public Component {
    HOST_OBJECT(Probe, Component)

public:
    int count = 0;
    float ratio = 0;
    std::string label;
    bool flag = false;
    Vec2 offset;
    Color tint;

    struct Seen {
        int count = 0;
        std::string label;
        size_t children = 0;
        std::string firstChildLabel;
    } seen;

    void Awake() override {
        seen = {count, label, Owner().Children().size(), {}};
        if (!Owner().Children().empty())
            if (auto* probe = Owner().Children().front()->GetComponent<Probe>()) seen.firstChildLabel = probe->label;
    }
};

HOST_DESCRIBE(Probe) {
    type.Field("count", &Probe::count)
        .Field("ratio", &Probe::ratio)
        .Field("label", &Probe::label)
        .Field("flag", &Probe::flag)
        .Field("offset", &Probe::offset)
        .Field("tint", &Probe::tint);
}

const char* const kPanel = R"({
  "name": "Panel", "tag": "UIRoot",
  "components": [
    {"type": "Probe", "count": 3, "ratio": 0.25, "label": "h\u00e9llo", "flag": true,
     "offset": [1.5, -2], "tint": [1, 0.5, 0.25]},
    {"type": "Recorder"}
  ],
  "children": [
    {"name": "Title", "components": [{"type": "UIRect", "sizeDelta": [200, 40]}, {"type": "Probe", "label": "title"}]},
    {"name": "Hidden", "active": false, "components": [{"type": "Recorder"}],
     "children": [{"name": "Deep", "components": [{"type": "Recorder"}]}]}
  ]
})";

using TemplateTest = EngineTest;

TEST_F(TemplateTest, BuildsTheTreeWithItsFieldsBeforeAnyHook) {
    SceneObject* panel = &ObjectTemplate::Parse(kPanel, "panel.json").Instantiate(engine);
    ASSERT_NE(panel, nullptr);
    EXPECT_THAT(TakeCalls(), ElementsAre("Panel.Awake", "Panel.OnEnable"));
    ASSERT_EQ(engine.Roots().size(), 1u);
    EXPECT_EQ(engine.Roots()[0].get(), panel);
    EXPECT_EQ(panel->Tag(), "UIRoot");

    const auto* probe = panel->GetComponent<Probe>();
    ASSERT_NE(probe, nullptr);
    EXPECT_EQ(probe->count, 3);
    EXPECT_EQ(probe->ratio, 0.25f);
    EXPECT_EQ(probe->label, "h\xc3\xa9llo");
    EXPECT_TRUE(probe->flag);
    EXPECT_EQ(probe->offset, (Vec2{1.5f, -2}));
    EXPECT_EQ(probe->tint, (Color{1, 0.5f, 0.25f, 1}));
    EXPECT_EQ(probe->seen.count, 3);
    EXPECT_EQ(probe->seen.label, "h\xc3\xa9llo");
    EXPECT_EQ(probe->seen.children, 2u);
    EXPECT_EQ(probe->seen.firstChildLabel, "title");

    SceneObject* title = panel->Find("Title");
    ASSERT_NE(title, nullptr);
    auto* rect = dynamic_cast<UIRect*>(&title->GetTransform());
    ASSERT_NE(rect, nullptr);
    EXPECT_EQ(rect->sizeDelta, (Vec2{200, 40}));
    EXPECT_EQ(title->GetComponent<Probe>()->seen.label, "title");
    EXPECT_EQ(title->Tag(), "Untagged");
    EXPECT_EQ(typeid(panel->GetTransform()), typeid(Transform));

    // The inactive branch wakes when it is activated.
    SceneObject* hidden = panel->Find("Hidden");
    ASSERT_NE(hidden, nullptr);
    EXPECT_FALSE(hidden->ActiveSelf());
    EXPECT_TRUE(panel->Find("Hidden/Deep")->ActiveSelf());
    EXPECT_FALSE(panel->Find("Hidden/Deep")->ActiveInHierarchy());
    hidden->SetActive(true);
    EXPECT_THAT(TakeCalls(), ElementsAre("Hidden.Awake", "Hidden.OnEnable", "Deep.Awake", "Deep.OnEnable"));
}

TEST_F(TemplateTest, EachInstanceIsItsOwnTree) {
    const auto panel = ObjectTemplate::Parse(kPanel, "panel.json");
    SceneObject& holder = engine.CreateObject("Holder");
    SceneObject* first = &panel.Instantiate(engine, &holder);
    SceneObject* second = &panel.Instantiate(engine, &holder);
    ASSERT_TRUE(first && second);
    EXPECT_NE(first, second);
    EXPECT_EQ(first->Parent(), &holder);
    EXPECT_EQ(holder.Children().size(), 2u);
    first->GetComponent<Probe>()->count = 7;
    EXPECT_EQ(second->GetComponent<Probe>()->count, 3);
}

TEST_F(TemplateTest, ADisabledComponentOnlyAwakes) {
    ObjectTemplate::Parse(R"({"name": "A", "components": [{"type": "Recorder", "enabled": false}]})", "a.json").Instantiate(engine);
    engine.RunFrame(0);
    EXPECT_THAT(TakeCalls(), ElementsAre("A.Awake"));
}

TEST_F(TemplateTest, FieldsAreSetInTheOrderWritten) {
    // Offsets work on the anchors, pivot and size already set, so the order matters.
    SceneObject* frame = &ObjectTemplate::Parse(R"({"name": "Frame", "components": [
        {"type": "UIRect", "sizeDelta": [400, 300]}]})", "frame.json").Instantiate(engine);
    SceneObject* inset = &ObjectTemplate::Parse(R"({"name": "Inset", "components": [
        {"type": "UIRect", "sizeDelta": [0, 0], "anchorMin": [0, 0], "anchorMax": [1, 1], "pivot": [0, 0],
         "offsetMin": [10, 20], "offsetMax": [-30, -40]}]})", "inset.json").Instantiate(engine, frame);
    const auto& rect = static_cast<const UIRect&>(inset->GetTransform());
    EXPECT_EQ(rect.OffsetMin(), (Vec2{10, 20}));
    EXPECT_EQ(rect.OffsetMax(), (Vec2{-30, -40}));
    EXPECT_EQ(rect.GetRect(), (Rect{0, 0, 360, 240}));
}

// A package in a temporary directory.
struct PackageDir {
    test::TempDir dir;
};

class LibraryTest : public PackageDir, public EngineTest {
protected:
    LibraryTest() : EngineTest(std::make_shared<PackageReader>(dir.path())) {}

    std::vector<std::string> RootNames() const {
        std::vector<std::string> names;
        for (auto& root : engine.Roots()) names.push_back(root->Name());
        return names;
    }
};

TEST_F(LibraryTest, BuiltinTemplatesComeFromThePackage) {
    dir.Write("templates/Bar.json", R"({"name": "Bar", "components": [{"type": "Probe", "count": 9}]})");
    SceneObject& parent = engine.CreateObject("Parent");
    SceneObject* bar = TemplateLibrary::Of(engine).Instantiate("Bar", &parent);
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->Path(), "Parent/Bar");
    EXPECT_EQ(bar->GetComponent<Probe>()->count, 9);

    // Read once, then kept.
    std::filesystem::remove(dir.path() + "/templates/Bar.json");
    EXPECT_NE(TemplateLibrary::Of(engine).Instantiate("Bar"), nullptr);

    ScopedCapture capture;
    EXPECT_EQ(TemplateLibrary::Of(engine).Instantiate("Missing"), nullptr);
    EXPECT_THAT(capture->Texts(), ElementsAre("package file not found: templates/Missing.json"));
}

class SceneTest : public LibraryTest {
protected:
    SceneTest() {
        dir.Write("scenes.json", R"({"scenes": ["scenes/Main.json", "scenes/Level.json"]})");
        dir.Write("scenes/Main.json", R"({"objects": [
            {"name": "Manager", "components": [{"type": "Recorder"}]},
            {"name": "Camera", "children": [{"name": "Lens"}]}]})");
        dir.Write("scenes/Level.json", R"({"objects": [{"name": "Map", "components": [{"type": "Recorder"}]}]})");
        engine.sceneLoaded.Subscribe([this](const Scene& scene, LoadSceneMode mode) {
            loads.push_back(scene.name + (mode == LoadSceneMode::Single ? " single" : " additive"));
        });
    }

    std::vector<std::string> loads;
};

TEST_F(SceneTest, LoadingASceneReplacesAllButTheSurvivors) {
    ASSERT_TRUE(TemplateLibrary::Of(engine).LoadScene(0));
    EXPECT_THAT(loads, ElementsAre("Main single"));
    EXPECT_EQ(engine.ActiveScene().name, "Main");
    EXPECT_EQ(engine.ActiveScene().buildIndex, 0);
    EXPECT_THAT(RootNames(), ElementsAre("Manager", "Camera"));
    EXPECT_THAT(TakeCalls(), ElementsAre("Manager.Awake", "Manager.OnEnable"));

    const Ref<SceneObject> manager = engine.Find("Manager");
    const Ref<SceneObject> lens = engine.Find("Camera/Lens");
    engine.DontDestroyOnLoad(*manager);
    ASSERT_TRUE(TemplateLibrary::Of(engine).LoadScene(0));  // a reload
    EXPECT_THAT(loads, ElementsAre("Main single", "Main single"));
    EXPECT_TRUE(manager);
    EXPECT_FALSE(lens);
    EXPECT_THAT(RootNames(), ElementsAre("Manager", "Manager", "Camera"));

    ASSERT_TRUE(TemplateLibrary::Of(engine).LoadScene(1, LoadSceneMode::Additive));
    EXPECT_THAT(loads.back(), "Level additive");
    EXPECT_THAT(RootNames(), ElementsAre("Manager", "Manager", "Camera", "Map"));
    EXPECT_EQ(engine.ActiveScene().name, "Level");
}

TEST_F(SceneTest, ALoadInsideAFrameWaitsForItsEnd) {
    ASSERT_TRUE(TemplateLibrary::Of(engine).LoadScene(0));
    SceneObject& manager = *engine.Find("Manager");
    engine.DontDestroyOnLoad(manager);
    bool accepted = false, sawOldScene = false;
    manager.GetComponent<Recorder>()->action = [&](std::string_view hook) {
        if (hook == "Update" && engine.Time().frameCount == 1) accepted = TemplateLibrary::Of(engine).LoadScene(1);
        if (hook == "LateUpdate" && engine.Time().frameCount == 1)
            sawOldScene = engine.Find("Camera") && engine.ActiveScene().name == "Main";
    };
    TakeCalls();

    engine.RunFrame(0);
    EXPECT_TRUE(accepted);
    EXPECT_TRUE(sawOldScene);
    EXPECT_THAT(loads, ElementsAre("Main single", "Level single"));
    EXPECT_THAT(RootNames(), ElementsAre("Manager", "Map"));
    EXPECT_THAT(TakeCalls(), ElementsAre("Manager.Start", "Manager.Update", "Manager.LateUpdate",  //
                                         "Map.Awake", "Map.OnEnable"));
    engine.RunFrame(0);
    EXPECT_THAT(loads.size(), 2u);
    EXPECT_THAT(TakeCalls(), ElementsAre("Map.Start", "Manager.Update", "Map.Update", "Manager.LateUpdate",
                                         "Map.LateUpdate"));
}

Task LoadLevel(Engine* engine, bool* accepted) {
    *accepted = TemplateLibrary::Of(*engine).LoadScene(1);
    co_await Wait::NextFrame();
}

// Outside a frame too, a hook or task that asks for a load keeps running on
// objects that are still there; the load comes at the end of the next frame.
TEST_F(SceneTest, ALoadFromAHookOrTaskWaitsForTheEndOfTheFrame) {
    SceneObject& boot = engine.CreateObject("Boot");
    boot.SetActive(false);
    bool fromAwake = false, fromTask = false;
    boot.AddComponent<Recorder>()->action = [this, &fromAwake](std::string_view hook) {
        if (hook == "Awake") fromAwake = TemplateLibrary::Of(engine).LoadScene(1);
    };
    boot.SetActive(true);
    boot.AddComponent<Component>()->StartTask(LoadLevel(&engine, &fromTask));
    EXPECT_TRUE(fromAwake);
    EXPECT_TRUE(fromTask);
    EXPECT_THAT(RootNames(), ElementsAre("Boot"));
    EXPECT_THAT(loads, IsEmpty());

    engine.RunFrame(0);
    EXPECT_THAT(RootNames(), ElementsAre("Map"));
    EXPECT_THAT(loads, ElementsAre("Level single"));
}

TEST_F(SceneTest, AMissingSceneIsReported) {
    ScopedCapture capture;
    EXPECT_FALSE(TemplateLibrary::Of(engine).LoadScene(2));
    EXPECT_THAT(capture->Texts(), ElementsAre("no scene with build index 2 in scenes.json"));
    EXPECT_THAT(loads, IsEmpty());
}

// Bad templates and scenes are refused whole: nothing of them enters the scene.
class BadInputTest : public LibraryTest {
protected:
    struct Case {
        std::string name;
        std::string object;   // the object's JSON
        std::string message;  // after "<file>: "; a prefix for syntax errors
    };
    static std::vector<Case> Cases() {
        return {
            {"Syntax", R"({"name": "Root", "components": [}])", "parse error at line 1, column "},
            {"UnknownType",
             R"({"name": "Root", "components": [{"type": "Recorder"}],
                 "children": [{"name": "Child", "components": [{"type": "NoSuchThing"}]}]})",
             "object 'Root/Child': unknown component type 'NoSuchThing'"},
            {"NotAComponent", R"({"name": "Root", "components": [{"type": "SceneObject"}]})",
             "object 'Root': unknown component type 'SceneObject'"},
            {"UnknownField", R"({"name": "Root", "components": [{"type": "Recorder"}, {"type": "Probe", "colour": 1}]})",
             "object 'Root': component 'Probe' has no field 'colour'"},
            {"ReadOnlyField", R"({"name": "Root", "components": [{"type": "Probe", "isActiveAndEnabled": true}]})",
             "object 'Root': component 'Probe' has no field 'isActiveAndEnabled'"},
            {"IntAsString", R"({"name": "Root", "components": [{"type": "Recorder"}, {"type": "Probe", "count": "3"}]})",
             "object 'Root': field 'count' of 'Probe' expects an integer"},
            {"IntAsFraction", R"({"name": "Root", "components": [{"type": "Probe", "count": 2.5}]})",
             "object 'Root': field 'count' of 'Probe' expects an integer"},
            {"FloatAsBool", R"({"name": "Root", "components": [{"type": "Probe", "ratio": true}]})",
             "object 'Root': field 'ratio' of 'Probe' expects a number"},
            {"BoolAsNumber", R"({"name": "Root", "components": [{"type": "Probe", "flag": 1}]})",
             "object 'Root': field 'flag' of 'Probe' expects a boolean"},
            {"StringAsNumber", R"({"name": "Root", "components": [{"type": "Probe", "label": 5}]})",
             "object 'Root': field 'label' of 'Probe' expects a string"},
            {"ShortVector", R"({"name": "Root", "components": [{"type": "Probe", "offset": [1]}]})",
             "object 'Root': field 'offset' of 'Probe' expects a 2D vector"},
            {"ColourAsText", R"({"name": "Root", "components": [{"type": "Probe", "tint": "red"}]})",
             "object 'Root': field 'tint' of 'Probe' expects a colour"},
            {"TwoTransforms", R"({"name": "Root", "components": [{"type": "Transform"}, {"type": "UIRect"}]})",
             "object 'Root': more than one transform"},
            {"UnknownKey", R"({"name": "Root", "children": [{"name": "Child", "layer": 5}]})",
             "object 'Root/Child': unknown key 'layer'"},
            {"NoName", R"({"name": "Root", "children": [{"components": []}]})",
             "object 'Root': 'name' must be a string"},
        };
    }

    void ExpectRefused(const std::string& file, const std::string& message, const ScopedCapture& capture) {
        const auto lines = capture->Texts();
        ASSERT_EQ(lines.size(), 1u);
        if (message.starts_with("parse error"))
            EXPECT_THAT(lines[0], StartsWith(file + ": " + message));
        else
            EXPECT_EQ(lines[0], file + ": " + message);
        EXPECT_THAT(RootNames(), ElementsAre("Existing"));
        EXPECT_THAT(TakeCalls(), IsEmpty());
    }

    void SetUp() override {
        engine.CreateObject("Existing");
        TakeCalls();
    }
};

TEST_F(BadInputTest, TemplatesAreRefusedWhole) {
    for (const auto& c : Cases()) {
        SCOPED_TRACE(c.name);
        dir.Write("templates/" + c.name + ".json", c.object);
        ScopedCapture capture;
        EXPECT_EQ(TemplateLibrary::Of(engine).Instantiate(c.name), nullptr);
        ExpectRefused("templates/" + c.name + ".json", c.message, capture);
    }
}

TEST_F(BadInputTest, ScenesAreRefusedWhole) {
    std::string list;
    for (const auto& c : Cases()) {
        list += std::string(list.empty() ? "" : ", ") + "\"scenes/" + c.name + ".json\"";
        // A good object first: it must not be built either.
        dir.Write("scenes/" + c.name + ".json",
                  R"({"objects": [{"name": "Good", "components": [{"type": "Recorder"}]}, )" + c.object + "]}");
    }
    dir.Write("scenes.json", "{\"scenes\": [" + list + "]}");
    int loads = 0;
    engine.sceneLoaded.Subscribe([&](const Scene&, LoadSceneMode) { ++loads; });

    const auto cases = Cases();
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].name);
        ScopedCapture capture;
        EXPECT_FALSE(TemplateLibrary::Of(engine).LoadScene(static_cast<int>(i)));
        ExpectRefused("scenes/" + cases[i].name + ".json", cases[i].message, capture);
    }
    EXPECT_EQ(loads, 0);
}

TEST_F(BadInputTest, ASceneNeedsItsObjectList) {
    dir.Write("scenes.json", R"({"scenes": ["scenes/Flat.json"]})");
    dir.Write("scenes/Flat.json", R"([{"name": "Loose"}])");
    ScopedCapture capture;
    EXPECT_FALSE(TemplateLibrary::Of(engine).LoadScene(0));
    ExpectRefused("scenes/Flat.json", "a scene needs an 'objects' array", capture);
}

}  // namespace
}  // namespace host::platform
