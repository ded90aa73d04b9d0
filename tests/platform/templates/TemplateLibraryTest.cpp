#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "support/EngineFixture.h"
#include "support/Probe.h"
#include "support/TestSupport.h"
#include "platform/base/Log.h"
#include "platform/templates/TemplateLibrary.h"

namespace host::platform {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;
using testing::StartsWith;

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

private:
    const ScopedTypeRegistration mTypes{Probe::StaticType(), Recorder::StaticType()};
};

TEST_F(LibraryTest, BuiltinTemplatesComeFromThePackage) {
    // Package files may say what they are for.
    dir.Write("templates/Bar.json", R"(// a bar with a probe
{"name": "Bar", "components": [{"type": "Probe", /* nine */ "count": 9}]})");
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
        dir.Write("scenes.json", R"({"scenes": ["scenes/Main.json", "scenes/Level.json"]}  // the first is loaded at start)");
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
